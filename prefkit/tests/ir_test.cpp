// The settings record's INI text form: what the reader keeps, what the plain and save writers
// write back, variables added by editing, atomic saves and two processes saving one file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "prefkit/ir.h"

namespace {

// Feeds INI text to the reader and compares what the plain writer, the save writer and the saved
// files give back. A record holds a loaded and a working copy: edits go to the working one, while
// a variable added there also gets an entry in the loaded one. The text cases stay in memory; the
// IrFiles tests use a temporary directory made for each test, to try failing saves and two
// processes saving at once.
IR* Read(const std::string& text) { return IR_ReadINIText(text.data(), text.size(), "t.ini"); }

struct TextCase {
    const char* name;
    std::string input;
    std::string plain;   // plain writer of the working copy
    std::string saved;   // save writer
};

TEST(IrText, ReaderAndWritersKeepTheTextRules) {
    const std::string longValue(100000, 'v');
    // The two section names built from this agree in their first 64 characters and differ only in
    // the last, so cutting them there would make them one.
    const std::string longName(64, 'S');
    // The plain writer gives variables the form "name = value" and drops those the file left
    // empty. The save writer repeats untouched lines apart from their line ends, so "x=1" stays
    // "x=1" and "x =" survives. Both leave out a section without lines and put a blank line
    // between sections unless one is there.
    const TextCase cases[] = {
        {"comments before the first header stay unnamed and are kept", "; top\n[A]\nx = 1\n",
         "; top\n\n[A]\nx = 1\n", "; top\n\n[A]\nx = 1\n"},
        {"a variable before any header", "x = 1\n[A]\ny = 2\n", "x = 1\n\n[A]\ny = 2\n", "x = 1\n\n[A]\ny = 2\n"},
        {"blanks around name and value: read without, saved as written", "[A]\n   name   =   some value   \n",
         "[A]\nname = some value\n", "[A]\n   name   =   some value   \n"},
        {"an empty value from the file", "[A]\nx =\ny = 2\n", "[A]\ny = 2\n", "[A]\nx =\ny = 2\n"},
        {"lines that are neither header nor variable are kept", "[A]\nlonely\n{\n# hash\nx=1\n",
         "[A]\nlonely\n{\n# hash\nx = 1\n", "[A]\nlonely\n{\n# hash\nx=1\n"},
        {"a name with a blank", "[A]\nPrinter Name=HP 4\n", "[A]\nPrinter Name = HP 4\n", "[A]\nPrinter Name=HP 4\n"},
        {"one blank line between sections", "[A]\nx = 1\n[B]\ny = 2\n", "[A]\nx = 1\n\n[B]\ny = 2\n",
         "[A]\nx = 1\n\n[B]\ny = 2\n"},
        {"a blank line already ending a section", "[A]\nx = 1\n\n[B]\ny = 2\n", "[A]\nx = 1\n\n[B]\ny = 2\n",
         "[A]\nx = 1\n\n[B]\ny = 2\n"},
        {"headers differing in case are two sections", "[a]\nx = 1\n[A]\nx = 2\n", "[a]\nx = 1\n\n[A]\nx = 2\n",
         "[a]\nx = 1\n\n[A]\nx = 2\n"},
        {"a last line without a line end", "[A]\nx = last", "[A]\nx = last\n", "[A]\nx = last\n"},
        {"CR LF line ends", "[A]\r\nx = 1\r\n", "[A]\nx = 1\n", "[A]\nx = 1\n"},
        {"an empty section", "[A]\n[B]\nx = 1\n", "[B]\nx = 1\n", "[B]\nx = 1\n"},
        {"a 100,000-character value is kept whole", "[A]\nx = " + longValue + "\ny = 2\n",
         "[A]\nx = " + longValue + "\ny = 2\n", "[A]\nx = " + longValue + "\ny = 2\n"},
        {"long section names stay apart", "[" + longName + "1]\nx = 1\n[" + longName + "2]\nx = 2\n",
         "[" + longName + "1]\nx = 1\n\n[" + longName + "2]\nx = 2\n",
         "[" + longName + "1]\nx = 1\n\n[" + longName + "2]\nx = 2\n"},
        {"a byte-order mark hides no section", "\xEF\xBB\xBF[A]\nx=1\n", "\xEF\xBB\xBF[A]\nx = 1\n",
         "\xEF\xBB\xBF[A]\nx=1\n"},
    };
    for (const TextCase& c : cases) {
        IR* ir = Read(c.input);
        ASSERT_NE(ir, nullptr) << c.name;
        EXPECT_EQ(IR_FormatINI(ir, IR_WORKING, 0), c.plain) << c.name;
        EXPECT_EQ(IR_FormatINI(ir, IR_WORKING, 1), c.saved) << c.name;
        IR_Free(ir);
    }
    IR* ir = Read("\xEF\xBB\xBF[A]\nPrinter Name = HP 4\n");
    IRVariable* v = IR_FindVariable(IR_FindSection(ir->working, "A"), "Printer Name");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->value, "HP 4");
    // An edited value is written in the writer's form; the others stay as they were.
    IR_SetValue(v, "lp9");
    EXPECT_EQ(IR_FormatINI(ir, IR_WORKING, 1), "\xEF\xBB\xBF[A]\nPrinter Name = lp9\n");
    IR_Free(ir);
}

