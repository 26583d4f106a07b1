// Small helpers the library's windows share (internal): the information alert, a step run under
// the library's error frame, widget lookups, the main window's wait state and status message,
// row selection, the field request of a notification and 16-bit little-endian numbers.
#pragma once

#include <string>
#include <utility>

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "platform/os/failure.h"
#include "wkres/wkres.h"

// The kit's codes (EVT_GetKey) of the keys the library's windows handle.
enum DklKitKey {
    kKitChar = 1, kKitCtrlChar = 2, kKitBackspace = 4, kKitDelete = 5, kKitHome = 20, kKitUp = 21, kKitDown = 22,
    kKitLeft = 23, kKitRight = 24, kKitPageDown = 25, kKitPageUp = 26, kKitEnd = 28, kKitMenu = KEY_CODE_MENU,
    kKitF10 = KEY_CODE_F1 + 9,
};

namespace dkl_bits {

// Shows text in an information alert and waits for it to be closed.
inline void InfoAlert(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}
inline void InfoAlert(const std::string& text) { InfoAlert(text.c_str()); }

// Runs step under an error frame of that name: false when the kit failed inside it.
template <class F>
bool TryInFrame(const char* name, F&& step) {
    TryFrame frame(name);
    try {
        step();
        return true;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return false;
    }
}

// Runs step under the library's own error frame ("dkl").
template <class F>
bool TryInDkl(F&& step) {
    return TryInFrame("dkl", std::forward<F>(step));
}

// A Cancel button's procedure: a press ends the modal window with 0.
inline int CancelModalNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_EndModal(VOBJ_GetWindow(button), 0);
    return 1;
}

// The window's object of this resource name, or null.
inline void* FindNamed(void* window, const char* name) { return PANEL_FindObject(window, name); }
// The window's list "List".
inline void* ListOf(void* window) { return PANEL_FindObject(window, "List"); }

// Puts the main window in the wait state (on) or out of it.
inline void SetMainWait(int on) { WMGR_SetWaitState(WMGR_GetMainWin(), on); }

// Shows text, highlighted, in the status bar's message field.
inline void ShowStatusMessage(const char* text) {
    STBAR_SetMessage1(text);
    STBAR_HighLightMsg();
}

// Whether text is empty or all spaces.
inline bool AllSpaces(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Makes the list's first row the current and only selected one.
inline void SelectFirstRow(void* lbox) {
    LBOX_UnselectAll(lbox);
    LBOX_SetCurCell(lbox, 1, 1);
    LBOX_SelectCell(lbox, 1, 1, 1);
}

// Whether name starts with prefix.
inline bool HasPrefix(const char* name, const char* prefix) { return STR_NEqual(name, prefix, STR_Len(prefix)) != 0; }

// Runs the button's press script: whether the script ended the press (mode 1), the local mode
// taking precedence over the global one and being reset once used.
inline bool ScriptEndsPress(void* button) {
    if (RES_RunScript(button, 150) != 1) return false;
    int mode = CWIN_GetLocalScriptMode();
    if (mode) CWIN_ResetLocalScriptMode();
    else mode = CWIN_GetGlobalScriptMode();
    return mode == 1;
}

// The field request a notification carries.
inline FieldValueMsg* RequestOf(void* object) { return static_cast<FieldValueMsg*>(RES_GetNfyData(object)); }

// Writes v's low 16 bits at p, low byte first.
inline void PutU16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

}  // namespace dkl_bits
