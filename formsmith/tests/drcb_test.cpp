// Document assembly: renaming definitions into the notebook's page templates, the document
// template's directives and blocks, the insertion marks, and the merge with its files.
#include "formsmith/drcb.h"
#include "formsmith/tests/fixture.h"

namespace {

using fsmtest::LogEntries;
using fsmtest::Read;
using fsmtest::Write;

// The steps log to "ERROR.LOG" in the working directory, so every test has its own.
class Drcb : public fsmtest::WorkDir {};

TEST_F(Drcb, ReshapeRenamesDefinitionsAndDropsCommandLinesAndScrap) {
    std::string source =
        "scrap(RLib.Load\n(TEd\n  \"ABCDDOCH.Win1.HDRSPanel.Field1\" 1)\nafter(RMod.Save\r\n"
        "(Label\n\"OTHER.Name\")x";
    std::string expected =
        "(TEd\n  \"ABCD.Win1.HDRSPanel.NBook1.HeaderTemplate0.DOCH_HeaderView0.Field1\" 1)\n\n\n"
        "(Label\n\"OTHER.Name\")x\n\n";
    EXPECT_EQ(DRCB_Reshape(source, "ABCD", 1), expected);
    EXPECT_EQ(LogEntries(), std::vector<std::string>{
                                " DRCB(0):Definition name without the expected prefix ABCDDOCH.Win1.HDRSPanel. kept."});
    EXPECT_EQ(DRCB_Reshape("(P\n\"ABCDDOCD.Win1.HDRSPanel.L\")\n", "ABCD", 2),
              "(P\n\"ABCD.Win1.HDRSPanel.NBook1.DOCD_PnlstTemplate0.DOCD_PnlstView0.Repeating_Panel.L\")\n\n\n");
    EXPECT_EQ(DRCB_Reshape("(P\n\"ABCDDOCD.Win1.HDRSPanel.L\")\n", "ABCD", 3),
              "(P\n\"ABCD.Win1.HDRSPanel.NBook1.DOCD_PnlstTemplate0.DOCD_DPanlView0.DOCD_Pnlst.Repeating_Panel.L\")"
              "\n\n\n");
}

// A ")" inside quoted text (a label, an escaped quote before it) does not end the definition.
TEST_F(Drcb, ReshapeEndsADefinitionOutsideQuotedText) {
    EXPECT_EQ(DRCB_Reshape("(TextEdit\n\"XDOCH.Win1.HDRSPanel.Q\" { caption = \"Qty (each) \\\")\" })\nscrap)", "X", 1),
              "(TextEdit\n\"X.Win1.HDRSPanel.NBook1.HeaderTemplate0.DOCH_HeaderView0.Q\" { caption = \"Qty (each) "
              "\\\")\" })\n\n\n");
}

TEST_F(Drcb, TemplateDirectivesAndBlocks) {
    struct Case { const char* templ; DocCounts counts; std::string expected; } cases[] = {
        {"X@M @L @P<@N>@EP@H{@N}@EHz@I@I end", {1, 3, 0}, "XABCD LIB <0><1><2>{0}+H0@I end"},
        // A block repeated no time is skipped to its end directive; the letter after "@E" is
        // text unless it is "H" or "D", whose following character is text instead.
        {"a@P<@N>@EPb", {1, 0, 0}, "aPb"},
        {"a@P<@N>@E\nb", {1, 0, 0}, "a\nb"},
        {"a@H<@N>@EH;b", {0, 0, 0}, "a;b"},
        // The mark takes the place of the character after the first "@EH"; later ends write it.
        {"a@H<@N>@EHb@D(@N)@EDc@H[]@EHd", {2, 0, 1}, "a<0>+H<1>b(0)+D[]d[]d"},
        // The first character and the character after a directive are text, even "@".
        {"@Q@Q@Q.", {0, 0, 0}, "@Q0@Q."},
        {"-@P[@X]@EP", {0, 2, 1},
         "-[\n\tAltViews:\t\"ABCD.Win1.HDRSPanel.DOCD_PnlstView1\""
         "\n\tAltViews:\t\"ABCD.Win1.HDRSPanel.DOCD_DpanlView0.DOCD_Pnlst\"]"
         "[\n\tAltViews:\t\"ABCD.Win1.HDRSPanel.DOCD_PnlstView0\""
         "\n\tAltViews:\t\"ABCD.Win1.HDRSPanel.DOCD_DpanlView0.DOCD_Pnlst\"]"},
        {"-@D<@N>@ED|@T(@N)@ET.", {0, 0, 2}, "-<0>+D<1>|(0)(1)."},
        {"-@N@X@E!", {0, 1, 0}, "-@X!"},
        {"-@P<@N>", {0, 2, 0}, "-<0>"},
    };
    for (const Case& c : cases) EXPECT_EQ(DRCB_ExpandTemplate(c.templ, "ABCD", "LIB", c.counts), c.expected) << c.templ;
}

TEST_F(Drcb, AssembleInsertsEachPartOnce) {
    EXPECT_EQ(DRCB_Assemble("a+Hb+Dc+Hd+xe++f", "HEAD", "DET"), "aHEADbDETcdef");
}

TEST_F(Drcb, TemplatesBeyondTheBoundsAreRefusedNotExpanded) {
    struct Case { std::string templ; DocCounts counts; const char* error; } cases[] = {
        // 60,000 nested blocks: once a stack overflow, now a nesting error.
        {"x" + [] { std::string t; for (int i = 0; i < 60000; ++i) t += "@Pa"; return t; }(), {1, 1, 0},
         "Document template blocks are nested more than 200 deep"},
        {"x@P<@N>@EP", {0, 99999999, 0}, "A panel count above 999 was asked for"},
        // 999^3 repetitions with every other view listed in each: bounded by the output's size.
        {"x@P@P@P[@X]@EP@EP@EP", {0, 999, 0}, "The expanded document template is larger than 16 MB"},
        // Repetitions that write nothing are bounded too.
        {"x@P@P@P@P@EP@EP@EP@EP", {0, 999, 0}, "The document template repeats too often"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        std::string error = "unset";
        EXPECT_EQ(DRCB_ExpandTemplate(c.templ, "ABCD", "LIB", c.counts, &error), "");
        EXPECT_EQ(error, c.error);
    }
    std::string error = "unset";
    // The largest count is taken: "x" and "<k>" for k from 0 to 998.
    EXPECT_EQ(DRCB_ExpandTemplate("x@P<@N>@EP", "ABCD", "LIB", DocCounts{0, 999, 0}, &error).size(),
              1u + 999 * 2 + 10 * 1 + 90 * 2 + 899 * 3);
    EXPECT_EQ(error, "");
}

class DrcbMerge : public fsmtest::WorkDir {};

TEST_F(DrcbMerge, ScriptsInTheKitSyntaxAreRefusedAndKept) {
    const std::string header = "module \"ABCDDOCH\"\nwindow \"ABCDDOCH\" : Window {\n"
                               "    TextEdit \"DOCNO\" { caption = \"amount (usd) of\" }\n}\n";
    Write("ABCDDOCH.RC", header);
    Write("ABCDDOCD.RC", "(LBox\n\"ABCDDOCD.Win1.HDRSPanel.L1\")\n");
    Write("DOC.DRT", "module @M\n@H@EH\n@P@ED\n");
    EXPECT_EQ(DRCB_Merge("abcd", "L", "DOC.DRT", DocCounts{1, 1, 0}), kDrcbFatal);
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{
                                " DRCB(5):ABCDDOCH.RC does not hold definitions that document assembly reads: it was "
                                "built with a table template, not a parts template such as DOCRC.TXT."}));
    EXPECT_EQ(DRCB_LastFailure(), "ABCDDOCH.RC does not hold definitions that document assembly reads: it was built "
                                  "with a table template, not a parts template such as DOCRC.TXT");
    EXPECT_EQ(Read("ABCDDOCH.RC"), header);
    EXPECT_EQ(os::ListDirectory(dir_), (std::vector<std::string>{"ABCDDOCD.RC", "ABCDDOCH.RC", "DOC.DRT", "ERROR.LOG"}));

