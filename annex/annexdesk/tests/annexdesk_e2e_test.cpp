// annexdesk run as a process on a copy of the demo installation, answered by an interaction
// script, against the attachments host program: the start with one application lacking its
// attachments program, the terminate transactions at exit, and the start-up failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "annex/annexdesk/anxdsk.h"
#include "annex/annexdesk/tests/audit_seed.h"
#include "annex/annexqry/tests/host_process.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"

namespace {

const std::string kDemo = std::string(HL_BINARY_DIR) + "/demo-image";
const std::string kProgram = std::string(HL_BINARY_DIR) + "/bin/annexdesk";

const std::string kPanel =
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";
// The desktop sign-on, then FIN (opened at start) through its host session's and its own panel.
const std::string kSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n" +
    kPanel + kPanel;

class ConsoleRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("annexdesk-e2e");
        ASSERT_FALSE(dir_.empty());
        for (const char* file : {"host.db", "DEMO.INI", "DEMO.PRO"}) {
            std::string bytes;
            ASSERT_TRUE(os::ReadWholeFile(kDemo + "/" + file, bytes)) << file << ": build target demo_host first";
            ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, file), bytes));
        }
        hostJournal_ = os::JoinPath(dir_, "host-journal.txt");
        ASSERT_NO_FATAL_FAILURE(StartHost({}));
    }
    // (Re)starts the attachments host with its journal and `options`, and points the user's INI
    // file at its port.
    void StartHost(const std::vector<std::string>& options) {
        host_.Stop();
        std::vector<std::string> args = {"--journal", hostJournal_};
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_TRUE(host_.Start(dir_, args));
        std::string ini = Read("DEMO.INI");
        size_t at = ini.find("AttachmentsPort=");
        ASSERT_NE(at, std::string::npos);
        ini.replace(at, ini.find('\n', at) - at, "AttachmentsPort=" + std::to_string(host_.port));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.INI"), ini));
    }
    void TearDown() override {
        host_.Stop();
        std::error_code ignored;
        if (!HasFailure()) std::filesystem::remove_all(dir_, ignored);
        else std::printf("kept %s\n", dir_.c_str());
    }
    std::string Read(const std::string& name) const {
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir_, name), text);
        return text;
    }
    // Runs the console with the script and HL_PATH (unset when null); its exit status.
    int Run(const std::string& script, const char* hlPath = "") {
        std::string scriptFile = os::JoinPath(dir_, "script.txt");
        os::WriteWholeFile(scriptFile, script);
        os::RemoveFile(os::JoinPath(dir_, "journal.txt"));
        std::string path = dir_ + ":" + HL_BINARY_DIR + "/catalogues";
        if (hlPath) setenv("HL_PATH", *hlPath ? hlPath : path.c_str(), 1);
        else unsetenv("HL_PATH");
        setenv("HL_HOSTDB", os::JoinPath(dir_, "host.db").c_str(), 1);
        setenv("HL_KIT_SCRIPT", scriptFile.c_str(), 1);
        setenv("HL_KIT_JOURNAL", os::JoinPath(dir_, "journal.txt").c_str(), 1);
        int status = os::StartProcess({kProgram}, true, dir_);
        for (const char* name : {"HL_PATH", "HL_HOSTDB", "HL_KIT_SCRIPT", "HL_KIT_JOURNAL"}) unsetenv(name);
        return status;
    }
    std::vector<std::string> JournalLines(const std::string& prefix) const {
        std::vector<std::string> lines, out;
        os::ReadLines(os::JoinPath(dir_, "journal.txt"), lines);
        for (const auto& line : lines)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    // The function codes of the requests the attachments host received, in order.
    std::vector<std::string> HostCodes() const {
        std::vector<std::string> lines, codes;
        os::ReadLines(hostJournal_, lines);
        for (const auto& line : lines) {
            size_t header = line.find('|', line.find('|') + 1) + 1;
            codes.push_back(line.substr(header + 44, 2));
        }
        return codes;
    }
    // Each request the attachments host received, in order: its code, and for deletions (07) the id.
    std::vector<std::string> HostRequests() const {
        std::vector<std::string> lines, out;
        os::ReadLines(hostJournal_, lines);
        for (const auto& line : lines) {
            size_t header = line.find('|', line.find('|') + 1) + 1;
            std::string code = line.substr(header + 44, 2);
            out.push_back(code == "07" ? code + " " + line.substr(header + 46, 8) : code);
        }
        return out;
    }
    std::string dir_, hostJournal_;
    annexqry_test::HostProcess host_;
};

