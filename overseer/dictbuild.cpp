// The dictionary build's steps and its tables pass. The new files are built in a folder of their
// own inside the dictionary directory and renamed into place only when the whole build succeeded,
// so a program reading the dictionary meanwhile sees the old files or the new ones, never a
// half-built dictionary, and an abandoned build leaves the old dictionary as it was.
#include "overseer/dictbuild.h"

#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "overseer/tool.h"
#include "overseer/tool_bits.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/routeview/claimant.h"

namespace {

using tool_bits::PutU16;

std::string g_logText;

void CloseSeqFiles(DictBuildWork& w) {
    for (FILE** f : {&w.colm, &w.indc, &w.tabl, &w.tbdr, &w.alias})
        if (*f) {
            std::fclose(*f);
            *f = nullptr;
        }
    for (BtrvFile* b : {&w.tables, &w.fields, &w.ledgers, &w.kfields}) Dict_Close(*b);
}

// Step 2: each input exists (opened for reading and closed).
int CheckInputs(const std::string& source) {
    const struct { const char* name; int result; int message; } inputs[] = {
        {"colm.seq", 1, 5}, {"indc.seq", 2, 6}, {"tbdr.seq", 3, 7}, {"tabl.seq", 4, 8}};
    for (auto& in : inputs) {
        FILE* f = os::OpenFile(Dict_Path(source, in.name), "rb");
        if (!f) {
            Alrt_ShowMessage(in.message);
            return in.result;
        }
        std::fclose(f);
    }
    return 0;
}

// Step 3: the dictionary directory can be written.
bool DirectoryWritable(const std::string& dir) {
    std::string probe = Dict_Path(dir, "blah.xxx");
    FILE* f = os::OpenFile(probe, "wb");
    if (!f) return false;
    std::fclose(f);
    return os::RemoveFile(probe);
}

int OpenInputs(DictBuildWork& w) {
    w.colm = os::OpenFile(Dict_Path(w.source, "colm.seq"), "rb");
    w.indc = os::OpenFile(Dict_Path(w.source, "indc.seq"), "rb");
    w.tabl = os::OpenFile(Dict_Path(w.source, "tabl.seq"), "rb");
    w.tbdr = os::OpenFile(Dict_Path(w.source, "tbdr.seq"), "rb");
    w.alias = os::OpenFile(Dict_Path(w.source, "alias.seq"), "rb");  // may be missing
    return w.colm && w.indc && w.tabl && w.tbdr ? 0 : 8;
}

void CreateTableFile(const std::string& path, bool withNameKey) {
    std::vector<uint16_t> segs = {1, 4, 0, 25, 4, B_KEY_DUPLICATES};
    if (withNameKey) segs.insert(segs.end(), {5, 20, B_KEY_DUPLICATES});
    int16_t st = Dict_Create(path, kTableRecordLength, segs);
    if (st != B_OK) DictBuild_Fail(7, st);
}

bool IsRemovedCode(const char* code) {
    return strncasecmp(code, "EDDT", 4) == 0 || strncasecmp(code, "EDST", 4) == 0 ||
           strncasecmp(code, "EPIT", 4) == 0;
}

// Step 7: one record per TABL table, coded from TBDR; uncoded tables go to temp.seq.
}  // namespace

