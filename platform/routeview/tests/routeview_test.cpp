// ROUTEVIEW and its families against a small host of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <map>

#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "platform/routeview/claimant.h"
#include "platform/routeview/routeview.h"
#include "utilbox/mslog.h"
#include "platform/mail/store/mailstore.h"
#include "platform/os/utf8.h"

// The desktop profile the mail session takes its mail user from (the program's own in a desktop).
_ProfileRec* g_desktopProfile = nullptr;
// The window is ignored. A test that starts a mail session points g_desktopProfile at the
// fixture's profile first and resets it to null at its end, because TearDown destroys that
// profile.
_ProfileRec* CWIN_GetProfile(void*) { return g_desktopProfile; }

// Gives each test a host database, INI file, profile and open session in a temporary directory of
// its own. The seeded host holds one open work unit assigned to ALICE, one comment and three
// attachments for document 00000002. Document 00000001 is absent, so the tests use it for failed
// lookups.
class RouteviewHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("routeview-test");
        ASSERT_FALSE(dir_.empty());
        // The path comes first, because the password and the script that follow are written to the
        // host database and must land in this test's own.
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        // Set before the password is stored, so that its hash is made with this count.
        rlx::SetPasswordHashIterations(1000);
        rlx::SetUserPassword("ALICE", "secret1");
        // The last attachment column separates saved rows (1) from unsaved ones (0): scan.pdf and
        // memo.txt are saved, draft.txt is not.
        rlx::RunHostScript(
            "INSERT INTO applications VALUES ('FIN', 'Financials', 'FINSESS', 'HELP', 'ULMO', 0);"
            "INSERT INTO user_applications VALUES ('ALICE', 'FIN');"
            "INSERT INTO work_units VALUES ('INVAP00000002', 'APPR', '|||INV|AP|00000002|', 'OPEN', 'ALICE');"
            "INSERT INTO workflow_rows VALUES ('COMMENTS', '|||INV|AP|00000002|', '', 1, 5, 'TEXT', 'Please check');"
            "INSERT INTO attachments VALUES ('D', '|||INV|AP|00000002|', 1, 'scan.pdf', 1),"
            " ('D', '|||INV|AP|00000002|', 2, 'memo.txt', 1), ('D', '|||INV|AP|00000002|', 3, 'draft.txt', 0);");
        ini_ = os::JoinPath(dir_, "ALICE.INI");
        // The sections form a chain: FINSESS names FINCOMM, which names FINSRV, the section that
        // receives the user and password below. The WORKFLOW entries are what
        // ROUTEVIEW_InitGlobalInfo later takes in.
        ASSERT_TRUE(os::WriteWholeFile(ini_, "[FINSESS]\nCommunicationSession=FINCOMM\n[FINCOMM]\nINISection=FINSRV\n"
                                             "[WORKFLOW]\nInboxPollSeconds=120\nEmailProtocol=MAPI\nEmailPostOffice=PO1\n"));
        ASSERT_EQ(ProfCreateProfile(&profile_), PROF_DONE);
        ProfSetINIFile(profile_, ini_.c_str());
        // User and password must match the ones stored in the host above and be in the profile
        // before the session is opened.
        ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "ALICE");
        ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "secret1");
        ASSERT_EQ(RlxInitialize(&rlx_, profile_, nullptr), 0);
        ASSERT_EQ(RlxOpenQUORSession(rlx_, &session_, "FINSESS", nullptr), 0);
        // Cleared last, so that a test can count journal entries exactly without those of the
        // set-up.
        routeview::ClearJournal();
    }
    void TearDown() override {
        RlxTerminate(&rlx_, nullptr);
        ProfDestroyProfile(&profile_);
        // The database is closed before its directory is removed. The error_code form of
        // remove_all reports a failure without throwing, so clean-up cannot end the test run.
        rlx::CloseHostDb();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Builds a document key of fixed size, filled with zero bytes. INV goes to offset 17, AP to 22
    // and the number to 27; "00000002" then matches the host's '|||INV|AP|00000002|', the zero
    // bytes before INV giving its three empty leading parts. The number must fit between offset 27
    // and the end, as its length is not checked.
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
    // The host holds the application as 'FIN', so this also shows that the lookup ignores case.
    ROUTEVIEWAPPINFO app = ROUTEVIEW_InitAppInfo(ini_.c_str(), "fin");
    EXPECT_NE(app, nullptr);
    EXPECT_EQ(ROUTEVIEW_InitAppInfo(ini_.c_str(), "NOSUCH"), nullptr);
    ROUTEVIEW_TerminateAppInfo(app);

    // Only the address of this variable is passed on, as the window that the workflow record
    // belongs to; its value plays no part.
    int mainWindow = 0;
    ROUTEVIEWGLOBALINFO never = nullptr;
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &never);   // never made: accepted
    ROUTEVIEWGLOBALINFO global = ROUTEVIEW_InitGlobalInfo(&mainWindow, ini_.c_str());
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(ROUTEVIEW_GetInboxWindow(&mainWindow), nullptr);
    std::string saved = os::JoinPath(dir_, "SAVED.INI");
    // The target starts without workflow settings, so InboxPollSeconds and 120 can only reach it
    // from the record that was loaded from ini_.
    ASSERT_TRUE(os::WriteWholeFile(saved, "[DESKTOP]\nDefaultWin=\n"));
    EXPECT_EQ(ROUTEVIEW_SaveWFValues(&mainWindow, saved.c_str()), 0);
    std::string text;
    ASSERT_TRUE(os::ReadWholeFile(saved, text));
    EXPECT_NE(text.find("InboxPollSeconds"), std::string::npos);
    EXPECT_NE(text.find("120"), std::string::npos);
    // The call takes the variable's address because it sets the caller's handle to null as well as
    // ending the record.
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &global);
    EXPECT_EQ(global, nullptr);
}

