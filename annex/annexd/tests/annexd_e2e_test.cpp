// The server program run as a process on a small installation (host database, user INI file and
// profile, Notes data directory) with an interaction script: the servers of this machine start
// at launch and serve a real TCP client; Create, Start/Stop and the closing question work on the
// running program; three wrong Notes passwords end it with 1. The script waits ("await") for the
// test's marker files while the test talks to the servers.
#include <arpa/inet.h>
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "annex/annexd/tests/process_fixture.h"
#include "annex/annexd/tests/protocol_client.h"
#include "platform/notes/notesdb.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "utilbox/prof.h"

namespace {

namespace fs = std::filesystem;

using annextest::FreePort;

bool Refused(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool refused = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0;
    ::close(fd);
    return refused;
}

// sha256("secret"): the Notes ID file's password.
constexpr const char* kNotesId =
    "UserName=CN=Clerk One/OU=Claims/O=Acme\n"
    "PasswordSHA256=2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b\n";

struct AnnexdProcess : ::testing::Test {
    std::string dir, user, notesDir;
    uint16_t port1 = 0, port2 = 0;
    pid_t pid = -1;

    void SetUp() override {
        dir = os::MakeTempDirectory("annexd_e2e");
        user = os::JoinPath(dir, "user");
        os::MakeDirectories(user);
        os::MakeDirectories(os::JoinPath(dir, "tmp"));
        rlx::SetHostDatabasePath(os::JoinPath(dir, "host.db"));
        std::string sql;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_TEST_DATA) + "/annexd_host.sql", sql));
        rlx::RunHostScript(sql);
        rlx::SetPasswordHashIterations(1000);
        rlx::SetUserPassword("USER1", "pass1");
        rlx::RunHostScript("INSERT INTO user_applications VALUES ('USER1', 'CLAIMS');");
        rlx::CloseHostDb();
        notesDir = annextest::MakeClaimsNotesData(dir);
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(notesDir, "user.id"), kNotesId));
        port1 = FreePort();
        do port2 = FreePort(); while (port2 == port1);
        WriteIni("Y");
        WriteProfile();
    }

    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        if (!std::getenv("HL_KEEP_TEST_DIR")) fs::remove_all(dir, ignored);
    }

    void WriteIni(const std::string& startOnInit, const std::string& useEmailPassword = "N") {
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(user, "USER1.INI"),
            "[DESKTOP]\nApplications=CLAIMS\nAnnexDUseEmailPwd=" + useEmailPassword + "\n\n"
            "[CLAIMS]\nName=Claims\nOpenOnInit=Y\nFrontendSecEnabled=N\nTrustedServerAuthentication=N\n"
            "RLXSession=CLMSESS\nWinsockTimeout=\"5\"\nStartAnnexDOnInit=" + startOnInit + "\n"   // as the settings window writes them
            "HOST_ADDRESS_1=\"127.0.0.1\"\nSERVER_PORT_1=\"" + std::to_string(port1) + "\"\n"
            "HOST_ADDRESS_2=\"10.20.0.2\"\nSERVER_PORT_2=\"7301\"\n\n"
            "[CLMSESS]\nCommunicationSession=CLMCOMM\n\n[CLMCOMM]\nINISection=CLMSRV\n"));
    }

    void WriteProfile(const std::string& emailPassword = "") {
        _ProfileRec* profile = nullptr;
        ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
        ProfSetUserId(profile, "USER1");
        ProfSetPassword(profile, "pass1");
        ProfSetINIFile(profile, "USER1.INI");
        ProfSetProfileFile(profile, os::JoinPath(user, "USER1.PRO").c_str());
        ProfSetEncryptEnable(profile, 1);
        ProfAddVar(profile, "DESKTOP", "USERID", "USER1");
        ProfAddVar(profile, "DESKTOP", "PASSWORD", "pass1");
        ProfAddVar(profile, "CLMSRV", "SERVERUID", "USER1");
        ProfAddVar(profile, "CLMSRV", "SERVERPWD", "pass1");
        if (!emailPassword.empty()) ProfAddVar(profile, "WORKFLOW", "EmailPassword", emailPassword.c_str());
        ASSERT_EQ(ProfSaveProfileFile(profile), PROF_DONE);
        ProfDestroyProfile(&profile);
    }

    std::string Marker(const std::string& name) { return os::JoinPath(dir, name); }
    void Signal(const std::string& name) { ASSERT_TRUE(os::WriteWholeFile(Marker(name), "go")); }

    // Starts annexd in the user folder with the script; the process id.
    void Start(const std::string& script, const std::string& hlPath = "") {
        std::string scriptFile = os::JoinPath(dir, "script.txt");
        ASSERT_TRUE(os::WriteWholeFile(scriptFile, script));
        std::vector<std::string> env = {
            "HL_PATH=" + (hlPath.empty() ? user + ":" + std::string(HL_BINARY_DIR) + "/catalogues" : hlPath),
            "HL_KIT_SCRIPT=" + scriptFile,
            "HL_KIT_JOURNAL=" + os::JoinPath(dir, "journal.txt"),
            "HL_HOSTDB=" + os::JoinPath(dir, "host.db"),
            "HL_NOTES_DATA=" + notesDir,
            "HL_NETPORT_BIND=127.0.0.1",
            "HL_NETPORT_LOCAL_IP=127.0.0.1",
            "HL_DRIVES=" + os::JoinPath(dir, "drives"),
            "TEMP=" + os::JoinPath(dir, "tmp"),
            "HL_FRL_HOME=" + os::JoinPath(dir, "frl"),
        };
        std::string errFile = os::JoinPath(dir, "stderr.txt");
        std::string program = std::string(HL_BINARY_DIR) + "/bin/annexd";
        pid = fork();
        if (pid == 0) {
            if (chdir(user.c_str()) != 0) _exit(126);
            int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) dup2(fd, 2);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
    }

    // The exit status (bounded wait); -1 when the program did not end.
    int Wait() {
        int status = 0;
        for (int i = 0; i < 1000; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    std::string Read(const std::string& path) {
        std::string text;
        os::ReadWholeFile(path, text);
        return text;
    }
    std::string Log() { return Read(os::JoinPath(user, "ANNEXD.LOG")); }
    std::string Journal() { return Read(os::JoinPath(dir, "journal.txt")); }
    std::string Errors() { return Read(os::JoinPath(dir, "stderr.txt")); }

    bool WaitForLog(const std::string& wanted) {
        return annextest::WaitForFileText(os::JoinPath(user, "ANNEXD.LOG"), wanted, [this] {
            if (pid <= 0 || ::waitpid(pid, nullptr, WNOHANG) != pid) return false;
            pid = -1;
            return true;
        });
    }

    // The desktop sign-on, the application's sign-on with its stored values (asked once for its
    // credentials, once for its connection), then the Notes password.
    static std::string Signon(const std::string& notesPassword) {
        return "type GATEIN_DESKTOP_1.USERID \"USER1\"\n"
               "type GATEIN_DESKTOP_1.PASSWORD \"pass1\"\n"
               "press GATEIN_DESKTOP_1.OK\n"
               "press GATEIN_SECTION_SIGNON.OK\n"
               "press GATEIN_SECTION_SIGNON.OK\n" +
               Password(notesPassword);
    }
    static std::string Password(const std::string& notesPassword) {
        return "type LoginWin.Password \"" + notesPassword + "\"\npress LoginWin.OK\n";
    }

    // Inserts a file through the port and reads it back.
    void InsertAndRetrieve(uint16_t port, const std::string& bytes) {
        wire::Exchange in = wire::Insert(port, "CLAIMS", "claim.pdf", bytes);
        ASSERT_TRUE(in.gotFinal) << Log();
        EXPECT_EQ(in.final.Get(wire::kStatus), in.sent.Get(wire::kStatus)) << Log();
        wire::Exchange out = wire::Retrieve(port, "CLAIMS", in.final.Get(wire::kDbId), in.final.Get(wire::kNoteId));
        ASSERT_TRUE(out.gotFinal) << Log();
        EXPECT_EQ(out.data, bytes);
    }
};

TEST_F(AnnexdProcess, ServesFromLaunchCreatesStopsAndEndsOnTheClosingQuestion) {
    std::string p1 = std::to_string(port1), p2 = std::to_string(port2);
    Start(Signon("secret") +
          "await " + Marker("served") + " 20000\n"
          "type Win1.Port \"" + p2 + "\"\n"
          "press Win1.Create\n"
          "await " + Marker("created") + " 20000\n"
          "click Win1.ServerList 2 1\n"
          "press Win1.StartStop\n"
          "await " + Marker("stopped") + " 20000\n"
          "press Win1.ViewLog\ndraw LogWin.LogFile\npress LogWin.Okay\n"
          "close Win1\n"
          "answer yes\n");
    ASSERT_TRUE(WaitForLog("Port: " + p1 + " - Server started")) << Log() << Journal() << Errors();
    InsertAndRetrieve(port1, std::string(70000, 'a') + "tail");
    // A client's file name with the log's field separator stays one field of its line.
    EXPECT_TRUE(wire::Insert(port1, "CLAIMS", "a|b.pdf", "bar").gotFinal);
    Signal("served");

    ASSERT_TRUE(WaitForLog("Port: " + p2 + " - Server started")) << Log() << Journal() << Errors();
    InsertAndRetrieve(port2, "second server");
    Signal("created");

    ASSERT_TRUE(WaitForLog("Port: " + p2 + " - Server stopped")) << Log() << Journal();
    EXPECT_TRUE(Refused(port2));
    EXPECT_FALSE(Refused(port1));
    Signal("stopped");

    EXPECT_EQ(Wait(), 0) << Journal() << Errors();
    std::string journal = Journal(), log = Log();
    EXPECT_NE(journal.find("alert question \"Exiting will terminate all 2 attachments server(s).  Continue anyway?\" -> yes"),
              std::string::npos) << journal;
    for (const std::string& p : {p1, p2}) {
        for (const char* what : {"Server created", "Server started", "Server terminated"})
            EXPECT_NE(log.find("|INFO|CLAIMS|Port: " + p + " - " + what), std::string::npos) << what << "\n" << log;
    }
    EXPECT_EQ(log.find("7301"), std::string::npos) << "only addresses of this machine get servers\n" << log;
    EXPECT_EQ(journal.find("secret"), std::string::npos) << "the Notes password is never journaled";
    // The desktop reads the application's section too: the server's keys give it nothing to report.
    std::string errorLog = Read(os::JoinPath(user, "ERROR.LOG"));
    EXPECT_EQ(errorLog.find("CwinAppAssignVariables"), std::string::npos) << errorLog;
    // The log window lists the lines older than the one naming "a|b.pdf" too.
    size_t rows = journal.find("draw LogWin.LogFile row 1:");
    ASSERT_NE(rows, std::string::npos) << journal;
    EXPECT_NE(journal.find("x7Cb.pdf", rows), std::string::npos) << journal;
    EXPECT_NE(journal.find("Port: " + p1 + " - Server created", rows), std::string::npos) << journal;
}

// Servers not marked to start at launch get their rows stopped; refused commands say why; a
// running server's window asks before it closes; the settings window saves the server list and
// switches; Terminate asks about the port; closing without rows asks nothing.
TEST_F(AnnexdProcess, RefusalsSettingsAndTerminate) {
    WriteIni("N");
    std::string p1 = std::to_string(port1);
    Start(Signon("secret") +
          "type Win1.Port \"80a\"\npress Win1.Create\n"
          "type Win1.Port \"" + p1 + "\"\npress Win1.Create\n"
          "press Win1.StartStop\n"
          "click Win1.ServerList 1 1\npress Win1.StartStop\n"
          "close ServerWin\nanswer no\n"
          "choose Win1 108\n"
          "type SettingsWin.Application.Server \"127.0.0.1\"\n"
          "type SettingsWin.Application.Port \"7400\"\n"
          "press SettingsWin.Application.Add\n"
          "type SettingsWin.Application.WinsockTimeout \"30\"\n"
          "press SettingsWin.Application.StartAnnexDOnInit\n"
          "press SettingsWin.OK\n"
          "choose Win1 108\n"
          "click SettingsWin.Application.ServerList 1 1\n"
          "press SettingsWin.Application.Remove\n"
          "press SettingsWin.Save\n"
          "press SettingsWin.Cancel\n"
          "press Win1.Retrieve\n"
          "press Win1.ViewLog\ndraw LogWin.LogFile\npress LogWin.Okay\n"
          "click Win1.ServerList 1 1\npress Win1.Terminate\nanswer yes\n"
          "close Win1\n");
    EXPECT_EQ(Wait(), 0) << Journal() << Errors();
    std::string journal = Journal(), log = Log();
    for (const char* alert : {
             "alert info \"Invalid port number. HALCYON Attachments Server not created.\"",
             "alert info \"An HALCYON Attachments Server has already been created on this port.\"",
             "alert info \"No HALCYON Attachments Server selected.\"",
             "alert question \"Terminate the HALCYON Attachments Server on port ",
             "alert info \"The HALCYON Attachments Server must be restarted to reflect the new settings.\"",
             "alert info \"Be sure to restart all attachments servers to reflect the new database catalog.\""})
        EXPECT_NE(journal.find(alert), std::string::npos) << alert << "\n" << journal;
    EXPECT_EQ(journal.find("Exiting will terminate"), std::string::npos) << journal;
    // The log window lists the newest line first.
    size_t row1 = journal.find("draw LogWin.LogFile row 1: \"INFO\"");
    ASSERT_NE(row1, std::string::npos) << journal;
    EXPECT_NE(journal.find("Port: " + p1 + " - Server started", row1), std::string::npos) << journal;
    EXPECT_NE(journal.find("close LogWin"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("Lotus Notes password invalid"), std::string::npos) << "the refresh proved it again\n" << journal;
    // Created stopped at launch, started by Start/Stop, kept by the refused close, then terminated.
    size_t created = log.find("Port: " + p1 + " - Server created"), started = log.find("Port: " + p1 + " - Server started"),
           ended = log.find("Port: " + p1 + " - Server terminated");
    ASSERT_NE(created, std::string::npos) << log;
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(ended, std::string::npos) << log;
    EXPECT_LT(created, started);
    EXPECT_LT(started, ended);
    EXPECT_EQ(log.find(" - Server terminated", ended + 1 + p1.size() + 7), std::string::npos) << "terminated once\n" << log;
    std::string ini = Read(os::JoinPath(user, "USER1.INI"));
    // Saved with a third row, then saved again without the first: the list moved up, its end removed.
    for (const char* line : {"AnnexDUseEmailPwd = N", "StartAnnexDOnInit = Y", "WinsockTimeout = \"30\"",
                             "HOST_ADDRESS_1 = \"10.20.0.2\"", "SERVER_PORT_1 = \"7301\"", "SERVER_PORT_2 = \"7400\"",
                             "HOST_ADDRESS_2 = \"127.0.0.1\""})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
    EXPECT_EQ(ini.find("_3"), std::string::npos) << ini;
    size_t restarts = 0;
    for (size_t at = journal.find("must be restarted"); at != std::string::npos; at = journal.find("must be restarted", at + 1))
        ++restarts;
    EXPECT_EQ(restarts, 2u) << "OK, and Cancel after Save, report saved settings\n" << journal;
}

// A server row added in the settings window goes at the end of its application's section, before
// the blank line that parts it from the next section: the next section's header is never glued
// to the new line.
TEST_F(AnnexdProcess, ASavedSectionStaysPartedFromTheNext) {
    WriteIni("N");
    Start(Signon("secret") +
          "choose Win1 108\n"
          "type SettingsWin.Application.Server \"127.0.0.1\"\n"
          "type SettingsWin.Application.Port \"7400\"\n"
          "press SettingsWin.Application.Add\n"
          "press SettingsWin.OK\n"
          "close Win1\nanswer yes\n");
    EXPECT_EQ(Wait(), 0) << Journal() << Errors();
    std::string ini = Read(os::JoinPath(user, "USER1.INI"));
    EXPECT_NE(ini.find("HOST_ADDRESS_3 = \"127.0.0.1\"\n\n[CLMSESS]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\n\n[CLAIMS]"), std::string::npos) << ini;
}

// With "AnnexDUseEmailPwd" on, the profile's e-mail password is tried first: the right one
// needs no window; a wrong one opens the login window saying so, where Enter signs on.
TEST_F(AnnexdProcess, TheEmailPasswordIsTriedFirst) {
    const std::string signon = "type GATEIN_DESKTOP_1.USERID \"USER1\"\ntype GATEIN_DESKTOP_1.PASSWORD \"pass1\"\n"
                               "press GATEIN_DESKTOP_1.OK\npress GATEIN_SECTION_SIGNON.OK\npress GATEIN_SECTION_SIGNON.OK\n";
    WriteIni("Y", "yes");
    WriteProfile("secret");
    Start(signon + "close Win1\nanswer yes\n");
    EXPECT_EQ(Wait(), 0) << Journal() << Errors();
    EXPECT_EQ(Journal().find("open LoginWin"), std::string::npos) << Journal();
    EXPECT_NE(Log().find("Port: " + std::to_string(port1) + " - Server started"), std::string::npos) << Log();

    WriteProfile("stale");
    os::RemoveFile(os::JoinPath(dir, "journal.txt"));
    // Enter in the password field answers the window as OK does.
    Start(signon + "dump LoginWin\ntype LoginWin.Password \"secret\"\nenter LoginWin.Password\nclose Win1\nanswer yes\n");
    EXPECT_EQ(Wait(), 0) << Journal() << Errors();
    std::string journal = Journal();
    EXPECT_NE(journal.find("modal LoginWin -> 0"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("modal LoginWin unanswered"), std::string::npos) << journal;
    EXPECT_NE(journal.find("Notes password in profile incorrect.  Retry."), std::string::npos) << journal;
    EXPECT_NE(journal.find("Clerk One"), std::string::npos) << "the login window shows the common name\n" << journal;
    EXPECT_EQ(journal.find("stale"), std::string::npos) << "the Notes password is never journaled";
}

// Escape or the close box on the Notes password window cancels it as Cancel does: the password
// held from before is never tried in place of one the person did not give.
TEST_F(AnnexdProcess, EscapeOrTheCloseBoxOnTheNotesPasswordCancels) {
    const std::string signon = "type GATEIN_DESKTOP_1.USERID \"USER1\"\ntype GATEIN_DESKTOP_1.PASSWORD \"pass1\"\n"
                               "press GATEIN_DESKTOP_1.OK\npress GATEIN_SECTION_SIGNON.OK\npress GATEIN_SECTION_SIGNON.OK\n";
    for (const char* cancel : {"keys LoginWin {Escape}\n", "close LoginWin\n"}) {
        os::RemoveFile(os::JoinPath(dir, "journal.txt"));
        Start(signon + cancel);
        EXPECT_EQ(Wait(), 1) << Journal() << Errors();
        std::string journal = Journal();
        EXPECT_NE(journal.find("modal LoginWin -> 2"), std::string::npos) << cancel << journal;
        EXPECT_EQ(journal.find("Notes password incorrect"), std::string::npos) << cancel << journal;
        EXPECT_NE(journal.find("Lotus Notes password invalid or not set."), std::string::npos) << cancel << journal;
    }
}

TEST_F(AnnexdProcess, ThreeWrongNotesPasswordsEndWithOne) {
    Start(Signon("wrong1") + Password("wrong2") + Password("wrong3"));
    EXPECT_EQ(Wait(), 1) << Journal() << Errors();
    std::string journal = Journal();
    EXPECT_NE(journal.find("Lotus Notes password invalid or not set."), std::string::npos) << journal;
    EXPECT_NE(journal.find("is unable to continue"), std::string::npos) << journal;
    EXPECT_EQ(Log().find("Server created"), std::string::npos) << Log();
    for (const char* password : {"wrong1", "wrong2", "wrong3"})
        EXPECT_EQ(journal.find(password), std::string::npos) << "the Notes password is never journaled";
}

TEST_F(AnnexdProcess, BlankPathShowsBothAlertsAndEndsWithOne) {
    Start("", "   ");
    EXPECT_EQ(Wait(), 1) << Journal() << Errors();
    std::string journal = Journal();
    EXPECT_NE(journal.find("ERROR : Environment variable HL_PATH not valid"), std::string::npos) << journal;
    EXPECT_NE(journal.find("is unable to continue"), std::string::npos) << journal;
}

}  // namespace

namespace {

// The product windows ship with the program: the splash shows while the server starts and menu
// 107 shows the product information with the user's id.
TEST_F(AnnexdProcess, SplashAndProductInformation) {
    WriteIni("N");
    Start(Signon("secret") + "choose Win1 107\ndump Win1\npress Win1.OK\nclose Win1\n");
    EXPECT_EQ(Wait(), 0) << Journal() << Errors();
    std::string journal = Journal();
    size_t splash = journal.find("open Win2");
    size_t about = journal.find("UserIDTArea");
    EXPECT_NE(splash, std::string::npos) << journal;
    EXPECT_NE(journal.find("close Win2"), std::string::npos) << journal;
    ASSERT_NE(about, std::string::npos) << journal;
    EXPECT_NE(journal.find("USER1", about), std::string::npos) << journal;
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
}

// A settings save that cannot write the user's INI file says so, and the main window does not
// claim that the settings take effect at the next start.
TEST_F(AnnexdProcess, AFailedSettingsSaveSaysSoAndClaimsNoRestart) {
    WriteIni("N");
    Start(Signon("secret") + "await " + Marker("swapped") + " 20000\n"
          "choose Win1 108\n"
          "type SettingsWin.Application.Server \"10.0.0.7\"\n"
          "type SettingsWin.Application.Port \"7401\"\n"
          "press SettingsWin.Application.Add\n"
          "press SettingsWin.Save\n"
          "press SettingsWin.OK\n"
          "press SettingsWin.Cancel\n"   // the failed OK kept the window open
          "close Win1\n");
    ASSERT_TRUE(WaitForLog("Server created")) << Journal();
    const std::string ini = os::JoinPath(user, "USER1.INI");
    ASSERT_EQ(std::rename(ini.c_str(), (ini + ".kept").c_str()), 0);
    ASSERT_EQ(::mkdir(ini.c_str(), 0700), 0);   // the INI file can be found but not written
    Signal("swapped");
    Wait();
    std::string journal = Journal();
    size_t failures = 0;
    for (size_t at = journal.find("The settings could not be saved."); at != std::string::npos;
         at = journal.find("The settings could not be saved.", at + 1))
        ++failures;
    EXPECT_EQ(failures, 2u) << "Save and OK each say so\n" << journal;
    EXPECT_EQ(journal.find("must be restarted"), std::string::npos) << journal;
    EXPECT_EQ(Read(ini + ".kept").find("7401"), std::string::npos);
}

// A log that cannot be emptied (its name taken by a folder) is said so, from the menu and from the
// log window alike.
TEST_F(AnnexdProcess, ALogThatCannotBePurgedSaysSo) {
    WriteIni("N");
    Start(Signon("secret") + "await " + Marker("swapped") + " 20000\n"
          "choose Win1 106\nanswer yes\nchoose Win1 105\npress LogWin.Purge\nanswer yes\npress LogWin.Okay\n"
          "close Win1\n");
    ASSERT_TRUE(WaitForLog("Server created")) << Journal();
    const std::string log = os::JoinPath(user, "ANNEXD.LOG");
    ASSERT_EQ(std::rename(log.c_str(), (log + ".kept").c_str()), 0);
    ASSERT_EQ(::mkdir(log.c_str(), 0700), 0);
    Signal("swapped");
    Wait();
    std::string journal = Journal();
    size_t told = 0;
    for (size_t at = journal.find("log could not be purged."); at != std::string::npos;
         at = journal.find("log could not be purged.", at + 1))
        ++told;
    EXPECT_EQ(told, 2u) << journal;
}

// What the server window and the audit report show is for reading: a person's keys in them change
// nothing, and a server started again from its window serves the application it was created for.
TEST_F(AnnexdProcess, TheServerWindowAndTheAuditReportTakeNoTyping) {
    WriteIni("N");
    std::string p1 = std::to_string(port1);
    // The server of the settings is created stopped at launch; its window's Start starts it.
    Start(Signon("secret") + "click ServerWin.AppName\nkeys ServerWin XYZ\nclick ServerWin.Port\nkeys ServerWin {End} 9\n"
          "press ServerWin.Start\ndump ServerWin\n"
          "press Win1.AuditPanel.AuditReport\ntype Win1.AuditPanel.AuditIdentifier \"aud\"\n"
          "press Win1.AuditPanel.AuditExecute\nclick ReportWin.ReportMTEd\nkeys ReportWin {Home} typed\n"
          "dump ReportWin\npress ReportWin.OKPBut\nclose Win1\nanswer yes\n");
    EXPECT_EQ(Wait(), 0) << Journal() << Errors();
    std::string journal = Journal(), log = Log();
    EXPECT_NE(journal.find("ServerWin.AppName TextEdit \"CLAIMS\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("ServerWin.Port TextEdit \"" + p1 + "\""), std::string::npos) << journal;
    EXPECT_EQ(log.find("XYZ"), std::string::npos) << log;
    EXPECT_NE(log.find("|INFO|CLAIMS|Port: " + p1 + " - Server started"), std::string::npos) << log;
    size_t dumped = journal.find("> dump ReportWin"), closed = journal.find("> press ReportWin.OKPBut");
    ASSERT_LT(dumped, closed) << journal;
    std::string report = journal.substr(dumped, closed - dumped);
    EXPECT_NE(report.find("ReportMTEd MultiTextEdit \"       HALCYON Object Attachments Audit Report"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("typed"), std::string::npos) << report;
}

// Status lines only show what the program says: Tab passes them by, from each panel's last
// button to the next panel's tree, and from the Notes password to OK.
TEST_F(AnnexdProcess, TabPassesTheStatusLinesBy) {
    WriteIni("N");
    Start(Signon("secret").substr(0, Signon("secret").find("type LoginWin.Password")) +
          "type LoginWin.Password \"secret\"\nkeys LoginWin {Tab}\nkeys LoginWin {Enter}\n"
          "tab Win1.ArchivePanel.ArchSave\nkeys Win1 {Tab}\n"
          "tab Win1.RestorePanel.RestoreSave\nkeys Win1 {Tab}\n"
          "close Win1\n");
    EXPECT_EQ(Wait(), 0) << Journal() << Errors();
    std::string journal = Journal();
    EXPECT_NE(journal.find("key LoginWin.OK 10"), std::string::npos) << journal;
    EXPECT_NE(journal.find("key Win1.RestoreTView 7"), std::string::npos) << journal;
    EXPECT_NE(journal.find("key Win1.PurgeTView 7"), std::string::npos) << journal;
    for (const char* status : {"key LoginWin.Status ", "StatusBar 7"})
        EXPECT_EQ(journal.find(status), std::string::npos) << status << "\n" << journal;
}

// Dark pixels (text) in a picture's box: left, top, right, bottom inclusive; -1 without a picture.
int AnnexdInkIn(const std::string& png, int left, int top, int right, int bottom) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    int ink = -1;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(s) > right &&
        cairo_image_surface_get_height(s) > bottom) {
        ink = 0;
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x) {
                uint32_t c = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 96) ++ink;
            }
    }
    cairo_surface_destroy(s);
    return ink;
}

