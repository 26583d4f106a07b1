// The BTRV entry over SQLite. A record file is one SQLite file with a table "spec" (record length,
// page size, flags, key segments) and a table "recs": the record blob and one column k<N> per key
// holding the key's bytes. Duplicates keep insertion order because every key path is ordered by
// (key bytes, row id). Create builds the new file beside the old and renames it into place, so a
// process that opens the file sees the old file or the whole new one; every write is one SQLite
// transaction, so a reader never sees half an insert-extended block.
#include "platform/btrieve/btrieve.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/btrieve/btrieve_lock.h"
#include "platform/os/os.h"

namespace {

// Serves BTRV calls under one mutex: the entry looks for an injected status, else Dispatch routes
// the operation to Create, Open or a function that works on an open file. Open keeps an OpenFile
// in a map and puts its handle in the caller's position block, by which later calls find it. The
// gets and Store leave a current position (row id, key number, key bytes) in that OpenFile; get
// next, update and delete start from it. Segments say where a key's bytes lie in a record; Create
// writes them to the spec table and LoadSpec rebuilds them.
struct Segment {
    uint16_t position;  // from 1
    uint16_t length;
    uint16_t flags;
};

struct Key {
    std::vector<Segment> segments;
    bool duplicates = false;
    size_t Length() const {
        size_t n = 0;
        for (auto& s : segments) n += s.length;
        return n;
    }
};

struct OpenFile {
    // A plain pointer that the struct does not close: the failure paths of Open and B_CLOSE in
    // Dispatch must call sqlite3_close themselves.
    sqlite3* db = nullptr;
    std::string name;
    bool readOnly = false;
    uint16_t recordLength = 0;
    uint16_t fileFlags = 0;  // 1: variable-length records
    std::vector<Key> keys;
    sqlite3_int64 currentId = 0;  // 0: no position
    int currentKey = -1;
    // Key bytes of the current row on path currentKey. Together with currentId they mark the place
    // get next continues from, so the three change together when a row is taken or stored.
    std::string currentKeyBytes;
    btrv::RecordLocks locks;  // record locks taken through this open, held until Close
};

// Guards the globals below and the open files in the map. The three extern "C" functions take it;
// the helpers expect it held and must not lock it again.
std::mutex g_mutex;
std::map<uint64_t, OpenFile> g_files;
uint64_t g_nextHandle = 1;
std::string g_logPath;
// Operation number to the status to answer and the calls left. The number is matched as passed in,
// lock bias included, so 105 and 5 are separate entries.
std::map<int, std::pair<int16_t, int>> g_injected;

uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void PutU16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

uint64_t HandleOf(const void* positionBlock) {
    uint64_t h;
    std::memcpy(&h, positionBlock, sizeof h);
    return h;
}

std::string KeyBytes(const Key& key, const unsigned char* record, size_t length) {
    std::string out;
    for (auto& s : key.segments) {
        for (size_t i = 0; i < s.length; ++i) {
            // Positions count from 1: a segment at position 7 of length 10 takes record bytes 6 to
            // 15. Bytes past the record's end become zeros, so a key has the same length whatever
            // the record's.
            size_t at = s.position - 1 + i;
            out.push_back(at < length ? static_cast<char>(record[at]) : '\0');
        }
    }
    return out;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Reads the key specification stored in a file.
bool LoadSpec(OpenFile& f) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(f.db, "SELECT reclen, keyspec, flags FROM spec", -1, &st, nullptr) != SQLITE_OK) return false;
    bool ok = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        f.recordLength = static_cast<uint16_t>(sqlite3_column_int(st, 0));
        f.fileFlags = static_cast<uint16_t>(sqlite3_column_int(st, 2));
        auto* spec = static_cast<const unsigned char*>(sqlite3_column_blob(st, 1));
        int n = sqlite3_column_bytes(st, 1);
        Key key;
        // Six bytes per segment, as Create packs them. A segment flagged B_KEY_SEGMENTED continues
        // in the next one, so {1,4,17}, {7,10,1} gives one key of 14 bytes, while a segment
        // without that flag closes its key.
        for (int i = 0; i + 6 <= n; i += 6) {
            Segment s{U16(spec + i), U16(spec + i + 2), U16(spec + i + 4)};
            key.segments.push_back(s);
            if (s.flags & B_KEY_DUPLICATES) key.duplicates = true;
            if (!(s.flags & B_KEY_SEGMENTED)) {
                f.keys.push_back(key);
                key = Key{};
            }
        }
        ok = true;
    }
    sqlite3_finalize(st);
    return ok;
}

