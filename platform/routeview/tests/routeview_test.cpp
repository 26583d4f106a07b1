// ROUTEVIEW and its families against a small host of the test's own.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "platform/routeview/routeview.h"

class RouteviewHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("routeview-test");
        ASSERT_FALSE(dir_.empty());
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        rlx::SetPasswordHashIterations(1000);
        rlx::SetUserPassword("ALICE", "secret1");
        rlx::RunHostScript(
            "INSERT INTO applications VALUES ('FIN', 'Financials', 'FINSESS', 'HELP', 'ULMO', 0);"
            "INSERT INTO user_applications VALUES ('ALICE', 'FIN');"
            "INSERT INTO work_units VALUES ('INVAP00000002', 'APPR', '|||INV|AP|00000002|', 'OPEN', 'ALICE');"
            "INSERT INTO workflow_rows VALUES ('COMMENTS', '|||INV|AP|00000002|', '', 1, 5, 'TEXT', 'Please check');"
            "INSERT INTO attachments VALUES ('D', '|||INV|AP|00000002|', 1, 'scan.pdf', 1),"
            " ('D', '|||INV|AP|00000002|', 2, 'memo.txt', 1), ('D', '|||INV|AP|00000002|', 3, 'draft.txt', 0);");
        ini_ = os::JoinPath(dir_, "ALICE.INI");
        ASSERT_TRUE(os::WriteWholeFile(ini_, "[FINSESS]\nCommunicationSession=FINCOMM\n[FINCOMM]\nINISection=FINSRV\n"
                                             "[WORKFLOW]\nInboxPollSeconds=120\n"));
        ASSERT_EQ(ProfCreateProfile(&profile_), PROF_DONE);
        ProfSetINIFile(profile_, ini_.c_str());
        ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "ALICE");
        ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "secret1");
        ASSERT_EQ(RlxInitialize(&rlx_, profile_, nullptr), 0);
        ASSERT_EQ(RlxOpenQUORSession(rlx_, &session_, "FINSESS", nullptr), 0);
        routeview::ClearJournal();
    }
    void TearDown() override {
        RlxTerminate(&rlx_, nullptr);
        ProfDestroyProfile(&profile_);
        rlx::CloseHostDb();
    }
    std::string DocKey(const char* number) {
        std::string key(RLX_DOCKEY_SIZE, '\0');
        std::memcpy(&key[17], "INV", 3);
        std::memcpy(&key[22], "AP", 2);
        std::memcpy(&key[27], number, std::strlen(number));
        return key;
    }
    std::string dir_, ini_;
    _ProfileRec* profile_ = nullptr;
    RLXHANDLE rlx_ = nullptr;
    QUORSESSION session_ = nullptr;
};

TEST_F(RouteviewHostTest, WorkflowInformationLivesFromInitToTerminate) {
    ROUTEVIEWAPPINFO app = ROUTEVIEW_InitAppInfo(ini_.c_str(), "fin");
    EXPECT_NE(app, nullptr);
    EXPECT_EQ(ROUTEVIEW_InitAppInfo(ini_.c_str(), "NOSUCH"), nullptr);
    ROUTEVIEW_TerminateAppInfo(app);

    int mainWindow = 0;
    ROUTEVIEWGLOBALINFO never = nullptr;
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &never);   // never made: accepted
    ROUTEVIEWGLOBALINFO global = ROUTEVIEW_InitGlobalInfo(&mainWindow, ini_.c_str());
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(ROUTEVIEW_GetInboxWindow(&mainWindow), nullptr);
    std::string saved = os::JoinPath(dir_, "SAVED.INI");
    ASSERT_TRUE(os::WriteWholeFile(saved, "[DESKTOP]\nDefaultWin=\n"));
    EXPECT_EQ(ROUTEVIEW_SaveWFValues(&mainWindow, saved.c_str()), 0);
    std::string text;
    ASSERT_TRUE(os::ReadWholeFile(saved, text));
    EXPECT_NE(text.find("InboxPollSeconds"), std::string::npos);
    EXPECT_NE(text.find("120"), std::string::npos);
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &global);
    EXPECT_EQ(global, nullptr);
}

TEST_F(RouteviewHostTest, AttachmentsAreCountedAndUnsavedOnesRemoved) {
    ATTCHHANDLE service = ATTCH_Init(profile_, session_, "FIN");
    ASSERT_NE(service, nullptr);
    std::string key = DocKey("00000002");
    ATTCHARRAY docs = ATTCH_CreateAttchArray(service, "D", key.c_str());
    EXPECT_EQ(ATTCH_GetNumDocAttach(docs), 2);
    EXPECT_EQ(ATTCH_GetNumTranAttach(docs), -1);   // not a transaction's array
    EXPECT_EQ(ATTCH_DeleteUnsavedAttachments(docs, "D"), 0);
    rlx::Statement st(rlx::HostDb(), "SELECT COUNT(*) FROM attachments");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 2);
    EXPECT_EQ(ATTCH_GetNumDocAttach(nullptr), -1);
    ATTCH_DestroyAttchArray(docs);
    ATTCH_Terminate(service);
    EXPECT_EQ(ATTCH_Init(profile_, nullptr, "FIN"), nullptr);
}

TEST_F(RouteviewHostTest, CommentsAndWorkUnitStatusComeFromTheHost) {
    EXPECT_EQ(HLWFC_DoWFlowCommentsExist(session_, DocKey("00000002").c_str()), 1);
    EXPECT_EQ(HLWFC_DoWFlowCommentsExist(session_, DocKey("00000001").c_str()), 0);
    EXPECT_EQ(GLIM_ShowWorkUnitStatus(DocKey("00000002").c_str(), session_, "SUSF", "        INV AP  00000002    "), 0);
    EXPECT_NE(GLIM_ShowWorkUnitStatus(DocKey("00000001").c_str(), session_, "SUSF", "INVAP00000001"), 0);
    auto journal = routeview::Journal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0], "work unit INVAP00000002 (SUSF): category APPR, status OPEN, assigned to ALICE");
}
