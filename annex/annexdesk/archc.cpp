// The second phase of archiving (archc.h). Each operation heads its own error chain; the calls it
// makes raise their failures to it, and its failure exit removes the work files it made.
#include "annex/annexdesk/archc.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexdesk/arch_internal.h"
#include "annex/annexdesk/archc_internal.h"
#include "platform/os/os.h"

namespace {

constexpr const char* kDoing = "Archiving attachments to the archive table.";

void S_EnterArchiveStep(ElogRecord* rec, const char* function) { archc::Enter(rec, function, kDoing); }

const char* S_Flag(ArchiveRecord* record) { return record && record->RETIRED_FLAG ? record->RETIRED_FLAG : ""; }

// The identifier's ".ark" file, written from the records when it is missing.
char* S_ArkPath(const char* identifier, HlLst* records, ElogRecord* rec) {
    // The path is allocated by either call and belongs to the caller, which frees it with
    // std::free.
    char* path = ARCH_FindFileInWorkDir(identifier, ".ark");
    if (!path) path = ARCH_CreateArchiveFile(identifier, ".ark", records);
    if (!path) arch::Fail(rec, ARCH_NO_FILE_WRITE, "Archive file could not be created");
    return path;
}

// Steps shared by both completions: the id exchange files of kinds "C" and "M" are written and
// sent, the answers update the records, the files are deleted and the bad records moved out.
void S_ArchiveRecords(HlLst* records, HlLst* badRecords, AnnexConnection* connection, ElogRecord* rec,
                      bool* sent = nullptr) {
    // The list must start empty: the two calls below add their files to it, and the count that
    // follows decides whether there is anything to send.
    archc::FreshWorkList(connection, ARCHC_NO_FILE_LIST, rec);
    ARCH_CreateFileList(connection->workFiles, records, "C", rec);
    ARCH_CreateFileList(connection->workFiles, records, "M", rec);
    if (HlLstGetCount(connection->workFiles) == 0) arch::Fail(rec, ARCHC_NOTHING_TO_ARCHIVE, "No records for archiving.");
    // Set before the request, not after it, because a request that fails may already have stored
    // attachments. From here on the failure exit of ARCHC_CompleteArchive keeps the records
    // instead of removing the log.
    if (sent) *sent = true;
    ANXDSK_ArchiveAttachments(connection, rec);
    // The answers have to be taken into the records before the listed files are deleted, and the
    // bad records can be told apart only once both kinds of answers are in.
    ARCH_UpdateAttachmentInfo(connection->workFiles, records, ".cpy", rec);
    ARCH_UpdateAttachmentInfo(connection->workFiles, records, ".mov", rec);
    ARCH_DeleteListedFiles(connection->workFiles);
    // The records moved into the caller's list are owned by it from then on, so it needs the
    // function that frees them.
    HlLstSetDestroyFunc(badRecords, ARCH_RecordDestroyFunc);
    ARCH_CreateListOfBadRecs(records, badRecords, rec);
}

// Replaces the identifier's ".ark" file by the bad records; ARCHC_BAD_RECORDS, or 0 without any.
int S_KeepBadRecords(const char* identifier, HlLst* badRecords, ElogRecord* rec) {
    // Both completions call this after removing the old ".ark" file; in the other order the
    // removal would take away the file just written here.
    if (HlLstGetCount(badRecords) == 0) return 0;
    char* path = ARCH_CreateArchiveFile(identifier, ".ark", badRecords);
    if (!path) return arch::Fail(rec, ARCH_NO_FILE_WRITE, "Archive file could not be created");
    std::free(path);
    return ARCHC_BAD_RECORDS;
}

void S_Remove(const char* path) {
    if (path) os::RemoveFile(path);
}

// After a failure past sending, the records as they stand (new ids where the answers were
// taken) are kept in the recovery file, since the attachments database may already hold them.
void S_KeepRecovery(const std::string& path, HlLst* records) {
    // The lines are gathered in memory and written in one go. The outcome is only logged, so the
    // error that led here remains the result of the operation.
    std::string bytes;
    for (void* item : arch::Items(records)) bytes += arch::RecordLine(static_cast<ArchiveRecord*>(item));
    if (arch::WriteWhole(path, bytes)) arch::Log(ARCH_WRITE_FAILED, "Records of the failed archive kept in " + path);
    else arch::Log(ARCH_WRITE_FAILED, "Records of the failed archive could not be kept in " + path);
}

bool S_Usable(const char* identifier, HlLst* records, AnnexConnection* connection) {
    return identifier && *identifier && records && connection;
}

}  // namespace

