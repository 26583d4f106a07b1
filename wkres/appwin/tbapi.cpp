// Toolbar files (".tba"): a line-oriented text of the toolbar's placement and geometry and one
// line per button, written whole through a temporary file; reading, saving through the file
// dialog, the question whether to save, and the New and Load toolbar commands.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/oicom.h"
#include "platform/kit/kitfile.h"
#include "platform/os/os.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres_access.h"

namespace {

// Text n of the string list "Warnings" or "Errors" of "TBApi" (the list's own index, as the main
// window's close asks with entry 8); the built-in text where the resource libraries have none.
const char* S_Msg(const char* list, int n) {
    // The resource text wins when it exists and is not empty; otherwise the list name and number
    // are joined into a key, so list "Warnings" with n = 4 looks up "Warnings4". An unknown key
    // gives an empty string and not null, so callers can pass the result straight on.
    const char* text = RES_GetListString("TBApi", list, n);
    if (text && *text) return text;
    static const std::map<std::string, const char*> kDefaults = {
        {"Warnings1", "There is no toolbar to save."},
        {"Warnings2", "The toolbar has changed. Do you want to save it?"},
        {"Warnings3", "The file is not a toolbar file."},
        {"Warnings4", "Unable to open the toolbar file."},
        {"Warnings5", "The toolbar has changed. Do you want to save it before loading another?"},
        {"Warnings6", "The toolbar has changed. Do you want to save it before starting a new one?"},
        {"Errors1", "No toolbar file name was given."},
        {"Errors2", "The toolbar file is incomplete."},
    };
    auto it = kDefaults.find(std::string(list) + std::to_string(n));
    return it == kDefaults.end() ? "" : it->second;
}

// Cuts after the last slash or backslash, whichever comes later, so "bars\my.tba" gives "my.tba"
// and a bare name comes back unchanged. A path that ends in a separator gives an empty name.
std::string S_BaseName(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Finds the part anywhere in the text, not only at its end, ignoring case. Both copies are lowered
// through unsigned char because tolower is undefined for negative char values.
bool S_HasNoCase(const std::string& text, const char* part) {
    std::string a = text, b = part;
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : b) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return a.find(b) != std::string::npos;
}

// The icon file written for a picture: its file name when that holds "._tb", else empty.
std::string S_IconFile(void* picture) {
    // The class is checked before PICT_GetPicture because a button's image need not be a picture.
    // Whatever yields an empty name here is written as an empty field, which S_LoadIcon answers
    // with its fallback on reading.
    if (!picture || !CLASS_IsSubclass(RES_GetClass(picture), PICT_Class())) return std::string();
    const char* file = PICT_GetPicture(picture);
    std::string name = S_BaseName(file ? file : "");
    return S_HasNoCase(name, "._tb") ? name : std::string();
}

// A picture read from a file in a directory of HL_PATH, kept by the toolbar for its buttons; only
// a plain file name is looked up, so a name from a file cannot reach outside the search path.
void* S_LoadIcon(void* toolbar, const std::string& name, void* fallback) {
    if (name.empty() || name.find_first_of("/\\") != std::string::npos || name == "." || name == "..") return fallback;
    std::string path;
    // Directories are tried in search-path order and the first hit ends the search, so an earlier
    // directory hides a file of the same name in a later one.
    for (const std::string& dir : os::SearchPath("HL_PATH")) {
        path = os::FindFile(os::JoinPath(dir, name));
        if (!path.empty()) break;
    }
    if (path.empty()) return fallback;
    auto* t = static_cast<HlTbrRec*>(toolbar);
    if (!t->pictures) t->pictures = ARR_New();
    // A picture already held for the same full path is shared, so ten buttons with one icon file
    // need only one picture object.
    for (int i = 0; i < ARR_Count(t->pictures); ++i) {
        const char* file = PICT_GetPicture(ARR_Get(t->pictures, i));
        if (file && path == file) return ARR_Get(t->pictures, i);
    }
    void* picture = CLASS_NewObject(PICT_Class());
    PICT_SetPicture(picture, path.c_str());
    // ARR_Append makes the slot and its result is the index that ARR_Set fills, so the two calls
    // belong together.
    ARR_Set(t->pictures, ARR_Append(t->pictures, sizeof(void*)), picture);
    return picture;
}

// The k-th quoted text (from 1) of a line: between its (2k-1)-th and 2k-th double quote.
bool S_Quoted(const std::string& line, int k, std::string& out) {
    // Skips the 2k-2 quotes of the earlier texts, then takes what lies between the next two. For k
    // = 2 on a line with "a" "b" it passes both quotes around a, and the third and fourth quotes
    // enclose b. A missing quote returns false and leaves out untouched.
    size_t at = 0;
    for (int q = 1; q < 2 * k - 1; ++q) {
        at = line.find('"', at);
        if (at == std::string::npos) return false;
        ++at;
    }
    size_t open = line.find('"', at);
    if (open == std::string::npos) return false;
    size_t close = line.find('"', open + 1);
    if (close == std::string::npos) return false;
    out = line.substr(open + 1, close - open - 1);
    return true;
}

// Returns false only when the end of the file comes before any character, so an empty line still
// counts as a line and a last line without a line feed is still delivered. A trailing carriage
// return is dropped, which lets files with either line ending read alike.
bool S_ReadFileLine(FILE* file, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// Reads exactly count numbers and ignores what follows them, which is how a button line's four
// numbers are read in front of its quoted texts. Fewer numbers, or one out of range for long, give
// false; out may then be partly filled.
bool S_Numbers(const std::string& text, std::vector<long>& out, size_t count) {
    out.clear();
    const char* p = text.c_str();
    while (out.size() < count) {
        char* end = nullptr;
        // strtol reports overflow only through errno and never clears it, so it must be zeroed
        // before each call.
        errno = 0;
        long v = std::strtol(p, &end, 10);
        if (end == p || errno) return false;
        out.push_back(v);
        p = end;
    }
    return true;
}

// Clamps instead of wrapping: 40000 from a file becomes 32767, where a plain cast could turn it
// negative.
int16_t S_Short(long v) { return static_cast<int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }

// Falls back to the window itself when it has no main window, so the result is null only for a
// null window.
void* S_MainOf(void* window) {
    void* main = window ? CWIN_GetMainWin(window) : nullptr;
    return main ? main : window;
}

// Ends the current toolbar without asking about unsaved changes, so callers must put that question
// first. Afterwards the window has no current toolbar; with none to begin with, nothing happens.
void S_EndCurrent(void* window) {
    void* current = CWIN_GetCurTBar(window);
    if (!current) return;
    HLTBR_Terminate(window, current);
    HLTBR_Show(current, 0);
    CWIN_SetCurTBar(window, nullptr);
}

// The file dialog for toolbar files in the desktop's file-selection directory; the directory the
// user ended in becomes the new one. Empty when cancelled.
std::string S_ChooseFile(void* window, const char* title, const char* proposed) {
    void* main = S_MainOf(window);
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, "Tool Bar file (*.tba)", "*.tba");
    const char* dir = main ? CWIN_GetFileSelectDir(main) : nullptr;
    // The proposal is joined to the remembered directory only when there is one; otherwise the
    // proposed name stands alone. A null proposal counts as an empty name.
    std::string proposal = dir && *dir ? os::JoinPath(dir, proposed ? proposed : "") : (proposed ? proposed : "");
    char path[1024] = "";
    int chosen = FSELW_SelectFile(title, proposal.c_str(), types, path, sizeof path);
    // The type list is disposed before the result is tested, so a cancelled dialog releases it
    // too.
    FSELW_DisposeTypeList(types);
    if (!chosen) return std::string();
    // The directory is remembered only after a real choice; cancelling leaves the earlier one in
    // place.
    if (main) CWIN_SetFileSelectDir(main, FSELW_GetCurDir());
    return path;
}

}  // namespace

