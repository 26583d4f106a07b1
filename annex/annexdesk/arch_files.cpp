// The list files: archive, record-log, restore, purge and error files, written whole (a failed
// write leaves no half file behind) and read line by line into record lists.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "annex/annexdesk/arch_internal.h"
#include "platform/os/os.h"

using namespace arch;

namespace {

// The lines of the list's records; a missing item is logged and skipped.
std::string S_Lines(HlLst* records, bool (*keep)(ArchiveRecord*), void (*divert)(ArchiveRecord*, ElogRecord*),
                    ElogRecord* rec) {
    std::string bytes;
    int i = 0;
    for (void* item : Items(records)) {
        auto* record = static_cast<ArchiveRecord*>(item);
        if (!record) {
            // The number in the message is the item's position counted from 0, with skipped and
            // diverted items counted too.
            Log(ARCH_NOT_PARSED, "Error occurred while retrieving " + std::to_string(i) + " attachment from list");
        } else if (keep && !keep(record)) {
            // A record that fails the keep test goes to the divert function, or is silently left
            // out when none is given.
            if (divert) divert(record, rec);
        } else {
            bytes += RecordLine(record);
        }
        ++i;
    }
    return bytes;
}

// True for the records that stay in the restore file. An OBJECT_ID of "00000000" gives false and
// sends the record to the error file. The field must not be null, since strcmp reads it directly.
bool S_NotRestorable(ArchiveRecord* record) { return std::strcmp(record->OBJECT_ID, "00000000") != 0; }
// False for an OBJECT_ID of "DDDDDDDD", which leaves the record out of the purge file. No divert
// function is given there, so it leaves no trace.
bool S_NotGone(ArchiveRecord* record) { return std::strcmp(record->OBJECT_ID, "DDDDDDDD") != 0; }
void S_ToErrFile(ArchiveRecord* record, ElogRecord* rec) { ARCH_WriteRecordToErrFile(record, rec); }

// Files this program writes itself are read from the working directory (or the path as given)
// only, never from another directory of HL_PATH.
FILE* S_OpenLocal(const std::string& name) { return os::OpenFile(name, "r"); }

// Returning true makes ReadRecords go on with the next line, so one bad line costs only itself.
bool S_SkipBadLine() {
    Log(ARCH_NOT_PARSED, "Error in parsing attachments");
    return true;
}
// Ends the read without a log entry, because ARCH_GetAttchtListFromFile raises its own failure for
// the null list.
bool S_StopAtBadLine() { return false; }

}  // namespace

// Returns the file's name on the heap for the caller to free, or null after a failure, when the
// cleanup step has released it.
char* ARCH_CreateArchiveFile(const char* identifier, const char* extension, HlLst* records) {
    ElogRecord rec;
    Enter(&rec, nullptr, "ARCH_CreateArchiveFile", "Creating an archive file. ");
    char* name = nullptr;
    ElogCatch(
        &rec,
        [&] {
            if (!identifier) return Fail(&rec, ARCH_INVALID, "Identifier name not valid");
            if (!records) return Fail(&rec, ARCH_INVALID, "Archive database list invalid");
            name = ARCH_AddExtension(identifier, extension);
            if (!name) return Fail(&rec, ARCH_NO_FILE_WRITE, "Error while creating file name with extension");
            // This early test gives the clash its own log entry. The exclusive write further down
            // still refuses a file that appears after the test.
            if (Readable(name)) {
                Log(ARCH_NO_FILE_WRITE, "File already exists");
                return Fail(&rec, ARCH_NO_FILE_WRITE, "Archive file could not be created");
            }
            // An empty list is only a warning, and an empty archive file is still created.
            if (HlLstGetCount(records) == 0) Warn(&rec, ARCH_INVALID, "Attachment list received does not contain data");
            std::string bytes = S_Lines(records, nullptr, nullptr, &rec);
            // The file appears whole or not at all, and never replaces a file of that name.
            if (!WriteWhole(name, bytes, true)) return Fail(&rec, ARCH_NO_FILE_WRITE, "Archive file could not be created");
            // Also reached when the list has items but every one of them is null.
            if (bytes.empty()) Warn(&rec, ARCH_WRITE_FAILED, "No data written to file.");
            return 0;
        },
        [&] {
            std::free(name);
            name = nullptr;
        });
    return name;
}

