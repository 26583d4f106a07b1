// The GoTo database writer: the text list parsed into lists, entries and items, laid out as
// header, list records, entry records and the two item arrays of each entry.
#include "dkl/shell/goto_write.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

// Turns a line-based text list into a tree of lists, entries and items, then flattens that tree
// into one binary image held in a string and written in a single call. Parsing hangs each line on
// the list or entry added last. Building sizes the fixed records first, fills them by offset and
// appends the item records behind them. Numbers are stored lowest byte first whatever the
// machine's order, and texts are cut at whole UTF-8 characters. The put helpers write into bytes
// that must already exist and be zero.
void S_Put32(std::string& out, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
}
void S_Put64(std::string& out, size_t at, int64_t v) {
    for (int i = 0; i < 8; ++i) out[at + i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xff);
}
void S_PutText(std::string& out, size_t at, const char* text, size_t size) {
    // At most size - 1 bytes are used, so the last byte of the field keeps the zero it was created
    // with and ends the text.
    size_t n = os::Utf8Fit(std::string_view(text, strnlen(text, size - 1)), std::string::npos, size - 1);
    memcpy(&out[at], text, n);
}
void S_Copy(char* to, size_t size, const std::string& from) { os::Utf8CopyTo(to, size, from); }

std::string S_ItemImage(const GotoItem& item) {
    // Fields go to fixed offsets instead of copying the struct, so compiler padding cannot change
    // the format; bytes no field covers stay zero.
    std::string rec(GOTO_ITEM_SIZE, '\0');
    S_PutText(rec, 0, item.code, sizeof item.code);
    S_PutText(rec, 9, item.description, sizeof item.description);
    S_PutText(rec, 80, item.appName, sizeof item.appName);
    S_PutText(rec, 89, item.p1, sizeof item.p1);
    S_PutText(rec, 98, item.p2, sizeof item.p2);
    S_PutText(rec, 107, item.datFile, sizeof item.datFile);
    S_Put32(rec, 180, item.type);
    return rec;
}

std::vector<std::string> S_Split(const std::string& text, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, by)) parts.push_back(part);
    // getline reports no empty part after a final separator, so it is added here: "A|B|" gives
    // three parts, the last empty. Empty text gives none.
    if (!text.empty() && text.back() == by) parts.emplace_back();
    return parts;
}

std::string S_TrimSpaces(const std::string& s) {
    // The carriage return counts as blank, so lists with CRLF line ends parse like the others.
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

}  // namespace

GotoItem GOTO_MakeItem(const std::string& code, const std::string& description, const std::string& app, char type,
                       const std::string& p1, const std::string& p2, const std::string& datFile) {
    // Starts all zero, so unused bytes of the text fields are defined.
    GotoItem item{};
    S_Copy(item.code, sizeof item.code, code);
    S_Copy(item.description, sizeof item.description, description);
    S_Copy(item.appName, sizeof item.appName, app);
    S_Copy(item.p1, sizeof item.p1, p1);
    S_Copy(item.p2, sizeof item.p2, p2);
    S_Copy(item.datFile, sizeof item.datFile, datFile);
    // Going through unsigned char keeps a character code above 127 from becoming negative.
    item.type = static_cast<unsigned char>(type);
    return item;
}