// Builds the whole file text in memory: four header lines, then one line per button.
// TBAPI_LoadFromFlatFile reads by position and not by label, so a change in the order of lines,
// numbers or quoted texts here must be matched there.
std::string TBAPI_Format(void* toolbar, const char* fileName, const char* windowTitle) {
    auto* t = static_cast<HlTbrRec*>(toolbar);
    const int16_t zero[4] = {0, 0, 0, 0};
    const int16_t* r = t->butRect ? t->butRect : zero;
    std::string out;
    char line[256];
    out += "FileName:\t" + std::string(fileName ? fileName : "") + "\n";
    out += "TBarName:\t\"" + std::string(windowTitle ? windowTitle : "") + "\"\n";
    std::snprintf(line, sizeof line, "TBar Attributes:\t %d %d %d %d %d %d %d\n", t->placement, t->height, t->nonScrollArea,
                  r[0], r[1], r[2], r[3]);
    out += line;
    int count = ARR_Count(t->buttons);
    std::snprintf(line, sizeof line, "Number of Buttons:\t%u\n", static_cast<unsigned>(count));
    out += line;
    for (int i = 0; i < count; ++i) {
        auto* b = static_cast<TBarButton*>(ARR_Get(t->buttons, i));
        // The index is written first, but the loader does not use it: buttons are numbered again
        // as they are added, so the order of the lines decides their order.
        std::snprintf(line, sizeof line, "%u %u %u %lu ", static_cast<unsigned>(b->index), b->actionType,
                      static_cast<unsigned>(b->actionId), static_cast<unsigned long>(b->eventsMask));
        out += line;
        // Texts go out as they are, with no escaping, so S_Quoted relies on none of them holding a
        // double quote. Empty texts still get their pair of quotes, which keeps the later ones in
        // their places.
        auto quoted = [&](const std::string& s) { out += "\"" + s + "\" "; };
        quoted(b->info->textA ? b->info->textA : "");
        quoted(S_IconFile(b->info->image1));
        quoted(b->info->label ? b->info->label : "");
        quoted(b->nfyData ? b->nfyData : "");
        quoted(std::to_string(b->info->kind));
        out += "\n";
    }
    return out;
}

