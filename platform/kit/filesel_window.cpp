// The file chooser a person answers: a modal kit window ("FileChooser") drawn by the renderer and
// used with the kit's own keys and clicks, headless or at a display. It lists the folder (".." and
// the subfolders first, then the files the type patterns admit; a folder gone opens its nearest
// parent). The file row a person selects, by a click or by the list's keys, becomes the name; OK
// (Enter in the name or the list) answers the name, opens a folder, or, for a name holding a
// wildcard ("*.ini"), lists only the files that match it and answers nothing. A double click or
// Enter on a folder row opens it. Cancel or the window's close cancels.
#include "platform/kit/internal.h"
#include "platform/kit/person.h"
#include "platform/kit/scriptcmd.h"
#include "platform/os/os.h"

#include <fnmatch.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Chooser {
    void* window = nullptr;
    void* folder = nullptr;   // the folder field
    void* files = nullptr;    // the list: ".." and folders (ending "/"), then files
    void* name = nullptr;     // the file name field
    std::string dir;          // the folder listed, ending with "/"
    std::vector<std::string> patterns;
    std::string chosen;
    int filledRow = 0;        // the list row whose file last became the name (0: none)
};

Chooser* g_chooser = nullptr;   // the chooser being shown (one at a time: it is modal)

bool S_Admitted(const std::string& name, const std::vector<std::string>& patterns) {
    if (patterns.empty()) return true;
    for (const std::string& list : patterns)
        for (size_t start = 0; start <= list.size();) {   // "*.ini;*.txt"
            size_t end = list.find(';', start);
            if (end == std::string::npos) end = list.size();
            std::string one = list.substr(start, end - start);
            if (one.empty() || one == "*.*" || fnmatch(one.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
            start = end + 1;
        }
    return false;
}

// A name a person types as a filter, not a file: it holds a wildcard.
bool S_IsPattern(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

void S_List(Chooser& c, const std::string& dir) {
    std::string path = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    if (!os::IsDirectory(path)) return;
    c.dir = path;
    std::vector<std::string> folders, files;
    for (const os::DirectoryEntry& e : os::ListDirectoryEntries(path)) {
        if (e.name.empty() || e.name[0] == '.' || e.special) continue;
        if (e.directory) folders.push_back(e.name + "/");
        else if (S_Admitted(e.name, c.patterns)) files.push_back(e.name);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    if (path != "/") folders.insert(folders.begin(), "../");
    LBOX_Clear(c.files);
    LBOX_SetSize(c.files, static_cast<int>(folders.size() + files.size()), 1);
    int row = 1;
    for (const std::vector<std::string>* group : {&folders, &files})
        for (const std::string& entry : *group) LBOX_SetText(c.files, row++, 1, entry.c_str());
    c.filledRow = 0;
    TED_SetText(c.folder, c.dir.c_str());
}

// The folder the chooser opens on: the one asked for, else its nearest parent that still exists
// (a folder removed since it was last listed), else the working directory.
std::string S_NearestFolder(const std::string& dir) {
    std::string path = dir;
    if (path.empty() || path[0] != '/') {
        char buffer[4096];
        std::string cwd = getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
        path = path.empty() ? cwd : cwd + "/" + path;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    while (path.size() > 1 && !os::IsDirectory(path)) path = os::DirName(path);
    return path == "/" ? path : path + "/";
}

// The folder a name leads to from the listed one ("" when it is none).
std::string S_FolderOf(const Chooser& c, const std::string& name) {
    if (name.empty()) return "";
    std::string path = name[0] == '/' ? name : c.dir + name;
    if (name == "../" || name == "..") {
        std::string up = c.dir.substr(0, c.dir.size() - 1);
        size_t slash = up.rfind('/');
        return slash == std::string::npos ? "/" : up.substr(0, slash + 1);
    }
    return os::IsDirectory(path) ? path : "";
}

// OK (Enter in the name presses it) or a double click: a folder is opened, a pattern filters the
// list (in the folder it names, if any), a file answers.
void S_TakeName(Chooser& c, const std::string& name) {
    if (name.empty()) return;
    if (S_IsPattern(name)) {
        size_t slash = name.rfind('/');
        std::string folder = slash == std::string::npos ? std::string() : S_FolderOf(c, name.substr(0, slash + 1));
        c.patterns = {name.substr(slash == std::string::npos ? 0 : slash + 1)};
        S_List(c, folder.empty() ? c.dir : folder);
        TED_SetText(c.name, c.patterns.front().c_str());
        return;
    }
    if (std::string folder = S_FolderOf(c, name); !folder.empty()) {
        S_List(c, folder);
        TED_SetText(c.name, "");
        return;
    }
    c.chosen = name[0] == '/' ? name : c.dir + name;
    WIN_EndModal(c.window, 1);
}

std::string S_Row(const Chooser& c) {
    int row = LBOX_GetCurRow(c.files);
    const char* text = row > 0 ? LBOX_GetText(c.files, row, 1) : nullptr;
    return text ? text : "";
}

// Enter on a folder row opens the folder (the list keeps the key, so OK is not pressed); on a file
// row the key goes on to the window, whose Enter presses OK with that file as the name.
bool S_EnterOnFolder(void* list, int event) {
    if (event != KEV_KEY || !kitcore::IsEnterKey(EVT_GetKey()) || (EVT_GetModifiers() & EVT_MOD_MASK)) return false;
    std::string entry = S_Row(*g_chooser);
    if (entry.empty() || entry.back() != '/') return false;
    VOBJ_ConsumeKey(list);
    S_TakeName(*g_chooser, entry);
    return true;
}

int S_FilesNfy(void* list, int event) {
    if (g_chooser && S_EnterOnFolder(list, event)) return 1;
    int result = LBOX_DefNfy(list, event);
    if (!g_chooser) return result;
    // The file row selected, by a click or by the keys, is the name OK answers.
    int row = LBOX_GetCurRow(list);
    std::string entry = S_Row(*g_chooser);
    if (row > 0 && row != g_chooser->filledRow && LBOX_IsSelected(list, row, 1) && !entry.empty() && entry.back() != '/') {
        g_chooser->filledRow = row;
        TED_SetText(g_chooser->name, entry.c_str());
    }
    if (event == KEV_DOUBLE_CLICK) S_TakeName(*g_chooser, entry);
    return result;
}

int S_FolderNfy(void* field, int event) {
    int result = TED_DefNfy(field, event);
    if (g_chooser && event == KEV_TEXT_CHANGED && EVT_GetKey() == KEY_CODE_ENTER) {
        std::string folder = S_FolderOf(*g_chooser, TED_GetText(field));
        if (!folder.empty()) S_List(*g_chooser, folder);
        VOBJ_ConsumeKey(field);   // Enter here opens the folder; it does not press OK
    }
    return result;
}

int S_OkNfy(void* button, int event) {
    if (event != KEV_PRESS || !g_chooser) return BUT_DefNfy(button, event);
    S_TakeName(*g_chooser, TED_GetText(g_chooser->name));
    return 1;
}

int S_CancelNfy(void* button, int event) {
    if (event != KEV_PRESS || !g_chooser) return BUT_DefNfy(button, event);
    WIN_EndModal(g_chooser->window, 0);
    return 1;
}

void* S_AddWidget(void* window, CLASS_Rec* cls, const char* name, int x, int y, int width, int height, NfyProc proc = nullptr) {
    void* o = CLASS_NewObject(cls);
    RES_SetName(o, name);
    VOBJ_SetBounds(o, x, y, width, height);
    if (proc) RES_SetNfy(o, proc);
    RES_AddChild(window, o);
    return o;
}

void S_AddLabel(void* window, const char* name, const char* text, int x, int y) {
    LABEL_SetText(S_AddWidget(window, LABEL_Class(), name, x, y, 80, 20), text);
}

void S_Build(Chooser& c, const std::string& title, const std::string& proposed) {
    c.window = CLASS_NewObject(WIN_Class());
    RES_SetName(c.window, "FileChooser");
    WIN_SetTitle(c.window, title.c_str());
    VOBJ_SetBounds(c.window, 0, 0, 440, 330);
    S_AddLabel(c.window, "FolderLabel", "Folder:", 10, 12);
    c.folder = S_AddWidget(c.window, TED_Class(), "Folder", 90, 10, 340, 24, S_FolderNfy);
    c.files = S_AddWidget(c.window, LBOX_Class(), "Files", 10, 44, 420, 200, S_FilesNfy);
    LBOX_SetColWidth(c.files, 1, 396);
    S_AddLabel(c.window, "NameLabel", "File name:", 10, 256);
    c.name = S_AddWidget(c.window, TED_Class(), "Name", 90, 254, 340, 24);   // Enter there presses OK
    TED_SetText(c.name, proposed.c_str());
    void* ok = S_AddWidget(c.window, BUT_ClassB(), "OK", 250, 292, 85, 26, S_OkNfy);
    // OK is the dialog's button for Enter without being its default: a chooser nobody answers
    // (a script that gives no answer) is cancelled, never answered with the proposed name.
    BUT_SetText(ok, "OK");
    BUT_SetText(S_AddWidget(c.window, BUT_ClassB(), "Cancel", 345, 292, 85, 26, S_CancelNfy), "Cancel");
    WIN_Init(c.window);
}

}  // namespace

namespace kitcore {

bool ChooseFileInWindow(const std::string& title, const std::string& proposed, const std::string& dir,
                        const std::vector<std::string>& patterns, std::string* path) {
    if (g_chooser) return false;   // a chooser is up already
    Chooser c;
    c.patterns = patterns;
    S_Build(c, title, proposed);
    g_chooser = &c;
    // A proposed name holding a wildcard is the filter the list opens with.
    if (S_IsPattern(proposed) && proposed.find('/') == std::string::npos) c.patterns = {proposed};
    S_List(c, S_NearestFolder(dir));
    VOBJ_SetFocus(c.name);
    intptr_t answer = 0;
    RES_ObjHandle shown = RES_GetObjHandle(c.window);   // the person may close it during the run
    try {
        answer = WIN_RunModal(c.window);
    } catch (...) {
        g_chooser = nullptr;
        if (void* window = RES_FromObjHandle(shown)) RES_Destroy(window);
        throw;
    }
    g_chooser = nullptr;
    if (void* window = RES_FromObjHandle(shown)) {
        WIN_Close(window);
        if ((window = RES_FromObjHandle(shown))) RES_Destroy(window);
    }
    if (answer != 1 || c.chosen.empty()) return false;
    *path = c.chosen;
    return true;
}

}  // namespace kitcore

namespace {

// "file <path>" answers the open chooser as a person does: the path typed into its name field
// (a click into it, Ctrl+A and the keys), then OK pressed; a folder's name opens it and a name
// holding a wildcard filters the list, the chooser staying open. "file cancel" presses Cancel.
bool C_File(const kitcore::ScriptCall& c) {
    if (!c.Need(2)) return c.Fail("file needs a path or cancel: " + c.line);
    if (!g_chooser || !kitcore::IsLive(g_chooser->window)) return c.Fail("no file chooser is open: " + c.line);
    if (STR_CompareNoCase(c.words[1].c_str(), "cancel") == 0 && c.words.size() == 2)
        return kitcore::RunScriptCommand("press FileChooser.Cancel", c.error);
    if (!kitcore::RunScriptCommand("type FileChooser.Name " + kitcore::Quote(c.words[1]), c.error)) return false;
    if (!g_chooser || !kitcore::IsLive(g_chooser->window)) return true;
    return kitcore::RunScriptCommand("press FileChooser.OK", c.error);
}

const kitcore::ScriptCommandRegistrar kFileVerb("file", &C_File, "file path|cancel");

}  // namespace
