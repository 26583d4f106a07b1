// The resource-script generator: golden scripts for sections, repeat blocks, joins and the
// positioning grid, and the parameters and failures that the scripts do not show.
#include <cstdlib>

#include "formsmith/srtrc.h"
#include "formsmith/tests/model_fixture.h"

namespace {

using fsmtest::Data;
using fsmtest::LogEntries;
using fsmtest::ModelFrom;
using fsmtest::Read;
using fsmtest::Write;

// Drives the script generator on its own, without the build driver. ModelFrom parses ASD text into
// a model, the test stores a template's file name in that model, and SRTRC_Generate expands the
// template into a script named after the model. Results are judged three ways: the script's text,
// the returned error count, and the entries in ERROR.LOG. The toolkit record is loaded in SetUp
// once the working directory exists, and the tests hand it to each generation.
class Srtrc : public fsmtest::WorkDir {
protected:
    // Generates from a template of the test data; returns the script (and checks the error count).
    std::string Generate(BuildModel* m, const std::string& templ, uint32_t flags, int errors = 0) {
        // The model holds a file name, not the template's text, so the test data is first copied
        // into the working directory under a fixed name.
        Write("TEMPLATE.TXT", Data(templ));
        MDL_SetTemplate(m, "TEMPLATE.TXT");
        // The empty last argument names no output directory, so the script lands in the working
        // directory, where the next line reads it.
        EXPECT_EQ(SRTRC_Generate(atk_, m, flags, ""), errors);
        return Read(std::string(MDL_GetName(m)) + ".RC");
    }
    // Compares with a golden script of the test data; HL_UPDATE_GOLDEN=1 rewrites it instead.
    void ExpectGolden(const std::string& script, const std::string& golden) {
        // After a rewrite the comparison below still runs, now against the file just written. Such
        // a run therefore proves nothing about the script, and the changed golden file has to be
        // read by eye.
        if (std::getenv("HL_UPDATE_GOLDEN")) {
            ASSERT_TRUE(os::WriteWholeFile(std::string(HL_TEST_DATA) + "/" + golden, script));
        }
        EXPECT_EQ(script, Data(golden));
    }
    void SetUp() override {
        fsmtest::WorkDir::SetUp();
        atk_ = fsmtest::LoadedAtk();
    }
    // Hidden files in the working folder: the temporaries a generation left.
    std::vector<std::string> Hidden() const {
        std::vector<std::string> found;
        for (const std::string& name : os::ListDirectory(dir_))
            if (name[0] == '.') found.push_back(name);
        return found;
    }
    AtkRecord* atk_ = nullptr;
};

TEST_F(Srtrc, EveryRepeatBlockAndFamilyInLabeledMode) {
    fsmtest::Model m = ModelFrom(Data("orders.asd"));
    // The library is given as a full path here, so the golden script also fixes how the generator
    // shortens or keeps it.
    MDL_SetLibrary(m.get(), "c:\\lib\\ORDLIB.DAT");
    MDL_SetMenu(m.get(), "ORDMENU");
    // Flags of 0 select labeled mode, the counterpart of kSrtrcTextAreas in the next test.
    ExpectGolden(Generate(m.get(), "controls.tmpl", 0), "orders_labeled.rc");
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

TEST_F(Srtrc, TextAreaModeSwapsTheTextEditBlocks) {
    fsmtest::Model m = ModelFrom(Data("orders.asd"));
    std::string script = Generate(m.get(), "controls.tmpl", kSrtrcTextAreas);
    // The same template serves both modes, so the check goes both ways: a text-area block must
    // appear and a block of the labeled mode must be gone.
    EXPECT_NE(script.find("only in text-area mode"), std::string::npos);
    EXPECT_EQ(script.find("TED 0 ORDNO"), std::string::npos);
    EXPECT_EQ(script.find("  FIELD 5"), std::string::npos);  // labeled receive fields are left out
}

TEST_F(Srtrc, ModelWithoutControlsOrColumnsDropsTheirSections) {
    fsmtest::Model m = ModelFrom("@TABLE=\"BARE\"\n@LABEL=\"Bare\"\n@END\n");
    MDL_SetMenu(m.get(), "NONE");
    std::string script = Generate(m.get(), "controls.tmpl", 0);
    EXPECT_EQ(script.find("HEADER"), std::string::npos);
    EXPECT_EQ(script.find("LIST"), std::string::npos);
    // No library was set on this model, so "lib=" is followed by nothing. Position 0 in rfind
    // makes this a test of how the script begins.
    EXPECT_EQ(script.rfind("TABLE BARE \"Bare\" lib= tk=FORMBAKE\n", 0), 0u);
    EXPECT_NE(script.find("RECV 260x103 "), std::string::npos) << script;
}

TEST_F(Srtrc, PositioningGridWithDeferredSizes) {
    fsmtest::Model m = ModelFrom(Data("grid.asd"));
    // The WINDOW line stands ahead of the controls in the script, yet with positioning its size
    // depends on where they end up, so it can be settled only after they have been placed.
    ExpectGolden(Generate(m.get(), "grid.tmpl", kSrtrcTextAreas | kSrtrcPositioning), "grid.rc");
}

// Without positioning the controls still lie on their rows of the grid (never all at 0,0); the
// window keeps its standard size.
TEST_F(Srtrc, WithoutPositioningPlacesOnTheGridAndKeepsTheStandardSize) {
    fsmtest::Model m = ModelFrom(Data("grid.asd"));
    std::string script = Generate(m.get(), "grid.tmpl", kSrtrcTextAreas);
    EXPECT_EQ(script.rfind("WINDOW \"Grid @ work\" size 620x400 panel 600x380\n", 0), 0u) << script;
    EXPECT_EQ(script.find(" at 0,0\n"), std::string::npos) << script;
    // Controls on a row follow each other with a gap of 10: the label starts at 10 and is 35 wide,
    // so the edit field starts at 10 + 35 + 10 = 55, and the next label at 55 + 168 + 10 = 233.
    EXPECT_NE(script.find("  LABEL w=35 at 10,0\n  EDIT w=168 at 55,0\n  LABEL w=41 at 233,0\n"), std::string::npos) << script;
    EXPECT_NE(script.find("  CHECK w=53 at 10,40\n"), std::string::npos) << script;
}

TEST_F(Srtrc, SmallParameterCases) {
    fsmtest::Model m = ModelFrom(
        "@TABLE=\"ORDERS\"\n@LABEL=\"L\"\n@LINE\n@ROWS=1\n@COLUMN=1\n@FIELD=\"A\"\n@JUST=L\n"
        "@COLUMN=2\n@FIELD=\"B\"\n@JUST=L\n@END\n");
    // Column numbers are padded differently by parameter: four digits in ColSpecs names, six
    // hexadecimal digits after "0x" for REP_CURRCOL. A "+" at a line's end joins it to the next
    // inside a repeat block, which is why the brackets run together. Outside a repeat block, as in
    // the last case, both the plus and the line break stay.
    struct Case { const char* templ; const char* menu; std::string expected; } cases[] = {
        {"@SECT_TABLE|@REP_MENU|.", "NONE", "."},
        {"@SECT_TABLE|@REP_MENU|.", "ORDERS", "MenuBar: \"ORDERS\" ."},
        {"@SECT_TABLE|@REP_COLSPECS|.", "NONE",
         "ColSpecs:\t\"ORDERS.Colsp0001\"\n        ColSpecs:\t\"ORDERS.Colsp0002\"\n        ."},
        {"@SECT_TABLE|@RPT_COL|[@REP_CURRCOL|]+\n@END_RPT_COL|.", "NONE", "[0x000001][0x000002]."},
        {"@SECT_TABLE|x+\ny", "NONE", "x+\ny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        // All cases share one model, so the menu and template are set anew for each; a value left
        // from the case before would change the result.
        MDL_SetMenu(m.get(), c.menu);
        Write("T.TXT", c.templ);
        MDL_SetTemplate(m.get(), "T.TXT");
        EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, ""), 0);
        EXPECT_EQ(Read("ORDERS.RC"), c.expected);
    }
}

TEST_F(Srtrc, HeaderFamiliesFontsItemsAndIndexes) {
    // The controls are numbered in the order of the text: 1 is the key field K, 2 and 3 are the
    // radio groups with two buttons and one, and 4 is the CBOX with three items. The cases below
    // rely on these numbers, as in the item values 40, 41 and 42 for control 4.
    fsmtest::Model m = ModelFrom(
        "@TABLE=\"H\"\n@LABEL=\"L\"\n@HEADER\n@TEXTEDIT\n@FIELD=\"K\"\n@LABEL=\"k\"\n@WIDTH=3\n@KEY=Y\n"
        "@RADIO\n@FIELD=\"R1\"\n@LABEL=\"r\"\n@VALUE=\"a\"\n@VALUE=\"b\"\n"
        "@RADIO\n@FIELD=\"R2\"\n@LABEL=\"s\"\n@VALUE=\"c\"\n"
        "@CBOX\n@FIELD=\"C\"\n@LABEL=\"c\"\n@CITEM=\"x\"\n@LABEL=\"abc\"\n@CITEM=\"y\"\n"
        "@LABEL=\"abcdefghijkl\"\n@CITEM=\"z\"\n@LABEL=\"abcdefgh\"\n@END\n");
    // The width of 10 is deliberately less than the longest item label, "abcdefghijkl" with 12
    // characters. Generating changes the model itself, which the check after the loop shows.
    MDL_SetControlWidth(m.get(), 4, 10);
    // REP_INDEXCOUNT moves on at each use, not once per button: the first group prints 1 and 2 for
    // its first button and 3 and 4 for its second, then the second group begins again at 1.
    struct Case { const char* templ; std::string expected; } cases[] = {
        // The key font and colour belong to the header section only.
        {"@SECT_HEADER|@RPT_LABELEDTED|@REP_FONT| @REP_FGCOLR|@END_RPT_LABELEDTED|",
         "APPLFONT.KEYFONT KeyData"},
        {"@SECT_TABLE|@RPT_LABELEDTED|@REP_FONT| @REP_FGCOLR|@END_RPT_LABELEDTED|",
         "APPLFONT.DATAFONT ResultData"},
        // The button index starts at 1 for each group.
        {"@SECT_HEADER|@RPT_RADIOTBUT|@REP_INDEXCOUNT|@REP_INDEXCOUNT|;@END_RPT_RADIOTBUT|", "12;34;12;"},
        {"@SECT_HEADER|@RPT_CBOX|@RPT_CITEM|@REP_CURRCITEM|,@END_RPT_CITEM|.@END_RPT_CBOX|", "40,41,42,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        Write("T.TXT", c.templ);
        MDL_SetTemplate(m.get(), "T.TXT");
        EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, ""), 0);
        EXPECT_EQ(Read("H.RC"), c.expected);
    }
    EXPECT_EQ(MDL_GetControlWidth(m.get(), 4), 12);  // grown to the longest item label
}

