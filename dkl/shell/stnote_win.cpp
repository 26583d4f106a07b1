// The note window (module "StickMod"): opened for the focused window, filled from the note file,
// saved, deleted or closed by its buttons, and closed when its target window goes away.
#include <cstdio>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/shell/stnote.h"
#include "platform/os/utf8.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

enum { kEditor = 0, kToolPanel = 1, kSave = 2, kClose = 3, kDelete = 4 };
enum { kTime = 0, kDate = 1, kCut = 2, kCopy = 3, kPaste = 4 };
enum { kFill = 10001, kFollowMenuBar = 10046 };

StickyNoteKey* S_KeyOf(void* note) { return static_cast<StickyNoteKey*>(RES_GetClient(note)); }

void* S_Tool(void* note, int index) { return RES_GetChild(RES_GetChild(note, kToolPanel), index); }

void S_SetModified(void* note) {
    if (StickyNoteKey* key = S_KeyOf(note)) key->modified = 1;
}

void S_AlertFileError() {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Error accessing Sticky Note data file.  Changes will not be saved.");
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

void* S_FocusWindow() {
    void* field = WMGR_GetFocusField();
    return field ? VOBJ_GetWindow(field) : nullptr;
}

std::string S_NoteText(void* note) {
    const char* text = TED_GetText(RES_GetChild(note, kEditor));
    return text ? text : "";
}

// The note as the window holds it: key, the status bar's date and time, the editor's text.
void S_CollectNote(void* note, StickyNoteKey* key, StickyNoteData* data) {
    std::memset(data, 0, sizeof *data);
    if (StickyNoteKey* own = S_KeyOf(note)) *key = *own;
    void* date = STBAR_GetDateTEd();
    void* time = STBAR_GetTimeTEd();
    std::snprintf(data->date, sizeof data->date, "%s", date ? TED_GetText(date) : "");
    std::snprintf(data->time, sizeof data->time, "%s", time ? TED_GetText(time) : "");
    // A text longer than the record's bytes is refused before saving (S_NoteTooLong); a delete keeps
    // no text, so what is copied here is whole graphemes that fit.
    os::Utf8CopyTo(data->text, sizeof data->text, S_NoteText(note));
}

// Why the note cannot be saved ("" when it can): the record keeps 512 bytes of text, fewer
// characters of letters beyond A to Z.
std::string S_NoteTooLong(void* note) {
    std::string text = S_NoteText(note);
    if (text.size() <= STNOTE_TEXT_LEN) return "";
    size_t fits = os::Utf8Count(text.substr(0, os::Utf8Fit(text, text.size(), STNOTE_TEXT_LEN)));
    return "The note is too long to save: at most " + std::to_string(fits) +
           " characters of these letters are kept. Shorten it and save again.";
}

void S_FillNote(void* note) {
    auto* key = S_KeyOf(note);
    if (!key) {
        key = static_cast<StickyNoteKey*>(PTR_New(sizeof(StickyNoteKey)));
        RES_SetClient(note, key);
    }
    int32_t modified = key->modified;
    S_MakeNoteKey(S_FocusWindow(), key);
    key->modified = modified;
    StickyNoteData data;
    if (!S_ReadNote(key, &data)) return;
    bool blank = data.text[std::strspn(data.text, " ")] == '\0';
    TED_SetText(RES_GetChild(note, kEditor), blank ? "" : data.text);
    TED_SetText(S_Tool(note, kDate), data.date);
    TED_SetText(S_Tool(note, kTime), data.time);
}

int S_NoteNfy(void* note, int event) {
    switch (event) {
    case kFill: S_FillNote(note); return 1;
    case KEV_CHAR: S_SetModified(note); return WIN_DefNfy(note, event);
    case KEV_ACTIVATE: {
        int rc = WIN_DefNfy(note, event);
        if (void* main = WMGR_GetMainWin()) RES_NotifyData(main, kFollowMenuBar, note);
        return rc;
    }
    case KEV_CLOSING:
        if (void* key = RES_GetClient(note)) {
            RES_SetClient(note, nullptr);
            PTR_Dispose(key);
        }
        return WIN_DefNfy(note, event);
    default: return WIN_DefNfy(note, event);
    }
}

void* S_NoteOf(void* button) { return VOBJ_GetWindow(button); }

// The note's text field: what the user types, pastes or deletes there marks the note changed.
NfyProc g_editorDefault = nullptr;

int S_EditorNfy(void* editor, int event) {
    if (event == KEV_CHAR || event == KEV_TEXT_CHANGED) S_SetModified(S_NoteOf(editor));
    return g_editorDefault ? g_editorDefault(editor, event) : TED_DefNfy(editor, event);
}

int S_SaveNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* note = S_NoteOf(button);
    StickyNoteKey key;
    StickyNoteData data;
    S_CollectNote(note, &key, &data);
    if (std::string fault = S_NoteTooLong(note); key.modified && !fault.empty()) {
        // Nothing is stored: the note stays open with all its text, to be shortened.
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(fault.c_str());
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        return 1;
    }
    if (key.modified) {
        if (!S_WriteNote(&key, &data, 0)) {
            // The note stays open with its text, to be saved again.
            S_AlertFileError();
            return 1;
        }
        STNOTE_IndicateStickyNote(S_FocusWindow());
    }
    WIN_Close(note);
    return 1;
}

