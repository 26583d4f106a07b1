// The INI reader class and its process-wide record of files and sections read. The record is
// guarded by a mutex, so readers on several threads of one process cannot corrupt it.
#include "comm/bedrock/zmxini.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "comm/bedrock/zmxos.h"
#include "platform/comm/zmxutil.h"
#include "platform/os/os.h"

// Reads INI files in two ways: single values through the ZMXGetProfile functions, and whole
// sections line by line into a ZMXINIUser callback. The value getters need only the file name, but
// parseINIsection needs an earlier successful openINIFile, which finds or adds the file's record
// and points mpFileInfo at it. This list is shared by all readers in the process and owns the file
// records, which own their sections and entries. Each parse first frees the sections of every
// file, so the list holds at most the section parsed last.
ZMXList ZMXINIFile::mFileInfo;

// The mutex is recursive because locked functions call each other: openINIFile calls
// getFileInfoItem, and parseINIsection calls cleanPartialList. A plain mutex would deadlock there.
// Being a local static, it is built on first use.
static std::recursive_mutex& S_ListMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Frees the record when the library is unloaded.
static struct S_ListCleaner {
    S_ListCleaner() { S_ListMutex(); }  // the mutex must outlive this object
    // mFileInfo is defined above this object, so it is destroyed later and can still be walked
    // here.
    ~S_ListCleaner() { ZMXINIFile::cleanList(); }
} s_listCleaner;

// Copies at most width - 1 characters and a terminator.
static void S_CopyCut(char* to, const char* from, size_t width) {
    // A null source gives an empty string. The width must be at least 1, because width - 1 is
    // unsigned and would wrap at 0.
    size_t n = from ? strnlen(from, width - 1) : 0;
    std::memcpy(to, from ? from : "", n);
    to[n] = '\0';
}

static void S_FreeSection(ZMXINISectionInfoStruct* section) {
    // Asking for item 0 on every pass restarts at the head, which is needed because the item just
    // found is removed. Loops that remove nothing step on with get(1).
    for (void* e = section->entries.get(0); e; e = section->entries.get(0)) {
        section->entries.remove(e);
        delete static_cast<ZMXINIEntryStruct*>(e);
    }
    delete section;
}

static void S_FreeSections(ZMXINIFileInfoStruct* file) {
    for (void* s = file->sections.get(0); s; s = file->sections.get(0)) {
        file->sections.remove(s);
        S_FreeSection(static_cast<ZMXINISectionInfoStruct*>(s));
    }
}

// Deletes the file records too, so an mpFileInfo taken earlier is no longer valid. Readers must
// call openINIFile again before they parse.
void ZMXINIFile::cleanList() {
    std::lock_guard<std::recursive_mutex> lock(S_ListMutex());
    for (void* f = mFileInfo.get(0); f; f = mFileInfo.get(0)) {
        mFileInfo.remove(f);
        auto* file = static_cast<ZMXINIFileInfoStruct*>(f);
        S_FreeSections(file);
        delete file;
    }
}

// Keeps the file records, because open readers point at them through mpFileInfo, and frees only
// what hangs below them.
void ZMXINIFile::cleanPartialList() {
    std::lock_guard<std::recursive_mutex> lock(S_ListMutex());
    for (void* f = mFileInfo.get(0); f; f = mFileInfo.get(1)) S_FreeSections(static_cast<ZMXINIFileInfoStruct*>(f));
}

ZMXINIFile::ZMXINIFile(ZMXErrorStruct* errorStruct, const char* fileName)
    : ZMXErrorClass(errorStruct), mszFileName{}, mpFileInfo(nullptr) {
    // Names longer than 127 characters are cut, here and in openINIFile, so the lookup compares
    // names cut in the same way.
    S_CopyCut(mszFileName, fileName, sizeof mszFileName);
}

ZMXINIFile::~ZMXINIFile() = default;

