// The host database: where it lives, opening it with its schema, bound statements, and the
// catalogue lookups (tables, fields, messages, applications) that several families share.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "platform/rlx/internal.h"

namespace rlx {

namespace {

std::string g_path;
sqlite3* g_db = nullptr;

constexpr int kBusyWaitMs = 5000;

// Adds a column that older host databases lack; a second program adding it at the same time is
// no failure.
void S_AddColumnIfMissing(sqlite3* db, const char* table, const char* column, const char* definition) {
    std::string pragma = std::string("PRAGMA table_info(") + table + ")";
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, pragma.c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) == column) found = true;
    sqlite3_finalize(st);
    if (found) return;
    std::string alter = std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + definition;
    sqlite3_exec(db, alter.c_str(), nullptr, nullptr, nullptr);
}

// Brings a host database made by an older emulator up to the current schema.
void S_Migrate(sqlite3* db) {
    S_AddColumnIfMissing(db, "host_tables", "key_fields", "TEXT NOT NULL DEFAULT ''");
    for (const char* column : {"start_mm", "start_dd", "start_yy", "end_mm", "end_dd", "end_yy"})
        S_AddColumnIfMissing(db, "wf_rules", column, "TEXT NOT NULL DEFAULT ''");
    S_AddColumnIfMissing(db, "wf_rules", "date_flag", "TEXT NOT NULL DEFAULT 'W'");
    S_AddColumnIfMissing(db, "work_unit_notices", "state", "TEXT NOT NULL DEFAULT 'sent'");
    S_AddColumnIfMissing(db, "work_unit_notices", "message_id", "TEXT NOT NULL DEFAULT ''");
}

std::string S_DefaultPath() {
    if (const char* env = std::getenv("HL_HOSTDB"); env && *env) return env;
    std::string found = os::FindFile("host.db", os::SearchPath("HL_PATH"));
    return found.empty() ? std::string("host.db") : found;
}

}  // namespace

std::recursive_mutex& HostMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

void SetHostDatabasePath(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    CloseHostDb();
    g_path = path;
}

std::string HostDatabasePath() {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    return g_path.empty() ? S_DefaultPath() : g_path;
}

