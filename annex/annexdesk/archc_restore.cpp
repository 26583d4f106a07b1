// Restoring an identifier's archived attachments and deleting its ATSS file (archc.h).
#include <cstdlib>
#include <string>

#include "annex/annexdesk/arch_internal.h"
#include "annex/annexdesk/archc_internal.h"

namespace {

// Stores the records not restored as the identifier's ATSS file in place of the old one. The
// local copy is the only one from the old file's deletion until the new one is stored.
void S_ReplaceATSSFile(const char* identifier, const std::string& id, HlLst* badRecords, AnnexConnection* connection,
                       bool* keepLocal, ElogRecord* rec) {
    // The path is copied into a string and the allocated one freed at once, so nothing is left to
    // release if one of the calls below fails.
    char* kept = ARCH_CreateArchiveFile(identifier, ".log", badRecords);
    if (!kept) arch::Fail(rec, ARCH_NO_FILE_WRITE, "File for records not restored could not be created.");
    std::string path = kept ? kept : "";
    std::free(kept);
    *keepLocal = true;
    // keepLocal is true during these two calls, and the failure exit of ARCHC_RestoreOracleAttchts
    // reads it: if either fails, the local file with the unrestored records stays on disk.
    ANXDSK_DeleteATSSFile(connection, identifier, id.c_str(), rec);
    ANXDSK_ArchiveATSSFile(connection, identifier, path.c_str(), rec);
    *keepLocal = false;
}

// Records left over from an earlier restore carry its "E..." answer: they are sent again now, so
// each starts from "NO_ERROR" and only this restore's answers mark records as not restored.
void S_ClearStatuses(HlLst* records, ElogRecord* rec) {
    for (HlLstElt* node = records->head; node; node = node->next) {
        auto* record = static_cast<ArchiveRecord*>(node->data);
        // ARCH_SetField returns 0 on success, so a non-zero result means that the status could not
        // be replaced. Empty list entries are passed over.
        if (record && ARCH_SetField(record, 10, "NO_ERROR"))
            arch::Fail(rec, ARCH_NO_MEMORY, "Memory could not be allocated.");
    }
}

}  // namespace

int ARCHC_RestoreOracleAttchts(const char* identifier, int* restoredCount, int* readCount, HlLst* badRecords,
                               AnnexConnection* connection) {
    ElogRecord rec;
    archc::Enter(&rec, "ARCHC_RestoreOracleAttchts", "Restoring attachments to working table of the Oracle database.");
    HlLst* records = nullptr;
    // The path and the flag are declared outside the catch because the failure exit uses both to
    // decide whether a local file has to go.
    std::string log;
    bool keepLocal = false;
    int result = ElogCatch(
        &rec,
        [&] {
            if (!identifier || !*identifier || !connection || !badRecords)
                return arch::Fail(&rec, ARCH_INVALID, "Invalid data received.");
            std::string id = archc::ATSSFileId(connection, identifier, &rec);
            if (id == "00000000") return arch::Fail(&rec, ARCHC_ATSS_EXISTS, "ATSS archive file does not exist.");
            log = archc::LocalLogPath(identifier, &rec);
            ANXDSK_GetATSSFile(connection, identifier, id.c_str(), log.c_str(), &rec);
            records = ARCH_CreateList(identifier, ".log", &rec);
            if (!records) return arch::Fail(&rec, ARCHC_NO_RECORDS, "No records read from file.");
            if (readCount) *readCount = HlLstGetCount(records);
            // This has to happen before the request: the split into restored and bad records
            // further down goes by the status, and one left from an earlier attempt would count
            // against a record restored now.
            S_ClearStatuses(records, &rec);
            archc::FreshWorkList(connection, ARCH_NO_MEMORY, &rec);
            ARCH_CreateFileList(connection->workFiles, records, "", &rec);
            ANXDSK_RestoreAttachments(connection, &rec);
            ARCH_UpdateAttachmentInfo(connection->workFiles, records, ".rto", &rec);
            ARCH_DeleteListedFiles(connection->workFiles);
            HlLstSetDestroyFunc(badRecords, ARCH_RecordDestroyFunc);
            // From here records holds the restored ones and badRecords the rest, owned by the
            // caller's list. With 5 records read and 2 refused, the restore file gets 3,
            // restoredCount is 3, and the 2 go back as the new ATSS file with result 1349.
            ARCH_CreateListOfBadRecs(records, badRecords, &rec);
            char* rst = ARCH_CreateRestoreFile(identifier, records, &rec);
            // Only the fact that a restore file was made is needed later, to choose between the
            // two results at the end, so the path itself is freed straight away.
            bool restored = rst != nullptr;
            std::free(rst);
            if (restoredCount) *restoredCount = HlLstGetCount(records);
            records = HlLstDestroy(records);
            // With nothing left over, the stored file has served its purpose and is deleted along
            // with the fetched copy. This is the one path that returns 0.
            if (HlLstGetCount(badRecords) == 0) {
                ANXDSK_DeleteATSSFile(connection, identifier, id.c_str(), &rec);
                archc::Remove(log);
                return 0;
            }
            // The fetched copy goes first because the file of unrestored records is created under
            // the same identifier and extension; removing it later would delete the new file
            // instead.
            archc::Remove(log);
            S_ReplaceATSSFile(identifier, id, badRecords, connection, &keepLocal, &rec);
            if (!restored) return arch::Fail(&rec, ARCH_RENAMED, "No records restored.");
            return arch::Fail(&rec, ARCHC_SOME_NOT_RESTORED, "Some records could not be restored");
        },
        [&] {
            // The list is null here if the failure came before it was read or after it was given
            // up above. badRecords belongs to the caller and is left alone.
            if (records) HlLstDestroy(records);
            if (connection) ARCH_DeleteListedFiles(connection->workFiles);
            if (!keepLocal) archc::Remove(log);
        });
    return result;
}

int ARCH_DeleteArchiveIdentifier(const char* identifier, AnnexConnection* connection) {
    ElogRecord rec;
    archc::Enter(&rec, "ARCH_DeleteArchiveIdentifier", "Deleting the identifer from Oracle database");
    // No failure exit is passed, since this operation creates neither a list nor a work file.
    return ElogCatch(&rec, [&] {
        if (!identifier || !*identifier || !connection) return arch::Fail(&rec, ARCH_INVALID, "Invalid data received.");
        std::string id = archc::ATSSFileId(connection, identifier, &rec);
        if (id == "00000000") return arch::Fail(&rec, ARCHC_ATSS_EXISTS, "ATSS archive file does not exist.");
        ANXDSK_DeleteATSSFile(connection, identifier, id.c_str(), &rec);
        return 0;
    });
}
