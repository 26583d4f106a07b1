// Password changes: the host session of an application and the front-end password change on the
// host, the server password change through a temporary settings file, and the desktop, profile
// and e-mail passwords kept in the user profile. No password is ever logged or shown.
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "platform/os/os.h"
#include "platform/rlx/rlx.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "prefkit/savelock.h"
#include "utilbox/elog.h"
#include "utilbox/prof.h"
#include "platform/os/utf8.h"

namespace {

// Both the server password change and PK_RemoveLeftChangeFile build their path from this name, so
// a file left behind is found again only while the two share it.
constexpr const char* kChangeFile = "$$CHPWD.INI";

// A null editor and a null text both become "", so callers may test the first character or call
// strcmp without a check of their own.
const char* Text(void* ted) {
    const char* t = ted ? TED_GetText(ted) : nullptr;
    return t ? t : "";
}

// A value of the working copy of a record ("" when missing).
std::string WorkingValue(IR* ir, const char* section, const char* variable) {
    if (!ir || !section || !variable) return "";
    IRVariable* v = IR_FindVariable(IR_FindSection(ir->working, section), variable);
    return v ? v->value : "";
}

// Tells a missing variable from one that is present but empty; WorkingValue answers "" for both.
bool HasWorkingValue(IR* ir, const char* section, const char* variable) {
    return ir && IR_FindVariable(IR_FindSection(ir->working, section), variable) != nullptr;
}

// The dialog's values; empty when cancelled.
bool RunDialog(const char* module, const char* window, void* owner, std::string& first, std::string& second) {
    // A null list means the dialog was cancelled, and then both output strings keep what they
    // held.
    DynArray* values = GENOI_RunDialog(module, window, PK_WindowData(owner));
    if (!values) return false;
    // The answers are taken by position, and a list that is too short gives "" for the missing
    // ones. They are copied into strings before the list is disposed of.
    first = values->count > 0 ? static_cast<const char*>(values->items[0]) : "";
    second = values->count > 1 ? static_cast<const char*>(values->items[1]) : "";
    PK_DisposeTokens(values);
    return true;
}

// The new and confirm checks shared by the e-mail and profile changes; a message when refused.
const char* CheckNewAndConfirm(const std::string& fresh, const std::string& confirm) {
    // Blank is tested before equality, so two empty entries are refused as blank instead of
    // passing as a match. The comparison is exact; a caller that wants letter case ignored must
    // fold both texts first, as IMBAR_ChangeProfilePassword does.
    if (IR_IsBlank(fresh.c_str())) return "New password is blank. Password was not changed.";
    if (IR_IsBlank(confirm.c_str())) return "Confirm password is blank.  Password was not changed.";
    if (fresh != confirm) return "Confirm and New Password do not match. Password was not changed.";
    return nullptr;
}

// Indexed directly by the host's answer code: entry 0 is success, entry 8 is "Incorrect Password.
// Re-enter." An entry inserted or removed in the middle shifts every later code, and the bound of
// 14 in FrontEndMessage must follow the length.
const char* const kFrontEndMessages[] = {
    "Your password has been successfully changed on the host, and updated in hlsetup.",
    "Please enter Userid and Password.",
    "Invalid Userid.  Re-enter.",
    "Password not required.  Not set.",
    "Max logon attempts reached.",
    "Userid has been disabled.  Re-enter.",
    "Invalid Userid.  Re-enter.",
    "Please enter New Password.",
    "Incorrect Password.  Re-enter.",
    "Password expired.  Enter New Password.",
    "Cannot use same password.  Re-enter.",
    "New and Verify Passwords do not match.",
    "Application invalid.",
    "New Password is too short.",
    "Application not ready for use.",
};

// Gives a text for every code. Codes 0 to 14 come from the table, the scattered higher ones from
// the switch, and anything else, such as 42 or -1, ends at the default text.
const char* FrontEndMessage(int code) {
    if (code >= 0 && code <= 14) return kFrontEndMessages[code];
    switch (code) {
    case 31: return "User ID is not an existing account.";
    case 32: return "User's account(not password) has expired.";
    case 33: return "User's account is locked.";
    case 34: return "Access to this account is not permitted at the current time.";
    case 35: return "System Error - a system error occured while performing security checks.";
    case 40: return "New Password invalid - recently used.";
    case 41: return "New Password invalid - previously used.";
    case 43: return "New Password invalid because to much time has pased since expiration.";
    case 44: return "Password invalid - to many repeated characters.";
    case 45: return "Password was recently changed and cannot be changed again yet.";
    case 46: return "Password invalid - to few alphabetic characters.";
    case 47: return "Password invalid - too many characters from the old password are used.";
    case 48: return "Password invalid - not long enough.";
    case 49: return "Password invalid - to few non-alphabetic characters.";
    case 50: return "New Pasword invalid for some other reason.";
    case 51: return "Password has expired and an administrator must change it.";
    case 87: return "Password will expire in 1 day.";
    case 88: return "Password will expire in 2 day.";
    case 89: return "Password will expire in 3 day.";
    default: return "Unknown Front-end error.";
    }
}

// Runs an outside-call body under an error record; -1 after an abnormal termination.
template <class Body>
int Guarded(const char* function, const char* what, Body&& body) {
    // The abort is carried by a flag of its own rather than by the result, because the body may
    // return any number. The body's result is passed through unchanged when nothing aborted.
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "genoi", function, "GENOI", what);
    bool aborted = false;
    int result = ElogCatch(&rec, [&] { return body(&rec); }, [&] { aborted = true; });
    if (!aborted) return result;
    STR_Printf("Abnormal Termination - some error occured ...\n");
    return -1;
}

