// The newest lines of the console's message log: the last bytes of the file split into rows of
// five fields, newest first.
#pragma once

#include <string>
#include <vector>

namespace annexdesk {

struct LogRow {
    std::string type, date, time, message, application;
};

// Bytes read from the end of the log file.
constexpr long kLogTailBytes = 10000;

// The rows of the bytes, newest first. `fromStart` says the bytes begin at the file's start;
// otherwise the first (partial) line is dropped. Lines end with LF or CR LF. The walk stops at
// the first line that is too long or has another number of fields than five; the rows before it
// are kept.
std::vector<LogRow> TailRows(const std::string& bytes, bool fromStart);
// The rows of the file's last kLogTailBytes bytes; none when it cannot be read.
std::vector<LogRow> ReadLogTail(const std::string& path);

}  // namespace annexdesk
