// User options: the record of the desktop, its accessors, the colour resources it recolours, and
// [User Options] of the user's INI file read into it and written from it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "utilbox/parse.h"
#include "wkres/internal.h"
#include "wkres/appwin/useropts.h"

namespace {

// The size of the buffers made by S_SetBuffer, terminator included, so at most 254 characters are
// kept.
constexpr int kBuffer = 255;
// The most bytes of a path in one INI value. It stays below the 256-byte buffer that S_Value reads
// into, so a part comes back whole.
constexpr size_t kPathPart = 240;
constexpr int kMaxApps = 16;
// Compared exactly, so "blue" is not accepted. Apart from "Default", S_Recolour looks these names
// up as Color resources.
const char* const kColours[] = {"Default", "Blue",  "Gold",    "Gray",  "Green", "Magenta",   "Black",     "Thistle",
                                "Yellow",  "Red",   "SkyBlue", "Sienna", "Wheat", "Plum", "SlateBlue", "LimeGreen"};

// The way to the record for all the accessors. It is null when there is no proper main window or
// no desktop behind it, and the accessors then answer 0 or null and store nothing.
UserOptions* S_Options() {
    void* mainWin = WMGR_GetMainWin();
    if (!WMGR_IsMainWin(mainWin)) return nullptr;
    DesktopRec* d = wkres::DesktopOf(mainWin);
    return d ? d->userOptions : nullptr;
}

bool S_IsColour(const char* name) {
    for (const char* c : kColours)
        if (std::strcmp(c, name) == 0) return true;
    return false;
}

// Allocates on first use and then writes into the same buffer, so a pointer handed out by a getter
// stays valid and shows the new text. Null text becomes an empty string, and longer text is cut.
void S_SetBuffer(char*& buffer, const char* text) {
    if (!buffer) buffer = static_cast<char*>(std::calloc(kBuffer, 1));
    std::snprintf(buffer, kBuffer, "%s", text ? text : "");
}

// The result is allocated even without a colour, then holding zeros, and belongs to the caller.
CLR_RGB* S_SavedRgb(void* colour) {
    auto* rgb = static_cast<CLR_RGB*>(std::calloc(1, sizeof(CLR_RGB)));
    if (colour) CLR_GetRGB(colour, rgb);
    return rgb;
}

// Recolours the resource from a colour name ("Default": its saved colour).
void S_Recolour(void* resource, const char* name, const CLR_RGB* saved) {
    if (!resource || !name) return;
    if (std::strcmp(name, "Default") == 0) {
        if (saved) CLR_SetRGB(resource, saved);
        return;
    }
    void* colour = RES_GetHandle("Color", name);
    // A name without a resource leaves the colour as it was.
    if (!colour) return;
    CLR_RGB rgb{};
    CLR_GetRGB(colour, &rgb);
    // The handle is needed only until the value has been copied into rgb.
    RES_Release(colour);
    CLR_SetRGB(resource, &rgb);
}

void S_DisposeArray(DynArray*& array) {
    if (!array) return;
    // The entries are freed before the array that holds their pointers. They must therefore come
    // from strdup or malloc.
    for (int i = 0; i < ARR_Count(array); ++i) std::free(ARR_Get(array, i));
    ARR_Dispose(array);
    array = nullptr;
}

bool S_Value(const std::string& file, const char* key, std::string& value) {
    char buffer[256] = "";
    // On failure the caller's string keeps its old content, so it may be used only when the result
    // is true.
    if (ParseGetVarValue(file.c_str(), "User Options", key, buffer, nullptr) != 0) return false;
    value = buffer;
    return true;
}

// Whether the file has a [User Options] section header (looked for without logging).
bool S_HasUserOptionsSection(const std::string& file) {
    std::string text;
    if (!os::ReadWholeFile(file, text)) return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; start then passes the end of the text and the loop
        // stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t first = line.find_first_not_of(" \t");
        // "[User Options]" has 14 characters. Comparing only that many ignores whatever follows
        // the bracket, such as a carriage return, while leading blanks and tabs are skipped.
        if (first != std::string::npos && STR_CompareNoCase(line.substr(first, 14).c_str(), "[User Options]") == 0)
            return true;
    }
    return false;
}

bool S_Write(const char* file, const char* key, const std::string& value) {
    return ParseWriteValueNoFail(file, "User Options", key, value.c_str(), nullptr) == 0;
}

}  // namespace

