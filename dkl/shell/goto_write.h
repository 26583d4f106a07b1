// Writing a GoTo database from a text list (the desktop itself only reads such files): the
// demo installation and the tests make theirs with it. The list, one line each ("#" comments):
//     list <name> [summary]
//     entry <name> [summary]
//     item <code>|<description>|<application>|<P1>|<P2>|<data file>|<type letter>
// An item belongs to the last entry, an entry to the last list. Each entry's items are written
// twice, in code order (then application) and in description order, both without case.
#pragma once

#include <string>
#include <vector>

#include "dkl/shell/goto_db.h"

struct GotoSourceEntry {
    std::string name;
    bool summary = false;
    std::vector<GotoItem> items;
};
struct GotoSourceList {
    std::string name;
    bool summary = false;
    std::vector<GotoSourceEntry> entries;
};
struct GotoSource {
    std::vector<GotoSourceList> lists;
};

// Parses the text list; false with the line and the reason in *error.
bool GOTO_ParseList(const std::string& text, GotoSource& source, std::string* error);
// A GotoItem from its fields (texts cut to their fields; the type letter's character code).
GotoItem GOTO_MakeItem(const std::string& code, const std::string& description, const std::string& app,
                       char type, const std::string& p1 = "", const std::string& p2 = "",
                       const std::string& datFile = "");
// The file image: every list and entry needs at least one entry and may have no items.
std::string GOTO_BuildImage(const GotoSource& source);
// Writes the image whole (a temporary file renamed into place); false when it could not.
bool GOTO_WriteFile(const GotoSource& source, const std::string& path, std::string* error);