TEST_F(ConsoleRun, OneApplicationWithoutItsProgramGivesOneAlertAndExitEndsEachConnection) {
    ASSERT_EQ(Run(kSignOn + "dump Win1\npress Win1.Retrieve\ndump Win1\npress Win1.Exit\n"), 0);
    EXPECT_EQ(JournalLines("alert "),
              std::vector<std::string>{
                  "alert info \"Connection to the Object Attachments database was not initialized.\" -> ok (default)"});
    std::vector<std::string> opened = JournalLines("open Win1");
    EXPECT_EQ(opened, std::vector<std::string>{"open Win1 \"HALCYON Attachments Console - DEMO\""});
    EXPECT_EQ(JournalLines("close Win1").size(), 1u);
    // Both applications are in the box; the first is chosen.
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("Win1.AppName ChoiceBox sel=0 \"FIN\""), std::string::npos);
    // The button rules: Retrieve alone enables Execute, Browse stays disabled.
    size_t second = journal.rfind("dump Win1");
    EXPECT_NE(journal.find("Win1.ArchivePanel.Archive_Execute Button \"Execute\"\n", second), std::string::npos);
    EXPECT_NE(journal.find("Win1.ArchivePanel.ArchBrowse Button \"Browse...\" disabled", second), std::string::npos);
    // HR's failed set-up is in ERROR.LOG; FIN's connection sent exactly one terminate transaction.
    std::string log = Read("ERROR.LOG");
    EXPECT_NE(log.find("FAILURE: ANXDSK_AnnexQryInit in ANXDSK returned 2"), std::string::npos);
    EXPECT_NE(log.find("Could not find the program name in the INI file."), std::string::npos);
    EXPECT_EQ(HostCodes(), std::vector<std::string>{"17"});
    // The message log is started empty in the working directory.
    EXPECT_TRUE(os::FileExists(os::JoinPath(dir_, "ANNEXDESK.LOG")));
}

// The widget lines of every "dump Win1" in the journal, in order.
std::vector<std::string> Dumps(const std::string& journal) {
    std::vector<std::string> dumps;
    size_t at = 0;
    while ((at = journal.find("\ndump Win1", at)) != std::string::npos) {
        size_t end = journal.find("\n> ", at + 1);
        dumps.push_back(journal.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at += 10;
    }
    return dumps;
}

// "on", "off", "enabled" or "disabled" for a widget (by its last name) in one dump.
std::string State(const std::string& dump, const std::string& name) {
    size_t at = dump.find("." + name + " ");
    if (at == std::string::npos) return "missing";
    std::string line = dump.substr(at, dump.find('\n', at) - at);
    if (line.find(" CheckButton ") != std::string::npos) return line.find(" CheckButton on ") != std::string::npos ? "on" : "off";
    return line.find(" disabled") != std::string::npos ? "disabled" : "enabled";
}

TEST_F(ConsoleRun, ButtonRulesOfThePanels) {
    struct Step {
        std::string presses;
        std::vector<std::pair<std::string, std::string>> want;
    };
    std::vector<Step> steps = {
        {"Retrieve ArchiveAttachments", {{"Archive_Execute", "enabled"}, {"ArchBrowse", "disabled"}}},
        {"Retrieve", {{"Archive_Execute", "enabled"}, {"ArchBrowse", "enabled"}}},
        {"ArchiveAttachments", {{"Archive_Execute", "disabled"}, {"ArchBrowse", "disabled"}}},
        {"Update", {{"Restore_Execute", "enabled"}, {"RestoreBrowse", "enabled"}}},
        {"Restore_Attchts", {{"Restore_Execute", "enabled"}, {"RestoreBrowse", "disabled"}}},
        {"Restore_Cancel", {{"Restore_Execute", "disabled"}, {"Update", "off"}, {"Restore_Attchts", "off"},
                            {"RestoreBrowse", "disabled"}}},
        {"Purge_Retrieve", {{"Purge_Execute", "enabled"}, {"Browse", "enabled"}}},
        {"PurgeAttachments Purge_Retrieve", {{"Purge_Execute", "enabled"}}},
        {"PurgeAttachments", {{"Purge_Execute", "disabled"}, {"Browse", "enabled"}}},
    };
    std::string script = kSignOn;
    for (const Step& step : steps) {
        size_t start = 0;
        while (start < step.presses.size()) {
            size_t end = step.presses.find(' ', start);
            if (end == std::string::npos) end = step.presses.size();
            script += "press Win1." + step.presses.substr(start, end - start) + "\n";
            start = end + 1;
        }
        script += "dump Win1\n";
    }
    ASSERT_EQ(Run(script + "press Win1.Exit\n"), 0);
    std::vector<std::string> dumps = Dumps(Read("journal.txt"));
    ASSERT_EQ(dumps.size(), steps.size());
    for (size_t i = 0; i < steps.size(); ++i)
        for (const auto& [name, state] : steps[i].want) EXPECT_EQ(State(dumps[i], name), state) << steps[i].presses << ": " << name;
}

TEST_F(ConsoleRun, PurgeFileChoice) {
    ASSERT_TRUE(os::MakeDirectories(dir_ + "/sub"));
    std::string script = kSignOn + "press Win1.Browse\nfile " + dir_ + "/NINECHARS.prg\ndump Win1\n" +
                         "press Win1.Browse\nfile " + dir_ + "/PURGE1\ndump Win1\n" + "press Win1.Purge_Cancel\ndump Win1\n" +
                         // The next choice starts where the previous one ended: a bare name lands there.
                         "press Win1.Browse\nfile " + dir_ + "/sub/P1\npress Win1.Browse\nfile P2\ndump Win1\n" +
                         "press Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::vector<std::string> alerts = JournalLines("alert ");
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1], "alert info \"File name cannot exceed eight characters.\" -> ok (default)");
    std::vector<std::string> dumps = Dumps(Read("journal.txt"));
    ASSERT_EQ(dumps.size(), 4u);
    EXPECT_NE(dumps[3].find("Win1.PurgePanel.Purge_File TextEdit \"" + dir_ + "/sub/P2.prg\""), std::string::npos) << dumps[3];
    EXPECT_EQ(dumps[0].find("NINECHARS"), std::string::npos);
    EXPECT_NE(dumps[1].find("Win1.PurgePanel.Purge_File TextEdit \"" + dir_ + "/PURGE1.prg\""), std::string::npos) << dumps[1];
    EXPECT_EQ(dumps[2].find("PURGE1.prg"), std::string::npos);
}