// The section named by the button name's third part in the window's section.
std::string SessionOf(void* button, WindowClientData* w) {
    // The name is split at "|" and the third part, at index 2, names a variable, not the session
    // itself. For a name A|B|RLXSession the answer is the value of RLXSession in the window's
    // section. A name with fewer parts leads to a lookup with an empty variable name.
    const char* name = RES_GetName(button);
    DynArray* tokens = GENOI_SplitName(w ? w->mainWindow : nullptr, name, '|');
    std::string variable = tokens && tokens->count > 2 ? static_cast<const char*>(tokens->items[2]) : "";
    PK_DisposeTokens(tokens);
    return WorkingValue(w ? w->ini : nullptr, w ? w->section : nullptr, variable.c_str());
}

// Saves the profile; every failure to write it is said, with the question whether to try again.
int SaveWithRetry(_ProfileRec* prof) {
    // Only PROF_WRITE_FAILED leads to the question; any other result is returned at once. When the
    // user declines, PROF_WRITE_FAILED itself is returned, so the caller can tell that nothing was
    // saved.
    int result = ProfSaveProfileFile(prof);
    while (result == PROF_WRITE_FAILED) {
        const char* file = ProfGetProfileFile(prof);
        std::string ask = std::string("Unable to save to Profile file \"") + (file ? file : "") +
                          "\".\nCheck file attributes.\nRetry?";
        if (PK_Alert(ALRTW_DefQuestionAlrtW(ask.c_str()), ask.c_str()) != ALRTW_YES) break;
        result = ProfSaveProfileFile(prof);
    }
    return result;
}

// Restores the profile's settings file name when the server change ends.
struct IniFileRestore {
    _ProfileRec* prof;
    std::string old;
    // Keeps "no file name set" apart from an empty name, so the destructor can put back null
    // instead of "".
    bool had;
    explicit IniFileRestore(_ProfileRec* p) : prof(p) {
        const char* f = ProfGetINIFile(p);
        had = f != nullptr;
        old = f ? f : "";
    }
    ~IniFileRestore() { ProfSetINIFile(prof, had ? old.c_str() : nullptr); }
};

