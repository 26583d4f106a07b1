// The window manager and the status bar on a main window loaded from a resource library: the
// wait state as a lock flag, main-window names, dotted lookup, subsystem libraries along
// VE_VEVO, the clock crossing midnight with its 30-second tick, and the error-box messages.
#include <cstdlib>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "platform/kit/resformat.h"
#include "wkres/testing/desk_fixture.h"

namespace {

// Loads a main window from a library compiled out of this script and checks the window manager and
// status bar through the texts, lock flags and diagnostics they leave behind. The script supplies
// the names the tests depend on: the STATUSBAR fields, a field inside a panel, one outside any
// panel, and a second window whose name starts like the first. Time and user input come from the
// test kit, so clock ticks and double clicks happen only when a test asks for them. Environment
// variables, the wait cursor and loaded modules are shared by the whole process.
constexpr const char* kWmgrMainRc = R"(module MAIN
window Win1 : CWin {
    WindowPanel Panel { }
    Panel STATUSBAR {
        TextEdit Message1 { }
        Button Messages { text = "..." }
        TextEdit Message2 { }
        TextEdit Clock { }
        TextEdit Date { }
    }
    Panel Inner { TextEdit Field { } }
    TextEdit Loose { }
}
window Win12 : CWin { }
colour MsgHighLight { rgb = (255, 255, 0) }
)";

// Compiles a resource script into a library file.
bool WriteLibrary(const std::string& script, const std::string& path) {
    // A script that does not parse gives false and leaves no file behind; the error text is
    // dropped, so a caller sees only the failure.
    kitres::Library library;
    std::string error;
    return kitres::ParseScript(script, library, error) && os::WriteWholeFile(path, kitres::WriteLibrary(library));
}

// Desktop plus the script's Win1 with a running status bar. The clock starts ten seconds before
// midnight, so that a single 30-second tick changes both the time and the date.
class Wmgr : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        // The expected clock texts are local time, so the zone is pinned; tzset makes the C
        // library read TZ again.
        setenv("TZ", "UTC", 1);
        tzset();
        std::string lib = os::JoinPath(dir_, "MAIN.DAT");
        ASSERT_TRUE(WriteLibrary(kWmgrMainRc, lib));
        ASSERT_EQ(RES_LoadFile(lib.c_str()), 1);
        // 2026-12-16 23:59:50 UTC
        STBAR_SetClockOrigin(static_cast<time_t>(1797465590));
        win_ = WIN_Load("MAIN", "Win1");
        ASSERT_NE(win_, nullptr);
        static_cast<CWinRec*>(win_)->desktop = desktop_;
        // Comes after the clock origin is set, so that the first texts shown already come from it:
        // 23:59:50 gives "11:59 PM".
        STBAR_Init(win_);
        WIN_Init(win_);
    }
    void TearDown() override {
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    void* win_ = nullptr;
};

TEST_F(Wmgr, WaitStateIsALockFlagOfTheStatusBarWindow) {
    WMGR_SetWaitState(win_, 1);
    EXPECT_EQ(CWIN_IsLocked(win_), 1);
    EXPECT_EQ(MSW_IsWaitCursor(), 1);
    WMGR_SetWaitState(win_, 1);   // a second "on" does nothing
    // The state is a flag and not a count: two calls with 1 are undone by one call with 0.
    WMGR_SetWaitState(win_, 0);   // the first "off" ends it
    EXPECT_EQ(CWIN_IsLocked(win_), 0);
    EXPECT_EQ(MSW_IsWaitCursor(), 0);
    WMGR_SetWaitState(nullptr, 1);   // no lock involved
    EXPECT_EQ(CWIN_IsLocked(win_), 0);
    EXPECT_EQ(MSW_IsWaitCursor(), 1);
    // The wait cursor is not tied to win_, so it is switched off here and does not carry over into
    // the next test.
    WMGR_SetWaitState(nullptr, 0);
}

TEST_F(Wmgr, MainWindowNamesArePrefixes) {
    void* win12 = WIN_Load("MAIN", "Win12");
    EXPECT_EQ(WMGR_IsMainWin(win_), 1);
    EXPECT_EQ(WMGR_IsMainWin(win12), 1);   // "MAIN.Win12" begins with "MAIN.Win1"
    EXPECT_EQ(WMGR_IsMainWin(main_), 0);   // an unnamed window
    EXPECT_EQ(WMGR_IsMainWin(nullptr), 0);
    RES_Destroy(win12);
}