// The audit's status line shows its whole text in the main window as it opens: nothing of it runs
// into the Audit group's right margin, where a line cut at the field's edge would end.
TEST_F(AnnexdProcess, TheAuditStatusLineShowsItsWholeText) {
    WriteIni("N");
    std::string picture = Marker("audit.png");
    Start(Signon("secret") + "press Win1.AuditPanel.AuditReport\nsnap Win1 " + picture + "\ndump Win1\nclose Win1\n");
    EXPECT_EQ(Wait(), 0) << Journal() << Errors();
    std::string journal = Journal();
    size_t status = journal.find("Win1.AuditPanel.AuditStatusBar ");
    ASSERT_NE(status, std::string::npos) << journal;
    EXPECT_EQ(journal.find("\"Please enter a valid audit report filename before proceeding.\"", status),
              journal.find('"', status)) << journal;
    // The picture's pixels (title bar included): the group's last columns inside its frame, below
    // the report file's row.
    EXPECT_EQ(AnnexdInkIn(picture, 972, 160, 979, 262), 0) << picture;
}

// Each attachments program (and the attachments host of the tests and the demo) answers --help
// on its standard output and starts nothing.
TEST(AttachmentsPrograms, AnswerHelp) {
    for (const char* program : {"annexd", "annexdesk", "annexsrv", "annexhost"}) {
        std::string out = os::JoinPath(::testing::TempDir(), std::string(program) + ".help");
        std::string command = std::string(HL_BINARY_DIR) + "/bin/" + program + " --help > " + out + " 2>&1";
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << program;
        EXPECT_EQ(WEXITSTATUS(status), 0) << program;
        std::string text;
        ASSERT_TRUE(os::ReadWholeFile(out, text));
        EXPECT_EQ(text.rfind(std::string("usage: ") + program, 0), 0u) << text;
        EXPECT_NE(text.find("Environment"), std::string::npos) << text;
        os::RemoveFile(out);
    }
}

}  // namespace