    // Counts beyond the bound: an error in the log, the scripts kept, no document.
    Write("ABCDDOCH.RC", "(TEd\n\"ABCDDOCH.Win1.HDRSPanel.F1\")\n");
    EXPECT_EQ(DRCB_Merge("abcd", "L", "DOC.DRT", DocCounts{1, 1000, 0}), kDrcbFatal);
    EXPECT_EQ(LogEntries().back(), " DRCB(5):A panel count above 999 was asked for.");
    EXPECT_FALSE(os::FileExists("ABCD.RC"));
    EXPECT_TRUE(os::FileExists("ABCDDOCH.RC"));
}

TEST_F(DrcbMerge, BuildsTheDocumentScriptAndRemovesTheParts) {
    Write("ABCDDOCH.RC", "(RLib.Load\n(TEd\n\"ABCDDOCH.Win1.HDRSPanel.F1\")\n");
    Write("ABCDDOCD.RC", "(LBox\n\"ABCDDOCD.Win1.HDRSPanel.L1\")\n");
    Write("DOC.DRT", "module @M lib @L\n@H@EH\n\n@P@EP+D\n");
    Write("DUMP.RC", "stale scrap");
    EXPECT_EQ(DRCB_Merge("abcd", "c:\\libs\\APPLIB.DAT", "DOC.DRT", DocCounts{1, 1, 0}), kDrcbDone);
    EXPECT_EQ(Read("ABCD.RC"),
              "module ABCD lib APPLIB\n"
              "(TEd\n\"ABCD.Win1.HDRSPanel.NBook1.HeaderTemplate0.DOCH_HeaderView0.F1\")\n\n\n\n"
              "(LBox\n\"ABCD.Win1.HDRSPanel.NBook1.DOCD_PnlstTemplate0.DOCD_PnlstView0.Repeating_Panel.L1\")\n\n\n\n");
    // Only the document's script is written: a file named like the old scrap files stays.
    EXPECT_EQ(os::ListDirectory(dir_), (std::vector<std::string>{"ABCD.RC", "DOC.DRT", "DUMP.RC"}));
}