TEST_F(RouteviewHostTest, AttachmentsAreCountedAndUnsavedOnesRemoved) {
    ATTCHHANDLE service = ATTCH_Init(profile_, session_, "FIN");
    ASSERT_NE(service, nullptr);
    std::string key = DocKey("00000002");
    ATTCHARRAY docs = ATTCH_CreateAttchArray(service, "D", key.c_str());
    // Two of the three seeded rows are saved; draft.txt is not counted.
    EXPECT_EQ(ATTCH_GetNumDocAttach(docs), 2);
    EXPECT_EQ(ATTCH_GetNumTranAttach(docs), -1);   // not a transaction's array
    EXPECT_EQ(ATTCH_DeleteUnsavedAttachments(docs, "D"), 0);
    // Counting in the host itself shows that only the unsaved row was deleted: three rows before,
    // two after.
    rlx::Statement st(rlx::HostDb(), "SELECT COUNT(*) FROM attachments");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 2);
    EXPECT_EQ(ATTCH_GetNumDocAttach(nullptr), -1);
    ATTCH_DestroyAttchArray(docs);
    ATTCH_Terminate(service);
    // Without a session no service is made, and the caller gets null.
    EXPECT_EQ(ATTCH_Init(profile_, nullptr, "FIN"), nullptr);
}

TEST_F(RouteviewHostTest, CommentsAndWorkUnitStatusComeFromTheHost) {
    EXPECT_EQ(HLWFC_DoWFlowCommentsExist(session_, DocKey("00000002").c_str()), 1);
    EXPECT_EQ(HLWFC_DoWFlowCommentsExist(session_, DocKey("00000001").c_str()), 0);
    // The category passed in is SUSF while the host stores APPR; the journal line checked below
    // shows both, the passed one in parentheses.
    EXPECT_EQ(GLIM_ShowWorkUnitStatus(DocKey("00000002").c_str(), session_, "SUSF", "        INV AP  00000002    "), 0);
    EXPECT_NE(GLIM_ShowWorkUnitStatus(DocKey("00000001").c_str(), session_, "SUSF", "INVAP00000001"), 0);
    auto journal = routeview::Journal();
    // Exactly one entry: the failed lookup of document 00000001 journals nothing.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0], "work unit INVAP00000002 (SUSF): category APPR, status OPEN, assigned to ALICE");
}