// The temporary settings file of a server password change: made and held under the folder's lock
// (another editor's change in the same folder is never overwritten, one a killed editor left is
// replaced) and deleted on every way out.
struct TempFile {
    std::string path;
    // The destructor body runs before the members are destroyed, so the file is removed while this
    // hold still stands.
    PK_HeldFile held;
    // Set once the way is clear for a new file, and it alone decides the deletion. A file held by
    // another editor leaves it false and is not touched, while a write that fails halfway leaves
    // it true, so the partial file is removed.
    bool made = false;
    explicit TempFile(std::string name) : path(std::move(name)) {}
    bool Make(void* button) {
        // The folder lock covers the removal, the writing and the taking of the hold as one step,
        // then ends with this function; from there on the hold marks the file as in use.
        PK_FolderLock folder(path);
        made = PK_RemoveUnheldFile(path);
        // The sections are appended to the file, so the old one has to be gone first or its
        // contents would stay in front of the new ones. The chain stops at the first step that
        // fails.
        return made && ITBUT_WriteServerSections(button, path.c_str()) && held.Hold(path);
    }
    ~TempFile() {
        if (made) os::RemoveFile(path);
    }
};

// The final host answer of the last front-end change (-1 before any).
int g_lastFrontEndAnswer = -1;

// After an accepted front-end change the profile record holds the new password as the current
// one, so the reload that follows shows it and the next profile save keeps it.
void KeepNewFrontEndPassword(IR* pro, const char* section) {
    // Moves FENEWPWD into FEPWD in the working copy and then empties FENEWPWD. Without a FENEWPWD
    // variable nothing is changed and the record is not marked.
    IRSection* s = pro ? IR_FindSection(pro->working, section) : nullptr;
    IRVariable* fresh = IR_FindVariable(s, "FENEWPWD");
    if (!fresh) return;
    IRVariable* current = IR_FindVariable(s, "FEPWD");
    if (!current) {
        IR_AddVariable(pro, section, IR_VARIABLE_LINE, "FEPWD", fresh->value, IR_MODE_ORDINARY, IR_WORKING);
    } else {
        IR_SetValue(current, fresh->value);
    }
    // Emptied only after the value has been copied. The variable is looked up again rather than
    // reached through the earlier pointer, as a variable may have been added to the section in
    // between.
    IR_SetValue(IR_FindVariable(IR_FindSection(pro->working, section), "FENEWPWD"), "");
    pro->changed = 1;
}

// A failed lookup and a null value both become "", so a caller cannot tell a missing variable from
// an empty one.
std::string ProfValue(_ProfileRec* prof, const char* section, const char* variable) {
    char* value = nullptr;
    if (ProfGetVarValue(prof, section, variable, &value) != PROF_DONE || !value) return "";
    return value;
}

}  // namespace

// Returns 0 when the session is open, 1 when there is no profile to work with, -1 after an
// abnormal end, and otherwise the code of the toolkit call that failed.
int GENOI_OpenCommSession(void* widget, const char* application, RLXHANDLE* handle, QUORSESSION* session) {
    WindowClientData* m = PK_MainData(widget);
    WindowClientData* w = PK_WindowData(widget);
    if (!m || !m->profile) return 1;
    return Guarded("GENOI_OpenCommSession", "Initializing the communication session", [&](ElogRecord* rec) {
        // The settings file name and the working profile values are put into the profile before
        // RlxInitialize receives it, so it works from the values being edited, saved or not.
        ProfSetINIFile(m->profile, w && w->ini ? w->ini->fileName : "");
        IR_WriteToProfile(m->profileIR, m->profile, IR_WORKING);
        int result = RlxInitialize(handle, m->profile, rec);
        if (result != 0) return result;
        // Both entries are overwritten with eight spaces, not removed, so from here on the profile
        // holds blanks for this application while the session is opened.
        ProfUpdateVar(m->profile, application, "RLXUserid", "        ");
        ProfUpdateVar(m->profile, application, "RLXPassword", "        ");
        return RlxOpenQUORSession(*handle, session, application, rec);
    });
}