// Writes to a file the caller has opened and must close. The result is 1 only when fwrite took
// every byte; the toolbar's changed flag is left alone.
int TBAPI_SaveToFlatFile(FILE* file, void* toolbar) {
    void* window = VOBJ_GetWindow(toolbar);
    std::string text = TBAPI_Format(toolbar, S_BaseName(HLTBR_GetName(toolbar)).c_str(), window ? WIN_GetTitle(window) : "");
    return std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 1 : 0;
}

// Returns 1 only when every announced button was read. Once the toolbar has been created it is
// handed out through place even if a later line fails, so on a 0 result the caller must end a
// toolbar that is not null.
int TBAPI_LoadFromFlatFile(FILE* file, void* window, void** place) {
    *place = nullptr;
    std::string line;
    if (!S_ReadFileLine(file, line)) {
        wkres::Alert(ALRTW_INFO, S_Msg("Warnings", 2));
        return 0;
    }
    // The name must follow the tab, as in "FileName:", a tab and "main.tba"; a first line without
    // both marks is refused before anything is created.
    size_t tab = line.find('\t');
    if (tab == std::string::npos || line.find(".tba", tab) == std::string::npos) {
        wkres::Alert(ALRTW_INFO, S_Msg("Warnings", 3));
        return 0;
    }
    std::vector<long> head;
    // The first read passes over the window title line, which is not used; the second gets the
    // attributes. The colon is tested before substr uses its position, so the order of these
    // conditions matters.
    if (!S_ReadFileLine(file, line) || !S_ReadFileLine(file, line) || line.find(':') == std::string::npos ||
        !S_Numbers(line.substr(line.find(':') + 1), head, 7)) {
        wkres::Alert(ALRTW_INFO, S_Msg("Errors", 2));
        return 0;
    }
    // Numbers 3 to 6 are the button rectangle and 0 to 2 are placement, height and non-scroll
    // area, in the order TBAPI_Format writes them.
    const int16_t rect[4] = {S_Short(head[3]), S_Short(head[4]), S_Short(head[5]), S_Short(head[6])};
    void* toolbar = HLTBR_CreateAndInit(window, S_Short(head[0]), S_Short(head[1]), S_Short(head[2]), rect);
    *place = toolbar;
    std::vector<long> count;
    // A negative count is refused, while zero is valid and gives an empty toolbar.
    if (!S_ReadFileLine(file, line) || line.find(':') == std::string::npos || !S_Numbers(line.substr(line.find(':') + 1), count, 1) ||
        count[0] < 0) {
        wkres::Alert(ALRTW_INFO, S_Msg("Errors", 2));
        return 0;
    }
    void* defaultIcon = CWIN_GetTBarButDefIcon(S_MainOf(window));
    for (long n = 0; n < count[0]; ++n) {
        std::vector<long> numbers;
        if (!S_ReadFileLine(file, line) || !S_Numbers(line, numbers, 4)) {
            wkres::Alert(ALRTW_INFO, S_Msg("Errors", 2));
            return 0;
        }
        std::string texts[5];
        // The result is not checked: a text missing from the line simply stays empty, so a line
        // with fewer than five texts still loads.
        for (int k = 0; k < 5; ++k) S_Quoted(line, k + 1, texts[k]);
        TBarButton* b = HLTBR_CreateAndAddButton(toolbar);
        b->actionType = static_cast<uint32_t>(numbers[1]);
        b->actionId = HLTBR_ToCanonical(toolbar, static_cast<uint16_t>(numbers[2]));
        b->eventsMask = static_cast<uint32_t>(numbers[3]);
        BBUT_SetNfyData(b, texts[3].c_str());
        BBUT_SetLabel(b, texts[2].c_str());
        BBUT_SetTextA(b, texts[0].c_str());
        // A missing kind counts as 0, and so does one that is not a number.
        b->info->kind = texts[4].empty() ? 0 : std::atoi(texts[4].c_str());
        BBUT_SetPictures(b, S_LoadIcon(toolbar, texts[1], defaultIcon));
        HLTBR_SetButtonInfo(toolbar, b);
        if (b->info->kind == TBAR_KIND_SEPARATOR && TBAR_GoTo(toolbar, b->index)) TBAR_SetButSize(toolbar, 10, 10);
    }
    return 1;
}