// Appends to source without clearing it; after a failure source still holds what was parsed before
// the bad line.
bool GOTO_ParseList(const std::string& text, GotoSource& source, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        line = S_TrimSpaces(line);
        if (line.empty() || line[0] == '#') continue;
        size_t space = line.find(' ');
        std::string verb = line.substr(0, space), rest = space == std::string::npos ? "" : S_TrimSpaces(line.substr(space));
        if (verb == "list" || verb == "entry") {
            bool summary = false;
            // The leading space is part of the match: "Sales summary" is the name "Sales" with the
            // flag set, while a bare "summary" is only 7 characters and stays a name.
            if (rest.size() >= 8 && rest.compare(rest.size() - 8, 8, " summary") == 0) {
                summary = true;
                rest = S_TrimSpaces(rest.substr(0, rest.size() - 8));
            }
            if (verb == "list") {
                source.lists.push_back({rest, summary, {}});
            } else {
                if (source.lists.empty()) return fail("an entry before any list");
                source.lists.back().entries.push_back({rest, summary, {}});
            }
        } else if (verb == "item") {
            if (source.lists.empty() || source.lists.back().entries.empty()) return fail("an item before any entry");
            std::vector<std::string> f = S_Split(rest, '|');
            if (f.size() != 7) return fail("an item needs 7 fields separated by |");
            // Checked before the fields are trimmed, so a space between the last | and the letter
            // is refused. The end of rest is already trimmed, so a single character here is not a
            // blank.
            if (f[6].size() != 1) return fail("the type is one letter");
            for (auto& x : f) x = S_TrimSpaces(x);
            // The type letter comes last in the text but fourth in GOTO_MakeItem, hence the jump
            // to f[6].
            source.lists.back().entries.back().items.push_back(GOTO_MakeItem(f[0], f[1], f[2], f[6][0], f[3], f[4], f[5]));
        } else {
            return fail("unknown line: " + verb);
        }
    }
    // These two checks need the whole text, so their message carries the number of the last line
    // read.
    if (source.lists.empty()) return fail("no list");
    for (const auto& list : source.lists)
        if (list.entries.empty()) return fail("list \"" + list.name + "\" has no entry");
    return true;
}

std::string GOTO_BuildImage(const GotoSource& source) {
    size_t entries = 0;
    for (const auto& list : source.lists) entries += list.entries.size();
    const size_t listStart = GOTO_HEADER_SIZE, entryStart = listStart + source.lists.size() * GOTO_LIST_SIZE;
    // With 2 lists and 3 entries the items start at GOTO_HEADER_SIZE + 2 * GOTO_LIST_SIZE + 3 *
    // GOTO_ENTRY_SIZE.
    std::string out(entryStart + entries * GOTO_ENTRY_SIZE, '\0');
    S_Put32(out, 0, static_cast<int32_t>(source.lists.size()));
    // Runs on across the lists: a list record holds a count but no position, so entry records must
    // follow in list order.
    size_t e = 0;
    for (size_t i = 0; i < source.lists.size(); ++i) {
        const GotoSourceList& list = source.lists[i];
        const size_t at = listStart + i * GOTO_LIST_SIZE;
        S_Put32(out, at, static_cast<int32_t>(list.entries.size()));
        S_PutText(out, at + 8, list.name.c_str(), 72);
        S_Put32(out, at + 80, list.summary ? 1 : 0);
        for (const GotoSourceEntry& entry : list.entries) {
            std::vector<GotoItem> byCode = entry.items, byDesc = entry.items;
            // Items equal in both code and application keep their order from the text, so the same
            // list gives the same image.
            std::stable_sort(byCode.begin(), byCode.end(), [](const GotoItem& a, const GotoItem& b) {
                int c = GOTO_CompareNoCase(a.code, b.code);
                return (c == 0 ? GOTO_CompareNoCase(a.appName, b.appName) : c) < 0;
            });
            std::stable_sort(byDesc.begin(), byDesc.end(), [](const GotoItem& a, const GotoItem& b) {
                return GOTO_CompareNoCase(a.description, b.description) < 0;
            });
            const size_t rec = entryStart + e++ * GOTO_ENTRY_SIZE;
            // Positions are taken just before each append. With 3 items codePos is descPos + 3 *
            // GOTO_ITEM_SIZE; with none both are equal and the count is 0.
            const int64_t descPos = static_cast<int64_t>(out.size());
            for (const GotoItem& item : byDesc) out += S_ItemImage(item);
            const int64_t codePos = static_cast<int64_t>(out.size());
            for (const GotoItem& item : byCode) out += S_ItemImage(item);
            // The record is addressed by offset because the appends above may have moved the
            // string's memory.
            S_Put32(out, rec, static_cast<int32_t>(entry.items.size()));
            S_Put64(out, rec + 8, descPos);
            S_Put64(out, rec + 16, codePos);
            S_PutText(out, rec + 24, entry.name.c_str(), 80);
            S_Put32(out, rec + 104, entry.summary ? 1 : 0);
        }
    }
    return out;
}

bool GOTO_WriteFile(const GotoSource& source, const std::string& path, std::string* error) {
    // The whole-file writer puts the new image in place whole or leaves the old one.
    if (!os::WriteWholeFile(path, GOTO_BuildImage(source))) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}