// The session is closed before the interface it was opened on. A failure of either step is shown
// but does not stop the other and does not change the result, so a nonzero return means only an
// abnormal end.
int GENOI_CloseCommSession(RLXHANDLE* handle, QUORSESSION* session) {
    return Guarded("GENOI_CloseCommSession", "Closing the communication session", [&](ElogRecord* rec) {
        if (RlxCloseQUORSession(*handle, session, rec) != 0) PK_Inform("Error while closing QUOR Session");
        if (RlxTerminate(handle, rec) != 0) PK_Inform("Error while terminating RLX");
        return 0;
    });
}

// Answer 10, a new password equal to the old one, opens a dialog for another and runs the request
// again. The function then calls itself with the new answer, so the user may be asked repeatedly.
// For the answers 10, 10, 0 there are two dialogs, one message at the end, and 0 is returned.
// Cancelling shows the text for 10 and returns 10.
int GENOI_InterpretFEResponse(int code, FETIHANDLE fe, void* widget) {
    if (code == 10) {
        std::string fresh, unused;
        if (RunDialog("Security", "FENEWPWD", widget, fresh, unused)) {
            return Guarded("GENOI_InterpretFEResponse", "Changing Front end password", [&](ElogRecord* rec) {
                // Only the new password is replaced; the user id, current password and request
                // code set earlier on this handle are not set again.
                FetiSetNewPassword(fe, fresh.c_str(), rec);
                int answer = 0;
                FetiExecute(fe, &answer, rec);
                return GENOI_InterpretFEResponse(answer, fe, widget);
            });
        }
    }
    const char* message = FrontEndMessage(code);
    if (!IR_IsBlank(message)) PK_Inform(message);
    return code;
}

// Takes the user id and both passwords from the working copy of the profile record, not from the
// fields, so the window's pages must be stored before the call.
int GENOI_ChangeFrontEndPassword(void* widget, const char* application, void*, QUORSESSION session) {
    WindowClientData* m = PK_MainData(widget);
    IR* pro = m ? m->profileIR : nullptr;
    std::string uid = WorkingValue(pro, application, "FEUID");
    std::string pwd = WorkingValue(pro, application, "FEPWD");
    if (!HasWorkingValue(pro, application, "FENEWPWD")) {
        SETUP_STBAR_SetMsg(widget, "New password is blank.  Password was not changed.");
        return 0;
    }
    std::string fresh = WorkingValue(pro, application, "FENEWPWD");
    return Guarded("GENOI_ChangeFrontEndPassword", "Changing Front end password", [&](ElogRecord* rec) {
        FETIHANDLE fe = nullptr;
        FetiOpenFrontendInterface(&fe, session, rec);
        // Sets all the credentials again before each request, so "01" and "02" go out with the
        // same data and differ only in the request code.
        auto request = [&](const char* code) {
            FetiSetUserid(fe, uid.c_str(), rec);
            FetiSetPassword(fe, pwd.c_str(), rec);
            FetiSetNewPassword(fe, fresh.c_str(), rec);
            FetiSetRequest(fe, code, rec);
            int answer = 0;
            FetiExecute(fe, &answer, rec);
            return answer;
        };
        int answer = request("01");
        if (answer == 0) FetiSetLoginStatus(fe, "Y", nullptr);
        // These answers to "01" lead to a second attempt with "02"; others, such as 5, go straight
        // to the message. When "02" gives 0, "03" follows and its answer replaces the earlier one:
        // 8, then 0, then 13 ends as 13.
        if (answer == 1 || answer == 2 || answer == 3 || answer == 6 || answer == 8) {
            answer = request("02");
            if (answer == 0) {
                FetiSetLoginStatus(fe, "Y", nullptr);
                FetiSetRequest(fe, "03", rec);
                FetiExecute(fe, &answer, rec);
            }
        }
        // Has to run while the interface is open, because answer 10 makes it execute further
        // requests on the same handle.
        g_lastFrontEndAnswer = GENOI_InterpretFEResponse(answer, fe, widget);
        if (g_lastFrontEndAnswer == 0) {
            // The fields are found by their position in the button's container, 1 for the current
            // password and 2 for the new one, so a changed layout of the window needs a change
            // here. The text is copied over before the second field is emptied.
            void* container = RES_GetParent(widget);
            void* current = container ? RES_GetChild(container, 1) : nullptr;
            void* next = container ? RES_GetChild(container, 2) : nullptr;
            if (current && next) {
                TED_SetText(current, Text(next));
                TED_SetText(next, "");
            }
        }
        FetiCloseFrontendInterface(&fe);
        // A refusal by the host also returns 0. The host's verdict is in g_lastFrontEndAnswer, and
        // a nonzero result means that the exchange ended abnormally.
        return 0;
    });
}

