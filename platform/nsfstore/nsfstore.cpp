// NSFSTORE over the Notes data directory: the layer and thread brackets, the identity checks,
// and the attachment, archive-log, audit and browsing operations on notes::Database.
#include "platform/nsfstore/nsfstore.h"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "platform/notes/notesdb.h"
#include "platform/os/os.h"

namespace {

// Stores attachments and archive logs as notes in Notes databases, and finds, copies, extracts and
// deletes them there. NSFSTORE_Init must succeed before other work, and a further thread needs
// NSFSTORE_InitThread before it calls an operation that starts with S_Enter. Such an operation
// then resolves a catalog entry or a net path to a database file, opens it for the length of the
// call, and groups related writes into one transaction. Adding and copying walk the catalog list
// in order and use the first database that opens and has room. The kinds of note are told apart by
// their Form item, so a search by form does not mix them.
constexpr const char* kNetPathSeparator = "!!";
constexpr const char* kAttachmentForm = "Attachment";
constexpr const char* kLogForm = "ArchiveLog";
constexpr const char* kRestoreMarkForm = "ArchiveLogRestored";
constexpr const char* kRunEntryForm = "ArchiveRunEntry";

// Readiness has two levels: g_ready is shared by the whole process, while t_threadReady belongs to
// one thread, so work on one thread does not make another ready.
std::atomic<bool> g_ready{false};
thread_local bool t_threadReady = false;

// Guards the user id, the password and both fault maps below. It is not recursive, so a function
// holding it must not call another that takes it.
std::mutex g_stateLock;
std::string g_userId;
std::string g_password;
std::map<std::string, int> g_faults;
std::map<std::string, int> g_faultSkips;   // calls of the operation that still succeed first

// A fault set by a test for this operation, or 0.
int S_Fault(const char* operation) {
    std::lock_guard<std::mutex> guard(g_stateLock);
    auto it = g_faults.find(operation);
    if (it == g_faults.end()) return 0;
    // The skip count goes down by one on each call until it reaches zero, and after that the fault
    // is returned each time until it is cleared. With a count of 2, the first two calls get 0 here
    // and the third gets the code.
    auto skip = g_faultSkips.find(operation);
    if (skip != g_faultSkips.end() && skip->second > 0) {
        --skip->second;
        return 0;
    }
    return it->second;
}

// "Operation:code[:after]" from HL_NSFSTORE_FAULT: a fault for a program run as a process.
void S_FaultFromEnvironment() {
    const char* text = std::getenv("HL_NSFSTORE_FAULT");
    if (!text || !*text) return;
    std::string spec = text;
    size_t first = spec.find(':');
    if (first == std::string::npos) return;
    size_t second = spec.find(':', first + 1);
    // For "AddAttachment:5:2" the colons are at 13 and 15, so the code text is "5" and the count
    // is "2". Without a second colon the code runs to the end of the text and the count is 0.
    std::string codeText = spec.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    int code = codeText == "kill" ? nsfstore::kKill : std::atoi(codeText.c_str());
    int after = second == std::string::npos ? 0 : std::atoi(spec.substr(second + 1).c_str());
    // Text that atoi cannot read gives 0, which sets no fault, so a misspelt code leaves the
    // operation working normally.
    if (code > 0 || code == nsfstore::kKill) nsfstore::SetFaultAfter(spec.substr(0, first).c_str(), code, after);
}

// Asks only whether a fault is set and leaves the skip count alone, unlike S_Fault. A fault on
// Init or InitThread therefore takes effect on the first call whatever its count.
bool S_HasFault(const char* operation) {
    std::lock_guard<std::mutex> guard(g_stateLock);
    return g_faults.count(operation) != 0;
}

// The checks every database operation starts with: a set fault, the layer, the thread.
int S_Enter(const char* operation) {
    if (int fault = S_Fault(operation)) {
        // SIGKILL cannot be caught, so the process ends here without destructors or a rollback, as
        // in a sudden crash.
        if (fault == nsfstore::kKill) raise(SIGKILL);
        return fault;
    }
    if (!g_ready) return NSF_ERR_NOT_INITIALIZED;
    if (!t_threadReady) return NSF_ERR_THREAD;
    return 0;
}

// NotFound is taken to mean the database here. Callers for whom it means a missing note or
// attachment must test for it before they use this mapping, as S_Extract and S_DeleteNote do.
int S_FromResult(notes::Result r) {
    switch (r) {
    case notes::Result::Ok: return 0;
    case notes::Result::NotFound: return NSF_ERR_DB_NOT_OPENED;
    case notes::Result::NotDatabase: return NSF_ERR_DB_NOT_OPENED;
    case notes::Result::Exists: return NSF_ERR_DB_WRITE;
    case notes::Result::FileRead: return NSF_ERR_FILE_READ;
    case notes::Result::FileWrite: return NSF_ERR_FILE_WRITE;
    case notes::Result::StoreFailed: return NSF_ERR_DB_WRITE;
    }
    return NSF_ERR_INTERNAL;
}

// Splits a network path into server ("" for local) and database file.
void S_SplitNetPath(const std::string& netPath, std::string& server, std::string& file) {
    // Only the first separator counts: "srv!!mail/a.nsf" gives server "srv" and file "mail/a.nsf",
    // and "a.nsf" alone gives an empty server.
    size_t at = netPath.find(kNetPathSeparator);
    if (at == std::string::npos) {
        server.clear();
        file = netPath;
    } else {
        server = netPath.substr(0, at);
        file = netPath.substr(at + std::strlen(kNetPathSeparator));
    }
}

std::string S_FileOfNetPath(const char* netPath) {
    std::string server, file;
    S_SplitNetPath(netPath ? netPath : "", server, file);
    return notes::DatabaseFile(server, file);
}

// Every reason for failing to open becomes the same code, and db is to be used only when the
// result is 0. S_OpenEntry does the same for a catalog entry, from its server and file names
// rather than its netPath.
int S_OpenNetPath(const char* netPath, std::unique_ptr<notes::Database>& db) {
    std::string file = S_FileOfNetPath(netPath);
    if (file.empty()) return NSF_ERR_DB_NOT_OPENED;
    return notes::Database::Open(file, db) == notes::Result::Ok ? 0 : NSF_ERR_DB_NOT_OPENED;
}

int S_OpenEntry(const AttachmentDbEntry* entry, std::unique_ptr<notes::Database>& db) {
    std::string file = notes::DatabaseFile(entry->serverName, entry->fileName);
    if (file.empty()) return NSF_ERR_DB_NOT_OPENED;
    return notes::Database::Open(file, db) == notes::Result::Ok ? 0 : NSF_ERR_DB_NOT_OPENED;
}

// A note id text: decimal digits only, a positive 32-bit number.
bool S_ParseNoteId(const char* text, int32_t* id) {
    if (!text || !*text) return false;
    long long value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        // Testing after each digit keeps the value small enough that the next multiplication by
        // ten cannot overflow, however long the text is.
        if (value > INT32_MAX) return false;
    }
    if (value <= 0) return false;
    *id = static_cast<int32_t>(value);
    return true;
}