namespace archc {

void Enter(ElogRecord* rec, const char* function, const char* doing) {
    ElogEnter(rec, nullptr, "archc", function, arch::kModule, doing);
}

std::string ATSSFileId(AnnexConnection* connection, const char* identifier, ElogRecord* rec) {
    // The buffer starts with the value that means "no ATSS file", so an identifier for which the
    // call writes nothing is reported as having none.
    char id[16] = "00000000";
    ANXDSK_GetATSSFileId(connection, identifier, id, rec);
    return id;
}

void FreshWorkList(AnnexConnection* connection, int code, ElogRecord* rec) {
    // A list left by an earlier operation on this connection is reused after its files are
    // deleted; otherwise those files would go out with the next request.
    if (connection->workFiles) ARCH_DeleteListedFiles(connection->workFiles);
    else connection->workFiles = HlLstCreate();
    if (!connection->workFiles) arch::Fail(rec, code, "List of file names could not be created.");
}

std::string LocalLogPath(const char* identifier, ElogRecord* rec) {
    std::string dir = arch::WorkDir();
    if (dir.empty()) arch::Fail(rec, ARCH_INVALID, "Invalid data received.");
    // A working directory given as "/work" or as "/work/" leads to the same path, "/work/ID.log"
    // for the identifier "ID".
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + identifier + ".log";
}

void Remove(const std::string& path) {
    if (!path.empty()) os::RemoveFile(path);
}

}  // namespace archc

int ARCHC_SecondPhaseArchive(const char* identifier, int mode, int* archivedCount, int* retrievedCount,
                             HlLst* badRecords, AnnexConnection* connection) {
    ElogRecord rec;
    S_EnterArchiveStep(&rec, "ARCHC_SecondPhaseArchive");
    HlLst* records = nullptr;
    int result = ElogCatch(&rec, [&] {
        if (!identifier || !*identifier || !connection) return arch::Fail(&rec, ARCH_INVALID, "Invalid data received.");
        records = ARCH_CreateList(identifier, ".ark", &rec);
        if (!records) return arch::Fail(&rec, ARCHC_NO_RECORDS, "No records in file.");
        if (retrievedCount) *retrievedCount = HlLstGetCount(records);
        for (void* item : arch::Items(records)) {
            auto* record = static_cast<ArchiveRecord*>(item);
            // Field 10 is the status. Records flagged "C" or "M" are the ones S_ArchiveRecords
            // sends, so theirs is cleared to await the answer. The others get no answer and
            // receive their status here.
            const char* flag = S_Flag(record);
            bool sent = std::strcmp(flag, "C") == 0 || std::strcmp(flag, "M") == 0;
            if (ARCH_SetField(record, 10, sent ? "" : "00000000") != 0)
                return arch::Fail(&rec, ARCH_NO_MEMORY, "Memory could not be allocated.");
        }
        return mode == 1 ? ARCHC_CompleteArchiveToATSS(identifier, records, badRecords, connection)
                         : ARCHC_CompleteArchive(identifier, records, badRecords, connection);
    });
    // The completion has moved the bad records out of the list by now, so the count is of those
    // left. With 10 records read and 3 refused, retrievedCount is 10 and archivedCount is 7. If
    // the file gave no list, the count is 0.
    if (archivedCount) *archivedCount = records ? HlLstGetCount(records) : 0;
    // The completions do not free the list they are given; it is destroyed here whether they
    // succeeded or failed.
    if (records) HlLstDestroy(records);
    return result;
}

