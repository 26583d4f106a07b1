// The message log's "|" fields and 12-hour clock, and the time-stamp text.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <gmock/gmock.h>

#include "utilbox/mslog.h"
#include "utilbox/tests/workspace.h"

namespace {

class MsLog : public Workspace {
protected:
    void TearDown() override {
        MSSetLogFile("");
        unsetenv("TZ");
        tzset();
        Workspace::TearDown();
    }
    // Moves the local clock so that it now reads hour:15.
    // Local time becomes hour:15 by the time zone; the last two seconds of a minute are waited
    // out first, so that every reading of the clock after it falls in the same minute.
    static void SetLocalHour(int hour) {
        while (time(nullptr) % 60 >= 58) usleep(100 * 1000);
        time_t now = time(nullptr);
        struct tm utc {};
        gmtime_r(&now, &utc);
        int offset = ((hour * 60 + 15) - (utc.tm_hour * 60 + utc.tm_min) + 24 * 60) % (24 * 60);
        char tz[32];
        snprintf(tz, sizeof tz, "UTC-%02d:%02d", offset / 60, offset % 60);
        setenv("TZ", tz, 1);
        tzset();
    }
};

TEST_F(MsLog, LinesHaveTheirFieldsAndKinds) {
    EXPECT_EQ(MSLogMessage(0, "src", "no file yet"), 8);
    EXPECT_STREQ(MSSetLogFile("server.log"), "server.log");
    EXPECT_STREQ(MSGetLogFile(), "server.log");
    struct Case {
        int level;
        const char* source;
        const char* message;
        const char* tail;     // what follows the date and time; empty: the line is the message alone
    } cases[] = {
        {0, "ATTSRV", "started", "INFO\\|ATTSRV\\|started"},
        {1, nullptr, "slow", "WARN\\| \\|slow"},
        {2, "A_SOURCE_OF_20_CHARS", "failed", "ERROR\\|A_SOURCE_OF_20\\|failed"},
        {0, "pct", "100% done %d", "INFO\\|pct\\|100% done %d"},
        {3, "src", "bare message", ""},
    };
    for (const Case& c : cases) {
        MSPurgeLog();
        ASSERT_EQ(MSLogMessage(c.level, c.source, "%s", c.message), 0);
        std::string line = Read("server.log");
        if (*c.tail) {
            std::string pattern(std::string("[A-Z][a-z]{2} [0-9]{2} [0-9]{4}\\|[0-9]{2}:[0-9]{2}:[0-9]{2} (AM|PM)\\|") +
                               c.tail + "\n");
            EXPECT_THAT(line, testing::MatchesRegex(pattern));
        } else {
            EXPECT_EQ(line, std::string(c.message) + "\n");
        }
    }
    std::string longMessage(400, 'm');
    MSPurgeLog();
    MSLogMessage(3, nullptr, "%s", longMessage.c_str());
    EXPECT_EQ(Read("server.log"), std::string(256, 'm') + "\n");
}

// A repeat is counted only while the log is as this process left it: after another program's line,
// or once the log was removed, the repeat is written whole (a count would name a line not there).
TEST_F(MsLog, ARepeatFoldsOnlyIntoTheLogAsLeft) {
    MSSetLogFile("fold.log");
    auto count = [](const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    ASSERT_EQ(MSLogMessage(2, "src", "down"), 0);
    ASSERT_EQ(MSLogMessage(2, "src", "down"), 0);
    EXPECT_EQ(count(Read("fold.log"), "|down\n"), 1u);
    {
        std::FILE* other = std::fopen("fold.log", "a");
        ASSERT_NE(other, nullptr);
        std::fputs("another program's line\n", other);
        std::fclose(other);
    }
    ASSERT_EQ(MSLogMessage(2, "src", "down"), 0);
    std::string log = Read("fold.log");
    EXPECT_EQ(count(log, "|down\n"), 2u) << log;
    EXPECT_EQ(count(log, "|src|the last message repeated 1 times\n"), 1u) << log;   // the count is kept
    os::RemoveFile("fold.log");
    ASSERT_EQ(MSLogMessage(2, "src", "down"), 0);
    EXPECT_EQ(count(Read("fold.log"), "|down\n"), 1u) << Read("fold.log");
}

TEST_F(MsLog, TwelveHourClock) {
    MSSetLogFile("clock.log");
    struct Case {
        int hour;
        const char* shown;
    } cases[] = {{0, "12:15:[0-9]{2} AM"}, {9, "09:15:[0-9]{2} AM"}, {12, "12:15:[0-9]{2} PM"}, {13, "01:15:[0-9]{2} PM"}};
    for (const Case& c : cases) {
        SetLocalHour(c.hour);
        MSPurgeLog();
        MSLogMessage(0, "clock", "tick");
        std::string line = Read("clock.log");
        EXPECT_THAT(line, testing::ContainsRegex(std::string("\\|") + c.shown + "\\|")) << c.hour;
        char buffer[32];
        int n = MSGetDateTime(buffer);
        EXPECT_EQ(n, static_cast<int>(strlen(buffer)));
        EXPECT_THAT(buffer, testing::MatchesRegex(std::string("[A-Z][a-z]{2} [0-9]{2} [0-9]{4}, ") + c.shown));
        char stamp[12];
        EXPECT_EQ(TimeStamp(stamp), stamp);
        EXPECT_THAT(stamp, testing::MatchesRegex("[0-9]{2}:15:[0-9]{2}:[0-9]{2}"));
        EXPECT_EQ(atoi(stamp), c.hour) << "the time stamp keeps the 24-hour clock";
    }
}

}  // namespace
