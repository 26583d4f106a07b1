// Test helper: user ALICE signed on to application CLAIMS over a host database built from a SQL
// script, with a QUOR session open, as the attachment tests use it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"
#include "utilbox/prof.h"

namespace rlxtest {

struct ClaimsSession {
    _ProfileRec* profile = nullptr;
    RLXHANDLE rlx = nullptr;
    QUORSESSION session = nullptr;

    // Builds dir/host.db from the script and signs on; the user's INI file is dir/ALICE.INI.
    void Open(const std::string& dir, const std::string& sqlScript) {
        rlx::SetHostDatabasePath(os::JoinPath(dir, "host.db"));
        std::string sql;
        ASSERT_TRUE(os::ReadWholeFile(sqlScript, sql)) << sqlScript;
        rlx::RunHostScript(sql);
        rlx::SetPasswordHashIterations(1000);
        rlx::SetUserPassword("ALICE", "secret1");
        rlx::RunHostScript("INSERT INTO user_applications VALUES ('ALICE', 'CLAIMS');");
        std::string ini = os::JoinPath(dir, "ALICE.INI");
        ASSERT_TRUE(os::WriteWholeFile(ini, "[CLMSESS]\nCommunicationSession=CLMCOMM\n\n[CLMCOMM]\nINISection=CLMSRV\n"));
        ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
        ProfSetINIFile(profile, ini.c_str());
        ProfUpdateVar(profile, "CLMSRV", "SERVERUID", "ALICE");
        ProfUpdateVar(profile, "CLMSRV", "SERVERPWD", "secret1");
        ASSERT_EQ(RlxInitialize(&rlx, profile, nullptr), 0);
        ASSERT_EQ(RlxOpenQUORSession(rlx, &session, "CLMSESS", nullptr), 0);
    }

    void Close() {
        if (rlx) RlxTerminate(&rlx, nullptr);
        if (profile) ProfDestroyProfile(&profile);
        rlx::CloseHostDb();
    }
};

}  // namespace rlxtest
