// The Notes data directory over SQLite: folder layout of servers and databases, and one
// database's notes, items and attachments. A small attachment is stored as numbered chunks, a
// large one in a file of its own beside the database; either way a file is never held whole in
// memory and its bytes are written once.
#include "platform/notes/notesdb.h"
#include "platform/notes/notesdb_builds.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/os/os.h"

namespace notes {
namespace {

constexpr const char* kFormatKey = "format";
constexpr const char* kFormatValue = "halcyon-notes-1";
constexpr int kChunk = 262144;   // bytes of one stored attachment chunk
constexpr int kBusyMs = 60000;
constexpr const char* kOwnFileSuffix = "-att";   // the folder of a database's own attachment files
constexpr const char* kFilesTable =
    "CREATE TABLE IF NOT EXISTS attachment_files(attachment_id INTEGER PRIMARY KEY, file TEXT NOT NULL)";

std::mutex g_rootLock;
std::string g_root;

// One writer per database file inside the process, so that writers queue instead of polling
// SQLite's busy handler; other processes are still kept apart by SQLite's own locks.
std::mutex& S_WriterLock(const std::string& file) {
    static std::mutex mapLock;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::lock_guard<std::mutex> guard(mapLock);
    auto& slot = locks[file];
    if (!slot) slot = std::make_unique<std::mutex>();
    return *slot;
}

bool S_IsPlainChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '=' || c == '.' || c == '_' || c == '-';
}

std::string S_EncodeServer(std::string_view server) {
    std::string out;
    for (char c : server) {
        if (S_IsPlainChar(c) && !(out.empty() && c == '.')) {   // a leading dot is encoded
            out += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            out += hex;
        }
    }
    return out;
}

std::string S_DecodeServer(std::string_view folder) {
    std::string out;
    for (size_t i = 0; i < folder.size(); ++i) {
        if (folder[i] == '%' && i + 2 < folder.size()) {
            out += static_cast<char>(std::strtol(std::string(folder.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += folder[i];
        }
    }
    return out;
}

// Splits a relative path on "\" and "/"; false when a component is unsafe.
bool S_SplitRelative(std::string_view path, std::vector<std::string>& parts) {
    std::string part;
    auto flush = [&]() {
        if (part.empty()) return true;   // doubled or leading separators are ignored
        if (!os::IsSafeName(part, 255) || part == ".") return false;
        parts.push_back(part);
        part.clear();
        return true;
    };
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!flush()) return false;
        } else {
            part += c;
        }
    }
    return flush();
}

// A file or folder a database keeps beside itself: SQLite's log, index and journal, and the folder
// of its own attachment files.
bool S_IsCompanion(const std::string& name) {
    for (const char* suffix : {"-wal", "-shm", "-journal", kOwnFileSuffix}) {
        size_t n = std::strlen(suffix);
        if (name.size() > n && name.compare(name.size() - n, n, suffix) == 0) return true;
    }
    return false;
}

std::string S_JoinUnder(const std::string& base, const std::vector<std::string>& parts) {
    std::string out = base;
    for (const auto& p : parts) out = os::JoinPath(out, p);
    return out;
}

// Once a commit leaves the write-ahead log longer than this, its writer copies the log into the
// database and empties it, unless a reader still reads from the log (never waiting for one: a later
// commit tries again). A connection that opens a database no other connection has open reads the
// whole log to rebuild its index, so a log left to grow would make every request slower than the
// last and fill the disk; a short one costs an open little, and most commits no checkpoint.
constexpr int kLogPages = 16;

int S_EmptyLog(void*, sqlite3* db, const char* schema, int pages) {
    if (pages < kLogPages) return SQLITE_OK;
    sqlite3_busy_timeout(db, 0);
    sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyMs);
    return SQLITE_OK;
}