sqlite3* HostDb() {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    if (g_db) return g_db;
    std::string path = os::ResolvePath(HostDatabasePath());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string why = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        throw HostError("host database " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // Write-ahead logging keeps the file consistent without a disk flush on every change; the
    // host's own writes sync their commits (WriteTransaction).
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr, nullptr);
    char* error = nullptr;
    if (sqlite3_exec(db, HostSchemaSql(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "schema";
        sqlite3_free(error);
        sqlite3_close(db);
        throw HostError("host database " + path + ": " + why);
    }
    S_Migrate(db);
    g_db = db;
    return g_db;
}

void CloseHostDb() {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    if (g_db) sqlite3_close(g_db);
    g_db = nullptr;
}

void RunHostScript(const std::string& sql) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    char* error = nullptr;
    if (sqlite3_exec(HostDb(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "script failed";
        sqlite3_free(error);
        throw HostError("host script: " + why);
    }
}

// ---- Write transactions ------------------------------------------------------------------------

namespace {

// A statement still stepping holds a read snapshot that a write transaction could not build on:
// every write must start after the reads it depends on have finished.
bool S_ReadPending(sqlite3* db) {
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        if (sqlite3_stmt_busy(st) && sqlite3_stmt_readonly(st)) return true;
    return false;
}

// Commits of the host's own writes are synced; scripts and fixtures outside them are not, as
// a test's set-up needs no disk flush per statement.
void S_SetSynced(bool synced) {
    char* error = nullptr;
    sqlite3_exec(HostDb(), synced ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL", nullptr, nullptr, &error);
    sqlite3_free(error);
}

// A commit whose sync failed may have left its frames in the write-ahead log, where the next open
// would replay them. A small change written now takes their place in the log (or starts it anew),
// so a refused commit is never found there later. False when that change could not be made
// durable either: the refused frames may still be replayed.
bool S_OverwriteRefusedCommit() {
    char* error = nullptr;
    bool written = sqlite3_exec(HostDb(),
                                "BEGIN IMMEDIATE;"
                                "INSERT INTO settings(name, value) VALUES ('refused-commits', '1')"
                                "  ON CONFLICT(name) DO UPDATE SET value = CAST(value AS INTEGER) + 1;"
                                "COMMIT",
                                nullptr, nullptr, &error) == SQLITE_OK;
    sqlite3_free(error);
    error = nullptr;
    if (!written && !sqlite3_get_autocommit(HostDb())) sqlite3_exec(HostDb(), "ROLLBACK", nullptr, nullptr, &error);
    sqlite3_free(error);
    return written;
}

// Whether a commit that failed with this code may still have left a complete commit in the log:
// only one that failed at or after its sync (a failed write never wrote its commit frame).
bool S_MayBeInLog(int extendedCode) { return extendedCode != SQLITE_FULL && extendedCode != SQLITE_IOERR_WRITE; }

// Rolls back an outer commit that failed and says what became of it: refused, or, when the
// refusal could not be made durable, that it is not known whether the change was kept.
[[noreturn]] void S_RefuseCommit(const std::string& why, int extendedCode) {
    char* error = nullptr;
    if (!sqlite3_get_autocommit(HostDb())) sqlite3_exec(HostDb(), "ROLLBACK", nullptr, nullptr, &error);
    sqlite3_free(error);
    bool refused = S_OverwriteRefusedCommit() || !S_MayBeInLog(extendedCode);
    if (refused) throw HostError("host database: " + why + "; the change was not saved");
    throw HostError("host database: " + why +
                    "; it is not known whether the change was saved: look at it again once the host's disk works");
}

}  // namespace

WriteTransaction::WriteTransaction() {
    HostMutex().lock();
    try {
        outer_ = sqlite3_get_autocommit(HostDb()) != 0;
        if (outer_ && S_ReadPending(HostDb())) throw HostError("host write begun while a read is still open");
        if (outer_) S_SetSynced(true);
        RunHostScript(outer_ ? "BEGIN IMMEDIATE" : "SAVEPOINT host_write");
    } catch (...) {
        if (outer_) S_SetSynced(false);
        HostMutex().unlock();
        throw;
    }
}

WriteTransaction::~WriteTransaction() {
    if (!done_) {
        char* error = nullptr;
        if (!outer_ || !sqlite3_get_autocommit(HostDb()))
            sqlite3_exec(HostDb(), outer_ ? "ROLLBACK" : "ROLLBACK TO host_write; RELEASE host_write", nullptr, nullptr, &error);
        sqlite3_free(error);
    }
    if (outer_) S_SetSynced(false);
    HostMutex().unlock();
}

void WriteTransaction::Commit() {
    if (!outer_) {
        RunHostScript("RELEASE host_write");
        done_ = true;
        return;
    }
    char* error = nullptr;
    int rc = sqlite3_exec(HostDb(), "COMMIT", nullptr, nullptr, &error);
    std::string why = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    if (rc == SQLITE_OK) {
        done_ = true;
        return;
    }
    int code = sqlite3_extended_errcode(HostDb());
    done_ = true;
    S_RefuseCommit(why, code);
}

// ---- Statement ----------------------------------------------------------------------------------

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
        throw HostError(std::string("host query: ") + sqlite3_errmsg(db));
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, long long number) {
    sqlite3_bind_int64(stmt_, index, number);
    return *this;
}

Statement& Statement::Bind(int index, const std::vector<unsigned char>& blob) {
    sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    // A single statement outside a transaction that meets another program's write lock (or a
    // snapshot it outdated) is tried again from its start until the busy wait is used up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitMs);
    while ((rc & 0xff) == SQLITE_BUSY && sqlite3_get_autocommit(db_) && std::chrono::steady_clock::now() < deadline) {
        sqlite3_reset(stmt_);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        rc = sqlite3_step(stmt_);
    }
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw HostError(std::string("host query: ") + sqlite3_errmsg(db_));
}

void Statement::Run() {
    while (Step()) {
    }
}

std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(stmt_, column)) : std::string();
}

long long Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::vector<unsigned char> Statement::Blob(int column) const {
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    return data ? std::vector<unsigned char>(data, data + sqlite3_column_bytes(stmt_, column))
                : std::vector<unsigned char>();
}

// ---- Catalogue lookups ------------------------------------------------------------------------

bool TableExists(const std::string& table) {
    Statement st(HostDb(), "SELECT 1 FROM host_tables WHERE table_name = ?");
    st.Bind(1, Upper(table));
    return st.Step();
}

std::string TableKind(const std::string& table) {
    Statement st(HostDb(), "SELECT kind FROM host_tables WHERE table_name = ?");
    st.Bind(1, Upper(table));
    return st.Step() ? st.Text(0) : std::string();
}

std::vector<FieldDef> TableFields(const std::string& table) {
    Statement st(HostDb(),
                 "SELECT field_name, part, length FROM table_fields WHERE table_name = ? ORDER BY part, position");
    st.Bind(1, Upper(table));
    std::vector<FieldDef> fields;
    while (st.Step()) fields.push_back({st.Text(0), st.Text(1).empty() ? 'H' : st.Text(1)[0], static_cast<int>(st.Int(2))});
    return fields;
}

std::vector<std::string> TableKeyFields(const std::string& table) {
    Statement st(HostDb(), "SELECT key_fields FROM host_tables WHERE table_name = ?");
    st.Bind(1, Upper(table));
    std::vector<std::string> names;
    if (!st.Step()) return names;
    std::string text = st.Text(0), name;
    for (char c : text + " ") {
        if (c == ' ' || c == ',') {
            if (!name.empty()) names.push_back(Upper(name));
            name.clear();
        } else {
            name += c;
        }
    }
    return names;
}

bool CheckFails(char condition, const std::string& codeTable, const std::string& value) {
    std::string trimmed = TrimRight(value);
    size_t first = trimmed.find_first_not_of(' ');
    trimmed = first == std::string::npos ? std::string() : trimmed.substr(first);
    if (condition == 'B') return trimmed.empty();
    if (trimmed.empty()) return false;   // a blank value is for a 'B' check to refuse
    Statement st(HostDb(), "SELECT 1 FROM code_tables WHERE table_name = ? AND code_key = ?");
    st.Bind(1, codeTable).Bind(2, trimmed);
    return !st.Step();
}

std::string HostMessageText(const std::string& code) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    Statement st(HostDb(), "SELECT message_text FROM host_messages WHERE message_code = ?");
    st.Bind(1, code);
    return st.Step() ? st.Text(0) : std::string();
}