// The purge list goes where it was chosen, its path as it stands (case and length: a path is no
// identifier); a path too long for its place is refused at the choice, saying its limit.
TEST_F(ConsoleRun, APurgeListGoesToTheChosenPath) {
    ASSERT_TRUE(os::MakeDirectories(dir_ + "/Lists"));
    std::string deep = dir_ + "/";
    deep += std::string(255 - deep.size() - 7, 'd') + "/PURGE1";
    std::string script = kSignOn + "press Win1.Browse\nfile " + deep + "\n" + "press Win1.Browse\nfile " + dir_ +
                         "/Lists/Week1\npress Win1.Purge_Retrieve\npress Win1.Purge_Execute\npress Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::string all;
    for (const auto& a : JournalLines("alert ")) all += a + "\n";
    EXPECT_NE(all.find("The file's path can be at most 256 characters long"), std::string::npos) << all;
    EXPECT_EQ(all.find("eight characters"), std::string::npos) << all;
    EXPECT_EQ(all.find("identifier"), std::string::npos) << all;
    EXPECT_NE(all.find("Attachment information is stored in " + dir_ + "/Lists/Week1.prg"), std::string::npos) << all;
    EXPECT_NE(Read("Lists/Week1.prg").find("\n"), std::string::npos) << all;
}

TEST_F(ConsoleRun, TheMenuOrTheEndOfTheScriptAlsoEndTheConnections) {
    for (const std::string& end : {std::string("choose Win1 201\n"), std::string()}) {
        os::RemoveFile(hostJournal_);
        ASSERT_EQ(Run(kSignOn + end), 0) << end;
        EXPECT_EQ(JournalLines("close Win1").size(), 1u) << end;
        EXPECT_EQ(HostCodes(), std::vector<std::string>{"17"}) << end;
    }
}

TEST_F(ConsoleRun, StartUpFailures) {
    struct Case {
        const char* hlPath;
        std::string script;
        int status;
        std::vector<std::string> alerts;
    };
    const std::string unable =
        "alert info \"The HALCYON Attachments Server is unable to continue. If the problem persists, please contact "
        "your system administator.\" -> ok (default)";
    std::vector<Case> cases = {
        {nullptr, "", 1, {"alert info \"\\nERROR : Environment variable HL_PATH not set\" -> ok (default)", unable}},
        {"   ", "", 1, {"alert info \"\\nERROR : Environment variable HL_PATH not valid\" -> ok (default)", unable}},
        {"", "press GATEIN_DESKTOP_1.Cancel\n", 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.script, c.hlPath), c.status) << c.script;
        EXPECT_EQ(JournalLines("alert "), c.alerts) << c.script;
        EXPECT_TRUE(JournalLines("open Win1").empty());
    }
    EXPECT_TRUE(HostCodes().empty());
}

}  // namespace