// Settings of every connection. A commit is on disk when it returns: the write-ahead log is synced
// at every commit. Closing a connection leaves the log to the writers (above), so a request that
// opens and closes its database pays for no checkpoint of other requests' commits.
void S_Configure(sqlite3* db) {
    sqlite3_busy_timeout(db, kBusyMs);
    sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_hook(db, S_EmptyLog, nullptr);
}

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    bool ok() const { return stmt != nullptr; }
    void Bind(int i, int64_t v) { sqlite3_bind_int64(stmt, i, v); }
    void Bind(int i, std::string_view v) {
        sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(stmt); }
    std::string Text(int col) {
        const unsigned char* t = sqlite3_column_text(stmt, col);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(stmt, col)) : std::string();
    }
    int64_t Int(int col) { return sqlite3_column_int64(stmt, col); }
};

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string DataRoot() {
    std::lock_guard<std::mutex> guard(g_rootLock);
    if (!g_root.empty()) return g_root;
    const char* setting = std::getenv("HL_NOTES_DATA");
    return os::ResolvePath(setting && *setting ? setting : "notesdata");
}

void SetDataRoot(std::string_view root) {
    std::lock_guard<std::mutex> guard(g_rootLock);
    g_root = root.empty() ? std::string() : os::ResolvePath(root);
}

std::string ServerDirectory(std::string_view server) {
    if (server.empty()) return os::JoinPath(DataRoot(), "local");
    std::string folder = S_EncodeServer(server);
    if (!os::IsSafeName(folder, 255)) return {};
    return os::JoinPath(os::JoinPath(DataRoot(), "servers"), folder);
}

std::vector<std::string> ListServers() {
    std::vector<std::string> out;
    std::string dir = os::JoinPath(DataRoot(), "servers");
    for (const auto& name : os::ListDirectory(dir)) {
        if (os::IsDirectory(os::JoinPath(dir, name))) out.push_back(S_DecodeServer(name));
    }
    return out;
}

std::string DatabaseFile(std::string_view server, std::string_view relativePath) {
    std::string base = ServerDirectory(server);
    std::vector<std::string> parts;
    if (base.empty() || !S_SplitRelative(relativePath, parts) || parts.empty()) return {};
    return S_JoinUnder(base, parts);
}

std::optional<std::vector<std::string>> ListFolder(std::string_view server, std::string_view relativePath) {
    std::string base = ServerDirectory(server);
    std::vector<std::string> parts;
    if (base.empty() || !S_SplitRelative(relativePath, parts)) return std::nullopt;
    std::string dir = S_JoinUnder(base, parts);
    if (!os::IsDirectory(dir)) return std::nullopt;
    std::vector<std::string> names = os::ListDirectory(dir);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) { return S_IsCompanion(name) || IsBuildName(name); }),
                names.end());
    return names;
}

Database::Database(sqlite3* db, std::string file) : db_(db), file_(std::move(file)) {}

Database::~Database() {
    if (writer_.owns_lock()) Rollback();
    sqlite3_close(db_);
}

Result Database::Exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK ? Result::Ok : Result::StoreFailed;
}

Result Database::Open(const std::string& file, std::unique_ptr<Database>& out) {
    if (file.empty() || !os::FileExists(file) || os::IsDirectory(file)) return Result::NotFound;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return Result::NotDatabase;
    }
    S_Configure(db);
    std::unique_ptr<Database> opened(new Database(db, file));
    {
        Statement check(db, "SELECT value FROM dbinfo WHERE key = ?");
        if (!check.ok()) return Result::NotDatabase;
        check.Bind(1, std::string_view(kFormatKey));
        if (check.Step() != SQLITE_ROW || check.Text(0) != kFormatValue) return Result::NotDatabase;
    }
    // A database made before attachments could have files of their own gets their table.
    Statement files(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'attachment_files'");
    if (!files.ok()) return Result::NotDatabase;
    if (files.Step() != SQLITE_ROW && opened->Exec(kFilesTable) != Result::Ok) return Result::StoreFailed;
    out = std::move(opened);
    return Result::Ok;
}