// The first entry of the list whose database id equals the text exactly.
AttachmentDbEntry* S_FindEntry(AttachmentDbList* list, const char* dbmsId) {
    if (!list || !list->entries || !dbmsId) return nullptr;
    for (HlLstElt* node = list->entries->head; node; node = node->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        // The comparison stops at the size of the field, so a field without a terminator is not
        // read past its end. The length test then refuses a text too long to fit the field with
        // its terminator, which could otherwise match on its first bytes alone.
        if (entry && std::strncmp(entry->dbmsId, dbmsId, sizeof entry->dbmsId) == 0 &&
            std::strlen(dbmsId) < sizeof entry->dbmsId)
            return entry;
    }
    return nullptr;
}

bool S_HasRoom(const AttachmentDbEntry* entry, notes::Database& db, int64_t bytes) {
    // A sizeBytes of 0 means no limit. With a limit of 1000 and 900 bytes of attachments stored, a
    // file of 100 still fits and one of 101 does not. Only attachment bytes count, not the size of
    // the database file.
    return entry->sizeBytes == 0 || db.AttachmentBytes() + bytes <= static_cast<int64_t>(entry->sizeBytes);
}

// Cuts a text that is too long to size - 1 characters and still ends it with a terminator, so size
// must be at least 1.
void S_CopyText(char* out, size_t size, const std::string& text) { std::snprintf(out, size, "%s", text.c_str()); }

// Builds a list that owns its strings. Null means that memory ran out, while an empty vector gives
// an empty list.
HlLst* S_TextList(const std::vector<std::string>& texts) {
    HlLst* list = HlLstCreate();
    if (!list) return nullptr;
    // Set before anything is added, so that destroying a half-built list also frees the copies
    // already in it.
    HlLstSetDestroyFunc(list, std::free);
    for (const auto& text : texts) {
        char* copy = strdup(text.c_str());
        if (!copy || !HlLstAdd(list, copy)) {
            // A copy that was not added does not belong to the list and must be freed separately;
            // free accepts the null left by a failed strdup.
            std::free(copy);
            return HlLstDestroy(list);
        }
    }
    return list;
}

std::string S_Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two lower-case digits for each byte, so 10 becomes "0a". The buffer of three holds them
        // and the terminator.
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// The data directory's ID file "user.id": "UserName=<canonical name>" and
// "PasswordSHA256=<hex digest of the password>" lines; both optional.
std::string S_IdValue(const char* key) {
    std::vector<std::string> lines;
    if (!os::ReadLines(os::JoinPath(notes::DataRoot(), "user.id"), lines)) return {};
    // The equals sign is part of the prefix, so a key does not match a longer key that begins with
    // it. The first matching line wins, and a missing file and a missing key both give an empty
    // text.
    std::string prefix = std::string(key) + "=";
    for (const auto& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
    }
    return {};
}

// Begins the write transaction of a database that must take `bytes` more: false, with nothing
// held, when it has no room. The room is measured inside the transaction, so simultaneous
// writers cannot together overfill the database. *rc is set when the transaction cannot begin.
bool S_BeginWithRoom(const AttachmentDbEntry* entry, notes::Database& db, int64_t bytes, int* rc) {
    // There are three outcomes: true leaves the transaction open for the caller to finish, false
    // with *rc untouched means no room, and false with *rc set means a failed begin. The caller
    // must set *rc to 0 beforehand to tell the last two apart.
    if (db.Begin() != notes::Result::Ok) {
        *rc = NSF_ERR_DB_WRITE;
        return false;
    }
    if (S_HasRoom(entry, db, bytes)) return true;
    db.Rollback();
    return false;
}

