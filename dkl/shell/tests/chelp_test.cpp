// Desktop help: the help file is chosen by the application's custom module suffix, then its module
// suffix, then none, whichever directory holds it; the auto-update library brings the file into
// the local product tree first; contents and field help open the file in the main window's help
// window and show the field's topic, or say that there is none.
#include "dkl/shell/chelp.h"

#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/wkres_access.h"

namespace {

class DesktopHelp : public DeskFixture {
protected:
    std::string IniText() const override {
        return "[DESKTOP]\nApplications=FIN\n\n[FIN]\nName=Financials\nModuleSuffix=F\nCustomModuleSuffix=C\n"
               "RLXSession=FINSESS\n\n[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n";
    }
    void SetUp() override {
        DeskFixture::SetUp();
        S_ReloadApplications(desktop_);  // FIN with its module suffixes
        first_ = os::JoinPath(dir_, "first");
        second_ = os::JoinPath(dir_, "second");
        os::MakeDirectories(first_);
        os::MakeDirectories(second_);
        setenv("HL_PATH", (first_ + ";" + second_).c_str(), 1);
        unsetenv("HL_CACHE");
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        std::free(CWIN_GetHelpFileExt(win_));
        CWIN_SetHelpFileExt(win_, strdup("HLP"));
    }
    void TearDown() override {
        CHELP_TerminateHelpWinWgt(win_);
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        unsetenv("HL_CACHE");
        DeskFixture::TearDown();
    }
    // A window of the module, of application FIN, made the last active window.
    void* AppWindow(const char* module) {
        kitres::Library library;
        std::string error, script = std::string("module ") + module + "\nwindow Win1 : CWin { TextEdit Name { } }\n";
        EXPECT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string lib = os::JoinPath(dir_, std::string(module) + ".DAT");
        EXPECT_TRUE(os::WriteWholeFile(lib, kitres::WriteLibrary(library)));
        EXPECT_EQ(RES_LoadFile(lib.c_str()), 1);
        void* w = WIN_Load(module, "Win1");
        static_cast<CWinRec*>(w)->desktop = desktop_;
        static_cast<CWinRec*>(w)->app = S_FindApp(win_, "FIN");
        WIN_Init(w);
        CWIN_SetLastActiveWin(w);
        return w;
    }
    std::string first_, second_;
    void* win_ = nullptr;
};

TEST_F(DesktopHelp, TheFileIsChosenBySuffixWhicheverDirectoryHoldsIt) {
    os::WriteWholeFile(os::JoinPath(first_, "VEND.HLP"), "[A]\nplain\n");
    os::WriteWholeFile(os::JoinPath(second_, "VENDF.HLP"), "[A]\nsuffix\n");
    os::WriteWholeFile(os::JoinPath(second_, "VENDC.HLP"), "[A]\ncustom\n");
    // Without a last active window only the plain name is tried.
    EXPECT_EQ(os::JoinPath(first_, "VEND.HLP"), S_LocateHelpFile("VEND", win_));
    void* w = AppWindow("VENDMOD");
    struct Case {
        const char* remove;
        std::string expected;
    } cases[] = {
        {nullptr, os::JoinPath(second_, "VENDC.HLP")},
        {"VENDC.HLP", os::JoinPath(second_, "VENDF.HLP")},
        {"VENDF.HLP", os::JoinPath(first_, "VEND.HLP")},
    };
    for (const Case& c : cases) {
        if (c.remove) os::RemoveFile(os::JoinPath(second_, c.remove));
        EXPECT_EQ(c.expected, S_LocateHelpFile("VEND", win_)) << (c.remove ? c.remove : "all present");
    }
    os::RemoveFile(os::JoinPath(first_, "VEND.HLP"));
    kit::AnswerNextAlert(ALRTW_OK);
    EXPECT_EQ("", S_LocateHelpFile("VEND", win_));
    EXPECT_EQ(1, JournalCount("[VEND.HLP] Cannot locate help file."));
    RES_Destroy(w);
}

TEST_F(DesktopHelp, FieldHelpShowsTheTopicOfAFileTheUpdateBroughtIn) {
    // The network tree holds the help file; the local product tree gets it before it is used.
    std::string remote = os::JoinPath(dir_, "remote"), local = os::JoinPath(dir_, "local");
    os::MakeDirectories(os::JoinPath(remote, "SYSTEM/HELP"));
    os::MakeDirectories(os::JoinPath(local, "SYSTEM/HELP"));
    os::WriteWholeFile(os::JoinPath(remote, "SYSTEM/HELP/SUSF.HLP"), "[Name]\nThe vendor's name.\n");
    setenv("HL_CACHE", "YES", 1);
    setenv("HL_LHOME", local.c_str(), 1);
    setenv("HL_RHOME", remote.c_str(), 1);
    void* w = AppWindow("SUSFX");
    kit::ClearJournal();
    CHELP_QueryFieldHelp(PANEL_FindObject(w, "Name"));
    EXPECT_TRUE(os::FileExists(os::JoinPath(local, "SYSTEM/HELP/SUSF.HLP")));
    EXPECT_EQ(1, JournalCount("help SUSF.HLP \"Name\""));
    void* help = CWIN_GetQuorHelpWinWgt(CWIN_GetMainWin(w));
    ASSERT_NE(help, nullptr);
    EXPECT_STREQ("HALCYON Desktop Help - SUSF", WIN_GetTitle(help));
    // A field the file has no topic for: the status bar says so.
    os::WriteWholeFile(os::JoinPath(local, "SYSTEM/HELP/SUSF.HLP"), "[Other]\n");
    unsetenv("HL_CACHE");
    CHELP_QueryFieldHelp(PANEL_FindObject(w, "Name"));
    EXPECT_STREQ("Field level help is not available", TED_GetText(STBAR_GetMsg1TEd()));
    // A window of no help kind.
    void* other = AppWindow("OTHERMOD");
    kit::AnswerNextAlert(ALRTW_OK);
    CHELP_QueryWindowHelp(other);
    EXPECT_EQ(1, JournalCount("A field must be chosen before a 'field level help' query."));
    // Contents of a named file with its title.
    os::WriteWholeFile(os::JoinPath(first_, "GUIDE.HLP"), "[Contents]\n");
    EXPECT_EQ(1, CHELP_QueryContentsHelpFromMBar(w, "GUIDE", "Guide"));
    EXPECT_STREQ("Guide", WIN_GetTitle(help));
    EXPECT_EQ(1, CHELP_TerminateHelpWinWgt(CWIN_GetMainWin(w)));
    EXPECT_EQ(0, CHELP_TerminateHelpWinWgt(CWIN_GetMainWin(w)));
    RES_Destroy(other);
    RES_Destroy(w);
}

}  // namespace