namespace {

TEST_F(ConsoleRun, ArchiveBothStepsThenRestoreThenPurge) {
    std::string script = kSignOn +
                         "type Win1.ArchIdentifier \"arch1\"\npress Win1.Retrieve\npress Win1.ArchiveAttachments\n"
                         "press Win1.Archive_Execute\n"
                         "type Win1.Restore_Identifier \"ARCH1\"\npress Win1.Restore_Attchts\npress Win1.Update\n"
                         "press Win1.Restore_Execute\n"
                         "type Win1.Purge_File \"p1\"\npress Win1.Purge_Retrieve\npress Win1.PurgeAttachments\n"
                         "press Win1.Purge_Execute\npress Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::vector<std::string> alerts = JournalLines("alert ");
    std::string all;
    for (const auto& a : alerts) all += a + "\n";
    EXPECT_NE(all.find("Archiving completed successfully"), std::string::npos) << all;
    EXPECT_NE(all.find("Attachments have been restored and updated on the HALCYON Server."), std::string::npos) << all;
    std::string log = Read("ANNEXDESK.LOG");
    EXPECT_NE(log.find("Archive : 1 records retrieved from HALCYON Server."), std::string::npos) << log;
    EXPECT_NE(log.find("Archive : 1 records archived."), std::string::npos) << log;
    EXPECT_NE(log.find("Restore : 1 records restored."), std::string::npos) << log;
    EXPECT_NE(log.find("Restore : 1 records restored and updated on the HALCYON Server."), std::string::npos) << log;
    EXPECT_NE(log.find("1 records retrieved for purging from HALCYON Server."), std::string::npos) << log;
    // The host answers the purged id "DDDDDDDD": the purge file is rewritten without its record.
    EXPECT_NE(all.find("Purge completed successfully."), std::string::npos) << all;
    EXPECT_NE(log.find("Purge : 1 records purged."), std::string::npos) << log;
    std::string purgeFile = Read("p1.prg");
    EXPECT_EQ(std::count(purgeFile.begin(), purgeFile.end(), '\n'), 0);
    // Archive: id query, archive of the copy file, ATSS stored; restore: id, fetch, restore, delete.
    std::vector<std::string> codes = HostCodes();
    std::string joined;
    for (const auto& c : codes) joined += c + " ";
    EXPECT_NE(joined.find("14 09 15 14 13 11 16 18 "), std::string::npos) << joined;
    // No work file is left behind in the working directory.
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        std::string ext = entry.path().extension().string();
        for (const char* bad : {".ark", ".rst", ".cpy", ".mov", ".rto", ".log"}) EXPECT_NE(ext, bad) << entry.path();
    }
    // The host rows: the archived ATSS row came back with the restore (as a new, unmarked row) and
    // the ATIX row marked for purging is gone.
    rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
    rlx::Statement st(rlx::HostDb(), "SELECT a.data_code || ' ' || a.value || ' ' || f.value FROM workflow_rows a "
                                     "JOIN workflow_rows f ON f.data_code = a.data_code AND f.row_no = a.row_no "
                                     "AND f.field_name = 'RETIRED_FLAG' WHERE a.data_code IN ('27 ATSS', '27 ATIX') "
                                     "AND a.field_name = 'OBJECT_ID' ORDER BY a.data_code, a.row_no");
    std::vector<std::string> rows;
    while (st.Step()) rows.push_back(st.Text(0));
    EXPECT_EQ(rows, (std::vector<std::string>{"27 ATSS 00000002 ", "27 ATSS 00000005 ", "27 ATSS 00000001 "}));
}

}  // namespace

namespace {

// Refusals before a flow starts, and the overwrite question answered No.
TEST_F(ConsoleRun, PanelChecksAndQuestions) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "KEEP.ark"), "old\n"));
    std::string script = kSignOn +
                         // No identifier: status text only.
                         "press Win1.Retrieve\npress Win1.Archive_Execute\ndump Win1\n"
                         // Inner blanks: status text.
                         "type Win1.ArchIdentifier \"a b\"\npress Win1.Archive_Execute\ndump Win1\n"
                         // The archive file exists and the answer is No: nothing retrieved.
                         "type Win1.ArchIdentifier \"keep\"\npress Win1.Archive_Execute\nanswer no\n"
                         // The archive step alone without its file.
                         "press Win1.Retrieve\npress Win1.ArchiveAttachments\ntype Win1.ArchIdentifier \"none\"\n"
                         "press Win1.Archive_Execute\n"
                         // A purge file with another extension: the alert, then the flow goes on.
                         "type Win1.Purge_File \"list.txt\"\npress Win1.PurgeAttachments\npress Win1.Purge_Execute\n"
                         "press Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::vector<std::string> dumps = Dumps(Read("journal.txt"));
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_NE(dumps[0].find("Status_Bar TextEdit \"Please enter an identifier.\""), std::string::npos) << dumps[0];
    EXPECT_NE(dumps[1].find("Status_Bar TextEdit \"An identifier cannot have intervening spaces.\""), std::string::npos)
        << dumps[1];
    std::vector<std::string> alerts = JournalLines("alert ");
    ASSERT_EQ(alerts.size(), 6u);
    EXPECT_EQ(alerts[1], "alert info \"Please reenter the identifier/file without intervening spaces.\" -> ok (default)");
    EXPECT_EQ(alerts[2], "alert question \"" + dir_ + "/KEEP.ark\\nFile already exists.\\nWould you like to overwrite it ?\" -> no");
    EXPECT_EQ(alerts[3], "alert info \"" + dir_ + "/NONE.ark\\nFile does not exist.\" -> ok (default)");
    EXPECT_EQ(alerts[4], "alert info \"Purge files must have an extension of PRG.\" -> ok (default)");
    // The typed path is taken as it stands (its case kept, relative to the working directory).
    EXPECT_EQ(alerts[5], "alert info \"list.txt\\nFile does not exist.\\nPlease verify the file path and name.\" -> ok (default)");
    EXPECT_EQ(Read("KEEP.ark"), "old\n");
    EXPECT_EQ(Read("ANNEXDESK.LOG"), "");
}


