// annexd's New Database (the archive tree's popup): a Notes database made from a sample under a
// chosen name and title, run under the fault shim on a copy of the demo installation. A creation
// that fails or is killed leaves no database under the name, so making it again works.
#include <sqlite3.h>

#include "tests/e2e/saves/roads.h"

namespace {

using namespace saves;

// sha256("secret"): the Notes ID file's password.
const std::string kNewDbNotesId =
    "UserName=CN=Clerk One/OU=Claims/O=Acme\n"
    "PasswordSHA256=2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b\n";
const std::string kNewDbPanel =
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";
const std::string kNewDbSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n" +
    kNewDbPanel + kNewDbPanel + "type LoginWin.Password \"secret\"\npress LoginWin.OK\n";

Outcome NewDbRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, kNewDbSignOn + script + "close Win1\nanswer yes\n");
    std::vector<std::string> env = {"HL_PATH=" + in.demo + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
                                    "HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt"),
                                    "HL_HOSTDB=" + in.At("host.db"), "HL_NOTES_DATA=" + in.At("notesdata"),
                                    "HL_NETPORT_BIND=127.0.0.1", "HL_NETPORT_LOCAL_IP=127.0.0.1", "TEMP=" + in.dir,
                                    "HL_DRIVES=" + os::JoinPath(in.dir, "drives")};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunProgram({kBin + "/annexd"}, in.demo, env, in.dir);
}

const char* kNewDbFile = "notesdata/local/apps/newdb.nsf";

// The title of the new database: "" when there is none, "torn" when something under its name is
// not a whole database.
std::string NewDbTitle(const Install& in) {
    if (!os::FileExists(in.At(kNewDbFile))) return "";
    sqlite3* db = nullptr;
    std::string title = "torn";
    if (sqlite3_open_v2(in.At(kNewDbFile).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "SELECT value FROM dbinfo WHERE key = 'title' AND EXISTS (SELECT 1 FROM dbinfo WHERE key = 'format')",
                     [](void* out, int, char** values, char**) {
                         *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                         return 0;
                     },
                     &title, nullptr);
    sqlite3_close(db);
    return title;
}

// The user removes the database the last run made, so that the run makes it anew; anything else
// under its name stays, for the run to meet.
void NewDbRemoveMade(const Install& in) {
    std::string title = NewDbTitle(in);
    if (title.empty() || title == "torn") return;
    for (const char* companion : {"", "-wal", "-shm"}) os::RemoveFile(in.At(kNewDbFile + std::string(companion)));
}

TEST(SaveRoads, AttachmentsServerNewDatabase) {
    auto create = [](const std::string& title) {
        return "rclick Win1.ArchivePanel.ArchTView \"Archive To\"\npopup 109\n"
               "press CreateNewDBWin.SampleBrowse\n"
               "dclick SelectDBWin.DBTView \"apps\"\ndclick SelectDBWin.DBTView \"claims1.nsf\"\n"
               "type CreateNewDBWin.NewFileName \"apps\\\\newdb.nsf\"\ntype CreateNewDBWin.NewTitle \"" + title + "\"\n"
               "press CreateNewDBWin.CreateDB\nanswer no\n";
    };
    RunRoad({"annexd: Archive tree New Database", NewDbRun, "*newdb.nsf*", create, create,
             "The new database cannot be created.", NewDbTitle, {"The database has been created"}, "",
             [](const Install& in) { os::WriteWholeFile(in.At("notesdata/user.id"), kNewDbNotesId); }, false, false,
             NewDbRemoveMade});
}

}  // namespace
