// Sticky notes: settings, the note file's records, and the title mark.
#include "dkl/shell/stnote.h"

#include <cstring>

#include "dkl/shell/btrf.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "platform/btrieve/btrieve.h"
#include "platform/kit/utf8.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "wkres/appwin/dwin.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::InfoAlert;

// Keeps sticky notes in a keyed record file and marks the titles of windows that have one. A
// window is first turned into a key of user and object by S_MakeNoteKey; S_ReadNote and
// S_WriteNote then find the file through S_NoteFilePath, lay key and data out as a fixed record
// with S_NoteRecord, and run the file operation. Settings come from the INI file of the main
// window's profile, so without a main window they read as empty. The title functions work on text
// alone and do not touch the file.
constexpr const char* kNoteSection = "DESKTOP";
constexpr const char* kDefaultFile = "stkynote.btf";
constexpr const char* kSee = "  <See";
constexpr const char* kNote = " Note";
constexpr const char* kAnd = " &";
constexpr const char* kComments = " Comments";

_ProfileRec* S_Profile() {
    void* main = WMGR_GetMainWin();
    return main ? CWIN_GetProfile(main) : nullptr;
}

std::string S_IniFile() {
    _ProfileRec* profile = S_Profile();
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    return ini ? ini : "";
}

// A missing INI file, a failed lookup and an empty setting all give "", so callers cannot tell
// them apart and fall back to their default.
std::string S_IniValue(const char* variable) {
    std::string ini = S_IniFile();
    char value[256] = "";
    if (ini.empty() || ParseGetVarValue(ini.c_str(), kNoteSection, variable, value, nullptr) != 0) return "";
    return value;
}

// Copies text into a field of the given width, padded with blanks (cut when longer, before the
// character the width would split).
void S_PutField(char* at, size_t width, const char* text) {
    // No end mark is written: "AB" in a width of 4 becomes "AB" and two blanks, and a full field
    // runs straight into the next one.
    size_t n = text ? std::strlen(text) : 0;
    if (n > width) n = kitcore::Utf8Boundary(text, width);
    std::memcpy(at, text, n);
    std::memset(at + n, ' ', width - n);
}

// A field read back without its trailing blanks, into out (width + 1 bytes).
void S_GetField(const char* at, size_t width, char* out) {
    // Zero bytes are stripped like blanks; those inside the text stay.
    size_t n = width;
    while (n > 0 && (at[n - 1] == ' ' || at[n - 1] == '\0')) --n;
    std::memcpy(out, at, n);
    out[n] = '\0';
}

// The closing ">" of the "  <See" part, or npos.
size_t S_SeeEnd(const std::string& title, size_t see) { return title.find('>', see); }

}  // namespace

int STNOTE_AreStickyNotesActive() {
    std::string on = S_IniValue("StickyNoteOn");
    return !on.empty() && (on[0] == 'Y' || on[0] == 'y') ? 1 : 0;
}

// Gives 1 with a usable file, creating it when it is missing, so even a mere lookup can create the
// file or raise the alerts.
int S_NoteFilePath(std::string& path) {
    path = S_IniValue("StickyNoteFile");
    if (path.empty()) path = kDefaultFile;
    if (os::FileExists(os::ResolvePath(path))) return 1;
    if (BTRF_CreateOneKeyFile(path.c_str(), STNOTE_KEY_LEN)) return 1;
    char text[512];
    std::snprintf(text, sizeof text, "Error accessing Sticky Note data file: %s", path.c_str());
    InfoAlert(text);
    InfoAlert("Disabling Sticky Notes.");
    std::string ini = S_IniFile();
    // Turning the setting off makes STNOTE_AreStickyNotesActive answer 0 from now on.
    if (!ini.empty()) ParseSetVarValue(ini.c_str(), kNoteSection, "StickyNoteOn", "N", nullptr);
    return 0;
}

