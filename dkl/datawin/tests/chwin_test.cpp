// Chart windows over an owning window: a chart of text fields (numbers with commas and times,
// the type and style buttons, the pie button's guard against negative numbers), a chart of a
// grid by the grid's answer status, and the window following its owner's refreshes and closing.
#include <cstring>
#include <string>
#include <vector>

#include "dkl/datawin/chwin.h"
#include "dkl/datawin/nfy.h"
#include "dkl/datawin/push.h"
#include "dkl/testing/doc_fixture.h"
#include "platform/kit/kitext.h"
#include "wkres/widgets/chtsp.h"

namespace {

constexpr const char* kChartRc = R"(module ChartWin
window ChartWin : Window {
    title = "Chart"
    Chart CHART { }
    Panel CHART_TYPE_PANEL {
        RadioButton CHART_PIE { } RadioButton CHART_VERTBAR { } RadioButton CHART_HORZBAR { }
        RadioButton CHART_AREA { } RadioButton CHART_LINE { } RadioButton CHART_XYLINE { }
        RadioButton CHART_SCATTER { } RadioButton CHART_XYSCATTER { }
    }
    Panel CHART_STYLE_PANEL { RadioButton CHART_SIDEBYSIDE { } RadioButton CHART_CUMULATIVE { } RadioButton CHART_RELATIVE { } }
    Panel CHART_ACTION_PANEL { Button Refresh { } }
}
)";

constexpr const char* kOwnerRc = R"(module CHT
window Owner : CWin {
    title = "Figures"
    CTEd A { } CTEd B { } CTEd C { }
    ListBox Grid { }
}
object Fields : ChtSp { DefaultWin = 1 ChartLabel = "Mix" Type = 0 ChartRows = 1 ChartCols = 3
    EltSource = ("CHT.Owner.A", "CHT.Owner.B", "CHT.Owner.C")
    ChartRowLabelChoice = -3 ChartRowLabelPrefix = "Year" ChartColLabelChoice = -2 ChartColLabels = ("North", "South") }
object Cells : ChtSp { DefaultWin = 1 Type = 4 Style = 1 Source = "CHT.Owner.Grid" ChartRows = 2 ChartCols = 2
    LBoxDataFlags = 0x31 LBoxRows = "1,2" LBoxCols = "3,4" ChartRowLabelChoice = 0 ChartColLabelChoice = 1 }
window Board : CWin {
    title = "Board"
    Button CHART_MIX { }
    Button CHART_MORE { }
}
object CHART_MIX_CHARTSPEC : ChtSp { DefaultWin = 1 ChartLabel = "Mix" Type = 0 ChartRows = 1 ChartCols = 3
    EltSource = ("CHT.Owner.A", "CHT.Owner.B", "CHT.Owner.C") }
object CHART_MORE_CHARTSPEC : ChtSp { DefaultWin = 1 ChartLabel = "More" Type = 0 ChartRows = 1 ChartCols = 3
    EltSource = ("CHT.Owner.A", "CHT.Owner.B", "CHT.Owner.C") }
)";

// The stand-in grid: answers 10037 with the status the test chooses, two rows by two columns.
int g_status = CHART_DONE;
ChartRequest g_seen{};
ChartRequestLabels g_seenLabels{};
double g_next = 1;

int FakeGridNfy(void* grid, int event) {
    if (event != 10037) return LBOX_DefNfy(grid, event);
    auto* request = static_cast<ChartRequest*>(RES_GetNfyData(grid));
    g_seen = *request;
    if (request->labels) g_seenLabels = *request->labels;
    if (g_status == CHART_PENDING) return 1;   // no answer at all
    auto* values = static_cast<double*>(PTR_New(4 * sizeof(double)));
    for (int i = 0; i < 4; ++i) values[i] = g_next + i;
    request->part.values = values;
    if (request->labels) {
        static const char* kRowTexts[] = {"r1", "r2"};
        static const char* kColTexts[] = {"c3", nullptr};
        auto** rows = static_cast<const char**>(PTR_New(2 * sizeof(char*)));
        auto** cols = static_cast<const char**>(PTR_New(2 * sizeof(char*)));
        std::memcpy(rows, kRowTexts, sizeof kRowTexts);
        std::memcpy(cols, kColTexts, sizeof kColTexts);
        request->labels->rowLabels = rows;
        request->labels->colLabels = cols;
        request->labels->rowLabelCount = request->labels->colLabelCount = 2;
    }
    request->status = g_status;
    return 1;
}