// The new database's tables and its title in one transaction, then everything copied from the
// write-ahead log into the file, which is synced; the connection is closed again.
Result Database::Build(const std::string& path, std::string_view title) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return Result::FileWrite;
    }
    sqlite3_busy_timeout(db, kBusyMs);
    // Large pages: attachments are most of a database's bytes, and they move in large chunks.
    static const char* kSchema =
        "PRAGMA synchronous=FULL;"
        "PRAGMA page_size=65536;"
        "PRAGMA journal_mode=WAL;"
        "BEGIN;"
        "CREATE TABLE dbinfo(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "CREATE TABLE notes(id INTEGER PRIMARY KEY AUTOINCREMENT, form TEXT NOT NULL DEFAULT '');"
        "CREATE TABLE items(note_id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,"
        "  PRIMARY KEY(note_id, name));"
        "CREATE TABLE attachments(id INTEGER PRIMARY KEY, note_id INTEGER NOT NULL, name TEXT NOT NULL,"
        "  size INTEGER NOT NULL);"
        "CREATE TABLE attachment_chunks(attachment_id INTEGER NOT NULL, seq INTEGER NOT NULL, data BLOB NOT NULL,"
        "  PRIMARY KEY(attachment_id, seq));"
        "CREATE INDEX attachments_by_note ON attachments(note_id);"
        "CREATE TABLE attachment_files(attachment_id INTEGER PRIMARY KEY, file TEXT NOT NULL);";
    bool ok = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok) {
        Statement info(db, "INSERT INTO dbinfo(key, value) VALUES (?, ?), ('title', ?)");
        info.Bind(1, std::string_view(kFormatKey));
        info.Bind(2, std::string_view(kFormatValue));
        info.Bind(3, title);
        ok = info.ok() && info.Step() == SQLITE_DONE;
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    int logged = -1, copied = -2;
    ok = ok && sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &copied) == SQLITE_OK &&
         logged == copied;
    return sqlite3_close(db) == SQLITE_OK && ok ? Result::Ok : Result::FileWrite;
}

std::string Database::Title() {
    Statement s(db_, "SELECT value FROM dbinfo WHERE key = 'title'");
    return s.ok() && s.Step() == SQLITE_ROW ? s.Text(0) : std::string();
}

Result Database::Begin() {
    writer_ = std::unique_lock<std::mutex>(S_WriterLock(file_));
    if (Exec("BEGIN IMMEDIATE") != Result::Ok) {
        writer_.unlock();
        writer_.release();
        return Result::StoreFailed;
    }
    RemoveUnnamedFiles();
    return Result::Ok;
}

Result Database::Commit() {
    Result r = Exec("COMMIT");
    if (r != Result::Ok) {
        Exec("ROLLBACK");
        RemoveFiles(created_);
        // A commit whose sync failed may have left its frames in the write-ahead log, where the
        // next open would replay them. A small change written now takes their place in the log
        // (or starts it anew), so a refused change is never found there later.
        if (Exec("BEGIN IMMEDIATE;"
                 "INSERT INTO dbinfo(key, value) VALUES ('refused-commits', '1')"
                 "  ON CONFLICT(key) DO UPDATE SET value = CAST(value AS INTEGER) + 1;"
                 "COMMIT") != Result::Ok)
            Exec("ROLLBACK");
    } else {
        RemoveFiles(dropped_);
    }
    created_.clear();
    dropped_.clear();
    if (writer_.owns_lock()) writer_.unlock();
    return r;
}

void Database::Rollback() {
    // The files go while the transaction still holds the database, so no other writer can take
    // them for files a crash left.
    RemoveFiles(created_);
    dropped_.clear();
    Exec("ROLLBACK");
    if (writer_.owns_lock()) writer_.unlock();
}

Result Database::InTransaction(const std::function<Result()>& work) {
    if (!sqlite3_get_autocommit(db_)) return work();
    if (Result r = Begin(); r != Result::Ok) return r;
    Result r = work();
    if (r != Result::Ok) {
        Rollback();
        return r;
    }
    return Commit();
}

