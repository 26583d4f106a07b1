// Parse files rewritten in place: everything but the changed line stays byte for byte, and a file
// that became shorter is as long as its lines (no blanks pad it).
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "utilbox/parse.h"
#include "utilbox/tests/workspace.h"

namespace {

using ParseWrite = Workspace;

const char* kBase =
    "; keep this comment\r\n"
    "[A]\n"
    "x = 1\n"
    "odd line\n"
    "y = 22\n"
    "\n"
    "[B]\n"
    "z = 3\n"
    "\n";

TEST_F(ParseWrite, SetVarValueRewritesOnlyTheAffectedLine) {
    std::string base = kBase;
    struct Case {
        const char* what;
        const char* section;
        const char* variable;
        const char* value;
        std::string expected;
    } cases[] = {
        {"replace", "A", "x", "100",
         "; keep this comment\r\n[A]\nx = 100\nodd line\ny = 22\n\n[B]\nz = 3\n\n"},
        {"new variable goes after the blank line, before the next header", "A", "w", "9",
         "; keep this comment\r\n[A]\nx = 1\nodd line\ny = 22\n\nw = 9\n[B]\nz = 3\n\n"},
        {"a shorter value leaves no blanks", "A", "y", "2",
         "; keep this comment\r\n[A]\nx = 1\nodd line\ny = 2\n\n[B]\nz = 3\n\n"},
        {"no value removes the line", "A", "x", nullptr,
         "; keep this comment\r\n[A]\nodd line\ny = 22\n\n[B]\nz = 3\n\n"},
        {"last blank line of the file is taken", "B", "n", "5",
         "; keep this comment\r\n[A]\nx = 1\nodd line\ny = 22\n\n[B]\nz = 3\nn = 5\n"},
    };
    for (const Case& c : cases) {
        Write("SITE.INI", base);
        EXPECT_EQ(ParseSetVarValue("SITE", c.section, c.variable, c.value, nullptr), 0) << c.what;
        EXPECT_EQ(Read("SITE.INI"), c.expected) << c.what;
    }
    EXPECT_NE(ErrorLogText().find("FAILURE: ParseGetVariable in UTILBOX returned 118,"), std::string::npos)
        << "the odd line is reported and passed over";
}

TEST_F(ParseWrite, AppendingAtTheEndOfTheFile) {
    struct Case {
        std::string before;
        std::string after;
    } cases[] = {
        {"[A]\n", "[A]\nk = v\n"},                      // the header is the last line
        {"[A]\nx = 1", "[A]\nx = 1\nk = v\n"},          // a last line without its line end keeps it
        {"[A]\nx = 1\n    ", "[A]\nx = 1\nk = v\n"},    // blanks left by an earlier rewrite are reused
    };
    for (const Case& c : cases) {
        Write("SITE.INI", c.before);
        EXPECT_EQ(ParseSetVarValue("SITE", "A", "k", "v", nullptr), 0);
        EXPECT_EQ(Read("SITE.INI"), c.after);
    }
}

TEST_F(ParseWrite, ValuesCannotAddLines) {
    Write("SITE.INI", "[A]\n");
    EXPECT_EQ(ParseSetVarValue("SITE", "A", "k", "a\n[DESKTOP]\r\nPASSWORD = x", nullptr), 0);
    EXPECT_EQ(Read("SITE.INI"), "[A]\nk = a [DESKTOP]  PASSWORD = x\n");
}

// The longest value of each kind of character fits its line and reads back whole; one character
// more is refused, never written cut (a cut would split a character and lose a closing quote), and
// the file keeps its old value.
TEST_F(ParseWrite, LongestValueOfEachKindIsKeptAndALongerOneRefused) {
    struct Case {
        const char* kind;
        std::string character;
        bool quoted;
    } const cases[] = {
        {"ASCII", "v", false}, {"2-byte", "\u00e9", true}, {"3-byte", "\u20ac", true}, {"4-byte", "\U00010348", true},
    };
    const std::string variable = "ServerName";
    for (const Case& c : cases) {
        const std::string quote = c.quoted ? "\"" : "";
        size_t room = PARSE_MAX_LINE - (variable.size() + 3 + 1) - 2 * quote.size();
        std::string longest;
        while (longest.size() + c.character.size() <= room) longest += c.character;
        std::string written = quote + longest + quote;
        EXPECT_TRUE(ParseLineFits(variable.c_str(), written.c_str())) << c.kind;
        Write("SITE.INI", "[A]\nServerName = old\n");
        ASSERT_EQ(ParseSetVarValue("SITE", "A", variable.c_str(), written.c_str(), nullptr), 0) << c.kind;
        char value[256] = "";
        ASSERT_EQ(ParseGetVarValue("SITE", "A", variable.c_str(), value, nullptr), 0) << c.kind;
        EXPECT_EQ(std::string(value), longest) << c.kind;

        std::string over = quote + longest + c.character + quote;
        EXPECT_FALSE(ParseLineFits(variable.c_str(), over.c_str())) << c.kind;
        std::string before = Read("SITE.INI");
        EXPECT_EQ(ParseSetVarValue("SITE", "A", variable.c_str(), over.c_str(), nullptr), 118) << c.kind;
        EXPECT_EQ(Read("SITE.INI"), before) << c.kind;
    }
    EXPECT_NE(ErrorLogText().find("the line of ServerName would be longer than 254 bytes"), std::string::npos)
        << ErrorLogText();
}

TEST_F(ParseWrite, MissingSectionOrFileChangesNothing) {
    Write("SITE.INI", kBase);
    EXPECT_EQ(ParseSetVarValue("SITE", "Nope", "x", "1", nullptr), 32);
    EXPECT_EQ(ParseRemoveVar("SITE", "Nope", "x", nullptr), 32);
    EXPECT_EQ(ParseClearSection("SITE", "Nope", nullptr), 32);
    EXPECT_EQ(Read("SITE.INI"), kBase);
    EXPECT_NE(ErrorLogText().find("FAILURE: ParseSetVarValue in UTILBOX returned 32,"), std::string::npos);
    EXPECT_EQ(ParseSetVarValue("NOFILE", "A", "x", "1", nullptr), 143);
    EXPECT_FALSE(os::FileExists("NOFILE.INI")) << "setting never creates the file";
}

TEST_F(ParseWrite, RemoveAndClear) {
    std::string base = kBase;
    Write("SITE.INI", base);
    EXPECT_EQ(ParseRemoveVar("SITE", "A", "y", nullptr), 0);
    EXPECT_EQ(Read("SITE.INI"),
              "; keep this comment\r\n[A]\nx = 1\nodd line\n\n\n[B]\nz = 3\n\n");
    std::string before = Read("SITE.INI");
    EXPECT_EQ(ParseRemoveVar("SITE", "A", "nope", nullptr), 204);
    EXPECT_EQ(Read("SITE.INI"), before);

    Write("SITE.INI", base);
    EXPECT_EQ(ParseClearSection("SITE", "A", nullptr), 0);
    EXPECT_EQ(Read("SITE.INI"), "; keep this comment\r\n[A]\n\n[B]\nz = 3\n\n");
    Write("SITE.INI", base);
    EXPECT_EQ(ParseClearSection("SITE", "B", nullptr), 0);
    EXPECT_EQ(Read("SITE.INI"), "; keep this comment\r\n[A]\nx = 1\nodd line\ny = 22\n\n[B]\n\n");
}

TEST_F(ParseWrite, CreateSectionAndWriteValueNoFail) {
    EXPECT_EQ(ParseCreateSection("NEW", "S", nullptr), 0) << "created in the current directory";
    EXPECT_EQ(Read("NEW.INI"), "\n[S]\n");
    EXPECT_EQ(ParseCreateSection("NEW", "S", nullptr), 237);
    EXPECT_EQ(Read("NEW.INI"), "\n[S]\n");

    Write(searchDir + "/USER.INI", "[A]\nx = 1\n");
    EXPECT_EQ(ParseWriteValueNoFail("USER", "DESKTOP", "USERID", "JDOE", nullptr), 0);
    EXPECT_EQ(Read(searchDir + "/USER.INI"), "[A]\nx = 1\n\n[DESKTOP]\nUSERID = JDOE\n")
        << "the file found along HL_PATH is the one changed";
    EXPECT_FALSE(os::FileExists("USER.INI"));
    EXPECT_EQ(ParseWriteValueNoFail("USER", "DESKTOP", "USERID", "ME", nullptr), 0);
    EXPECT_EQ(Read(searchDir + "/USER.INI"), "[A]\nx = 1\n\n[DESKTOP]\nUSERID = ME\n");
}

// A value written into a section the file lacks answers 0 only when the value is in the file
// afterwards: a full disk (a file-size limit, in a child process), a write-protected file and a
// section name that cannot be read back each answer a failure and leave the file as it was.
TEST_F(ParseWrite, WriteValueNoFailAnswersAFailureWhenTheValueIsNotWritten) {
    const std::string text = "[S]\nx = 1\n";
    const std::string path = searchDir + "/NF.INI";
    struct Case {
        const char* what;
        const char* section;
        bool fullDisk;
        mode_t mode;
    } cases[] = {
        {"a full disk while the section is added", "NEWSEC", true, 0644},
        {"a write-protected file", "NEWSEC", false, 0444},
        {"a section name holding ]", "a]b", false, 0644},
    };
    for (const Case& c : cases) {
        ::unlink(path.c_str());
        Write(path, text);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        for (int call = 0; call < 2; ++call) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {text.size() + 4, text.size() + 4};
                if (c.fullDisk) setrlimit(RLIMIT_FSIZE, &limit);
                _exit(ParseWriteValueNoFail("NF.INI", c.section, "k", "1", nullptr) == 0 ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1) << c.what << ", call " << call;
        }
        EXPECT_EQ(Read(path), text) << c.what;
    }
}