// A day of archive runs keeps no memory of them: the heap the console holds after 20 runs (read
// when the log window closes) is where it is after 120; nothing, the host emulator's call log
// least of all, keeps a record per run.
TEST_F(ConsoleRun, ArchiveRunsAllDayLeaveTheHeapWhereItWas) {
    constexpr int kWarmUp = 20, kRuns = 120;
    std::string script = kSignOn + "press Win1.Retrieve\n";
    for (int i = 1; i <= kRuns; ++i)
        script += "type Win1.ArchIdentifier \"D" + std::to_string(i) + "\"\npress Win1.Archive_Execute\n"
                  "press Win1.ViewLog\npress LogWin.Okay\n";
    script += "press Win1.Exit\n";
    setenv("HL_KIT_JOURNAL_HEAP", "1", 1);
    int status = Run(script);
    unsetenv("HL_KIT_JOURNAL_HEAP");
    ASSERT_EQ(status, 0);
    std::vector<double> heap;
    for (const std::string& line : JournalLines("heap ")) heap.push_back(std::atof(line.c_str() + 5));
    ASSERT_GE(heap.size(), static_cast<size_t>(kRuns)) << "a heap note at each log window's close";
    const double kept = (heap[heap.size() - 1] - heap[heap.size() - 1 - (kRuns - kWarmUp)]) / (kRuns - kWarmUp);
    std::printf("heap kept per archive run: %.1f bytes\n", kept);
    EXPECT_LT(kept, 100.0) << "bytes kept per archive run";
}

// Identifiers go whole to every stage (the host's field, the archive log's record, the list
// files' names): a longer one is refused with a word before anything is asked of the host, in
// the Archive and the Restore panel alike; letters of every script are upper-cased; a purge file
// name is counted in characters, not bytes.
TEST_F(ConsoleRun, IdentifiersAndPurgeNamesAreMeasuredInCharacters) {
    const std::string cyrillic5 = "\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6\xd0\xb6";   // жжжжж: 5 characters, 10 bytes
    const std::string purge = "\xd0\xbf\xd1\x83\xd1\x80\xd0\xb3\xd0\xb5";      // пурге
    std::string script = kSignOn +
                         "press Win1.Retrieve\n"
                         "type Win1.ArchIdentifier \"ABCDEFGHIJ\"\npress Win1.Archive_Execute\n"
                         "type Win1.ArchIdentifier \"" + cyrillic5 + "\"\npress Win1.Archive_Execute\n"
                         "press Win1.Retrieve\npress Win1.ArchiveAttachments\n"
                         "type Win1.ArchIdentifier \"\xd0\xb6\xd0\xb4" "1\"\npress Win1.Archive_Execute\n"
                         "type Win1.Restore_Identifier \"ABCDEFGHIK\"\npress Win1.Restore_Attchts\n"
                         "press Win1.Restore_Execute\n"
                         "press Win1.Browse\nfile " + dir_ + "/" + purge + "\ndump Win1\n"
                         "press Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::string all;
    for (const auto& a : JournalLines("alert ")) all += a + "\n";
    size_t refused = 0;
    for (size_t at = 0; (at = all.find("The identifier can be at most 8 characters long", at)) != std::string::npos; ++at)
        ++refused;
    EXPECT_EQ(refused, 3u) << all;
    EXPECT_NE(all.find(dir_ + "/\xd0\x96\xd0\x94" "1.ark\\nFile does not exist."), std::string::npos) << all;
    EXPECT_EQ(all.find("cannot exceed eight"), std::string::npos) << all;
    std::vector<std::string> dumps = Dumps(Read("journal.txt"));
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_NE(dumps[0].find("Purge_File TextEdit \"" + dir_ + "/" + purge + ".prg\""), std::string::npos) << dumps[0];
    EXPECT_EQ(Read("ANNEXDESK.LOG").find("ABCDEFGHI"), std::string::npos) << Read("ANNEXDESK.LOG");
}

// A retrieve run again after the host deleted its rows finds nothing: the list of the first run,
// which the user agreed to replace, stays, as it is all that names the records still to archive
// or purge.
TEST_F(ConsoleRun, AnEarlierListStaysWhenTheRetrieveFindsNothing) {
    std::string script = kSignOn +
                         "type Win1.ArchIdentifier \"twice\"\npress Win1.Retrieve\npress Win1.Archive_Execute\n"
                         "press Win1.Archive_Execute\nanswer yes\n"
                         "type Win1.Purge_File \"twice\"\npress Win1.Purge_Retrieve\npress Win1.Purge_Execute\n"
                         "press Win1.Purge_Execute\nanswer yes\npress Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::string journal = Read("journal.txt");
    for (const char* list : {"TWICE.ark", "twice.prg"}) {   // an identifier is upper-cased, a path is not
        SCOPED_TRACE(list);
        EXPECT_NE(journal.find("Attachment information is stored in " + std::string(list)), std::string::npos) << journal;
        EXPECT_NE(journal.find(std::string(list) + "\\nFile already exists.\\nWould you like to overwrite it ?\" -> yes"),
                  std::string::npos) << journal;
        EXPECT_NE(Read(list).find("\n"), std::string::npos) << "the first run's records are kept\n" << journal;
    }
    EXPECT_EQ(JournalLines("alert info \"No records were retrieved from the HALCYON Server.\"").size(), 2u) << journal;
}
}  // namespace