int DictBuild_TablesPass(DictBuildWork& w) {
    DictBuild_Print("Building Tables file...");
    FILE* temp = os::OpenFile(Dict_Path(w.dictionary, "temp.seq"), "wb");
    if (!temp) return 1;
    std::unique_ptr<FILE, int (*)(FILE*)> tempGuard(temp, std::fclose);
    int16_t st = Dict_Open(w.tables, Dict_Path(w.dictionary, "tables.btf"));
    if (st != B_OK) DictBuild_Fail(8, st);
    st = Dict_Open(w.ledgers, Dict_Path(w.dictionary, "ledgers.btf"));
    if (st != B_OK) DictBuild_Fail(8, st);
    std::vector<std::string> tbdr;
    std::string line;
    while (Dict_ReadLine(w.tbdr, line, 24)) {
        if (static_cast<int>(tbdr.size()) == kMaxTbdrRecords) {
            DictBuild_Print("Warning: TBDR records after record %d are not used.", kMaxTbdrRecords);
            break;
        }
        tbdr.push_back(line);
    }
    while (Dict_ReadLine(w.tabl, line, 55)) {
        DictBuild_Yield();
        char rec[kTableRecordLength];
        std::memset(rec, ' ', 29);
        rec[29] = 0;
        std::memcpy(rec + 4, line.data() + 4, 20);
        std::memcpy(rec + 24, line.data(), 4);
        rec[28] = line[54];
        for (auto& t : tbdr) {
            if (t.compare(20, 4, line, 0, 4) != 0) continue;
            size_t blank = t.find(' ');
            if (blank != std::string::npos && blank <= 4) {
                std::memcpy(rec, t.data(), 4);
                break;
            }
        }
        if (std::memcmp(rec, "    ", 4) == 0) {
            std::fwrite(rec, 1, 29, temp);
            std::fputc('\n', temp);
        }
        if (IsRemovedCode(rec)) continue;
        bool ledger = rec[28] == 'L';
        if (std::memcmp(rec, "    ", 4) == 0) continue;
        uint16_t len = kTableRecordLength;
        st = BTRV(B_INSERT, ledger ? w.ledgers.position : w.tables.position, rec, &len, w.keyBuffer, 0);
        if (st == B_DUPLICATE_KEY) {
            DictBuild_Print(ledger ? "Warning: Table number %*.*s occurs in TBDR more than once"
                                   : "Warning: Table number %*.*s occurs in TBDR more than once ",
                            4, 4, rec + 24);
            DictBuild_Print("Table %*.*s ignored.\n", 4, 4, rec);
        } else if (st != B_OK) {
            DictBuild_Fail(10, st);
        }
    }
    std::rewind(w.tabl);
    if (std::fclose(tempGuard.release()) != 0) return 1;
    if (Dict_Close(w.tables) != B_OK || Dict_Close(w.ledgers) != B_OK) DictBuild_Fail(12, 0);
    return 0;
}

