// Helpers shared by the files of the application windows library (not exported to callers).
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kit/kit.h"
#include "utilbox/prof.h"
#include "wkres/wkres.h"

namespace wkres {

// Kit event 174 as a window sees it: a child window became active.
inline constexpr int kChildActivated = 174;

// A profile variable's value ("" when the profile does not hold it), and whether it holds it.
inline std::string ProfileValue(_ProfileRec* profile, const char* section, const char* variable) {
    char* value = nullptr;
    if (ProfGetVarValue(profile, section, variable, &value) != PROF_DONE || !value) return std::string();
    return value;
}

inline bool HasProfileValue(_ProfileRec* profile, const char* section, const char* variable) {
    char* value = nullptr;
    return ProfGetVarValue(profile, section, variable, &value) == PROF_DONE && value;
}

// A malloc'd copy of the text (null stays null).
inline char* Dup(const char* text) { return text ? strdup(text) : nullptr; }

// Replaces a malloc'd text by a copy of another.
inline void Replace(char*& field, const char* text) {
    std::free(field);
    field = Dup(text);
}

// Shows an alert of the kind (ALRTW_INFO, ...) with the text; the answer (ALRTW_OK, ...).
inline int Alert(int kind, const char* text) {
    ALRTW_Alert* alert = ALRTW_CreateAlrtW(kind, text);
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer;
}

// Shows text in an information alert and waits for it to be closed.
inline void InfoAlert(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}

// Replaces a kit-allocated text by a copy of another (null stays null).
inline void SetKitCopy(char*& member, const char* value) {
    PTR_Dispose(member);
    member = value ? STR_Dup(value, -1) : nullptr;
}

// A host step that failed: the wait state off, the record's text in an information alert, then a
// silent kit error.
[[noreturn]] void FailHostStep(ElogRecord* rec);

// The window as an application window (CWin or derived), else null.
CWinRec* AsCWin(const void* window);
// The desktop record of an application window, else null.
DesktopRec* DesktopOf(const void* window);

// Writes catalogue message `offset` of "UTILBOX" completed with the key to "ERROR.LOG".
void ReportCatalogue(const char* function, long offset, const char* key);

// Nonzero for "Y" in either case.
inline int IsYes(const char* flag) { return flag && (flag[0] == 'Y' || flag[0] == 'y'); }

// A desktop record with the items made at creation and
// its release with everything it owns (the profile included).
DesktopRec* NewDesktopRec(_ProfileRec* profile, RLXHANDLE rlx);
void FreeDesktopRec(DesktopRec* desktop, void* mainWin);

// Sets the main window title "<program> - <USER>".
void SetMainWinTitle(DesktopRec* desktop, void* window);

// The program's desktop record while one exists (the process has one desktop).
DesktopRec* CurrentDesktop();
void SetCurrentDesktop(DesktopRec* desktop);

// A window on its application window's quit list: AttachQuitClient adds it with the procedure
// (once; nothing when the root has no notifier), DetachQuitClient takes it off again.
void AttachQuitClient(void* window, DynArray* rootNotifier, NFIER_Proc proc);
void DetachQuitClient(void* window);

// Registers a window class derived from the application window class, once: 0 when the base
// class cannot be had.
int InstallAppWindowClass(CLASS_Rec& cls, const char* name, NfyProc defNfy);
// Whether the object belongs to the registered class or a class derived from it.
bool IsOfClass(const void* object, const CLASS_Rec& cls);

}  // namespace wkres