// A rewrite that runs out of room (a file-size limit standing in for a full disk, in a child
// process) fails and leaves the old file whole, a new section's header included; the file's mode
// and a link to it are kept.
TEST_F(ParseWrite, RewriteThatCannotFinishLeavesTheOldFileWhole) {
    std::string text = "[S]\nk=v\n";
    for (int i = 0; i < 3000; ++i) text += "line" + std::to_string(i) + "=some value number " + std::to_string(i) + "\n";
    Write("search/FULL.INI", text);
    const std::string path = searchDir + "/FULL.INI";
    struct Case {
        const char* what;
        int (*edit)();
        int expected;
    };
    const Case cases[] = {
        {"a longer value", [] { return ParseSetVarValue("FULL.INI", "S", "k", std::string(100, 'x').c_str(), nullptr); },
         118},
        {"a new section", [] { return ParseCreateSection("FULL.INI", "NEWSECTION", nullptr); }, 176},
    };
    for (const Case& c : cases) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {text.size() + 6, text.size() + 6};
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(c.edit());
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.expected) << c.what;
        EXPECT_EQ(Read(path), text) << c.what;
    }

    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(symlink(path.c_str(), "LINKED.INI"), 0);
    ASSERT_EQ(ParseSetVarValue("./LINKED.INI", "S", "k", "w", nullptr), 0);
    struct stat info {};
    ASSERT_EQ(lstat("LINKED.INI", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(Read(path).substr(0, 14), "[S]\nk = w\nline");
}

// A UTF-8 byte-order mark before the first section does not hide it, and a rewrite keeps it.
TEST_F(ParseWrite, ByteOrderMarkBeforeTheFirstSection) {
    Write("search/BOM.INI", "\xEF\xBB\xBF[S]\nk = v\n[T]\nm = n\n");
    char value[256] = {};
    ASSERT_EQ(ParseGetVarValue("BOM.INI", "S", "k", value, nullptr), 0);
    EXPECT_STREQ(value, "v");
    ASSERT_EQ(ParseSetVarValue("BOM.INI", "S", "k", "w", nullptr), 0);
    EXPECT_EQ(Read(searchDir + "/BOM.INI"), "\xEF\xBB\xBF[S]\nk = w\n[T]\nm = n\n");
}

}  // namespace