TEST_F(Srtrc, LineFamilyHeightsAndPanel) {
    fsmtest::Model m = ModelFrom(
        "@TABLE=\"LN\"\n@LABEL=\"L\"\n@LINE\n@ROWS=30\n@COLUMN=1\n@FIELD=\"A\"\n@HEADING=\"One\"\n@JUST=L\n@END\n");
    // No separator follows the table section's counter, so the expected "015" is that counter's 0
    // and then the header height 15. The closing 1 is the counter's next value.
    Write("T.TXT", "@SECT_TABLE|@REP_INDEXCOUNT|@SECT_LINE|@REP_HEADERHEIGHT|/@REP_WGTHEIGHT|/@REP_PANEL|/@REP_INDEXCOUNT|");
    MDL_SetTemplate(m.get(), "T.TXT");
    EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, ""), 0);
    // One heading line of LBOXHEAD (14 high) is 15; 14 + 30 rows of 17 + 20 is capped at 380; no
    // header controls: no panel name, and the table's index goes on.
    EXPECT_EQ(Read("LN.RC"), "015/380//1");
}

// The five errors are one unknown name in the table section, one justification for a field that
// has no @JUST, two names the column list does not accept, and one justification for the column
// with "X". REP_LABEL shows that a name may be valid in one place and refused in another.
TEST_F(Srtrc, UnknownParametersAndJustificationsAreCountedErrors) {
    fsmtest::Model m = ModelFrom(
        "@TABLE=\"T\"\n@LABEL=\"L\"\n@HEADER\n@TEXTEDIT\n@FIELD=\"F\"\n@LABEL=\"l\"\n@WIDTH=3\n"
        "@LINE\n@ROWS=1\n@COLUMN=1\n@FIELD=\"A\"\n@JUST=X\n@END\n");
    Write("T.TXT",
          "@SECT_TABLE|@REP_NOSUCH|@SECT_HEADER|@RPT_LABELEDTED|@REP_JUSTIF|@END_RPT_LABELEDTED|"
          "@SECT_LINE|@RPT_COLLIST|@REP_COLXNAME|@REP_LABEL|@END_RPT_COLLIST|@RPT_GRAPHCNTX|@REP_JUSTIF|@END_RPT_GRAPHCNTX|");
    MDL_SetTemplate(m.get(), "T.TXT");
    // Starts the log afresh so that the comparison below sees this generation's entries alone.
    os::RemoveFile("ERROR.LOG");
    EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, ""), 5);
    // The bracketed number is the running error count, from 1 to 5. The last entry is a notice,
    // not an error, and keeps its own 1; it comes after the errors met while the template was
    // expanded.
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{
                                " SRTRC(1):Unrecognized Replace Parameter : REP_NOSUCH.",
                                " SRTRC(2):Unrecognized Justification.",
                                " SRTRC(3):Unrecognized Replace Parameter in ColList : REP_COLXNAME.",
                                " SRTRC(4):Unrecognized Replace Parameter in ColList : REP_LABEL.",
                                " SRTRC(5):Unrecognized Justification.",
                                " SRTRC(1):Output will be placed in the working directory.",
                            }));
}