namespace {

// The identifier list asks the attachments database; with nothing to list it says so, no window.
TEST_F(ConsoleRun, IdentifierListWithoutIdentifiers) {
    ASSERT_EQ(Run(kSignOn + "press Win1.Restore_List\npress Win1.Exit\n"), 0);
    std::vector<std::string> alerts = JournalLines("alert ");
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1], "alert info \"There are no identifiers in the Object Attachments database.\" -> ok (default)");
    EXPECT_TRUE(JournalLines("open IdentifierWin").empty());
    EXPECT_EQ(HostCodes(), (std::vector<std::string>{"12", "17"}));
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_NE(entry.path().extension().string(), ".log") << entry.path();
}

}  // namespace

namespace {

// An identifier that already has an ATSS file: the reuse question, answered Yes, appends to it.
TEST_F(ConsoleRun, ArchiveReusesAnIdentifierAfterTheQuestion) {
    std::string line;
    for (const char* value : {"S9", "10", "00000099", "C", "old.pdf", "2026-10-01", "d", "APPR", "DB01", "", ""})
        line += std::string(line.empty() ? "" : "\xB6") + "\"" + value + "\"";
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "REUSE.ark"), line + "\n"));
    std::string script = kSignOn +
                         "type Win1.ArchIdentifier \"reuse\"\npress Win1.ArchiveAttachments\npress Win1.Archive_Execute\n"
                         "press Win1.Retrieve\npress Win1.Archive_Execute\nanswer yes\npress Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::vector<std::string> alerts = JournalLines("alert ");
    ASSERT_EQ(alerts.size(), 4u);
    EXPECT_EQ(alerts[1], "alert info \"Archiving completed successfully\" -> ok (default)");
    EXPECT_NE(alerts[2].find("This identifier already exists.\\nWould you like to use the same identifier for this "
                             "session of archiving too?\" -> yes"), std::string::npos) << alerts[2];
    EXPECT_EQ(alerts[3], alerts[1]);
    std::string codes;
    for (const auto& c : HostCodes()) codes += c + " ";
    EXPECT_EQ(codes, "14 09 15 14 14 13 09 16 15 17 ");
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "REUSE.ark")));
}

}  // namespace

namespace {

// The log viewer lists the flows' entries newest first; a second press refreshes the same window.
TEST_F(ConsoleRun, LogViewerShowsTheNewestEntriesFirst) {
    std::string script = kSignOn +
                         "type Win1.ArchIdentifier \"log1\"\npress Win1.Retrieve\npress Win1.Archive_Execute\n"
                         "press Win1.ViewLog\ndump LogWin\npress Win1.ViewLog\n"
                         "press LogWin.Purge\nanswer no\ndump LogWin\npress LogWin.Purge\nanswer yes\ndump LogWin\n"
                         "press LogWin.Okay\npress Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::string journal = Read("journal.txt");
    std::vector<std::string> dumps;
    size_t at = 0;
    while ((at = journal.find("\ndump LogWin", at)) != std::string::npos) {
        size_t end = journal.find("\n> ", at + 1);
        dumps.push_back(journal.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at += 10;
    }
    ASSERT_EQ(dumps.size(), 3u) << journal;
    size_t newest = dumps[0].find("Archive : File created LOG1.ark.");
    size_t older = dumps[0].find("Archive : 1 records retrieved from HALCYON Server.");
    ASSERT_NE(newest, std::string::npos) << dumps[0];
    ASSERT_NE(older, std::string::npos) << dumps[0];
    EXPECT_LT(newest, older);
    EXPECT_NE(dumps[1].find("Archive : File created LOG1.ark."), std::string::npos);   // answered No: kept
    EXPECT_EQ(dumps[2].find("Archive : "), std::string::npos) << dumps[2];               // purged
    EXPECT_EQ(Read("ANNEXDESK.LOG"), "");
    EXPECT_EQ(JournalLines("close LogWin").size(), 1u);
}

// A log that cannot be emptied (its name taken by a folder) is said so.
TEST_F(ConsoleRun, ALogThatCannotBePurgedSaysSo) {
    ASSERT_EQ(::mkdir(os::JoinPath(dir_, "ANNEXDESK.LOG").c_str(), 0700), 0);
    ASSERT_EQ(Run(kSignOn + "press Win1.ViewLog\npress LogWin.Purge\nanswer yes\npress LogWin.Okay\npress Win1.Exit\n"), 0);
    EXPECT_EQ(JournalLines("alert info \"The HALCYON Attachments Console log could not be purged.\"").size(), 1u)
        << Read("journal.txt");
}

}  // namespace

namespace {

// The Audit panel on the demo: FIN's host links (2, 2, 3 and 5, listed out of order) against the
// attachments 1, 2 and 4 on the attachments host; the report is written, shown and equals the
// expected file but for its date (typing in its window changes nothing), and the cleanup removes
// exactly the orphans on both sides.
TEST_F(ConsoleRun, AuditReportsAndRemovesTheOrphans) {
    {
        annexqry_test::Installation seed;
        ASSERT_TRUE(seed.Create("annexdesk-e2e-seed"));
        ASSERT_TRUE(seed.WriteIni("TCP", host_.port));
        AnnexConnection connection{};
        ASSERT_EQ(ANXDSK_AnnexQryInit(&connection, seed.profile, "APP"), 0);
        EXPECT_TRUE(annexdesk_test::SeedStoredIds(&connection, seed.dir, 4, {"00000001", "00000002", "00000004"}));
        ANXDSK_Terminate(&connection);
        seed.Destroy();
    }
    size_t seeded = HostCodes().size();
    std::string script = kSignOn + "dump Win1\npress Win1.Audit_Report\ndump Win1\ntype Win1.Audit_File \"aud\"\n" +
                         "dump Win1\npress Win1.Audit_Attachments\npress Win1.Audit_Execute\n" +
                         "click ReportWin.ReportMTEd\nkeys ReportWin {Home} typed\ndump ReportWin\n" +
                         "press ReportWin.OKPBut\ndump Win1\npress Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::vector<std::string> dumps = Dumps(Read("journal.txt"));
    ASSERT_EQ(dumps.size(), 4u);
    EXPECT_EQ(State(dumps[0], "Audit_Execute"), "disabled");
    EXPECT_EQ(State(dumps[1], "Audit_Execute"), "disabled");
    EXPECT_NE(dumps[1].find("Status_Bar TextEdit \"Please enter a valid audit report filename before proceeding.\""),
              std::string::npos) << dumps[1];
    EXPECT_EQ(State(dumps[2], "Audit_Execute"), "enabled");
    EXPECT_NE(dumps[3].find("Audit_File TextEdit \"aud.ADT\""), std::string::npos) << dumps[3];
    EXPECT_EQ(State(dumps[3], "Audit_Browse"), "enabled");
    // Only the HR alert: the cleanup removed everything it was asked to.
    EXPECT_EQ(JournalLines("alert ").size(), 1u);
    EXPECT_EQ(JournalLines("open ReportWin"), std::vector<std::string>{"open ReportWin \"Audit Report - [aud.ADT]\""});
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("HALCYON Object Attachments Audit Report", journal.find("dump ReportWin")), std::string::npos);
    // The report is shown for reading: a person's keys in it change nothing.
    size_t shown = journal.find("> dump ReportWin");
    EXPECT_EQ(journal.find("typed", shown), journal.npos) << journal.substr(shown);

