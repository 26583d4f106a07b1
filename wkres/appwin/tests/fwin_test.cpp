// The free-form window on the demo host: "NOTE" opened by table name in application FIN, its
// title from "LABEL", the host's long text read by the free-form program, clearing the screen
// without running it, the program's long-text and no-program answers told to the user, a table
// without a free-form window opening nothing, and the window's view and quit client ending with it.
#include <algorithm>

#include "dkl/shell/dkl.h"
#include "wkres/appwin/connect.h"
#include "wkres/appwin/fwin.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/twin.h"

namespace {

// NOTE holds what a free-form window needs: a Win1 of class FWin and the LABEL text that becomes
// its title.
constexpr const char* kNoteRc = R"(module NOTE
window Win1 : FWin { }
string LABEL { text = "Vendor Notes" }
)";
// VEND does have a Win1, but of class TWin, so asking for its free-form window fails on the class
// and not on a missing module.
constexpr const char* kVendRc = "module VEND\nwindow Win1 : TWin { }\n";

class FreeFormWindow : public DeskFixture {
protected:
    // The sections form a chain: FIN names session FINSESS, which names FINCOMM, which names
    // FINSRV. SetUp stores the server's user id and password under that last name, so renaming one
    // link means changing the credentials too.
    std::string IniText() const override {
        return "[DESKTOP]\nApplications=FIN\n\n"
               "[FIN]\nName=FIN\nModuleSuffix=F\nRLXSession=FINSESS\n\n"
               "[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n";
    }
    // The order matters: the TWin and FWin classes are installed before the modules that name them
    // are loaded, and all credentials are in the profile before CWIN_AppConnect needs them.
    void SetUp() override {
        DeskFixture::SetUp();
        TWIN_Install();
        FWIN_Install();
        S_ReloadApplications(desktop_);
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        Load(kNoteRc, "NOTE.DAT");
        Load(kVendRc, "VEND.DAT");
        ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "DEMO");
        ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "demo1234");
        ProfUpdateVar(profile_, "FIN", "STABUID", "DEMO");
        ProfUpdateVar(profile_, "FIN", "STABPWD", "demo1234");
        ProfUpdateVar(profile_, "DESKTOP", "USERID", "DEMO");
        ProfUpdateVar(profile_, "DESKTOP", "PASSWORD", "demo1234");
        ProfSetUserId(profile_, "DEMO");
        ProfSetPassword(profile_, "demo1234");
        ASSERT_EQ(CWIN_AppConnect(win_, "FIN"), 0);
        // Connecting may have logged calls of its own; from here Calls() counts what the test
        // does.
        rlx::ClearCallLog();
    }
    // Windows are closed from the last child down, because a closed window leaves the panel and
    // would shift the indexes of those after it. The desktop is pointed back at the fixture's
    // main_ before win_ is destroyed, so the base TearDown does not meet a dead main window.
    void TearDown() override {
        void* panel = WMGR_GetMainPanel();
        for (int i = panel ? RES_GetChildCount(panel) - 1 : -1; i >= 0; --i)
            if (void* w = RES_GetChild(panel, i); FWIN_IsFWin(w)) WIN_Close(w);
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    // Compiles the script to a library file in the test directory and loads it as a real module
    // file. A failed ASSERT leaves this helper alone: SetUp carries on, and the test is marked as
    // failed.
    void Load(const char* script, const char* file) {
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string path = os::JoinPath(dir_, file);
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    }
    static int Calls(const char* name) {
        auto log = rlx::CallLog();
        return static_cast<int>(std::count(log.begin(), log.end(), std::string(name)));
    }
    // The buffer is static and keeps the previous text, hence the reset of its first byte: if the
    // view writes nothing, the result is an empty string and not an old one. The return copies it,
    // so earlier results stay valid.
    static std::string Text(void* w) {
        static char buffer[64 * 1024];
        buffer[0] = 0;
        FftiGetFFDataStream(FWIN_GetFFView(w), buffer, nullptr);
        return buffer;
    }
    static int FreeFormWindows() {
        int n = 0;
        void* panel = WMGR_GetMainPanel();
        for (int i = 0; panel && i < RES_GetChildCount(panel); ++i) n += FWIN_IsFWin(RES_GetChild(panel, i));
        return n;
    }
    // Opens, initialises and shows the window, or returns null before touching it, which is why
    // the tests assert on the result first.
    void* OpenNote() {
        void* note = FWIN_Open("NOTE", win_, "FIN", nullptr, 0);
        if (!note) return nullptr;
        WIN_Init(note);
        WIN_Show(note);
        return note;
    }
    void* win_ = nullptr;
};

