// OVERSEERMAIN run as a process with an interaction script against dicthost, another process, and
// a copy of the demo host: sign-on, registration of an application, the download of the four
// tables, and failures shown to the user (a host system message, an oversized length).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/lnq/tests/dicthost_process.h"
#include "platform/os/os.h"

namespace {

// The received files still in dir under a temporary's name (".<name>.tmp<pid>-XXXXXX").
std::vector<std::string> Received(const std::string& dir) {
    std::vector<std::string> left;
    for (const std::string& name : os::ListDirectory(dir))
        if (name[0] == '.' && name.find(".tmp") != std::string::npos) left.push_back(name);
    return left;
}

const std::string kBin = std::string(HL_BINARY_DIR) + "/bin";
const std::string kDemo = std::string(HL_BINARY_DIR) + "/demo-image";

std::string ReadFile(const std::string& path) {
    std::string s;
    os::ReadWholeFile(path, s);
    return s;
}

std::string ExpectedLines(const std::string& code) {
    std::ifstream in(std::string(HL_TEST_DATA) + "/dict/" + code + ".tab");
    std::string line, out;
    std::getline(in, line);
    while (std::getline(in, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\r\n";
    }
    return out;
}

class OverseerEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("overseer-e2e");
        tables_ = dir_ + "/tables";
        os::MakeDirectories(tables_);
        for (const char* code : {"TBDR", "TABL", "INDC", "COLM"})
            os::WriteWholeFile(tables_ + "/" + code + ".tab", ReadFile(std::string(HL_TEST_DATA) + "/dict/" + code + ".tab"));
        for (const char* file : {"host.db", "DEMO.PRO"})
            ASSERT_TRUE(os::WriteWholeFile(dir_ + "/" + file, ReadFile(kDemo + "/" + file))) << file;
        os::WriteWholeFile(dir_ + "/QDPE_2.INI",
                           "[COMMUNICATIONS]\nCompression = 1\nServiceUserId = 1234\nServicePassword = 5678\n");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Starts dicthost with a scenario and points the user's INI file at it.
    void StartHost(const std::string& scenario) {
        os::WriteWholeFile(tables_ + "/scenario", scenario);
        host_.reset();
        host_ = std::make_unique<DicthostProcess>(kBin + "/dicthost", dir_,
            std::vector<std::string>{"--dir", tables_, "--identity", "1234:5678", "--log", dir_ + "/host.log",
                                     "--script", tables_ + "/scenario", "--appl", "FINSESS"});
        ASSERT_GT(host_->Port(), 0);
        std::string ini = ReadFile(kDemo + "/DEMO.INI");
        size_t at = ini.find("[FINSESS]\n");
        ASSERT_NE(at, std::string::npos);
        ini.insert(at + 10, "QdProgram=QDPROG\nLnqHost=" + host_->Endpoint() + "\n");
        os::WriteWholeFile(dir_ + "/DEMO.INI", ini);
    }

    int Run(const std::string& script) {
        os::WriteWholeFile(dir_ + "/script.txt", script);
        journalFile_ = dir_ + "/journal.txt";
        os::RemoveFile(journalFile_);
        pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(126);
            if (limitSeconds_ > 0) alarm(limitSeconds_);   // a run that never ends fails the test
            setenv("HL_HOSTDB", (dir_ + "/host.db").c_str(), 1);
            setenv("HL_PATH", (dir_ + ";" + kBin).c_str(), 1);
            setenv("HL_KIT_SCRIPT", (dir_ + "/script.txt").c_str(), 1);
            setenv("HL_KIT_JOURNAL", journalFile_.c_str(), 1);
            std::freopen((dir_ + "/stdout.txt").c_str(), "w", stdout);
            execl((kBin + "/overseermain").c_str(), "overseermain", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        journal_ = ReadFile(journalFile_);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string SignOn() {
        return "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
               "press GATEIN_DESKTOP_1.OK\n";
    }
    std::string Register() {
        return "press Shell.REGISTER\npress AppReg.ADD\ntype DictEdit.NAME \"Financials\"\n"
               "type DictEdit.PATH \"" + dir_ + "/apps/FIN.V2\"\ntype DictEdit.ID \"FIN\"\ntype DictEdit.CODE \"FIN1\"\n"
               "press DictEdit.OK\npress AppReg.CLOSE\n";
    }
    std::string Download() {
        std::string panel = "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                            "press GATEIN_SECTION_SIGNON.OK\n";
        return "press Shell.DOWNLOAD\npress Win1.OK\npress TableSelect.OK\n" + panel + panel;
    }

    std::string dir_, tables_, journalFile_, journal_;
    std::unique_ptr<DicthostProcess> host_;
    unsigned limitSeconds_ = 0;
};

TEST_F(OverseerEndToEnd, SignsOnRegistersAndDownloadsFourTables) {
    StartHost("");
    ASSERT_EQ(Run(SignOn() + Register() + Download() + "press Shell.CLOSE\n"), 0) << journal_;
    EXPECT_EQ(ReadFile(dir_ + "/applist.cfg"), "FIN,Financials," + dir_ + "/apps/FIN.V2,FIN1\n");
    EXPECT_EQ(ReadFile(dir_ + "/apps/FIN.V2/appl.cfg"), "FIN\nFinancials\nFIN\nFIN1\n" + dir_ + "/apps/FIN.V2\n");
    for (const char* code : {"TBDR", "TABL", "INDC", "COLM"})
        EXPECT_EQ(ReadFile(dir_ + "/apps/FIN.V2/" + code + ".seq"), ExpectedLines(code)) << code << "\n" << journal_;
    std::string log = ReadFile(dir_ + "/host.log");
    EXPECT_NE(log.find("21 TBDR"), std::string::npos) << log;
    // The order of the tables is fixed: TBDR, TABL, INDC, COLM.
    EXPECT_LT(log.find("21 TBDR"), log.find("21 TABL"));
    EXPECT_LT(log.find("21 INDC"), log.find("21 COLM"));
    EXPECT_EQ(journal_.find("demo1234\" ->"), std::string::npos);
}

TEST_F(OverseerEndToEnd, HostSystemMessageAndOversizedLengthAreShown) {
    StartHost("sm TABL Dictionary server restarts at 18:00\n");
    ASSERT_EQ(Run(SignOn() + Register() + Download() + "press Shell.CLOSE\n"), 0) << journal_;
    EXPECT_NE(journal_.find("\"Host system message: Dictionary server restarts at 18:00\""), std::string::npos) << journal_;
    EXPECT_NE(journal_.find("The table could not be downloaded."), std::string::npos);
    EXPECT_TRUE(os::FileExists(dir_ + "/apps/FIN.V2/TBDR.seq"));
    EXPECT_FALSE(os::FileExists(dir_ + "/apps/FIN.V2/INDC.seq"));   // the sequence stopped

    StartHost("oversize TBDR\n");
    os::RemoveFile(dir_ + "/apps/FIN.V2/TBDR.seq");
    ASSERT_EQ(Run(SignOn() + Download() + "press Shell.CLOSE\n"), 0) << journal_;
    EXPECT_NE(journal_.find("The host sent an invalid DATA_LEN (9999); the transfer was refused."), std::string::npos)
        << journal_;
    EXPECT_FALSE(os::FileExists(dir_ + "/apps/FIN.V2/TBDR.seq"));
}

// The script presses the cancel box while TABL downloads (a busy line, taken by the download's
// progress dispatching): the stop reaches the host, INDC and COLM are not asked for, and every
// file of the earlier download stays whole; TBDR, finished before the press, is the new one.
TEST_F(OverseerEndToEnd, CancellingDuringATableKeepsTheEarlierFilesWhole) {
    StartHost("");
    ASSERT_EQ(Run(SignOn() + Register() + Download() + "press Shell.CLOSE\n"), 0) << journal_;
    const std::string app = dir_ + "/apps/FIN.V2/";
    std::map<std::string, std::string> before;
    for (const char* code : {"TABL", "INDC", "COLM"}) before[code] = ReadFile(app + code + ".seq");

    // Plain blocks of 72 TABL records each, so the progress text names a count inside TABL only.
    os::WriteWholeFile(dir_ + "/QDPE_2.INI", "[COMMUNICATIONS]\nCompression = 0\nServiceUserId = 1234\nServicePassword = 5678\n");
    std::string tabl = "55\n", tbdr = "24\n";
    for (int i = 0; i < 3000; ++i) tabl += std::to_string(i) + " CHANGED TABLE\n";
    for (int i = 0; i < 5; ++i) tbdr += "NEW" + std::to_string(i) + "\n";
    os::WriteWholeFile(tables_ + "/TABL.tab", tabl);
    os::WriteWholeFile(tables_ + "/TBDR.tab", tbdr);
    os::RemoveFile(dir_ + "/host.log");
    StartHost("");
    ASSERT_EQ(Run(SignOn() + Download() +
                  "busy when Shell.PROGRESS \"144 records downloaded\" press AbortBoxWin.CANCEL\n"
                  "press Shell.CLOSE\n"), 0) << journal_;

    EXPECT_NE(journal_.find("> press AbortBoxWin.CANCEL"), std::string::npos) << journal_;
    EXPECT_NE(journal_.find("The download was cancelled."), std::string::npos) << journal_;
    std::string log = ReadFile(dir_ + "/host.log");
    EXPECT_NE(log.find("11 TABL"), std::string::npos) << log;
    EXPECT_EQ(log.find("INDC"), std::string::npos) << log;
    EXPECT_EQ(log.find("COLM"), std::string::npos) << log;
    EXPECT_EQ(ReadFile(app + "TBDR.seq"), "NEW0\r\nNEW1\r\nNEW2\r\nNEW3\r\nNEW4\r\n");
    for (const auto& [code, text] : before) EXPECT_EQ(ReadFile(app + code + ".seq"), text) << code;
    EXPECT_EQ(Received(app), std::vector<std::string>{});
}

TEST_F(OverseerEndToEnd, RefusedSignOnEndsWithOne) {
    StartHost("");
    std::string wrong = "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"nope\"\n"
                        "press GATEIN_DESKTOP_1.OK\n";
    EXPECT_EQ(Run(wrong + wrong + wrong), 1);
}

TEST_F(OverseerEndToEnd, DemoInstallationDownloadsItsRegisteredApplication) {
    // The demo's working folder and dictionary, with the demo host at a free port.
    std::filesystem::copy(kDemo + "/overseer", dir_, std::filesystem::copy_options::recursive |
                                                     std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy(kDemo + "/dictionary", tables_, std::filesystem::copy_options::overwrite_existing);
    StartHost("");
    ASSERT_EQ(Run(SignOn() + Download() + "press Shell.CLOSE\n"), 0) << journal_;
    for (const char* code : {"TBDR", "TABL", "INDC", "COLM"})
        EXPECT_EQ(ReadFile(dir_ + "/FIN/" + code + ".seq"), ExpectedLines(code)) << code << "\n" << journal_;

    // The build example of the tool's documentation, on these shipped tables: it codes the ledger
    // table, adds a ghost ledger and marks an effective date, with nothing refused on the way.
    const std::string doc = ReadFile(std::string(HL_TEST_DATA) + "/../../../docs/dictionary-tool.md");
    const size_t build = doc.find("```\npress Shell.BUILD\n");
    ASSERT_NE(build, std::string::npos);
    const std::string example = doc.substr(build + 4, doc.find("```", build + 4) - build - 4);
    ASSERT_EQ(Run(SignOn() + example + "press Shell.CLOSE\n"), 0) << journal_;
    EXPECT_EQ(journal_.find("\nerror "), std::string::npos) << journal_;
    EXPECT_EQ(journal_.find("is empty"), std::string::npos) << journal_;
    EXPECT_NE(journal_.find("The ghost-ledger list file has been written."), std::string::npos) << journal_;
}

// Register, download from dicthost and build, all as processes; the ledger table name window
// codes one uncoded table (typed in lower case by a person's keys, which assign nothing until
// Assign) and refuses a code the other file holds; a ghost ledger is added with the keys alone.
TEST_F(OverseerEndToEnd, DownloadsAndBuildsTheDictionary) {
    for (const char* code : {"TBDR", "TABL", "INDC", "COLM"})
        os::WriteWholeFile(tables_ + "/" + code + ".tab",
                           ReadFile(std::string(HL_TEST_DATA) + "/dictbuild/" + code + ".tab"));
    StartHost("");
    std::string build = "press Shell.BUILD\npress Win1.OK\npress DictBuild.START\n"
                        // A person's keys: no code is assigned per key, the one code at Assign.
                        // A code of 3 characters in 5 bytes does not fit the file's 4: refused and told.
                        "type LedgerTableNameWin.CODE \"a\u00c4\u00d6\"\npress LedgerTableNameWin.ASSIGN\n"
                        "click LedgerTableNameWin.CODE\nkeys LedgerTableNameWin {Ctrl+A} pay1\npress LedgerTableNameWin.ASSIGN\n"
                        "type LedgerTableNameWin.CODE \"GLAC\"\nenter LedgerTableNameWin.CODE\n"
                        "press LedgerTableNameWin.CLOSE\ndump DictBuild\n"
                        // The build's log takes the focus by Tab (its keys scroll it), round the window.
                        "keys DictBuild {Tab} {Tab} {Tab} {Tab}\npress DictBuild.CLOSE\n"
                        // A ghost ledger of table 0001, a refused code, the printed list.
                        "press Shell.GHOST\npress Win1.OK\nlayout GhostLedger\nclick GhostLedger.LIST 1 2\n"
                        "type GhostLedger.CODE \"gl2\"\ntype GhostLedger.NAME \"second ledger\"\npress GhostLedger.ADD\n"
                        // 20 characters, 23 bytes in a 20-byte field: stored up to the last whole character, the rest
                        // named to the person.
                        "type GhostLedger.CODE \"gl4\"\ntype GhostLedger.NAME \"MÜLLER & SÖHNE, BÜRO\"\n"
                        "press GhostLedger.ADD\n"
                        "type GhostLedger.CODE \"CUST\"\ntype GhostLedger.NAME \"CLASH\"\npress GhostLedger.ADD\n"
                        "press GhostLedger.PRINT\n"
                        // Every letter upper-cased; a code of 4 bytes taken, one of 6 refused and told.
                        "type GhostLedger.CODE \"\u00e4\u00f6\"\ntype GhostLedger.NAME \"gr\u00fc\u00dfe\"\npress GhostLedger.ADD\n"
                        "type GhostLedger.CODE \"\u00c4\u00d6\u00dc\"\ntype GhostLedger.NAME \"three\"\npress GhostLedger.ADD\n"
                        // One more by a person's keys alone: Tab goes code, name, table number, Add.
                        "click GhostLedger.CODE\nkeys GhostLedger {Ctrl+A} gl3 {Tab} third {Tab} 0006 {Tab} {Space}\n"
                        "press GhostLedger.CLOSE\n"
                        // The effective date of table 0006 marked through typed prefixes.
                        "press Shell.EFFDATE\npress Win1.OK\ntype EffectiveDate.EFFPREFIX \"effective-ymd-r\"\n"
                        "type EffectiveDate.EXPPREFIX \"expiration-ymd-r\"\nenter EffectiveDate.EXPPREFIX\n"
                        "click EffectiveDate.LIST 1 2\npress EffectiveDate.CHANGE\ndump EffectiveDate\n"
                        "press EffectiveDate.CLOSE\n";
    ASSERT_EQ(Run(SignOn() + Register() + Download() + build + "press Shell.CLOSE\n"), 0) << journal_;
    EXPECT_NE(journal_.find("> key DictBuild.LOG 7"), std::string::npos) << journal_;
    std::string app = dir_ + "/apps/FIN.V2/";
    std::string expected = std::string(HL_TEST_DATA) + "/dictbuild/expected/";
    auto dump = [&](const char* file) {
        std::string out = app + file + ".dump";
        std::string cmd = kBin + "/btrvtool dump " + app + file + " > " + out;
        return std::system(cmd.c_str()) == 0 ? ReadFile(out) : std::string("<no dump>");
    };
    EXPECT_EQ(dump("tables.btf"), "CUSTCUSTOMERS           0004T\\x00\nPAY PAY TABLE           0006T\\x00\n"
                                  "PAY1PAYROLL MASTER      0002T\\x00\n") << journal_;
    EXPECT_EQ(dump("ledgers.btf"), "GL2 SECOND LEDGER       0001L\\x00\nGL3 THIRD               0006L\\x00\n"
                                   "GL4 M\\xC3\\x9CLLER & S\\xC3\\x96HNE, B 0001L\\x00\n"
                                   "GLACGENERAL LEDGER      0001L\\x00\n"
                                   "\\xC3\\x84\\xC3\\x96GR\\xC3\\x9C\\xE1\\xBA\\x9EE            0001L\\x00\n");
    size_t told = journal_.find("A ledger code takes at most 4 bytes of the ledger file");
    ASSERT_NE(told, std::string::npos) << journal_;
    EXPECT_NE(journal_.find("\u00c4\u00d6\u00dc\\\" has 3 characters in 6 bytes; nothing was stored.", told), std::string::npos) << journal_;
    EXPECT_NE(journal_.find("alert info \"The ledger file holds 20 bytes of a name: \\\"\xC3\x9CRO\\\" was not stored.\""), std::string::npos)
        << journal_;
    EXPECT_EQ(ReadFile(app + "emldlst.txt"), "List of Files.\n--------------\n"
                                             "GLAC 0001           GENERAL LEDGER      \n"
                                             "GL2  0001           SECOND LEDGER       \n"
                                             "GL4  0001             M\xC3\x9CLLER & S\xC3\x96HNE, B \n");
    std::string fields = ReadFile(expected + "fields.txt");
    size_t eff = fields.find("EFFECTIVE-YMD-R-DATE          AN");
    ASSERT_NE(eff, std::string::npos);
    fields.replace(eff + 30, 2, "EA");
    EXPECT_EQ(dump("fields.btf"), fields);
    EXPECT_EQ(dump("kfields.btf"), ReadFile(expected + "kfields.txt"));
    // Refused twice: GLAC in the ledger table name window (through Enter), CUST as a ghost ledger.
    size_t first = journal_.find("The table code already exists.");
    ASSERT_NE(first, std::string::npos) << journal_;
    EXPECT_NE(journal_.find("The table code already exists.", first + 1), std::string::npos) << journal_;
    EXPECT_NE(journal_.find("Process Complete."), std::string::npos) << journal_;
    EXPECT_NE(journal_.find("Table CUST ignored."), std::string::npos);
    EXPECT_FALSE(os::FileExists(app + "temp.seq"));
    EXPECT_NE(journal_.find("layout GhostLedger.GhostLedger: clean"), std::string::npos) << journal_;   // every field labelled
}

// The heap, as journaled when each window closes, after every given command: the first note
// that follows each of its lines.
std::vector<double> HeapAfter(const std::string& journal, const std::string& command) {
    std::vector<double> heap;
    bool waiting = false;
    size_t at = 0;
    while (at < journal.size()) {
        size_t end = journal.find('\n', at);
        if (end == std::string::npos) end = journal.size();
        std::string line = journal.substr(at, end - at);
        if (line == "> " + command) waiting = true;
        else if (waiting && line.rfind("heap ", 0) == 0) {
            heap.push_back(std::atof(line.c_str() + 5));
            waiting = false;
        }
        at = end + 1;
    }
    return heap;
}

// A day of builds keeps nothing of them: the heap at the build window's close after the warm-up
// and after the last build differ by less than a small number of bytes a build.
TEST_F(OverseerEndToEnd, BuildsAllDayKeepNothing) {
    for (const char* code : {"TBDR", "TABL", "INDC", "COLM"})
        os::WriteWholeFile(tables_ + "/" + code + ".tab",
                           ReadFile(std::string(HL_TEST_DATA) + "/dictbuild/" + code + ".tab"));
    StartHost("");
    constexpr int kWarmUp = 10, kBuilds = 45;
    std::string script = SignOn() + Register() + Download();
    for (int i = 0; i < kBuilds; ++i)
        script += "press Shell.BUILD\npress Win1.OK\npress DictBuild.START\n"
                  "press LedgerTableNameWin.CLOSE\npress DictBuild.CLOSE\n";
    setenv("HL_KIT_JOURNAL_HEAP", "1", 1);
    int status = Run(script + "press Shell.CLOSE\n");
    unsetenv("HL_KIT_JOURNAL_HEAP");
    ASSERT_EQ(status, 0) << journal_;
    EXPECT_EQ(journal_.find("alert"), std::string::npos) << journal_;
    std::vector<double> heap = HeapAfter(journal_, "press DictBuild.CLOSE");
    ASSERT_EQ(heap.size(), static_cast<size_t>(kBuilds)) << journal_;
    const double kept = (heap[kBuilds - 1] - heap[kWarmUp - 1]) / (kBuilds - kWarmUp);
    std::printf("heap kept per build: %.1f bytes\n", kept);
    EXPECT_LT(kept, 32.0) << "bytes kept per build";
}

}  // namespace

// applist.cfg with 90 entries, a line too long to be an entry and a 91st entry: the registration
// window names both, refuses an addition, and the file keeps every line after the window closes.
TEST_F(OverseerEndToEnd, RegistrationListKeepsWhatItCannotShowAndRefusesTheNinetyFirst) {
    StartHost("");
    std::string list;
    for (int i = 1; i <= 90; ++i) {
        std::string n = std::to_string(i);
        list += "A" + n + ",App" + n + "," + dir_ + "/apps/A" + n + ",C" + n + "\n";
    }
    const std::string longLine = "LONG,Long," + std::string(590, 'p') + ",L1\n";
    const std::string ninetyFirst = "ZZ91,Ninety-first," + dir_ + "/apps/ZZ91,Z91\n";
    os::WriteWholeFile(dir_ + "/applist.cfg", list + longLine + ninetyFirst);
    ASSERT_EQ(Run(SignOn() + "press Shell.REGISTER\npress AppReg.ADD\npress AppReg.CLOSE\npress Shell.CLOSE\n"), 0);
    EXPECT_NE(journal_.find("line longer than 499 bytes"), std::string::npos) << journal_;
    EXPECT_NE(journal_.find("more than 90 applications"), std::string::npos) << journal_;
    EXPECT_NE(journal_.find("The registration list is full"), std::string::npos) << journal_;
    EXPECT_EQ(journal_.find("DictEdit"), std::string::npos) << journal_;
    EXPECT_EQ(ReadFile(dir_ + "/applist.cfg"), list + longLine + ninetyFirst);

    // Deleting the first entry keeps the lines the list did not take, in their order.
    ASSERT_EQ(Run(SignOn() + "press Shell.REGISTER\npress AppReg.DELETE\npress AppReg.CLOSE\npress Shell.CLOSE\n"), 0);
    EXPECT_EQ(ReadFile(dir_ + "/applist.cfg"), list.substr(list.find('\n') + 1) + longLine + ninetyFirst);
}

// A registration list the user may not write (read-only) is not replaced: closing the window
// asks, and when the script is used up at that question (nobody left to answer) the run ends
// with a logged error instead of asking for ever.
TEST_F(OverseerEndToEnd, AWriteProtectedListIsKeptAndAnUnansweredCloseEnds) {
    StartHost("");
    const std::string list = "A1,App1," + dir_ + "/apps/A1,C1\nA2,App2," + dir_ + "/apps/A2,C2\n";
    os::WriteWholeFile(dir_ + "/applist.cfg", list);
    std::filesystem::permissions(dir_ + "/applist.cfg", std::filesystem::perms::owner_read);
    limitSeconds_ = 60;
    const int status = Run(SignOn() + "press Shell.REGISTER\npress AppReg.DELETE\npress AppReg.CLOSE\n");
    EXPECT_EQ(status, 0) << journal_.substr(0, 4000);
    EXPECT_NE(journal_.find("The registration list could not be written"), std::string::npos) << journal_.substr(0, 4000);
    EXPECT_EQ(ReadFile(dir_ + "/applist.cfg"), list);
    const std::string log = ReadFile(dir_ + "/ERROR.LOG") + ReadFile(dir_ + "/error.log");
    EXPECT_NE(log.find("Nobody was left to answer"), std::string::npos) << log;
}

TEST(OverseerHelp, AnswersHelpAndStartsNothing) {
    std::string dir = os::MakeTempDirectory("overseer-help");
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::freopen((dir + "/out.txt").c_str(), "w", stdout);
        execl((kBin + "/overseermain").c_str(), "overseermain", "--help", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(ReadFile(dir + "/out.txt").find("usage: overseermain"), std::string::npos);
    EXPECT_FALSE(os::FileExists(dir + "/error.log"));
    std::filesystem::remove_all(dir);
}

namespace {

// The Shell's buttons answer their mnemonics as a person presses them: Alt+R opens Register
// Applications, whose Alt+C closes it again.
TEST_F(OverseerEndToEnd, TheShellsButtonsAnswerTheirAltLetters) {
    StartHost("");
    ASSERT_EQ(Run(SignOn() + "keys Shell {Alt+R}\ndump AppReg\nkeys AppReg {Alt+C}\npress Shell.CLOSE\n"), 0) << journal_;
    size_t opened = journal_.find("open AppReg");
    ASSERT_NE(opened, std::string::npos) << journal_;
    EXPECT_NE(journal_.find("close AppReg", opened), std::string::npos) << journal_;
}

}  // namespace