TEST_F(Srtrc, FileFailuresAndOutputDirectory) {
    fsmtest::Model m = ModelFrom("@TABLE=\"OUT\"\n@LABEL=\"L\"\n@END\n");
    MDL_SetTemplate(m.get(), "MISSING.TXT");
    // A missing template counts as one error, and no script is left behind.
    EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, ""), 1);
    EXPECT_FALSE(os::FileExists("OUT.RC"));
    EXPECT_EQ(LogEntries().back(), " SRTRC(1):Unable to open template file: MISSING.TXT.");

    Write("T.TXT", "@SECT_TABLE|@REP_TABLE|");
    MDL_SetTemplate(m.get(), "T.TXT");
    ASSERT_TRUE(os::MakeDirectories("out"));
    // The directory may end in a separator, here a backslash after a path with forward slashes, or
    // in none, as in the "full" case below.
    EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, (dir_ + "/out\\").c_str()), 0);
    EXPECT_EQ(Read("out/OUT.RC"), "OUT");
    EXPECT_FALSE(os::FileExists("OUT.RC"));

    // A script that cannot be written leaves neither it nor the first pass's temporary behind.
    ASSERT_TRUE(os::MakeDirectories("full/OUT.RC/inner"));
    // A folder that itself holds a folder occupies the script's path, so the script can neither be
    // opened there for writing nor put in its place by a simple removal.
    EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, (dir_ + "/full").c_str()), 1);
    EXPECT_EQ(LogEntries().back(), " SRTRC(1):Unable to open/create RC file: OUT.RC.");
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

