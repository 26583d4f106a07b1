// The plain INI-file functions: prefix keys within a section, and rewriting that keeps every line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/bedrock/zmxos.h"
#include "platform/os/os.h"

namespace {

std::string Fixture(const std::string& text) {
    std::string path = os::JoinPath(os::MakeTempDirectory("bedrock"), "plain.ini");
    os::WriteWholeFile(path, text);
    return path;
}

TEST(PlainIni, ReadsKeysByPrefixWithinTheSection) {
    std::string path = Fixture("[A]\nPORTS = 17\nNAME = x = value \n\nLATE=5\n[B]\nPORT=99\n");
    struct Case { const char* section; const char* key; const char* text; int number; } cases[] = {
        {"A", "PORT", "17", 17},          // the key is the beginning of a longer key
        {"A", "NAME", "value", 0},        // text after the last "="
        {"A", "LATE", "dflt", -1},        // after an empty line of its section: not found
        {"B", "PORT", "99", 99},
        {"C", "PORT", "dflt", -1},        // no such section
    };
    for (const Case& c : cases) {
        char buffer[64] = "";
        EXPECT_EQ(ZMXGetProfileString(c.section, c.key, "dflt", buffer, 63, path.c_str()), std::strlen(c.text));
        EXPECT_STREQ(buffer, c.text) << c.key;
        EXPECT_EQ(ZMXGetProfileInt(c.section, c.key, -1, path.c_str()), c.number) << c.key;
    }
    char untouched[8] = "keep";
    EXPECT_EQ(ZMXGetProfileString("A", "PORT", "d", untouched, 7, "/nonexistent/x.ini"), 0u);
    EXPECT_STREQ(untouched, "keep");
    EXPECT_EQ(ZMXGetProfileInt("A", "PORT", 5, "/nonexistent/x.ini"), 0);
}

// A value longer than the caller's buffer ends on a whole character.
TEST(PlainIni, LongValueEndsOnAWholeCharacter) {
    std::string path = Fixture("[A]\nNAME=M\xC3\xBCller\nSIGN=\xE2\x82\xAC\n");
    struct Case { const char* key; uint32_t length; const char* text; } cases[] = {
        {"NAME", 2, "M"},             // ü would need bytes 2 and 3
        {"NAME", 3, "M\xC3\xBC"},
        {"SIGN", 2, ""},              // no part of the euro sign
    };
    for (const Case& c : cases) {
        char buffer[16];
        EXPECT_EQ(ZMXGetProfileString("A", c.key, "", buffer, c.length, path.c_str()), std::strlen(c.text)) << c.key;
        EXPECT_STREQ(buffer, c.text) << c.key << " in " << c.length;
    }
}

TEST(PlainIni, WritesKeysAndKeepsEveryLine) {
    struct Case { const char* before; const char* section; const char* after; } cases[] = {
        {nullptr, "S", "[S]\nK=v\n"},                                   // a new file: two lines
        {"[S]\nK=old\nZ=1\n", "S", "[S]\nK=v\nZ=1\n"},                  // replaced
        {"[S]\nA=1\n\n[T]\nB=2", "S", "[S]\nA=1\nK=v\n\n[T]\nB=2\n"},   // before the empty line; unended last line kept
        {"[S]\nA=1", "S", "[S]\nA=1\nK=v\n"},                           // appended at the end of the file
        {"[T]\nB=2", "S", "[T]\nB=2\n\n[S]\nK=v\n"},                    // a missing section is appended
    };
    for (const Case& c : cases) {
        std::string dir = os::MakeTempDirectory("bedrock");
        std::string path = os::JoinPath(dir, "w.ini");
        if (c.before) os::WriteWholeFile(path, c.before);
        EXPECT_EQ(ZMXWriteProfileString(c.section, "K", "v", path.c_str()), 1);
        std::string after;
        os::ReadWholeFile(path, after);
        EXPECT_EQ(after, c.after) << (c.before ? c.before : "(none)");
        EXPECT_EQ(os::ListDirectory(dir).size(), 1u);  // no temporary file left behind
    }
}

TEST(PlainIni, ReadLineKeepsAnUnendedLastLine) {
    std::string path = Fixture("  first  \r\nsecond");
    FILE* file = os::OpenFile(path, "r");
    char line[256];
    ASSERT_EQ(ZMXReadLine(file, line), 1);
    EXPECT_STREQ(line, "first");
    ASSERT_EQ(ZMXReadLine(file, line), 1);
    EXPECT_STREQ(line, "second");
    EXPECT_EQ(ZMXReadLine(file, line), 0);
    std::fclose(file);
}

// Two processes setting keys in one file each keep every key; a value's line ends become blanks,
// so a value cannot add a section of its own.
TEST(PlainIni, ConcurrentWritersKeepEveryKeyAndValuesStayOneLine) {
    std::string path = Fixture("[S]\nbase=1\n\n[T]\nx=1\n");
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        if (writers[w] == 0) {
            alarm(20);
            for (int i = 0; i < 150; ++i) {
                std::string key = std::string(w ? "B" : "A") + std::to_string(i) + "X";
                if (ZMXWriteProfileString("S", key.c_str(), "v", path.c_str()) != 1) _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t writer : writers) {
        int status = 0;
        ASSERT_EQ(waitpid(writer, &status, 0), writer);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < 150; ++i) {
            std::string key = prefix + std::to_string(i) + "X";
            char value[8] = "";
            ZMXGetProfileString("S", key.c_str(), "missing", value, 7, path.c_str());
            EXPECT_STREQ(value, "v") << key;
        }
    EXPECT_EQ(ZMXWriteProfileString("T", "x", "1\n[EVIL]\ny=2", path.c_str()), 1);
    std::string text;
    ASSERT_TRUE(os::ReadWholeFile(path, text));
    EXPECT_NE(text.find("\nx=1 [EVIL] y=2\n"), std::string::npos) << text;
    EXPECT_EQ(ZMXGetProfileInt("EVIL", "y", -1, path.c_str()), -1);
}

TEST(PlainIni, TokensOfALine) {
    struct Case { const char* line; std::vector<std::pair<uint32_t, std::string>> tokens; } cases[] = {
        {"KEY = value", {{0, "KEY"}, {6, ""}, {0, "value"}, {7, ""}}},
        {"; comment", {{7, ""}}},
        {"[SECTION]", {{3, "SECTION"}, {7, ""}}},
        {"\"quoted = text\" 42 (p) {}", {{0, "quoted = text"}, {1, "42"}, {2, "p"}, {4, ""}, {5, ""}, {7, ""}}},
        {"[open", {{3, "open"}, {7, ""}}},
        {"#", {{8, ""}, {7, ""}}},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        char* cursor = line.data();
        for (const auto& [type, text] : c.tokens) {
            char buffer[256];
            EXPECT_EQ(ZMXParseGetToken(&cursor, buffer), type) << c.line;
            EXPECT_EQ(std::string(buffer), text) << c.line;
        }
    }
}

}  // namespace
