// The log trims on real files: exactly the bytes kept, the line the trim appends, and files left
// byte for byte as they were when nothing is due.
#include <ctime>

#include "relay/tests/relay_fixture.h"

namespace {

class LogTrim : public relaytest::RelayFixture {
protected:
    void Write(const std::string& bytes) { ASSERT_TRUE(os::WriteWholeFile(log, bytes)); }
    std::string Read() {
        std::string bytes;
        os::ReadWholeFile(log, bytes);
        return bytes;
    }
    static std::string Day(int back) {
        std::time_t now = std::time(nullptr);
        std::tm day{};
        localtime_r(&now, &day);
        day.tm_mday -= back;
        day.tm_isdst = -1;
        std::mktime(&day);
        return relay::LogDateText(day);
    }
    static std::string Line(int back, const std::string& text) {
        return Day(back) + "|10:00:00 AM|INFO|FIN|" + text + "\n";
    }
};

TEST_F(LogTrim, SizeTrimKeepsTheBytesAfterTheFirstNewlineAtOrAfterAQuarter) {
    // 1,048,576 bytes of 100-byte lines, with one line break moved so the cut point is not a multiple.
    std::string bytes;
    while (bytes.size() < 1048576) bytes += std::string(99, 'x') + "\n";
    bytes.resize(1048576);
    bytes[262144] = 'y';   // the newline search starts here: the next "\n" after it
    size_t newline = bytes.find('\n', 262144);
    Write(bytes);
    RELAY_TrimLogBySize(1);
    std::string kept = bytes.substr(newline + 1);
    std::string after = Read();
    ASSERT_GE(after.size(), kept.size());
    EXPECT_EQ(after.substr(0, kept.size()), kept);
    std::string warn = after.substr(kept.size());
    EXPECT_NE(warn.find("|WARN| |Logfile limit exceeded. File was trimmed to " + std::to_string(kept.size()) + " bytes\n"),
              std::string::npos);
    EXPECT_EQ(std::count(warn.begin(), warn.end(), '\n'), 1);
}

TEST_F(LogTrim, SizeTrimLeavesSmallOrUnbrokenFilesAlone) {
    // Below the limit, and at the limit without a line break after the quarter.
    for (const std::string& bytes : {std::string(1048574, 'a') + "\n", std::string(1048576, 'a'), std::string()}) {
        Write(bytes);
        RELAY_TrimLogBySize(1);
        EXPECT_TRUE(Read() == bytes) << bytes.size();
    }
    Write(std::string(2000000, 'a') + "\n");
    RELAY_TrimLogBySize(0);   // 0 disables
    EXPECT_EQ(Read().size(), 2000001u);
}

TEST_F(LogTrim, AgeTrimKeepsTheLinesOfTheLastDays) {
    std::string old = Line(12, "twelve days ago") + Line(9, "nine days ago");
    std::string recent = Line(3, "three days ago") + Line(1, "yesterday") + Line(0, "today");
    Write(old + recent);
    RELAY_TrimLogByAge(5);
    std::string after = Read();
    ASSERT_TRUE(after.substr(0, recent.size()) == recent);
    EXPECT_NE(after.find("|WARN| |Logfile was trimmed of entries older than 5 day(s)\n", recent.size()), std::string::npos);

    Write(Line(0, "only today"));
    RELAY_TrimLogByAge(0);   // the first kept line starts the file: unchanged
    EXPECT_EQ(Read(), Line(0, "only today"));

    std::string stale = Line(40, "old") + Line(30, "old too");
    Write(stale);
    RELAY_TrimLogByAge(7);   // no line of the kept days: unchanged
    EXPECT_EQ(Read(), stale);
}

TEST_F(LogTrim, DateTextsRunFromTheOldestDayToToday) {
    std::vector<std::string> texts;
    ASSERT_TRUE(relay::LogDateTexts(365, std::time(nullptr), &texts));
    EXPECT_EQ(texts.size(), 366u);
    EXPECT_EQ(texts.back(), Day(0));
    EXPECT_EQ(texts.front(), Day(365));
    std::tm fifth{};
    fifth.tm_year = 126;
    fifth.tm_mon = 11;
    fifth.tm_mday = 5;
    EXPECT_EQ(relay::LogDateText(fifth), "Dec 05 2026");   // the log's own two-digit day
}

}  // namespace