TEST_F(FreeFormWindow, ReadsTheLongTextClearsWithoutTheProgramAndClosesItsView) {
    void* note = OpenNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(RES_GetClass(note), FWIN_Class());
    EXPECT_EQ(JournalCount("open Win1 \"Vendor Notes\""), 1);
    ASSERT_NE(FWIN_GetFFView(note), nullptr);
    EXPECT_STREQ(FftiGetTableName(FWIN_GetFFView(note)), "NOTE");

    // The key has to be in the header before the window executes, since the program reads the long
    // text of that vendor, V100.
    FftiSetHeaderDataField(FWIN_GetFFView(note), "VEND_NUM", "V100", nullptr);
    FWIN_Execute(note, FWIN_ACTION_OPENED);
    EXPECT_EQ(Calls("FftiExecute"), 1);
    EXPECT_NE(Text(note).find("Preferred supplier for paper."), std::string::npos) << Text(note);

    FWIN_Execute(note, FWIN_ACTION_CLEAR);
    EXPECT_EQ(Calls("FftiExecute"), 1);   // clearing does not run the free-form program
    EXPECT_EQ(Calls("FftisClearScreen"), 1);
    EXPECT_EQ(Text(note).find("Preferred"), std::string::npos);

    // Compared with a count taken just before the close, so terminations logged earlier in the
    // test do not matter.
    int ends = Calls("FftiTerminateInstance");
    EXPECT_EQ(WIN_Close(note), 1);
    EXPECT_EQ(Calls("FftiTerminateInstance"), ends + 1);
}

TEST_F(FreeFormWindow, ProgramAnswersAreToldAndTheWindowStillRefreshes) {
    void* note = OpenNote();
    ASSERT_NE(note, nullptr);
    struct Case { int answer; const char* text; };
    const Case cases[] = {
        {666, "Maximum length exceeded, 999 lines will be processed"},
        {-1, "An error has occurred. There may not be a FFTIProg specified."},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty journal; otherwise the alert of the first answer would
        // still be there while the second is counted.
        kit::ClearJournal();
        rlx::ScriptResult("FftiExecute", c.answer);
        FWIN_Execute(note, 4865);
        // The pattern has the opening quote but no closing one, so it matches the start of the
        // alert and tolerates further text after it.
        EXPECT_EQ(JournalCount(std::string("alert info \"") + c.text), 1) << c.answer;
    }
}

// Two ways to have no free-form window: VEND is loaded but its Win1 is of another class, and
// NOSUCH has no module at all. Both must give null without an alert and before a view instance is
// created.
TEST_F(FreeFormWindow, TableWithoutAFreeFormWindowOpensNothingSilently) {
    EXPECT_EQ(FWIN_Open("VEND", win_, "FIN", nullptr, 0), nullptr);
    EXPECT_EQ(FWIN_TranslateTableData("NOSUCH", win_, "FIN", 0), nullptr);
    EXPECT_EQ(JournalCount("alert"), 0);
    EXPECT_EQ(Calls("FftiCreateInstance"), 0);
}

TEST_F(FreeFormWindow, QuittingTheApplicationClosesItAndAClosedWindowIsNotReached) {
    void* note = OpenNote();
    ASSERT_NE(note, nullptr);
    // The notifier is reached through the window's root, so it is fetched while the window is
    // still open; it outlives the window and is used again after the close.
    DynArray* quit = CWIN_GetNotifier(WIN_GetRoot(note));
    ASSERT_NE(quit, nullptr);
    ASSERT_EQ(FreeFormWindows(), 1);
    int ends = Calls("FftiTerminateInstance");
    NFIER_Notify(quit, nullptr);
    EXPECT_EQ(Calls("FftiTerminateInstance"), ends + 1);   // closed: its view ended
    EXPECT_EQ(FreeFormWindows(), 0);
    // A client left registered by the closed window would be called here with a window that no
    // longer exists.
    NFIER_Notify(quit, nullptr);                // no client left for it (sanitizers watch)
}

}  // namespace
