// File lists, directory searches and file operations of the window builder. Paths use "/".
#include "formsmith/program/filelist.h"

#include <fnmatch.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/kitfile.h"
#include "platform/os/os.h"
#include "platform/os/protection.h"

// File lists here are linked stacks: FP_Add puts a path in front, so FP_First and FP_Pop give the
// newest one. FP_SelectFiles fills such a list from the chooser and FP_FindFiles from a directory;
// both return a new list that the caller must hand to FP_FreeList. The path helpers split at the
// last "/" and fall back on the chooser's current directory when there is none. Failed writes and
// failed command starts are shown to the user through the alert below.
void FP_Info(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, text);
    ALRTW_Release(alert);
}

// Frees nothing, so it is meant for a new or already emptied list; elements still linked would be
// lost.
void FP_Init(FP_List* list) {
    list->count = 0;
    list->first = nullptr;
}

void FP_Add(FP_List* list, const char* path) {
    auto* element = new FP_Element{path ? path : "", list->first};
    list->first = element;
    ++list->count;
}

// The path is moved out before the element is deleted. An empty list gives false and leaves path
// untouched.
bool FP_Pop(FP_List* list, std::string* path) {
    if (list->count < 1 || !list->first) return false;
    FP_Element* element = list->first;
    list->first = element->next;
    --list->count;
    *path = std::move(element->path);
    delete element;
    return true;
}

// The returned text belongs to the front element and is valid only until that element is popped or
// released. An empty list gives null.
const char* FP_First(const FP_List* list) {
    return list->count < 1 || !list->first ? nullptr : list->first->path.c_str();
}

int32_t FP_Count(const FP_List* list) { return list->count; }

// Leaves the list empty and ready for use again; FP_FreeList also deletes the list itself.
void FP_Release(FP_List* list) {
    if (!list) return;
    std::string ignored;
    while (FP_Pop(list, &ignored)) {
    }
    FP_Init(list);
}

void FP_FreeList(FP_List* list) {
    FP_Release(list);
    delete list;
}

// The result keeps its closing "/", so a file name can be appended directly: "a/b.asd" gives "a/".
std::string FP_DirOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) return path.substr(0, slash + 1);
    return FSELW_GetCurDir();
}

bool FP_HasDir(const std::string& path) { return path.find('/') != std::string::npos; }

std::string FP_BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Cuts at the first dot of the base name, not the last: "d/a.b.asd" gives "a".
std::string FP_BaseNameNoExt(const std::string& path) {
    std::string base = FP_BaseName(path);
    return base.substr(0, base.find('.'));
}

// Climbs to the nearest folder that exists and returns it with one closing "/". If only /a exists,
// "/a/b/c/" is tried as "/a/b/c", "/a/b" and "/a", giving "/a/". A relative path with no parent
// left falls back to the working directory as "./".
std::string FP_ExistingDir(const std::string& dir) {
    std::string at = dir;
    while (at.size() > 1 && at.back() == '/') at.pop_back();
    while (!at.empty() && !os::IsDirectory(at)) {
        size_t slash = at.rfind('/');
        if (slash == std::string::npos) return FP_ExistingDir(".");
        at = slash == 0 ? "/" : at.substr(0, slash);
    }
    return at.empty() ? std::string("/") : at + (at.back() == '/' ? "" : "/");
}

// Remembers the chooser's directory for the life of the object, and the destructor puts it back on
// every way out of the scope. Passing it through FP_ExistingDir first means a folder deleted
// meanwhile is replaced by its nearest existing parent.
FP_SelectorDir::FP_SelectorDir() : remembered_(FP_ExistingDir(FSELW_GetCurDir())) {
    FSELW_SetCurDir(remembered_.c_str());
}

FP_SelectorDir::~FP_SelectorDir() { FSELW_SetCurDir(remembered_.c_str()); }

FP_List* FP_SelectFiles(const char* title, const char* currentFile, const char* pattern, int multiple) {
    auto* list = new FP_List;
    FP_SelectorDir kept;
    // The chooser opens where the current file lies, when that folder is still there.
    std::string current = currentFile ? currentFile : "";
    if (FP_HasDir(current) && os::IsDirectory(FP_DirOf(current))) FSELW_SetCurDir(FP_DirOf(current).c_str());
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, pattern, pattern);
    char chosen[1024];
    std::string shown = title ? title : "";
    // With multiple set, the loop ends only when the chooser returns no file. Cancelling at once
    // therefore gives an empty list, not null.
    while (FSELW_SelectFile(shown.c_str(), current.c_str(), types, chosen, sizeof chosen)) {
        FP_Add(list, chosen);
        if (!multiple) break;
        // The same chooser comes back for a further file: its title says so.
        shown = std::string(title ? title : "") + " (" + std::to_string(FP_Count(list)) +
                " chosen: choose another, or Cancel when done)";
    }
    FSELW_DisposeTypeList(types);
    return list;
}

FP_List* FP_FindFiles(const char* pattern) {
    auto* list = new FP_List;
    std::string text = pattern ? pattern : "";
    std::string dir = FP_DirOf(text);
    std::string mask = FP_BaseName(text);
    std::string searched = FP_HasDir(text) ? dir : std::string(".");
    for (const std::string& name : os::ListDirectory(searched)) {
        // Case is ignored, so "*.ASD" also finds "a.asd". The paths end up in the reverse of the
        // listing order.
        if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0) FP_Add(list, (dir + name).c_str());
    }
    return list;
}

int FP_CopyFileToDir(const char* path, const char* directory) {
    if (!directory || !*directory) return 1;  // no directory given: never the filesystem's root
    std::string target = std::string(directory) + "/" + FP_BaseName(path);
    std::string bytes;
    // An unreadable source gives 1 without an alert; the alerts below cover only failed writes.
    if (!path || !os::ReadWholeFile(path, bytes)) return 1;
    // The copy goes to a temporary file in the destination renamed over the earlier copy, so a
    // copy that fails or is stopped leaves the earlier one whole.
    if (!os::WriteWholeFile(target, bytes)) {
        // The alert names what stopped the copy: a full disk, or another cause.
        int error = errno;
        // Uses the saved error number, because the calls made while choosing the message may
        // change errno. A used-up quota counts as a full disk.
        if (error == ENOSPC || error == EDQUOT) FP_Info("ERROR: Insufficient disk space to copy file");
        else if (os::IsWriteProtected(target))
            FP_Info(("ERROR: " + target + " is write-protected: it was not replaced").c_str());
        else FP_Info(("ERROR: " + target + " could not be written: " + std::strerror(error)).c_str());
        return 1;
    }
    return 0;
}

// The program text is split at blanks, but the argument stays one word: "edit -r" with "my
// file.asd" starts edit with "-r" and "my file.asd".
bool FP_RunCommand(const std::string& program, const std::string& argument) {
    std::vector<std::string> argv;
    std::istringstream words(program);
    for (std::string word; words >> word;) argv.push_back(word);
    // With a blank program text the argument is left out, so it can never become the program to
    // run; the empty list then leads to the alert.
    if (!argv.empty()) argv.push_back(argument);
    if (argv.empty() || os::StartProcess(argv, false) < 0) {
        FP_Info("Error in executing, Pl. check the input parameters");
        return false;
    }
    return true;
}