int ARCHC_CompleteArchive(const char* identifier, HlLst* records, HlLst* badRecords, AnnexConnection* connection) {
    ElogRecord rec;
    S_EnterArchiveStep(&rec, "ARCHC_CompleteArchive");
    char* ark = nullptr;
    std::string log;
    bool sent = false;
    int result = ElogCatch(
        &rec,
        [&] {
            if (!S_Usable(identifier, records, connection) || !badRecords)
                return arch::Fail(&rec, ARCH_INVALID, "Invalid data received.");
            // This completion stores a new ATSS file, so an identifier that already has one is
            // refused before any attachment is sent. Mode 1 of ARCHC_SecondPhaseArchive is the way
            // to add to an existing file.
            if (archc::ATSSFileId(connection, identifier, &rec) != "00000000")
                return arch::Fail(&rec, ARCHC_ATSS_EXISTS, "ATSS archive file already exists.");
            // The ".ark" file is made sure of before the exchange starts, so the records are on
            // disk while the request runs.
            ark = S_ArkPath(identifier, records, &rec);
            // Until this line log is empty, which tells the failure exit that there is no log file
            // to remove.
            log = std::string(identifier) + ".log";
            S_ArchiveRecords(records, badRecords, connection, &rec, &sent);
            if (HlLstGetCount(records) == 0) {
                // Every record failed: nothing is stored, the ".ark" file keeps them with their codes.
                S_Remove(ark);
                S_KeepBadRecords(identifier, badRecords, &rec);
                return static_cast<int>(ARCHC_BAD_RECORDS);
            }
            // By now the list holds just the archived records. They are written to the log, and
            // its size is checked so that an empty file is not stored as the identifier's ATSS
            // file.
            ARCH_CreatePurgeFile(log.c_str(), records, &rec);
            FILE* file = os::OpenFile(log, "r");
            long size = file ? ARCH_CalcFileSize(file) : 0;
            if (file) std::fclose(file);
            if (size <= 0) return arch::Fail(&rec, ARCH_WRITE_FAILED, "No data written to file.");
            ANXDSK_ArchiveATSSFile(connection, identifier, log.c_str(), &rec);
            // The local files go only after the store has succeeded. The bad records are written
            // last, as a new ".ark" file under the name just removed.
            S_Remove(log.c_str());
            S_Remove(ark);
            return S_KeepBadRecords(identifier, badRecords, &rec);
        },
        [&] {
            // Once the request has been started the log path is rewritten with the records in
            // their present state; before that the log holds nothing worth keeping. The connection
            // is tested below because this exit also serves the argument check, where it may be
            // null.
            if (sent) S_KeepRecovery(log, records);
            else if (!log.empty()) S_Remove(log.c_str());
            if (connection) ARCH_DeleteListedFiles(connection->workFiles);
        });
    // Freed outside the catch, so the path is released after success and failure alike.
    std::free(ark);
    return result;
}

int ARCHC_CompleteArchiveToATSS(const char* identifier, HlLst* records, HlLst* badRecords,
                                AnnexConnection* connection) {
    ElogRecord rec;
    // The appending completion reports under the same name as the first one.
    S_EnterArchiveStep(&rec, "ARCHC_CompleteArchive");
    char* ark = nullptr;
    int result = ElogCatch(
        &rec,
        [&] {
            if (!S_Usable(identifier, records, connection) || !badRecords)
                return arch::Fail(&rec, ARCH_INVALID, "Invalid data received.");
            std::string id = archc::ATSSFileId(connection, identifier, &rec);
            if (id == "00000000") return arch::Fail(&rec, ARCHC_NO_ATSS_FILE, "ATSS archive file does not exist.");
            std::string log = archc::LocalLogPath(identifier, &rec);
            // The stored file is fetched before any attachment is sent, so a failed fetch leaves
            // the records unsent and the ".ark" file untouched.
            ANXDSK_GetATSSFile(connection, identifier, id.c_str(), log.c_str(), &rec);
            ark = S_ArkPath(identifier, records, &rec);
            S_ArchiveRecords(records, badRecords, connection, &rec);
            // The new records are added to the fetched copy, which then replaces the stored file.
            // From the deletion until the store below succeeds, this local log is the only copy of
            // the older records as well as the new ones.
            ARCH_AppendToATSSFile(log.c_str(), records, &rec);
            ANXDSK_DeleteATSSFile(connection, identifier, id.c_str(), &rec);
            ANXDSK_ArchiveATSSFile(connection, identifier, log.c_str(), &rec);
            S_Remove(log.c_str());
            S_Remove(ark);
            return S_KeepBadRecords(identifier, badRecords, &rec);
        },
        [&] {
            // The local log is not removed on this path, because a failure between deleting and
            // storing the ATSS file leaves it as the only copy.
            if (connection) ARCH_DeleteListedFiles(connection->workFiles);
        });
    std::free(ark);
    return result;
}
