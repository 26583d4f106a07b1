// The attachment store over Notes: the operation table, storing a file as a document of a data
// database with room for it, extracting it again, deleting it, and the database list built from
// host rows.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "annex/annexnotes/internal.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/kitmem.h"
#include "platform/notes/notesapi.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "wkres/appwin/cwinattdb.h"

using annexnotes::Log;

namespace {

// The operations work on one attachment record that passes from call to call. Creating fills in
// the local file's path and name; adding picks a database with room, writes the document and
// records its note id and database path. Opening, detaching and deleting find the document again
// by those two values, so they need a record that was added. Failing Notes calls are logged and
// reported as 1, and handles are closed on failure too. The database list is built separately from
// host rows, with raised failures caught at its own error record.
constexpr char kAttachmentsFolder[] = "c:\\$HLATTCH";

// Copies text into a field of `size` bytes, cut to fit (the cut is meant: fields are fixed-size),
// between graphemes.
void S_Copy(char* field, size_t size, const char* text) {
    os::Utf8CopyTo(field, size, text ? text : "");
}

// Removes trailing and then leading blanks in place.
void S_StripSpaces(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    // n is the length after trimming the end, and the extra 1 moves the terminator too: "  ab "
    // has n 4 and start 2, so 3 bytes move. All-blank text is already empty here and nothing
    // moves.
    size_t start = std::strspn(text, " ");
    if (start) std::memmove(text, text + start, n - start + 1);
}

// Closes what a store operation opened, in order, logging a failing close; false when one failed.
bool S_CloseNote(NtHandle& note) {
    // A zero handle means nothing was opened and counts as success, so callers can close
    // unconditionally. The handle is cleared even when the close fails, which keeps it from being
    // closed twice.
    if (!note) return true;
    NtStatus status = NSFNoteClose(note);
    note = 0;
    if (status != 0) Log("notes db NSFNoteClose error");
    return status == 0;
}

bool S_CloseDb(NtHandle& db) {
    if (!db) return true;
    NtStatus status = NSFDbClose(db);
    db = 0;
    if (status != 0) Log("Error closing database");
    return status == 0;
}

// Opens the record's database and document and finds its file; false after logging the step.
bool S_OpenFile(AttchDbAttachment* a, NtHandle& db, NtHandle& note, uint32_t& block) {
    // Steps that succeeded before a failure stay open; the caller closes whatever handles are not
    // zero. A handle whose open failed is set to 0 so that this cleanup skips it.
    if (NSFDbOpen(a->dbPath, &db) != 0) {
        db = 0;
        Log("notes db open error");
        return false;
    }
    if (NSFNoteOpen(db, static_cast<NtNoteId>(a->noteId), 0, &note) != 0) {
        note = 0;
        Log("error opening a note");
        return false;
    }
    if (NSFItemInfo(note, "$FILE", &block) != 0) {
        Log("notes db getting blockID error");
        return false;
    }
    return true;
}

// Writes the record's file to target; 0, or 1 after logging the failing step.
int S_Extract(AttchDbAttachment* a, const char* target, bool toFolder) {
    // Either target is a ready path, or toFolder is set and the path is built from the folder and
    // the record's file name. Every failure falls through to the two closes at the end.
    NtHandle db = 0, note = 0;
    uint32_t block = 0;
    bool ok = S_OpenFile(a, db, note, block);
    std::string path = target ? target : "";
    if (ok && toFolder) {
        // The stored file name comes from the record: it must be a plain name inside the folder.
        std::string folder = os::ResolvePath(kAttachmentsFolder);
        if (!os::IsDirectory(folder)) {
            os::MakeDirectories(os::DirName(folder));
            ::mkdir(folder.c_str(), 0700);
        }
        // The results of creating the folder are not checked above; this second look at the
        // directory decides whether it can be used.
        ok = os::IsSafeName(a->fileName, sizeof a->fileName - 1) && os::IsDirectory(folder);
        if (ok) {
            char named[sizeof a->filePath];
            int n = std::snprintf(named, sizeof named, "%s\\%s", kAttachmentsFolder, a->fileName);
            // snprintf returns the length it wanted to write, so a value of 260 or more means the
            // path was cut and is refused.
            ok = n > 0 && static_cast<size_t>(n) < sizeof named;
            if (ok) {
                // The record's path is changed before the extraction, so after a successful open
                // the caller finds the written file's location in filePath.
                S_Copy(a->filePath, sizeof a->filePath, named);
                path = named;
            }
        }
        if (!ok) Log("notes db file extract error");
    }
    if (ok && NSFNoteExtractFile(note, block, path.c_str(), nullptr) != 0) {
        Log("notes db file extract error");
        ok = false;
    }
    // The close stands before && so that it runs even when an earlier step failed. The note is
    // closed before the database it belongs to.
    ok = S_CloseNote(note) && ok;
    ok = S_CloseDb(db) && ok;
    return ok ? 0 : 1;
}

}  // namespace

