// The build driver: blocks built or cancelled with their log entries, the library, template and
// menu-bar choice, the model filled from the tree, and an unreadable file.
#include <algorithm>
#include <cstring>

#include "formsmith/motb.h"
#include "formsmith/tests/fixture.h"

namespace {

using fsmtest::LogEntries;
using fsmtest::Read;
using fsmtest::Write;

// Runs the build driver end to end in a working directory. A test writes a template and a
// definition file there, calls MOTB_Init with the library, template and menu bar it wants, then
// reads the .RC scripts and the log entries back. The toolkit record is shared state of the
// driver: it is set after the base class has prepared the directory and cleared before the base
// class tears it down, so no test leaves its record behind for the next.
class Motb : public fsmtest::WorkDir {
protected:
    void SetUp() override {
        fsmtest::WorkDir::SetUp();
        MOTB_SetATK(fsmtest::LoadedAtk());
    }
    void TearDown() override {
        MOTB_SetATK(nullptr);
        fsmtest::WorkDir::TearDown();
    }
    // The record starts zeroed and the arguments default to empty text, which stands for "not
    // chosen" and sends the driver to its other sources for the library, template and menu.
    static RcBuildOptions Options(const char* library = "", const char* templ = "", const char* menu = "") {
        RcBuildOptions o{};
        std::strcpy(o.library, library);
        std::strcpy(o.templ, templ);
        std::strcpy(o.menuBar, menu);
        return o;
    }
    // Compares whole entries, so the text must include the leading space, the number in brackets
    // and the final period.
    static bool Logged(const std::string& entry) {
        std::vector<std::string> log = LogEntries();
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
};

constexpr const char* kTwoBlocks =
    "@TABLE=\"FIRST\"\n@LABEL=\"One\"\n@END\n"
    "* the second block\n@TABLE=\"SECOND\"\n@LABEL=\"Two\"\n@TEXT=\"x\" extra\n@END\n\n";

TEST_F(Motb, TwoCleanBlocksMakeTwoScriptsWithTheirSummaries) {
    Write("RC200.TXT", "@SECT_TABLE|@REP_TABLE| @REP_LABEL|");
    Write("two.asd", kTwoBlocks);
    EXPECT_EQ(MOTB_Init("two.asd", Options()), 0);
    EXPECT_EQ(Read("FIRST.RC"), "FIRST One");
    EXPECT_EQ(Read("SECOND.RC"), "SECOND Two");
    // With no options and no toolkit strings, both the library and the template go through "not
    // found" to a default, and this is repeated for each of the two blocks.
    std::vector<std::string> perBlock = {
        " FORMBAKE(0):Parse Tree Built.",
        " ZMXTKIT(1):SRT Library Name not found.",
        " MOTB(1):Using DEFLIB as the default library.",
        " ZMXTKIT(1):SRT Resource File Template not found.",
        " MOTB(1):Using RC200.TXT as the default RC Template file.",
        " SRTRC(1):Output will be placed in the working directory.",
    };
    std::vector<std::string> expected;
    expected.insert(expected.end(), perBlock.begin(), perBlock.end());
    expected.push_back(" FORMBAKE(0):FORMBAKE complete on FIRST. 0 Errors. 0 Warnings.");
    expected.push_back("");
    // The warning arises while the block is parsed, so it comes before that block's "Parse Tree
    // Built." entry. The counts start afresh per block: the first summary has 0 warnings, the
    // second 1.
    expected.push_back(" FORMBAKE(1):WARNING - Extra after Result ignored :extra: Line = 4.");
    expected.insert(expected.end(), perBlock.begin(), perBlock.end());
    expected.push_back(" FORMBAKE(0):FORMBAKE complete on SECOND. 0 Errors. 1 Warnings.");
    expected.push_back("");
    EXPECT_EQ(LogEntries(), expected);
}

TEST_F(Motb, BlockWithErrorsIsCancelledAndTheNextOneIsBuilt) {
    Write("RC200.TXT", "@SECT_TABLE|@REP_TABLE|");
    Write("mixed.asd", "@TABLE=\"BAD\"\n@LABEL=\"L\"\n@NOPE\n@END\n@TABLE=\"GOOD\"\n@LABEL=\"L\"\n@END\n");
    // The result is 0 although BAD is cancelled: an error inside a block shows in the log, not in
    // the return value. GOOD is still built, so the errors of BAD do not carry over.
    EXPECT_EQ(MOTB_Init("mixed.asd", Options("LIB", "RC200.TXT")), 0);
    EXPECT_FALSE(os::FileExists("BAD.RC"));
    EXPECT_EQ(Read("GOOD.RC"), "GOOD");
    EXPECT_TRUE(Logged(" FORMBAKE(0):FORMBAKE canceled due to errors in ASD file: mixed.asd."));
    EXPECT_FALSE(Logged(" MOTB(1):Using DEFLIB as the default library."));
}

TEST_F(Motb, LibraryTemplateAndMenuBarChoice) {
    Write("MINE.TXT", "@SECT_TABLE|@REP_LIBRARY|/@REP_MENU|/@REP_NUMCOLS|");
    // A menu named in the block wins over the option, but "NONE" gives way to it: "ORDERS" stays,
    // "NONE" becomes "MAIN". With neither, the parameter expands to nothing.
    struct Case { const char* lines; const char* menu; std::string expected; } cases[] = {
        {"@MENU=\"NONE\"\n", "MAIN", "MYLIB/MenuBar: \"MAIN\" /0"},
        {"@MENU=\"ORDERS\"\n", "MAIN", "MYLIB/MenuBar: \"ORDERS\" /0"},
        {"", "", "MYLIB//0"},
        {"@LINE\n@ROWS=2\n@XCOORD=3\n@COLUMN=1\n@FIELD=\"F\"\n@JUST=L\n", "", "MYLIB//1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Write("m.asd", std::string("@TABLE=\"MENUS\"\n@LABEL=\"L\"\n") + c.lines + "@END\n");
        // The library option is a path, of which the script shows the bare name: "dir\MYLIB.DAT"
        // becomes "MYLIB".
        EXPECT_EQ(MOTB_Init("m.asd", Options("dir\\MYLIB.DAT", "MINE.TXT", c.menu)), 0);
        EXPECT_EQ(Read("MENUS.RC"), c.expected);
    }
}

TEST_F(Motb, ToolkitResourcesNameLibraryAndTemplate) {
    // These two strings of module RCBDATA are used because the options below leave the library and
    // template empty.
    fsmtest::LoadModule("module RCBDATA\nstring SRTLIB { text = \"APPLIB\" }\n"
                        "string SRTRC_TMPLT { text = \"APPL.TXT\" }\n");
    Write("APPL.TXT", "@SECT_TABLE|@REP_LIBRARY|");
    Write("t.asd", "@TABLE=\"TK\"\n@LABEL=\"L\"\n@END\n");
    EXPECT_EQ(MOTB_Init("t.asd", Options()), 0);
    EXPECT_EQ(Read("TK.RC"), "APPLIB");
}

TEST_F(Motb, ActionWithoutFunctionAndNamelessBlockCountInTheSummary) {
    Write("RC200.TXT", "@SECT_TABLE|x");
    // FIELD inside COMPLEX passes the parser and fails later, when the model is filled, so the
    // error is counted but the script is still made. The first END closes the block, which leaves
    // the second END as a block of its own.
    Write("c.asd",
          "@TABLE=\"CPLX\"\n@LABEL=\"L\"\n@HEADER\n@COMPLEX=\"c\"\n@NAME=\"N\"\n@FIELD=\"F\"\n@LABEL=\"l\"\n@END\n"
          "@END\n");
    EXPECT_EQ(MOTB_Init("c.asd", Options()), 0);
    EXPECT_TRUE(Logged(" FORMBAKE(1):ERROR - No ID Function. Key Word = FIELD, ID = 30."));
    EXPECT_TRUE(Logged(" FORMBAKE(0):FORMBAKE complete on CPLX. 1 Errors. 0 Warnings."));
    EXPECT_TRUE(os::FileExists("CPLX.RC"));
    // A block of "END" alone has no name: the generator refuses to make a file of it.
    EXPECT_TRUE(Logged(" SRTRC(1):Invalid resource script name: ."));
    EXPECT_TRUE(Logged(" FORMBAKE(0):FORMBAKE complete on . 1 Errors. 0 Warnings."));
    // The call returns the count after adding one, so 1 shows that the last block had no warnings.
    EXPECT_EQ(MOTB_IncrWarnCount(), 1);
}

TEST_F(Motb, UnreadableFileGivesOneAndTheAlert) {
    EXPECT_EQ(MOTB_Init("missing.asd", Options()), 1);
    EXPECT_EQ(LogEntries(), std::vector<std::string>{" FORMBAKE(1):ERROR - could not open file missing.asd."});
    std::vector<std::string> journal = kit::Journal();
    ASSERT_FALSE(journal.empty());
    // rfind with position 0 tests for a prefix, so whatever follows the message in the journal
    // line is left open.
    EXPECT_EQ(journal.back().rfind("alert info \"FORMBAKE cannot execute.  Check ZI.VEZ and ERROR.LOG for errors.\"", 0), 0u)
        << journal.back();
    EXPECT_NE(kit::DiagnosticText().find("ERROR - could not open file missing.asd\n"), std::string::npos);
}

TEST_F(Motb, DirectoryAsTheDefinitionPathIsRefusedLikeAMissingFile) {
    // On Linux a directory can be opened for reading and fails only at the first read, so this
    // case needs its own check beside the missing file.
    ASSERT_TRUE(os::MakeDirectories("some.asd"));
    EXPECT_EQ(MOTB_Init("some.asd", Options()), 1);
    EXPECT_EQ(LogEntries(), std::vector<std::string>{" FORMBAKE(1):ERROR - could not open file some.asd."});
}

TEST_F(Motb, ModelIsFilledFromEveryKindOfLine) {
    Write("RC200.TXT",
          "@SECT_TABLE|@REP_TEXT|;@REP_NUMROWS|;@REP_NUMCOLS|\n"
          "@SECT_HEADER|@RPT_CHECK|@REP_FIELD|=@REP_CHECKON|/@REP_CHECKOFF|@END_RPT_CHECK|\n"
          "@SECT_LINE|@RPT_COLSP|@REP_FIELD|:@REP_WIDTH|:@REP_KEY|:@REP_MASK|;@END_RPT_COLSP|\n");
    // The srtrc tests use orders.asd too, so a change to that data affects the text expected here
    // as well as their golden script.
    Write("f.asd", fsmtest::Data("orders.asd"));
    EXPECT_EQ(MOTB_Init("f.asd", Options("L", "RC200.TXT", "")), 0);
    // The first line gives text, rows and columns, the next the check box with its on and off
    // values. Then comes one group per column: ITEM is 6 wide, a key (1) and unmasked, AMOUNT is
    // 10 wide, no key (0) and numeric.
    EXPECT_EQ(Read("ORDERS.RC"), "Orders of the day;5;2\nRUSH=Y/N\nITEM:6:1:NONE;AMOUNT:10:0:NUM;\n");
}

}  // namespace