void ITBUT_ChangeFrontEndPassword(void* button) {
    void* window = VOBJ_GetWindow(button);
    WindowClientData* w = PK_WindowData(button);
    GENOI_SetWaitCursor(1);
    // The session to open comes from the button's name, whereas the credentials are read from the
    // section of the window.
    std::string session = SessionOf(button, w);
    RLXHANDLE handle = nullptr;
    QUORSESSION quor = nullptr;
    if (GENOI_OpenCommSession(button, session.c_str(), &handle, &quor) != 0) {
        ErrorLog(0, "ITBUT", "An error occurred while opening communications");
        PK_Inform("An error occurred while opening communications");
        GENOI_SetWaitCursor(0);
        return;
    }
    // What the user typed has to reach the working copies before GENOI_ChangeFrontEndPassword
    // reads them.
    RES_Notify(window, PK_EV_COMPARE);
    GENOI_StorePages(window, IR_WORKING);
    // The change can return 0 early without asking the host, when there is no new password. The
    // reset keeps a 0 from an earlier change from being taken for the answer to this one.
    g_lastFrontEndAnswer = -1;
    if (GENOI_ChangeFrontEndPassword(button, w ? w->section : "", nullptr, quor) != 0) {
        ErrorLog(0, "ITBUT", "An error occurred while changing the feti password");
        PK_Inform("An error occurred while changing the front end password.");
    } else {
        // The settings record loses its pending new password whatever the host answered; the
        // profile record is altered only after answer 0.
        IRVariable* v = w && w->ini ? IR_FindVariable(IR_FindSection(w->ini->working, w->section), "FENEWPWD") : nullptr;
        if (v) IR_SetValue(v, "");
        WindowClientData* m = PK_MainData(button);
        if (g_lastFrontEndAnswer == 0 && m) KeepNewFrontEndPassword(m->profileIR, w ? w->section : "");
        // Sent after both records have been updated, so the window shows their final values.
        GENOI_SendLoad(window, IR_WORKING);
    }
    if (GENOI_CloseCommSession(&handle, &quor) != 0) {
        ErrorLog(0, "ITBUT", "An error occurred while closing communications");
        PK_Inform("An error occurred while closing communications");
    }
    GENOI_SetWaitCursor(0);
}

void PK_RemoveLeftChangeFile(const std::string& dir) {
    std::string path = os::JoinPath(dir, kChangeFile);
    // Spares the folder lock when there is nothing to remove. The removal itself is decided under
    // the lock, and a file that a running editor holds stays in place.
    if (!os::FileExists(path)) return;
    PK_FolderLock folder(path);
    PK_RemoveUnheldFile(path);
}

// Follows a chain of names: the window's section gives RLXSession, that section gives
// CommunicationSession, and that one gives INISection. If APP names S1, S1 names C1 and C1 names
// P1, the file receives DESKTOP, APP, S1, C1 and P1 in this order.
int ITBUT_WriteServerSections(void* button, const char* path) {
    WindowClientData* w = PK_WindowData(button);
    IR* ir = w ? w->ini : nullptr;
    if (!ir) return 0;
    std::string session = WorkingValue(ir, w->section, "RLXSession");
    std::string connection = WorkingValue(ir, session.c_str(), "CommunicationSession");
    std::string pipe = WorkingValue(ir, connection.c_str(), "INISection");
    for (const std::string& name : {std::string("DESKTOP"), std::string(w->section ? w->section : ""), session,
                                    connection, pipe}) {
        IRSection* s = IR_FindSection(ir->working, name.c_str());
        // Returning 0 here leaves the sections already written in the file; deleting it is up to
        // the caller, as TempFile does.
        if (!s || !IR_AppendSectionToFile(s, path)) return 0;
    }
    return 1;
}

