// The chart specification page: driven in one process through the kit's script (source panels,
// element table columns, type and style, grid mapping, labels), and the program run as a process
// on a chart library: an edit is saved, panelcc shows it and the class loads the edited object.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "panelforge/panelforge.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "wkres/widgets/chtsp.h"
#include "wkres/wkres.h"

namespace {

const std::string kChartBin = std::string(HL_BINARY_DIR) + "/bin/";

bool ChartHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Elements(void* spec) {
    std::string all;
    for (int i = 0; i < ARR_Count(CHTSP_GetEltSource(spec)); ++i) all += std::string(CHTSP_GetEltSourceIndex(spec, i)) + "|";
    return all;
}

class ChartPage : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("pfchart-");
        ASSERT_FALSE(dir_.empty());
        setenv("HL_PATH", (std::string(HL_BINARY_DIR) + "/lib").c_str(), 1);
        static bool installed = false;
        if (!installed) {
            DKL_LibInit();
            WKRES_Init();
            dkl::InstallDesktopClasses();
            S_SetEditModeProcs();
            PF_RegisterPages();
            installed = true;
        }
        REDIT_Install();
        ASSERT_EQ(RES_LoadModule("ChtSp", "ChtSp.dat"), 1);
        library_ = dir_ + "/charts.dat";
        ASSERT_EQ(os::StartProcess({kChartBin + "panelcc", std::string(HL_TEST_DATA) + "/chart.rc", "-o", library_}, true), 0);
        ASSERT_EQ(RES_LoadFile(library_.c_str()), 1);
        sales_ = RES_Get("CHARTS", "Sales");
        costs_ = RES_Get("CHARTS", "Costs");
        ASSERT_TRUE(sales_ && costs_);
    }
    void TearDown() override {
        kit::Reset();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void Run(const std::string& script) {
        kit::SetScript(script + "redit quit\n");
        REDIT_Run();
    }
    std::string dir_, library_;
    void* sales_ = nullptr;
    void* costs_ = nullptr;
};

// The dump line of a page widget ("  Page.<path> <class> <value>[ disabled][ hidden]").
std::string DumpLine(const std::string& path) {
    for (const auto& line : kit::Journal())
        if (line.rfind("  Page." + path + " ", 0) == 0) return line;
    return "";
}

TEST_F(ChartPage, TheSourceDecidesThePanelAndTheDefaultWindowLocksTheName) {
    // The grid-fed chart opens on the list box panel, the table-fed one on the element table.
    Run("redit open CHARTS.Sales\ndump Page\nredit cancel\n");
    EXPECT_FALSE(ChartHas(DumpLine("SourcePage.LBoxSource"), " hidden"));
    EXPECT_TRUE(ChartHas(DumpLine("SourcePage.EltTable"), " hidden"));
    EXPECT_FALSE(ChartHas(DumpLine("WinName"), " disabled"));
    // A hidden field takes its label with it: the rows of a chart fed by columns alone, the
    // prefix of labels chosen from a list.
    for (const char* hidden : {"SourcePage.LBoxSource.LBoxRows", "SourcePage.LBoxSource.LBoxRowsLabel",
                               "LabelsPage.RowPrefix", "LabelsPage.RowPrefixLabel"})
        EXPECT_TRUE(ChartHas(DumpLine(hidden), " hidden")) << hidden << ": " << DumpLine(hidden);
    kit::ClearJournal();
    Run("redit open CHARTS.Costs\ndump Page\nredit cancel\n");
    EXPECT_TRUE(ChartHas(DumpLine("SourcePage.LBoxSource"), " hidden"));
    EXPECT_FALSE(ChartHas(DumpLine("SourcePage.EltTable"), " hidden"));
    EXPECT_TRUE(ChartHas(DumpLine("WinName"), " disabled"));
    // Opening and confirming unchanged keeps every attribute.
    Run("redit open CHARTS.Sales\nredit ok\nredit open CHARTS.Costs\nredit ok\n");
    EXPECT_STREQ(CHTSP_GetSource(sales_), "CHARTS.Main.Grid");
    EXPECT_EQ(CHTSP_GetRowColMapping(sales_), 1);
    EXPECT_EQ(CHTSP_GetPredefinedLBoxPart(sales_), 2);
    EXPECT_EQ(CHTSP_GetChartRows(sales_), 2);
    EXPECT_EQ(CHTSP_GetChartColLabelChoice(sales_), -2);
    EXPECT_EQ(CHTSP_GetNumChartColLabels(sales_), 2);
    EXPECT_EQ(Elements(costs_), "CHARTS.A|CHARTS.B|");
    EXPECT_EQ(CHTSP_IsDefaultWin(costs_), 1);
    EXPECT_STREQ(CHTSP_GetWinName(costs_), "");
}

