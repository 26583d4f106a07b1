// The dictionary host's tables: fixture files "<CODE>.tab" in the host's folder, the first line
// the record length L, then one record per line (blank-padded or cut to L).
#pragma once

#include <string>
#include <vector>

namespace dicthost {

struct Table {
    std::string code;
    size_t recordLength = 0;
    std::vector<std::string> records;   // each exactly recordLength characters
};

// Loads "<dir>/<code>.tab"; false when the code is not a safe 4-character name or the file is
// missing or malformed.
bool LoadTable(const std::string& dir, const std::string& code, Table& table);

// True when the record's key (its first 20 characters, blank-padded) lies within [from, to] in
// the host's collation, where blanks sort first, then letters, then digits.
bool InKeyRange(const std::string& record, const std::string& from, const std::string& to);

}  // namespace dicthost
