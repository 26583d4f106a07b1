// Purging attachments listed in a purge file, and the two queries of identifiers and stored
// object ids through temporary answer files (archc.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexdesk/arch_internal.h"
#include "annex/annexdesk/archc_internal.h"
#include "annex/annexdesk/console_bits.h"
#include "platform/os/os.h"

namespace {

using console_bits::S_FreeIds;

// Appends a new 9-byte copy of the 8 characters.
void S_AddId(HlLst* list, const std::string& id, ElogRecord* rec) {
    // The ninth byte stays zero from calloc and ends the string. id must hold at least 8
    // characters, as exactly 8 are copied without a length check.
    char* copy = static_cast<char*>(std::calloc(9, 1));
    if (copy) std::memcpy(copy, id.data(), 8);
    if (!copy || !HlLstAdd(list, copy)) {
        // The list has not taken the copy at this point, so it is freed here before the failure is
        // reported.
        std::free(copy);
        arch::Fail(rec, ARCH_NO_MEMORY, "Memory could not be allocated.");
    }
}

// Runs a query into a temporary answer file and parses it; the file is gone afterwards.
template <class Query, class Parse>
HlLst* S_Query(const char* function, const char* doing, const char* extension, Query query, Parse parse) {
    ElogRecord rec;
    archc::Enter(&rec, function, doing);
    // Both variables live outside the catch so that the failure exit can drop a partly filled list
    // and the clean-up after it can remove the file.
    char* name = nullptr;
    HlLst* list = nullptr;
    ElogCatch(
        &rec,
        [&] {
            name = S_GetUniqueFileName(extension, &rec);
            if (!name) return arch::Fail(&rec, ARCH_NO_FILE_WRITE, "File could not be created.");
            query(name, &rec);
            list = HlLstCreate();
            if (!list) return arch::Fail(&rec, ARCH_NO_MEMORY, "Memory could not be allocated.");
            parse(std::string(name), list, &rec);
            return 0;
        },
        [&] {
            S_FreeIds(list);
            // With the pointer cleared, a failed query returns null, which callers can tell from a
            // query that succeeded with an empty list.
            list = nullptr;
        });
    if (name) os::RemoveFile(name);
    std::free(name);
    return list;
}

}  // namespace

int ARCHC_PurgeAttchts(AnnexConnection* connection, int* readCount, const char* path, HlLst* badRecords) {
    ElogRecord rec;
    archc::Enter(&rec, "ARCHC_PurgeAttchts", "Purging attachments from open tables.");
    HlLst* records = nullptr;
    return ElogCatch(
        &rec,
        [&] {
            if (!path || !connection || !badRecords) return arch::Fail(&rec, ARCH_INVALID, "Invalid data received.");
            FILE* file = os::OpenFile(path, "r");
            if (!file) return arch::Fail(&rec, ARCH_NO_FILE_READ, "File could not be opened for reading.");
            records = ARCH_GetAttchtListFromFile(file, &rec);
            if (!records || HlLstGetCount(records) == 0)
                return arch::Fail(&rec, ARCH_NOT_PARSED, "Invalid record data retrieved from list.");
            // Counted before the bad records are moved out, so the caller learns how many records
            // the file held.
            if (readCount) *readCount = HlLstGetCount(records);
            archc::FreshWorkList(connection, ARCH_NO_MEMORY, &rec);
            ARCH_CreateFileList(connection->workFiles, records, "P", &rec);
            ANXDSK_PurgeAttachments(connection, &rec);
            // The ".prg" answers mark which records were purged, so they must be read before the
            // work files are deleted and before the purge file is rewritten.
            ARCH_UpdateAttachmentInfo(connection->workFiles, records, ".prg", &rec);
            ARCH_DeleteListedFiles(connection->workFiles);
            // The file is rewritten from the full list. This has to precede the split below, which
            // moves the records that failed into badRecords and out of the list the rewrite works
            // from.
            ARCH_CreatePurgeFile(path, records, &rec);
            HlLstSetDestroyFunc(badRecords, ARCH_RecordDestroyFunc);
            ARCH_CreateListOfBadRecs(records, badRecords, &rec);
            // The result goes back into records so that the failure exit does not destroy the same
            // list again if a later step fails.
            records = HlLstDestroy(records);
            std::string rest;
            // An empty file means that no record is left to purge, and it is then removed. A file
            // that cannot be read is treated like one with records left, so it is kept and the
            // caller is told.
            if (!os::ReadWholeFile(path, rest) || !rest.empty()) return static_cast<int>(ARCH_RENAMED);
            os::RemoveFile(path);
            return 0;
        },
        [&] {
            if (records) HlLstDestroy(records);
            if (connection) ARCH_DeleteListedFiles(connection->workFiles);
        });
}

HlLst* ARCHC_GetIdListFromOracle(AnnexConnection* connection) {
    return S_Query(
        "ARCHC_GetIdListFromOracle", "Querying Ids from a database.", ".log",
        [&](const char* name, ElogRecord* rec) { ANXDSK_QueryArchiveIds(connection, name, rec); },
        [](const std::string& name, HlLst* list, ElogRecord* rec) {
            std::string bytes;
            if (!os::ReadWholeFile(name, bytes) || bytes.empty())
                arch::Fail(rec, ARCHC_NO_IDENTIFIERS, "Error occurred while retrieving identifiers");
            // The answer is a count in 4 characters followed by identifiers of 8.
            // "0002AAAAAAAABBBBBBBB" has a count of 2 and needs 4 + 2 * 8 = 20 bytes; the
            // identifiers start at offsets 4 and 12. A count of "0000" gives an empty list, not a
            // failure.
            int count = std::atoi(bytes.substr(0, 4).c_str());
            // Only what the file holds is read: a file shorter than its count is refused.
            if (count < 0 || bytes.size() < 4 + static_cast<size_t>(count) * 8)
                arch::Fail(rec, ARCHC_NO_IDENTIFIERS, "Error occurred while retrieving identifiers");
            for (int i = 0; i < count; ++i) S_AddId(list, bytes.substr(4 + static_cast<size_t>(i) * 8, 8), rec);
        });
}

HlLst* ARCHC_GetAttachmentIDs(AnnexConnection* connection) {
    return S_Query(
        "ARCHC_GetAttachmentIDs", "querying Ids from a database.", ".ID",
        [&](const char* name, ElogRecord* rec) { ANXDSK_QueryAttachmentIds(connection, name, rec); },
        [](const std::string& name, HlLst* list, ElogRecord* rec) {
            std::string bytes;
            if (!os::ReadWholeFile(name, bytes))
                arch::Fail(rec, ARCH_NO_FILE_WRITE, "Error occurred while retrieving identifiers");
            if (bytes.empty()) arch::Fail(rec, ARCHC_NO_IDENTIFIERS, "Error occurred while retrieving identifiers");
            // This answer has no leading count: the ids simply follow one another. A file of 20
            // bytes yields the ids at offsets 0 and 8, and the last 4 bytes are ignored. An id
            // made up of blanks is skipped, so the list may be shorter than the file suggests.
            for (size_t at = 0; at + 8 <= bytes.size(); at += 8) {
                std::string id = bytes.substr(at, 8);
                if (id.find_first_not_of(' ') != std::string::npos) S_AddId(list, id, rec);
            }
        });
}
