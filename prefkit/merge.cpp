// Base and user settings files: finding or creating them, merging them into the file the editor
// edits, and splitting the edited file back into a user file that holds only what differs from
// the base file (prefkit/inimerge.h keeps every line the editor does not change).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "platform/os/os.h"
#include "prefkit/inimerge.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "prefkit/savelock.h"
#include "utilbox/prof.h"

namespace {

constexpr const char* kBlankSettings = "[DESKTOP]\nType = DESKTOP\n";

// Yes/No question: true for Yes.

// Writes the output file: source without what it shares with the base file, keeping the user
// file's own lines (when a user file is given) and, with the source as it was loaded, what the
// session left untouched. 0 when written, else the answer to the alert.
int SplitAgainstBase(const char* base, const char* source, const char* user, const char* output,
                     const std::string* loaded = nullptr) {
    pk::IniDoc baseDoc, sourceDoc, userDoc, loadedDoc;
    if (loaded) pk::ParseIniDoc(*loaded, loadedDoc);
    if (!pk::ReadIniDoc(base ? base : "", baseDoc)) return PK_Inform("Could not open HL.INI during Save in UnMerge");
    if (!pk::ReadIniDoc(source ? source : "", sourceDoc))
        return PK_Inform("Could not open Temporary File during Save in UnMerge");
    if (user && !pk::ReadIniDoc(user, userDoc)) return PK_Inform("Could not open USER.INI during Save in UnMerge");
    if (!output || !os::WriteWholeFile(output, pk::SplitIni(baseDoc, sourceDoc, userDoc, loaded ? &loadedDoc : nullptr))) {
        std::string why = os::WriteRefusalText(errno);
        return PK_Inform(("Could not open USERID.INI File during Save in UnMerge" + (why.empty() ? "" : "\n" + why)).c_str());
    }
    return 0;
}

// Writes the merged file of base and user file; false when a file cannot be read or written.
bool MergeFiles(const std::string& base, const std::string& user, const std::string& merged) {
    pk::IniDoc baseDoc, userDoc;
    if (!pk::ReadIniDoc(base, baseDoc) || !pk::ReadIniDoc(user, userDoc)) return false;
    return os::WriteWholeFile(merged, pk::MergeIni(baseDoc, userDoc));
}

// ---- Paths ---------------------------------------------------------------------------------

// A path's directory with its trailing separator ("" when none) and its name without extension.
struct PathParts {
    std::string dir;
    std::string name;
};

PathParts SplitPath(const std::string& path) {
    std::string normal = path;
    for (char& c : normal)
        if (c == '\\') c = '/';
    PathParts p;
    size_t slash = normal.rfind('/');
    p.dir = slash == std::string::npos ? "" : normal.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? normal : normal.substr(slash + 1);
    size_t dot = file.rfind('.');
    p.name = dot == std::string::npos ? file : file.substr(0, dot);
    return p;
}

std::string CurrentDir() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

bool Readable(const std::string& path) {
    FILE* f = os::OpenFile(path, "r");
    if (f) std::fclose(f);
    return f != nullptr;
}

// A write test like an append open; a file without its owner's write bit counts as read-only
// even for a user the system would let write.
bool Writable(const std::string& path) {
    struct stat st {};
    if (::stat(os::ResolvePath(path).c_str(), &st) == 0 && !(st.st_mode & S_IWUSR)) return false;
    FILE* f = os::OpenFile(path, "a");
    if (f) std::fclose(f);
    return f != nullptr;
}

bool ClearReadOnly(const std::string& path) {
    struct stat st {};
    std::string real = os::ResolvePath(path);
    if (::stat(real.c_str(), &st) != 0) return false;
    return ::chmod(real.c_str(), st.st_mode | S_IWUSR) == 0;
}

// The name found along HL_PATH ("" when nowhere).
std::string AlongPath(const std::string& name) { return os::FindFile(name, os::SearchPath("HL_PATH")); }

bool CreateBlank(const std::string& path) { return os::WriteWholeFile(path, kBlankSettings); }

bool SameNameHL(const std::string& name) {
    return name.size() == 2 && (name[0] == 'H' || name[0] == 'h') && (name[1] == 'L' || name[1] == 'l');
}

std::string ProfileFileOf(_ProfileRec* prof) {
    const char* f = prof ? ProfGetProfileFile(prof) : nullptr;
    return f ? f : "";
}

std::string ProfileUserId(_ProfileRec* prof) {
    const char* u = prof ? ProfGetUserId(prof) : nullptr;
    return u ? u : "";
}

// The base file: where it is expected, else along HL_PATH, else created blank where expected
// (after saying so). Empty after a failure that has been reported.
std::string LocateBase(const std::string& expected, const std::string& baseName, int blanks) {
    if (Readable(expected)) return expected;
    std::string found = AlongPath(baseName);
    if (!found.empty()) return found;
    std::string pad(blanks, ' ');
    std::string text = "Could Not Locate Default Settings File." + pad + "\n" +
                       "Creating a Blank Default Settings File." + pad + "\n";
    PK_Inform(text.c_str());
    if (!CreateBlank(expected)) {
        PK_Inform("Writing to Disk failed. \nCheck Permissions on Current Working Directory");
        return "";
    }
    return expected;
}

// Merges base and user file into the merged file and sends the record of the edited file to the
// main window. 1 done, 0 failed (reported).
int LoadEdited(void* mainWindow, const std::string& base, const std::string& user, const std::string& merged,
               bool editUserDirectly) {
    std::string edited = user;
    if (!editUserDirectly) {
        if (!MergeFiles(base, user, merged)) {
            PK_Inform("Hl.ini and user.ini merge Failed! Exiting ... ");
            return 0;
        }
        edited = merged;
    }
    RES_NotifyData(mainWindow, PK_EV_REBUILD, IR_Open(edited.c_str()));
    return 1;
}

int InitWithoutProfileFile(void* mainWindow, WindowClientData* w, const char* baseName) {
    std::string uid = ProfileUserId(w->profile);
    std::string cwd = CurrentDir();
    std::string user = os::JoinPath(cwd, uid + ".INI");
    if (!Readable(user)) {
        std::string found = AlongPath(uid + ".INI");
        if (!found.empty()) {
            user = found;
        } else if (!CreateBlank(user)) {
            PK_Inform("Writing to Disk failed. \nCheck permissions on Current Working Directory");
            return 0;
        }
    }
    if (!Writable(user) &&
        !PK_AskYes("Profile file for \"" + user + "\" is read-only.\nChanges will not be saved. Continue loading?"))
        return 2;
    std::string base = LocateBase(os::JoinPath(cwd, baseName), baseName, 27);
    if (base.empty()) return 0;
    SetWindowFilePath(mainWindow, base.c_str());
    PathParts u = SplitPath(user);
    if (!LoadEdited(mainWindow, base, user, u.dir + u.name + "$$.INI", SameNameHL(u.name))) return 0;
    ProfSetProfileFile(w->profile, os::JoinPath(cwd, uid + ".PRO").c_str());
    return 1;
}

int InitWithProfileFile(void* mainWindow, const std::string& profileFile, const char* baseName) {
    PathParts p = SplitPath(profileFile);
    std::string user = p.dir + p.name + ".INI";
    if (!Readable(user)) {
        std::string found = AlongPath(user);
        if (!found.empty()) {
            user = found;
        } else if (!CreateBlank(user)) {
            PK_Inform("Writing to Disk failed. \nCheck Permissions on Current Working Directory");
            return 0;
        }
    }
    if (!Writable(user) &&
        !PK_AskYes("Profile file for \"" + user + "\" is read-only.\nChanges will not be saved. Continue loading?"))
        return 2;
    std::string base = LocateBase(p.dir + baseName, baseName, 24);
    if (base.empty()) return 0;
    SetWindowFilePath(mainWindow, base.c_str());
    return LoadEdited(mainWindow, base, user, p.dir + p.name + "$$.INI", SameNameHL(p.name));
}

// The first of the candidates that can be read, else the name along HL_PATH ("" when nowhere).
std::string FirstReadable(const std::vector<std::string>& candidates, const std::string& alongPath) {
    for (const std::string& c : candidates)
        if (!c.empty() && Readable(c)) return c;
    return AlongPath(alongPath);
}

int SaveEdited(void* mainWindow, const char* baseName) {
    WindowClientData* w = PK_MainData(mainWindow);
    _ProfileRec* prof = w ? w->profile : nullptr;
    std::string profileFile = ProfileFileOf(prof);
    PathParts p = SplitPath(profileFile);
    std::string cwd = CurrentDir();
    std::string base = FirstReadable(
        {profileFile.empty() ? "" : p.dir + baseName, os::JoinPath(cwd, baseName)}, baseName);
    if (base.empty()) {
        PK_Inform("Unable to find BaseFile during UNMERGE");
        return 0;
    }
    std::string name = profileFile.empty() ? ProfileUserId(prof) : p.name;
    std::string user = FirstReadable(
        {profileFile.empty() ? "" : p.dir + p.name + ".INI", os::JoinPath(cwd, name + ".INI")}, name + ".INI");
    if (user.empty()) {
        PK_Inform("Unable to find user.ini during UNMERGE");
        return 0;
    }
    while (!Writable(user)) {
        if (!PK_AskYes("Profile file \"" + user + "\" is read-only.\nOverride attributes and Retry?")) return 0;
        if (!ClearReadOnly(user)) PK_Inform("Unable to change file attribute.");
    }
    PathParts u = SplitPath(user);
    if (SameNameHL(u.name)) return 1;
    std::string merged = u.dir + u.name + "$$.INI";
    // The merged file as the window loaded it tells which values the session changed.
    IR* ini = w ? w->ini : nullptr;
    std::string loaded;
    // A window that edits another file (Save Settings As chose it, the user file itself among
    // them) has saved its settings there: a split of the merged file, stale since then, would
    // replace what was just saved.
    if (ini && !IR_IsBlank(ini->fileName) && !PK_SameFile(ini->fileName, merged)) return 1;
    bool known = ini && ini->loadedText && PK_SameFile(ini->fileName, merged);
    if (known) loaded.assign(ini->loadedText, PTR_GetSize(ini->loadedText) - 1);
    // The new user file is written whole over the old one (a temporary file of its own renamed
    // over it), so the user file is never missing and two saves never share a temporary name.
    return SplitAgainstBase(base.c_str(), merged.c_str(), user.c_str(), user.c_str(), known ? &loaded : nullptr) == 0;
}

}  // namespace

int UnMergeINIfiles(const char* baseFile, const char* mergedFile, const char* userFile, const char* outputFile) {
    return SplitAgainstBase(baseFile, mergedFile, userFile ? userFile : "", outputFile);
}

int SETUP_UnMergeFromBase(const char* baseFile, const char* sourceFile, const char* outputFile) {
    return SplitAgainstBase(baseFile, sourceFile, nullptr, outputFile);
}

int SETUP_InitINIData(const char* baseName, void* mainWindow) {
    TryFrame frame("Setup");
    try {
        WindowClientData* w = PK_MainData(mainWindow);
        if (!w || !baseName) return 0;
        std::string profileFile = ProfileFileOf(w->profile);
        if (profileFile.empty()) return InitWithoutProfileFile(mainWindow, w, baseName);
        return InitWithProfileFile(mainWindow, profileFile, baseName);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return 0;
    }
}

int SETUP_SaveINIData(const char* baseName, void* mainWindow) {
    TryFrame frame("Setup");
    try {
        if (!baseName) return 0;
        return SaveEdited(mainWindow, baseName);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return 0;
    }
}
