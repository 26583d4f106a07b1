// A small desktop for unit tests: a host database from the demo host (with cheap password
// hashes), a profile over a user INI file, the transaction interface, and a main application
// window with a desktop record, without the program's sign-on.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"

class DeskFixture : public ::testing::Test {
protected:
    static constexpr const char* kIni =
        "[DESKTOP]\nApplications=FIN;WF\n\n"
        "[FIN]\nName=Financials\nModuleSuffix=F\nRLXSession=FINSESS\n\n"
        "[WF]\nName=Workflow\nModuleSuffix=W\nRLXSession=WFSESS\n\n"
        "[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n";

    void SetUp() override {
        kit::Reset();
        CWIN_Install();
        setenv("HL_PATH", HL_BINARY_DIR "/catalogues", 1);   // the message catalogues
        dir_ = os::MakeTempDirectory("wkres_test");
        ASSERT_FALSE(dir_.empty());
        char cwd[4096];
        oldCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "";
        ASSERT_EQ(chdir(dir_.c_str()), 0);   // "ERROR.LOG" and saved files land here
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        std::string sql;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/host.sql", sql));
        rlx::RunHostScript(sql);
        rlx::SetPasswordHashIterations(1000);
        rlx::SetUserPassword("DEMO", "demo1234");
        ini_ = os::JoinPath(dir_, "DEMO.INI");
        ASSERT_TRUE(os::WriteWholeFile(ini_, IniText()));
        ASSERT_EQ(ProfCreateProfile(&profile_), PROF_DONE);
        ProfSetINIFile(profile_, ini_.c_str());
        ASSERT_EQ(RlxInitialize(&rlx_, profile_, nullptr), 0);
        desktop_ = wkres::NewDesktopRec(profile_, rlx_);
        ASSERT_NE(desktop_, nullptr);
        S_CreateAppRecords(desktop_->applications, "FIN;WF");
        main_ = CWIN_Create();
        static_cast<CWinRec*>(main_)->desktop = desktop_;
        desktop_->mainWin = main_;
    }

    void TearDown() override {
        for (HlLstElt* e = desktop_ ? desktop_->applications->head : nullptr; e; e = e->next) {
            auto* app = static_cast<LogicalAppRec*>(e->data);
            if (app->quorSession) RlxCloseQUORSession(rlx_, &app->quorSession, nullptr);
        }
        wkres::FreeDesktopRec(desktop_, main_);   // destroys the profile too
        if (rlx_) RlxTerminate(&rlx_, nullptr);
        if (main_) RES_Destroy(main_);
        kit::Reset();
        rlx::CloseHostDb();
        rlx::ClearInjections();
        if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << oldCwd_;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    virtual std::string IniText() const { return kIni; }

    // A main window "MAIN.Win1" with a status bar, from a library compiled here, as the
    // desktop's main window (destroyed by the test).
    void* LoadMainWindow() {
        static constexpr const char* kMainRc = R"(module MAIN
window Win1 : CWin {
    WindowPanel Panel { }
    Panel STATUSBAR { TextEdit Message1 { } Button Messages { } TextEdit Message2 { } TextEdit Clock { } TextEdit Date { } }
}
colour MsgHighLight { rgb = (255, 255, 0) }
)";
        kitres::Library library;
        std::string error;
        EXPECT_TRUE(kitres::ParseScript(kMainRc, library, error)) << error;
        std::string lib = os::JoinPath(dir_, "MAIN.DAT");
        EXPECT_TRUE(os::WriteWholeFile(lib, kitres::WriteLibrary(library)));
        EXPECT_EQ(RES_LoadFile(lib.c_str()), 1);
        void* window = WIN_Load("MAIN", "Win1");
        static_cast<CWinRec*>(window)->desktop = desktop_;
        desktop_->mainWin = window;
        return window;
    }

    static std::string Read(const std::string& path) {
        std::string text;
        os::ReadWholeFile(path, text);
        return text;
    }

    // How many journal lines contain the text.
    static int JournalCount(const std::string& text) {
        int n = 0;
        for (const std::string& line : kit::Journal()) n += line.find(text) != std::string::npos;
        return n;
    }

    // Opens FIN's session as DEMO and gives it to the application.
    QUORSESSION ConnectFin() {
        ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "DEMO");
        ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "demo1234");
        QUORSESSION session = nullptr;
        EXPECT_EQ(RlxOpenQUORSession(rlx_, &session, "FINSESS", nullptr), 0);
        CWIN_AppSetQUORSession(main_, "FIN", session);
        return session;
    }

    std::string dir_, ini_, oldCwd_;
    _ProfileRec* profile_ = nullptr;
    RLXHANDLE rlx_ = nullptr;
    DesktopRec* desktop_ = nullptr;
    void* main_ = nullptr;
};
