// The archive engine's shared steps: error records of the module, whole-line reading of list
// files, the run's lock, the copy of one attachment into another database and the copies a killed
// run left behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexd/archs.h"
#include "annex/annexd/archs_internal.h"
#include "platform/os/os.h"

namespace archs {

// Carries out the steps that the purge and restore runs have in common. A run locks its error file
// through LockRunFile, asks RunCopies which lines a killed run already handled, then reads its
// list with ReadLine. A restore sends each remaining line through CopyForRun, which ends in S_Copy
// and NameCopy, so the record then names the copy. ForgetRunCopies comes last, once the run's
// files account for the lines; the lock is held until the stream is closed.
void Enter(ElogRecord* rec, ElogRecord* caller, const char* function, const char* doing) {
    ElogEnter(rec, caller, "archs", function, "ARCHS", doing);
}

int Fail(ElogRecord* rec, int code, const char* text) { return ElogRaise(rec, ELOG_FAILURE, code, text); }

// The fixed "%s" format prints a percent sign inside the text as it stands, instead of reading it
// as a conversion.
void Log(int code, const char* source, const char* text) { ErrorLog(code, source, "%s", text); }

bool ReadLine(FILE* file, std::string& line) {
    for (;;) {
        line.clear();
        // An int, not a char, so that a byte 0xFF in the list is not mistaken for EOF.
        int c;
        bool ended = false;
        while ((c = std::fgetc(file)) != EOF) {
            if (c == '\n') {
                ended = true;
                break;
            }
            line += static_cast<char>(c);
        }
        // A line "\r\n" becomes empty here and is skipped like any blank one.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) return true;
        // Only a blank rest at the end of the file gives false: a last line "abc" without a
        // newline is still returned, and the next call reports the end.
        if (!ended) return false;   // blank lines name no attachment
    }
}

bool ValidIdentifier(const char* identifier) {
    if (!identifier) return false;
    size_t length = std::strlen(identifier);
    if (length == 0 || length > 8) return false;
    // The names "." and ".." hold none of the refused characters, so they need comparisons of
    // their own; "a.b" passes.
    return std::strpbrk(identifier, " \t/\\:") == nullptr && std::strcmp(identifier, ".") != 0 &&
           std::strcmp(identifier, "..") != 0;
}

void SetText(ArchiveRecord* record, int field, const std::string& value) { ARCH_SetField(record, field, value.c_str()); }

// A null field reads as "", so callers can build strings and compare without a null check of their
// own.
std::string Text(ArchiveRecord* record, int field) {
    const char* value = *ARCH_Field(record, field);
    return value ? value : "";
}

FILE* LockRunFile(const std::string& name) {
    // There is no O_TRUNC here, because emptying the file before the lock is held would wipe the
    // error records of a live run. O_CLOEXEC keeps the locked descriptor out of programs started
    // by exec, and O_NOFOLLOW refuses a symbolic link under that name.
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        ErrorLog(ARCHS_NO_FILE_WRITE, "ARCHS", "%s could not be opened: %s", name.c_str(), std::strerror(errno));
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close may change errno.
        int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            ErrorLog(ARCHS_NO_FILE_WRITE, "ARCHS", "%s is held by another run of the same identifier", name.c_str());
        else
            ErrorLog(ARCHS_NO_FILE_WRITE, "ARCHS", "%s could not be locked: %s", name.c_str(), std::strerror(error));
        return nullptr;
    }
    // A run that ended between our open and our lock renamed the file away: ours is then no longer
    // the file of that name, and emptying it would empty what it became.
    struct stat held {}, named {};
    // Example: we open inode 10, its holder renames it and ends, and our lock on inode 10
    // succeeds. The name is now missing or leads to inode 11, so the lock would guard nothing. The
    // device is compared too, as inode numbers are unique only within one file system.
    if (fstat(fd, &held) != 0 || ::stat(name.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
        held.st_dev != named.st_dev) {
        ::close(fd);
        ErrorLog(ARCHS_NO_FILE_WRITE, "ARCHS", "%s was replaced while it was being locked", name.c_str());
        return nullptr;
    }
    // Mode "w" in fdopen does not truncate, hence the separate ftruncate. From here the stream
    // owns the descriptor, and closing it gives up the lock.
    FILE* file = ftruncate(fd, 0) == 0 ? fdopen(fd, "w") : nullptr;
    if (!file) {
        ErrorLog(ARCHS_NO_FILE_WRITE, "ARCHS", "%s could not be emptied: %s", name.c_str(), std::strerror(errno));
        ::close(fd);
    }
    return file;
}

void RemoveHeld(FILE* file, const std::string& name, bool onlyEmpty) {
    struct stat held {}, named {};
    // The flush comes first so that st_size counts text still buffered; otherwise a file with
    // unsaved records could pass as empty. A failed flush or stat leaves the file in place. The
    // stream stays open for the caller to close.
    if (std::fflush(file) == 0 && fstat(fileno(file), &held) == 0 && (!onlyEmpty || held.st_size == 0) &&
        ::stat(name.c_str(), &named) == 0 && held.st_ino == named.st_ino && held.st_dev == named.st_dev)
        os::RemoveFile(name);
}

// fflush only hands the data to the system; fsync then asks for it to reach the disk. Both runs
// call this before the error file replaces their list.
bool Sync(FILE* file) { return std::fflush(file) == 0 && fsync(fileno(file)) == 0; }

namespace {

int CollectCopy(void* context, int32_t noteId, const char* line) {
    auto* found = static_cast<std::pair<CopiedLines*, const std::string*>*>(context);
    // emplace keeps the first entry of a line, so a line found in two databases stays with the one
    // listed earlier.
    found->first->emplace(line, Copied{*found->second, noteId});
    return 0;
}

int PickLine(void* context, int32_t, const char* line) {
    return static_cast<const std::set<std::string>*>(context)->count(line) ? 1 : 0;
}

template <typename Fn>
void EachDb(AttachmentDbList* dbs, Fn fn) {
    // A null list or one without entries gives no rounds at all.
    for (HlLstElt* node = dbs && dbs->entries ? dbs->entries->head : nullptr; node; node = node->next)
        fn(static_cast<AttachmentDbEntry*>(node->data));
}

}  // namespace

CopiedLines RunCopies(const char* kind, const char* identifier, AttachmentDbList* dbs) {
    CopiedLines found;
    EachDb(dbs, [&](AttachmentDbEntry* entry) {
        // The context holds a pointer to this string, so it must live until the store call
        // returns.
        std::string netPath = entry->netPath;
        std::pair<CopiedLines*, const std::string*> context{&found, &netPath};
        NSFSTORE_RetrieveRunEntries(entry->netPath, kind, identifier, CollectCopy, &context);
    });
    return found;
}

// A database that fails is logged and the loop goes on to the next.
void ForgetRunCopies(const char* kind, const char* identifier, AttachmentDbList* dbs, const std::set<std::string>& lines) {
    EachDb(dbs, [&](AttachmentDbEntry* entry) {
        // The cast only fits the void pointer; PickLine turns it back to const and just reads.
        auto* context = const_cast<std::set<std::string>*>(&lines);
        if (NSFSTORE_DeleteRunEntries(entry->netPath, kind, identifier, PickLine, context) != 0)
            ErrorLog(ARCHS_DELETE_FAILED, "ARCHS", "The run entries of %s could not be removed from %s", identifier,
                     entry->netPath);
    });
}

void NameCopy(ArchiveRecord* record, const std::string& netPath, int32_t noteId) {
    SetText(record, kDatabase, netPath);
    SetText(record, kObjectId, std::to_string(noteId));
    SetText(record, kDbmsId, "");
    // S_Copy must have read the "M" mark before this clears it.
    SetText(record, kRetired, "");
    SetText(record, kStatus, "");   // copied: a failure of an earlier run no longer holds
}

}  // namespace archs