TEST_F(ChartPage, ElementColumnsArePaddedAndEmptyColumnsDropped) {
    // A second column of one element: two columns of two rows, the short one padded with a blank.
    Run("redit open CHARTS.Costs\npress Page.NextColumn\nselect Page.Candidates 2 1\npress Page.InsertBefore\nredit ok\n");
    EXPECT_EQ(CHTSP_GetChartCols(costs_), 2);
    EXPECT_EQ(CHTSP_GetChartRows(costs_), 2);
    EXPECT_EQ(Elements(costs_), "CHARTS.A|CHARTS.B|CHARTS.B| |");
    // Deleting the second column's element drops the column.
    Run("redit open CHARTS.Costs\npress Page.NextColumn\nselect Page.Elements 1 1\npress Page.DeleteElement\nredit ok\n");
    EXPECT_EQ(CHTSP_GetChartCols(costs_), 1);
    EXPECT_EQ(Elements(costs_), "CHARTS.A|CHARTS.B|");
    // Insert after the selected element; the previous column from the first wraps to the last.
    Run("redit open CHARTS.Costs\nselect Page.Elements 1 1\nselect Page.Candidates 2 1\npress Page.InsertAfter\n"
        "press Page.PrevColumn\ndump Page\nredit ok\n");
    EXPECT_EQ(Elements(costs_), "CHARTS.A|CHARTS.B|CHARTS.B|");
    EXPECT_TRUE(ChartHas(DumpLine("SourcePage.EltTable.ColumnNumber"), "\"32767\"")) << DumpLine("SourcePage.EltTable.ColumnNumber");
}

TEST_F(ChartPage, TypeStyleMappingAndLabelsAreStored) {
    // The first type has no flat style: a flat chart switches to the three-dimensional one.
    // The grid's columns A,B,C mapped column to column give three chart columns.
    Run("redit open CHARTS.Sales\npick Page.ChartType 0\npress Page.Mapping\ntype Page.LBoxCols \"A,B,C\"\npress Page.LabelsTab\n"
        "pick Page.RowChoice 1\ntype Page.RowPrefix \"Q\"\npick Page.ColChoice 0\nredit ok\n");
    EXPECT_EQ(CHTSP_GetChartType(sales_), 0);
    EXPECT_EQ(CHTSP_GetChartStyle(sales_), 2);
    EXPECT_EQ(CHTSP_GetRowColMapping(sales_), 2);
    EXPECT_EQ(CHTSP_GetChartCols(sales_), 3);
    EXPECT_EQ(CHTSP_GetChartRowLabelChoice(sales_), -3);
    EXPECT_STREQ(CHTSP_GetChartRowLabelPrefix(sales_), "Q");
    EXPECT_EQ(CHTSP_GetChartColLabelChoice(sales_), -1);
    EXPECT_EQ(CHTSP_GetNumChartColLabels(sales_), 0);
    // Switching the grid-fed chart to the element table clears its grid attributes and source.
    Run("redit open CHARTS.Sales\npick Page.SourceKind 1\nredit ok\n");
    EXPECT_STREQ(CHTSP_GetSource(sales_), "");
    EXPECT_STREQ(CHTSP_GetLBoxCols(sales_), "");
    EXPECT_EQ(CHTSP_GetRowColMapping(sales_), 0);
}