TEST_F(Wmgr, DottedLookupWalksPanelsAndPassesOverMissingParts) {
    EXPECT_EQ(WMGR_WinGetNamedWgt(win_, "MAIN.Win1"), win_);
    // Module and window names match whatever their case, yet the object found keeps its own
    // spelling.
    void* field = WMGR_WinGetNamedWgt(win_, "main.win1.Inner.Field");
    ASSERT_NE(field, nullptr);
    EXPECT_STREQ(RES_GetName(field), "Field");
    // NoPanel does not exist, so the search stays at the window and finds Loose there. Only a
    // missing last part, as in Inner.Missing below, makes the lookup fail.
    void* loose = WMGR_WinGetNamedWgt(win_, "MAIN.Win1.NoPanel.Loose");
    ASSERT_NE(loose, nullptr);
    EXPECT_STREQ(RES_GetName(loose), "Loose");
    EXPECT_EQ(WMGR_WinGetNamedWgt(win_, "MAIN.Win1.Inner.Missing"), nullptr);
    EXPECT_EQ(WMGR_WinGetNamedWgt(win_, "OTHER.Win1.Inner"), nullptr);
    EXPECT_EQ(WMGR_WinGetNamedWgt(win_, "MAIN"), nullptr);
}

TEST(WmgrText, EnsureOneSpaceOnly) {
    // Leading spaces go and runs shrink to one. "  a   b  " also loses its trailing spaces, while
    // "a b ", with nothing else to squeeze, keeps its single one.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"  a   b  ", "a b"}, {"a b ", "a b "}, {"   ", ""}, {"a", "a"}};
    for (const Case& c : cases) {
        // The function edits the text in place, so each literal is copied into a writable buffer.
        char buffer[32];
        std::strcpy(buffer, c.in);
        WMGR_EnsureOneSpaceOnly(buffer);
        EXPECT_STREQ(buffer, c.out) << "[" << c.in << "]";
    }
    char* part = nullptr;
    EXPECT_EQ(WMGR_GetModuleName("MAIN.Win1.Panel", &part), 1);
    EXPECT_STREQ(part, "MAIN");
    // The resource name is what follows the last dot: "Panel", not "Win1.Panel".
    EXPECT_EQ(WMGR_GetResName("MAIN.Win1.Panel", &part), 1);
    EXPECT_STREQ(part, "Panel");
    EXPECT_EQ(WMGR_GetResName("nodot", &part), 0);
    // A failed call clears the pointer, which still held "Panel" from the call before.
    EXPECT_EQ(part, nullptr);
}

TEST_F(Wmgr, ModuleSubstitutionFromModsubst) {
    std::string lib = os::JoinPath(dir_, "MODSUBST.DAT");
    ASSERT_TRUE(WriteLibrary("module MODSUBST\nstring GL01 { text = \"GL01X\" }\n", lib));
    EXPECT_STREQ(WMGR_TranslateModuleName("AP01"), "AP01");   // no library yet
    ASSERT_EQ(RES_LoadFile(lib.c_str()), 1);
    EXPECT_STREQ(WMGR_TranslateModuleName("GL01"), "GL01X");
    // With the library loaded, a name it has no string for still comes back unchanged.
    EXPECT_STREQ(WMGR_TranslateModuleName("AP01"), "AP01");
}

TEST_F(Wmgr, SubsystemsAlongVeVoLoadTheFoundAndReportTheMissing) {
    // GLSUB.DAT is written to b alone, so finding it means the search went on past a.
    std::string a = os::JoinPath(dir_, "a"), b = os::JoinPath(dir_, "b");
    std::filesystem::create_directories(a);
    std::filesystem::create_directories(b);
    ASSERT_TRUE(WriteLibrary("module GLSUB\nstring Hello { text = \"hi\" }\n", os::JoinPath(b, "GLSUB.DAT")));
    setenv("VE_VEVO", (a + ":" + b).c_str(), 1);
    kit::ClearDiagnostics();
    // Empty names between semicolons are skipped, and the missing NOSUCH neither stops GLSUB from
    // loading nor changes the result of 1.
    EXPECT_EQ(WMGR_LoadSubSystems("NOSUCH;;GLSUB;"), 1);
    EXPECT_EQ(RES_IsModuleLoaded("GLSUB"), 1);
    std::string diag = kit::DiagnosticText();
    EXPECT_NE(diag.find("Unable to find NOSUCH.DAT in the VE_VEVO.\n"), std::string::npos) << diag;
    EXPECT_EQ(diag.find("GLSUB.DAT in the"), std::string::npos) << diag;
    EXPECT_EQ(WMGR_LoadSubSystems(";;;"), 1);
    unsetenv("VE_VEVO");
}

