// The listing preference file: a section is replaced whole, other sections stay, and two
// processes saving their own sections at once both keep them in a file that is always whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dkl/listings/listing.h"
#include "platform/os/os.h"

namespace {

using namespace listing;

// Both tests save through WritePrefSection into a USER.wfl in a fresh temporary directory and
// judge it by what ReadPrefSection gives back. The first puts the target section between two
// others, so losing either neighbour would show. The second forks two children that save at the
// same time, and the parent reads only after both have ended.
TEST(ListingPrefs, ASectionIsReplacedWholeAndOthersStay) {
    std::string dir = os::MakeTempDirectory("listing-prefs");
    std::string path = os::JoinPath(dir, "USER.wfl");
    ASSERT_TRUE(os::WriteWholeFile(path, "[OTHER]\nA=1\n[FIN_DSEL]\nOLD=gone\n[LAST]\nB=2\n"));
    // Written as fin_dsel and read as FIN_DSEL, so the name must match regardless of case; the
    // line break must come back as a blank.
    ASSERT_TRUE(WritePrefSection(path, "fin_dsel", {{"VEND_NUM", "V100;V200"}, {"NOTE", "two\nlines"}}));
    Entries entries;
    ASSERT_TRUE(ReadPrefSection(path, "FIN_DSEL", entries));
    EXPECT_EQ(entries, (Entries{{"VEND_NUM", "V100;V200"}, {"NOTE", "two lines"}}));
    Entries other;
    EXPECT_TRUE(ReadPrefSection(path, "OTHER", other));
    EXPECT_TRUE(ReadPrefSection(path, "LAST", other));
    EXPECT_FALSE(ReadPrefSection(path, "MISSING", other));
    EXPECT_FALSE(ReadPrefSection(os::JoinPath(dir, "none.wfl"), "FIN_DSEL", other));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

TEST(ListingPrefs, TwoProcessesSavingAtOnceKeepBothSections) {
    std::string dir = os::MakeTempDirectory("listing-prefs");
    std::string path = os::JoinPath(dir, "USER.wfl");
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            std::string section = c == 0 ? "FIN_DSEL" : "HR_DSEL";
            for (int i = 0; i < 40; ++i)
                if (!WritePrefSection(path, section, {{"ROUND", std::to_string(i)}, {"WHO", section}})) _exit(1);
            // _exit ends the child without running the exit handlers and test runner state it
            // inherited through fork.
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* section : {"FIN_DSEL", "HR_DSEL"}) {
        Entries entries;
        ASSERT_TRUE(ReadPrefSection(path, section, entries)) << section;
        // Rounds run from 0 to 39, so 39 shows the last save won.
        EXPECT_EQ(entries, (Entries{{"ROUND", "39"}, {"WHO", section}}));
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