// Makes a zeroed record and saves the three resource colours as they are at this moment. "Default"
// later returns to these values, so the record has to be made before an option recolours the
// resources.
UserOptions* S_CreateUserOptions() {
    auto* o = static_cast<UserOptions*>(std::calloc(1, sizeof(UserOptions)));
    o->selectedRowBgRes = RES_Get("APPLCOLR", "LBoxSelectedRowBg");
    o->protBgRes = RES_Get("APPLCOLR", "ProtBg");
    o->notEditableBgRes = RES_Get("APPLCOLR", "NotEditableBg");
    o->protOriRgb = S_SavedRgb(o->protBgRes);
    o->notEditableOriRgb = S_SavedRgb(o->notEditableBgRes);
    o->selectedRowOriRgb = S_SavedRgb(o->selectedRowBgRes);
    return o;
}

// Frees what the record holds but not the record itself. The pointers are cleared, so a second
// call finds nothing left to free.
void S_FreeUserOptions(UserOptions* o) {
    if (!o) return;
    std::free(o->protOriRgb);
    std::free(o->notEditableOriRgb);
    std::free(o->selectedRowOriRgb);
    o->protOriRgb = o->notEditableOriRgb = o->selectedRowOriRgb = nullptr;
    o->protBgRes = o->notEditableBgRes = o->selectedRowBgRes = nullptr;   // kept instances of the kit
    std::free(o->readOnlyColor);
    std::free(o->selectedRowColor);
    std::free(o->lboxStyle);
    o->readOnlyColor = o->selectedRowColor = o->lboxStyle = nullptr;
    S_DisposeArray(o->userApps);
    S_DisposeArray(o->datApps);
}

void S_DestroyUserOptions(UserOptions* o) {
    S_FreeUserOptions(o);
    std::free(o);
}

int CWIN_OptionsGetNBookTabOrient() { return S_Options() ? S_Options()->nbookTabOrient : 0; }
void CWIN_OptionsSetNBookTabOrient(int v) { if (S_Options()) S_Options()->nbookTabOrient = static_cast<int16_t>(v); }
int CWIN_OptionsGetBlueDataBg() { return S_Options() ? S_Options()->blueDataBg : 0; }
void CWIN_OptionsSetBlueDataBg(int v) { if (S_Options()) S_Options()->blueDataBg = v; }
const char* CWIN_OptionsGetReadOnlyColor() { return S_Options() ? S_Options()->readOnlyColor : nullptr; }
// Stores the name only. The colour on screen changes when CWIN_SetProtBgRes and
// CWIN_SetNotEditableBgRes are called afterwards.
void CWIN_OptionsSetReadOnlyColor(const char* name) { if (S_Options()) S_SetBuffer(S_Options()->readOnlyColor, name); }
const char* CWIN_OptionsGetSelectedRowColor() { return S_Options() ? S_Options()->selectedRowColor : nullptr; }
const char* CWIN_OptionsSetSelectedRowColor(const char* name) {
    UserOptions* o = S_Options();
    if (!o) return nullptr;
    wkres::Replace(o->selectedRowColor, name);
    return o->selectedRowColor;
}
const char* CWIN_OptionsGetLBoxStyle() { return S_Options() ? S_Options()->lboxStyle : nullptr; }
void CWIN_OptionsSetLBoxStyle(const char* style) { if (S_Options()) S_SetBuffer(S_Options()->lboxStyle, style); }
void* CWIN_GetProtBgRes() { return S_Options() ? S_Options()->protBgRes : nullptr; }
void* CWIN_GetNotEditableBgRes() { return S_Options() ? S_Options()->notEditableBgRes : nullptr; }
void* CWIN_GetSelectedRowBgRes() { return S_Options() ? S_Options()->selectedRowBgRes : nullptr; }
const CLR_RGB* CWIN_GetProtOriRgb() { return S_Options() ? S_Options()->protOriRgb : nullptr; }
const CLR_RGB* CWIN_GetNotEditableOriRgb() { return S_Options() ? S_Options()->notEditableOriRgb : nullptr; }
const CLR_RGB* CWIN_GetSelectedRowOriRgb() { return S_Options() ? S_Options()->selectedRowOriRgb : nullptr; }
void CWIN_SetProtBgRes() { if (UserOptions* o = S_Options()) S_Recolour(o->protBgRes, o->readOnlyColor, o->protOriRgb); }
// Uses the same read-only colour name as the protected background, but returns to its own saved
// value for "Default".
void CWIN_SetNotEditableBgRes() {
    if (UserOptions* o = S_Options()) S_Recolour(o->notEditableBgRes, o->readOnlyColor, o->notEditableOriRgb);
}
void CWIN_SetSelectedRowBgRes() {
    if (UserOptions* o = S_Options()) S_Recolour(o->selectedRowBgRes, o->selectedRowColor, o->selectedRowOriRgb);
}