int ATTCHDB_DbInit(int argc, char** argv) {
    if (NotesInitExtended(argc, argv) != 0) {
        Log("Notes initialization failed");
        return 1;
    }
    return 0;
}

int ATTCHDB_DbTerminate() {
    NotesTerm();
    return 0;
}

int ATTCHDB_UpdateAppInfo(DbcatInfo* info, int32_t tag) {
    if (!info) return 1;
    info->tag = tag;
    return 0;
}

void ATTCHDB_TerminateAppInfo(DbcatInfo** info) { DBCAT_FreeInfo(info); }

// Refusals are raised and caught in this same function, where the record is disposed of. After a
// result of 1 the caller must not use or free the record again.
int ATTCHDB_CreateAttachment(AttchDbAttachment* a, const char* filePath, const char* firstText, const char* sizeText,
                             const char* secondText) {
    TryFrame frame("ATTCHDB");
    try {
        if (!a) ERR_FailSilent();
        // A path that does not fit would name another file: refused, not cut.
        if (!filePath || std::strlen(filePath) >= sizeof a->filePath) ERR_FailSilent();
        S_Copy(a->firstText, sizeof a->firstText, firstText);
        S_Copy(a->filePath, sizeof a->filePath, filePath);
        S_Copy(a->sizeText, sizeof a->sizeText, sizeText);
        S_Copy(a->secondText, sizeof a->secondText, secondText);
        const char* slash = std::strrchr(a->filePath, '\\');
        const char* unixSlash = std::strrchr(a->filePath, '/');
        // The later of the two separators wins, so "c:\in/may.txt" gives "may.txt". With no
        // separator at all, the whole path is the file name.
        if (!slash || (unixSlash && unixSlash > slash)) slash = unixSlash;
        S_Copy(a->fileName, sizeof a->fileName, slash ? slash + 1 : a->filePath);
        return 0;
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for another frame is passed on, and the record is then left alone.
        if (!ERR_Catched(&frame, jump)) throw;
        PTR_Dispose(a);
        return 1;
    }
}

int ATTCHDB_AddAttachment(const char* key, AttchDbAttachment* a, DbcatInfo* info) {
    if (!a) return 1;
    S_Copy(a->key, sizeof a->key, key);
    // The path points into a list entry, so info has to stay alive until the copy at the end.
    const char* dbPath = DBCAT_FindFreeDataDB(a, info);
    if (!dbPath) return 1;
    NtHandle db = 0, note = 0;
    const char* failure = nullptr;
    NtNoteId id = 0;
    // The chain stops at the first failing step, and failure keeps the text to log. Only a note
    // that was updated without error is asked for its id.
    if (NSFDbOpen(dbPath, &db) != 0) {
        db = 0;
        failure = "notes db open error";
    } else if (NSFNoteCreate(db, &note) != 0) {
        note = 0;
        failure = "notes db NSFNoteCreate error";
    } else if (NSFItemSetText(note, "ATTACHMENT_KEY", a->key, 0xFFFF) != 0) {
        failure = "notes db NSFItemSetText (Key) error";
    } else if (NSFNoteAttachFile(note, "$FILE", a->filePath, a->fileName) != 0) {
        failure = "notes attachment setting error";
    } else if (NSFNoteUpdate(note, 0) != 0) {
        failure = "notes db NSFUpdate error";
    } else if (NSFNoteGetInfo(note, NT_NOTE_ID, &id) == 0) {
        a->noteId = static_cast<int32_t>(id);
    }
    if (failure) Log(failure);
    bool ok = !failure;
    ok = S_CloseNote(note) && ok;
    ok = S_CloseDb(db) && ok;
    if (!ok) return 1;
    // The path is stored only after every step and both closes succeeded. Together with noteId it
    // is what the later operations use to find the document.
    S_Copy(a->dbPath, sizeof a->dbPath, dbPath);
    return 0;
}

// Removes only the document. The record stays with the caller, who releases it through
// ATTCHDB_FreeAttachment.
int ATTCHDB_DeleteAttachment(AttchDbAttachment* a) {
    if (!a) return 1;
    NtHandle db = 0;
    if (NSFDbOpen(a->dbPath, &db) != 0) {
        Log("notes db open error");
        return 1;
    }
    bool ok = NSFNoteDelete(db, static_cast<NtNoteId>(a->noteId), 1) == 0;
    if (!ok) Log("notes data db delete error");
    ok = S_CloseDb(db) && ok;
    return ok ? 0 : 1;
}

int ATTCHDB_FreeAttachment(AttchDbAttachment* a) {
    PTR_Dispose(a);
    return 0;
}

// No target is passed because S_Extract builds the path itself and writes it back to the record.
// Detaching instead writes to the path the record already holds.
int ATTCHDB_OpenAttachment(AttchDbAttachment* a) { return a ? S_Extract(a, nullptr, true) : 1; }

int ATTCHDB_DetachAttachment(AttchDbAttachment* a) { return a ? S_Extract(a, a->filePath, false) : 1; }

int ATTCHDB_GetDocAttachmentInfo() { return 1; }

