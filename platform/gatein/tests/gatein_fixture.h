// The host, user and profile fixture of the GATEIN tests: user ALICE (password "secret1") with
// the applications FIN (host session FINSESS, server section FINSRV) and HR (front end).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/gatein/gatein.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"

// Gives every test its own temporary directory, holding the host database and ALICE.INI, with
// HL_PATH pointing at it. SetUp fills the host before it creates the profile, and empties the
// panel queue, the journal and the kit, which belong to the process and would otherwise carry
// answers and lines from one test into the next. TearDown closes the host database before it
// deletes the directory around it.
class GateinSignonTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("gatein-test");
        ASSERT_FALSE(dir_.empty());
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        rlx::SetPasswordHashIterations(1000);
        rlx::RunHostScript(
            "INSERT INTO applications VALUES ('FIN', 'Financials', 'FINSESS', 'HELP', 'ULMO', 0),"
            " ('HR', 'Personnel', 'HRSESS', 'HELP', 'ULMO', 1);");
        rlx::SetUserPassword("ALICE", "secret1");
        rlx::RunHostScript("INSERT INTO user_applications VALUES ('ALICE', 'FIN'), ('ALICE', 'HR');"
                           "UPDATE users SET email_user = 'alice' WHERE user_id = 'ALICE';");
        // The file links sections: FINSESS names FINCOMM, whose INISection names FINSRV, where
        // tests look for the server user id.
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "ALICE.INI"),
                                       "[FINSESS]\nCommunicationSession=FINCOMM\n[FINCOMM]\nINISection=FINSRV\n"));
        // The old value is copied before setenv, which may invalidate getenv's pointer; hadPath_
        // tells an unset variable from an empty one.
        const char* old = std::getenv("HL_PATH");
        oldPath_ = old ? old : "";
        hadPath_ = old != nullptr;
        setenv("HL_PATH", dir_.c_str(), 1);
        ASSERT_EQ(ProfCreateProfile(&profile_), PROF_DONE);
        gatein::ClearPanelScript();
        gatein::ClearJournal();
        kit::Reset();
    }
    void TearDown() override {
        kit::Reset();
        if (hadPath_)
            setenv("HL_PATH", oldPath_.c_str(), 1);
        else
            unsetenv("HL_PATH");
        ProfDestroyProfile(&profile_);
        rlx::CloseHostDb();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // A variable that is set but empty comes back as "", so it stays distinct from a missing one.
    std::string Value(const char* section, const char* variable) {
        char* value = nullptr;
        return ProfGetVarValue(profile_, section, variable, &value) == PROF_DONE && value ? value : "<none>";
    }
    std::string dir_, oldPath_;
    bool hadPath_ = false;
    _ProfileRec* profile_ = nullptr;
};