// Returns 1 only after the file is written. No toolbar, a cancelled dialog, a read-only file, a
// refused overwrite and a failed write all give 0 and leave the toolbar's name, path and changed
// flag as they were.
int TBAPI_SaveWithDialog(void* toolbar) {
    if (!toolbar) {
        wkres::Alert(ALRTW_INFO, S_Msg("Warnings", 1));
        return 0;
    }
    void* window = VOBJ_GetWindow(toolbar);
    std::string path = S_ChooseFile(window, "Select Tool Bar file to Save..", S_BaseName(HLTBR_GetName(toolbar)).c_str());
    if (path.empty()) return 0;
    // The extension is added before the attributes are looked up, so for "main" the overwrite
    // question is about "main.tba", the file that will really be written.
    if (!S_HasNoCase(path, ".tba")) path += ".tba";
    int attributes = os::GetFileAttributes(path);
    if (attributes != -1) {
        if (attributes & os::kAttrReadOnly) {
            wkres::Alert(ALRTW_INFO, "Unable to save file because file is read only");
            return 0;
        }
        if (wkres::Alert(ALRTW_QUESTION, "File exists, do you wish to overwrite?") != ALRTW_YES) return 0;
    }
    // The header takes its name from the chosen path, because the toolbar still carries its old
    // name until the write has succeeded.
    std::string text = TBAPI_Format(toolbar, S_BaseName(path).c_str(), window ? WIN_GetTitle(window) : "");
    if (!os::WriteWholeFile(path, text)) {
        wkres::Alert(ALRTW_INFO, ("Unable to write the toolbar file " + path).c_str());
        return 0;
    }
    HLTBR_SetName(toolbar, path.c_str());
    HLTBR_SetFilePath(toolbar, path.c_str());
    HLTBR_SetChanged(toolbar, 0);
    return 1;
}

// Returns 1 when there is nothing to save or the user declined, 2 when the toolbar was saved, and
// 3 when the user cancelled or the save did not happen. Callers must stop on 3, or unsaved work is
// lost.
int TBAPI_PromptAndSave(void* toolbar, const char* question) {
    if (!toolbar || !HLTBR_IsChanged(toolbar)) return 1;
    int answer = wkres::Alert(ALRTW_ASK, question ? question : "");
    if (answer == ALRTW_NO) return 1;
    if (answer != ALRTW_YES) return 3;
    return TBAPI_SaveWithDialog(toolbar) ? 2 : 3;
}

void TBAPI_NewTBar(void* window) {
    // The question comes before the current toolbar is ended; a result of 3 leaves that toolbar in
    // place and no new one is made.
    if (void* current = CWIN_GetCurTBar(window)) {
        if (TBAPI_PromptAndSave(current, S_Msg("Warnings", 6)) == 3) return;
        S_EndCurrent(window);
    }
    TBAR_Info info{};
    void* toolbar = HLTBR_CreateAndInit(window, 1, 0, 10, nullptr);
    TBAR_GetInfo(toolbar, &info);
    CWIN_SetCurTBar(window, toolbar);
    HLTBR_Show(toolbar, 1);
}

void TBAPI_LoadTBar(void* window) {
    if (void* current = CWIN_GetCurTBar(window))
        if (TBAPI_PromptAndSave(current, S_Msg("Warnings", 5)) == 3) return;
    std::string path = S_ChooseFile(window, "Select Tool Bar file to Load..", "*.tba");
    if (path.empty()) return;
    // The file is opened before the current toolbar is ended, so cancelling the dialog or failing
    // to open the file leaves the window as it was.
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        wkres::Alert(ALRTW_INFO, S_Msg("Warnings", 4));
        return;
    }
    S_EndCurrent(window);
    void* toolbar = nullptr;
    int ok = TBAPI_LoadFromFlatFile(file, window, &toolbar);
    std::fclose(file);
    // A file that breaks off halfway may have left a partly filled toolbar, which is ended here.
    // The earlier toolbar is already gone, so the window is left with none.
    if (!ok) {
        if (toolbar) {
            HLTBR_Terminate(window, toolbar);
            HLTBR_Show(toolbar, 0);
        }
        CWIN_SetCurTBar(window, nullptr);
        return;
    }
    {
        if (void* dynEd = CWIN_GetDynED(S_MainOf(window))) DYNED_UpdateWgtList(dynEd, S_MainOf(window));
    }
    HLTBR_RefreshEnabling(toolbar);
    HLTBR_Show(toolbar, 1);
    // The toolbar now matches its file, so the flag is cleared last, after the steps that fill and
    // show it; otherwise the next New or Load could ask to save an untouched toolbar.
    HLTBR_SetChanged(toolbar, 0);
    HLTBR_SetFilePath(toolbar, path.c_str());
}