void ITBUT_ChangeServerPassword(void* button) {
    void* container = RES_GetParent(button);
    WindowClientData* w = PK_WindowData(button);
    WindowClientData* m = PK_MainData(button);
    void* fresh = GENOI_FindChild(container, "PRO|SERVERNEWPWD|S");
    void* confirm = GENOI_FindChild(container, "PRO|SERVERCONFNEWPWD|S");
    const char* missing = "Change Password on server: Resource Not Found.";
    // The cast lets a call with a result end a function that returns nothing. All the checks of
    // the fields come before the first change to the profile, so a refusal leaves it untouched.
    if (!fresh || !confirm) return (void)SETUP_STBAR_SetMsg(button, missing);
    if (!*Text(fresh)) return (void)SETUP_STBAR_SetMsg(button, "New Password field may not be blank.");
    if (!*Text(confirm)) return (void)SETUP_STBAR_SetMsg(button, "Confirm New Password field may not be blank.");
    if (std::strcmp(Text(fresh), Text(confirm)) != 0)
        return (void)SETUP_STBAR_SetMsg(button, "New and confirm password do not match.");
    void* uidField = GENOI_FindChild(container, "PRO|SERVERUID|S");
    void* pwdField = GENOI_FindChild(container, "PRO|SERVERPWD|S");
    if (!uidField || !pwdField) return (void)SETUP_STBAR_SetMsg(button, missing);
    if (!m || !m->profile || !w) return;
    GENOI_SetWaitCursor(1);
    // The button must lead to the same session that RLXSession names in the window's section,
    // since that is the one ITBUT_WriteServerSections puts into the temporary file.
    std::string session = SessionOf(button, w);
    std::string connection = WorkingValue(w->ini, session.c_str(), "CommunicationSession");
    std::string pipe = WorkingValue(w->ini, connection.c_str(), "INISection");
    _ProfileRec* prof = m->profile;
    // Placeholders that replace the outcome of an earlier attempt. "NE" differs from the "00"
    // tested below, so an open that reports no code is not shown as a success.
    ProfUpdateVar(prof, "ZEPH_ERROR", "ErrorCode", "NE");
    ProfUpdateVar(prof, "ZEPH_ERROR", "ErrorMsg", "NMSG");
    ProfUpdateVar(prof, pipe.c_str(), "SERVERUID", Text(uidField));
    ProfUpdateVar(prof, pipe.c_str(), "SERVERPWD", Text(pwdField));
    // Paired with the removal at the end of the function. No path in between returns, and a return
    // added there would skip both that removal and the reset of the wait cursor.
    ProfUpdateVar(prof, pipe.c_str(), "SERVERNPWD", Text(fresh));
    {
        char cwd[4096];
        // The file goes into the current directory, written as "." when its path cannot be
        // obtained.
        TempFile temp(os::JoinPath(getcwd(cwd, sizeof cwd) ? cwd : ".", kChangeFile));
        // Declared after the temporary file and therefore destroyed first: the profile gets its
        // old file name back before the file it points to is deleted.
        IniFileRestore restore(prof);
        if (!temp.Make(button)) {
            SETUP_STBAR_SetMsg(button, "Error creating temporary INI file.");
        } else {
            ProfSetINIFile(prof, temp.path.c_str());
            RLXHANDLE handle = nullptr;
            if (RlxInitialize(&handle, prof, nullptr) != 0) {
                SETUP_STBAR_SetMsg(button, "Error Initializing RLX session.");
            } else {
                QUORSESSION quor = nullptr;
                // Opening the session is what carries out the change; no separate call is made for
                // it. The outcome comes back through the profile, as SERVERPWD, ErrorCode and
                // ErrorMsg.
                int opened = RlxOpenQUORSession(handle, &quor, session.c_str(), nullptr);
                std::string password = ProfValue(prof, pipe.c_str(), "SERVERPWD");
                std::string code = ProfValue(prof, "ZEPH_ERROR", "ErrorCode");
                std::string message = ProfValue(prof, "ZEPH_ERROR", "ErrorMsg");
                // The typed passwords are cleared after a failed open as well as after a success.
                // If the temporary file or RlxInitialize fails, they stay for another attempt.
                TED_SetText(fresh, "");
                TED_SetText(confirm, "");
                if (opened != 0) {
                    std::string text = "Change Password failed with Error #" + code + " - " + message;
                    SETUP_STBAR_SetMsg(button, text.c_str());
                    // No session was opened on this path, so only the interface is ended.
                    RlxTerminate(&handle, nullptr);
                } else {
                    // An open that succeeded can still carry a refusal by the server: anything but
                    // "00" shows the server's message and leaves the current password field alone.
                    // The session is closed in both cases.
                    if (strcasecmp(code.c_str(), "00") != 0) {
                        SETUP_STBAR_SetMsg(button, message.c_str());
                    } else {
                        SETUP_STBAR_SetMsg(button, "Password was updated successfully on the server.");
                        // Shows the value read back from the profile after the open, as the field
                        // with the new password is already empty.
                        TED_SetText(pwdField, password.c_str());
                    }
                    char text[64];
                    if (int r = RlxCloseQUORSession(handle, &quor, nullptr); r != 0) {
                        std::snprintf(text, sizeof text, "Error closing QUOR Session. Error Code = %d", r);
                        PK_Inform(text);
                    }
                    if (int r = RlxTerminate(&handle, nullptr); r != 0) {
                        std::snprintf(text, sizeof text, "Error while terminating RLX. Error Code = %d", r);
                        PK_Inform(text);
                    }
                }
            }
        }
    }
    // The pending new password never stays in the profile, whatever the outcome.
    ProfRemoveVar(prof, pipe.c_str(), "SERVERNPWD");
    GENOI_SetWaitCursor(0);
}