TEST(IrText, EditedValuesFollowTheEmptyAndKeepRules) {
    IR* ir = Read("[A]\nfromFile = old\n");
    // Emptying a variable that came from the file does not remove its line: it is saved as
    // "fromFile = ".
    IR_SetValue(IR_FindVariable(IR_FindSection(ir->working, "A"), "fromFile"), "");
    ASSERT_EQ(IR_AddVariable(ir, "A", IR_VARIABLE_LINE, "addedBlank", "", IR_MODE_KEEP, IR_WORKING), 1);
    ASSERT_EQ(IR_AddVariable(ir, "A", IR_VARIABLE_LINE, "addedOrdinary", "v", IR_MODE_ORDINARY, IR_WORKING), 1);
    // Added empty in ordinary mode, this one is not written, while addedBlank, just as empty, is
    // written because of IR_MODE_KEEP.
    ASSERT_EQ(IR_AddVariable(ir, "A", IR_VARIABLE_LINE, "nothing", "", IR_MODE_ORDINARY, IR_WORKING), 1);
    ASSERT_EQ(IR_AddVariable(ir, "NEW", IR_VARIABLE_LINE, "k", "1", IR_MODE_ORDINARY, IR_WORKING), 1);
    EXPECT_EQ(IR_FormatINI(ir, IR_WORKING, 1), "[A]\nfromFile = \naddedBlank = \naddedOrdinary = v\n\n[NEW]\nk = 1\n");
    // The loaded copy holds the same lines, the added ones empty.
    EXPECT_EQ(IR_FormatINI(ir, IR_LOADED, 0), "[A]\nfromFile = old\naddedBlank = \n\n[NEW]\n");
    // The section NEW was made in both copies though the call named only IR_WORKING, which keeps
    // their counts equal.
    EXPECT_EQ(ir->working->count, ir->loaded->count);
    IR_Free(ir);
}

TEST(IrText, SelectSectionsAndTextHelpers) {
    IR* ir = Read("[P]\nType = DESKTOP\n[Q]\nType = APP\n[R]\nType = DESKTOP\n");
    char selector[] = "DESKTOP:Type";
    // The selector gives the value first, then the variable's name: sections whose Type is DESKTOP
    // are picked in file order, and Q with APP is passed over.
    DynArray* found = IR_SelectSections(ir->working, selector);
    ASSERT_EQ(ARR_Count(found), 2);
    EXPECT_STREQ(static_cast<IRSection*>(found->items[0])->name, "P");
    EXPECT_STREQ(static_cast<IRSection*>(found->items[1])->name, "R");
    // Only the array is released here; its items are the record's own sections and go with
    // IR_Free.
    ARR_Dispose(found);
    IR_Free(ir);

    char quoted[] = "  \"a b\" ";
    // Works in place, so it needs a writable array. Outer blanks go whether or not there are
    // quotes; the result tells if quotes were taken off.
    EXPECT_EQ(IR_StripQuotes(quoted), 1);
    EXPECT_STREQ(quoted, "a b");
    char plain[] = " ab ";
    EXPECT_EQ(IR_StripQuotes(plain), 0);
    EXPECT_STREQ(plain, "ab");
    char blanks[] = "   ";
    // Text made of blanks alone comes back unchanged, not empty.
    EXPECT_STREQ(IR_TrimBlanks(blanks), "   ");
}