class ChartWindow : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        ASSERT_EQ(CHTSP_Install(), 1);
        LoadLibrary(kChartRc, "ChartWin.DAT");
        LoadLibrary(kOwnerRc, "CHT.DAT");
        owner_ = WIN_Load("CHT", "Owner");
        ASSERT_NE(owner_, nullptr);
        static_cast<CWinRec*>(owner_)->desktop = desktop_;
        WIN_Init(owner_);
        RES_SetNfy(Part(owner_, "Grid"), FakeGridNfy);
        g_status = CHART_DONE;
        g_next = 1;
    }
    void TearDown() override {
        for (void* spec : specs_) RES_Release(spec);
        if (owner_ && RES_IsLive(owner_)) RES_Destroy(owner_);
        DocFixture::TearDown();
    }

    static void* Part(void* window, const char* name) { return PANEL_FindObject(window, name); }

    // Opens the chart window as a chart button does: the bound specification, then 10036.
    void* Open(const char* specName) {
        void* spec = RES_Get("CHT", specName);
        EXPECT_NE(spec, nullptr);
        specs_.push_back(spec);
        if (!RES_IsInitialized(spec)) RES_Init(spec);
        RES_NotifyData(spec, 100, owner_);
        void* window = CHWIN_OpenChartWin("ChartWin", "ChartWin", owner_);
        EXPECT_NE(window, nullptr) << kit::DiagnosticText();
        if (!window) return nullptr;
        ChartSpecMsg msg{spec, 1};
        RES_NotifyData(window, 10036, &msg);
        EXPECT_EQ(msg.count, 0);
        return window;
    }

    static CHART_Format Format(void* window) {
        CHART_Format format{};
        CHART_GetFormat(Part(window, "CHART"), &format);
        return format;
    }
    static std::string LastChartLine() {
        std::string last;
        for (const std::string& line : kit::Journal())
            if (line.rfind("chart ", 0) == 0) last = line;
        return last;
    }
    static bool Enabled(void* window, const char* name) { return VOBJ_IsEnabled(Part(window, name)) != 0; }
    static bool On(void* window, const char* name) { return BUT_IsOn(Part(window, name)) != 0; }

    void* owner_ = nullptr;
    std::vector<void*> specs_;
};