TEST_F(Wmgr, ClockCrossesMidnightAndEachTickReachesTimeoutAndKeepAlive) {
    EXPECT_STREQ(TED_GetText(STBAR_GetTimeTEd()), "11:59 PM");
    EXPECT_STREQ(TED_GetText(STBAR_GetDateTEd()), "12/16/26");
    kit::ClearDiagnostics();
    kit::AdvanceClock(30000);   // 00:00:20
    EXPECT_STREQ(TED_GetText(STBAR_GetTimeTEd()), "12:00 AM");
    EXPECT_STREQ(TED_GetText(STBAR_GetDateTEd()), "12/17/26");
    kit::AdvanceClock(30000);
    // Both run on each tick without a failure on the diagnostic output.
    EXPECT_EQ(kit::DiagnosticText().find("CWIN_CheckLogicalAppTimeout"), std::string::npos) << kit::DiagnosticText();
    EXPECT_EQ(kit::DiagnosticText().find("CWIN_SendDummyTran"), std::string::npos) << kit::DiagnosticText();
}

TEST_F(Wmgr, ErrorBoxMessagesAreNumberedAndHighlighted) {
    // The test owns these rows; the window is only given the pointer.
    EBoxContent* rows = EBOX_CreateContent();
    for (const char* text : {"first", "second", "third"}) EBOX_AddRowContent(rows, ARR_Count(rows), "", text, "");
    CWIN_SetEBoxContent(main_, rows);
    STBAR_ShowEBoxMessages(main_);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "1 of 3: first\n2 of 3: second\n3 of 3: third");
    EXPECT_EQ(STBAR_IsHighlighted(), 1);
    // Rows are numbered from 1. The last goes first, because removing row 2 would turn row 3 into
    // row 2.
    EBOX_DeleteRowContent(rows, 3);
    EBOX_DeleteRowContent(rows, 2);
    STBAR_ShowEBoxMessages(main_);
    // A single message is shown without the "1 of 1: " prefix.
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "first");
    // Text made only of spaces counts as empty, and it also ends the highlight.
    STBAR_SetMessage1("   ");
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "");
    EXPECT_EQ(STBAR_IsHighlighted(), 0);
    // Detached before the rows are destroyed, so that the window keeps no pointer to them.
    CWIN_SetEBoxContent(main_, nullptr);
    EBOX_DestroyContent(rows);
}

TEST(StbarHelp, MessageNumberUnderTheCursor) {
    const char* three = "1 of 3: first\n2 of 3: second\n3 of 3: third";
    // The number is read from the "n of m:" at the head of the line holding the position. In the
    // three-message text the lines start at 0, 14 and 29, so 20 gives 2 and 29 already gives 3. A
    // line without such a head, like "note" at 13, gives 1, as does a null text.
    struct Case {
        const char* text;
        int position;
        int number;
    } cases[] = {
        {three, 0, 1}, {three, 20, 2}, {three, 35, 3}, {three, 29, 3}, {"first", 2, 1}, {"12 of 12: last", 5, 12},
        {"12 of 12: a\nnote", 13, 1}, {nullptr, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(STBAR_MessageNumberAt(c.text, c.position), c.number) << c.position;
}

TEST_F(Wmgr, DoubleClickOnAMessageAsksTheHostForItsHelp) {
    EBoxContent* rows = EBOX_CreateContent();
    // Gives the rows the codes C1, C2 and C3.
    int code = 0;
    for (const char* text : {"first", "second", "third"})
        EBOX_AddRowContent(rows, ARR_Count(rows), "", text, ("C" + std::to_string(++code)).c_str());
    CWIN_SetEBoxContent(main_, rows);
    void* field = STBAR_GetMsg1TEd();
    // Without messages nothing is asked.
    STBAR_SetMessage1("no messages here");
    kit::SetScript("dclick Win1.STATUSBAR.Message1\n");
    // The script is run by hand here, as no modal window is open to take its input.
    kit::RunScript();
    EXPECT_STREQ(TED_GetText(field), "no messages here");
    // The second message under the cursor: the host's help is asked for, which without an active
    // application window says so in the status bar.
    STBAR_SetSourceWin(main_);
    TED_SetSel(field, 20, 20);
    kit::SetScript("dclick Win1.STATUSBAR.Message1\n");
    kit::RunScript();
    EXPECT_STREQ(TED_GetText(field), "Active window is not an application window");
    CWIN_SetEBoxContent(main_, nullptr);
    EBOX_DestroyContent(rows);
}

TEST(DklLibInit, SecondCallReturnsOne) {
    // The result is not checked, since an earlier test in the same process may have initialised
    // the library already.
    DKL_LibInit();
    EXPECT_EQ(DKL_LibInit(), 1);
}

}  // namespace