namespace {

// Step 8: EDDT, EDST and EPIT never stay in tables.btf.
void RemoveReservedTables(DictBuildWork& w) {
    for (const char* code : {"EDDT", "EDST", "EPIT"}) {
        BtrvFile f;
        if (Dict_Open(f, Dict_Path(w.dictionary, "tables.btf")) != B_OK) {
            Alrt_ShowMessage(27);
            continue;
        }
        std::memcpy(w.keyBuffer, code, 4);
        uint16_t len = sizeof w.dataBuffer;
        if (BTRV(B_GET_EQUAL, f.position, w.dataBuffer, &len, w.keyBuffer, 0) == B_OK &&
            BTRV(B_DELETE, f.position, w.dataBuffer, &len, w.keyBuffer, 0) != B_OK)
            Alrt_ShowMessage(31);
        if (Dict_Close(f) != B_OK) Alrt_ShowMessage(29);
    }
}

constexpr const char* kDictFiles[] = {"tables.btf", "ledgers.btf", "fields.btf", "kfields.btf"};
constexpr const char* kPublishing = "publishing";   // in a build folder: its files are going into place
constexpr const char* kBuildPrefix = "dictbuild.";

enum class PublishResult { Published, Unchanged, Pending };

std::string S_Host(const std::string& path) { return os::ResolvePath(path); }

int g_renamesBeforeFailure = -1;   // tests: the publishing renames that work before one fails

bool S_PublishRename(const std::string& from, const std::string& to) {
    if (g_renamesBeforeFailure == 0) {
        g_renamesBeforeFailure = -1;
        return false;
    }
    if (g_renamesBeforeFailure > 0) --g_renamesBeforeFailure;
    return os::RenameFile(from, to);
}

// The mark in a build folder while its files go into place, and the one that replaces it while
// the old files are put back. Each lists the dictionary files that existed before the build.
constexpr const char* kRestoring = "restoring";

std::string S_Kept(const std::string& staging, const char* name) {
    return Dict_Path(staging, ("old." + std::string(name)).c_str());
}

bool S_Listed(const std::string& list, const char* name) {
    return ("\n" + list).find("\n" + std::string(name) + "\n") != std::string::npos;
}

// Puts the old dictionary back from a build folder marked "restoring": each file kept there goes
// back to its place, a file the dictionary did not have before is taken away again. Every step
// can be made again, so a restore stopped midway is finished by the next one. True when done.
bool RestoreOld(const std::string& staging, const std::string& dictionary) {
    std::string existed;
    if (!os::ReadWholeFile(Dict_Path(staging, kRestoring), existed)) return false;
    bool done = true;
    for (const char* name : kDictFiles) {
        std::string kept = S_Kept(staging, name);
        if (os::FileExists(kept)) done = os::RenameFile(kept, Dict_Path(dictionary, name)) && done;
        else if (!S_Listed(existed, name) && !os::FileExists(Dict_Path(staging, name)))
            done = os::RemoveFile(Dict_Path(dictionary, name)) && done;
    }
    return done;
}

// Puts the remaining files of a build folder marked "publishing" in place. True when done.
bool FinishPublishing(const std::string& staging, const std::string& dictionary) {
    bool done = true;
    for (const char* name : kDictFiles)
        if (os::FileExists(Dict_Path(staging, name)))
            done = os::RenameFile(Dict_Path(staging, name), Dict_Path(dictionary, name)) && done;
    return done;
}

// Moves the finished files into the dictionary directory, all of them or none. The old files are
// kept in the build folder first (linked, so they cost no copy) and a mark says the folder's files
// are going into place. When a rename fails, the mark is turned into "restoring" before the old
// files go back, so a build stopped at any point leaves a folder that the next build window
// finishes one way or the other (DictBuild_RemoveAbandoned): forwards while "publishing", back
// while "restoring", never a mix of old and new files.
PublishResult Publish(const std::string& staging, const std::string& dictionary) {
    std::string existed;
    for (const char* name : kDictFiles) {
        std::string old = S_Host(Dict_Path(dictionary, name));
        if (!os::FileExists(old)) continue;
        if (::link(old.c_str(), S_Host(S_Kept(staging, name)).c_str()) != 0) return PublishResult::Unchanged;
        existed += std::string(name) + "\n";
    }
    if (!os::WriteWholeFile(Dict_Path(staging, kPublishing), existed)) return PublishResult::Unchanged;
    size_t moved = 0;
    for (; moved < std::size(kDictFiles); ++moved)
        if (!S_PublishRename(Dict_Path(staging, kDictFiles[moved]), Dict_Path(dictionary, kDictFiles[moved]))) break;
    if (moved == std::size(kDictFiles)) return PublishResult::Published;
    if (moved == 0) return os::RemoveFile(Dict_Path(staging, kPublishing)) ? PublishResult::Unchanged : PublishResult::Pending;
    if (!os::RenameFile(Dict_Path(staging, kPublishing), Dict_Path(staging, kRestoring))) return PublishResult::Pending;
    return RestoreOld(staging, dictionary) ? PublishResult::Unchanged : PublishResult::Pending;
}

void RemoveStaging(const std::string& staging) {
    for (auto& name : os::ListDirectory(os::ResolvePath(staging))) os::RemoveFile(Dict_Path(staging, name.c_str()));
    ::rmdir(os::ResolvePath(staging).c_str());
}

// The claim a build folder's name makes ("dictbuild.<claim>": the builder's process id and the
// mark that a later process given the same id cannot carry; an older folder names the id alone),
// or "" for another name.
std::string S_BuildClaimOf(const std::string& name) {
    if (name.rfind(kBuildPrefix, 0) != 0) return "";
    std::string claim = name.substr(std::strlen(kBuildPrefix));
    return routeview::ReferenceProcess(claim) > 0 ? claim : "";
}

int RunSteps(DictBuildWork& w, const std::string& dictionary) {
    int result = DirectoryWritable(dictionary) ? 0 : 6;
    if (result == 0) result = OpenInputs(w);
    if (result != 0) return result;
    DictBuild_Print("Creating Tables file...");
    CreateTableFile(Dict_Path(w.dictionary, "tables.btf"), true);
    DictBuild_Print("Creating Ledgers file...");
    CreateTableFile(Dict_Path(w.dictionary, "ledgers.btf"), false);
    result = DictBuild_TablesPass(w);
    if (result != 0) return result;
    RemoveReservedTables(w);
    LedgerTableName_Open(w.dictionary.c_str());
    os::RemoveFile(Dict_Path(w.dictionary, "temp.seq"));
    DictBuild_CreateFields(w);
    DictBuild_FieldsPass(w);
    DictBuild_CreateKeyFields(w);
    DictBuild_KeyFieldsPass(w);
    return 0;
}

}  // namespace

std::string Dict_Path(const std::string& directory, const char* name) {
    if (directory.empty()) return name;
    char last = directory.back();
    return directory + (last == '\\' || last == '/' ? "" : "\\") + name;
}