void ITBUT_ChangeDesktopPassword(void* button) {
    void* container = RES_GetParent(button);
    WindowClientData* m = PK_MainData(button);
    if (!container) return (void)ErrorLog(0, "ITBUT", "Panel for Email Security Widgets not found");
    if (!m || !m->profile) return;
    void* fresh = RES_GetChild(container, 1);
    void* confirm = RES_GetChild(container, 2);
    if (!fresh) return (void)ErrorLog(0, "ITBUT", "New Desktop Password Wgt not found.");
    if (!confirm) return (void)ErrorLog(0, "ITBUT", "Confirm Desktop Password Wgt not found.");
    RES_Notify(fresh, PK_EV_COMPARE);
    RES_Notify(confirm, PK_EV_COMPARE);
    // Both texts are cut in the same way before they are compared, so anything beyond the limit
    // counts neither in the comparison nor in the password.
    std::string a = os::Utf8Cut(Text(fresh), 254);
    std::string b = os::Utf8Cut(Text(confirm), 254);
    if (a.empty() || b.empty()) return (void)PK_Inform("New password is blank.  Password was not changed.");
    // Letter case is ignored here, and the upper-case form is also what gets set: Abc and aBC
    // match, and the password becomes ABC.
    if (PK_Upper(a) != PK_Upper(b)) return (void)PK_Inform("New and Confirm Passwords do not match.  Password was not changed.");
    int result = ProfSetPassword(m->profile, PK_Upper(a).c_str());
    if (result != PROF_DONE) ErrorLog(0, "ITBUT", "Desktop Password Change Returned Error code=%d", result);
    result = ProfSaveProfileFile(m->profile);
    if (result != PROF_DONE) {
        char text[64];
        std::snprintf(text, sizeof text, "Desktop Password Change Returned Error code=%d", result);
        PK_Inform(text);
        ErrorLog(0, "ITBUT", "%s", text);
    }
    ProfLoadProfileFile(m->profile);
}

