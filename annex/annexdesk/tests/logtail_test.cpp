// The message log's newest rows: only whole lines of the last bytes, newest first, for LF and
// CR LF files, stopping at a line that does not have five fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "annex/annexdesk/logtail.h"
#include "platform/os/os.h"

namespace {

using annexdesk::LogRow;

std::string Line(int n, const char* end) {
    char text[128];
    std::snprintf(text, sizeof text, "Dec 16 2026|11:00:%02d AM|INFO|FIN|Entry %05d%s", n % 60, n, end);
    return text;
}

std::vector<std::string> Messages(const std::vector<LogRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.message);
    return out;
}

TEST(LogTail, OnlyWholeLinesOfTheLastBytesNewestFirst) {
    for (const char* end : {"\n", "\r\n"}) {
        std::string dir = os::MakeTempDirectory("logtail");
        std::string path = os::JoinPath(dir, "ANNEXDESK.LOG");
        std::string bytes;
        int n = 0;
        while (bytes.size() < 25000) bytes += Line(++n, end);
        ASSERT_TRUE(os::WriteWholeFile(path, bytes));
        std::vector<LogRow> rows = annexdesk::ReadLogTail(path);
        ASSERT_FALSE(rows.empty());
        // Newest first; the oldest shown begins inside the last 10000 bytes.
        EXPECT_EQ(rows.front().message, "Entry " + std::string(5 - std::to_string(n).size(), '0') + std::to_string(n)) << end;
        std::string oldest = Line(n - static_cast<int>(rows.size()) + 1, end);
        size_t at = bytes.rfind(oldest);
        EXPECT_GE(at, bytes.size() - 10000) << end;
        EXPECT_LT(at - Line(1, end).size(), bytes.size() - 10000) << end;   // the line before it did not fit whole
        EXPECT_EQ(rows.front().type, "INFO");
        EXPECT_EQ(rows.front().application, "FIN");
        EXPECT_EQ(rows.front().date, "Dec 16 2026");
        EXPECT_EQ(rows.front().message.find('\r'), std::string::npos);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

TEST(LogTail, ShortFilesBadLinesAndEmptyFiles) {
    struct Case {
        std::string bytes;
        std::vector<std::string> messages;
    } cases[] = {
        {Line(1, "\r\n") + Line(2, "\r\n"), {"Entry 00002", "Entry 00001"}},   // the first line is shown too
        {Line(1, "\n") + "a|b|c|d|e|f\n" + Line(3, "\n"), {"Entry 00003"}},    // a message with "|" stops the walk
        {Line(1, "\n") + Line(2, ""), {"Entry 00002", "Entry 00001"}},         // no line end after the last line
        {"", {}},
        {Line(1, "\n") + std::string(400, 'x') + "\n" + Line(3, "\n"), {"Entry 00003"}},   // a line too long
    };
    for (const Case& c : cases) EXPECT_EQ(Messages(annexdesk::TailRows(c.bytes, true)), c.messages) << c.bytes;
    EXPECT_TRUE(annexdesk::ReadLogTail("/nonexistent/ANNEXDESK.LOG").empty());
}

}  // namespace