TEST(ChartProgram, AnEditedChartIsSavedShownByPanelccAndLoadedByTheClass) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string dir = os::MakeTempDirectory("pfchartprog-");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_EQ(os::StartProcess({kChartBin + "panelcc", std::string(HL_TEST_DATA) + "/chart.rc", "-o", "charts.dat"}, true), 0);
    ASSERT_TRUE(os::WriteWholeFile("script.txt", "redit open CHARTS.Sales\ntype Page.ChartLabel \"Revenue\"\npick Page.ChartStyle 1\n"
                                                 "redit ok\nredit save CHARTS\nredit quit\n"));
    setenv("HL_KIT_SCRIPT", "script.txt", 1);
    EXPECT_EQ(os::StartProcess({kChartBin + "panelforge", "charts.dat"}, true), 0);
    unsetenv("HL_KIT_SCRIPT");
    ASSERT_EQ(os::StartProcess({kChartBin + "panelcc", "-d", "charts.dat", "-o", "out.rc"}, true), 0);
    std::string script;
    os::ReadWholeFile("out.rc", script);
    EXPECT_TRUE(ChartHas(script, "ChartLabel = \"Revenue\"") && ChartHas(script, "Style = 1")) << script;

    DKL_LibInit();
    WKRES_Init();
    dkl::InstallDesktopClasses();
    ASSERT_EQ(RES_LoadFile("charts.dat"), 1);
    void* sales = RES_Get("CHARTS", "Sales");
    EXPECT_STREQ(CHTSP_GetChartLabel(sales), "Revenue");
    EXPECT_EQ(CHTSP_GetChartStyle(sales), 1);
    EXPECT_STREQ(CHTSP_GetChartLabel(RES_Get("CHARTS", "Costs")), "Costs");
    EXPECT_EQ(chdir(cwd), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
    kit::Reset();
}

// Counts of 32767 x 32767 with three elements: the page opens at once on what the source holds.
TEST(ChartProgram, HugeRowAndColumnCountsOpenAtOnce) {
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string dir = os::MakeTempDirectory("pfchartbig-");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_TRUE(os::WriteWholeFile("big.rc", "module BIG\n"
                                             "object CHX : ChtSp { ChartLabel = \"x\" ChartRows = 32767 ChartCols = 32767 "
                                             "EltSource = (\"BIG.A\", \"BIG.B\", \"BIG.C\") ChartRowLabelChoice = -1 "
                                             "ChartColLabelChoice = -1 }\n"
                                             "object A : CTEd { }\nobject B : CTEd { }\nobject C : CTEd { }\n"));
    ASSERT_EQ(os::StartProcess({kChartBin + "panelcc", "big.rc", "-o", "big.dat"}, true), 0);
    ASSERT_TRUE(os::WriteWholeFile("script.txt", "redit open BIG.CHX\ndump Page\nredit ok\nredit save BIG\nredit quit\n"));
    setenv("HL_KIT_SCRIPT", "script.txt", 1);
    setenv("HL_KIT_JOURNAL", "journal.txt", 1);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(os::StartProcess({kChartBin + "panelforge", "big.dat"}, true), 0);
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    unsetenv("HL_KIT_SCRIPT");
    unsetenv("HL_KIT_JOURNAL");
    EXPECT_LT(seconds, 20.0);  // it took minutes and gigabytes when every count was walked
    std::string journal;
    os::ReadWholeFile("journal.txt", journal);
    EXPECT_TRUE(ChartHas(journal, "BIG.A") && ChartHas(journal, "BIG.B") && ChartHas(journal, "BIG.C")) << journal;
    // Stored again: the three elements make one column of three rows.
    ASSERT_EQ(os::StartProcess({kChartBin + "panelcc", "-d", "big.dat", "-o", "out.rc"}, true), 0);
    std::string script;
    os::ReadWholeFile("out.rc", script);
    EXPECT_TRUE(ChartHas(script, "ChartRows = 3") && ChartHas(script, "ChartCols = 1")) << script;
    EXPECT_EQ(chdir(cwd), 0);
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(ChartProgram, HelpGivesTheUsageAndStartsNothing) {
    std::string out = os::MakeTempDirectory("pfhelp-") + "/help.txt";
    ASSERT_EQ(std::system((kChartBin + "panelforge --help > '" + out + "'").c_str()), 0);
    std::string text;
    os::ReadWholeFile(out, text);
    EXPECT_TRUE(ChartHas(text, "usage: panelforge") && ChartHas(text, "HL_KIT_SCRIPT")) << text;
}

}  // namespace
