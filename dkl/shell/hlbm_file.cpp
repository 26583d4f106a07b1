// Bookmarks: the bookmark file, its records and the in-memory lists.
#include <cstring>

#include "dkl/shell/btrf.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/hlbm.h"
#include "dkl/shell/hlnav.h"
#include "platform/btrieve/btrieve.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::PutU16;

// Field offsets of a bookmark record.
enum {
    // Each text field is one byte wider than its longest text, so an offset is the previous offset
    // plus that width: 35 + 256 = 291 for the code, 291 + 5 = 296 for its name. S_BookmarkRecord
    // and S_ParseBookmarkRecord must agree on these offsets, since existing files hold records
    // laid out this way.
    kName = 0, kSeparator = 33, kType = 34, kDescription = 35, kCode = 291, kCodeName = 296, kApp = 396,
    kAppName = 411, kVariable = 511,
};

// Overwrites n bytes with n bytes, so the record keeps its length and the rest of the field keeps
// the caller's blanks. A null text leaves the field blank.
void S_Put(std::string& record, size_t at, size_t width, const char* text) {
    size_t n = text ? os::Utf8Fit(text, std::string::npos, width) : 0;   // the field's bytes, whole characters
    record.replace(at, n, text ? text : "", n);
}

// Needs width + 1 bytes at out. A short record gives what it has: with length 420, a field at 411
// of width 99 yields at most 9 bytes, and a field past the end yields an empty text. Trailing
// blanks are taken for padding, so a text's own trailing blanks do not survive a store and a read.
void S_Get(const char* record, size_t length, size_t at, size_t width, char* out) {
    size_t n = at < length ? std::min(width, length - at) : 0;
    while (n > 0 && (record[at + n - 1] == ' ' || record[at + n - 1] == '\0')) --n;
    std::memcpy(out, record + at, n);
    out[n] = '\0';
}


// Tied to a scope so that every early return also ends the wait state.
struct WaitState {
    WaitState() { WMGR_SetWaitState(nullptr, 1); }
    ~WaitState() { WMGR_SetWaitState(nullptr, 0); }
};

}  // namespace

// The list holds the pointer itself, and S_LoadBookmarks later frees the record through it.
void S_AppendBookmark(DynArray* list, BookmarkRec* rec) {
    int index = ARR_Append(list, sizeof(void*));
    ARR_Items(list)[index] = rec;
}

// The zeroing matters beyond empty texts: S_ParseBookmarkRecord and S_FreeBookmarkRec test docKey
// and tableData for null to learn whether there is a block to reuse or dispose.
BookmarkRec* S_NewBookmarkRec() {
    auto* rec = static_cast<BookmarkRec*>(PTR_New(sizeof(BookmarkRec)));
    std::memset(rec, 0, sizeof *rec);
    return rec;
}

void S_FreeBookmarkRec(BookmarkRec* rec) {
    if (!rec) return;
    if (rec->docKey) PTR_Dispose(rec->docKey);
    if (rec->tableData) PTR_Dispose(rec->tableData);
    PTR_Dispose(rec);
}

int S_CreateBookmarkFile(const char* path) {
    // 16 bytes describe the file, then 16 bytes each of the two keys.
    unsigned char spec[48] = {};
    PutU16(spec + 0, HLBM_FIXED_LEN);
    PutU16(spec + 2, 1024);
    PutU16(spec + 4, 2);
    PutU16(spec + 10, 3);
    // Key positions count from 1, so the name at offset 0 is position 1 and the type letter at
    // offset 34 is position 35. Without the duplicates flag a name can occur once in the file,
    // whether for a document or a table; the modifiable flag lets a stored record change its name.
    PutU16(spec + 16, 1);  // key 0: the name
    PutU16(spec + 18, 33);
    PutU16(spec + 20, B_KEY_MODIFIABLE);
    PutU16(spec + 32, 35);  // key 1: the type letter, duplicates
    PutU16(spec + 34, 1);
    PutU16(spec + 36, B_KEY_DUPLICATES);
    char pos[256] = {};
    char name[256] = {};
    std::snprintf(name, sizeof name, "%s", path);
    uint16_t length = sizeof spec;
    return BTRV(B_CREATE, pos, spec, &length, name, 0) == B_OK ? 1 : 0;
}