// The model's name becomes a file name, so either kind of slash or an empty name is refused with
// one error. MDL_SetName takes such names as they are, which leaves the check to the generator.
TEST_F(Srtrc, NameThatIsNotAPlainFileNameIsRefused) {
    for (const char* name : {"..\\escape", "sub/dir", ""}) {
        fsmtest::Model m = ModelFrom("@TABLE=\"X\"\n@LABEL=\"L\"\n@END\n");
        MDL_SetName(m.get(), name);
        Write("T.TXT", "@SECT_TABLE|x");
        MDL_SetTemplate(m.get(), "T.TXT");
        EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, ""), 1) << name;
    }
    // The exact listing shows that none of the three attempts left a script or a temporary file
    // here. The comparison also depends on the order of the names.
    EXPECT_EQ(os::ListDirectory(dir_), (std::vector<std::string>{"APPLFONT.dat", "ERROR.LOG", "T.TXT", "model.asd"}));
}

TEST_F(Srtrc, RepeatBodyLongerThanItsBufferIsCutAndCounted) {
    fsmtest::Model m = ModelFrom("@TABLE=\"LONG\"\n@LABEL=\"L\"\n@LINE\n@ROWS=1\n@COLUMN=1\n@FIELD=\"A\"\n@JUST=L\n@END\n");
    Write("T.TXT", "@SECT_LINE|@RPT_COL|" + std::string(3000, 'x') + "@END_RPT_COL|.");
    MDL_SetTemplate(m.get(), "T.TXT");
    EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, ""), 1);
    // Of the 3000 characters 2047 are kept and 953 dropped. The cut is one counted error, but the
    // work goes on: the period after the end marker still reaches the script.
    EXPECT_EQ(Read("LONG.RC"), std::string(2047, 'x') + ".");
}