TEST_F(RouteviewHostTest, EachWorkflowRecordIsFreedOnlyByItsOwnTermination) {
    int mainWindow = 0;
    ROUTEVIEWGLOBALINFO first = ROUTEVIEW_InitGlobalInfo(&mainWindow, ini_.c_str());
    ROUTEVIEWGLOBALINFO second = ROUTEVIEW_InitGlobalInfo(&mainWindow, ini_.c_str());   // a second start
    // Terminating through second clears only that variable, so copy keeps the address of a record
    // that is gone. Termination must recognise this without reading the record.
    ROUTEVIEWGLOBALINFO copy = second;
    ASSERT_NE(first, second);
    // The older record is ended while the newer one exists, so a second start must not have
    // replaced or freed it.
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &first);    // the first caller's record is still valid
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &second);
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &copy);     // already freed: left alone
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &first);    // cleared variable: nothing left to free
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(ROUTEVIEW_SaveWFValues(&mainWindow, ini_.c_str()), 0);   // nothing to save
}

TEST_F(RouteviewHostTest, MailSettingsAndNotificationsFollowTheMailSession) {
    int mainWindow = 0;
    // No record exists for this window yet, so there is neither protocol information nor a mail
    // session to start.
    EXPECT_EQ(ROUTEVIEW_GetEmailProtocolInfo(&mainWindow), 0);
    EXPECT_EQ(PSTTI_InitializeMailSession(&mainWindow), 0);
    ROUTEVIEWGLOBALINFO global = ROUTEVIEW_InitGlobalInfo(&mainWindow, ini_.c_str());
    // Attribute 0 is the protocol, 1 the post office and 2 the in-box name. The INI file gives no
    // in-box name, which reads as empty text and not as null.
    EXPECT_STREQ(ROUTEVIEW_GetEmailAttribute(&mainWindow, 0), "MAPI");
    EXPECT_STREQ(ROUTEVIEW_GetEmailAttribute(&mainWindow, 1), "PO1");
    EXPECT_STREQ(ROUTEVIEW_GetEmailAttribute(&mainWindow, 2), "");
    ROUTEVIEW_SetEmailAttribute(&mainWindow, "INBOX1", 2);
    EXPECT_EQ(ROUTEVIEW_GetEmailProtocolInfo(&mainWindow), 1);

    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), -1);   // no mail session
    // The mail user of the desktop's profile logs on to the local mail store through PSTMAPI.
    std::string store = os::JoinPath(dir_, "store");
    // Both mailboxes are needed: relay logs on and sends, while ALICE receives mail for the seeded
    // unit.
    ASSERT_TRUE(mailstore::Store(store).AddUser("relay", "Relay", "mail1"));
    ASSERT_TRUE(mailstore::Store(store).AddUser("ALICE", "Alice", "alice1"));
    // The environment belongs to the whole process, so the variable is removed again before the
    // test ends; otherwise later tests would inherit this store.
    setenv("HL_MAPI_STORE", store.c_str(), 1);
    ProfUpdateVar(profile_, "WORKFLOW", "EmailUserID", "relay");
    ProfUpdateVar(profile_, "WORKFLOW", "EmailPassword", "wrong");
    g_desktopProfile = profile_;
    // With a null buffer getcwd allocates the path itself, which is why it is freed below. The
    // directory is changed only around the refused logon, so that ERROR.LOG lands in dir_ and is
    // removed by TearDown.
    char* home = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.c_str()), 0);   // the mail library reports a refused logon in "ERROR.LOG" here
    EXPECT_EQ(PSTTI_InitializeMailSession(&mainWindow), 0);   // refused logon
    EXPECT_EQ(chdir(home), 0);
    std::free(home);
    ProfUpdateVar(profile_, "WORKFLOW", "EmailPassword", "mail1");
    int session = PSTTI_InitializeMailSession(&mainWindow);
    ASSERT_NE(session, 0);
    EXPECT_EQ(PSTTI_InitializeMailSession(&mainWindow), session);   // one session per desktop
    // Polling needs the session to be handed over here; the earlier poll without one gave -1.
    ROUTEVIEW_SetEmailProtocolInfo(&mainWindow, session);
    // The result is the number of units mailed in this poll: the one seeded unit, assigned to
    // ALICE.
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 1);
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 22, "alice", 10, 0), 0);   // mailed already
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 1, 21, nullptr, 10, 0), 0);   // not the unit's application
    // A unit for a worker without a mailbox: the failure goes to the server's log once, though the
    // unit is tried at every poll.
    std::string log = os::JoinPath(dir_, "RELAYD.LOG");
    MSSetLogFile(log.c_str());
    rlx::RunHostScript("INSERT INTO work_units VALUES ('INVAP00000009', 'APPR', '|||INV|AP|00000009|', 'OPEN', 'BOB');");
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 22, "BOB", 10, 0), 0);
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 0);
    MSSetLogFile("");
    std::vector<std::string> logLines;
    os::ReadLines(log, logLines);
    // Two polls met BOB's unit, yet the log holds a single line.
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("Work unit INVAP00000009 could not be mailed to BOB"), std::string::npos) << logLines[0];
    ASSERT_TRUE(mailstore::Store(store).AddUser("BOB", "Bob", "bob1"));   // and once BOB has a mailbox, it goes out
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 1);
    EXPECT_EQ(mailstore::Store(store).MessageIds("BOB").size(), 1u);
    // Given to another worker, a unit is news again.
    rlx::RunHostScript("UPDATE work_units SET assigned_to = 'ALICE' WHERE work_unit = 'INVAP00000009';");
    // BOB was already told of this unit, but that notice does not count for ALICE: notices are
    // held per unit and worker.
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 1);
    // A worker whose id is longer in bytes than the subject's worker column: the column takes
    // whole characters, so the subject stays readable text.
    ASSERT_TRUE(mailstore::Store(store).AddUser("A\u00C4\u00D6\u00DC\u00C9", "Wide", "wide1"));
    // In UTF-8 this id takes 9 bytes: one for A and two for each of the four accented letters.
    rlx::RunHostScript("INSERT INTO work_units VALUES ('INVAP00000010', 'APPR', '|||INV|AP|00000010|', 'OPEN', "
                       "'A\u00C4\u00D6\u00DC\u00C9');");
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 1);
    std::vector<std::string> wide = mailstore::Store(store).MessageIds("A\u00C4\u00D6\u00DC\u00C9");
    ASSERT_EQ(wide.size(), 1u);
    mailstore::Message wideMail;
    ASSERT_TRUE(mailstore::Store(store).Read("A\u00C4\u00D6\u00DC\u00C9", wide[0], wideMail));
    // Cutting the id after 8 bytes would leave half of its last letter, and the cleaned subject
    // would then differ from the original. The next check asks for at least A and the first three
    // accented letters, 7 bytes.
    EXPECT_EQ(os::Utf8Clean(wideMail.subject), wideMail.subject);
    EXPECT_NE(wideMail.subject.find("A\u00C4\u00D6\u00DC"), std::string::npos) << wideMail.subject;
    PSTTI_TerminateMailSession(&mainWindow);
    // The workflow record still exists here; ending the mail session alone is enough to make
    // polling fail with -1.
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), -1);
    g_desktopProfile = nullptr;
    unsetenv("HL_MAPI_STORE");
    std::vector<std::string> ids = mailstore::Store(store).MessageIds("ALICE");
    // One message is for the seeded unit and one for INVAP00000009 after it passed from BOB to
    // ALICE. The first id is the seeded unit's.
    ASSERT_EQ(ids.size(), 2u);
    mailstore::Message mail;
    ASSERT_TRUE(mailstore::Store(store).Read("ALICE", ids[0], mail));
    EXPECT_EQ(mail.subject.rfind("HLMAIL:*", 0), 0u) << mail.subject;
    EXPECT_NE(mail.subject.find("INVAP00000002"), std::string::npos) << mail.subject;
    EXPECT_EQ(mail.senderAddress, "relay");
    EXPECT_NE(mail.body.find("is waiting for ALICE"), std::string::npos) << mail.body;

    std::string saved = os::JoinPath(dir_, "SAVED.INI");
    ASSERT_TRUE(os::WriteWholeFile(saved, "[WORKFLOW]\n"));
    EXPECT_EQ(ROUTEVIEW_SaveWFValues(&mainWindow, saved.c_str()), 0);
    std::string text;
    ASSERT_TRUE(os::ReadWholeFile(saved, text));
    // INBOX1 was never in an INI file, only set through ROUTEVIEW_SetEmailAttribute, so saving
    // must write the record's current values and not those first loaded.
    EXPECT_NE(text.find("EmailInboxName = INBOX1"), std::string::npos) << text;
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &global);
}