namespace {

// Runs `work` in a child process; its exit status, or -1 when it did not end within 20 s.
template <class Work>
pid_t S_Child(Work work) {
    pid_t child = fork();
    if (child == 0) {
        alarm(20);
        _exit(work());
    }
    return child;
}

int S_Status(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Two processes setting values in one file while a third adds sections: every write of each is
// in the file afterwards (each rewrite holds the file's lock from its read to its rename).
TEST_F(ParseWrite, ProcessesRewritingOneFileEachKeepTheirWrites) {
    Write("search/SHARED.INI", "[S]\nbase = 1\n");
    auto setter = [](char prefix) {
        return [prefix] {
            for (int i = 0; i < 150; ++i) {
                std::string name = prefix + std::to_string(i);
                if (ParseWriteValueNoFail("SHARED.INI", "S", name.c_str(), name.c_str(), nullptr) != 0) return 1;
            }
            return 0;
        };
    };
    pid_t a = S_Child(setter('a')), b = S_Child(setter('b'));
    pid_t c = S_Child([] {
        for (int i = 0; i < 30; ++i)
            if (ParseCreateSection("SHARED.INI", ("N" + std::to_string(i)).c_str(), nullptr) != 0) return 1;
        return 0;
    });
    EXPECT_EQ(S_Status(a), 0);
    EXPECT_EQ(S_Status(b), 0);
    EXPECT_EQ(S_Status(c), 0);
    for (char prefix : {'a', 'b'})
        for (int i = 0; i < 150; ++i) {
            std::string name = prefix + std::to_string(i);
            char value[256] = {};
            EXPECT_EQ(ParseGetVarValue("SHARED.INI", "S", name.c_str(), value, nullptr), 0) << name;
            EXPECT_EQ(name, value);
        }
    std::string text = Read(searchDir + "/SHARED.INI");
    for (int i = 0; i < 30; ++i) EXPECT_NE(text.find("[N" + std::to_string(i) + "]\n"), std::string::npos) << i;
}

// Two processes rewriting one settings file as fast as they can: a writer that finds the file
// busy waits its turn, so none of their writes fails, and each one's last values are there.
TEST_F(ParseWrite, ProcessesRewritingOneFileBusilyWaitTheirTurn) {
    std::string text = "[S]\n";
    for (int i = 0; i < 50; ++i) text += "k" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    Write("search/BUSY.INI", text);
    constexpr int kWrites = 300;
    auto writer = [](const char* variable) {
        return [variable] {
            int failed = 0;
            for (int i = 0; i < kWrites; ++i)
                if (ParseSetVarValue("BUSY.INI", "S", variable, std::to_string(i).c_str(), nullptr) != 0) ++failed;
            return failed > 0 ? 1 : 0;
        };
    };
    pid_t a = S_Child(writer("k1")), b = S_Child(writer("k2"));
    EXPECT_EQ(S_Status(a), 0);
    EXPECT_EQ(S_Status(b), 0);
    for (const char* variable : {"k1", "k2"}) {
        char value[256] = {};
        EXPECT_EQ(ParseGetVarValue("BUSY.INI", "S", variable, value, nullptr), 0);
        EXPECT_STREQ(value, std::to_string(kWrites - 1).c_str()) << variable;
    }
}

// Two processes writing values into the same new sections at once: each finds the section
// missing, one adds it, and the other uses it; both answer 0 and every value is in the file.
TEST_F(ParseWrite, ProcessesWritingIntoOneNewSectionBothKeepTheirValue) {
    Write("search/RACE.INI", "[S]\nx = 1\n");
    constexpr int kSections = 100;
    auto writer = [](const char* variable) {
        return [variable] {
            for (int i = 0; i < kSections; ++i)
                if (ParseWriteValueNoFail("RACE.INI", ("NEW" + std::to_string(i)).c_str(), variable, "v", nullptr) != 0)
                    return 1;
            return 0;
        };
    };
    pid_t a = S_Child(writer("a")), b = S_Child(writer("b"));
    EXPECT_EQ(S_Status(a), 0);
    EXPECT_EQ(S_Status(b), 0);
    int missing = 0;
    for (int i = 0; i < kSections; ++i)
        for (const char* variable : {"a", "b"}) {
            char value[256] = {};
            if (ParseGetVarValue("RACE.INI", ("NEW" + std::to_string(i)).c_str(), variable, value, nullptr) != 0) ++missing;
        }
    EXPECT_EQ(missing, 0) << Read(searchDir + "/RACE.INI");
}

// A FIFO or device under a parse file's name is refused at once: reading, setting and adding a
// section neither wait on it nor read it for ever, and the FIFO stays as it was.
TEST_F(ParseWrite, FifosAndDevicesAreRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo((searchDir + "/PIPE.INI").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (searchDir + "/ZERO.INI").c_str()), 0);
    for (const char* file : {"PIPE.INI", "ZERO.INI"}) {
        pid_t child = S_Child([file] {
            char value[256] = {};
            bool refused = ParseGetVarValue(file, "S", "k", value, nullptr) != 0 &&
                           ParseSetVarValue(file, "S", "k", "v", nullptr) != 0 &&
                           ParseCreateSection(file, "S", nullptr) != 0;
            return refused ? 0 : 1;
        });
        EXPECT_EQ(S_Status(child), 0) << file;
    }
    struct stat info {};
    ASSERT_EQ(lstat((searchDir + "/PIPE.INI").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// A batch makes many values one replacement of the file: nothing reaches the file before Commit,
// reads in between see the changes, the result is what the calls one by one would have written,
// and a Commit that cannot replace the file leaves it as it was.
TEST_F(ParseWrite, BatchWritesEveryChangeInOneReplacement) {
    auto edits = [] {
        return ParseWriteValueNoFail("SITE", "A", "x", "7", nullptr) == 0 &&
               ParseWriteValueNoFail("SITE", "NEW", "k", "v", nullptr) == 0 &&
               ParseRemoveVar("SITE", "A", "y", nullptr) == 0;
    };
    Write("SITE.INI", kBase);
    ASSERT_TRUE(edits());
    std::string oneByOne = Read("SITE.INI");

    Write("SITE.INI", kBase);
    {
        ParseFileBatch batch("SITE");
        ASSERT_TRUE(edits());
        char value[256] = {};
        EXPECT_EQ(ParseGetVarValue("SITE", "NEW", "k", value, nullptr), 0);
        EXPECT_STREQ(value, "v");
        EXPECT_EQ(Read("SITE.INI"), kBase);
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(Read("SITE.INI"), oneByOne);

    Write("SITE.INI", kBase);
    {
        ParseFileBatch batch("SITE");
        ASSERT_TRUE(edits());
    }
    EXPECT_EQ(Read("SITE.INI"), kBase) << "no Commit, nothing written";

    Write("SITE.INI", kBase);
    {
        ParseFileBatch batch("SITE");
        ASSERT_TRUE(edits());
        ASSERT_EQ(rename("SITE.INI", "SITE.OLD"), 0);
        ASSERT_EQ(mkdir("SITE.INI", 0700), 0);   // the replacement's rename cannot land
        EXPECT_FALSE(batch.Commit());
        ASSERT_EQ(rmdir("SITE.INI"), 0);
        ASSERT_EQ(rename("SITE.OLD", "SITE.INI"), 0);
    }
    EXPECT_EQ(Read("SITE.INI"), kBase);
    for (const std::string& name : os::ListDirectory(".")) EXPECT_EQ(name.find(".SITE.INI.tmp"), std::string::npos) << name;
}

// A batch holds the folder only to read the file and to write it: another writer (a thread of its
// own, which waits for a folder as another process does) sets a value while the batch is open and
// is not kept waiting, and the batch's Commit keeps that value beside its own changes.
TEST_F(ParseWrite, AnOpenBatchKeepsNoWriterWaitingAndLosesNoOnesValue) {
    Write("SITE.INI", kBase);
    std::future<int> other;
    {
        ParseFileBatch batch("SITE");
        ASSERT_EQ(ParseSetVarValue("SITE", "A", "x", "batch", nullptr), 0);
        ASSERT_EQ(ParseRemoveVar("SITE", "A", "y", nullptr), 0);
        other = std::async(std::launch::async, [] { return ParseSetVarValue("SITE", "B", "z", "other", nullptr); });
        ASSERT_EQ(other.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the other writer waited for the batch";
        EXPECT_EQ(other.get(), 0);
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(Read("SITE.INI"), "; keep this comment\r\n[A]\nx = batch\nodd line\n\n\n[B]\nz = other\n\n");
}

}  // namespace