    std::string expected, report = Read("aud.ADT");
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_TEST_DATA) + "/audit_report.ADT", expected));
    size_t line2 = expected.find('\n') + 1, line3 = expected.find('\n', line2) + 1;
    size_t got2 = report.find('\n') + 1, got3 = report.find('\n', got2) + 1;
    ASSERT_NE(got3, 0u) << report;
    EXPECT_EQ(report.substr(0, got2) + report.substr(got3), expected.substr(0, line2) + expected.substr(line3));
    std::string date = report.substr(got2, got3 - got2 - 1);
    EXPECT_EQ(date.size(), 41u) << date;   // right-aligned to 41 (dates are at most 41 characters)

    // The attachments host: the id query, then one delete per orphan attachment, then the end.
    std::vector<std::string> requests = HostRequests();
    EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<long>(seeded), requests.end()),
              (std::vector<std::string>{"19", "07 00000001", "07 00000004", "17"}));
    // The application host: the rows of the orphan links 3 (ATIX) and 5 (ATSS) are gone.
    rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
    rlx::Statement st(rlx::HostDb(), "SELECT data_code || ' ' || value FROM workflow_rows WHERE data_code IN "
                                     "('27 ATSS', '27 ATIX') AND field_name = 'OBJECT_ID' ORDER BY data_code, row_no");
    std::vector<std::string> rows;
    while (st.Step()) rows.push_back(st.Text(0));
    EXPECT_EQ(rows, (std::vector<std::string>{"27 ATSS 00000001", "27 ATSS 00000002"}));
}

}  // namespace

namespace {

// The attachments host takes the archived attachment but refuses the identifier's ATSS file: the
// records sent are kept in the recovery file, the archive file stays for another attempt and no
// work file is left.
TEST_F(ConsoleRun, HostFailureAfterSendingKeepsTheRecoveryFile) {
    ASSERT_NO_FATAL_FAILURE(StartHost({"--force", "15=20"}));
    std::string script = kSignOn +
                         "type Win1.ArchIdentifier \"fail1\"\npress Win1.Retrieve\npress Win1.ArchiveAttachments\n"
                         "press Win1.Archive_Execute\npress Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::vector<std::string> alerts = JournalLines("alert ");
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1], "alert info \"Error occurred while trying to archive the file\\nin the Object Attachments "
                         "database.\\nThe records sent are kept in FAIL1.log.\" -> ok (default)");
    std::string codes;
    for (const auto& c : HostCodes()) codes += c + " ";
    EXPECT_EQ(codes, "14 09 15 17 ");
    std::string recovery = Read("FAIL1.log"), ark = Read("FAIL1.ark");
    EXPECT_EQ(std::count(recovery.begin(), recovery.end(), '\n'), 1) << recovery;
    EXPECT_NE(recovery.find("\"00000001\""), std::string::npos) << recovery;
    EXPECT_EQ(std::count(ark.begin(), ark.end(), '\n'), 1) << ark;
    EXPECT_NE(Read("ERROR.LOG").find("Records of the failed archive kept in FAIL1.log"), std::string::npos);
    std::string log = Read("ANNEXDESK.LOG");
    EXPECT_NE(log.find("Archive : File containing record data not archived."), std::string::npos) << log;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        std::string ext = entry.path().extension().string();
        for (const char* bad : {".rst", ".cpy", ".mov", ".rto"}) EXPECT_NE(ext, bad) << entry.path();
    }
}

}  // namespace