// Appends by reading the old content, adding the new lines and writing everything back as a whole
// file. A path that does not exist yet starts from empty content.
int ARCH_AppendToATSSFile(const char* path, HlLst* records, ElogRecord* caller) {
    ElogRecord rec;
    Enter(&rec, caller, "ARCH_AppendToATSSFile", "Appending to ATSS file.");
    return ElogCatch(&rec, [&] {
        if (!path) return Fail(&rec, ARCH_INVALID, "Invalid data received.");
        if (!records) return Fail(&rec, ARCH_INVALID, "The list of archive records not valid");
        std::string bytes;
        // An existing file that cannot be read must stop the operation here, or the write below
        // would replace its lines with the new ones alone.
        if (os::FileExists(path) && !os::ReadWholeFile(path, bytes))
            return Fail(&rec, ARCH_NO_FILE_WRITE, "Archive file could not be opened.");
        if (HlLstGetCount(records) == 0) Warn(&rec, ARCH_INVALID, "Attachment list received does not contain data");
        bytes += S_Lines(records, nullptr, nullptr, &rec);
        if (!WriteWhole(path, bytes)) return Fail(&rec, ARCH_WRITE_FAILED, "Archive file could not be opened.");
        return 0;
    });
}

char* ARCH_CreateRestoreFile(const char* identifier, HlLst* records, ElogRecord* caller) {
    ElogRecord rec;
    Enter(&rec, caller, "ARCH_CreateRestoreFile", "Creating a restore file from list of records");
    char* name = nullptr;
    ElogCatch(
        &rec,
        [&] {
            if (!identifier) return Fail(&rec, ARCH_INVALID, "Invalid identifier received");
            if (!records) return Fail(&rec, ARCH_INVALID, "Invalid list of attachments received");
            name = ARCH_AddExtension(identifier, ".rst");
            if (!name) return Fail(&rec, ARCH_NO_FILE_WRITE, "File could not be created.");
            // An empty list is no failure, but no file is written and the caller gets null, the
            // same value as after an error.
            if (HlLstGetCount(records) == 0) {
                std::free(name);
                name = nullptr;
                return 0;
            }
            // Diverted records reach ERRFILE.ERR while the lines are being collected, before the
            // restore file is written, and stay there if that write fails. When every record is
            // diverted the restore file is empty, a case ARCH_CreateRestoreList reports and clears
            // away.
            std::string bytes = S_Lines(records, S_NotRestorable, S_ToErrFile, &rec);
            // Not exclusive, unlike the archive file: an earlier restore file of the same name is
            // replaced.
            if (!WriteWhole(name, bytes)) return Fail(&rec, ARCH_WRITE_FAILED, "Could not write to file");
            return 0;
        },
        [&] {
            std::free(name);
            name = nullptr;
        });
    return name;
}

int ARCH_CreatePurgeFile(const char* path, HlLst* records, ElogRecord* caller) {
    ElogRecord rec;
    Enter(&rec, caller, "ARCH_CreatePurgeFile", "Creating a purge file from list of records");
    int result = ElogCatch(&rec, [&] {
        if (!path) return Fail(&rec, ARCH_INVALID, "Invalid identifier received");
        if (!records || HlLstGetCount(records) == 0) return Fail(&rec, ARCH_INVALID, "Invalid list of attachments received");
        std::string bytes = S_Lines(records, S_NotGone, nullptr, &rec);
        if (!WriteWhole(path, bytes)) return Fail(&rec, ARCH_NO_FILE_WRITE, "File could not be opened for writing.");
        return 0;
    });
    // Callers see a single code, 300, for any failure; the precise code is found only in the
    // reported entry.
    return result == 0 ? 0 : ARCH_PURGE_FAILED;
}

