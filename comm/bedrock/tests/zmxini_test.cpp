// The INI reader class: sections into callbacks, the process-wide record, missing keys and files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/bedrock/zmxini.h"
#include "platform/os/os.h"

namespace {

// Stores each callback as "key|value". The arguments arrive value first, so the order is turned
// round here to read like the file.
struct Collector : ZMXINIUser {
    std::vector<std::string> seen;
    uint32_t assign(char* value, char* key) override {
        seen.push_back(std::string(key) + "|" + value);
        return 0;
    }
};

std::string ZmxiniFixture(const std::string& text) {
    std::string path = os::JoinPath(os::MakeTempDirectory("bedrock"), "r.ini");
    os::WriteWholeFile(path, text);
    return path;
}

TEST(IniFile, ParsesASectionIntoCallbacksInFileOrder) {
    // Section X must be passed over, and [T] must end the parse before THREE. Inside S, the note,
    // the empty line and the line without "=" must yield no callback.
    std::string path = ZmxiniFixture("[X]\nA=0\n[S]\n  ONE =  first value  \n; note\n\nnot a key\nTWO=2\n[T]\nTHREE=3\n");
    ZMXErrorStruct error{};
    ZMXINIFile ini(&error, path.c_str());
    ASSERT_EQ(ini.openINIFile(nullptr), 0u);
    Collector user;
    EXPECT_EQ(ini.parseINIsection("S", &user), 0u);
    EXPECT_EQ(user.seen, (std::vector<std::string>{"ONE|first value", "TWO|2"}));
    Collector again;
    os::WriteWholeFile(path, "[S]\nNEW=1\n");  // every parse reads the file afresh
    EXPECT_EQ(ini.parseINIsection("S", &again), 0u);
    EXPECT_EQ(again.seen, (std::vector<std::string>{"NEW|1"}));
    EXPECT_EQ(ini.parseINIsection("NONE", &again), 2104u);
    EXPECT_STREQ(error.szPrimaryMsg, ("The (NONE) section was not found in the INI File : (" + path + ")!").c_str());
}

TEST(IniFile, ValuesAndTheirErrors) {
    std::string path = ZmxiniFixture("[S]\nNUM=12\nWORD=DEFAULT\nTEXT=hello world\nBAD=abc\n");
    ZMXErrorStruct error{};
    ZMXINIFile ini(&error, path.c_str());
    ASSERT_EQ(ini.openINIFile(nullptr), 0u);
    int32_t number = -1;
    EXPECT_EQ(ini.getIntValue("S", "NUM", &number), 0u);
    EXPECT_EQ(number, 12);
    // Text that is no number still counts as a found key: the call succeeds and gives 0.
    EXPECT_EQ(ini.getIntValue("S", "BAD", &number), 0u);
    EXPECT_EQ(number, 0);
    EXPECT_EQ(ini.getIntValue("S", "MISSING", &number), 2100u);
    // Eight bytes suit the largest length used below: 7 characters and a terminator.
    char text[8];
    EXPECT_EQ(ini.getStrValue("S", "TEXT", 5, text), 0u);
    EXPECT_STREQ(text, "hello");
    // WORD is in the file, but its value equals the reader's marker for a missing key, so it is
    // reported as missing.
    EXPECT_EQ(ini.getStrValue("S", "WORD", 7, text), 2100u);
    EXPECT_STREQ(error.szPrimaryMsg, ("The key (WORD) was not found in the INI File : (" + path + ")!").c_str());
    ZMXINIFile missing(&error, "/nonexistent/none.ini");
    EXPECT_EQ(missing.openINIFile(nullptr), 2101u);
    EXPECT_EQ(missing.getStrValue("S", "TEXT", 5, text), 2100u);  // an unreadable file has no keys
    ZMXINIFile unopened(&error, path.c_str());
    Collector user;
    // The constructor only stores the name. Without openINIFile there is no file record to attach
    // a section to, so parsing answers 2103 although the file exists.
    EXPECT_EQ(unopened.parseINIsection("S", &user), 2103u);
}

}  // namespace