void ITBUT_ChangeEmailPassword(void* button) {
    void* window = VOBJ_GetWindow(button);
    std::string fresh, confirm;
    if (!RunDialog("WKFPRO", "WinOne", button, fresh, confirm))
        return (void)SETUP_STBAR_SetMsg(window, "Password change was cancelled.");
    // Confirmations are compared exactly: a letter-case slip is not accepted silently.
    if (const char* refused = CheckNewAndConfirm(fresh, confirm)) return (void)SETUP_STBAR_SetMsg(window, refused);
    // The field only shows the new value. When it is missing that is logged and the change goes
    // on, because the profile is updated directly below.
    if (void* field = GENOI_FindChild(window, "PRO|EmailPassword|S")) {
        TED_SetText(field, confirm.c_str());
        RES_Notify(field, PK_EV_COMPARE);
    } else {
        ErrorLog(0, "ITBUT", "Widget for email password not found");
    }
    WindowClientData* m = PK_MainData(button);
    if (!m || !m->profile) return;
    ProfUpdateVar(m->profile, "WORKFLOW", "EmailPassword", confirm.c_str());
    // A profile that could not be saved (its alert said so) keeps the new password to save later.
    if (SaveWithRetry(m->profile) != PROF_DONE) {
        // Marks the record as having unsaved changes. The reload below is skipped on this path,
        // since it would read the file that was not updated.
        if (m->profileIR) m->profileIR->changed = 1;
        return (void)SETUP_STBAR_SetMsg(window, "The e-mail password was not saved.");
    }
    ProfLoadProfileFile(m->profile);
    SETUP_STBAR_SetMsg(window, "Email Password Was Changed Successfully.");
}

// Returns 1 only when the new password was set; cancelling, a refused entry, a missing profile and
// a refusal by ProfSetPassword all give 0.
int IMBAR_ChangeProfilePassword(void* window) {
    std::string fresh, confirm;
    if (!RunDialog("Security", "ChgPwd", window, fresh, confirm)) {
        SETUP_STBAR_SetMsg(window, "Password change was cancelled.");
        return 0;
    }
    // Folded before the checks, so letter case does not count in the comparison, and the length
    // limit applies to the very bytes that are set.
    fresh = PK_Upper(fresh);
    confirm = PK_Upper(confirm);
    if (const char* refused = CheckNewAndConfirm(fresh, confirm)) {
        SETUP_STBAR_SetMsg(window, refused);
        return 0;
    }
    WindowClientData* m = PK_MainData(window);
    if (!m || !m->profile) return 0;
    // The password keys the profile's cipher, whose key holds 8 bytes: a letter outside A to Z
    // takes two or more of them.
    if (fresh.size() > 8) {
        // The limit counts bytes, while the message gives both figures: five letters of two bytes
        // each are refused as 5 characters in 10 bytes.
        std::string text = "The password was refused: it may take at most 8 bytes, that is 8 letters A to Z or digits, "
                           "fewer of other letters. This one has " + std::to_string(os::Utf8Count(fresh)) +
                           " characters in " + std::to_string(fresh.size()) + " bytes.";
        SETUP_STBAR_SetMsg(window, text.c_str());
        return 0;
    }
    if (ProfSetPassword(m->profile, fresh.c_str()) != PROF_DONE) {
        SETUP_STBAR_SetMsg(window, "The password was refused.");
        return 0;
    }
    SETUP_STBAR_SetMsg(window, "Profile Password Changed successfully.");
    // The password is set in the open profile, but no save is made here.
    return 1;
}

// Gives code outside this file the same retry loop that the e-mail change uses.
int PK_SaveProfileWithRetry(_ProfileRec* prof) { return SaveWithRetry(prof); }
