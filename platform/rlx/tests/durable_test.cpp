// The host's write transactions: a commit is synced, and one whose sync fails is refused and not
// found in the database after the program stops (its files read as a kill leaves them).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os/os.h"
#include "platform/rlx/host.h"

namespace {

// The default file system with a count of syncs and, when armed, one sync that fails.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;
int g_syncs = 0;
bool g_failNextSync = false;

// SQLite allocates szOsFile bytes for this struct and passes it around as a sqlite3_file*, so base
// must stay the first member for the cast in Real to hold. The real file lives in its own
// allocation, made in Open and freed in Close.
struct FaultFile {
    sqlite3_file base;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

int Sync(sqlite3_file* f, int flags) {
    ++g_syncs;
    if (g_failNextSync) {
        // Disarms itself, so one armed failure hits one sync; a flag found false afterwards proves
        // that a sync was reached. The failed sync never gets to the real file.
        g_failNextSync = false;
        return SQLITE_IOERR_FSYNC;
    }
    return Real(f)->pMethods->xSync(Real(f), flags);
}

int Close(sqlite3_file* f) {
    int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
    sqlite3_free(Real(f));
    return rc;
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* f = reinterpret_cast<FaultFile*>(file);
    f->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_real->szOsFile));
    // Zeroed so that pMethods reads as null if the real open leaves it unset.
    std::memset(f->real, 0, g_real->szOsFile);
    int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    if (rc != SQLITE_OK || !f->real->pMethods) {
        sqlite3_free(f->real);
        f->real = nullptr;
        // A null pMethods tells SQLite that there is nothing to close, so Close will not run for
        // this file and its memory has to be freed here.
        file->pMethods = nullptr;
        return rc;
    }
    // Every method but sync and close goes straight to the real file.
    static bool made = false;
    // The table is filled from the first file opened and shared by the later ones. The forwarders
    // look up the real file's own pMethods at call time, so files with different real methods
    // still work.
    if (!made) {
        const sqlite3_io_methods* r = f->real->pMethods;
        g_methods = *r;
        // Version 2 has the shared-memory methods that WAL needs but not xFetch and xUnfetch.
        // Their copied pointers would be handed a FaultFile they cannot read.
        g_methods.iVersion = 2;
        g_methods.xClose = Close;
        g_methods.xSync = Sync;
// The parameter and argument lists come in parentheses so that their commas do not split the
// macro's arguments. The lambdas capture nothing and therefore convert to plain function pointers.
#define HL_FORWARD(name, ret, params, args) \
    g_methods.name = [] params -> ret { return Real(f)->pMethods->name args; };
        HL_FORWARD(xRead, int, (sqlite3_file * f, void* b, int n, sqlite3_int64 o), (Real(f), b, n, o))
        HL_FORWARD(xWrite, int, (sqlite3_file * f, const void* b, int n, sqlite3_int64 o), (Real(f), b, n, o))
        HL_FORWARD(xTruncate, int, (sqlite3_file * f, sqlite3_int64 s), (Real(f), s))
        HL_FORWARD(xFileSize, int, (sqlite3_file * f, sqlite3_int64 * s), (Real(f), s))
        HL_FORWARD(xLock, int, (sqlite3_file * f, int l), (Real(f), l))
        HL_FORWARD(xUnlock, int, (sqlite3_file * f, int l), (Real(f), l))
        HL_FORWARD(xCheckReservedLock, int, (sqlite3_file * f, int* o), (Real(f), o))
        HL_FORWARD(xFileControl, int, (sqlite3_file * f, int op, void* a), (Real(f), op, a))
        HL_FORWARD(xSectorSize, int, (sqlite3_file * f), (Real(f)))
        HL_FORWARD(xDeviceCharacteristics, int, (sqlite3_file * f), (Real(f)))
        HL_FORWARD(xShmMap, int, (sqlite3_file * f, int p, int s, int e, void volatile** a), (Real(f), p, s, e, a))
        HL_FORWARD(xShmLock, int, (sqlite3_file * f, int o, int n, int fl), (Real(f), o, n, fl))
        HL_FORWARD(xShmUnmap, int, (sqlite3_file * f, int d), (Real(f), d))
#undef HL_FORWARD
        g_methods.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        made = true;
    }
    file->pMethods = &g_methods;
    return SQLITE_OK;
}

class HostCommits : public ::testing::Test {
protected:
    void SetUp() override {
        if (!g_real) {
            // Looked up before the wrapper is registered as the default; afterwards the same call
            // would return the wrapper, which would then forward to itself.
            g_real = sqlite3_vfs_find(nullptr);
            g_vfs = *g_real;
            g_vfs.zName = "hl-fault";
            g_vfs.szOsFile = sizeof(FaultFile);
            g_vfs.xOpen = Open;
        }
        // Registered as the default, so a database opened without naming a file system goes
        // through Sync.
        sqlite3_vfs_register(&g_vfs, 1);
        dir_ = os::MakeTempDirectory("rlx-durable");
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        rlx::RunHostScript("INSERT INTO settings VALUES ('before', 'kept')");
    }
    void TearDown() override {
        // The database closes first because its open files still use g_vfs, and the directory goes
        // last.
        rlx::CloseHostDb();
        sqlite3_vfs_unregister(&g_vfs);
        std::filesystem::remove_all(dir_);
    }

    static void Write(const char* name) {
        rlx::WriteTransaction tx;
        rlx::RunHostScript(std::string("INSERT INTO settings VALUES ('") + name + "', 'x')");
        tx.Commit();
    }

    // The settings a new start finds in the files as they are now, as a kill would leave them.
    std::string FoundAfterKill() {
        // The counter gives each call a directory of its own: copy1, then copy2.
        std::string copy = os::JoinPath(dir_, "copy" + std::to_string(++copies_));
        std::filesystem::create_directory(copy);
        // The WAL may hold commits not yet moved into host.db, so both files are copied. The
        // shared-memory index is left out, as SQLite rebuilds it from the WAL.
        for (const char* name : {"host.db", "host.db-wal"})
            if (os::FileExists(os::JoinPath(dir_, name)))
                std::filesystem::copy_file(os::JoinPath(dir_, name), os::JoinPath(copy, name));
        sqlite3* db = nullptr;
        std::string found;
        // Opened through the real file system, so this read neither counts syncs nor uses up an
        // armed failure.
        sqlite3_open_v2(os::JoinPath(copy, "host.db").c_str(), &db, SQLITE_OPEN_READWRITE, g_real->zName);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM settings WHERE name <> 'refused-commits' ORDER BY name", -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) found += std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + " ";
        sqlite3_finalize(st);
        sqlite3_close(db);
        return found;
    }

    std::string dir_;
    int copies_ = 0;
};

TEST_F(HostCommits, ACommitIsSyncedAndOneWhoseSyncFailsIsNotFoundAfterAKill) {
    // SetUp has already written a row, so the count restarts to cover this one commit.
    g_syncs = 0;
    Write("synced");
    EXPECT_GE(g_syncs, 1);
    g_failNextSync = true;
    EXPECT_THROW(Write("refused"), rlx::HostError);
    // The armed failure was used up, so the exception came from a write whose sync failed.
    EXPECT_FALSE(g_failNextSync);
    EXPECT_EQ(FoundAfterKill(), "before synced ");
    // The host goes on: the next write is stored.
    Write("later");
    EXPECT_EQ(FoundAfterKill(), "before later synced ");
}

}  // namespace
