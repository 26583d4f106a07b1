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
    pid_t Start(const std::vector<std::string>& args, const std::string& script, const std::string& hlPath = "",
                std::vector<std::string> env = {}) {
        std::string scriptFile = os::JoinPath(dir_, "script.txt");
        os::WriteWholeFile(scriptFile, script);
        env.insert(env.end(), {"HL_PATH=" + (hlPath.empty() ? dir_ + ":" + HL_BINARY_DIR + "/catalogues" : hlPath),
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
            std::vector<char*> argv = {const_cast<char*>((kBin + "/relayd").c_str())};
            std::string program = kBin + "/relayd";
            argv[0] = program.data();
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

TEST_F(RelaydDemo, UnknownOptionsAreRefusedAndMissingCredentialsEndQuietly) {
    EXPECT_EQ(Relayd({"/X"}, ""), 0);
    EXPECT_NE(Read(os::JoinPath(dir_, "journal.txt"))
                  .find("The HALCYON Message Server was started with unknown options and cannot continue."),
              std::string::npos);
    EXPECT_EQ(Relayd({"/ntschedule"}, ""), 0);   // no stored credentials yet: nothing runs
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "RELAYD.LOG")));
    os::RemoveFile(os::JoinPath(dir_, "journal.txt"));
    EXPECT_EQ(Relayd({}, "", "   "), 1);   // HL_PATH of blanks
    std::string journal = Read(os::JoinPath(dir_, "journal.txt"));
    size_t notValid = journal.find("ERROR : Environment variable HL_PATH not valid");
    size_t unable = journal.find("The HALCYON Message Server is unable to continue.");
    EXPECT_NE(notValid, std::string::npos) << journal;
    EXPECT_NE(unable, std::string::npos) << journal;
    EXPECT_LT(notValid, unable);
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
