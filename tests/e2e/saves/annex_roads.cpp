// The attachments programs' save roads: annexd's settings window OK and Save and the Save buttons of its
// Archive, Purge and Restore panels (hl_archv.ini), and annexdesk's audit report, each run under
// the fault shim on a copy of the demo installation.
#include <sqlite3.h>

#include <memory>

#include "annex/annexdesk/tests/audit_seed.h"
#include "annex/annexqry/tests/host_process.h"
#include "tests/e2e/saves/annex_roads.h"
#include "utilbox/parse.h"

namespace {

using namespace saves;
using namespace saves::annex;

// The FIN application's time-out in the settings file, "torn" when the file cannot be read.
std::string AnnexTimeout(const Install& in) {
    std::string text;
    if (!os::ReadWholeFile(in.At("DEMO.INI"), text) || !Has(text, "[WORKFLOW]")) return "torn";
    char value[256] = "";
    ParseGetVarValue(in.At("DEMO.INI").c_str(), "FIN", "WinsockTimeout", value, nullptr);
    return value;
}

std::string AnnexSettingsEdit(const std::string& v) {
    return "choose Win1 108\ntype SettingsWin.Application.WinsockTimeout \"" + v + "\"\n";
}

// hl_archv.ini as the panels' saves leave it: "saved" when the sections hold the database the
// road adds, "" when they do not yet, "torn" when a section the road does not save went missing
// or only one of two sections saved together was written.
const std::string kAnnexOtherSections = "[OTHER]\nSERVER_0 = Local\nSERVER_0_DB0 = apps\\kept.nsf\n";

void AnnexListPrepare(const Install& in) {
    AnnexPrepare(in);
    os::WriteWholeFile(in.At("hl_archv.ini"), kAnnexOtherSections);
}

std::function<std::string(const Install&)> AnnexList(std::vector<std::string> sections) {
    return [sections](const Install& in) {
        std::string text;
        if (!os::ReadWholeFile(in.At("hl_archv.ini"), text) || !Has(text, kAnnexOtherSections)) return std::string("torn");
        size_t saved = 0;
        for (const std::string& section : sections)
            if (Has(text, "[" + section + "]\nSERVER_0 = Local\nSERVER_0_DB0 = apps\\claims")) ++saved;
        return std::string(saved == 0 ? "" : saved == sections.size() ? "saved" : "torn");
    };
}

// Adds a demo database to a section node of a panel's tree through the select window.
std::string AnnexAdd(const std::string& tree, const std::string& node, const std::string& database) {
    return "rclick Win1." + tree + " \"" + node + "\"\npopup 111\ndclick SelectDBWin.DBTView \"Local\"\n"
           "dclick SelectDBWin.DBTView \"apps\"\nclick SelectDBWin.DBTView \"" + database + "\"\n"
           "press SelectDBWin.SelectAdd\npress SelectDBWin.SelectDone\n";
}

// An audit report: "whole" when it ends with its totals, "" when there is none.
std::string AnnexAuditReport(const Install& in) {
    if (!os::FileExists(in.At("aud.ADT"))) return "";
    std::string text = ReadText(in.At("aud.ADT"));
    size_t total = text.rfind("Total ");
    return total != std::string::npos && text.find('%', total) != std::string::npos && text.back() == '\n' ? "whole" : "torn";
}

TEST(SaveRoads, AttachmentsServer) {
    const std::string notSaved = "The settings could not be saved. Please check the error log for errors.";
    const std::vector<std::string> saidSaved = {"must be restarted"};
    RunRoad({"annexd: Settings > OK", AnnexRun, "*DEMO.INI*",
             [](const std::string& v) { return AnnexSettingsEdit(v) + "press SettingsWin.OK\nanswer ok\n"; },
             Script("press SettingsWin.OK\nanswer ok\n"), notSaved, AnnexTimeout, saidSaved, "", AnnexPrepare});
    // Save keeps the window open; Cancel then ends it, with the saved settings reported.
    auto settingsWindow = [](const Install& in, const std::string& script, const std::vector<std::string>& env) {
        return AnnexRun(in, script + "press SettingsWin.Cancel\n", env);
    };
    RunRoad({"annexd: Settings > Save", settingsWindow, "*DEMO.INI*",
             [](const std::string& v) { return AnnexSettingsEdit(v) + "press SettingsWin.Save\n"; },
             Script("press SettingsWin.Save\n"), notSaved, AnnexTimeout, saidSaved, "", AnnexPrepare});
    const std::string audit = "press Win1.AuditPanel.AuditExecute\npress ReportWin.OKPBut\n";
    RunRoad({"annexd: Audit with a report", AnnexRun, "*aud.ADT*",
             Script("press Win1.AuditPanel.AuditReport\ntype Win1.AuditPanel.AuditIdentifier \"aud\"\n" + audit),
             Script(audit), "The audit report could not be written to", AnnexAuditReport, {}, "whole", AnnexPrepare});
}

// The host's attachment rows marked for archiving (ATSS, RETIRED_FLAG "C") or purging (ATIX,
// "P"): "" while the host holds them, "deleted" once it has deleted them.
std::function<std::string(const Install&)> AnnexMarkedRows(const std::string& table, const std::string& flag) {
    return [table, flag](const Install& in) {
        sqlite3* db = nullptr;
        int marked = -1;
        std::string sql = "SELECT count(*) FROM workflow_rows WHERE data_code = '27 " + table +
                          "' AND field_name = 'RETIRED_FLAG' AND value = '" + flag + "'";
        if (sqlite3_open_v2(in.At("host.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
            sqlite3_exec(db, sql.c_str(),
                         [](void* out, int, char** values, char**) {
                             *static_cast<int*>(out) = std::atoi(values[0]);
                             return 0;
                         },
                         &marked, nullptr);
        sqlite3_close(db);
        return std::string(marked < 0 ? "torn" : marked == 0 ? "deleted" : "");
    };
}

// Each run starts from the demo host with its marked row, and no list of an earlier run.
void AnnexFreshHost(const Install& in) {
    for (const char* name : {"host.db-wal", "host.db-shm", "ARCH.ark", "PRG.prg"}) os::RemoveFile(in.At(name));
    ASSERT_TRUE(os::WriteWholeFile(in.At("host.db"), ReadText(std::string(HL_BINARY_DIR) + "/demo-image/host.db")));
}

// The archive and purge panels' lists (run beside the settings, a test of their own), and the
// archive run's host stage: the list written, then the host's marked rows deleted.
TEST(SaveRoads, AttachmentsServerLists) {
    RunRoad({"annexd: Archive panel Execute, host stage", AnnexRun, "*host.db-wal",
             Script("type Win1.ArchivePanel.ArchIdentifier \"arch\"\npress Win1.ArchivePanel.ArchRetrieveRecords\n@ARM@\n"
                    "press Win1.ArchivePanel.ArchExecute\n"),
             Script("press Win1.ArchivePanel.ArchExecute\nanswer yes\n"), "could not delete the marked records",
             AnnexMarkedRows("ATSS", "C"), {"The attachment information has been stored in"}, "deleted", AnnexPrepare,
             true, true, AnnexFreshHost});
    RunRoad({"annexd: Purge panel Execute, host stage", AnnexRun, "*host.db-wal",
             Script("type Win1.PurgePanel.PurgeFile \"prg\"\npress Win1.PurgePanel.PurgeRetrieve\n@ARM@\n"
                    "press Win1.PurgePanel.PurgeExecute\n"),
             Script("press Win1.PurgePanel.PurgeExecute\nanswer yes\n"), "could not delete the marked records",
             AnnexMarkedRows("ATIX", "P"), {"The attachment information has been stored in"}, "deleted", AnnexPrepare,
             true, true, AnnexFreshHost});
    const std::vector<std::string> listSaved = {"saved successfully"};
    const std::string archiveSave = "press Win1.ArchivePanel.ArchSave\nanswer ok\ndump Win1\n";
    RunRoad({"annexd: Archive panel Save", AnnexRun, "*hl_archv.ini*",
             Script(AnnexAdd("ArchivePanel.ArchTView", "Archive To", "claims2.nsf") + archiveSave), Script(archiveSave),
             "Error occurred while saving to the ini file", AnnexList({"ARCHIVE_DATABASES"}), listSaved, "saved",
             AnnexListPrepare});
    const std::string purgeSave = "press Win1.PurgePanel.PurgeSave\nanswer ok\ndump Win1\n";
    RunRoad({"annexd: Purge panel Save", AnnexRun, "*hl_archv.ini*",
             Script(AnnexAdd("PurgePanel.PurgeTView", "Purge From", "claims2.nsf") + purgeSave), Script(purgeSave),
             "Error occurred while saving to the ini file", AnnexList({"PURGE_DATABASES"}), listSaved, "saved",
             AnnexListPrepare});
    const std::string restoreSave = "press Win1.RestorePanel.RestoreSave\nanswer ok\ndump Win1\n";
    RunRoad({"annexd: Restore panel Save", AnnexRun, "*hl_archv.ini*",
             Script(AnnexAdd("RestorePanel.RestoreTView", "Restore From", "claims1.nsf") +
                    AnnexAdd("RestorePanel.RestoreTView", "Restore To", "claims2.nsf") + restoreSave),
             Script(restoreSave), "No information found to save",
             AnnexList({"RESTOREFROM_DATABASES", "RESTORETO_DATABASES"}), listSaved, "saved", AnnexListPrepare});
}

// annexdesk talks to an attachments host, started once for its roads.
std::unique_ptr<annexqry_test::HostProcess> g_annexHost;

Outcome DeskConsoleRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, kAnnexSignOn.substr(0, kAnnexSignOn.find("type LoginWin")) + script + "press Win1.Exit\n");
    std::vector<std::string> env = {"HL_PATH=" + in.demo + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
                                    "HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt"),
                                    "HL_HOSTDB=" + in.At("host.db"), "HL_DRIVES=" + os::JoinPath(in.dir, "drives")};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunProgram({kBin + "/annexdesk"}, in.demo, env, in.dir);
}

void DeskConsolePrepare(const Install& in) {
    g_annexHost = std::make_unique<annexqry_test::HostProcess>();
    ASSERT_TRUE(g_annexHost->Start(in.dir, {}));
    // Attachments on the host for the audit to compare with the host's links.
    annexqry_test::Installation seed;
    ASSERT_TRUE(seed.Create("save-roads-seed"));
    ASSERT_TRUE(seed.WriteIni("TCP", g_annexHost->port));
    AnnexConnection connection{};
    ASSERT_EQ(ANXDSK_AnnexQryInit(&connection, seed.profile, "APP"), 0);
    EXPECT_TRUE(annexdesk_test::SeedStoredIds(&connection, seed.dir, 4, {"00000001", "00000002", "00000004"}));
    ANXDSK_Terminate(&connection);
    seed.Destroy();
    std::string ini = ReadText(in.At("DEMO.INI"));
    size_t at = ini.find("AttachmentsPort=");
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, ini.find('\n', at) - at, "AttachmentsPort=" + std::to_string(g_annexHost->port));
    ASSERT_TRUE(os::WriteWholeFile(in.At("DEMO.INI"), ini));
}