int S_DeleteNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* note = S_NoteOf(button);
    StickyNoteKey key;
    StickyNoteData data;
    S_CollectNote(note, &key, &data);
    if (!S_WriteNote(&key, &data, 1)) {
        S_AlertFileError();
        return 1;
    }
    STNOTE_UnIndicateStickyNote(S_FocusWindow());
    WIN_Close(note);
    return 1;
}

int S_CloseNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_Close(S_NoteOf(button));
    return 1;
}

int S_ClipNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* note = S_NoteOf(button);
    void* editor = RES_GetChild(note, kEditor);
    void* cut = S_Tool(note, kCut);
    void* paste = S_Tool(note, kPaste);
    if (button == cut) {
        TED_Cut(editor);
        S_SetModified(note);
    } else if (button == paste) {
        TED_Paste(editor);
        S_SetModified(note);
    } else {
        TED_Copy(editor);
    }
    return 1;
}

// The target window notifies: with an event it goes to the note window, without one the target
// is going away and the note window closes (only while the note window is shown).
void S_TargetNotified(NFIER_Client* client, void* data) {
    void* note = RES_FromObjHandle(RES_HandleFromData(client->data));
    if (!note || (!WIN_IsVisible(note) && WIN_GetShowState(note) != 3)) return;
    if (data)
        RES_Notify(note, static_cast<int>(reinterpret_cast<intptr_t>(data)));
    else
        WIN_Close(note);
}

// A child of the target whose key is the target's note key: that note window is already open.
void* S_OpenNoteOf(void* target, const StickyNoteKey& key) {
    for (int n = 1;; ++n) {
        void* child = WIN_GetChild(target, n);
        if (!child) return nullptr;
        if (WIN_IsExcluded(child) || RES_GetNfy(child) != S_NoteNfy) continue;
        const StickyNoteKey* other = S_KeyOf(child);
        if (other && std::strcmp(other->userId, key.userId) == 0 && std::strcmp(other->objectKey, key.objectKey) == 0)
            return child;
    }
}

}  // namespace

void* STNOTE_LoadInit(void*) {
    void* target = S_FocusWindow();
    void* main = WMGR_GetMainWin();
    StickyNoteKey key;
    S_MakeNoteKey(target, &key);
    // Note windows are children of the main window, so an open one is looked for there too.
    for (void* holder : {target, main}) {
        if (void* open = holder ? S_OpenNoteOf(holder, key) : nullptr) {
            WIN_Show(open);
            return open;
        }
    }
    void* note = WIN_Load("StickMod", "Win1");
    if (!note) return nullptr;
    RES_SetNfy(note, S_NoteNfy);
    RES_SetNfy(RES_GetChild(note, kSave), S_SaveNfy);
    RES_SetNfy(RES_GetChild(note, kClose), S_CloseNfy);
    RES_SetNfy(RES_GetChild(note, kDelete), S_DeleteNfy);
    void* editor = RES_GetChild(note, kEditor);
    if (RES_GetNfy(editor) != S_EditorNfy) {
        g_editorDefault = RES_GetNfy(editor);
        RES_SetNfy(editor, S_EditorNfy);
    }
    for (int tool : {kCut, kCopy, kPaste}) RES_SetNfy(S_Tool(note, tool), S_ClipNfy);
    WMGR_SetParentWin(note, main, WMGR_GetMainPanel(), 3);
    WIN_Init(note);
    if (DynArray* notifier = target ? CWIN_GetNotifier(target) : nullptr) {
        NFIER_Client* client = NFIER_AddClient(notifier, S_TargetNotified);
        NFIER_SetClientData(client, RES_HandleAsData(RES_GetObjHandle(note)));   // the note may close first
    }
    RES_Notify(note, kFill);
    if (STNOTE_AreStickyNotesActive()) {
        WIN_Show(note);
        return note;
    }
    WIN_Close(note);
    return nullptr;
}