TEST(ChartButtonNames, TypesAndStylesByPrefixWithoutCase) {
    struct Case {
        const char* name;
        int type, style;
    } cases[] = {{"CHART_PIE", 0, -1},         {"chart_pie2", 0, -1},     {"CHART_XYLINE", 5, -1},
                 {"CHART_LINE", 4, -1},        {"CHART_XYSCATTER", 7, -1}, {"CHART_RELATIVE", -1, 2},
                 {"Chart_SideBySide", -1, 0}, {"CHART_", -1, -1},        {"PIE", -1, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(CHWIN_TypeOfName(c.name), c.type) << c.name;
        EXPECT_EQ(CHWIN_StyleOfName(c.name), c.style) << c.name;
    }
}

TEST_F(ChartWindow, FieldChartReadsNumbersAndTimesAndGuardsThePie) {
    void* window = Open("Fields");
    ASSERT_NE(window, nullptr);
    // A specification of type 0 starts as vertical bars side by side, titled by its label.
    EXPECT_EQ(Format(window).type, 1);
    EXPECT_EQ(Format(window).style, 0);
    EXPECT_STREQ(WIN_GetTitle(window), "Mix: Chart");
    EXPECT_TRUE(On(window, "CHART_VERTBAR"));
    EXPECT_TRUE(On(window, "CHART_SIDEBYSIDE"));
    void* chart = Part(window, "CHART");
    EXPECT_STREQ(CHART_GetRowLabel(chart, 1), "Year 1");
    EXPECT_STREQ(CHART_GetColLabel(chart, 2), "South");
    EXPECT_STREQ(CHART_GetColLabel(chart, 3), "");

    TED_SetText(Part(owner_, "A"), "1,250");
    TED_SetText(Part(owner_, "B"), "1:30");
    TED_SetText(Part(owner_, "C"), "  ");
    BUT_Press(Part(window, "Refresh"));
    EXPECT_EQ(LastChartLine(), "chart CHART \"Mix\" type 1 style 0 1x3 [1250,1.5,0] rows \"Year 1\"");

    // A pie with side-by-side style becomes relative with a percentage scale.
    BUT_Press(Part(window, "CHART_PIE"));
    EXPECT_EQ(Format(window).type, 0);
    EXPECT_EQ(Format(window).style, 2);
    EXPECT_EQ(Format(window).scale, 100);
    EXPECT_TRUE(On(window, "CHART_RELATIVE"));
    EXPECT_FALSE(Enabled(window, "CHART_SIDEBYSIDE"));

    // A negative number turns the pie into vertical bars side by side and disables it until
    // no value is negative.
    TED_SetText(Part(owner_, "B"), "-4");
    RES_Notify(window, 10038);
    EXPECT_FALSE(Enabled(window, "CHART_PIE"));
    EXPECT_EQ(Format(window).type, 1);
    EXPECT_EQ(Format(window).style, 0);
    EXPECT_EQ(Format(window).scale, 0);
    EXPECT_TRUE(On(window, "CHART_VERTBAR"));
    EXPECT_TRUE(On(window, "CHART_SIDEBYSIDE"));
    BUT_Press(Part(window, "CHART_PIE"));   // disabled: no effect
    EXPECT_EQ(Format(window).type, 1);
    TED_SetText(Part(owner_, "B"), "abc");   // no number: 0
    RES_Notify(window, 10001);
    EXPECT_TRUE(Enabled(window, "CHART_PIE"));
    EXPECT_EQ(LastChartLine(), "chart CHART \"Mix\" type 1 style 0 1x3 [1250,0,0] rows \"Year 1\"");

    // XY line resets a cumulative style and leaves side by side the only style.
    BUT_Press(Part(window, "CHART_CUMULATIVE"));
    EXPECT_EQ(Format(window).style, 1);
    EXPECT_EQ(Format(window).scale, 100);
    BUT_Press(Part(window, "CHART_XYLINE"));
    EXPECT_EQ(Format(window).type, 5);
    EXPECT_EQ(Format(window).style, 0);
    EXPECT_EQ(Format(window).scale, 0);
    EXPECT_FALSE(Enabled(window, "CHART_CUMULATIVE"));
    EXPECT_FALSE(Enabled(window, "CHART_RELATIVE"));
    EXPECT_TRUE(On(window, "CHART_SIDEBYSIDE"));
    // Line and scatter charts keep a percentage scale at side by side.
    BUT_Press(Part(window, "CHART_LINE"));
    EXPECT_EQ(Format(window).scale, 100);
    EXPECT_TRUE(Enabled(window, "CHART_CUMULATIVE"));
}

TEST_F(ChartWindow, GridChartTakesWhatTheGridAnswersByStatus) {
    void* window = Open("Cells");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Format(window).type, 4);
    EXPECT_EQ(Format(window).style, 1);
    // The request: both parts given, grid columns as chart rows; the row label choice names the
    // grid row holding column labels, the column choice the grid column holding row labels.
    BUT_Press(Part(window, "Refresh"));
    EXPECT_EQ(g_seen.part.kind, 3);
    EXPECT_EQ(g_seen.part.mapping, 1);
    ASSERT_EQ(g_seen.part.rowCount, 2);
    ASSERT_EQ(g_seen.part.colCount, 2);
    EXPECT_EQ(g_seen.part.rows[1], 2);
    EXPECT_EQ(g_seen.part.cols[0], 3);
    EXPECT_EQ(g_seen.part.valueKind, 3);
    EXPECT_EQ(g_seenLabels.kind, 3);
    EXPECT_EQ(g_seenLabels.labelRow, 0);
    EXPECT_EQ(g_seenLabels.labelCol, 1);
    void* chart = Part(window, "CHART");
    EXPECT_STREQ(CHART_GetRowLabel(chart, 1), "c3");    // chart rows are the grid's columns
    EXPECT_STREQ(CHART_GetColLabel(chart, 2), "r2");
    EXPECT_STREQ(CHART_GetRowLabel(chart, 2), "");      // a missing label is skipped

    struct Case {
        int status;
        const char* logged;   // the error log's new line, or null
        bool redrawn;
        const char* values;
    } cases[] = {
        // The two failures are apart: the error log counts a message repeated in a row rather than
        // writing it again.
        {CHART_DONE, nullptr, true, "[20,21] [22,23]"},
        {CHART_FAILED, "Failure in getting data from list box", false, nullptr},
        {CHART_DONE_MISSING, "Some non-fatal problems in getting data from list box", true, "[30,31] [32,33]"},
        {CHART_PENDING, "Failure in getting data from list box", false, nullptr},
        {9, nullptr, true, "[30,31] [32,33]"},   // an unknown answer keeps the data
    };
    for (const Case& c : cases) {
        g_status = c.status;
        g_next = c.status * 10;   // the values this answer would give
        std::string logBefore = Read("ERROR.LOG");
        kit::ClearJournal();
        RES_Notify(window, 10001);
        std::string added = Read("ERROR.LOG").substr(logBefore.size());
        if (c.logged) {
            EXPECT_NE(added.find(c.logged), std::string::npos) << c.status << added;
            EXPECT_EQ(added.find("NCHRT"), added.rfind("NCHRT")) << "one entry: " << added;
        } else {
            EXPECT_EQ(added, "") << c.status;
        }
        if (c.redrawn) EXPECT_EQ(LastChartLine(), std::string("chart CHART \"\" type 4 style 1 2x2 ") + c.values +
                                                      " rows \"c3\",\"\"") << c.status;
        else EXPECT_EQ(LastChartLine(), "") << c.status;
    }
}