ZMXINIFileInfoStruct* ZMXINIFile::getFileInfoItem(const char* fileName) {
    std::lock_guard<std::recursive_mutex> lock(S_ListMutex());
    for (void* f = mFileInfo.get(0); f; f = mFileInfo.get(1)) {
        auto* file = static_cast<ZMXINIFileInfoStruct*>(f);
        // A nonzero ZMXStrCmp is taken as a match, the reverse of strcmp.
        if (ZMXStrCmp(file->szFileName, fileName)) return file;
    }
    return nullptr;
}

// The section returned stays valid only until the next parse or clean frees it.
ZMXINISectionInfoStruct* ZMXINIFile::getSectionInfoItem(const char* sectionName) {
    std::lock_guard<std::recursive_mutex> lock(S_ListMutex());
    if (!mpFileInfo) return nullptr;
    for (void* s = mpFileInfo->sections.get(0); s; s = mpFileInfo->sections.get(1)) {
        auto* section = static_cast<ZMXINISectionInfoStruct*>(s);
        if (ZMXStrCmp(section->szSectionName, sectionName)) return section;
    }
    return nullptr;
}

uint32_t ZMXINIFile::openINIFile(const char* fileName) {
    // Null keeps the name given to the constructor.
    if (fileName) S_CopyCut(mszFileName, fileName, sizeof mszFileName);
    std::lock_guard<std::recursive_mutex> lock(S_ListMutex());
    // A known name succeeds without a look at the disk, so a file deleted since then shows up only
    // when it is read.
    if (ZMXINIFileInfoStruct* known = getFileInfoItem(mszFileName)) {
        mpFileInfo = known;
        return 0;
    }
    if (!ZMXFileExists(mszFileName))
        return setPrimaryError(2101, "There was an error opening the INI File : (%s)!", mszFileName);
    auto* file = new (std::nothrow) ZMXINIFileInfoStruct{};
    if (!file || mFileInfo.add(file, 1) != 0) {
        delete file;
        return setPrimaryError(1, "Memory Allocation Error!");
    }
    // The record is already in the list without its name at this point; the lock keeps other
    // threads from seeing it so.
    S_CopyCut(file->szFileName, mszFileName, sizeof file->szFileName);
    mpFileInfo = file;
    return 0;
}

uint32_t ZMXINIFile::getIntValue(const char* section, const char* key, int32_t* out) {
    if (out) *out = 0;
    // The largest 32-bit integer serves as the mark for a missing key, so it cannot be told apart
    // as a stored value.
    int value = ZMXGetProfileInt(section, key, 0x7FFFFFFF, mszFileName);
    if (value == 0x7FFFFFFF)
        return setPrimaryError(2100, "The key (%s) was not found in the INI File : (%s)!", key, mszFileName);
    if (out) *out = value;
    return 0;
}

uint32_t ZMXINIFile::getStrValue(const char* section, const char* key, uint32_t length, char* out) {
    // Starts as the default text, so a file that cannot be read reports the key as missing.
    char text[128] = "DEFAULT";
    // ZMXGetProfileString may write length + 1 bytes, so 127 is passed for a buffer of 128.
    uint32_t got = ZMXGetProfileString(section, key, "DEFAULT", text, sizeof text - 1, mszFileName);
    if (std::strcmp(text, "DEFAULT") == 0)
        return setPrimaryError(2100, "The key (%s) was not found in the INI File : (%s)!", key, mszFileName);
    if (out) {
        // For "hello world" and a length of 5, got is 11 and 5 characters are copied; the
        // terminator goes into the sixth byte.
        size_t n = std::min<size_t>(length, got);
        std::memcpy(out, text, n);
        out[n] = '\0';
    }
    return 0;
}