std::string S_BookmarkFilePath() {
    void* main = WMGR_GetMainWin();
    _ProfileRec* profile = main ? CWIN_GetProfile(main) : nullptr;
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    char value[256] = "";
    if (ini) ParseGetVarValue(ini, "DESKTOP", "BookmarkDB", value, nullptr);
    std::string name = *value ? value : "bmarks.btf";
    // The result is not needed here: S_WriteBookmark tries again to create a missing file before
    // it stores a bookmark.
    if (!os::FileExists(os::ResolvePath(name))) S_CreateBookmarkFile(name.c_str());
    std::vector<std::string> path{"."};
    for (const std::string& dir : os::SearchPath("HL_PATH")) path.push_back(dir);
    // The current directory comes first, so a file there wins over one along HL_PATH. When none is
    // found the name itself is returned, never an empty path.
    std::string found = os::FindFile(name, path);
    return found.empty() ? name : found;
}

// Mirrors the first 35 bytes of a record: the name padded with blanks to 33, a blank, the type
// letter. The padding must match S_BookmarkRecord's, or a lookup by name finds nothing.
std::string S_BookmarkKey(const char* name, char type) {
    std::string key(HLBM_KEY_LEN, ' ');
    S_Put(key, 0, 33, name);
    key[34] = type;
    return key;
}

std::string S_BookmarkRecord(const BookmarkRec* rec) {
    bool doc = rec->type == 'D';
    std::string record(doc ? HLBM_DOC_RECORD_LEN : HLBM_TABLE_RECORD_LEN, ' ');
    S_Put(record, kName, 33, rec->name);
    record[kSeparator] = ' ';
    record[kType] = rec->type;
    S_Put(record, kDescription, 256, rec->description);
    S_Put(record, kCode, 5, rec->code);
    S_Put(record, kCodeName, 100, rec->codeName);
    S_Put(record, kApp, 15, rec->application);
    S_Put(record, kAppName, 100, rec->applicationName);
    if (doc) {
        // The key is copied as 44 raw bytes, zeros included, so docKey must point at that many;
        // 511 + 44 gives the 555 of a document record.
        if (rec->docKey) record.replace(kVariable, 44, rec->docKey, 44);
    } else {
        // Zeros replace the blanks here because the reader finds the end of the text with strnlen.
        // Text of the full 2,100 bytes still leaves one zero, as 2,612 - 511 = 2,101.
        std::fill(record.begin() + kVariable, record.end(), '\0');
        const char* data = rec->tableData ? rec->tableData : "";
        record.replace(kVariable, std::min(std::strlen(data), size_t{HLBM_TABLE_DATA_MAX}), data);
    }
    return record;
}

// The record must come from S_NewBookmarkRec or an earlier parse, because its pointers are tested,
// reused and disposed. Table data is taken over only on request: the lists do without it, and
// S_ReadBookmark fetches it for a single bookmark.
void S_ParseBookmarkRecord(const char* record, size_t length, BookmarkRec* rec, bool keepTableData) {
    S_Get(record, length, kName, HLBM_NAME_LEN, rec->name);
    rec->type = length > kType ? record[kType] : ' ';
    S_Get(record, length, kDescription, HLBM_DESC_LEN, rec->description);
    S_Get(record, length, kCode, HLBM_CODE_LEN, rec->code);
    S_Get(record, length, kCodeName, HLBM_CODE_NAME_LEN, rec->codeName);
    S_Get(record, length, kApp, HLBM_APP_LEN, rec->application);
    S_Get(record, length, kAppName, HLBM_APP_NAME_LEN, rec->applicationName);
    if (rec->type == 'D') {
        if (!rec->docKey) rec->docKey = static_cast<char*>(PTR_New(HLBM_DOCKEY_LEN));
        // Clearing all 45 bytes and copying at most 44 keeps the last one 0, also when the record
        // is short.
        std::memset(rec->docKey, 0, HLBM_DOCKEY_LEN);
        if (length > kVariable) std::memcpy(rec->docKey, record + kVariable, std::min<size_t>(44, length - kVariable));
    } else if (keepTableData && length > kVariable) {
        size_t n = strnlen(record + kVariable, length - kVariable);
        if (rec->tableData) PTR_Dispose(rec->tableData);
        rec->tableData = static_cast<char*>(PTR_New(n + 1));
        std::memcpy(rec->tableData, record + kVariable, n);
        rec->tableData[n] = '\0';
    }
}

