// relayd run as a process on a copy of the demo installation: the user sets the e-mail
// credentials through the window and saves the settings (which writes the stored credentials),
// then the scheduled run polls every application once, mails the notification into the local
// mail store through the mail library and ends; the log lies beside the user's settings file.
// Passes that run at once, or a pass killed mid-way, still mail each work unit once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <thread>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/tests/xscreen.h"
#include "platform/mail/store/mailstore.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"

namespace {

const std::string kDemo = std::string(HL_BINARY_DIR) + "/demo-image";
const std::string kBin = std::string(HL_BINARY_DIR) + "/bin";

std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

class RelaydDemo : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("relayd-e2e");
        ASSERT_FALSE(dir_.empty());
        for (const char* file : {"host.db", "DEMO.INI", "DEMO.PRO"})
            ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, file), Read(kDemo + "/" + file))) << file;
        store_ = os::JoinPath(dir_, "mail");
        ASSERT_TRUE(mailstore::Store(store_).AddUser("demo", "Demo User", "mail1234"));
    }
    void TearDown() override {
        if (std::getenv("HL_KEEP_TEST_DIR")) return;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    int Relayd(const std::vector<std::string>& args, const std::string& script, const std::string& hlPath = "") {
        return Wait(Start(args, script, hlPath));
    }
    static int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // env's settings come after (and so over) the run's own.
    pid_t Start(const std::vector<std::string>& args, const std::string& script, const std::string& hlPath = "",
                std::vector<std::string> env = {}, const std::string& programName = "relayd") {
        std::string scriptFile = os::JoinPath(dir_, "script.txt");
        os::WriteWholeFile(scriptFile, script);
        env.insert(env.begin(), {"HL_PATH=" + (hlPath.empty() ? dir_ + ":" + HL_BINARY_DIR + "/catalogues" : hlPath),
                                        "HL_HOSTDB=" + os::JoinPath(dir_, "host.db"),
                                        "HL_KIT_SCRIPT=" + scriptFile,
                                        "HL_KIT_JOURNAL=" + os::JoinPath(dir_, "journal.txt"),
                                        "HL_MAPI_STORE=" + store_,
                                        "HL_DRIVES=" + os::JoinPath(dir_, "drives")});
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(126);
            int fd = open(os::JoinPath(dir_, "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (fd >= 0) dup2(fd, 2);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::string program = kBin + "/" + programName;
            std::vector<char*> argv = {program.data()};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }
    // Adds open INV work units <prefix>00000001.. for a worker to the host.
    void AddUnits(const std::string& prefix, int count, const std::string& worker) {
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        std::string sql = "BEGIN;";
        for (int i = 1; i <= count; ++i) {
            char id[32];
            std::snprintf(id, sizeof id, "%s%08d", prefix.c_str(), i);
            sql += std::string("INSERT INTO work_units VALUES ('") + id + "', 'APPR', '|||INV|AP|" + id + "|', 'OPEN', '" +
                   worker + "');";
        }
        rlx::RunHostScript(sql + "COMMIT;");
        rlx::CloseHostDb();
    }
    // The first column of a query's rows on the host (the host opened by the caller).
    static std::vector<std::string> HostRows(const std::string& sql) {
        std::vector<std::string> rows;
        rlx::Statement st(rlx::HostDb(), sql.c_str());
        while (st.Step()) rows.push_back(st.Text(0));
        return rows;
    }
    // How often each work unit was mailed to a mail user.
    std::map<std::string, int> MailsPerUnit(const std::string& user) {
        mailstore::Store store(store_);
        std::map<std::string, int> counts;
        for (const std::string& id : store.MessageIds(user)) {
            mailstore::Message mail;
            if (!store.Read(user, id, mail)) continue;
            size_t at = mail.body.find("Work unit ");
            if (at != std::string::npos) ++counts[mail.body.substr(at + 10, mail.body.find(' ', at + 10) - at - 10)];
        }
        return counts;
    }
    std::string dir_, store_;
};

const char* kSetUpScript =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\n"
    "type GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
    "press GATEIN_DESKTOP_1.OK\n"
    "press Win1.SECURITY_PBUT\n"
    "type Win2.PASSWORD_TED \"wrong\"\n"
    "press Win2.OK_TBUT\n"
    "type Win2.PASSWORD_TED \"demo1234\"\n"
    "press Win2.OK_TBUT\n"
    "type Win3.EMAILUSERID_TED \"demo\"\n"
    "type Win3.EMAILPASSWORD_TED \"mail1234\"\n"
    "press Win3.OK_TBUT\n"
    "answer ok\n"
    "choose Win1 105\n"
    "close Win1\n";

TEST_F(RelaydDemo, ScheduledPassMailsTheNotificationsAndEnds) {
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    EXPECT_NE(journal.find("alert info \"E-mail Userid and/or Password updated successfully\""), std::string::npos) << journal;
    EXPECT_EQ(journal.find("mail1234"), std::string::npos);   // the secret field is masked
    std::string credentials = os::JoinPath(dir_, "$HLRELAY.PRO");
    struct stat info {};
    ASSERT_EQ(stat(credentials.c_str(), &info), 0) << journal;
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(credentials).find("demo1234"), std::string::npos);
    EXPECT_NE(Read(os::JoinPath(dir_, "DEMO.INI")).find("[MESSAGESERVER]"), std::string::npos);

    ASSERT_EQ(Relayd({"/ntschedule"}, ""), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    std::vector<std::string> log;
    ASSERT_TRUE(os::ReadLines(os::JoinPath(dir_, "RELAYD.LOG"), log));
    std::string all;
    for (const std::string& line : log) all += line + "\n";
    size_t fin = all.find("|FIN|Connection with application server successful");
    size_t hr = all.find("|HR|");
    EXPECT_NE(fin, std::string::npos) << all;
    EXPECT_NE(hr, std::string::npos) << all;
    EXPECT_LT(fin, hr) << all;   // polled in the desktop's order
    EXPECT_EQ(all.find("mail1234"), std::string::npos);
    EXPECT_EQ(all.find("demo1234"), std::string::npos);

    // DEMO's one open unit is mailed once, under its own application; CLERK has no mailbox, and the
    // failed delivery is in the log.
    mailstore::Store store(store_);
    std::vector<std::string> ids = store.MessageIds("demo");
    ASSERT_EQ(ids.size(), 1u) << all;
    mailstore::Message mail;
    ASSERT_TRUE(store.Read("demo", ids.front(), mail));
    EXPECT_EQ(mail.subject.rfind("HLMAIL:*", 0), 0u) << mail.subject;
    EXPECT_NE(mail.subject.find("INVAP00000002"), std::string::npos) << mail.subject;
    EXPECT_NE(mail.subject.find("FIN"), std::string::npos) << mail.subject;
    EXPECT_EQ(mail.subject.find("HR"), std::string::npos) << mail.subject;
    EXPECT_NE(mail.body.find("is waiting for DEMO"), std::string::npos) << mail.body;
    EXPECT_NE(all.find("|FIN|Work unit INVAP00000003 could not be mailed to CLERK"), std::string::npos) << all;

    // The next pass has no news for DEMO.
    ASSERT_EQ(Relayd({"/ntschedule"}, ""), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    EXPECT_EQ(store.MessageIds("demo").size(), 1u);
}

TEST_F(RelaydDemo, ClosingWithSaveOnExitSavesSettingsAndCredentials) {
    ASSERT_EQ(Relayd({}, "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                         "press GATEIN_DESKTOP_1.OK\nchoose Win1 106\nclose Win1\n"),
              0);
    std::string ini = Read(os::JoinPath(dir_, "DEMO.INI"));
    EXPECT_NE(ini.find("SaveSettingsOnExit = Y"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ServerNfyCheckTime = 60"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("LogOptions"), std::string::npos);   // read, never written
    EXPECT_TRUE(os::FileExists(os::JoinPath(dir_, "$HLRELAY.PRO")));
}

// A value a person types is kept when the field is left without Enter: by Tab, by a click on
// another field or button, by Server > Save Settings, and at exit. "All settings saved" then
// tells the truth, and Start takes the worker just typed.
TEST_F(RelaydDemo, TypedValuesAreKeptWithoutEnter) {
    ASSERT_EQ(Relayd({}, "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                         "press GATEIN_DESKTOP_1.OK\n"
                         "type Win1.SRVRNAME_TED \"torch\"\n"          // left by the menu command below
                         "page Win1.NBook1 1\n"
                         "type Win1.NFYTIME_TED \"45\"\ntab Win1.NFYTIME_TED\n"
                         "press Win1.CFGSRV_CBUT\ntype Win1.WORKER_TED \"DEMO\"\npress Win1.STARTSTOP_PBUT\n"
                         "choose Win1 105\ndump Win1\n"
                         "press Win1.STARTSTOP_PBUT\ntype Win1.NFYTIME_TED \"50\"\n"   // left as the window closes
                         "choose Win1 106\nclose Win1\n"),
              0) << Read(os::JoinPath(dir_, "stderr.txt"));
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    EXPECT_EQ(journal.find("Invalid worker specified"), std::string::npos) << journal;
    EXPECT_NE(journal.find("All settings saved"), std::string::npos) << journal;
    std::string ini = Read(os::JoinPath(dir_, "DEMO.INI"));
    EXPECT_NE(ini.find("ServerName = torch"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Worker = DEMO"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ConfigForWorker = Y"), std::string::npos) << ini;
    EXPECT_NE(ini.find("ServerNfyCheckTime = 50"), std::string::npos) << ini;
}

// The window from the keyboard alone: Tab goes round the controls of the page shown and never into
// the hidden pages; a letter chooses "No" in "Stay connected", which Save Settings stores; Ctrl+Page
// Down turns to the Application page, whose first control then takes the keys.
TEST_F(RelaydDemo, KeysStayOnThePageShownChooseAndTurnThePage) {
    ASSERT_EQ(Relayd({}, "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                         "press GATEIN_DESKTOP_1.OK\nclick Win1.SRVRNAME_TED\nnote tabs\n"
                         "keys Win1 {Tab} {Tab} {Tab} {Tab} {Tab} {Tab} {Tab} {Tab}\n"
                         "keys Win1 {Shift+Tab} {Shift+Tab} n\nchoose Win1 105\n"
                         "note page\nkeys Win1 {Ctrl+PageDown} {Tab}\nnote end\nclose Win1\n"),
              0) << Read(os::JoinPath(dir_, "stderr.txt"));
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    size_t tabs = journal.find("note tabs\n"), page = journal.find("note page\n");
    ASSERT_LT(tabs, page) << journal;
    std::string round = journal.substr(tabs, page - tabs);
    for (const char* hidden : {"APPNAME_CBOX", "STARTSTOP_PBUT", "NFYTIME_TED", "NUMNFY_CBOX", "PROTOCOL_CBOX", "POFFICE_TED"})
        EXPECT_EQ(round.find(hidden), std::string::npos) << hidden << "\n" << round;
    EXPECT_NE(round.find("> key Win1.CONNECT_CBOX 7\n> key Win1.SRVRNAME_TED 7"), std::string::npos) << round;
    EXPECT_NE(round.find("> key Win1.CONNECT_CBOX 1 \"n\""), std::string::npos) << round;
    EXPECT_NE(journal.find("> key Win1.APPNAME_CBOX 7", page), std::string::npos) << journal;
    std::string ini = Read(os::JoinPath(dir_, "DEMO.INI"));
    EXPECT_NE(ini.find("ContinuousConnection = N"), std::string::npos) << ini;
}

// The first Tab after a dialog closes goes on from the button that opened it (the Password dialog
// gives its own field the focus before it is shown), and in the log viewer just opened the first
// Tab goes on from its first control to OK, whose Space closes it.
TEST_F(RelaydDemo, TheFirstTabAfterADialogOrInANewWindowMoves) {
    ASSERT_EQ(Relayd({}, "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                         "press GATEIN_DESKTOP_1.OK\npage Win1.NBook1 2\npress Win1.SECURITY_PBUT\nkeys Win2 {Escape}\n"
                         "note back\nkeys Win1 {Tab}\nnote log\nchoose Win1 103\nkeys Win4 {Tab} {Space}\nnote end\nclose Win1\n"),
              0) << Read(os::JoinPath(dir_, "stderr.txt"));
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    size_t back = journal.find("note back\n"), log = journal.find("note log\n"), end = journal.find("note end\n");
    ASSERT_LT(back, log) << journal;
    ASSERT_LT(log, end) << journal;
    EXPECT_NE(journal.substr(back, log - back).find("> key Win1.SECURITY_PBUT 7\n"), std::string::npos) << journal;
    std::string viewer = journal.substr(log, end - log);
    EXPECT_NE(viewer.find("> key Win4.ERROR_LBOX 7\n> key Win4.OK_TBUT 1 \" \""), std::string::npos) << viewer;
    EXPECT_NE(viewer.find("close Win4"), std::string::npos) << viewer;
}

// An entry the window refuses (a number out of its range, a text its settings line cannot hold)
// keeps the focus with its text selected: Tab, a click on another field and a page turn leave it
// where it is, Save Settings tells the refusal again and saves nothing, so "All settings saved" is
// never shown while the screen differs from the file. Typing over the selection then enters a
// value that is kept. A choice box whose items are the only choices takes no typed text.
TEST_F(RelaydDemo, RefusedEntriesKeepTheFocusAndAreNeverReportedSaved) {
    struct Case {
        int page;
        const char* field;
        std::string refused;
        const char* message;
        const char* elsewhere;   // a click there leaves the focus in the field
        std::string fix;         // keys that make the entry acceptable
        std::string saved;       // its line in DEMO.INI
    };
    const std::string fourByte = "\U00010348";
    std::string sixtyFour, fiftyNine, fiftyEight;   // the longest the two lines hold: 59 and 58
    for (int i = 0; i < 64; ++i) sixtyFour += fourByte;
    for (int i = 0; i < 59; ++i) fiftyNine += fourByte;
    for (int i = 0; i < 58; ++i) fiftyEight += fourByte;
    const std::string cutFive = " {End} {Backspace} {Backspace} {Backspace} {Backspace} {Backspace}";
    const std::string tooLong = "The text is too long to be saved";
    const Case cases[] = {
        {1, "NFYTIME_TED", "0", "Server check time should be a positive value greater than 0", "STARTSTOP_PBUT", " 4 5",
         ""},   // saved over by the next case
        {1, "NFYTIME_TED", "9999999", "Server check time should be a positive value greater than 0", "CFGSRV_CBUT",
         " 5 0", "ServerNfyCheckTime = 50"},
        {1, "NUMNFY_CBOX", "1001", "Maximum no. of notifications is 1000", "NFYTIME_TED", " 1 2", "NumNotifications = 12"},
        {0, "LOGFILEDAYS_CBOX", "400", "Invalid value specified. Enter a value between 0 and 365 days", "SRVRNAME_TED",
         " 3 0", "LogFileDayTrimAfter = 30"},
        {0, "SRVRNAME_TED", sixtyFour, tooLong.c_str(), "LOGFILE_PBUT", cutFive, "ServerName = \"" + fiftyNine + "\""},
        {2, "POFFICE_TED", sixtyFour, tooLong.c_str(), "SECURITY_PBUT", cutFive + " {Backspace}",
         "EmailPostOffice = \"" + fiftyEight + "\""},
    };
    const std::string signOn = "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                               "press GATEIN_DESKTOP_1.OK\n";
    std::string script = signOn;
    for (const Case& c : cases) {
        const std::string f = std::string("Win1.") + c.field;
        script += "page Win1.NBook1 " + std::to_string(c.page) + "\ntype " + f + " \"" + c.refused + "\"\n" +
                  "keys Win1 {Tab}\nkeys Win1 {Tab}\n"                         // refused: the focus stays
                  "click Win1." + c.elsewhere + "\n" +                         // a click elsewhere acts on nothing
                  "page Win1.NBook1 " + std::to_string((c.page + 1) % 3) + "\n" +   // the page stays
                  "choose Win1 105\ndump Win1\n"                                // nothing is saved
                  "keys Win1" + c.fix + " {Tab}\n";
    }
    // "Stay connected" is chosen, never typed: "N" chooses "No", the other keys change nothing, and
    // what is shown is what is stored.
    script += "page Win1.NBook1 0\npick Win1.CONNECT_CBOX 0\nkeys Win1 {Ctrl+A} N o {Space}\n"
              "choose Win1 105\ndump Win1\nclose Win1\n";
    ASSERT_EQ(Relayd({}, script), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    std::string ini = Read(os::JoinPath(dir_, "DEMO.INI"));
    size_t at = 0;
    for (const Case& c : cases) {
        const std::string f = std::string("Win1.") + c.field;
        size_t from = journal.find("> keys Win1 {Tab}", at);
        size_t to = journal.find("> keys Win1", journal.find("> dump Win1", from));
        ASSERT_NE(to, std::string::npos) << c.field << "\n" << journal;
        std::string refusal = journal.substr(from, to - from);
        size_t tabs = 0;
        for (size_t k = refusal.find("> key " + f + " 7"); k != std::string::npos; k = refusal.find("> key " + f + " 7", k + 1))
            ++tabs;
        EXPECT_EQ(tabs, 2u) << c.field << ": Tab leaves a refused entry\n" << refusal;
        size_t alerts = 0;
        for (size_t k = refusal.find("alert info \"" + std::string(c.message)); k != std::string::npos;
             k = refusal.find("alert info \"" + std::string(c.message), k + 1))
            ++alerts;
        EXPECT_GE(alerts, 2u) << c.field << ": refused, and told again at Save\n" << refusal;
        EXPECT_NE(refusal.find("STATUS_STED TextEdit \"\""), std::string::npos) << c.field << "\n" << refusal;
        EXPECT_EQ(refusal.find("Server Running"), std::string::npos) << c.field << "\n" << refusal;
        EXPECT_EQ(refusal.find("open Win"), std::string::npos) << c.field << "\n" << refusal;
        if (!c.saved.empty()) {
            EXPECT_NE(ini.find(c.saved), std::string::npos) << c.field << " should save " << c.saved << "\n" << ini;
        }
        at = to;
    }
    EXPECT_NE(journal.find("CONNECT_CBOX ChoiceBox sel=1 \"No\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("STATUS_STED TextEdit \"All settings saved\"", at), std::string::npos) << journal;
    EXPECT_NE(ini.find("ContinuousConnection = N"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("ConfigForWorker = Y"), std::string::npos) << ini;   // its click acted on nothing

    // The next run reads back what was saved, whole.
    os::RemoveFile(os::JoinPath(dir_, "journal.txt"));
    ASSERT_EQ(Relayd({}, signOn + "dump Win1\nclose Win1\n"), 0);
    journal = Read(os::JoinPath(dir_, "journal.txt"));
    EXPECT_NE(journal.find("SRVRNAME_TED TextEdit \"" + fiftyNine + "\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("POFFICE_TED TextEdit \"" + fiftyEight + "\""), std::string::npos) << journal;
}

// Help > Contents opens the server's help shipped with the demo.
TEST_F(RelaydDemo, HelpContentsOpensTheServersHelp) {
    std::string help = Read(kDemo + "/RELAYD.HLP");
    ASSERT_NE(help.find("[Contents]"), std::string::npos) << "the demo ships no message server help";
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "RELAYD.HLP"), help));
    ASSERT_EQ(Relayd({}, "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                         "press GATEIN_DESKTOP_1.OK\nchoose Win1 107\nclose Win1\n"),
              0);
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    EXPECT_NE(journal.find("open HelpWindow \"HALCYON Message Server Help\""), std::string::npos) << journal;
    EXPECT_EQ(journal.find("Cannot locate help file"), std::string::npos) << journal;
}

// Unknown options are refused. Without stored credentials an unattended run cannot sign on: it
// ends at once with a failing status and says why in the log (in the first folder of HL_PATH, as
// neither the user nor the site's settings are known).
TEST_F(RelaydDemo, UnknownOptionsAreRefusedAndMissingCredentialsEndWithALoggedError) {
    EXPECT_EQ(Relayd({"/X"}, ""), 0);
    EXPECT_NE(Read(os::JoinPath(dir_, "journal.txt"))
                  .find("The HALCYON Message Server was started with unknown options and cannot continue."),
              std::string::npos);
    EXPECT_EQ(Relayd({"/ntschedule"}, ""), 1);   // no stored credentials yet: nothing runs
    std::string log = Read(os::JoinPath(dir_, "RELAYD.LOG"));
    EXPECT_NE(log.find("ERROR| |The stored credentials could not be read, so the message server cannot sign on."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Connection with application server"), std::string::npos) << log;
    os::RemoveFile(os::JoinPath(dir_, "journal.txt"));
    EXPECT_EQ(Relayd({}, "", "   "), 1);   // HL_PATH of blanks
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    size_t notValid = journal.find("ERROR : Environment variable HL_PATH not valid");
    size_t unable = journal.find("The HALCYON Message Server is unable to continue.");
    EXPECT_NE(notValid, std::string::npos) << journal;
    EXPECT_NE(unable, std::string::npos) << journal;
    EXPECT_LT(notValid, unable);
}

// Stored credentials the host refuses (the user's password changed since they were saved): the
// scheduled run ends with a failing status and an error in the user's log, and mails nothing.
TEST_F(RelaydDemo, RefusedStoredCredentialsEndTheRunWithALoggedError) {
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
    rlx::SetUserPassword("DEMO", "changed9");
    rlx::CloseHostDb();
    EXPECT_EQ(Relayd({"/ntschedule"}, ""), 1);
    std::string log = Read(os::JoinPath(dir_, "RELAYD.LOG"));
    EXPECT_NE(log.find("ERROR| |The host refused the stored credentials of DEMO, so the message server cannot sign on."),
              std::string::npos)
        << log;
    EXPECT_TRUE(mailstore::Store(store_).MessageIds("demo").empty());
    EXPECT_EQ(Wait(Start({}, "", "", {}, "relaysvc")), 2);   // its unit does not start it again
    EXPECT_TRUE(mailstore::Store(store_).MessageIds("demo").empty());
}

// A host busy with another writer could not check the stored credentials, which is not a refusal:
// a run whose wait for the host is used up ends with a failure status (the service too, so that its
// unit starts it again) and says that the host could not check them; a run still waiting when the
// writer is done signs on and mails, and a service stopped while it waits ends normally. Nothing
// asks for the credentials to be stored again.
TEST_F(RelaydDemo, BusyHostIsNotARefusal) {
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    AddUnits("INVBZ", 1, "DEMO");
    os::RemoveFile(os::JoinPath(dir_, "RELAYD.LOG"));
    rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
    rlx::RunHostScript("BEGIN IMMEDIATE; UPDATE users SET failed_logons = failed_logons;");   // another writer
    std::string status = os::JoinPath(dir_, "status.txt");
    pid_t pass = Start({"/ntschedule"}, "", "", {"HL_RELAY_HOST_WAIT=0"});
    pid_t service = Start({}, "", "", {"HL_RELAY_HOST_WAIT=0", "HL_SVCCTL_STATUS=" + status}, "relaysvc");
    pid_t patient = Start({"/ntschedule"}, "", "", {"HL_RELAY_HOST_WAIT=600"});
    pid_t stopped = Start({}, "", "", {"HL_RELAY_HOST_WAIT=600"}, "relaysvc");   // stopped while it waits
    EXPECT_EQ(Wait(pass), 1);
    EXPECT_EQ(Wait(service), 1);
    kill(stopped, SIGTERM);
    EXPECT_EQ(Wait(stopped), 0);
    EXPECT_TRUE(MailsPerUnit("demo").empty());
    rlx::RunHostScript("COMMIT;");
    rlx::CloseHostDb();
    EXPECT_EQ(Wait(patient), 0);
    EXPECT_EQ(MailsPerUnit("demo").count("INVBZ00000001"), 1u);
    std::string log = Read(os::JoinPath(dir_, "RELAYD.LOG"));
    size_t failed = 0;
    for (size_t at = log.find("ERROR| |The host could not check the stored credentials of DEMO within 0 seconds");
         at != std::string::npos; at = log.find("ERROR| |The host could not check", at + 1))
        ++failed;
    EXPECT_EQ(failed, 2u) << log;
    EXPECT_NE(log.find("WARN| |The host could not check the stored credentials of DEMO (it is busy or out of reach); "
                       "the message server tries again for up to 600 seconds."),
              std::string::npos) << log;
    EXPECT_EQ(log.find("The host refused"), std::string::npos) << log;
    std::string reports = Read(status);
    EXPECT_NE(reports.find("1 1066 1 0 0 "), std::string::npos) << reports;   // stopped with the run's failure
}

// The window program with "Stay connected" No connects at every poll: only the first connect may
// ask for the application's sign-on, every later one signs on again with the same credentials and
// shows nothing (no panel after the clock has moved on), and each is logged.
TEST_F(RelaydDemo, PollsWithoutAKeptConnectionSignOnAgainWithoutAsking) {
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    std::string ini = Read(os::JoinPath(dir_, "DEMO.INI"));
    size_t kept = ini.find("ContinuousConnection = Y");
    ASSERT_NE(kept, std::string::npos) << ini;
    ini.replace(kept, 24, "ContinuousConnection = N");
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.INI"), ini));
    os::RemoveFile(os::JoinPath(dir_, "RELAYD.LOG"));
    os::RemoveFile(os::JoinPath(dir_, "journal.txt"));
    const std::string appSignOn = "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                                  "press GATEIN_SECTION_SIGNON.OK\n";   // a person at the first connect
    ASSERT_EQ(Relayd({}, "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                         "press GATEIN_DESKTOP_1.OK\npress Win1.STARTSTOP_PBUT\nadvance 1000\n" +
                         appSignOn + appSignOn + "advance 130000\nclose Win1\n"),
              0);
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    size_t later = journal.find("> advance 130000");
    ASSERT_NE(later, std::string::npos) << journal;
    EXPECT_EQ(journal.find("gatein panel", later), std::string::npos) << journal;
    std::string log = Read(os::JoinPath(dir_, "RELAYD.LOG"));
    size_t connects = 0;
    for (size_t at = log.find("|FIN|Connection with application server successful"); at != std::string::npos;
         at = log.find("|FIN|Connection with application server successful", at + 1))
        ++connects;
    EXPECT_EQ(connects, 3u) << log;   // at 0, 60 and 120 seconds
}

// Two passes at once (two scheduled runs on one host) each claim a unit before mailing it.
TEST_F(RelaydDemo, TwoPassesAtOnceMailEveryUnitOnce) {
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    AddUnits("INVBK", 300, "DEMO");
    pid_t first = Start({"/ntschedule"}, "");
    pid_t second = Start({"/ntschedule"}, "");
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(Wait(second), 0);
    std::map<std::string, int> counts = MailsPerUnit("demo");
    EXPECT_EQ(counts.size(), 301u);
    for (const auto& [unit, n] : counts) EXPECT_EQ(n, 1) << unit;
}

// A pass killed as soon as its first mail is in the in-box: the next pass mails the rest, and
// nothing twice.
TEST_F(RelaydDemo, KilledPassDoesNotMailAUnitAgain) {
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    AddUnits("INVBK", 200, "DEMO");
    mailstore::Store store(store_);
    pid_t pass = Start({"/ntschedule"}, "");
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (store.MessageIds("demo").empty() && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pass, &status, WNOHANG) == pass) FAIL() << "the pass ended before it was killed";
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pass, SIGKILL);
    EXPECT_EQ(Wait(pass), 128 + SIGKILL);
    ASSERT_EQ(Relayd({"/ntschedule"}, ""), 0);
    std::map<std::string, int> counts = MailsPerUnit("demo");
    EXPECT_EQ(counts.size(), 201u);
    for (const auto& [unit, n] : counts) EXPECT_EQ(n, 1) << unit;
}

// Passes killed in the middle of a delivery (at the rename of the mailbox's counter, or of the
// message itself): the passes after them mail every unit exactly once, and no temporary file of a
// killed pass stays in the mailbox.
TEST_F(RelaydDemo, PassesKilledWhileMailingLoseNoUnit) {
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    AddUnits("INVBK", 12, "DEMO");
    std::string faultLog = os::JoinPath(dir_, "fault.log");
    for (int after : {0, 3, 6}) {   // each kill lands in a later pass, which first settles the one before
        pid_t pass = Start({"/ntschedule"}, "", "",
                           {"LD_PRELOAD=" + std::string(HL_BINARY_DIR) + "/lib/libhlfault.so", "HL_FAULT_CALL=kill",
                            "HL_FAULT_MATCH=*/mailboxes/demo/*", "HL_FAULT_AFTER=" + std::to_string(after),
                            "HL_FAULT_LOG=" + faultLog});
        EXPECT_EQ(Wait(pass), 128 + SIGKILL) << "kill after " << after << " renames\n" << Read(faultLog);
    }
    ASSERT_EQ(Relayd({"/ntschedule"}, ""), 0);
    std::map<std::string, int> counts = MailsPerUnit("demo");
    EXPECT_EQ(counts.size(), 13u);
    for (const auto& [unit, n] : counts) EXPECT_EQ(n, 1) << unit;
    for (const std::string& name : os::ListDirectory(os::JoinPath(store_, "mailboxes/demo")))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    ASSERT_EQ(Relayd({"/ntschedule"}, ""), 0);   // and nothing is left for a later pass
    EXPECT_EQ(MailsPerUnit("demo").size(), 13u);
    EXPECT_EQ(mailstore::Store(store_).MessageIds("demo").size(), 13u);
}

// Texts of every kind the fields take (blanks at either end, "=", ";", quotes, non-ASCII) are
// saved so that the next run reads them back whole, and that run's own save writes them the same.
TEST_F(RelaydDemo, SavedTextsAreReadBackWholeByTheNextRun) {
    struct Case {
        const char* server;
        const char* postOffice;
        const char* worker;
    } const cases[] = {
        {"Main \"north\" relay", " a=b; c ", "\"Q; =\""},
        {"Z\u00fcrich \"\u6771\u4eac\" = ;", "\"\\\\srv\\mail\"", "A B&c"},
    };
    auto quoted = [](const std::string& text) {   // as the interaction script writes a text
        std::string out = "\"";
        for (char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return out + "\"";
    };
    const std::string signOn =
        "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n";
    for (const Case& c : cases) {
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.INI"), Read(kDemo + "/DEMO.INI")));
        std::string script = signOn + "press Win1.CFGSRV_CBUT\n";
        for (auto [field, text] : {std::pair<std::string, std::string>{"SRVRNAME_TED", c.server},
                                   {"WORKER_TED", c.worker}, {"POFFICE_TED", c.postOffice}})
            script += "type Win1." + field + " " + quoted(text) + "\nenter Win1." + field + "\n";
        ASSERT_EQ(Relayd({}, script + "choose Win1 105\nclose Win1\n"), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
        std::string saved = Read(os::JoinPath(dir_, "DEMO.INI"));
        os::RemoveFile(os::JoinPath(dir_, "journal.txt"));
        ASSERT_EQ(Relayd({}, signOn + "dump Win1\nchoose Win1 105\nclose Win1\n"), 0);
        std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
        for (auto [field, text] : {std::pair<std::string, std::string>{"SRVRNAME_TED", c.server},
                                   {"WORKER_TED", c.worker}, {"POFFICE_TED", c.postOffice}})
            EXPECT_NE(journal.find(field + " TextEdit " + quoted(text)), std::string::npos)
                << field << " should read back " << text << "\n" << journal << saved;
        EXPECT_EQ(Read(os::JoinPath(dir_, "DEMO.INI")), saved);
    }
}

// The unattended runs never wait for a person, even with a display in their environment: the
// scheduled run, the service-like run and the service sign on with the stored credentials, open
// no window, finish their pass and end (the last two at a stop request).
TEST_F(RelaydDemo, UnattendedRunsOpenNoWindowAndFinishTheirPass) {
    if (!xscreen::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    pid_t server = -1;
    std::string display = xscreen::StartXvfb(&server);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    struct Run {
        const char* program;
        std::vector<std::string> args;
        bool endsByItself;
    };
    const Run runs[] = {{"relayd", {"/ntschedule"}, true}, {"relayd", {"/ntservice"}, false}, {"relaysvc", {}, false}};
    int n = 0;
    for (const Run& run : runs) {
        std::string name = std::string(run.program) + (run.args.empty() ? "" : " " + run.args[0]);
        std::string prefix = "INVD" + std::to_string(++n), unit = prefix + "00000001";
        AddUnits(prefix, 1, "DEMO");
        std::string journalFile = os::JoinPath(dir_, "journal.txt");
        os::RemoveFile(journalFile);
        pid_t pass = Start(run.args, "", "", {"HL_KIT_DISPLAY=1", "DISPLAY=" + display, "HL_KIT_SCRIPT="}, run.program);
        bool mailed = xscreen::Until([&] { return MailsPerUnit("demo").count(unit) == 1; }, 120000);
        if (!run.endsByItself) kill(pass, SIGTERM);
        int status = 0;
        bool ended = xscreen::Until([&] { return waitpid(pass, &status, WNOHANG) == pass; }, 120000);
        if (!ended) {
            kill(pass, SIGKILL);
            waitpid(pass, &status, 0);
        }
        EXPECT_TRUE(mailed) << name;
        EXPECT_TRUE(ended) << name;
        if (run.endsByItself || std::string(run.program) == "relaysvc")
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << " status " << status;
        std::string journal = Read(journalFile);
        EXPECT_EQ(journal.find("gatein panel"), std::string::npos) << name << "\n" << journal;
        EXPECT_EQ(journal.find("display open"), std::string::npos) << name << "\n" << journal;
    }
    xscreen::Stop(&server, SIGTERM);
    std::string log = Read(os::JoinPath(dir_, "RELAYD.LOG"));
    EXPECT_NE(log.find("|FIN|Connection with application server successful"), std::string::npos) << log;
}

// A pass killed while it mails leaves its claim "sending"; when another process has since been
// given the killed pass's id (ids are handed out again, after a reboot most of all), the next pass
// still settles the claim: every unit is mailed exactly once, and no claim stays "sending".
TEST_F(RelaydDemo, KilledPassWhoseIdAnotherProcessHoldsIsSettled) {
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    AddUnits("INVBK", 3, "DEMO");
    pid_t pass = Start({"/ntschedule"}, "", "",
                       {"LD_PRELOAD=" + std::string(HL_BINARY_DIR) + "/lib/libhlfault.so", "HL_FAULT_CALL=kill",
                        "HL_FAULT_MATCH=*/mailboxes/demo/*", "HL_FAULT_AFTER=0"});
    ASSERT_EQ(Wait(pass), 128 + SIGKILL);
    pid_t stranger = fork();   // a process that lives on under another id: it takes over the claim's id below
    if (stranger == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(stranger, 0);
    rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
    std::vector<std::string> left = HostRows("SELECT message_id FROM work_unit_notices WHERE state = 'sending'");
    ASSERT_EQ(left.size(), 1u);
    std::string reference = left.front();
    std::string taken = std::to_string(stranger) + reference.substr(reference.find('-'));
    rlx::RunHostScript("UPDATE work_unit_notices SET message_id = '" + taken + "' WHERE message_id = '" + reference + "';");
    rlx::CloseHostDb();

    ASSERT_EQ(Relayd({"/ntschedule"}, ""), 0);
    kill(stranger, SIGKILL);
    waitpid(stranger, nullptr, 0);
    std::map<std::string, int> counts = MailsPerUnit("demo");
    EXPECT_EQ(counts.size(), 4u);
    for (const auto& [unit, n] : counts) EXPECT_EQ(n, 1) << unit;
    rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
    EXPECT_TRUE(HostRows("SELECT work_unit FROM work_unit_notices WHERE state = 'sending'").empty());
    rlx::CloseHostDb();
}

// Units that cannot be delivered (no mailbox) sort first but do not use up a small limit.
TEST_F(RelaydDemo, UndeliverableUnitsDoNotUseUpTheLimit) {
    ASSERT_EQ(Relayd({}, kSetUpScript), 0) << Read(os::JoinPath(dir_, "stderr.txt"));
    std::string ini = Read(os::JoinPath(dir_, "DEMO.INI"));
    size_t limit = ini.find("NumNotifications = 0", ini.find("[FIN]"));   // as the window saved it
    ASSERT_LT(limit, ini.find("[HR]"));
    ini.replace(limit, 20, "NumNotifications = 2");
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.INI"), ini));
    AddUnits("INVAA", 2, "NOBODY");
    AddUnits("INVBK", 3, "DEMO");
    for (int pass = 1; pass <= 2; ++pass) {
        ASSERT_EQ(Relayd({"/ntschedule"}, ""), 0);
        EXPECT_EQ(MailsPerUnit("demo").size(), 2u * pass) << "pass " << pass;
    }
}

}  // namespace

// Both builds answer --help with their usage and start nothing.
TEST_F(RelaydDemo, BothBuildsAnswerHelp) {
    for (const char* program : {"relayd", "relaysvc"}) {
        std::string out = os::JoinPath(dir_, std::string(program) + ".txt");
        EXPECT_EQ(std::system((kBin + "/" + program + " --help > " + out).c_str()), 0) << program;
        std::string text = Read(out);
        EXPECT_EQ(text.rfind(std::string("usage: ") + program, 0), 0u) << text;
        EXPECT_NE(text.find("HL_PATH"), std::string::npos) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(os::JoinPath(dir_, "RELAYD.LOG")));
}

namespace {

// The log viewer takes a line by its fields' widths in characters: an application of ten Cyrillic
// letters and a message of 200 accented letters are listed with the older lines. Save Settings'
// first write of its section logs no failure.
TEST_F(RelaydDemo, TheLogViewerCountsCharactersAndAFirstSaveLogsNoFailure) {
    std::string accents;
    for (int i = 0; i < 200; ++i) accents += "\u00E9";
    const std::string cyrillic = "\u0424\u0438\u043D\u0430\u043D\u0441\u044B\u041E\u0442\u0434";
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "RELAYD.LOG"),
                                   "Dec 05 2026|10:00:00 AM|INFO|FIN|older line\n"
                                   "Dec 05 2026|10:00:01 AM|INFO|" + cyrillic + "|" + accents + "\n"));
    os::RemoveFile(os::JoinPath(dir_, "ERROR.LOG"));
    ASSERT_EQ(Relayd({}, "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                         "press GATEIN_DESKTOP_1.OK\nchoose Win1 103\nnote viewer\ndump Win4\npress Win4.OK_TBUT\nnote saved\n"
                         "choose Win1 105\ndump Win1\nclose Win1\n"),
              0) << Read(os::JoinPath(dir_, "stderr.txt"));
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    EXPECT_EQ(journal.find("An error occurred while parsing logfile"), std::string::npos) << journal;
    EXPECT_NE(journal.find("ListBox 2x5"), std::string::npos) << journal;
    EXPECT_NE(journal.find("| " + cyrillic.substr(0, 14)), std::string::npos) << journal;   // drawn as far as its column shows
    EXPECT_NE(journal.find("older line"), std::string::npos) << journal;
    EXPECT_NE(journal.find("All settings saved"), std::string::npos) << journal;
    EXPECT_EQ(Read(os::JoinPath(dir_, "ERROR.LOG")).find("ParseSetVarValue"), std::string::npos) << Read(os::JoinPath(dir_, "ERROR.LOG"));
}

}  // namespace