// Splits off the key of one line. For "ONE =  first value" it stores ONE, returns ZMX_TOKEN_EQUALS
// and leaves the cursor just after "=", where the value begins. The key buffer must hold 32 bytes.
// Here 2103 merely marks a line that is no assignment; no error is recorded.
uint32_t ZMXINIFile::parseINIvariable(char** cursor, char* keyBuffer) {
    // Lines from ZMXReadLine hold at most 255 characters, so no token can outgrow 256 bytes.
    char token[256];
    uint32_t type = ZMXParseGetToken(cursor, token);
    if (type == ZMX_TOKEN_SECTION || type == ZMX_TOKEN_END) return type;
    if (type != ZMX_TOKEN_WORD) return 2103;
    S_CopyCut(keyBuffer, token, 32);
    char equals[256];
    return ZMXParseGetToken(cursor, equals) == ZMX_TOKEN_EQUALS ? uint32_t{ZMX_TOKEN_EQUALS} : 2103u;
}

uint32_t ZMXINIFile::parseINIsection(const char* section, ZMXINIUser* user) {
    std::vector<std::pair<std::string, std::string>> entries;  // (value, key) in file order
    uint32_t result = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(S_ListMutex());
        // Runs before the file is opened, so a parse that fails has still dropped the sections
        // recorded earlier.
        cleanPartialList();
        FILE* file = os::OpenFile(mszFileName, "r");
        if (!file || !mpFileInfo) {
            if (file) std::fclose(file);
            return setPrimaryError(2103, "There was an error parsing the INI File : (%s)!", mszFileName);
        }
        auto* record = new (std::nothrow) ZMXINISectionInfoStruct{};
        if (!record) {
            std::fclose(file);
            return setPrimaryError(1, "Memory Allocation Error!");
        }
        S_CopyCut(record->szSectionName, section, sizeof record->szSectionName);
        // ZMXReadLine trims both ends of a line, so an indented header still matches.
        std::string header = std::string("[") + (section ? section : "") + "]";
        char line[256];
        bool found = false;
        while (!found && ZMXReadLine(file, line)) found = ZMXStrCmp(line, header.c_str());
        if (!found) {
            delete record;
            std::fclose(file);
            return setPrimaryError(2104, "The (%s) section was not found in the INI File : (%s)!", section, mszFileName);
        }
        while (ZMXReadLine(file, line)) {
            char* cursor = line;
            char key[32] = "";
            uint32_t kind = parseINIvariable(&cursor, key);
            if (kind == ZMX_TOKEN_SECTION) break;
            // Empty lines, notes and lines without "=" end up here and are passed over, not
            // reported.
            if (kind != ZMX_TOKEN_EQUALS) continue;
            auto* entry = new (std::nothrow) ZMXINIEntryStruct{};
            if (!entry || record->entries.add(entry, 1) != 0) {
                delete entry;
                S_FreeSection(record);
                std::fclose(file);
                return setPrimaryError(1, "Memory Allocation Error!");
            }
            // The value is all the text after the first "=", so later "=" or ";" characters stay
            // in it. It is cut at 127 characters.
            S_CopyCut(entry->szValue, RightTrimString(LeftTrimString(cursor)), sizeof entry->szValue);
            S_CopyCut(entry->szKey, RightTrimString(LeftTrimString(key)), sizeof entry->szKey);
            // Copies the stored text, so the callback receives the same cut and trimmed strings as
            // the record holds.
            entries.emplace_back(entry->szValue, entry->szKey);
        }
        if (std::fclose(file) != 0)
            result = setPrimaryError(2102, "There was an error closing the INI File : (%s)!", mszFileName);
        // Once added, the record belongs to the list; until then every failing path must free it
        // here.
        if (mpFileInfo->sections.add(record, 1) != 0) {
            S_FreeSection(record);
            return setPrimaryError(1, "Memory Allocation Error!");
        }
    }
    // The callbacks run outside the lock, on copies, in file order.
    for (auto& [value, key] : entries) {
        // With a null user the section is still recorded, but nobody is called.
        if (!user) break;
        result = user->assign(value.data(), key.data());
    }
    return result;
}

// There is nothing to close, since each parse opens and closes the file itself. The reader can go
// on parsing afterwards.
uint32_t ZMXINIFile::closeINIFile() { return 0; }

const char* ZMXINIFile::getFileName() { return mszFileName; }