// Claims left "sending" by passes that were stopped: one whose message reached the in-box is
// finished without a second mail, one whose message never arrived is mailed, one whose process id
// another process holds now (ids are handed out again) is mailed, and one of a pass still running
// is left to it, which the server's log says once.
TEST_F(RouteviewHostTest, ClaimsOfStoppedPassesAreSettled) {
    pid_t child = fork();
    // The child leaves through _exit, so it does not run the test program's exit handlers or flush
    // its copied output buffers.
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Waiting also removes the child's entry from the process table. Until then its id would still
    // count as an existing process.
    waitpid(child, nullptr, 0);   // a pass that was stopped
    // The parent outlives this test, so its id can stand for a pass that is still running.
    pid_t parent = getppid();
    std::string mark = routeview::ProcessMark(parent);
    ASSERT_FALSE(mark.empty());
    // A claim begins with the process id, followed by the process mark where one is given. With
    // parent 500 and mark 77, the running claim starts "500-77" and the stranger's "500-177": same
    // id, different process.
    std::string dead = std::to_string(child), running = std::to_string(parent) + "-" + mark;
    // The same id, started at another time: a stranger that got the stopped pass's id.
    std::string stranger = std::to_string(parent) + "-1" + mark;
    // The four claims are one for each case: 2 arrived, 3 lost, 4 still busy, 5 with a reused
    // process id. Unit 2 itself comes from SetUp.
    rlx::RunHostScript(
        "INSERT INTO work_units VALUES ('INVAP00000003', 'APPR', '|||INV|AP|00000003|', 'OPEN', 'ALICE'),"
        " ('INVAP00000004', 'APPR', '|||INV|AP|00000004|', 'OPEN', 'ALICE'),"
        " ('INVAP00000005', 'APPR', '|||INV|AP|00000005|', 'OPEN', 'ALICE');"
        "INSERT INTO work_unit_notices VALUES ('INVAP00000002', 'ALICE', 'sending', '" + dead + "-arrived'),"
        " ('INVAP00000003', 'ALICE', 'sending', '" + dead + "-lost'), ('INVAP00000004', 'ALICE', 'sending', '" +
        running + "-busy'), ('INVAP00000005', 'ALICE', 'sending', '" + stranger + "-reused');");
    std::string store = os::JoinPath(dir_, "store");
    ASSERT_TRUE(mailstore::Store(store).AddUser("relay", "Relay", "mail1"));
    ASSERT_TRUE(mailstore::Store(store).AddUser("ALICE", "Alice", "alice1"));
    // Delivered straight to the store, as if the stopped pass had got that far. The body ends with
    // the same claim text as the notice row of unit 2, which ties the message to that claim.
    mailstore::Message arrived;
    arrived.hasBody = true;
    arrived.body = "Work unit INVAP00000002 (APPR) of FIN is waiting for ALICE. Reference " + dead + "-arrived.";
    ASSERT_TRUE(mailstore::Store(store).Deliver("ALICE", arrived));
    setenv("HL_MAPI_STORE", store.c_str(), 1);
    std::string log = os::JoinPath(dir_, "RELAYD.LOG");
    MSSetLogFile(log.c_str());
    ProfUpdateVar(profile_, "WORKFLOW", "EmailUserID", "relay");
    ProfUpdateVar(profile_, "WORKFLOW", "EmailPassword", "mail1");
    g_desktopProfile = profile_;
    int mainWindow = 0;
    ROUTEVIEWGLOBALINFO global = ROUTEVIEW_InitGlobalInfo(&mainWindow, ini_.c_str());
    ASSERT_NE(PSTTI_InitializeMailSession(&mainWindow), 0);
    // Units 3 and 5 are mailed. Unit 2 is finished without mail and so not counted, and unit 4 is
    // left to its owner.
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 2);
    // Nothing is left to send, and the busy claim is met a second time, which the log count below
    // relies on.
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 0);
    PSTTI_TerminateMailSession(&mainWindow);
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &global);
    g_desktopProfile = nullptr;
    unsetenv("HL_MAPI_STORE");
    MSSetLogFile("");

    std::vector<std::string> ids = mailstore::Store(store).MessageIds("ALICE");
    ASSERT_EQ(ids.size(), 3u);
    std::string bodies;
    // Starts at 1 because the first message is the one the test delivered itself. The bodies are
    // joined so that the order in which units 3 and 5 were mailed does not matter.
    for (size_t i = 1; i < ids.size(); ++i) {
        mailstore::Message mailed;
        ASSERT_TRUE(mailstore::Store(store).Read("ALICE", ids[i], mailed));
        bodies += mailed.body + "\n";
    }
    EXPECT_NE(bodies.find("Work unit INVAP00000003 "), std::string::npos) << bodies;
    EXPECT_NE(bodies.find("Work unit INVAP00000005 "), std::string::npos) << bodies;
    std::map<std::string, std::string> states;
    rlx::Statement st(rlx::HostDb(), "SELECT work_unit, state FROM work_unit_notices");
    while (st.Step()) states[st.Text(0)] = st.Text(1);
    // The whole map is compared, so an extra or missing notice fails as well as a wrong state.
    // Unit 4 must keep "sending", since its pass has not finished.
    EXPECT_EQ(states, (std::map<std::string, std::string>{{"INVAP00000002", "sent"},
                                                          {"INVAP00000003", "sent"},
                                                          {"INVAP00000004", "sending"},
                                                          {"INVAP00000005", "sent"}}));
    std::vector<std::string> lines;
    ASSERT_TRUE(os::ReadLines(log, lines));
    // Only lines about unit 4 and its owner's process id are counted, so other log lines do not
    // disturb the check.
    int held = 0;
    for (const std::string& line : lines)
        if (line.find("Work unit INVAP00000004 is being mailed to ALICE by the message server process " +
                      std::to_string(parent)) != std::string::npos)
            ++held;
    EXPECT_EQ(held, 1) << log;
}

