// The command-line scan: "/" options with joined or separate arguments, a stray word moved behind
// the options and logged as skipped, "//", unknown options and a missing argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "prefkit/prefkit.h"

namespace {

// Runs the option scanner over word lists held in memory and compares the options reported, the
// words left over and the text sent to stderr with a table. A second test takes such words through
// SETUP_ParseCommandLine, with a real INI file in a temporary directory. The scanner's state lives
// outside its calls, in SETUP_OptInd and SETUP_OptArg among others, so both paths call
// SETUP_ResetGetOpt before the first word is scanned.
struct Scan {
    std::vector<std::string> found;   // "D=x", "A", ...
    std::vector<std::string> rest;    // words from SETUP_OptInd
    std::string err;
};

Scan ScanWords(std::vector<std::string> words) {
    std::vector<char*> argv;
    // The pointers reach into words, a by-value copy that lives until the return, so the scanner
    // may reorder argv without touching the table.
    for (std::string& w : words) argv.push_back(w.data());
    SETUP_ResetGetOpt();
    Scan s;
    testing::internal::CaptureStderr();
    int c;
    while ((c = SETUP_GetOpt(static_cast<int>(argv.size()), argv.data(), "D:I:LAX")) != -1) {
        std::string item(1, static_cast<char>(c));
        if (SETUP_OptArg) item += "=" + std::string(SETUP_OptArg);
        s.found.push_back(item);
        // '?' reports an unknown option as well as a missing argument. Stopping here leaves
        // SETUP_OptInd behind the faulty word, so "/Q w" gives the rest "w".
        if (c == '?') break;
    }
    s.err = testing::internal::GetCapturedStderr();
    // Read from argv, not from words, because the scanner moves the pointers: "/L stray /Iu.ini"
    // ends with "stray" last.
    for (size_t i = SETUP_OptInd; i < argv.size(); ++i) s.rest.push_back(argv[i]);
    return s;
}

TEST(CommandLine, ScannerTable) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> found;
        std::vector<std::string> rest;
        std::string err;
    } cases[] = {
        {{"setup"}, {}, {}, ""},
        {{"setup", "/Dlib", "/I", "a.ini", "/AX"}, {"D=lib", "I=a.ini", "A", "X"}, {}, ""},
        {{"setup", "/L", "stray", "/Iu.ini"}, {"L", "I=u.ini"}, {"stray"}, ""},
        {{"setup", "/X", "//", "/D", "x"}, {"X"}, {"/D", "x"}, ""},
        {{"setup", "/Q", "w"}, {"?"}, {"w"}, "setup: UNRECOGNIZED OPTION `/Q'\n"},
        {{"setup", "/I"}, {"?"}, {}, "setup: OPTION `/I' REQUIRES AN ARGUMENT\n"},
    };
    for (const Case& c : cases) {
        Scan s = ScanWords(c.words);
        EXPECT_EQ(s.found, c.found) << c.words.back();
        EXPECT_EQ(s.rest, c.rest) << c.words.back();
        EXPECT_EQ(s.err, c.err) << c.words.back();
    }
}

TEST(CommandLine, ParseReadsTheIniFileAndLogsSkippedWords) {
    kit::Reset();
    std::string dir = os::MakeTempDirectory("prefkit-entry");
    // Must come before the parse: "/Iu.ini" is a relative name, yet the record's fileName is
    // expected as the full path in this directory.
    os::SetCurrentDirectory(dir);
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "u.ini"), "[DESKTOP]\nType = DESKTOP\n"));
    std::vector<std::string> words = {"setup", "/X", "/D", SETUP_DAT, "extra", "/Iu.ini"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    SETUP_ResetGetOpt();
    int flag = 0;
    IR* ir = SETUP_ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &flag);
    ASSERT_TRUE(ir);
    EXPECT_EQ(flag, 1);
    EXPECT_STREQ(ir->fileName, os::JoinPath(dir, "u.ini").c_str());
    IRVariable* type = IR_FindVariable(IR_FindSection(ir->working, "DESKTOP"), "Type");
    ASSERT_TRUE(type);
    EXPECT_STREQ(type->value, "DESKTOP");
    IR_Free(ir);
    std::string log;
    os::ReadWholeFile(os::JoinPath(dir, "ERROR.LOG"), log);
    EXPECT_NE(log.find("Options skipped : extra"), std::string::npos) << log;
    os::SetCurrentDirectory("/");
    std::filesystem::remove_all(dir);
}

}  // namespace