void ARCH_WriteRecordToErrFile(ArchiveRecord* record, ElogRecord*) {
    // One write of the whole line to a file opened for appending, so lines never interleave.
    std::string line = record ? RecordLine(record) : std::string();
    // A null record leaves the descriptor at -1, so it skips the write and the close and ends in
    // the log entry below.
    int fd = record ? open(os::ResolvePath("ERRFILE.ERR").c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644) : -1;
    // A short write counts as a failure, since only part of the line would be in the file.
    bool ok = fd >= 0 && write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (fd >= 0) ok = close(fd) == 0 && ok;
    if (!ok) Log(ARCH_WRITE_FAILED, "Could not write record to error file");
}

// One line that cannot be parsed discards the whole list. A file that is handed in is closed on
// return, whether or not a list results.
HlLst* ARCH_GetAttchtListFromFile(FILE* file, ElogRecord* caller) {
    ElogRecord rec;
    Enter(&rec, caller, "ARCH_GetAttchtListFromFile", "Updating attachment Ids of the attachments archived.");
    HlLst* list = nullptr;
    ElogCatch(&rec, [&] {
        if (!file) return Fail(&rec, ARCH_INVALID, "Invalid data received.");
        list = ReadRecords(file, S_StopAtBadLine);
        if (!list) return Fail(&rec, ARCH_NOT_PARSED, "Data from file could not be parsed.");
        return 0;
    });
    return list;
}

// Null has two meanings here: a file that cannot be opened gives only a warning, while a file with
// no records or a bad line raises a failure. On success the list belongs to the caller.
HlLst* ARCH_CreateList(const char* identifier, const char* extension, ElogRecord* caller) {
    ElogRecord rec;
    Enter(&rec, caller, "ARCH_CreateList", "Archiving attachments to the archive table.");
    HlLst* list = nullptr;
    char* name = nullptr;
    ElogCatch(
        &rec,
        [&] {
            if (!identifier || !extension) return Fail(&rec, ARCH_INVALID, "Invalid data received.");
            name = ARCH_AddExtension(identifier, extension);
            if (!name) return Fail(&rec, ARCH_NO_FILE_WRITE, "Error while creating file name with extension");
            FILE* file = S_OpenLocal(name);
            if (!file) {
                Warn(&rec, ARCH_NO_FILE_READ, "Cannot open file for reading");
                return 0;
            }
            // Passing this record as the caller chains the reader's failure to this operation.
            list = ARCH_GetAttchtListFromFile(file, &rec);
            if (!list) return Fail(&rec, ARCH_NOT_PARSED, "List could not be created.");
            if (HlLstGetCount(list) == 0) return Fail(&rec, ARCH_LIST_EMPTY, "The list contains no records.");
            return 0;
        },
        [&] {
            // Needed for a list that was read but turned out empty; without it that list would
            // leak and be returned.
            list = HlLstDestroy(list);
            std::free(name);
            name = nullptr;
        });
    // The name is also released on success. After a failure it is already null, and free accepts
    // null.
    std::free(name);
    return list;
}

HlLst* ARCH_CreateRestoreList(const char* identifier) {
    ElogRecord rec;
    Enter(&rec, nullptr, "ARCH_CreateRestoreList", "Creating a list of records to be restored");
    HlLst* list = nullptr;
    ElogCatch(&rec, [&] {
        if (!identifier) return Fail(&rec, ARCH_INVALID, "Invalid identifier");
        std::string name = std::string(identifier) + ".rst";
        FILE* file = S_OpenLocal(name);
        if (!file) return Fail(&rec, ARCH_NO_FILE_READ, "Cannot open file for reading");
        // An empty restore file is closed, then removed, and reported as a failure, so the next
        // call finds no file at all.
        if (ARCH_CalcFileSize(file) == 0) {
            std::fclose(file);
            os::RemoveFile(name);
            return Fail(&rec, ARCH_RESTORE_EMPTY, "Restore file is empty");
        }
        // Bad lines are skipped here, so null can only come from a list or item that could not be
        // created. A file of nothing but bad lines gives an empty list, not null.
        list = ReadRecords(file, S_SkipBadLine);
        if (!list) return Fail(&rec, ARCH_NO_MEMORY, "Error during memory allocation");
        return 0;
    });
    return list;
}