namespace {

using archs::Text;

// Copies a value into a record field; false when it does not fit (the record is then refused,
// since a cut path or id would name another attachment).
bool Put(char* field, size_t width, const std::string& value) {
    // The equal case is refused to leave room for the terminating null: a field of 9 bytes takes
    // at most 8 characters.
    if (value.size() >= width) return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

bool FillStoreRecord(NsfAttachmentRecord* nsf, ArchiveRecord* record) {
    // Text without leading digits, such as an empty field, gives 0.
    nsf->noteId = static_cast<int32_t>(std::strtol(Text(record, archs::kObjectId).c_str(), nullptr, 10));
    nsf->fileSize = static_cast<int32_t>(std::strtol(Text(record, archs::kSize).c_str(), nullptr, 10));
    // The chain stops at the first value that does not fit, and S_Copy then fails the record
    // without calling the store.
    return Put(nsf->attachmentKey, sizeof nsf->attachmentKey, Text(record, archs::kSuspenseId)) &&
           Put(nsf->fileName, sizeof nsf->fileName, Text(record, archs::kObjectName)) &&
           Put(nsf->fileSizeText, sizeof nsf->fileSizeText, Text(record, archs::kSize)) &&
           Put(nsf->dbmsId, sizeof nsf->dbmsId, Text(record, archs::kDbmsId)) &&
           Put(nsf->dbPath, sizeof nsf->dbPath, Text(record, archs::kDatabase)) &&
           Put(nsf->workCategory, sizeof nsf->workCategory, Text(record, archs::kWorkCategory));
}

}  // namespace

namespace {

// A non-null line selects the store call that also records the run's entry; kind and identifier
// are used only then.
int S_Copy(ArchiveRecord* record, long sizeHint, AttachmentDbList* targets, const char* kind, const char* identifier,
           const std::string* line) {
    if (!record) {
        archs::Log(ARCHS_INVALID, "ARCHS", "Invalid attachment information received");
        return ARCHS_INVALID;
    }
    if (!targets) {
        archs::Log(ARCHS_INVALID, "ARCHS", "Invalid database information received");
        return ARCHS_INVALID;
    }
    auto* nsf = static_cast<NsfAttachmentRecord*>(std::calloc(1, sizeof(NsfAttachmentRecord)));
    if (!nsf) {
        archs::Log(ARCHS_NO_MEMORY, "ARCHS", "Error in allocating memory");
        return ARCHS_NO_MEMORY;
    }
    bool filled = FillStoreRecord(nsf, record);
    int rc = !filled ? ARCHS_COPY_FAILED
             : line  ? NSFSTORE_CopyAttachmentForRun(nsf, sizeHint, targets, kind, identifier, line->c_str())
                     : NSFSTORE_CopyAttachmentToNewDB(nsf, sizeHint, targets);
    if (rc != 0) {
        std::free(nsf);
        // The message reads the record, not the freed nsf, and the record still names the source
        // because NameCopy has not run.
        ErrorLog(ARCHS_COPY_FAILED, "ARCHS", "Error while copying attachment %s (note %s of %s) to new DB",
                 Text(record, archs::kObjectName).c_str(), Text(record, archs::kObjectId).c_str(),
                 Text(record, archs::kDatabase).c_str());
        return ARCHS_COPY_FAILED;
    }
    // The copy is committed in its new database before the source note may go.
    if (Text(record, archs::kRetired) == "M" &&
        NSFSTORE_DeleteAttchtGivenPath(Text(record, archs::kDatabase).c_str(), Text(record, archs::kObjectId).c_str()) != 0)
        ErrorLog(ARCHS_DELETE_FAILED, "ARCHS", "Error occurred while deleting attachment %s (note %s of %s)",
                 Text(record, archs::kObjectName).c_str(), Text(record, archs::kObjectId).c_str(),
                 Text(record, archs::kDatabase).c_str());
    // Must follow the delete above, which takes the source from the record. With source note 12
    // and copy note 40, renaming first would aim the delete at note 40, the new copy. A failed
    // delete is only logged, so the record still moves on to the copy and the result is 0.
    archs::NameCopy(record, nsf->dbPath, nsf->noteId);
    std::free(nsf);
    return 0;
}

}  // namespace

int S_CopyAttachmentToNewDB(ArchiveRecord* record, long sizeHint, AttachmentDbList* targets) {
    return S_Copy(record, sizeHint, targets, nullptr, nullptr, nullptr);
}

namespace archs {

int CopyForRun(ArchiveRecord* record, long sizeHint, AttachmentDbList* targets, const char* kind, const char* identifier,
               const std::string& line) {
    // The address of a reference is never null, so even an empty line takes the run's path.
    return S_Copy(record, sizeHint, targets, kind, identifier, &line);
}

}  // namespace archs