// Operation 14: data = 16-byte file specification + 16 bytes per key segment; key buffer = path.
int16_t Create(const unsigned char* data, uint16_t length, const char* path) {
    if (length < 16) return B_INVALID_SPEC;
    uint16_t recordLength = U16(data);
    uint16_t pageSize = U16(data + 2);
    uint16_t keyCount = U16(data + 4);
    uint16_t fileFlags = U16(data + 10);
    if (recordLength == 0 || keyCount == 0) return B_INVALID_SPEC;
    std::vector<Key> keys;
    std::string specBlob;
    Key key;
    size_t at = 16;
    // The header counts keys, not segments, so the loop runs until that many keys are complete and
    // takes as many segment blocks as they need. Running out of data first is an invalid
    // specification.
    while (keys.size() < keyCount) {
        if (at + 16 > length) return B_INVALID_SPEC;
        Segment s{U16(data + at), U16(data + at + 2), U16(data + at + 4)};
        at += 16;
        // The segment must lie inside the fixed part of the record: position 8 with length 5 ends
        // at byte 12, which a record length of 10 refuses. Nothing has been written to disk yet.
        if (s.position < 1 || s.length == 0 || s.position - 1 + s.length > recordLength) return B_INVALID_SPEC;
        unsigned char raw[6];
        PutU16(raw, s.position);
        PutU16(raw + 2, s.length);
        PutU16(raw + 4, s.flags);
        specBlob.append(reinterpret_cast<char*>(raw), 6);
        key.segments.push_back(s);
        if (!(s.flags & B_KEY_SEGMENTED)) {
            keys.push_back(key);
            key = Key{};
        }
    }
    std::string target = os::ResolvePath(path);
    // The new file is made under a temporary of this process (swept at a later start when a kill
    // leaves it) and takes its name when whole. It needs no journal: a failure discards it.
    std::string temp;
    FILE* reserved = os::OpenTemporaryFor(target, &temp);
    if (!reserved) return B_IO_ERROR;
    struct Reservation {
        FILE* file;
        ~Reservation() { std::fclose(file); }
    } holding{reserved};
    sqlite3* db = nullptr;
    if (sqlite3_open(temp.c_str(), &db) != SQLITE_OK) {
        // SQLite normally hands out a connection even when the open fails, so it has to be closed
        // here too.
        sqlite3_close(db);
        os::RemoveFile(temp);
        return B_IO_ERROR;
    }
    // AUTOINCREMENT keeps the id of a deleted row from being given out again, so ids grow with
    // insertion and can serve as the order among duplicates.
    std::string sql = "PRAGMA journal_mode=OFF; BEGIN; CREATE TABLE spec(reclen INTEGER, pagesize INTEGER, "
                      "flags INTEGER, keyspec BLOB); CREATE TABLE recs(id INTEGER PRIMARY KEY AUTOINCREMENT, data BLOB";
    for (size_t k = 0; k < keys.size(); ++k) sql += ", k" + std::to_string(k) + " BLOB";
    sql += ");";
    for (size_t k = 0; k < keys.size(); ++k) {
        bool dup = false;
        for (auto& s : keys[k].segments) dup = dup || (s.flags & B_KEY_DUPLICATES);
        std::string n = std::to_string(k);
        // A key without the duplicates flag gets a unique index, and that index is what makes
        // Store report B_DUPLICATE_KEY. With duplicates the id joins the index, which matches the
        // ORDER BY of Get.
        sql += std::string("CREATE ") + (dup ? "" : "UNIQUE ") + "INDEX i" + n + " ON recs(k" + n +
               (dup ? ", id" : "") + ");";
    }
    sql += "INSERT INTO spec VALUES(" + std::to_string(recordLength) + "," + std::to_string(pageSize) + "," +
           std::to_string(fileFlags) + ", ?); COMMIT;";
    // The text is run in three steps because sqlite3_exec cannot bind the key blob: everything
    // before the INSERT here, the INSERT as a prepared statement, then COMMIT on its own.
    bool ok = Exec(db, sql.substr(0, sql.find("INSERT INTO spec")).c_str());
    if (ok) {
        sqlite3_stmt* st = nullptr;
        std::string ins = sql.substr(sql.find("INSERT INTO spec"));
        ins = ins.substr(0, ins.find(';'));
        ok = sqlite3_prepare_v2(db, ins.c_str(), -1, &st, nullptr) == SQLITE_OK;
        if (ok) {
            sqlite3_bind_blob(st, 1, specBlob.data(), static_cast<int>(specBlob.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(st) == SQLITE_DONE;
        }
        // Must come before sqlite3_close, which refuses to close a connection with unfinalized
        // statements. A null statement after a failed prepare is harmless.
        sqlite3_finalize(st);
        ok = ok && Exec(db, "COMMIT");
    }
    sqlite3_close(db);
    // The connection is closed before the rename. If a step failed the rename is not tried, and a
    // file already at the target stays as it was.
    if (!ok || !os::RenameFile(temp, target)) {
        os::RemoveFile(temp);
        return B_IO_ERROR;
    }
    return B_OK;
}

int16_t Open(void* positionBlock, const char* path, int mode) {
    std::string name = os::ResolvePath(path);
    if (!os::FileExists(name)) return B_FILE_NOT_FOUND;
    OpenFile f;
    f.name = name;
    f.readOnly = mode == B_MODE_READ_ONLY;
    // Neither flag set includes SQLITE_OPEN_CREATE, so a path that vanishes after the check above
    // is not replaced by an empty database.
    int flags = f.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(name.c_str(), &f.db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close(f.db);
        return B_FILE_NOT_FOUND;
    }
    // Waits up to ten seconds for another connection's SQLite lock before a statement fails.
    // Record locks are separate and do not wait.
    sqlite3_busy_timeout(f.db, 10000);
    if (!LoadSpec(f) || !f.locks.Open(name, !f.readOnly)) {
        sqlite3_close(f.db);
        return B_FILE_NOT_FOUND;
    }
    // Handles start at 1 and are not reused, so a zeroed position block matches no open file, nor
    // does a stale copy of a closed one.
    uint64_t h = g_nextHandle++;
    std::memset(positionBlock, 0, kBtrvPositionBlockSize);
    std::memcpy(positionBlock, &h, sizeof h);
    // Moving hands the lock descriptor to the map entry; the local object's destructor then has
    // nothing left to close.
    g_files[h] = std::move(f);
    return B_OK;
}

// Copies the row the statement stands on to the caller and makes it the current position.
int16_t TakeRow(OpenFile& f, sqlite3_stmt* st, int keyNumber, unsigned char* data, uint16_t* length,
                unsigned char* keyBuffer, bool lock) {
    // The lock and the buffer size are checked before anything is copied, so a refused get leaves
    // the caller's buffers and the current position unchanged.
    if (lock && !f.locks.Lock(sqlite3_column_int64(st, 0))) return B_RECORD_LOCKED;
    int n = sqlite3_column_bytes(st, 1);
    // On entry the length is the room in the caller's buffer, on success the record's length. A
    // 16-byte record with room for 4 is refused, not cut.
    if (n > *length) return B_DATA_BUFFER_TOO_SHORT;
    std::memcpy(data, sqlite3_column_blob(st, 1), n);
    *length = static_cast<uint16_t>(n);
    f.currentId = sqlite3_column_int64(st, 0);
    f.currentKey = keyNumber;
    f.currentKeyBytes.assign(static_cast<const char*>(sqlite3_column_blob(st, 2)), sqlite3_column_bytes(st, 2));
    // The key buffer needs room for the whole key; no terminator is added.
    if (keyBuffer) std::memcpy(keyBuffer, f.currentKeyBytes.data(), f.currentKeyBytes.size());
    return B_OK;
}

int16_t Get(OpenFile& f, int op, int keyNumber, unsigned char* data, uint16_t* length, unsigned char* keyBuffer,
            bool lock) {
    if (op == B_GET_NEXT) {
        if (f.currentId == 0) return B_NO_POSITION;
        // Get next stays on the path of the current position, whatever key number the caller
        // passes.
        keyNumber = f.currentKey;
    }
    if (keyNumber < 0 || keyNumber >= static_cast<int>(f.keys.size())) return B_INVALID_KEY_NUMBER;
    std::string k = "k" + std::to_string(keyNumber);
    std::string sql = "SELECT id, data, " + k + " FROM recs ";
    std::string keyValue;
    if (op == B_GET_EQUAL) {
        // Takes the key's full length from the buffer without looking for a terminator, so a
        // shorter value must be padded by the caller. Of several equal keys the ORDER BY below
        // yields the lowest id, the first inserted.
        keyValue.assign(reinterpret_cast<char*>(keyBuffer), f.keys[keyNumber].Length());
        sql += "WHERE " + k + " = ?1";
    } else if (op == B_GET_NEXT) {
        // Compares key first, then id. From ("0001", 2) the next row may be ("0001", 4) and after
        // it ("0002", 1), so duplicates are neither skipped nor repeated.
        sql += "WHERE (" + k + ", id) > (?1, ?2)";
        keyValue = f.currentKeyBytes;
    }
    sql += " ORDER BY " + k + ", id LIMIT 1";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(f.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return B_IO_ERROR;
    if (op != B_GET_FIRST)
        sqlite3_bind_blob(st, 1, keyValue.data(), static_cast<int>(keyValue.size()), SQLITE_TRANSIENT);
    if (op == B_GET_NEXT) sqlite3_bind_int64(st, 2, f.currentId);
    int rc = sqlite3_step(st);
    int16_t status;
    if (rc == SQLITE_ROW)
        status = TakeRow(f, st, keyNumber, data, length, keyBuffer, lock);
    else if (rc == SQLITE_DONE)
        status = op == B_GET_EQUAL ? B_KEY_NOT_FOUND : B_END_OF_FILE;
    else
        status = B_IO_ERROR;
    // Only now may the statement go: TakeRow reads column memory that belongs to it.
    sqlite3_finalize(st);
    return status;
}

// Inserts one record; an existing row id updates that row instead.
int16_t Store(OpenFile& f, const unsigned char* record, uint16_t length, sqlite3_int64 updateId) {
    if (f.readOnly) return B_READ_ONLY;
    if (updateId && f.locks.HeldElsewhere(updateId)) return B_RECORD_LOCKED;
    if (length < f.recordLength) return B_DATA_BUFFER_TOO_SHORT;
    // With record length 16, 15 bytes are refused above and 20 are stored as 16; a variable-length
    // file keeps the 20.
    if (!(f.fileFlags & 1)) length = f.recordLength;  // fixed-length records
    std::string sql;
    if (updateId) {
        sql = "UPDATE recs SET data = ?1";
        // Parameter 1 is the record, and key k sits at k + 2 in both statements. An update
        // rewrites each key column, so the indexes follow the new record bytes.
        for (size_t k = 0; k < f.keys.size(); ++k) sql += ", k" + std::to_string(k) + " = ?" + std::to_string(k + 2);
        sql += " WHERE id = " + std::to_string(updateId);
    } else {
        sql = "INSERT INTO recs(data";
        for (size_t k = 0; k < f.keys.size(); ++k) sql += ", k" + std::to_string(k);
        sql += ") VALUES(?1";
        for (size_t k = 0; k < f.keys.size(); ++k) sql += ", ?" + std::to_string(k + 2);
        sql += ")";
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(f.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return B_IO_ERROR;
    sqlite3_bind_blob(st, 1, record, length, SQLITE_TRANSIENT);
    for (size_t k = 0; k < f.keys.size(); ++k) {
        std::string kb = KeyBytes(f.keys[k], record, length);
        sqlite3_bind_blob(st, static_cast<int>(k + 2), kb.data(), static_cast<int>(kb.size()), SQLITE_TRANSIENT);
    }
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc == SQLITE_CONSTRAINT) return B_DUPLICATE_KEY;
    if (rc != SQLITE_DONE) return B_IO_ERROR;
    // The stored record becomes the current position. If no get has chosen a path yet, key 0 is
    // used, so a get next after an insert continues from the new record's key.
    f.currentId = updateId ? updateId : sqlite3_last_insert_rowid(f.db);
    if (f.currentKey < 0) f.currentKey = 0;
    f.currentKeyBytes = KeyBytes(f.keys[f.currentKey], record, length);
    return B_OK;
}

// Operation 40: a 16-bit count, then per record a 16-bit length and the record; all or nothing.
int16_t InsertExtended(OpenFile& f, const unsigned char* data, uint16_t length) {
    if (length < 2) return B_DATA_BUFFER_TOO_SHORT;
    uint16_t count = U16(data);
    size_t at = 2;
    // Takes SQLite's write lock before the first record. The inserts made by Store join this
    // transaction instead of committing one by one.
    if (!Exec(f.db, "BEGIN IMMEDIATE")) return B_IO_ERROR;
    int16_t status = B_OK;
    for (uint16_t i = 0; i < count && status == B_OK; ++i) {
        // Both the length field and the record it announces must fit in the block; a short block
        // fails here and the records before it are rolled back.
        if (at + 2 > length) { status = B_DATA_BUFFER_TOO_SHORT; break; }
        uint16_t n = U16(data + at);
        at += 2;
        if (at + n > length) { status = B_DATA_BUFFER_TOO_SHORT; break; }
        status = Store(f, data + at, n, 0);
        at += n;
    }
    Exec(f.db, status == B_OK ? "COMMIT" : "ROLLBACK");
    return status;
}

int16_t Delete(OpenFile& f) {
    if (f.readOnly) return B_READ_ONLY;
    if (f.currentId == 0) return B_NO_POSITION;
    if (f.locks.HeldElsewhere(f.currentId)) return B_RECORD_LOCKED;
    std::string sql = "DELETE FROM recs WHERE id = " + std::to_string(f.currentId);
    if (!Exec(f.db, sql.c_str())) return B_IO_ERROR;
    // Only the id is cleared: get next, update and delete now answer B_NO_POSITION, while the key
    // number stays for the next Store.
    f.currentId = 0;
    return B_OK;
}

int16_t Dispatch(int op, void* pos, unsigned char* data, uint16_t* length, void* keyBuffer, int keyNumber,
                 std::string& fileName) {
    // Create and Open come before the handle lookup because their position block need not hold a
    // handle yet.
    if (op == B_CREATE) {
        fileName = static_cast<const char*>(keyBuffer);
        return Create(data, *length, fileName.c_str());
    }
    if (op == B_OPEN) {
        fileName = static_cast<const char*>(keyBuffer);
        return Open(pos, fileName.c_str(), keyNumber);
    }
    auto it = g_files.find(HandleOf(pos));
    if (it == g_files.end()) return B_FILE_NOT_OPEN;
    OpenFile& f = it->second;
    fileName = f.name;
    // A lock bias (100 to 400) on a get locks the record it finds; here every bias takes a lock
    // that lasts until Close and a record locked elsewhere answers B_RECORD_LOCKED at once.
    bool lock = op >= B_LOCK_BIAS_SINGLE_WAIT && op < 500;
    // 105 becomes 5 and 212 becomes 12. The check that follows refuses a bias on anything but a
    // get, such as 102.
    if (lock) op %= 100;
    if (lock && op != B_GET_EQUAL && op != B_GET_NEXT && op != B_GET_FIRST) return B_INVALID_OPERATION;
    switch (op) {
    case B_CLOSE:
        sqlite3_close(f.db);
        g_files.erase(it);  // its record locks go with it
        std::memset(pos, 0, sizeof(uint64_t));
        return B_OK;
    case B_INSERT: return Store(f, data, *length, 0);
    case B_UPDATE:
        // Needed because Store takes id 0 to mean an insert; without it an update with no position
        // would add a record.
        if (f.currentId == 0) return B_NO_POSITION;
        return Store(f, data, *length, f.currentId);
    case B_DELETE: return Delete(f);
    case B_GET_EQUAL:
    case B_GET_NEXT:
    case B_GET_FIRST:
        return Get(f, op, keyNumber, data, length, static_cast<unsigned char*>(keyBuffer), lock);
    case B_INSERT_EXTENDED: return InsertExtended(f, data, *length);
    default: return B_INVALID_OPERATION;
    }
}

void LogCall(int op, int keyNumber, int16_t status, const std::string& name) {
    if (g_logPath.empty()) return;
    // Opened and closed per call, so each line is in the file when the call returns. A log that
    // cannot be opened does not change the status.
    if (FILE* log = std::fopen(g_logPath.c_str(), "a")) {
        std::fprintf(log, "%d %d %d %s\n", op, keyNumber, status, os::BaseName(name).c_str());
        std::fclose(log);
    }
}

}  // namespace

extern "C" int16_t BTRV(int operation, void* positionBlock, void* dataBuffer, uint16_t* dataLength,
                        void* keyBuffer, int keyNumber) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!positionBlock) return B_FILE_NOT_OPEN;
    uint16_t zero = 0;
    if (!dataLength) dataLength = &zero;
    std::string fileName;
    int16_t status;
    auto inj = g_injected.find(operation);
    // An injected status wins over the checks below and Dispatch does not run, so the file name
    // for the log is looked up here.
    if (inj != g_injected.end() && inj->second.second > 0) {
        status = inj->second.first;
        --inj->second.second;
        auto f = g_files.find(HandleOf(positionBlock));
        if (f != g_files.end()) fileName = f->second.name;
    } else if ((operation == B_OPEN || operation == B_CREATE) && !keyBuffer) {
        status = B_FILE_NOT_FOUND;
    } else {
        status = Dispatch(operation, positionBlock, static_cast<unsigned char*>(dataBuffer), dataLength,
                          keyBuffer, keyNumber, fileName);
    }
    LogCall(operation, keyNumber, status, fileName);
    return status;
}

extern "C" void BtrvSetCallLog(const char* path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logPath = path ? path : "";
}

extern "C" void BtrvInjectStatus(int operation, int16_t status, int count) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Replaces an earlier injection for the same operation, including what was left of its count.
    g_injected[operation] = {status, count};
}