// Stores the file of the record in the entry's database inside the transaction the caller
// began; 0 and the new note id, or a code.
int S_StoreInEntry(NsfAttachmentRecord* record, AttachmentDbEntry* entry, notes::Database& db, int fd,
                   bool handedOver) {
    int32_t noteId = 0;
    notes::Items items = {{"Form", kAttachmentForm},
                          {"AttachmentKey", record->attachmentKey},
                          {"FileName", record->fileName},
                          {"FileSize", record->fileSizeText},
                          {"WorkCategory", record->workCategory}};
    // The note comes first because the file is attached to its id. The rollback below removes the
    // note again if attaching fails, so no attachment note is left without its file.
    notes::Result r = db.CreateNote(items, &noteId);
    // A negative fd means that the file is read from the record's path. Otherwise handedOver
    // chooses which of the two descriptor calls receives it.
    if (r == notes::Result::Ok)
        r = fd < 0       ? db.AttachFile(noteId, record->fileName, record->filePath)
            : handedOver ? db.AttachHandedFd(noteId, record->fileName, fd)
                         : db.AttachFd(noteId, record->fileName, fd);
    if (r != notes::Result::Ok) {
        db.Rollback();
        return S_FromResult(r);
    }
    if (db.Commit() != notes::Result::Ok) return NSF_ERR_DB_WRITE;
    // The record is changed only after the commit, so on failure it still holds the ids it had
    // before the call.
    record->noteId = noteId;
    S_CopyText(record->dbmsId, sizeof record->dbmsId, entry->dbmsId);
    return 0;
}

// Opens the database of a catalog id and parses the note id, for retrieve and delete.
int S_OpenNote(const char* dbmsId, const char* noteIdText, AttachmentDbList* list,
               std::unique_ptr<notes::Database>& db, int32_t* noteId) {
    // The checks run from cheap to costly, and their order decides the code when several things
    // are wrong: an unknown database is reported before a bad note id, and both before the file is
    // opened.
    if (!dbmsId || !noteIdText) return NSF_ERR_BAD_ARGUMENT;
    AttachmentDbEntry* entry = S_FindEntry(list, dbmsId);
    if (!entry) return NSF_ERR_UNKNOWN_DATABASE;
    if (!S_ParseNoteId(noteIdText, noteId)) return NSF_ERR_BAD_NOTE_ID;
    if (int rc = S_OpenEntry(entry, db)) return rc;
    return db->NoteExists(*noteId) ? 0 : NSF_ERR_NOTE_NOT_FOUND;
}

// Deletes one note in a transaction of its own, so the caller must not have one open on this
// database. A missing note gets its own code and the other failures count as write errors.
int S_DeleteNote(notes::Database& db, int32_t noteId) {
    if (db.Begin() != notes::Result::Ok) return NSF_ERR_DB_WRITE;
    notes::Result r = db.DeleteNote(noteId);
    if (r != notes::Result::Ok) {
        db.Rollback();
        return r == notes::Result::NotFound ? NSF_ERR_NOTE_NOT_FOUND : NSF_ERR_DB_WRITE;
    }
    return db.Commit() == notes::Result::Ok ? 0 : NSF_ERR_DB_WRITE;
}

int S_Extract(notes::Database& db, int32_t noteId, const char* target, int fd,
              const notes::ExtractProgress& progress = {}) {
    // A descriptor of 0 or more takes precedence, and target is then unused and may be null. With
    // a negative fd, target must be a path.
    notes::Result r = fd >= 0 ? db.ExtractFileToFd(noteId, "", fd, progress) : db.ExtractFile(noteId, "", target);
    if (r == notes::Result::NotFound) return NSF_ERR_NO_ATTACHMENT;
    return S_FromResult(r);
}

}  // namespace

namespace nsfstore {

void SetFault(const char* operation, int code) {
    std::lock_guard<std::mutex> guard(g_stateLock);
    if (code == 0) {
        g_faults.erase(operation);
    } else {
        g_faults[operation] = code;
    }
}

void SetFaultAfter(const char* operation, int code, int after) {
    // SetFault takes and releases the lock itself, so it has to run before the guard below is
    // taken; the other way round the thread would block on its own lock.
    SetFault(operation, code);
    std::lock_guard<std::mutex> guard(g_stateLock);
    if (after > 0 && code != 0) g_faultSkips[operation] = after;
    else g_faultSkips.erase(operation);
}

void ClearFaults() {
    std::lock_guard<std::mutex> guard(g_stateLock);
    g_faults.clear();
    g_faultSkips.clear();
}

}  // namespace nsfstore