Result Database::CreateNote(const Items& items, int32_t* noteId) {
    std::string form;
    for (const auto& [name, value] : items) {
        if (name == "Form") form = value;
    }
    Statement note(db_, "INSERT INTO notes(form) VALUES (?)");
    note.Bind(1, form);
    if (!note.ok() || note.Step() != SQLITE_DONE) return Result::StoreFailed;
    int64_t id = sqlite3_last_insert_rowid(db_);
    if (id <= 0 || id > INT32_MAX) return Result::StoreFailed;
    for (const auto& [name, value] : items) {
        Statement item(db_, "INSERT OR REPLACE INTO items(note_id, name, value) VALUES (?, ?, ?)");
        item.Bind(1, id);
        item.Bind(2, name);
        item.Bind(3, value);
        if (!item.ok() || item.Step() != SQLITE_DONE) return Result::StoreFailed;
    }
    if (noteId) *noteId = static_cast<int32_t>(id);
    return Result::Ok;
}

bool Database::NoteExists(int32_t noteId) {
    Statement s(db_, "SELECT 1 FROM notes WHERE id = ?");
    s.Bind(1, noteId);
    return s.ok() && s.Step() == SQLITE_ROW;
}

Result Database::DeleteNote(int32_t noteId) {
    return InTransaction([&] { return DeleteNoteNow(noteId); });
}

Result Database::DeleteNoteNow(int32_t noteId) {
    if (!NoteExists(noteId)) return Result::NotFound;
    std::vector<std::string> doomed;   // own files, removed once the deletion commits
    {
        Statement files(db_, "SELECT f.file FROM attachment_files f JOIN attachments a ON a.id = f.attachment_id"
                             " WHERE a.note_id = ?");
        if (!files.ok()) return Result::StoreFailed;
        files.Bind(1, noteId);
        while (files.Step() == SQLITE_ROW) doomed.push_back(files.Text(0));
    }
    for (const char* sql : {"DELETE FROM attachment_chunks WHERE attachment_id IN"
                            " (SELECT id FROM attachments WHERE note_id = ?)",
                            "DELETE FROM attachment_files WHERE attachment_id IN"
                            " (SELECT id FROM attachments WHERE note_id = ?)",
                            "DELETE FROM attachments WHERE note_id = ?", "DELETE FROM items WHERE note_id = ?",
                            "DELETE FROM notes WHERE id = ?"}) {
        Statement s(db_, sql);
        s.Bind(1, noteId);
        if (!s.ok() || s.Step() != SQLITE_DONE) return Result::StoreFailed;
    }
    dropped_.insert(dropped_.end(), doomed.begin(), doomed.end());
    return Result::Ok;
}

std::vector<int32_t> Database::NoteIds(std::string_view form) {
    std::vector<int32_t> ids;
    Statement s(db_, "SELECT id FROM notes WHERE form = ? ORDER BY id");
    s.Bind(1, form);
    while (s.ok() && s.Step() == SQLITE_ROW) ids.push_back(static_cast<int32_t>(s.Int(0)));
    return ids;
}

std::optional<std::string> Database::GetItem(int32_t noteId, std::string_view name) {
    Statement s(db_, "SELECT value FROM items WHERE note_id = ? AND name = ?");
    s.Bind(1, noteId);
    s.Bind(2, name);
    if (s.ok() && s.Step() == SQLITE_ROW) return s.Text(0);
    return std::nullopt;
}

Items Database::GetItems(int32_t noteId) {
    Items items;
    Statement s(db_, "SELECT name, value FROM items WHERE note_id = ? ORDER BY rowid");
    s.Bind(1, noteId);
    while (s.ok() && s.Step() == SQLITE_ROW) items.emplace_back(s.Text(0), s.Text(1));
    return items;
}

// Writes bytes to an open descriptor; false when not all of them could be written.
static bool S_WriteAll(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t w = ::write(fd, bytes, length);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        bytes += w;
        length -= static_cast<size_t>(w);
    }
    return true;
}