DynArray* CWIN_OptionsGetAppArray() { return S_Options() ? S_Options()->userApps : nullptr; }
// Drops the old entries and starts an empty list, so pointers obtained from
// CWIN_OptionsGetNthApplication are no longer valid after it.
DynArray* CWIN_OptionsSetAppArray() {
    UserOptions* o = S_Options();
    if (!o) return nullptr;
    S_DisposeArray(o->userApps);
    return o->userApps = ARR_New();
}
int CWIN_OptionsTotalUserApplications() { return S_Options() ? ARR_Count(S_Options()->userApps) : 0; }
const char* CWIN_OptionsGetNthApplication(int i) {
    DynArray* a = CWIN_OptionsGetAppArray();
    return a && i >= 0 && i < ARR_Count(a) ? static_cast<const char*>(ARR_Get(a, i)) : nullptr;
}
// Stores its own copy of the entry. Nothing is added until an array exists, which
// CWIN_OptionsSetAppArray or the INI reader creates.
void CWIN_OptionsAddApplication(const char* entry) {
    DynArray* a = CWIN_OptionsGetAppArray();
    if (a && entry) ARR_Set(a, ARR_Append(a, sizeof(char*)), strdup(entry));
}
// Each part holds at most 240 bytes, ends between two graphemes (never inside a letter of more than
// one byte, nor between a letter and its accent) and beside no blank, which the INI file would lose.
size_t CWIN_OptionsPathSplit(const std::string& path) {
    // A path that fits is not split; the result is its full length and the second part is empty.
    if (path.size() <= kPathPart) return path.size();
    // Searches backwards from 240 for as long as the rest still fits into 240. With 300 bytes it
    // tries 240 down to 60, and a blank at index 240 moves the split to 239 or lower. Above 480
    // bytes no position qualifies and the loop does not run.
    for (size_t at = kPathPart; at > 0 && path.size() - at <= kPathPart; --at)
        if (os::Utf8IsBoundary(path, at) && path[at - 1] != ' ' && path[at] != ' ') return at;
    // A result of 0 means that no position meets the rules, and the caller has to choose one
    // itself.
    return 0;
}
void CWIN_OptionsDisposeAppArray() { if (S_Options()) S_DisposeArray(S_Options()->userApps); }
DynArray* CWIN_OptionsGetDatAppArray() { return S_Options() ? S_Options()->datApps : nullptr; }
DynArray* CWIN_OptionsSetDatAppArray() {
    UserOptions* o = S_Options();
    if (!o) return nullptr;
    S_DisposeArray(o->datApps);
    return o->datApps = ARR_New();
}
int CWIN_OptionsTotalDatApplications() { return S_Options() ? ARR_Count(S_Options()->datApps) : 0; }
const char* CWIN_OptionsGetNthDatApplication(int i) {
    DynArray* a = CWIN_OptionsGetDatAppArray();
    return a && i >= 0 && i < ARR_Count(a) ? static_cast<const char*>(ARR_Get(a, i)) : nullptr;
}
void CWIN_OptionsDisposeDatAppArray() { if (S_Options()) S_DisposeArray(S_Options()->datApps); }

