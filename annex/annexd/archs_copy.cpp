// The archive engine's shared steps: error records of the module, whole-line reading of list
// files, and the copy of one attachment into another database.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexd/archs.h"
#include "annex/annexd/archs_internal.h"

namespace archs {

void Enter(ElogRecord* rec, ElogRecord* caller, const char* function, const char* doing) {
    ElogEnter(rec, caller, "archs", function, "ARCHS", doing);
}

int Fail(ElogRecord* rec, int code, const char* text) { return ElogRaise(rec, ELOG_FAILURE, code, text); }

void Log(int code, const char* source, const char* text) { ErrorLog(code, source, "%s", text); }

bool ReadLine(FILE* file, std::string& line) {
    for (;;) {
        line.clear();
        int c;
        bool ended = false;
        while ((c = std::fgetc(file)) != EOF) {
            if (c == '\n') {
                ended = true;
                break;
            }
            line += static_cast<char>(c);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) return true;
        if (!ended) return false;   // blank lines name no attachment
    }
}

bool ValidIdentifier(const char* identifier) {
    if (!identifier) return false;
    size_t length = std::strlen(identifier);
    if (length == 0 || length > 8) return false;
    return std::strpbrk(identifier, " \t/\\:") == nullptr && std::strcmp(identifier, ".") != 0 &&
           std::strcmp(identifier, "..") != 0;
}

void SetText(ArchiveRecord* record, int field, const std::string& value) { ARCH_SetField(record, field, value.c_str()); }

std::string Text(ArchiveRecord* record, int field) {
    const char* value = *ARCH_Field(record, field);
    return value ? value : "";
}

}  // namespace archs

namespace {

using archs::Text;

// Copies a value into a record field; false when it does not fit (the record is then refused,
// since a cut path or id would name another attachment).
bool Put(char* field, size_t width, const std::string& value) {
    if (value.size() >= width) return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

bool FillStoreRecord(NsfAttachmentRecord* nsf, ArchiveRecord* record) {
    nsf->noteId = static_cast<int32_t>(std::strtol(Text(record, archs::kObjectId).c_str(), nullptr, 10));
    nsf->fileSize = static_cast<int32_t>(std::strtol(Text(record, archs::kSize).c_str(), nullptr, 10));
    return Put(nsf->attachmentKey, sizeof nsf->attachmentKey, Text(record, archs::kSuspenseId)) &&
           Put(nsf->fileName, sizeof nsf->fileName, Text(record, archs::kObjectName)) &&
           Put(nsf->fileSizeText, sizeof nsf->fileSizeText, Text(record, archs::kSize)) &&
           Put(nsf->dbmsId, sizeof nsf->dbmsId, Text(record, archs::kDbmsId)) &&
           Put(nsf->dbPath, sizeof nsf->dbPath, Text(record, archs::kDatabase)) &&
           Put(nsf->workCategory, sizeof nsf->workCategory, Text(record, archs::kWorkCategory));
}

}  // namespace

int S_CopyAttachmentToNewDB(ArchiveRecord* record, long sizeHint, AttachmentDbList* targets) {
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
    if (!FillStoreRecord(nsf, record) || NSFSTORE_CopyAttachmentToNewDB(nsf, sizeHint, targets) != 0) {
        std::free(nsf);
        archs::Log(ARCHS_COPY_FAILED, "ARCHS", "Error while copying attachment to new DB");
        return ARCHS_COPY_FAILED;
    }
    // The copy is committed in its new database before the source note may go.
    if (Text(record, archs::kRetired) == "M" &&
        NSFSTORE_DeleteAttchtGivenPath(Text(record, archs::kDatabase).c_str(), Text(record, archs::kObjectId).c_str()) != 0)
        archs::Log(ARCHS_DELETE_FAILED, "ARCHS", "Error occurred while deleting attachment");
    archs::SetText(record, archs::kDatabase, nsf->dbPath);
    archs::SetText(record, archs::kObjectId, std::to_string(nsf->noteId));
    archs::SetText(record, archs::kDbmsId, "");
    archs::SetText(record, archs::kRetired, "");
    archs::SetText(record, archs::kStatus, "");   // copied: a failure of an earlier run no longer holds
    std::free(nsf);
    return 0;
}
