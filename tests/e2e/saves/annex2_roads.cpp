// annexd's New Database (the archive tree's popup): a Notes database made from a sample under a
// chosen name and title, run under the fault shim on a copy of the demo installation. A creation
// that fails or is killed leaves no database under the name, so making it again works.
#include <sqlite3.h>

#include "tests/e2e/saves/annex_roads.h"

namespace {

using namespace saves;
using namespace saves::annex;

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
    RunRoad({"annexd: Archive tree New Database", AnnexRun, "*newdb.nsf*", create, create,
             "The new database cannot be created.", NewDbTitle, {"The database has been created"}, "",
             AnnexPrepare, false, false,
             NewDbRemoveMade});
}

}  // namespace