std::vector<HostApplication> HostApplications(const std::string& userId) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    Statement st(HostDb(),
                 "SELECT a.logical_name, a.name, a.rlx_session, a.help_table, a.ext_error_table, a.frontend "
                 "FROM applications a JOIN user_applications u ON u.logical_name = a.logical_name "
                 "WHERE u.user_id = ? ORDER BY a.logical_name");
    st.Bind(1, Upper(userId));
    std::vector<HostApplication> apps;
    while (st.Step())
        apps.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4), st.Int(5) != 0});
    return apps;
}

// ---- Small helpers ------------------------------------------------------------------------------

size_t CharCount(std::string_view text) {
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

void CheckFieldWidth(const std::string& field, int length, const std::string& value) {
    size_t characters = CharCount(value);
    if (characters > static_cast<size_t>(std::max(0, length)))
        Fail("a value of " + std::to_string(characters) + " characters is too long for field " + field + " (" +
             std::to_string(length) + ")");
    if (value.size() >= RLX_FIELD_BUFFER_SIZE)
        Fail("a value of " + std::to_string(value.size()) + " bytes is too long for field " + field + " (at most " +
             std::to_string(RLX_FIELD_BUFFER_SIZE - 1) + " bytes)");
}

void CheckFieldBytes(const std::string& field, int length, const std::string& value) {
    if (value.size() > static_cast<size_t>(std::max(0, length)))
        Fail("a value of " + std::to_string(value.size()) + " bytes is too long for field " + field + " (" +
             std::to_string(length) + " bytes)");
}

void CopyOut(char* buffer, size_t size, std::string_view text) { os::Utf8CopyTo(buffer, size, text); }

std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string TrimRight(std::string_view text) {
    size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Trim(std::string_view text) {
    std::string out = TrimRight(text);
    size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : out.substr(first);
}

}  // namespace rlx
