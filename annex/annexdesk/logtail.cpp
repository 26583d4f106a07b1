// The newest lines of the console's message log (logtail.h).
#include "annex/annexdesk/logtail.h"

#include <cstdio>

#include "platform/os/os.h"

namespace annexdesk {

namespace {

// The limit is in bytes, without the line end; a longer line stops the reading in TailRows.
constexpr size_t kMaxLine = 305;

// Splits the line into exactly five fields; false for another count.
bool S_Split(const std::string& line, LogRow* row) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t bar = line.find('|', start);
        fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Five fields mean exactly four bars, and a field may be empty. The row takes them in another
    // order: a|b|c|d|e is stored as c, a, b, e, d.
    if (fields.size() != 5) return false;
    *row = {fields[2], fields[0], fields[1], fields[4], fields[3]};
    return true;
}

}  // namespace

// Walks from the end towards the start, so the newest line comes first: "A\nB\n" gives B, then A
// when fromStart is true. Without fromStart, A is dropped, as its beginning may be cut off.
std::vector<LogRow> TailRows(const std::string& bytes, bool fromStart) {
    std::vector<LogRow> rows;
    size_t end = bytes.size();
    if (end > 0 && bytes[end - 1] == '\n') --end;   // the last line's own line end
    while (end != std::string::npos) {
        // At end 0 nothing is left to search, and end - 1 would wrap around.
        size_t lf = end == 0 ? std::string::npos : bytes.rfind('\n', end - 1);
        if (lf == std::string::npos && !fromStart) break;   // a partial line at the start of the stretch
        size_t begin = lf == std::string::npos ? 0 : lf + 1;
        std::string line = bytes.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Skips an empty first line, which is also what empty input amounts to. An empty line
        // further on has one field and ends the loop below.
        if (!(lf == std::string::npos && line.empty())) {
            LogRow row;
            // The first malformed line ends the walk: newer rows are kept, older lines are not
            // looked at.
            if (line.size() > kMaxLine || !S_Split(line, &row)) break;
            rows.push_back(row);
        }
        end = lf;
    }
    return rows;
}

std::vector<LogRow> ReadLogTail(const std::string& path) {
    FILE* file = os::OpenFile(path, "rb");
    if (!file) return {};
    std::string bytes;
    bool fromStart = true;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        long size = std::ftell(file);
        // Only the last kLogTailBytes bytes of a larger file are read; a smaller one is read from
        // its start, so its first line counts as whole.
        long start = size > kLogTailBytes ? size - kLogTailBytes : 0;
        fromStart = start == 0;
        if (size >= 0 && std::fseek(file, start, SEEK_SET) == 0) {
            bytes.resize(static_cast<size_t>(size - start));
            // Cuts the buffer to what was really read, so a short read leaves no zero bytes to be
            // parsed.
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        }
    }
    std::fclose(file);
    return TailRows(bytes, fromStart);
}

}  // namespace annexdesk