TEST_F(DrcbMerge, MissingInputsAndUnsafeCodes) {
    EXPECT_EQ(DRCB_Merge("abcd", "L", "NONE.DRT", DocCounts{1, 1, 1}), kDrcbNoTemplate);
    EXPECT_EQ(DRCB_Merge("abcd", "L", nullptr, DocCounts{1, 1, 1}), kDrcbNoTemplate);
    Write("DOC.DRT", "@M");
    EXPECT_EQ(DRCB_Merge("abcd", "L", "DOC.DRT", DocCounts{1, 1, 1}), kDrcbNoHeader);
    Write("ABCDDOCH.RC", "");
    EXPECT_EQ(DRCB_Merge("abcd", "L", "DOC.DRT", DocCounts{1, 1, 1}), kDrcbNoDetail);
    EXPECT_EQ(DRCB_Merge("..\\ab", "L", "DOC.DRT", DocCounts{1, 1, 1}), kDrcbNoHeader);
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{
                                " DRCB(4):NONE.DRT not found.",
                                " DRCB(4):DOCTMPLT.DRT not found.",
                                " DRCB(1):ABCDDOCH.RC not found.",
                                " DRCB(2):ABCDDOCD.RC not found.",
                                " DRCB(1):Invalid document code: ..\\AB.",
                            }));
    EXPECT_EQ(os::ListDirectory(dir_), (std::vector<std::string>{"ABCDDOCH.RC", "DOC.DRT", "ERROR.LOG"}));
}

}  // namespace