void S_MakeNoteKey(void* window, StickyNoteKey* key) {
    // This zeroes modified too, so a caller that needs the flag has to save it around the call, as
    // S_FillNote does.
    std::memset(key, 0, sizeof *key);
    _ProfileRec* profile = S_Profile();
    const char* user = profile ? ProfGetUserId(profile) : nullptr;
    std::snprintf(key->userId, sizeof key->userId, "%s", user ? user : "");
    char object[STNOTE_OBJECT_LEN];
    if (window && DWIN_IsDWin(window) && DWIN_GetDocKey(window)) {
        const auto* doc = reinterpret_cast<const DocKey*>(DWIN_GetDocKey(window));
        char* at = object;
        // The widths 4 + 4 + 6 + 4 + 4 + 12 add up to the 34 bytes of STNOTE_OBJECT_LEN. A change
        // to one of them changes the keys, and notes already stored would no longer be found.
        const std::pair<const char*, size_t> fields[] = {{doc->BatchType, 4}, {doc->BatchPart2, 4}, {doc->BatchPart3, 6},
                                                         {doc->DocType, 4},   {doc->DocPart2, 4},   {doc->DocPart3, 12}};
        for (auto& [text, width] : fields) {
            // The document key's parts are copied by width and ended here, so they need no end
            // mark of their own; 16 bytes hold the widest part, 12, and its end mark.
            char field[16] = "";
            std::memcpy(field, text, width);
            field[width] = '\0';
            S_PutField(at, width, field);
            at += width;
        }
    } else {
        char full[256] = "";
        if (window) RES_GetFullName(window, full, sizeof full);
        // Only the part before the first dot counts: "Module.Win1" and "Module.Win2" both give
        // "Module" and so share one note per user.
        if (char* dot = std::strchr(full, '.')) *dot = '\0';
        S_PutField(object, STNOTE_OBJECT_LEN, full);
    }
    // Only trailing blanks go. Those between the document parts stay, which keeps each part at its
    // fixed place.
    S_GetField(object, STNOTE_OBJECT_LEN, key->objectKey);
}

// The fields follow one another without gaps: user at 0, object at 20, date at 54, time at 62 and
// text at 70, ending at 582. Null data leaves the last three blank, which is enough for a lookup.
void S_NoteRecord(const StickyNoteKey* key, const StickyNoteData* data, char* keyBuffer, char* record) {
    S_PutField(record, STNOTE_USER_LEN, key->userId);
    S_PutField(record + 20, STNOTE_OBJECT_LEN, key->objectKey);
    S_PutField(record + 54, STNOTE_DATE_LEN, data ? data->date : "");
    S_PutField(record + 62, STNOTE_TIME_LEN, data ? data->time : "");
    S_PutField(record + 70, STNOTE_TEXT_LEN, data ? data->text : "");
    // The key is the first 54 bytes of the record, so both carry the same blank padding and an
    // exact lookup can match.
    if (keyBuffer) std::memcpy(keyBuffer, record, STNOTE_KEY_LEN);
}

void S_ParseNoteRecord(const char* keyBuffer, const char* record, StickyNoteKey* key, StickyNoteData* data) {
    const char* k = keyBuffer ? keyBuffer : record;
    if (key) {
        S_GetField(k, STNOTE_USER_LEN, key->userId);
        S_GetField(k + 20, STNOTE_OBJECT_LEN, key->objectKey);
    }
    if (data) {
        S_GetField(record + 54, STNOTE_DATE_LEN, data->date);
        S_GetField(record + 62, STNOTE_TIME_LEN, data->time);
        S_GetField(record + 70, STNOTE_TEXT_LEN, data->text);
    }
}

