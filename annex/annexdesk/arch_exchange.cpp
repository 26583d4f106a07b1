// Id exchange files: the object ids of one kind of record (by RETIRED_FLAG) in counted files of at
// most 2000 ids, the answers read back into the records, bad records moved to their own list, and
// the files deleted afterwards.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "annex/annexdesk/arch_internal.h"
#include "platform/os/os.h"

using namespace arch;

namespace {

// The extension of a kind, or null for a kind that has none.
const char* S_KindExtension(const char* kind) {
    if (std::strcmp(kind, "C") == 0) return ".cpy";
    if (std::strcmp(kind, "M") == 0) return ".mov";
    if (std::strcmp(kind, "") == 0) return ".rto";
    if (std::strcmp(kind, "P") == 0) return ".prg";
    return nullptr;
}

// The kind an extension stands for (compared exactly); any other extension is the empty kind.
const char* S_ExtensionKind(const char* extension) {
    if (std::strcmp(extension, ".cpy") == 0) return "C";
    if (std::strcmp(extension, ".mov") == 0) return "M";
    if (std::strcmp(extension, ".prg") == 0) return "P";
    return "";
}

bool S_EndsWithNoCase(const std::string& name, const char* extension) {
    size_t n = std::strlen(extension);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, extension) == 0;
}

// Ids are exactly 8 characters in a file: shorter ones are padded with blanks, longer ones cut.
std::string S_Id(const char* id) {
    std::string text = id ? id : "";
    text.resize(8, ' ');
    return text;
}

}  // namespace

int ARCH_CreateFileList(HlLst* fileNames, HlLst* records, const char* kind, ElogRecord* caller) {
    ElogRecord rec;
    Enter(&rec, caller, "ARCH_CreateFileList", "Creating a list of files to be sent to Oracle");
    char* name = nullptr;
    return ElogCatch(
        &rec,
        [&] {
            if (!fileNames || !records) return Fail(&rec, ARCH_INVALID, "Invalid data received.");
            if (HlLstGetCount(records) == 0) return Fail(&rec, ARCH_LIST_EMPTY, "The list contains no records.");
            const char* extension = kind ? S_KindExtension(kind) : nullptr;
            if (!extension) return Fail(&rec, ARCH_BAD_KIND, "List of file names could not be created.");
            std::vector<void*> items = Items(records);
            if (!items.front()) return Fail(&rec, ARCH_NOT_PARSED, "Invalid record data retrieved from list.");
            std::string ids;
            int count = 0;
            // A full file is written whole and listed before the next file's name is chosen.
            auto complete = [&] {
                char head[8];
                std::snprintf(head, sizeof head, "%04d", count);
                if (!WriteWhole(name, head + ids)) return Fail(&rec, ARCH_NO_FILE_READ, "File could not be opened.");
                if (!HlLstAdd(fileNames, name)) return Fail(&rec, ARCH_NO_MEMORY, "Memory could not be allocated.");
                name = nullptr;
                ids.clear();
                count = 0;
                return 0;
            };
            for (void* item : items) {
                auto* record = static_cast<ArchiveRecord*>(item);
                if (!record || std::strcmp(record->RETIRED_FLAG ? record->RETIRED_FLAG : "", kind) != 0) continue;
                if (!name) {
                    // The name is taken on disk at once and only when nobody took it first (another
                    // process may be choosing names in the same directory), so names never repeat.
                    for (int attempt = 0; !name && attempt < 100; ++attempt) {
                        name = S_GetUniqueFileName(extension, &rec);
                        if (!name) return Fail(&rec, ARCH_NO_FILE_WRITE, "Error occurred while creating file.");
                        if (!WriteWhole(name, "    ", true)) {
                            std::free(name);
                            name = nullptr;
                        }
                    }
                    if (!name) return Fail(&rec, ARCH_NO_FILE_READ, "File could not be opened.");
                }
                ids += S_Id(record->OBJECT_ID);
                if (++count == kIdsPerFile && complete() != 0) return static_cast<int>(ARCH_NO_FILE_READ);
            }
            if (name && count > 0) return complete();
            return 0;
        },
        [&] {
            std::free(name);
            name = nullptr;
        });
}