// Stores the bookmark, or removes it when deleteFlag is set; a deletion does not create a missing
// file. The name and type in rec select the record.
int S_WriteBookmark(BookmarkRec* rec, int deleteFlag) {
    BookmarkData* data = S_BookmarkData();
    if (!data) return 0;
    WaitState wait;
    // A file that could not be made at start is made now.
    if (!deleteFlag && !os::FileExists(data->path) && !S_CreateBookmarkFile(data->path)) return 0;
    std::string record = S_BookmarkRecord(rec);
    char key[256] = {};
    std::string k = S_BookmarkKey(rec->name, rec->type);
    std::memcpy(key, k.data(), k.size());
    return BTRF_UpsertRecord(data->path, record.data(), static_cast<uint16_t>(record.size()), key, deleteFlag);
}

// The caller sets name and type; a successful read fills in the rest, table data included. On
// failure rec is left as it was and the status bar tells the user.
int S_ReadBookmark(BookmarkRec* rec) {
    BookmarkData* data = S_BookmarkData();
    bool ok = false;
    if (data) {
        WaitState wait;
        // Sized for the longer table record, so either type fits.
        std::vector<char> record(HLBM_TABLE_RECORD_LEN);
        uint16_t length = HLBM_TABLE_RECORD_LEN;
        char key[256] = {};
        std::string k = S_BookmarkKey(rec->name, rec->type);
        std::memcpy(key, k.data(), k.size());
        ok = BTRF_RunOperation(data->path, record.data(), &length, key, B_GET_EQUAL, 0) == 1;
        if (ok) S_ParseBookmarkRecord(record.data(), length, rec, true);
    }
    if (!ok) {
        STBAR_SetMessage1("Error retrieving bookmark from database");
        STBAR_HighLightMsg();
    }
    return ok ? 1 : 0;
}

// Rebuilds one list from the file. The old records are freed first, so pointers to them kept
// elsewhere, such as in tree rows, must not be used afterwards.
int S_LoadBookmarks(char type) {
    BookmarkData* data = S_BookmarkData();
    if (!data) return 0;
    DynArray*& list = type == 'D' ? data->docs : data->tables;
    while (ARR_Count(list) > 0) {
        S_FreeBookmarkRec(static_cast<BookmarkRec*>(ARR_Get(list, ARR_Count(list) - 1)));
        ARR_Delete(list, ARR_Count(list) - 1);
    }
    char pos[256] = {};
    char key[256] = {};
    std::snprintf(key, sizeof key, "%s", data->path);
    BTRV(B_OPEN, pos, nullptr, nullptr, key, B_MODE_NORMAL);
    // Document records are read with a buffer of their own size: the scan ends at the first
    // (longer) table record as well as at the end of the file.
    std::vector<char> record(type == 'D' ? HLBM_DOC_RECORD_LEN : HLBM_TABLE_RECORD_LEN);
    // The buffer held the path for the open; from here on it is the search value of key 1, a
    // single type letter.
    std::memset(key, 0, sizeof key);
    key[0] = type;
    int op = B_GET_EQUAL;
    for (;;) {
        // Set again on each pass, because the call replaces it with the length of the record it
        // read.
        uint16_t length = static_cast<uint16_t>(record.size());
        if (BTRV(op, pos, record.data(), &length, key, 1) != B_OK) break;
        // Getting the next record runs on in key order past the last one of this type, so the
        // letter is checked each time; the length test comes first so that offset 34 is inside the
        // data.
        if (length <= 34 || record[34] != type) break;
        BookmarkRec* rec = S_NewBookmarkRec();
        S_ParseBookmarkRecord(record.data(), length, rec, false);
        S_AppendBookmark(list, rec);
        op = B_GET_NEXT;
    }
    BTRV(B_CLOSE, pos, nullptr, nullptr, key, 1);
    (type == 'D' ? data->docsLoaded : data->tablesLoaded) = 1;
    return 1;
}

// Names are compared with case. A currentName lets a bookmark keep its own name: "Sales" is free
// when currentName is "Sales", but taken when currentName is null and a bookmark has it.
int S_IsBookmarkNameFree(const char* name, const char* currentName) {
    BookmarkData* data = S_BookmarkData();
    if (!data) return 0;
    if (!data->docsLoaded) S_LoadBookmarks('D');
    if (!data->tablesLoaded) S_LoadBookmarks('T');
    // Both lists count, since the file's name key is shared by documents and tables.
    for (DynArray* list : {data->docs, data->tables})
        for (int i = 0; i < ARR_Count(list); ++i) {
            auto* rec = static_cast<BookmarkRec*>(ARR_Get(list, i));
            if (std::strcmp(rec->name, name) == 0 && !(currentName && std::strcmp(currentName, name) == 0)) return 0;
        }
    return 1;
}
