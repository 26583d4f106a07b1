// Tests of the update program's local directories: an existing folder is accepted, a file in the
// way is refused and logged, and a missing folder is made with its missing parents.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ferrule/update.h"
#include "platform/os/os.h"

using namespace ferrule;

TEST(FerruleLocalDirectory, ExistingMissingAndBlockedPaths) {
    setenv("HL_APPFRAME_HEADLESS", "1", 1);
    const std::string root = os::MakeTempDirectory("ferrule-dirs");
    ASSERT_FALSE(root.empty());
    ASSERT_TRUE(os::MakeDirectories(root + "/there"));
    ASSERT_TRUE(os::WriteWholeFile(root + "/afile", "x"));
    struct Case {
        std::string path;
        int result;
        std::string log;
    } cases[] = {
        {root + "/there", 0, ""},
        {root + "/afile", -1, root + "/afile exists as a file.\n"},
        {root + "/new", 0, ""},
        {root + "/missing/parents/local", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string logPath = root + "/run.log";
        {
            UpdateDialog dialog;
            dialog.Record().log = os::OpenFile(logPath, "w");
            ASSERT_NE(dialog.Record().log, nullptr);
            EXPECT_EQ(dialog.EnsureLocalDirectory(c.path), c.result) << c.path;
        }  // the dialog closes its log
        std::string log;
        os::ReadWholeFile(logPath, log);
        EXPECT_EQ(log, c.log) << c.path;
        EXPECT_EQ(os::IsDirectory(c.path), c.result == 0) << c.path;
    }
    std::filesystem::remove_all(root);
}