int ATTCHDB_DbIsInit(const char* application) {
    CwinAttDBInfo* info = CWIN_AppGetAttDBInfo(WMGR_GetMainWin(), application);
    // A missing info and a count of zero or less both answer 0.
    return info && info->count > 0 ? 1 : 0;
}

// There are three outcomes. A complete read returns the list, empty when rows is 0. A row that
// does not fit or cannot be added returns info as Discard left it. A failed host call frees the
// list, shows an alert and gives null or a silent failure.
DbcatInfo* ATTCHDB_CreateDbList(WFTIINSTANCE instance, int rows, ElogRecord* err) {
    TryFrame frame("ATTCHDB");
    ElogRecord rec;
    ElogEnter(&rec, err, __FILE__, "ATTCHDB_CreateDBList", "ATTCHDB",
              "Creating database list from records obtained from host");
    DbcatInfo* info = annexnotes::NewInfo();
    if (!info) return nullptr;
    // The host calls raise to this record; the failure is handled here, not passed on.
    rec.catchPoint = 1;
    int rc = 0;
    DbcatEntry* entry = nullptr;   // the entry being read, until the list owns it
    try {
        WFTIROWS rowSet = WftiGetWFInfoStruct(instance);
        for (int row = 0; row < rows; ++row) {
            entry = annexnotes::NewEntry();
            char server[1024] = "", file[1024] = "", path[512] = "";
            bool ok = entry != nullptr;
            if (ok) {
                int read = WftiGetMiscField(rowSet, "SERVER_NAME", server, 0, row, 5, &rec);
                if (read == 0) read = WftiGetMiscField(rowSet, "DATABASE_NAME", file, 0, row, 5, &rec);
                if (read != 0) {
                    PTR_Dispose(entry);
                    entry = nullptr;
                    rc = read;
                    DBCAT_FreeInfo(&info);
                    break;
                }
                S_StripSpaces(server);
                S_StripSpaces(file);
                // A name must leave room for its terminator, so 255 bytes are already too many. An
                // over-long name is refused because a cut one would point to a different server or
                // database.
                ok = std::strlen(server) < sizeof entry->server && std::strlen(file) < sizeof entry->fileName &&
                     OSPathNetConstruct(nullptr, server, file, path) == 0;
            }
            if (ok) {
                S_Copy(entry->server, sizeof entry->server, server);
                S_Copy(entry->fileName, sizeof entry->fileName, file);
                S_Copy(entry->netPath, sizeof entry->netPath, path);
            }
            if (!ok || !annexnotes::AddEntry(info, entry)) {
                PTR_Dispose(entry);
                entry = nullptr;
                annexnotes::Discard(info);
                break;
            }
            // The list owns the entry from here on. Clearing the pointer keeps the handler below
            // from disposing of it a second time.
            entry = nullptr;
        }
    } catch (const os::NonLocalJump& jump) {
        PTR_Dispose(entry);
        // Only a jump aimed at this record is handled here. Any other is thrown on, after the
        // entry in progress and the list have been released.
        if (!jump.IsFor(&rec)) {
            DBCAT_FreeInfo(&info);
            throw;
        }
        rc = jump.Code();
        DBCAT_FreeInfo(&info);
    }
    rec.catchPoint = 0;
    if (rc != 0) {
        // A failed host call: the user sees the host's text; the loading program's frame, when it
        // has one, gets a silent failure.
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(rec.text);
        ALRTW_Process(alert, rec.text);
        ALRTW_Release(alert);
        // With an outer frame this call raises and the return below is not reached; without one,
        // the caller gets null.
        if (frame.outer) ERR_FailSilent();
        return nullptr;
    }
    return info;
}

extern "C" __attribute__((visibility("default"))) int ATTCHDB_InitFuncs(AttchDbFunctionTable* table) {
    // The error frames are set up once per load, on the first call, even if that call passes no
    // table.
    static bool framesReady = false;
    if (!framesReady) {
        ERR_Master();
        ERR_Init();
        framesReady = true;
    }
    if (!table) return 0;
    table->dbInit = ATTCHDB_DbInit;
    table->initAppInfo = ATTCHDB_InitAppInfo;
    table->updateAppInfo = ATTCHDB_UpdateAppInfo;
    table->terminateAppInfo = ATTCHDB_TerminateAppInfo;
    table->dbTerminate = ATTCHDB_DbTerminate;
    table->addAttachment = ATTCHDB_AddAttachment;
    table->createAttachment = ATTCHDB_CreateAttachment;
    table->deleteAttachment = ATTCHDB_DeleteAttachment;
    table->freeAttachment = ATTCHDB_FreeAttachment;
    table->openAttachment = ATTCHDB_OpenAttachment;
    table->detachAttachment = ATTCHDB_DetachAttachment;
    table->getDocAttachmentInfo = ATTCHDB_GetDocAttachmentInfo;
    table->dbIsInit = ATTCHDB_DbIsInit;
    table->createDbList = ATTCHDB_CreateDbList;
    return 0;
}