// Reads each key on its own into the desktop's record: a missing or invalid value leaves that
// option as it was and does not stop the others. Colours take effect at once, while the other
// options are only stored.
void CWIN_InitUserOptionsFromINI(const char* name) {
    UserOptions* o = S_Options();
    if (!o || !name) return;
    std::string file = name;
    if (file.find('.') == std::string::npos) file += ".INI";
    // The name is tried as given first, and only then along HL_PATH.
    std::string found = os::FileExists(file) ? file : os::FindFile(file, os::SearchPath("HL_PATH"));
    if (found.empty() || !os::FileExists(found)) {
        ElogRecord rec;
        ElogEnter(&rec, nullptr, "useropts", "CWIN_InitUserOptionsFromINI", "wkres", "reading the user options");
        ElogReportMsg(&rec, ELOG_WARNING, 32, {file});
        return;
    }
    if (!S_HasUserOptionsSection(found)) return;   // nothing to read
    std::string v;
    // The first character must be a digit and the number 2 or 3. So "3" is stored, while "1" and
    // "x3" are ignored.
    if (S_Value(found, "NBookTabOrient", v) && !v.empty() && std::isdigit(static_cast<unsigned char>(v[0]))) {
        int n = std::atoi(v.c_str());
        if (n == 2 || n == 3) o->nbookTabOrient = static_cast<int16_t>(n);
    }
    if (S_Value(found, "ProtColor", v) && S_IsColour(v.c_str())) {
        // The name has to be in the record before the two calls below, which read it from there.
        S_SetBuffer(o->readOnlyColor, v.c_str());
        if (v != "Default") {
            CWIN_SetProtBgRes();
            CWIN_SetNotEditableBgRes();
        }
    }
    if (S_Value(found, "SelectColor", v) && S_IsColour(v.c_str())) {
        wkres::Replace(o->selectedRowColor, v.c_str());
        // "Default" needs no recolouring here, as it only names the colour saved with the record.
        if (v != "Default") CWIN_SetSelectedRowBgRes();
    }
    if (S_Value(found, "BlueBg", v) && !v.empty()) o->blueDataBg = std::atoi(v.c_str());
    if (S_Value(found, "LBoxStyle", v) && !v.empty()) S_SetBuffer(o->lboxStyle, v.c_str());
    if (S_Value(found, "NumApps", v) && !v.empty()) {
        // A count of 20 becomes 16, and one that is zero, negative or not a number reads no
        // entries.
        int count = std::min(std::atoi(v.c_str()), kMaxApps);
        // Entries are added behind those already in the list; a caller that wants only the file's
        // entries empties it first.
        if (!o->userApps) o->userApps = ARR_New();
        for (int i = 0; i < count; ++i) {
            std::string app, path1, path2;
            std::string n = std::to_string(i);
            // An entry needs all three keys. An incomplete one is skipped and the rest are still
            // read, so if App0 is incomplete, App1 lands at index 0.
            if (!S_Value(found, ("App" + n).c_str(), app) || !S_Value(found, ("Path1App" + n).c_str(), path1) ||
                !S_Value(found, ("Path2App" + n).c_str(), path2))
                continue;
            if (ParseIsStrSpaces(app.c_str()) || ParseIsStrSpaces(path1.c_str())) continue;
            // The writer puts a blank where there is no second part. Left in place, it would
            // become the end of the path.
            if (ParseIsStrSpaces(path2.c_str())) path2.clear();
            // Path1App0=/p, a blank Path2App0 and App0=A give "{/p}A".
            std::string entry = "{" + path1 + path2 + "}" + app;
            ARR_Set(o->userApps, ARR_Append(o->userApps, sizeof(char*)), strdup(entry.c_str()));
        }
    }
}

bool S_WriteUserOptions(const char* iniFile, UserOptions* o) {
    if (!iniFile || !o) return false;
    // An existing file is updated where it is found, directly or along HL_PATH. Otherwise the name
    // is used as given.
    std::string found = os::FileExists(iniFile) ? iniFile : os::FindFile(iniFile, os::SearchPath("HL_PATH"));
    if (found.empty()) found = iniFile;
    const char* f = found.c_str();
    // One rewrite of the file for all the options: a failure or a crash keeps all or none.
    ParseFileBatch batch(f);
    bool written = true;
    // S_Write stands before the && so that one failed key does not keep the later ones from being
    // written, while the failure stays recorded.
    auto put = [&](const char* key, const std::string& value) { written = S_Write(f, key, value) && written; };
    if (o->nbookTabOrient != 0) put("NBookTabOrient", std::to_string(o->nbookTabOrient));
    if (o->readOnlyColor) put("ProtColor", o->readOnlyColor);
    if (o->selectedRowColor) put("SelectColor", o->selectedRowColor);
    put("BlueBg", std::to_string(o->blueDataBg));
    if (o->lboxStyle) put("LBoxStyle", o->lboxStyle);
    if (o->datApps) {
        int count = ARR_Count(o->userApps);
        put("NumApps", std::to_string(count));
        for (int i = 0; i < count; ++i) {
            std::string entry = static_cast<const char*>(ARR_Get(o->userApps, i));
            size_t open = entry.find('{'), close = entry.find('}');
            // An entry without a proper pair of braces gets no keys, but its number stays used and
            // is part of NumApps. The reader passes over such gaps.
            if (open == std::string::npos || close == std::string::npos || close < open) continue;
            std::string path = entry.substr(open + 1, close - open - 1), n = std::to_string(i);
            put(("App" + n).c_str(), entry.substr(close + 1));
            size_t split = CWIN_OptionsPathSplit(path);
            // Used when the path offers no split that meets the rules, as with one of more than
            // 480 bytes. The first part is then only fitted into 240 bytes.
            if (split == 0) split = os::Utf8Fit(path, path.size(), kPathPart);
            put(("Path1App" + n).c_str(), path.substr(0, split));
            // The second key is written even when it has no content, because the reader drops an
            // entry if one of its three keys is missing.
            put(("Path2App" + n).c_str(), split < path.size() ? os::Utf8Cut(path.substr(split), path.size(), kPathPart) : " ");
        }
    }
    // Commit is called even after a failed value; the result is true only if the rewrite and every
    // single value succeeded.
    return batch.Commit() && written;
}
