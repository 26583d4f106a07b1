// ArchiveRecord: the eleven fields, their capacities, and one record's line in a list file.
#include <cstdlib>
#include <cstring>
#include <string>

#include "annex/annexdesk/arch_internal.h"
#include "utilbox/parse.h"

using namespace arch;

namespace {

// Field capacities of a record read from a file, in line order. A longer value read from a file
// keeps all its characters: the buffer grows to hold it.
constexpr size_t kCapacity[ARCH_FIELD_COUNT] = {257, 257, 24, 24, 257, 24, 257, 24, 16, 513, 24};

// The pieces of a line split at the separator byte; adjacent separators count as one.
std::vector<std::string> S_Pieces(const std::string& line) {
    std::vector<std::string> pieces;
    size_t start = 0;
    // Splitting "A", two separators, "B" gives two pieces: at the second separator end equals
    // start and nothing is pushed. When find meets no further separator, end becomes line.size()
    // and start moves one past it, which ends the loop, so an empty line or a trailing separator
    // adds no piece.
    while (start <= line.size()) {
        size_t end = line.find(ARCH_SEPARATOR, start);
        if (end == std::string::npos) end = line.size();
        if (end > start) pieces.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace

// Returns the address of the record's pointer, not the text, so callers can read, free or replace
// the value in place. The order here must match kCapacity and the order of pieces in a line. k is
// not checked and must lie between 0 and ARCH_FIELD_COUNT - 1.
char** ARCH_Field(ArchiveRecord* record, int k) {
    char** fields[ARCH_FIELD_COUNT] = {&record->SUSPENSE_ID,   &record->ATTACHMENT_SIZE, &record->OBJECT_ID,
                                       &record->RETIRED_FLAG,  &record->OBJECT_NAME,     &record->ATTACHMENT_DT,
                                       &record->ATTACHMENT_DESC, &record->WORK_CATEGORY, &record->DBMS_ID,
                                       &record->database,      &record->status};
    return fields[k];
}

ArchiveRecord* ARCH_NewRecord() {
    // The zeroed block matters: if a field's allocation fails below, the slots not yet reached are
    // still null, and ARCH_FreeRecord can release the half-built record.
    auto* record = static_cast<ArchiveRecord*>(std::calloc(1, sizeof(ArchiveRecord)));
    if (!record) return nullptr;
    for (int k = 0; k < ARCH_FIELD_COUNT; ++k) {
        *ARCH_Field(record, k) = static_cast<char*>(std::calloc(kCapacity[k] + 1, 1));
        if (!*ARCH_Field(record, k)) {
            ARCH_FreeRecord(record);
            return nullptr;
        }
    }
    return record;
}

void ARCH_FreeRecord(ArchiveRecord* record) {
    if (!record) return;
    for (int k = 0; k < ARCH_FIELD_COUNT; ++k) std::free(*ARCH_Field(record, k));
    std::free(record);
}

void ARCH_RecordDestroyFunc(void* record) {
    if (record) ARCH_FreeRecord(static_cast<ArchiveRecord*>(record));
}

int ARCH_SetField(ArchiveRecord* record, int k, const char* value) {
    // The new buffer is obtained before the old one is released, so when memory is short the field
    // keeps its former value. A null value is stored as an empty string.
    char* copy = Dup(value ? value : "", kCapacity[k]);
    if (!copy) return ARCH_NO_MEMORY;
    std::free(*ARCH_Field(record, k));
    *ARCH_Field(record, k) = copy;
    return 0;
}

int ARCH_WriteToFile(FILE* file, ArchiveRecord* record) {
    if (!file) {
        Log(ARCH_INVALID, "Invalid file data received");
        return ARCH_INVALID;
    }
    if (!record) {
        Log(ARCH_INVALID, "Invalid attachment data received");
        return ARCH_INVALID;
    }
    std::string line = RecordLine(record);
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) return ARCH_WRITE_FAILED;
    return 0;
}

ArchiveRecord* ARCH_ParseOneRecFromFile(const char* line) {
    if (!line) {
        Log(ARCH_INVALID, "No attachment data received.");
        return nullptr;
    }
    ArchiveRecord* record = ARCH_NewRecord();
    if (!record) return nullptr;
    std::vector<std::string> pieces = S_Pieces(line);
    // The piece number is the field number. A line with fewer pieces leaves the remaining fields
    // as the empty strings ARCH_NewRecord gave them; with twelve pieces the last one, k = 11, is
    // logged and skipped and the record is still returned.
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (k >= ARCH_FIELD_COUNT) {
            Log(ARCH_INVALID, "No record data received.");
            continue;
        }
        // The buffer has room for the whole piece and its terminator; the resize after the parse
        // cuts it back to the length of the parsed text.
        std::string value(pieces[k].size() + 1, '\0');
        ParseGetCompleteValue(pieces[k].c_str(), value.data(), value.size());
        value.resize(std::strlen(value.c_str()));
        if (ARCH_SetField(record, static_cast<int>(k), value.c_str()) != 0) {
            ARCH_FreeRecord(record);
            return nullptr;
        }
    }
    return record;
}