TEST_F(Srtrc, FailuresOtherThanUnknownNamesAreLoggedWithNumberOne) {
    // Only unknown names and justifications carry the error count; the rest are logged as 1.
    fsmtest::Model m = ModelFrom("@TABLE=\"LONG\"\n@LABEL=\"L\"\n@LINE\n@ROWS=1\n@COLUMN=1\n@FIELD=\"A\"\n@JUST=L\n@END\n");
    Write("T.TXT", "@SECT_LINE|@REP_NOSUCH|@RPT_COL|" + std::string(3000, 'x') + "@END_RPT_COL|.");
    MDL_SetTemplate(m.get(), "T.TXT");
    os::RemoveFile("ERROR.LOG");
    // No folder "out" was made in this test, and the log shows the output going to the working
    // directory instead. That is a notice, so the result of 2 covers the unknown name and the cut
    // body.
    EXPECT_EQ(SRTRC_Generate(atk_, m.get(), 0, "out"), 2);
    SRTRC_State().section = 0;  // no section marker met: the table's label has no section
    // Calls the replacement step directly, on the state the generation left behind. Its error
    // count therefore goes from 2 to 3, while the log entry still carries 1.
    SRTRC_ReplaceTable(atk_, m.get(), "REP_LABEL", 0);
    EXPECT_EQ(SRTRC_State().errorCount, 3);
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{
                                " SRTRC(1):Unrecognized Replace Parameter : REP_NOSUCH.",
                                " SRTRC(1):Internal ERROR -- Repeat buffer exceeds max size.",
                                " SRTRC(1):Output will be placed in the working directory.",
                                " SRTRC(1):Internal ERROR - Unknown Section in Resource File Generation.",
                            }));
}

// Small words such as "of", "and" and "per" stay in lower case, "per" even at the start, but a
// small word at the very end is raised: "terms and" gives "Terms And". A backslash followed by n
// separates words, text in braces is copied unchanged, and leading or doubled blanks are kept.
TEST(SrtrcTitleCase, Cases) {
    struct Case { const char* in; const char* out; } cases[] = {
        {"date of payment and type", "Date of Payment and Type"},
        {"per item\\nand value", "per Item\\nand Value"},
        {"terms and", "Terms And"},
        {"name{code}", "Name{code}"},
        {"order {not this}", "Order {not this}"},
        {"  two  blanks", "  Two  Blanks"},
    };
    for (const Case& c : cases) EXPECT_EQ(SRTRC_TitleCase(c.in), c.out) << c.in;
}

}  // namespace