// The audit report: "whole" when it ends with its totals, "" when there is none.
std::string DeskConsoleReport(const Install& in) {
    if (!os::FileExists(in.At("aud.ADT"))) return "";
    std::string text = ReadText(in.At("aud.ADT"));
    size_t total = text.rfind("Total ");
    return total != std::string::npos && text.find('%', total) != std::string::npos && text.back() == '\n' ? "whole" : "torn";
}

TEST(SaveRoads, AttachmentsConsole) {
    const std::string run = "press Win1.Audit_Execute\npress ReportWin.OKPBut\n";
    RunRoad({"annexdesk: Audit with a report", DeskConsoleRun, "*aud.ADT*",
             Script("press Win1.Audit_Report\ntype Win1.Audit_File \"aud\"\n" + run), Script(run),
             "The audit report could not be written to", DeskConsoleReport, {}, "whole", DeskConsolePrepare});
    RunRoad({"annexdesk: Archive Execute, retrieve step", DeskConsoleRun, "*host.db-wal",
             Script("type Win1.ArchIdentifier \"arch\"\npress Win1.Retrieve\n@ARM@\npress Win1.Archive_Execute\n"),
             Script("press Win1.Archive_Execute\nanswer yes\n"), "could not delete the marked records",
             AnnexMarkedRows("ATSS", "C"), {"Attachment information is stored in"}, "deleted", DeskConsolePrepare, true,
             true, AnnexFreshHost});
    RunRoad({"annexdesk: Purge Execute, retrieve step", DeskConsoleRun, "*host.db-wal",
             Script("type Win1.Purge_File \"prg\"\npress Win1.Purge_Retrieve\n@ARM@\npress Win1.Purge_Execute\n"),
             Script("press Win1.Purge_Execute\nanswer yes\n"), "could not delete the marked records",
             AnnexMarkedRows("ATIX", "P"), {"Attachment information is stored in"}, "deleted", DeskConsolePrepare, true,
             true, AnnexFreshHost});
    g_annexHost.reset();
}

}  // namespace
