// File choosers: every chooser a program asks for is the kit's chooser window (`FileChooser`),
// answered by a person's keys and clicks or by the script's verbs, which are a person's input
// (`file <path>` types the name into the chooser's name field and presses OK; `file cancel`
// presses Cancel); journaled, with the chooser's current directory; and the file helpers FMGR_
// and FNAME_.
#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"
#include "platform/kit/later.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace {

std::string g_curDir;

std::string S_WorkingDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::vector<std::string> S_Patterns(const FSELW_TypeList* types);

// Shows the chooser window: the chosen path, or false when cancelled.
bool S_Choose(const char* title, const char* proposed, const FSELW_TypeList* types, std::string& path) {
    std::string shown = kitcore::Quote(title ? title : "");
    std::string chosen;
    if (!kitcore::ChooseFileInWindow(title ? title : "", proposed ? proposed : "", FSELW_GetCurDir(), S_Patterns(types), &chosen)) {
        kit::JournalLine("file " + shown + " cancelled");
        return false;
    }
    path = chosen;
    std::string dir = os::DirName(path);
    if (!dir.empty()) g_curDir = dir + "/";
    kit::JournalLine("file " + shown + " -> " + kitcore::Quote(path));
    return true;
}

}  // namespace

struct FSELW_TypeList {
    std::vector<std::pair<std::string, std::string>> types;
};

namespace {

std::vector<std::string> S_Patterns(const FSELW_TypeList* types) {
    std::vector<std::string> patterns;
    if (types)
        for (const auto& [description, pattern] : types->types) patterns.push_back(pattern);
    return patterns;
}

}  // namespace

FSELW_TypeList* FSELW_InitTypeList() { return new FSELW_TypeList(); }

void FSELW_AddType(FSELW_TypeList* list, const char* description, const char* pattern) {
    if (list) list->types.emplace_back(description ? description : "", pattern ? pattern : "");
}

void FSELW_DisposeTypeList(FSELW_TypeList* list) { delete list; }

int FSELW_SelectFile(const char* title, const char* proposed, FSELW_TypeList* types, char* path, int size) {
    std::string chosen;
    if (!S_Choose(title, proposed, types, chosen)) return 0;
    if (!path || size <= 0 || static_cast<int>(chosen.size()) >= size) {
        kit::JournalLine("error file path does not fit: " + kitcore::Quote(chosen));
        return 0;
    }
    std::memcpy(path, chosen.c_str(), chosen.size() + 1);
    return 1;
}

char* FSELW_ChooseFile(const char* title, const char* proposed, FSELW_TypeList* types) {
    std::string chosen;
    if (!S_Choose(title, proposed, types, chosen)) return nullptr;
    return STR_Dup(chosen.c_str(), -1);
}

const char* FSELW_GetCurDir() {
    if (g_curDir.empty()) g_curDir = S_WorkingDirectory() + "/";
    return g_curDir.c_str();
}

void FSELW_SetCurDir(const char* directory) {
    g_curDir = directory && *directory ? directory : "";
    if (!g_curDir.empty() && g_curDir.back() != '/') g_curDir += '/';
}

int FMGR_Exists(const char* path) { return path && *path && os::FileExists(path) ? 1 : 0; }

int FMGR_IsFile(const char* path) { return FMGR_Exists(path) && !os::IsDirectory(path) ? 1 : 0; }

int FMGR_Copy(const char* from, const char* to) {
    std::string bytes;
    if (!from || !to || !os::ReadWholeFile(from, bytes)) return 0;
    return os::WriteWholeFile(to, bytes) ? 1 : 0;
}

char* FNAME_Build(char* buffer, int size, const char* directory, const char* name) {
    if (!buffer || size <= 0) return buffer;
    std::string joined = directory && *directory ? os::JoinPath(directory, name ? name : "") : std::string(name ? name : "");
    os::Utf8CopyTo(buffer, static_cast<size_t>(size), joined);   // a cut ends on a whole character
    return buffer;
}

namespace kitcore {

void ResetFileChoosers() {
    g_curDir.clear();
}

}  // namespace kitcore