// Copies `size` bytes from the start of `in` to the start of `out`, a block at a time: inside the
// kernel where the two files allow it, else through a buffer. `progress` (may be empty) hears of
// each block; `total` is the size it is told.
static Result S_CopyFile(int in, int out, int64_t size, int64_t total, const ExtractProgress& progress) {
    constexpr int64_t kBlock = 1 << 20;   // a reader following the copy waits for one block at most
    bool inKernel = true;
    std::vector<char> buffer;
    for (int64_t done = 0; done < size;) {
        size_t want = static_cast<size_t>(std::min(kBlock, size - done));
        ssize_t n;
        if (inKernel) {
            loff_t from = done, to = done;
            n = ::copy_file_range(in, &from, out, &to, want, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && done == 0 && errno != EIO && errno != ENOSPC && errno != EDQUOT) {
                inKernel = false;   // files this system cannot copy in place (other file systems)
                continue;
            }
            if (n < 0) return Result::FileWrite;
        } else {
            buffer.resize(want);
            n = ::pread(in, buffer.data(), want, done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Result::FileRead;
            for (ssize_t at = 0; at < n;) {
                ssize_t w = ::pwrite(out, buffer.data() + at, static_cast<size_t>(n - at), done + at);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) return Result::FileWrite;
                at += w;
            }
        }
        if (n == 0) return Result::FileRead;   // the file is shorter than it should be
        done += n;
        if (progress && !progress(total, done)) return Result::FileWrite;
    }
    return Result::Ok;
}

// A plain name of a file in the folder of own attachment files.
static bool S_IsOwnFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Appends one chunk of an attachment.
static bool S_PutChunk(sqlite3* db, int64_t attachment, int64_t seq, const char* bytes, size_t length) {
    Statement put(db, "INSERT INTO attachment_chunks(attachment_id, seq, data) VALUES (?, ?, ?)");
    if (!put.ok()) return false;
    put.Bind(1, attachment);
    put.Bind(2, seq);
    sqlite3_bind_blob(put.stmt, 3, bytes, static_cast<int>(length), SQLITE_STATIC);
    return put.Step() == SQLITE_DONE;
}

static int64_t S_NewAttachment(sqlite3* db, int32_t noteId, std::string_view name, int64_t size) {
    Statement insert(db, "INSERT INTO attachments(note_id, name, size) VALUES (?, ?, ?)");
    if (!insert.ok()) return 0;
    insert.Bind(1, noteId);
    insert.Bind(2, name);
    insert.Bind(3, size);
    return insert.Step() == SQLITE_DONE ? sqlite3_last_insert_rowid(db) : 0;
}

// Stores `size` bytes from the start of the open file as chunks of the attachment.
static Result S_StoreChunks(sqlite3* db, int64_t attachment, int fd, int64_t size) {
    std::vector<char> chunk(static_cast<size_t>(std::min<int64_t>(kChunk, std::max<int64_t>(size, 1))));
    int64_t stored = 0;
    for (int64_t seq = 0; stored < size; ++seq) {
        size_t want = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunk.size()), size - stored));
        size_t filled = 0;
        while (filled < want) {
            ssize_t n = ::pread(fd, chunk.data() + filled, want - filled, stored + static_cast<int64_t>(filled));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Result::FileRead;   // the file shrank while it was read
            filled += static_cast<size_t>(n);
        }
        if (!S_PutChunk(db, attachment, seq, chunk.data(), filled)) return Result::StoreFailed;
        stored += static_cast<int64_t>(filled);
    }
    return Result::Ok;
}

std::string Database::OwnFileFolder() const { return file_ + kOwnFileSuffix; }

int Database::OpenOwnFile(const std::string& name) const {
    if (!S_IsOwnFileName(name)) return -1;
    return ::open(os::JoinPath(OwnFileFolder(), name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
}

void Database::RemoveFiles(std::vector<std::string>& names) {
    for (const auto& name : names) {
        if (S_IsOwnFileName(name)) ::unlink(os::JoinPath(OwnFileFolder(), name).c_str());
    }
    names.clear();
}

void Database::RemoveUnnamedFiles() {
    static std::mutex lock;
    static std::set<std::string> done;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!done.insert(file_).second) return;
    }
    // Every own file is written inside a write transaction, and this one holds the database: a
    // file it does not name belongs to a transaction that never committed.
    std::set<std::string> named;
    Statement s(db_, "SELECT file FROM attachment_files");
    if (!s.ok()) return;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) named.insert(s.Text(0));
    if (rc != SQLITE_DONE) return;
    std::vector<std::string> unnamed;
    for (const auto& name : os::ListDirectory(OwnFileFolder())) {
        if (!named.count(name)) unnamed.push_back(name);
    }
    RemoveFiles(unnamed);
}