extern "C" {

// Returns 1 for success and 0 for failure, the reverse of the operations that return an NSF_ERR
// code. The calling thread is made ready too, so it needs no NSFSTORE_InitThread.
int NSFSTORE_Init(const char* userId) {
    S_FaultFromEnvironment();
    if (S_HasFault("Init") || !os::IsDirectory(notes::DataRoot())) return 0;
    {
        std::lock_guard<std::mutex> guard(g_stateLock);
        g_userId = userId ? userId : "";
    }
    g_ready = true;
    t_threadReady = true;
    return 1;
}

void NSFSTORE_Terminate(void) {
    // Clearing the shared flag stops the other threads as well, because S_Enter tests it before
    // the thread's own flag. Only the calling thread's own flag can be cleared from here.
    g_ready = false;
    t_threadReady = false;
}

int NSFSTORE_InitThread(void) {
    if (S_HasFault("InitThread") || !g_ready) return 0;
    t_threadReady = true;
    return 1;
}

void NSFSTORE_TermThread(void) { t_threadReady = false; }

int NSFSTORE_SetPassword(const char* password) {
    // A null or empty password is refused and the one set earlier stays in place.
    if (!password || !*password) return 0;
    std::lock_guard<std::mutex> guard(g_stateLock);
    g_password = password;
    return 1;
}

// The name in the ID file wins, and only without one is it formed from the id given to
// NSFSTORE_Init: "jdoe" gives "CN=jdoe". The buffer must hold 264 bytes.
void NSFSTORE_GetUserName(char* buffer) {
    if (!buffer) return;
    std::string name = S_IdValue("UserName");
    if (name.empty()) {
        std::lock_guard<std::mutex> guard(g_stateLock);
        name = "CN=" + g_userId;
    }
    S_CopyText(buffer, 264, name);
}

int NSFSTORE_OpenDB(const char* netPath) {
    if (S_Enter("OpenDB")) return 0;
    std::unique_ptr<notes::Database> db;
    if (S_OpenNetPath(netPath, db)) return 0;
    std::string expected = S_IdValue("PasswordSHA256");
    if (expected.empty()) return 1;
    // The password is copied under the lock and hashed after its release, so other threads do not
    // wait for the digest.
    std::string password;
    {
        std::lock_guard<std::mutex> guard(g_stateLock);
        password = g_password;
    }
    // The texts are compared exactly and the computed digest is in lower case, so a digest written
    // in capitals in the ID file does not match.
    return S_Sha256Hex(password) == expected ? 1 : 0;
}

// Stores the file (the open descriptor, else the record's path) in the first database with room.
static int S_AddAttachment(const char* operation, NsfAttachmentRecord* record, int fd, AttachmentDbList* list,
                           bool handedOver = false) {
    if (int rc = S_Enter(operation)) return rc;
    if (!record || !list) return NSF_ERR_BAD_ARGUMENT;
    if (!list->entries || list->count <= 0 || HlLstGetCount(list->entries) == 0) return NSF_ERR_NO_DATABASES;
    struct stat info {};
    // The size is needed before a database is chosen, because the room test depends on it. A
    // failed fstat becomes -1 and is reported as a read error before any database is opened.
    long long size = fd >= 0 ? (::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : -1)
                             : os::FileSize(record->filePath);
    if (size < 0) return NSF_ERR_FILE_READ;
    // Remembers why entries were passed over. It changes to "not opened" at the first entry that
    // cannot be opened and stays so: if the first database does not open and the second is full,
    // the caller gets NSF_ERR_DB_NOT_OPENED.
    int failure = NSF_ERR_NO_ROOM;
    for (HlLstElt* node = list->entries->head; node; node = node->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        std::unique_ptr<notes::Database> db;
        if (!entry || S_OpenEntry(entry, db)) {
            failure = NSF_ERR_DB_NOT_OPENED;
            continue;
        }
        int rc = 0;
        if (!S_BeginWithRoom(entry, *db, size, &rc)) {
            // Lack of room moves on to the next database, but a transaction that cannot begin ends
            // the search.
            if (rc) return rc;
            continue;
        }
        // The first database with room is final: if storing fails there, its code is returned and
        // later entries are not tried.
        return S_StoreInEntry(record, entry, *db, fd, handedOver);
    }
    return failure;
}

static int S_RetrieveAttachment(const char* operation, const char* dbmsId, const char* noteId, const char* targetPath,
                                int fd, AttachmentDbList* list, const notes::ExtractProgress& progress = {}) {
    if (int rc = S_Enter(operation)) return rc;
    if (!targetPath && fd < 0) return NSF_ERR_BAD_ARGUMENT;
    std::unique_ptr<notes::Database> db;
    int32_t id = 0;
    if (int rc = S_OpenNote(dbmsId, noteId, list, db, &id)) return rc;
    return S_Extract(*db, id, targetPath, fd, progress);
}

int NSFSTORE_AddAttachment(NsfAttachmentRecord* record, AttachmentDbList* list) {
    return S_AddAttachment("AddAttachment", record, -1, list);
}

int NSFSTORE_AddAttachmentFd(NsfAttachmentRecord* record, int fd, AttachmentDbList* list) {
    // A negative descriptor is refused here because S_AddAttachment would take it as the sign to
    // read from the record's path instead.
    if (fd < 0) return NSF_ERR_BAD_ARGUMENT;
    return S_AddAttachment("AddAttachment", record, fd, list);
}

int NSFSTORE_AddAttachmentHandedFd(NsfAttachmentRecord* record, int fd, AttachmentDbList* list) {
    if (fd < 0) return NSF_ERR_BAD_ARGUMENT;
    return S_AddAttachment("AddAttachment", record, fd, list, true);
}

int NSFSTORE_RetrieveAttachment(const char* dbmsId, const char* noteId, const char* targetPath,
                                AttachmentDbList* list) {
    return S_RetrieveAttachment("RetrieveAttachment", dbmsId, noteId, targetPath, -1, list);
}

int NSFSTORE_RetrieveAttachmentFd(const char* dbmsId, const char* noteId, int fd, AttachmentDbList* list) {
    if (fd < 0) return NSF_ERR_BAD_ARGUMENT;
    return S_RetrieveAttachment("RetrieveAttachment", dbmsId, noteId, nullptr, fd, list);
}

int NSFSTORE_RetrieveAttachmentFdProgress(const char* dbmsId, const char* noteId, int fd, AttachmentDbList* list,
                                          NsfRetrieveProgress progress, void* context) {
    if (fd < 0) return NSF_ERR_BAD_ARGUMENT;
    notes::ExtractProgress hear;
    if (progress) {
        // The two conventions are opposite: the caller's function returns 0 to go on, while the
        // extraction expects true for that. The order of arguments changes as well. Without a
        // function, hear stays empty.
        hear = [progress, context](int64_t size, int64_t written) { return progress(context, size, written) == 0; };
    }
    return S_RetrieveAttachment("RetrieveAttachment", dbmsId, noteId, nullptr, fd, list, hear);
}

// On success the content is in one of two places. If *ownFd is 0 or more, it is an open descriptor
// that the caller must close, and nothing was written to fd. If it is -1, the content was
// extracted into fd.
int NSFSTORE_RetrieveAttachmentOrOwnFile(const char* dbmsId, const char* noteId, int fd, AttachmentDbList* list,
                                         NsfRetrieveProgress progress, void* context, int* ownFd) {
    if (!ownFd) return NSF_ERR_BAD_ARGUMENT;
    *ownFd = -1;
    if (fd < 0) return NSF_ERR_BAD_ARGUMENT;
    if (int rc = S_Enter("RetrieveAttachment")) return rc;
    std::unique_ptr<notes::Database> db;
    int32_t id = 0;
    if (int rc = S_OpenNote(dbmsId, noteId, list, db, &id)) return rc;
    int64_t size = 0;
    notes::Result r = db->OpenOwnAttachment(id, ownFd, &size);
    if (r == notes::Result::NotFound) return NSF_ERR_NO_ATTACHMENT;
    if (r != notes::Result::Ok) return S_FromResult(r);
    if (*ownFd >= 0) {
        // No bytes are copied on this path, so progress is reported once as complete. If the
        // caller's function objects, the descriptor is closed and reset, so that nothing is left
        // for the caller to close.
        if (progress && progress(context, size, size) != 0) {
            ::close(*ownFd);
            *ownFd = -1;
            return NSF_ERR_FILE_WRITE;
        }
        return 0;
    }
    notes::ExtractProgress hear;
    if (progress) hear = [progress, context](int64_t total, int64_t written) { return progress(context, total, written) == 0; };
    return S_Extract(*db, id, nullptr, fd, hear);
}

int NSFSTORE_DeleteAttachment(const char* dbmsId, const char* noteId, AttachmentDbList* list) {
    if (int rc = S_Enter("DeleteAttachment")) return rc;
    std::unique_ptr<notes::Database> db;
    int32_t id = 0;
    if (int rc = S_OpenNote(dbmsId, noteId, list, db, &id)) return rc;
    return S_DeleteNote(*db, id);
}

// The copy of one attachment, with the run's entry in the same transaction when `run` is given.
struct RunEntry {
    // The three pointers are borrowed from the caller and need to stay valid only during the copy.
    // S_CopyAttachment refuses a run in which one of them is null.
    const char* kind;
    const char* identifier;
    const char* line;
};

// Leaves the source note in place and writes a second one to the first database with room. The
// record names the source on entry and the copy on successful return, so a caller who still needs
// the source must save dbPath and noteId first.
static int S_CopyAttachment(NsfAttachmentRecord* record, AttachmentDbList* list, const RunEntry* run) {
    if (int rc = S_Enter("CopyAttachmentToNewDB")) return rc;
    if (!record || !list) return NSF_ERR_BAD_ARGUMENT;
    if (run && (!run->kind || !run->identifier || !run->line)) return NSF_ERR_BAD_ARGUMENT;
    if (!list->entries || list->count <= 0 || HlLstGetCount(list->entries) == 0) return NSF_ERR_NO_DATABASES;
    std::unique_ptr<notes::Database> source;
    if (int rc = S_OpenNetPath(record->dbPath, source)) return rc;
    if (!source->NoteExists(record->noteId)) return NSF_ERR_NOTE_NOT_FOUND;
    int failure = NSF_ERR_NO_ROOM;
    for (HlLstElt* node = list->entries->head; node; node = node->next) {
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        std::unique_ptr<notes::Database> target;
        if (!entry || S_OpenEntry(entry, target)) {
            failure = NSF_ERR_DB_NOT_OPENED;
            continue;
        }
        int rc = 0;
        // The room is measured by the size in the record and not by the source note. A negative
        // size counts as 0.
        if (!S_BeginWithRoom(entry, *target, record->fileSize > 0 ? record->fileSize : 0, &rc)) {
            if (rc) return rc;
            continue;
        }
        int32_t newId = 0, entryId = 0;
        notes::Result r = source->CopyNoteTo(record->noteId, *target, &newId);
        // The entry joins the copy's transaction, so after an interruption there is either a copy
        // with its entry or neither. newId is known only after the copy, which fixes the order.
        if (r == notes::Result::Ok && run)
            r = target->CreateNote({{"Form", kRunEntryForm}, {"Kind", run->kind}, {"Identifier", run->identifier},
                                    {"CopyNoteId", std::to_string(newId)}, {"Line", run->line}},
                                   &entryId);
        if (r != notes::Result::Ok) {
            target->Rollback();
            return S_FromResult(r);
        }
        if (target->Commit() != notes::Result::Ok) return NSF_ERR_DB_WRITE;
        record->noteId = newId;
        // The entry's netPath is taken as it stands, so it must be filled in before the call;
        // NSFSTORE_WriteNetPath builds it from the server and file names.
        S_CopyText(record->dbPath, sizeof record->dbPath, entry->netPath);
        return 0;
    }
    return failure;
}

int NSFSTORE_CopyAttachmentToNewDB(NsfAttachmentRecord* record, long sizeHint, AttachmentDbList* list) {
    (void)sizeHint;  // the room test uses the record's own file size
    return S_CopyAttachment(record, list, nullptr);
}

int NSFSTORE_CopyAttachmentForRun(NsfAttachmentRecord* record, long sizeHint, AttachmentDbList* list, const char* kind,
                                  const char* identifier, const char* line) {
    (void)sizeHint;
    RunEntry run{kind, identifier, line};
    return S_CopyAttachment(record, list, &run);
}

// The run's entries of the database whose copies are still there, as (entry, copy, line).
static std::vector<std::tuple<int32_t, int32_t, std::string>> S_RunEntries(notes::Database& db, const char* kind,
                                                                         const char* identifier) {
    std::vector<std::tuple<int32_t, int32_t, std::string>> found;
    for (int32_t id : db.NoteIds(kRunEntryForm)) {
        if (db.GetItem(id, "Kind").value_or("") != kind || db.GetItem(id, "Identifier").value_or("") != identifier)
            continue;
        long copy = std::strtol(db.GetItem(id, "CopyNoteId").value_or("0").c_str(), nullptr, 10);
        // A copy id of 0 marks an entry that made no copy, as NSFSTORE_DeleteAttchtForRun writes,
        // and is kept. An entry with a positive id is dropped when that note no longer exists.
        if (copy < 0 || copy > INT32_MAX || (copy > 0 && !db.NoteExists(static_cast<int32_t>(copy)))) continue;
        found.emplace_back(id, static_cast<int32_t>(copy), db.GetItem(id, "Line").value_or(""));
    }
    return found;
}

int NSFSTORE_RetrieveRunEntries(const char* netPath, const char* kind, const char* identifier, NsfRunEntryFn each,
                                void* context) {
    if (!kind || !identifier || !each || S_Enter("RetrieveRunEntries")) return -1;
    std::unique_ptr<notes::Database> db;
    if (S_OpenNetPath(netPath, db)) return -1;
    // The entries are collected before the first callback, so the walk does not depend on what the
    // callback does to the database. The result is their number, possibly 0, or -1 on failure.
    auto entries = S_RunEntries(*db, kind, identifier);
    for (const auto& [entry, copy, line] : entries) each(context, copy, line.c_str());
    return static_cast<int>(entries.size());
}

int NSFSTORE_DeleteRunEntries(const char* netPath, const char* kind, const char* identifier, NsfRunEntryFn each,
                              void* context) {
    if (int rc = S_Enter("DeleteRunEntries")) return rc;
    if (!kind || !identifier || !each) return NSF_ERR_BAD_ARGUMENT;
    std::unique_ptr<notes::Database> db;
    if (int rc = S_OpenNetPath(netPath, db)) return rc;
    std::vector<int32_t> doomed;
    for (int32_t id : db->NoteIds(kRunEntryForm)) {
        if (db->GetItem(id, "Kind").value_or("") != kind || db->GetItem(id, "Identifier").value_or("") != identifier)
            continue;
        long copy = std::strtol(db->GetItem(id, "CopyNoteId").value_or("0").c_str(), nullptr, 10);
        // The callback decides: nonzero marks the entry for deletion and 0 keeps it. Unlike
        // NSFSTORE_RetrieveRunEntries, this also offers entries whose copy is gone, so that they
        // can be removed too.
        if (each(context, static_cast<int32_t>(copy), db->GetItem(id, "Line").value_or("").c_str())) doomed.push_back(id);
    }
    if (doomed.empty()) return 0;
    if (db->Begin() != notes::Result::Ok) return NSF_ERR_DB_WRITE;
    // The marked entries go together or not at all. The callbacks have already run by then, so
    // after an error the caller must expect the entries it agreed to delete to be still there.
    for (int32_t id : doomed) {
        if (db->DeleteNote(id) != notes::Result::Ok) {
            db->Rollback();
            return NSF_ERR_DB_WRITE;
        }
    }
    return db->Commit() == notes::Result::Ok ? 0 : NSF_ERR_DB_WRITE;
}

int NSFSTORE_DeleteAttchtGivenPath(const char* dbPath, const char* noteId) {
    if (int rc = S_Enter("DeleteAttchtGivenPath")) return rc;
    int32_t id = 0;
    if (!S_ParseNoteId(noteId, &id)) return NSF_ERR_BAD_NOTE_ID;
    std::unique_ptr<notes::Database> db;
    if (int rc = S_OpenNetPath(dbPath, db)) return rc;
    return S_DeleteNote(*db, id);
}

// Deletes a note and records that in the same database and transaction, so the entry exists
// exactly when the deletion took effect. It shares its fault name with
// NSFSTORE_DeleteAttchtGivenPath, so one set fault covers both.
int NSFSTORE_DeleteAttchtForRun(const char* dbPath, const char* noteId, const char* kind, const char* identifier,
                                const char* line) {
    if (int rc = S_Enter("DeleteAttchtGivenPath")) return rc;
    if (!kind || !identifier || !line) return NSF_ERR_BAD_ARGUMENT;
    int32_t id = 0;
    if (!S_ParseNoteId(noteId, &id)) return NSF_ERR_BAD_NOTE_ID;
    std::unique_ptr<notes::Database> db;
    if (int rc = S_OpenNetPath(dbPath, db)) return rc;
    if (db->Begin() != notes::Result::Ok) return NSF_ERR_DB_WRITE;
    int32_t entryId = 0;
    notes::Result r = db->DeleteNote(id);
    if (r == notes::Result::Ok)
        r = db->CreateNote({{"Form", kRunEntryForm}, {"Kind", kind}, {"Identifier", identifier}, {"CopyNoteId", "0"},
                            {"Line", line}},
                           &entryId);
    if (r != notes::Result::Ok) {
        db->Rollback();
        return r == notes::Result::NotFound ? NSF_ERR_NOTE_NOT_FOUND : NSF_ERR_DB_WRITE;
    }
    return db->Commit() == notes::Result::Ok ? 0 : NSF_ERR_DB_WRITE;
}

int NSFSTORE_RetrieveAttchtGivenPath(const char* netPath, const char* noteId, const char* fileName) {
    if (int rc = S_Enter("RetrieveAttchtGivenPath")) return rc;
    if (!fileName) return NSF_ERR_BAD_ARGUMENT;
    int32_t id = 0;
    if (!S_ParseNoteId(noteId, &id)) return NSF_ERR_BAD_NOTE_ID;
    std::unique_ptr<notes::Database> db;
    if (int rc = S_OpenNetPath(netPath, db)) return rc;
    if (!db->NoteExists(id)) return NSF_ERR_NOTE_NOT_FOUND;
    return S_Extract(*db, id, fileName, -1);
}

int NSFSTORE_AddLogToDB(ArchiveLogInfo* log, AttachmentDbEntry* entry) {
    if (int rc = S_Enter("AddLogToDB")) return rc;
    if (!log || !entry) return NSF_ERR_BAD_ARGUMENT;
    std::unique_ptr<notes::Database> db;
    if (int rc = S_OpenEntry(entry, db)) return rc;
    // The names are joined with line breaks into one item, so "a.nsf" and "b.nsf" become two
    // lines. A missing list gives an empty item.
    std::string names;
    if (log->dbNames) {
        for (HlLstElt* node = log->dbNames->head; node; node = node->next) {
            if (!names.empty()) names += '\n';
            names += static_cast<const char*>(node->data);
        }
    }
    if (db->Begin() != notes::Result::Ok) return NSF_ERR_DB_WRITE;
    int32_t noteId = 0;
    notes::Items items = {{"Form", kLogForm}, {"Identifier", log->identifier}, {"DatabaseNames", names}};
    notes::Result r = db->CreateNote(items, &noteId);
    if (r == notes::Result::Ok) r = db->AttachFile(noteId, os::BaseName(log->logPath), log->logPath);
    if (r != notes::Result::Ok) {
        db->Rollback();
        return S_FromResult(r);
    }
    return db->Commit() == notes::Result::Ok ? 0 : NSF_ERR_DB_WRITE;
}

int NSFSTORE_RetrieveLogFromDB(ArchiveLogInfo* log, const char* netPath) {
    if (!log) return NSF_ERR_BAD_ARGUMENT;
    // Cleared before the first check that can fail, so an old id does not survive an error.
    log->logNoteId = 0;
    if (int rc = S_Enter("RetrieveLogFromDB")) return rc;
    std::unique_ptr<notes::Database> db;
    if (int rc = S_OpenNetPath(netPath, db)) return rc;
    for (int32_t id : db->NoteIds(kLogForm)) {
        // The loop does not stop at a match, so of several logs with this identifier the last one
        // listed is returned. NSFSTORE_RetrieveLogIdsFromDB gives them all, up to its limit.
        if (db->GetItem(id, "Identifier").value_or("") == log->identifier) log->logNoteId = id;
    }
    return log->logNoteId ? 0 : NSF_ERR_NOTE_NOT_FOUND;
}

// Failure and "no such log" both return 0. A result equal to maxIds may mean that further logs
// were left out.
int NSFSTORE_RetrieveLogIdsFromDB(const char* identifier, const char* netPath, int32_t* ids, int maxIds) {
    if (!identifier || (!ids && maxIds > 0) || S_Enter("RetrieveLogFromDB")) return 0;
    std::unique_ptr<notes::Database> db;
    if (S_OpenNetPath(netPath, db)) return 0;
    int count = 0;
    for (int32_t id : db->NoteIds(kLogForm)) {
        if (count >= maxIds) break;
        if (db->GetItem(id, "Identifier").value_or("") == identifier) ids[count++] = id;
    }
    return count;
}

int NSFSTORE_MarkLogsRestored(const char* identifier, const char* netPath, const int32_t* ids, int count) {
    if (int rc = S_Enter("MarkLogsRestored")) return rc;
    if (!identifier || (!ids && count > 0) || count < 0) return NSF_ERR_BAD_ARGUMENT;
    std::unique_ptr<notes::Database> db;
    if (int rc = S_OpenNetPath(netPath, db)) return rc;
    std::string list;
    // Ids 12 and 15 are stored as "12", a line break and "15", the form that
    // NSFSTORE_RetrieveRestoredLogIds takes apart. Each call adds a new mark note and leaves
    // earlier ones unchanged.
    for (int i = 0; i < count; ++i) list += (i ? "\n" : "") + std::to_string(ids[i]);
    int32_t noteId = 0;
    notes::Items items = {{"Form", kRestoreMarkForm}, {"Identifier", identifier}, {"LogNoteIds", list}};
    return db->CreateNote(items, &noteId) == notes::Result::Ok ? 0 : NSF_ERR_DB_WRITE;
}

int NSFSTORE_RetrieveRestoredLogIds(const char* identifier, const char* netPath, int32_t* ids, int maxIds) {
    if (!identifier || (!ids && maxIds > 0) || S_Enter("RetrieveRestoredLogIds")) return 0;
    std::unique_ptr<notes::Database> db;
    if (S_OpenNetPath(netPath, db)) return 0;
    int count = 0;
    for (int32_t mark : db->NoteIds(kRestoreMarkForm)) {
        if (db->GetItem(mark, "Identifier").value_or("") != identifier) continue;
        std::string list = db->GetItem(mark, "LogNoteIds").value_or("");
        // For "12", a line break and "15", the first pass ends at 2 and yields 12, and the next
        // starts at 3 and yields 15. The position then becomes 6, past the length of 5, which ends
        // the loop. An id found in several marks is returned several times.
        for (size_t at = 0; at < list.size() && count < maxIds;) {
            size_t end = list.find('\n', at);
            if (end == std::string::npos) end = list.size();
            long id = std::strtol(list.substr(at, end - at).c_str(), nullptr, 10);
            if (id > 0 && id <= INT32_MAX) ids[count++] = static_cast<int32_t>(id);
            at = end + 1;
        }
    }
    return count;
}

HlLst* NSFSTORE_GetListOfNoteIDs(AttachmentDbEntry* entry, AttachmentDbList* list) {
    (void)list;
    if (S_Enter("GetListOfNoteIDs") || !entry) return nullptr;
    std::unique_ptr<notes::Database> db;
    if (S_OpenEntry(entry, db)) return nullptr;
    std::vector<std::string> ids;
    // The ids are returned as decimal texts, the form that retrieve and delete accept. The caller
    // owns the list, and null means failure while an empty list means no attachments.
    for (int32_t id : db->NoteIds(kAttachmentForm)) ids.push_back(std::to_string(id));
    return S_TextList(ids);
}

int NSFSTORE_DeleteListOfNotes(AttachmentDbEntry* entry, AttachmentDbList* list, HlLst* noteIds) {
    (void)list;
    if (int rc = S_Enter("DeleteListOfNotes")) return rc;
    if (!entry || !noteIds) return NSF_ERR_BAD_ARGUMENT;
    std::unique_ptr<notes::Database> db;
    if (int rc = S_OpenEntry(entry, db)) return rc;
    int result = 0;
    for (HlLstElt* node = noteIds->head; node; node = node->next) {
        int32_t id = 0;
        std::memcpy(&id, node->data, sizeof id);
        // Each note has its own transaction, so a failure neither stops the loop nor undoes
        // earlier deletions. The result is the code of the last failure, or 0 if there was none.
        if (int rc = S_DeleteNote(*db, id)) result = rc;
    }
    return result;
}

void NSFSTORE_WriteNetPath(AttachmentDbEntry* entry) {
    if (!entry) return;
    // Server "srv" and file "a.nsf" give "srv!!a.nsf". A local file gets no separator, so its net
    // path is just the file name. NSFSTORE_ParseNetPath does the reverse.
    if (entry->serverName[0] == '\0') {
        std::snprintf(entry->netPath, sizeof entry->netPath, "%s", entry->fileName);
    } else {
        std::snprintf(entry->netPath, sizeof entry->netPath, "%s%s%s", entry->serverName, kNetPathSeparator,
                      entry->fileName);
    }
}

void NSFSTORE_ParseNetPath(AttachmentDbEntry* entry) {
    if (!entry) return;
    std::string server, file;
    // strnlen limits the read to the field, so a netPath that fills it without a terminator is not
    // read beyond its end.
    S_SplitNetPath(std::string(entry->netPath, strnlen(entry->netPath, sizeof entry->netPath)), server, file);
    S_CopyText(entry->serverName, sizeof entry->serverName, server);
    S_CopyText(entry->fileName, sizeof entry->fileName, file);
}

HlLst* NSFSTORE_GetServerListings(int flags) {
    (void)flags;
    if (!g_ready) return nullptr;
    return S_TextList(notes::ListServers());
}

HlLst* NSFSTORE_GetDBsInDirectory(const char* server, const char* path) {
    // The fault is read directly and not through S_Enter, so any set code, kKill included, only
    // makes this return null. The thread's own flag is not asked for either.
    if (!g_ready || S_Fault("GetDBsInDirectory")) return nullptr;
    auto names = notes::ListFolder(server ? server : "", path ? path : "");
    return names ? S_TextList(*names) : nullptr;
}

char* NSFSTORE_GetDBTitle(const char* netPath) {
    std::unique_ptr<notes::Database> db;
    if (!g_ready || S_OpenNetPath(netPath, db)) return nullptr;
    // The title is a copy made by strdup, which the caller must release with free.
    return strdup(db->Title().c_str());
}

// Null means success here. Any other result is a message made by strdup, which the caller shows or
// drops and then frees.
char* NSFSTORE_CopyDB(const char* sampleNetPath, const char* newNetPath, const char* title) {
    if (!g_ready) return strdup("The Notes layer is not started.");
    std::unique_ptr<notes::Database> sample;
    if (S_OpenNetPath(sampleNetPath, sample)) return strdup("The sample database cannot be opened.");
    std::string file = S_FileOfNetPath(newNetPath);
    if (file.empty()) return strdup("The new database name is not valid.");
    std::unique_ptr<notes::Database> created;
    notes::Result r = notes::Database::Create(file, title ? title : "", created);
    if (r == notes::Result::Exists) return strdup("A database of that name exists already.");
    if (r != notes::Result::Ok) return strdup("The new database cannot be created.");
    return nullptr;
}

}  // extern "C"