int ARCH_UpdateAttachmentInfo(HlLst* fileNames, HlLst* records, const char* extension, ElogRecord* caller) {
    ElogRecord rec;
    Enter(&rec, caller, "ARCH_UpdateAttachmentInfo", "Updating attachment Ids of attachments.");
    return ElogCatch(&rec, [&] {
        if (!fileNames || !records) return Fail(&rec, ARCH_INVALID, "Invalid data received.");
        if (HlLstGetCount(records) == 0) return Fail(&rec, ARCH_LIST_EMPTY, "The list contains no records.");
        std::vector<void*> names = Items(fileNames);
        if (names.empty() || !names.front()) return Fail(&rec, ARCH_NO_FILE_NAME, "File name could not be retrieved.");
        std::vector<void*> items = Items(records);
        if (!items.front()) return Fail(&rec, ARCH_NOT_PARSED, "Invalid record data retrieved from list.");
        const char* kind = S_ExtensionKind(extension ? extension : "");
        size_t cursor = 0;   // not reset between files: the files of a kind answer its records in order
        for (void* item : names) {
            std::string name = static_cast<const char*>(item);
            if (!extension || !S_EndsWithNoCase(name, extension)) continue;
            std::string bytes;
            if (!os::ReadWholeFile(name, bytes)) return Fail(&rec, ARCH_NO_FILE_READ, "File could not be opened.");
            int n = std::atoi(bytes.substr(0, 4).c_str());
            if (bytes.size() < 4 + static_cast<size_t>(n > 0 ? n : 0) * 8)
                return Fail(&rec, ARCH_NOT_PARSED, "The answer file " + name + " is shorter than its count.");
            for (int i = 0; i < n; ++i) {
                std::string answer = bytes.substr(4 + static_cast<size_t>(i) * 8, 8);
                while (cursor < items.size()) {
                    auto* record = static_cast<ArchiveRecord*>(items[cursor]);
                    if (record && std::strcmp(record->RETIRED_FLAG ? record->RETIRED_FLAG : "", kind) == 0) break;
                    ++cursor;
                }
                if (cursor >= items.size()) break;   // no record of the kind is left for the answer
                auto* record = static_cast<ArchiveRecord*>(items[cursor++]);
                int failed = answer[0] == 'E' ? ARCH_SetField(record, 10, answer.c_str())
                                              : ARCH_SetField(record, 2, answer.c_str()) | ARCH_SetField(record, 3, "");
                if (failed) return Fail(&rec, ARCH_NO_MEMORY, "Memory could not be allocated.");
            }
        }
        return 0;
    });
}

int ARCH_CreateListOfBadRecs(HlLst* records, HlLst* badRecords, ElogRecord* caller) {
    ElogRecord rec;
    Enter(&rec, caller, "ARCH_CreateListOfBadRecs", "Creating a list of bad records.");
    return ElogCatch(&rec, [&] {
        if (!records || !badRecords || HlLstGetCount(records) == 0 || !records->head || !records->head->data)
            return Fail(&rec, ARCH_INVALID, "Invalid data received.");
        HlLstElt* node = records->head;
        while (node) {
            HlLstElt* next = node->next;
            auto* record = static_cast<ArchiveRecord*>(node->data);
            if (record && record->status && record->status[0] == 'E') {
                ArchiveRecord* copy = ARCH_NewRecord();
                bool ok = copy != nullptr;
                for (int k = 0; ok && k < ARCH_FIELD_COUNT; ++k) ok = ARCH_SetField(copy, k, *ARCH_Field(record, k)) == 0;
                if (!ok || !HlLstAdd(badRecords, copy)) {
                    ARCH_FreeRecord(copy);
                    return Fail(&rec, ARCH_NO_MEMORY, "Memory could not be allocated.");
                }
                // Freed once: by the list's destroy function when it has one.
                HlLstDestroyFunc destroy = HlLstGetDestroyFunc(records);
                HlLstRemoveElt(records, node);
                if (!destroy) ARCH_FreeRecord(record);
            }
            node = next;
        }
        return 0;
    });
}

void ARCH_DeleteListedFiles(HlLst* fileNames) {
    if (!fileNames) return;
    while (fileNames->head) {
        char* name = static_cast<char*>(fileNames->head->data);
        if (name) os::RemoveFile(name);
        std::free(name);
        HlLstRemoveElt(fileNames, fileNames->head);
    }
}