class IrFiles : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("prefkit-ir");
        path_ = os::JoinPath(dir_, "site.ini");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_, path_;
};

TEST_F(IrFiles, AFailedSaveLeavesTheOldFileWholeAndSaysSo) {
    ASSERT_TRUE(os::WriteWholeFile(path_, "[A]\nx = 1\n"));
    IR* ir = IR_ReadINIFile(path_.c_str());
    IR_SetValue(IR_FindVariable(IR_FindSection(ir->working, "A"), "x"), "2");
    std::string missing = os::JoinPath(dir_, "no/such/dir/site.ini");
    EXPECT_EQ(IR_SaveINIFile(ir, missing.c_str()), 0);
    bool alerted = false;
    for (const std::string& line : kit::Journal())
        alerted = alerted || line.find("Unable to open " + missing + " for output") != std::string::npos;
    EXPECT_TRUE(alerted);
    // A directory in place of the file: the rename fails, the directory and old file stay.
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    // Mode 0500 stops new files from being made in the directory, but not for a privileged user
    // such as root, so this part runs only where writing is really refused.
    if (access(dir_.c_str(), W_OK) != 0) {
        EXPECT_EQ(IR_SaveINIFile(ir, path_.c_str()), 0);
        std::string bytes;
        ASSERT_TRUE(os::ReadWholeFile(path_, bytes));
        EXPECT_EQ(bytes, "[A]\nx = 1\n");
    }
    // Write access is needed again for the save below and for TearDown. That save writes x = 2
    // from the same record, so the failed ones have not lost the edit.
    chmod(dir_.c_str(), 0700);
    EXPECT_EQ(IR_SaveINIFile(ir, path_.c_str()), 1);
    std::string bytes;
    ASSERT_TRUE(os::ReadWholeFile(path_, bytes));
    EXPECT_EQ(bytes, "[A]\nx = 2\n");
    IR_Free(ir);
}

TEST_F(IrFiles, TwoProcessesSavingOneFileLeaveOneWholeVersion) {
    std::string a, b;
    // Each text comes to 23,090 bytes. They differ in section names and values, so a mixed or cut
    // file matches neither.
    for (int i = 0; i < 400; ++i) {
        a += "[SA" + std::to_string(i) + "]\nvalue = " + std::string(40, 'a') + "\n\n";
        b += "[SB" + std::to_string(i) + "]\nvalue = " + std::string(40, 'b') + "\n\n";
    }
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            const std::string& text = c == 0 ? a : b;
            IR* ir = IR_ReadINIText(text.data(), text.size(), "x");
            int ok = 1;
            // With &= a single failed save is remembered even when later rounds succeed.
            for (int round = 0; round < 30; ++round) ok &= IR_SaveINIFile(ir, path_.c_str());
            // Ends the child without returning into the test framework, whose TearDown would
            // delete the directory the other processes still use.
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string bytes;
    ASSERT_TRUE(os::ReadWholeFile(path_, bytes));
    IR* ra = Read(a);
    IR* rb = Read(b);
    // The file holds the save writer's form, so it is compared with that writer's output for each
    // text, not with a and b themselves.
    std::string wantA = IR_FormatINI(ra, IR_WORKING, 1), wantB = IR_FormatINI(rb, IR_WORKING, 1);
    IR_Free(ra);
    IR_Free(rb);
    EXPECT_TRUE(bytes == wantA || bytes == wantB);
}

}  // namespace