bool Dict_ReadLine(FILE* file, std::string& line, size_t width) {
    line.clear();
    int c;
    while ((c = std::fgetc(file)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < width) line.resize(width, ' ');
    return true;
}

int16_t Dict_Create(const std::string& path, uint16_t recordLength, const std::vector<uint16_t>& segments) {
    size_t count = segments.size() / 3;
    std::vector<unsigned char> spec(16 + 16 * count, 0);
    unsigned keys = 0;
    for (size_t i = 0; i < count; ++i) {
        PutU16(spec.data() + (16 + 16 * i), segments[3 * i]);
        PutU16(spec.data() + (18 + 16 * i), segments[3 * i + 1]);
        PutU16(spec.data() + (20 + 16 * i), segments[3 * i + 2]);
        if (!(segments[3 * i + 2] & B_KEY_SEGMENTED)) ++keys;
    }
    PutU16(spec.data() + 0, recordLength);
    PutU16(spec.data() + 2, 3584);
    PutU16(spec.data() + 4, keys);
    char position[kBtrvPositionBlockSize];
    char key[256];
    std::snprintf(key, sizeof key, "%s", path.c_str());
    uint16_t len = static_cast<uint16_t>(spec.size());
    return BTRV(B_CREATE, position, spec.data(), &len, key, 0);
}

int16_t Dict_Open(BtrvFile& file, const std::string& path, int mode) {
    // A build stopped between its publishing renames left a mix of old and new files: every
    // reader finishes (or undoes) that publication first, so none reads the mix.
    DictBuild_RemoveAbandoned(os::DirName(path).c_str());
    char key[256];
    std::snprintf(key, sizeof key, "%s", path.c_str());
    int16_t st = BTRV(B_OPEN, file.position, nullptr, nullptr, key, mode);
    file.open = st == B_OK;
    return st;
}

int16_t Dict_Close(BtrvFile& file) {
    if (!file.open) return B_OK;
    file.open = false;
    return BTRV(B_CLOSE, file.position, nullptr, nullptr, nullptr, 0);
}

void DictBuild_Fail(int step, int status) {
    DictBuild_Print("Error %d %d\n", step, status);
    throw DictBuildAbandon{step, status};
}

void DictBuild_Yield() { EVT_Yield(); }

int DictBuild_Print(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (std::strncmp(text, "Warning", 7) != 0) DictBuild_Status(text);
    DictBuild_Log(text);
    return static_cast<int>(std::strlen(text));
}

const std::string& DictBuild_LogText() { return g_logText; }

void DictBuild_LogAppend(const char* text) {
    g_logText += text;
    if (g_logText.empty() || g_logText.back() != '\n') g_logText += '\n';
}

void DictBuild_LogClear() { g_logText.clear(); }

void DictBuild_FailPublishRenameAfter(int renames) { g_renamesBeforeFailure = renames; }

void DictBuild_RemoveAbandoned(const char* dictionaryDirectory) {
    std::string dictionary = dictionaryDirectory ? dictionaryDirectory : "";
    for (const os::DirectoryEntry& e : os::ListDirectoryEntries(os::ResolvePath(dictionary.empty() ? "." : dictionary))) {
        std::string claim = S_BuildClaimOf(e.name);
        // A folder whose builder still runs is its own; a process that only took the builder's id
        // since does not keep it.
        if (!e.directory || claim.empty() || routeview::ReferenceProcessRuns(claim)) continue;
        std::string staging = Dict_Path(dictionary, e.name.c_str());
        // A build stopped while its files went into place is finished, one stopped while the old
        // files went back is put back; a folder that cannot be finished now stays for the next time.
        bool done = true;
        if (os::FileExists(Dict_Path(staging, kRestoring))) done = RestoreOld(staging, dictionary);
        else if (os::FileExists(Dict_Path(staging, kPublishing))) done = FinishPublishing(staging, dictionary);
        if (done) RemoveStaging(staging);
    }
}

int DictBuild_Run(const char* sourceDirectory, const char* dictionaryDirectory) {
    DictBuild_RemoveAbandoned(dictionaryDirectory);
    auto w = std::make_unique<DictBuildWork>();
    w->source = sourceDirectory;
    std::string dictionary = dictionaryDirectory;
    // Named with a fresh claim: never the folder of a stopped build that had this process's id.
    std::string staging = Dict_Path(dictionary, (kBuildPrefix + routeview::NewReference()).c_str());
    int result = 0;
    bool staged = false;
    try {
        result = CheckInputs(w->source);
        if (result == 0) {
            staged = os::MakeDirectories(os::ResolvePath(staging));
            w->dictionary = staging;
            result = RunSteps(*w, dictionary);
        }
    } catch (const DictBuildAbandon&) {
        result = kDictBuildAbandoned;
    }
    CloseSeqFiles(*w);
    PublishResult published = result == 0 ? Publish(staging, dictionary) : PublishResult::Unchanged;
    if (result == 0 && published != PublishResult::Published)
        result = published == PublishResult::Pending ? kDictBuildPending : 6;
    // A folder whose files are still going in or back stays, marked, for the next build window.
    if (staged && published != PublishResult::Pending) RemoveStaging(staging);
    return result;
}