// A claim the host refuses to write (a full disk): the unit is not mailed, the server's log says so
// once however many polls meet it, and the unit goes out once the host takes its claim.
TEST_F(RouteviewHostTest, AClaimTheHostCannotWriteIsLoggedOnce) {
    std::string store = os::JoinPath(dir_, "store");
    ASSERT_TRUE(mailstore::Store(store).AddUser("relay", "Relay", "mail1"));
    ASSERT_TRUE(mailstore::Store(store).AddUser("ALICE", "Alice", "alice1"));
    setenv("HL_MAPI_STORE", store.c_str(), 1);
    ProfUpdateVar(profile_, "WORKFLOW", "EmailUserID", "relay");
    ProfUpdateVar(profile_, "WORKFLOW", "EmailPassword", "mail1");
    g_desktopProfile = profile_;
    int mainWindow = 0;
    ROUTEVIEWGLOBALINFO global = ROUTEVIEW_InitGlobalInfo(&mainWindow, ini_.c_str());
    ASSERT_NE(PSTTI_InitializeMailSession(&mainWindow), 0);
    std::string log = os::JoinPath(dir_, "RELAYD.LOG");
    // The log is set only after the mail session has started, so that it collects what the polls
    // write.
    MSSetLogFile(log.c_str());
    // RAISE(ABORT) makes each insert of a claim fail with this text. A temporary trigger exists
    // only on the connection that created it, so the polls must write their claims through that
    // same connection to meet it.
    rlx::RunHostScript("CREATE TEMP TRIGGER refuse_claims BEFORE INSERT ON main.work_unit_notices "
                       "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 0);
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 0);
    rlx::RunHostScript("DROP TRIGGER refuse_claims;");
    // The refused polls left no claim behind, so the unit is still new and is mailed now.
    EXPECT_EQ(PSTTI_GetNotifications(&mainWindow, 0, 21, nullptr, 10, 0), 1);
    MSSetLogFile("");
    PSTTI_TerminateMailSession(&mainWindow);
    ROUTEVIEW_TerminateGlobalInfo(&mainWindow, &global);
    g_desktopProfile = nullptr;
    unsetenv("HL_MAPI_STORE");

    std::vector<std::string> lines;
    os::ReadLines(log, lines);
    // One line for three polls: the second refusal is not repeated and the successful poll adds
    // nothing.
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("|ERROR||Work unit INVAP00000002 could not be claimed for ALICE (host query: database or disk "
                            "is full); it is tried again at the next poll."),
              std::string::npos)
        << lines[0];
    // A single message proves that nothing was mailed while the claim was refused; mailing without
    // a claim would give more.
    EXPECT_EQ(mailstore::Store(store).MessageIds("ALICE").size(), 1u);
}

