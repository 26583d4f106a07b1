// The build error log: entry shape, empty entries, open modes and an unwritable log.
#include <sys/stat.h>

#include "formsmith/errlog.h"
#include "formsmith/tests/fixture.h"

namespace {

using fsmtest::Read;

// Checks UTIL_ErrorLog through its return code, 0 or 8, and the text it leaves in ERROR.LOG.
// WorkDir gives each test a fresh directory, so the relative log name starts out absent.
class ErrLog : public fsmtest::WorkDir {};

TEST_F(ErrLog, EntryIsTimeLineThenNamedMessage) {
    ASSERT_EQ(UTIL_ErrorLog("w", 0, "FORMBAKEWIN", "Begin Messages"), 0);
    ASSERT_EQ(UTIL_ErrorLog("a", 1, "FORMBAKE", "%s has %d", "T1", 3), 0);
    std::vector<std::string> lines;
    ASSERT_TRUE(os::ReadLines("ERROR.LOG", lines));
    // Two entries of two lines each: indexes 0 and 2 are the time lines, 1 and 3 the messages.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), 24u);  // the standard local-time text
    EXPECT_EQ(lines[1], " FORMBAKEWIN(0):Begin Messages.");
    EXPECT_EQ(lines[3], " FORMBAKE(1):T1 has 3.");
}

TEST_F(ErrLog, NoNameWritesOneLineFeedAndTrailingNewlinePutsStopOnNextLine) {
    ASSERT_EQ(UTIL_ErrorLog("w", 0, nullptr, "ignored %s", "x"), 0);
    EXPECT_EQ(Read("ERROR.LOG"), "\n");
    ASSERT_EQ(UTIL_ErrorLog("w", 0, "N", "line\n"), 0);
    std::string log = Read("ERROR.LOG");
    // The tail is 13 characters: 6 for " N(0):", 4 for "line", then newline, stop, newline.
    EXPECT_EQ(log.substr(log.size() - 13), " N(0):line\n.\n");
}

TEST_F(ErrLog, ModeWStartsAfreshAndUnwritableLogGives8) {
    UTIL_ErrorLog("a", 0, "A", "first");
    UTIL_ErrorLog("w", 0, "B", "second");
    EXPECT_EQ(Read("ERROR.LOG").find("first"), std::string::npos);

    chmod("ERROR.LOG", 0444);
    // Root ignores the permission bits, so the read-only log refuses writes only for other users.
    if (geteuid() != 0) {
        EXPECT_EQ(UTIL_ErrorLog("a", 0, "C", "third"), 8);
        EXPECT_EQ(Read("ERROR.LOG").find("third"), std::string::npos);
    }
    EXPECT_EQ(UTIL_ErrorLog("r", 0, "C", "not a writing mode"), 8);
    // A log that cannot be opened, whoever runs the test.
    os::RemoveFile("ERROR.LOG");
    // A directory under the log's name cannot be opened for writing, even by root.
    ASSERT_TRUE(os::MakeDirectories("ERROR.LOG"));
    EXPECT_EQ(UTIL_ErrorLog("a", 0, "D", "fourth"), 8);
}

}  // namespace