namespace {

// The audit report's file chooser: the chosen file's extension becomes ".ADT" (a dot in a folder
// name does not count); Clear empties the field.
TEST_F(ConsoleRun, AuditFileChoice) {
    ASSERT_TRUE(os::MakeDirectories(dir_ + "/a.b"));
    std::string script = kSignOn + "press Win1.Audit_Browse\nfile " + dir_ + "/a.b/MAY.TXT\ndump Win1\n" +
                         "press Win1.Audit_Browse\nfile " + dir_ + "/a.b/MAY\ndump Win1\n" +
                         "press Win1.Audit_Clear\ndump Win1\npress Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::vector<std::string> dumps = Dumps(Read("journal.txt"));
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_NE(dumps[0].find("Audit_File TextEdit \"" + dir_ + "/a.b/MAY.ADT\""), std::string::npos) << dumps[0];
    EXPECT_EQ(State(dumps[0], "Audit_Execute"), "disabled");
    EXPECT_NE(dumps[1].find("Audit_File TextEdit \"" + dir_ + "/a.b/MAY.ADT\""), std::string::npos) << dumps[1];
    EXPECT_NE(dumps[2].find("Audit_File TextEdit \"\""), std::string::npos) << dumps[2];
    std::vector<std::string> files = JournalLines("file ");
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0].rfind("file \"Choose new audit file...\"", 0), 0u) << files[0];
}

}  // namespace

namespace {

// An attachments database that lists nothing cannot be audited: the alert, a report with its head
// only (named without the typed trailing blanks), no report window and no deletion on either side.
TEST_F(ConsoleRun, AuditStopsWhenASideCannotBeRead) {
    std::string script = kSignOn + "press Win1.Audit_Report\npress Win1.Audit_Attachments\n"
                                   "type Win1.Audit_File \"x.ADT  \"\npress Win1.Audit_Execute\npress Win1.Exit\n";
    ASSERT_EQ(Run(script), 0);
    std::vector<std::string> alerts = JournalLines("alert ");
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[1], "alert info \"An error occurred while processing attachment data.\\nCheck error log for "
                         "details.\" -> ok (default)");
    // A report is put in place whole or not at all: the stopped run leaves none, and no draft.
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "x.ADT")));
    for (const std::string& name : os::ListDirectory(dir_)) EXPECT_EQ(name.find(".x.ADT.tmp"), std::string::npos) << name;
    EXPECT_TRUE(JournalLines("open ReportWin").empty());
    EXPECT_EQ(HostCodes(), (std::vector<std::string>{"19", "17"}));
}

}  // namespace

namespace {

// A record the host could not restore is kept under the identifier and restored by a later
// restore of the same identifier: the later run sends it afresh, writes the restore file and
// gives the host its row back.
TEST_F(ConsoleRun, ARecordNotRestoredIsRestoredLater) {
    ASSERT_NO_FATAL_FAILURE(StartHost({"--answer-error", "11=1"}));
    const std::string restore =
        "type Win1.Restore_Identifier \"later1\"\npress Win1.Restore_Attchts\npress Win1.Update\n"
        "press Win1.Restore_Execute\n";
    ASSERT_EQ(Run(kSignOn + "type Win1.ArchIdentifier \"later1\"\npress Win1.Retrieve\npress Win1.ArchiveAttachments\n"
                  "press Win1.Archive_Execute\n" + restore + "press Win1.Exit\n"), 0);
    std::string first;
    for (const auto& a : JournalLines("alert ")) first += a + "\n";
    EXPECT_NE(first.find("Archiving completed successfully"), std::string::npos) << first;
    EXPECT_NE(first.find("Records were not restored."), std::string::npos) << first;
    EXPECT_EQ(Read("LATER1.rst"), "");

    ASSERT_EQ(Run(kSignOn + restore + "press Win1.Exit\n"), 0);
    std::string second;
    for (const auto& a : JournalLines("alert ")) second += a + "\n";
    EXPECT_NE(second.find("Attachments have been restored and updated on the HALCYON Server."), std::string::npos)
        << second;
    EXPECT_EQ(second.find("not restored"), std::string::npos) << second;
    rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
    rlx::Statement st(rlx::HostDb(), "SELECT COUNT(*) FROM workflow_rows WHERE data_code = '27 ATSS' "
                                     "AND field_name = 'OBJECT_ID' AND value = '00000001'");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "1");   // the archived row is back
}

}  // namespace