// Gives 0 both when the file cannot be used and when the read fails; data is then left unset, so
// callers must test the result first.
int S_ReadNote(const StickyNoteKey* key, StickyNoteData* data) {
    std::string path;
    if (!S_NoteFilePath(path)) return 0;
    char keyBuffer[256] = {};
    char record[STNOTE_RECORD_LEN];
    S_NoteRecord(key, nullptr, keyBuffer, record);
    uint16_t length = STNOTE_RECORD_LEN;
    if (!BTRF_RunOperation(path.c_str(), record, &length, keyBuffer, B_GET_EQUAL, 0)) return 0;
    // A record that comes back shorter is filled up with blanks, so the fields beyond its end read
    // as empty: a length of 70 gives an empty text.
    if (length < STNOTE_RECORD_LEN) std::memset(record + length, ' ', STNOTE_RECORD_LEN - length);
    S_ParseNoteRecord(keyBuffer, record, nullptr, data);
    return 1;
}

// The window code passes deleteFlag 0 to save and 1 to delete; the key has to be complete in both
// cases.
int S_WriteNote(const StickyNoteKey* key, const StickyNoteData* data, int deleteFlag) {
    std::string path;
    if (!S_NoteFilePath(path)) return 0;
    char keyBuffer[256] = {};
    char record[STNOTE_RECORD_LEN];
    S_NoteRecord(key, data, keyBuffer, record);
    return BTRF_UpsertRecord(path.c_str(), record, STNOTE_RECORD_LEN, keyBuffer, deleteFlag);
}

// The StickyNoteOn setting is not looked at here.
int STNOTE_DoesStickyNoteExist(void* window) {
    StickyNoteKey key;
    S_MakeNoteKey(window, &key);
    StickyNoteData data;
    return S_ReadNote(&key, &data);
}

// The mark is looked for only inside the "  <See ...>" part, so a title that itself holds " Note"
// (a credit note) is marked and unmarked like any other.
std::string S_MarkedTitle(const std::string& title) {
    size_t see = title.find(kSee);
    // With no such part yet, "Invoice" becomes "Invoice  <See Note>".
    if (see == std::string::npos) return title + kSee + kNote + ">";
    size_t end = S_SeeEnd(title, see);
    if (end == std::string::npos) return title;
    // A title already marked comes back unchanged, so marking twice does not add a second mark.
    if (title.substr(see, end - see).find(kNote) != std::string::npos) return title;
    // The mark goes in before the closing ">": "Invoice  <See Comments>" becomes "Invoice  <See
    // Comments & Note>".
    return title.substr(0, end) + kAnd + kNote + title.substr(end);
}

std::string S_UnmarkedTitle(const std::string& title) {
    size_t see = title.find(kSee);
    if (see == std::string::npos) return title;
    size_t end = S_SeeEnd(title, see);
    if (end == std::string::npos) return title;
    std::string part = title.substr(see, end - see + 1);
    size_t note = part.find(kNote);
    if (note == std::string::npos) return title;
    // Comments share the part, so only the note and the joining " &" go: "  <See Comments & Note>"
    // becomes "  <See Comments>", and so does "  <See Note & Comments>". Without comments the
    // whole part is dropped.
    if (part.find(kComments) != std::string::npos) {
        part.erase(note, std::strlen(kNote));
        size_t amp = part.find(kAnd);
        if (amp != std::string::npos) part.erase(amp, std::strlen(kAnd));
    } else {
        part.clear();
    }
    return title.substr(0, see) + part + title.substr(end + 1);
}

void STNOTE_IndicateStickyNote(void* window) {
    if (!window) return;
    const char* title = WIN_GetTitle(window);
    WIN_SetTitle(window, S_MarkedTitle(title ? title : "").c_str());
    // The main window gets the title mark only, not the mark colour.
    if (window != CWIN_GetMainWin(window)) WIN_SetMarkColor(window, CLR_GetStock87());
}

void STNOTE_UnIndicateStickyNote(void* window) {
    if (!window) return;
    const char* title = WIN_GetTitle(window);
    WIN_SetTitle(window, S_UnmarkedTitle(title ? title : "").c_str());
}