namespace {
// Handlers are kept by index so that the test can call them as a navigator would.
std::map<int, HLNAV_TreeHandler> g_treeHandlers;
// Counts over the whole run and is not reset between tests.
int g_menuHandlers = 0;
}  // namespace

// The navigator of a program, as the in-box and work list find it.
void HLNAV_RegisterActObjHandler(int index, HLNAV_TreeHandler handler) { g_treeHandlers[index] = handler; }
void HLNAV_RegisterActObjMenuHandler(int, HLNAV_MenuHandler handler) { g_menuHandlers += handler != nullptr; }
// Does nothing but has to be defined: if one of the three calls were missing, S_Register would
// register nothing.
void HLNAV_RegisterActObjMenuUpdateHandler(int, HLNAV_MenuUpdateHandler) {}

TEST_F(RouteviewHostTest, NavigatorObjectsRegisterAndRoutesFindTheWorkUnit) {
    INBOX_NAV_InitCommonData();
    WORKLIST_NAV_InitCommonData();
    INBOX_NAV_Init(nullptr, nullptr, nullptr);
    WORKLIST_NAV_Init(nullptr, nullptr, nullptr);
    ASSERT_EQ(g_treeHandlers.count(2), 1u);
    ASSERT_EQ(g_treeHandlers.count(4), 1u);
    // One menu handler each from the in-box and the work list.
    EXPECT_EQ(g_menuHandlers, 2);
    // 217 is the event that the handler journals as shown; another value would give "work list
    // refreshed".
    g_treeHandlers[4](nullptr, 217, nullptr);
    EXPECT_EQ(routeview::Journal().back(), "work list shown in the navigator");

    EXPECT_EQ(ROUTEVIEW_ManualRoute("FIN", "SUSF", DocKey("00000002").c_str()), 0);
    EXPECT_EQ(routeview::Journal().back(), "manual route of FIN: work unit INVAP00000002 (APPR), status OPEN, assigned to ALICE");
    // The 18 bytes are 4 characters, a zero byte, 12 characters padded with blanks, and a final
    // zero byte. Joined and trimmed they give INVAP00000002, the same unit the document key found.
    const char unitKey[18] = {'I', 'N', 'V', 'A', 0, 'P', '0', '0', '0', '0', '0', '0', '0', '2', ' ', ' ', ' ', 0};
    EXPECT_EQ(ROUTEVIEW_ManualRoute("FIN", "APPR", unitKey), 0);
    EXPECT_EQ(ROUTEVIEW_ManualRoute("FIN", "SUSF", DocKey("00000001").c_str()), 1);

    ATTCHHANDLE service = ATTCH_Init(profile_, session_, "FIN");
    // The row is added after the service was made and is still found, because each call asks the
    // host again.
    rlx::RunHostScript("INSERT INTO code_tables VALUES ('ATTCHTBL', 'VEND', 'OPEN', 'Y');");
    // The name is trimmed and put in upper case before the lookup, so "vend" matches VEND. The
    // whole name has to match, so VENDLIST does not.
    EXPECT_EQ(ATTCH_IsOpenTable(service, "vend"), 1);
    EXPECT_EQ(ATTCH_IsOpenTable(service, "VENDLIST"), 0);
    EXPECT_EQ(ATTCH_IsOpenTable(nullptr, "VEND"), 0);
    ATTCH_Terminate(service);
    // 150 has to equal KEV_PRESS for this to pass, since only a press journals "in-box opened".
    EXPECT_EQ(INBOX_TButNfy(nullptr, 150), 1);
    EXPECT_EQ(routeview::Journal().back(), "in-box opened");
    INBOX_NAV_TerminateCommonData();
    WORKLIST_NAV_TerminateCommonData();
}
