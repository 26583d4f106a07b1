// Fixture tables of the dictionary host and its key collation.
#include "platform/lnq/dicthost/tables.h"

#include <cctype>
#include <fstream>

namespace dicthost {

// Reads a table file into records of one fixed length and tests whether a record's key falls
// between two bounds. The first line gives the length, and each later line is padded or cut to it.
// The range test compares the first 20 characters by weight, position by position.
bool LoadTable(const std::string& dir, const std::string& code, Table& table) {
    if (code.size() != 4) return false;
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    std::ifstream in(dir + "/" + code + ".tab", std::ios::binary);
    if (!in) return false;
    std::string line;
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // At most four digits get through, so std::stoul can neither throw nor overflow.
    if (line.empty() || line.size() > 4 || line.find_first_not_of("0123456789") != std::string::npos) return false;
    table.code = code;
    table.recordLength = std::stoul(line);
    if (table.recordLength == 0 || table.recordLength > 4000) return false;
    table.records.clear();
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.resize(table.recordLength, ' ');
        table.records.push_back(line);
    }
    return true;
}

namespace {

// 'a' and 'A' both weigh 165 and '0' weighs 348, while other characters stay within 50 to 113.
int Weight(unsigned char c) {
    if (c == ' ') return 0;
    if (std::isalpha(c)) return 100 + std::toupper(c);
    if (std::isdigit(c)) return 300 + c;
    return 50 + c / 4;   // other characters between blanks and letters
}

// Positions past the end count as blanks, so "AB" equals "AB" followed by 18 blanks.
int Compare(const std::string& a, const std::string& b) {
    for (size_t i = 0; i < 20; ++i) {
        unsigned char x = i < a.size() ? a[i] : ' ';
        unsigned char y = i < b.size() ? b[i] : ' ';
        if (Weight(x) != Weight(y)) return Weight(x) < Weight(y) ? -1 : 1;
    }
    return 0;
}

}  // namespace

bool InKeyRange(const std::string& record, const std::string& from, const std::string& to) {
    std::string key = record.substr(0, 20);
    return Compare(key, from) >= 0 && Compare(key, to) <= 0;
}

}  // namespace dicthost