TEST_F(ChartWindow, FollowsItsOwnerWhileShownAndClosesWithIt) {
    void* window = Open("Fields");
    ASSERT_NE(window, nullptr);
    TED_SetText(Part(owner_, "A"), "7");
    // Hidden, the window ignores its owner's refresh; shown, it redraws.
    kit::ClearJournal();
    RES_Notify(owner_, 10001);
    EXPECT_EQ(LastChartLine(), "");
    WIN_Show(window);
    RES_Notify(owner_, 10001);
    EXPECT_EQ(LastChartLine(), "chart CHART \"Mix\" type 1 style 0 1x3 [7,0,0] rows \"Year 1\"");
    // The user closes the owner: the chart window goes with it.
    kit::SetScript("close Owner\n");
    kit::RunScript();
    EXPECT_EQ(RES_IsLive(window), 0);
    EXPECT_EQ(RES_IsLive(owner_), 0);
}

TEST_F(ChartWindow, ClosedFirstItLeavesTheOwnerWorking) {
    void* window = Open("Fields");
    ASSERT_NE(window, nullptr);
    WIN_Show(window);
    WIN_Close(window);
    EXPECT_EQ(RES_IsLive(window), 0);
    RES_Notify(owner_, 10001);   // no client of the closed window is left to call
    EXPECT_EQ(ARR_Count(CWIN_GetDataNotifier(owner_)), 0);
    EXPECT_EQ(ARR_Count(CWIN_GetNotifier(owner_)), 0);
    EXPECT_EQ(CHWIN_OpenChartWin("ChartWin", "Missing", owner_), nullptr);
    EXPECT_EQ(CLASS_GetDefNfy(CHART_Class()), CHART_DefNfy);
}


// A chart button whose chart window the user closed opens its own again, even when another
// button's chart window now lies at the closed one's very address (the kit made to give freed
// addresses out again at once): it does not take that window over.
TEST_F(ChartWindow, AButtonOpensItsOwnChartAgainNotTheOneNowAtItsClosedWindowsAddress) {
    kit::ReuseAddresses(true);
    NFY_InstallTableDefNfyProcsDS(nullptr, 0);
    void* board = WIN_Load("CHT", "Board");
    ASSERT_NE(board, nullptr);
    static_cast<CWinRec*>(board)->desktop = desktop_;
    WIN_Init(board);
    NFY_RestoreOIDefNfyProcs();
    WIN_Show(board);
    auto opens = [] {
        int n = 0;
        for (const std::string& line : kit::Journal()) n += line.rfind("open ChartWin", 0) == 0;
        return n;
    };
    ASSERT_TRUE(kit::RunCommand("press Board.CHART_MIX"));
    void* mix = kit::Find("ChartWin");
    ASSERT_NE(mix, nullptr) << kit::DiagnosticText();
    ASSERT_TRUE(kit::RunCommand("close ChartWin"));
    ASSERT_TRUE(kit::RunCommand("press Board.CHART_MORE"));
    ASSERT_EQ(kit::Find("ChartWin"), mix);   // the premise: the other chart took the address
    ASSERT_EQ(opens(), 2);
    ASSERT_TRUE(kit::RunCommand("press Board.CHART_MIX"));
    EXPECT_EQ(opens(), 3);
    WIN_Close(board);
}

}  // namespace