// Puts the open file under the name in the folder in place of what the name stands for, through
// the descriptor (no name of the file is looked up); false when the system cannot (another file
// system, no /proc).
static bool S_LinkInPlace(int in, int dir, const std::string& name) {
    const std::string link = name + ".link";
    const std::string self = "/proc/self/fd/" + std::to_string(in);
    if (::linkat(AT_FDCWD, self.c_str(), dir, link.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
    if (::renameat(dir, link.c_str(), dir, name.c_str()) == 0) return true;
    ::unlinkat(dir, link.c_str(), 0);
    return false;
}

Result Database::StoreOwnFile(int64_t attachment, int in, int64_t size, bool handedOver) {
    const std::string folder = OwnFileFolder();
    if (::mkdir(folder.c_str(), 0700) == 0) {
        Fd parent;   // the new folder's entry made durable
        parent.fd = ::open(os::DirName(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent.fd < 0 || ::fsync(parent.fd) != 0) return Result::FileWrite;
    } else if (errno != EEXIST) {
        return Result::FileWrite;
    }
    Fd dir;
    dir.fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir.fd < 0) return Result::FileWrite;
    std::string path = os::JoinPath(folder, "aXXXXXX");
    Fd out;
    out.fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (out.fd < 0) return Result::FileWrite;
    std::string name = os::BaseName(path);
    created_.push_back(name);
    struct stat info {};
    // A file handed over becomes the stored one when it holds exactly the bytes; else they are copied.
    bool linked = handedOver && ::fstat(in, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == size &&
                  S_LinkInPlace(in, dir.fd, name);
    if (!linked) {
        if (Result r = S_CopyFile(in, out.fd, size, size, {}); r != Result::Ok) return r;
    }
    // The bytes and the file's entry are on disk before the transaction that names it commits.
    if (::fdatasync(linked ? in : out.fd) != 0 || ::fsync(dir.fd) != 0) return Result::FileWrite;
    Statement put(db_, "INSERT INTO attachment_files(attachment_id, file) VALUES (?, ?)");
    if (!put.ok()) return Result::StoreFailed;
    put.Bind(1, attachment);
    put.Bind(2, name);
    return put.Step() == SQLITE_DONE ? Result::Ok : Result::StoreFailed;
}

Result Database::AttachFile(int32_t noteId, std::string_view name, const std::string& diskPath) {
    Fd in;
    in.fd = ::open(os::ResolvePath(diskPath).c_str(), O_RDONLY | O_CLOEXEC);
    if (in.fd < 0) return Result::FileRead;
    return AttachFd(noteId, name, in.fd);
}

Result Database::AttachFd(int32_t noteId, std::string_view name, int fd) {
    if (fd < 0) return Result::FileRead;
    return InTransaction([&] { return AttachFdNow(noteId, name, fd, false); });
}

Result Database::AttachHandedFd(int32_t noteId, std::string_view name, int fd) {
    if (fd < 0) return Result::FileRead;
    return InTransaction([&] { return AttachFdNow(noteId, name, fd, true); });
}

Result Database::AttachFdNow(int32_t noteId, std::string_view name, int fd, bool handedOver) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size > INT32_MAX) return Result::FileRead;
    const int64_t size = info.st_size;
    int64_t attachment = S_NewAttachment(db_, noteId, name, size);
    if (attachment == 0) return Result::StoreFailed;
    return size >= kOwnFileBytes ? StoreOwnFile(attachment, fd, size, handedOver) : S_StoreChunks(db_, attachment, fd, size);
}

namespace {

// Holds a read transaction while an extraction runs, unless one is open already, so that the
// attachment's row, its chunks and its file are of one state of the database.
struct ReadSnapshot {
    sqlite3* db;
    bool own;
    explicit ReadSnapshot(sqlite3* d) : db(d), own(sqlite3_get_autocommit(d) != 0) {
        if (own) own = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ReadSnapshot() {
        if (own) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

}  // namespace

Result Database::ExtractWith(const char* sql, int32_t noteId, std::string_view name, int64_t index, int fd,
                             const ExtractProgress& progress) {
    if (fd < 0) return Result::FileWrite;
    ReadSnapshot snapshot(db_);
    Statement s(db_, sql);
    if (!s.ok()) return Result::StoreFailed;
    s.Bind(1, noteId);
    if (index >= 0) s.Bind(2, index);
    else if (!name.empty()) s.Bind(2, name);
    if (s.Step() != SQLITE_ROW) return Result::NotFound;
    const int64_t attachment = s.Int(0), size = s.Int(1);
    const bool ownFile = sqlite3_column_type(s.stmt, 2) != SQLITE_NULL;
    Fd own;
    if (ownFile) {
        own.fd = OpenOwnFile(s.Text(2));
        if (own.fd < 0) return Result::StoreFailed;
    }
    if (::ftruncate(fd, 0) != 0) return Result::FileWrite;
    if (progress && !progress(size, 0)) return Result::FileWrite;
    if (ownFile) return S_CopyFile(own.fd, fd, size, size, progress);
    Statement chunks(db_, "SELECT data FROM attachment_chunks WHERE attachment_id = ? ORDER BY seq");
    if (!chunks.ok()) return Result::StoreFailed;
    chunks.Bind(1, attachment);
    if (::lseek(fd, 0, SEEK_SET) != 0) return Result::FileWrite;
    int64_t written = 0;
    int rc;
    while ((rc = chunks.Step()) == SQLITE_ROW) {
        const char* bytes = static_cast<const char*>(sqlite3_column_blob(chunks.stmt, 0));
        int length = sqlite3_column_bytes(chunks.stmt, 0);
        if (length > 0 && !S_WriteAll(fd, bytes, static_cast<size_t>(length))) return Result::FileWrite;
        written += length;
        if (progress && !progress(size, written)) return Result::FileWrite;
    }
    if (rc != SQLITE_DONE || written != size) return Result::StoreFailed;
    return Result::Ok;
}

namespace {
constexpr const char* kByName =
    "SELECT a.id, a.size, f.file FROM attachments a LEFT JOIN attachment_files f ON f.attachment_id = a.id"
    " WHERE a.note_id = ? AND a.name = ? ORDER BY a.id LIMIT 1";
constexpr const char* kFirst =
    "SELECT a.id, a.size, f.file FROM attachments a LEFT JOIN attachment_files f ON f.attachment_id = a.id"
    " WHERE a.note_id = ? ORDER BY a.id LIMIT 1";
constexpr const char* kAtPlace =
    "SELECT a.id, a.size, f.file FROM attachments a LEFT JOIN attachment_files f ON f.attachment_id = a.id"
    " WHERE a.note_id = ? ORDER BY a.id LIMIT 1 OFFSET ?";

// A file opened for an extraction by path: never through a symbolic link.
int S_OpenTarget(const std::string& diskPath) {
    return ::open(os::ResolvePath(diskPath).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
}
}  // namespace

Result Database::ExtractFile(int32_t noteId, std::string_view name, const std::string& diskPath) {
    Fd out;
    out.fd = S_OpenTarget(diskPath);
    if (out.fd < 0) return Result::FileWrite;
    return ExtractWith(name.empty() ? kFirst : kByName, noteId, name, -1, out.fd, {});
}

Result Database::ExtractFileToFd(int32_t noteId, std::string_view name, int fd, const ExtractProgress& progress) {
    return ExtractWith(name.empty() ? kFirst : kByName, noteId, name, -1, fd, progress);
}

Result Database::OpenOwnAttachment(int32_t noteId, int* fd, int64_t* size) {
    *fd = -1;
    ReadSnapshot snapshot(db_);
    Statement s(db_, kFirst);
    if (!s.ok()) return Result::StoreFailed;
    s.Bind(1, noteId);
    if (s.Step() != SQLITE_ROW) return Result::NotFound;
    *size = s.Int(1);
    if (sqlite3_column_type(s.stmt, 2) == SQLITE_NULL) return Result::Ok;
    *fd = OpenOwnFile(s.Text(2));
    return *fd >= 0 ? Result::Ok : Result::StoreFailed;
}

Result Database::ExtractFileAt(int32_t noteId, size_t index, const std::string& diskPath) {
    if (index > static_cast<size_t>(INT32_MAX)) return Result::NotFound;
    Fd out;
    out.fd = S_OpenTarget(diskPath);
    if (out.fd < 0) return Result::FileWrite;
    return ExtractWith(kAtPlace, noteId, "", static_cast<int64_t>(index), out.fd, {});
}

std::vector<std::string> Database::AttachmentNames(int32_t noteId) {
    std::vector<std::string> names;
    Statement s(db_, "SELECT name FROM attachments WHERE note_id = ? ORDER BY id");
    s.Bind(1, noteId);
    while (s.ok() && s.Step() == SQLITE_ROW) names.push_back(s.Text(0));
    return names;
}

int64_t Database::AttachmentBytes() {
    Statement s(db_, "SELECT COALESCE(SUM(size), 0) FROM attachments");
    return s.ok() && s.Step() == SQLITE_ROW ? s.Int(0) : 0;
}

Result Database::CopyNoteTo(int32_t noteId, Database& target, int32_t* newId) {
    if (!NoteExists(noteId)) return Result::NotFound;
    return target.InTransaction([&] { return CopyNoteNow(noteId, target, newId); });
}

// The attachments keep their form: a chunked one is copied chunk by chunk, one in a file of its
// own gets a file of its own in the target.
Result Database::CopyNoteNow(int32_t noteId, Database& target, int32_t* newId) {
    ReadSnapshot snapshot(db_);
    Items items = GetItems(noteId);
    Statement form(db_, "SELECT form FROM notes WHERE id = ?");
    form.Bind(1, noteId);
    bool hasForm = false;
    for (const auto& item : items) hasForm = hasForm || item.first == "Form";
    if (!hasForm && form.ok() && form.Step() == SQLITE_ROW) items.emplace_back("Form", form.Text(0));
    int32_t id = 0;
    Result r = target.CreateNote(items, &id);
    if (r != Result::Ok) return r;
    Statement att(db_, "SELECT a.id, a.name, a.size, f.file FROM attachments a"
                       " LEFT JOIN attachment_files f ON f.attachment_id = a.id WHERE a.note_id = ? ORDER BY a.id");
    att.Bind(1, noteId);
    while (att.ok() && att.Step() == SQLITE_ROW) {
        int64_t copy = S_NewAttachment(target.db_, id, att.Text(1), att.Int(2));
        if (copy == 0) return Result::StoreFailed;
        if (sqlite3_column_type(att.stmt, 3) != SQLITE_NULL) {
            Fd own;
            own.fd = OpenOwnFile(att.Text(3));
            if (own.fd < 0) return Result::StoreFailed;
            if (Result put = target.StoreOwnFile(copy, own.fd, att.Int(2)); put != Result::Ok) return put;
            continue;
        }
        Statement chunks(db_, "SELECT seq, data FROM attachment_chunks WHERE attachment_id = ? ORDER BY seq");
        chunks.Bind(1, att.Int(0));
        int rc;
        while ((rc = chunks.Step()) == SQLITE_ROW) {
            const char* bytes = static_cast<const char*>(sqlite3_column_blob(chunks.stmt, 1));
            size_t length = static_cast<size_t>(sqlite3_column_bytes(chunks.stmt, 1));
            if (!S_PutChunk(target.db_, copy, chunks.Int(0), bytes ? bytes : "", length)) return Result::StoreFailed;
        }
        if (rc != SQLITE_DONE) return Result::StoreFailed;
    }
    if (newId) *newId = id;
    return Result::Ok;
}

}  // namespace notes
