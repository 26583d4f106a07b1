// The console's checks of typed identifiers and purge file names, with the alerts they show.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "annex/annexdesk/console.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"

namespace {

// The tests run each check on a table of inputs and compare three things: the return value, the
// text or path left behind, and the alerts shown. Alerts are picked out of the kit's journal by
// their "alert " prefix, so the journal is reset before every case; otherwise an earlier case's
// alert would be counted again.
std::vector<std::string> Alerts() {
    std::vector<std::string> out;
    for (const auto& line : kit::Journal())
        if (line.rfind("alert ", 0) == 0) out.push_back(line);
    return out;
}

TEST(Checks, Identifiers) {
    struct Case {
        const char* text;
        int result;
        const char* after;
        // Outer blanks are trimmed and letters raised, giving 1. An inner blank gives 0 with an
        // alert and leaves the text as typed, while empty or all-blank text gives -1 silently.
        bool alert;
    } cases[] = {{"  ab12  ", 1, "AB12", false}, {"a b", 0, "a b", true}, {"", -1, "", false}, {"    ", -1, "", false}};
    for (const Case& c : cases) {
        kit::Reset();
        char text[32];
        std::strcpy(text, c.text);
        EXPECT_EQ(S_CheckIdentifier(text), c.result) << c.text;
        EXPECT_STREQ(text, c.after) << c.text;
        EXPECT_EQ(Alerts().size(), c.alert ? 1u : 0u) << c.text;
    }
    EXPECT_EQ(S_CheckIdentifier(nullptr), -1);
    // A path keeps its case.
    char path[32] = " /tmp/Purge1.prg ";
    EXPECT_EQ(S_CheckIdentifier(path, false), 1);
    EXPECT_STREQ(path, "/tmp/Purge1.prg");
}

TEST(Checks, PurgeFileNames) {
    std::string dir = os::MakeTempDirectory("annexdesk_checks");
    ASSERT_TRUE(os::WriteWholeFile(dir + "/TAKEN.prg", ""));
    // A chosen path of 255 bytes fills its block; with ".prg" it would not fit.
    std::string deep = dir + "/";
    // The 7 is the length of "/PURGE1", so the whole path comes to 255 bytes, and ".prg" would
    // make it 259.
    deep += std::string(255 - deep.size() - 7, 'd') + "/PURGE1";
    struct Case {
        std::string path;
        std::string result;   // empty: refused
        std::string alert;
    } cases[] = {
        {dir + "/PURGE1.prg", dir + "/PURGE1.prg", ""},
        {dir + "/PURGE1", dir + "/PURGE1.prg", ""},
        {dir + "/NINECHARS.prg", "", "File name cannot exceed eight characters."},
        {dir + "/TAKEN", "", "This file already exists. Please choose another file name."},
        {dir + "/PURGE1.PRG", "", "The file name chosen does not have the PRG extension."},
        {dir + "/PURGE1.ark", "", "The file name chosen does not have the PRG extension."},
        {deep, "", "The file's path can be at most 256 characters long"},
    };
    for (const Case& c : cases) {
        kit::Reset();
        // The check takes over this block, so only its result is released below. The size leaves
        // room for 256 characters and the terminator.
        char* path = static_cast<char*>(PTR_New(257));
        std::snprintf(path, 257, "%s", c.path.c_str());
        char* result = S_CheckPurgeFileName(path);
        EXPECT_EQ(result ? std::string(result) : std::string(), c.result) << c.path;
        std::vector<std::string> alerts = Alerts();
        if (c.alert.empty()) EXPECT_TRUE(alerts.empty()) << c.path;
        else {
            ASSERT_EQ(alerts.size(), 1u) << c.path;
            EXPECT_NE(alerts[0].find(c.alert), std::string::npos) << alerts[0];
        }
        PTR_Dispose(result);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
