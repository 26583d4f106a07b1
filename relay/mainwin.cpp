// The main window of the message server: the settings notebook of the selected application with
// its combos, text fields, check and push buttons, the status line and the menu bar. Values move
// between the widgets and the records through the attribute numbers, which the widgets carry as
// their kinds.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kit/kit.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "dkl/shell/dkl.h"
#include "utilbox/mslog.h"
#include "utilbox/parse.h"
#include "wkres/wkres.h"

namespace {

// Shared by the menu's save command, which shows it in the status line, and by the closing window,
// which shows it in an alert.
constexpr const char* kNotSaved = "The settings could not be saved. Please check the error log for errors.";

struct Widget {
    const char* name;
    int kind;
};

// Links the resource names to the attribute numbers. An entry widget bound in RELAY_BindMainWin
// needs a line here too: without one its kind is -1, so a combo is not filled and nothing entered
// in it is stored.
constexpr Widget kWidgets[] = {
    {"SRVRNAME_TED", RELAY_ATTR_SERVERNAME},   {"LOGFILE_CBOX", RELAY_ATTR_LOGFILESIZE},
    {"NUMNFY_CBOX", RELAY_ATTR_NUMNOTIFICATIONS}, {"NFYTIME_TED", RELAY_ATTR_CHECKTIME},
    {"WORKER_TED", RELAY_ATTR_WORKER},          {"POFFICE_TED", RELAY_ATTR_POSTOFFICE},
    {"APPNAME_CBOX", RELAY_ATTR_APPNAME},       {"PROTOCOL_CBOX", RELAY_ATTR_PROTOCOL},
    {"LOGFILEDAYS_CBOX", RELAY_ATTR_DAYTRIMAFTER}, {"LOGFILE_CBUT", RELAY_ATTR_DAYTRIMENABLED},
    {"CONNECT_CBOX", RELAY_ATTR_CONNECT},
};

int S_Kind(void* object) {
    const char* name = RES_GetName(object);
    for (const Widget& w : kWidgets)
        if (std::strcmp(name, w.name) == 0) return w.kind;
    return -1;
}

// These kinds hold an int, the other entries hold text. The answer decides how the untyped pointer
// from RELAY_GetAttr is cast and what RELAY_SetAttr is handed, so a kind listed wrongly here would
// have its record read as the wrong type.
bool S_Numeric(int kind) {
    return kind == RELAY_ATTR_LOGFILESIZE || kind == RELAY_ATTR_NUMNOTIFICATIONS || kind == RELAY_ATTR_CHECKTIME ||
           kind == RELAY_ATTR_DAYTRIMAFTER;
}

// The top item of each numeric list. RELAY_ValidateValue holds the same upper limits on its own,
// so a limit has to be changed in both places. The check time is typed into a plain field without
// a list and gets the default.
int S_Maximum(int kind) {
    switch (kind) {
    case RELAY_ATTR_LOGFILESIZE: return 10;
    case RELAY_ATTR_NUMNOTIFICATIONS: return 1000;
    case RELAY_ATTR_DAYTRIMAFTER: return 365;
    default: return 0;
    }
}

// Keys that the digit filters let through even when they come with a character that is not a
// digit.
bool S_IsEditingKey(int key) {
    switch (key) {
    case 4: case 5: case 7: case 8: case 10: case 23: case 24: return true;
    default: return false;
    }
}

// The length of the box's text once a typed character replaced its selection (the selection of
// the field the box edits its text in, looked at without touching it).
size_t S_TypedLength(void* cbox, const char* text) {
    int start = 0, end = 0;
    void* field = relay::FindWidget(cbox, "field");
    const char* shown = field ? TED_GetText(field) : nullptr;
    // The selection counts only while the inner field shows the same text as the box; otherwise it
    // is taken as empty. With "1000" shown and two characters selected the result is 4 - 2 + 1 =
    // 3, with none selected it is 5.
    if (shown && std::strcmp(shown, text) == 0) TED_GetSel(field, &start, &end);
    size_t selected = end > start ? static_cast<size_t>(end - start) : 0;
    // The selection is capped at the text's length, because the subtraction is unsigned and would
    // wrap round below zero.
    return std::strlen(text) - std::min(selected, std::strlen(text)) + 1;
}

// Settings hang on the main window, so handlers go from their widget to its root; without an
// object or a root the registered main window is used.
void* S_Main(void* object) {
    void* window = object ? WIN_GetRoot(object) : nullptr;
    return window ? window : relay::MainWindow();
}

// The pointer leads into selectedApp itself and is good only until that string changes. Callers
// that go on to start or stop an application copy it first.
const char* S_App(void* window) {
    RelayServerSettings* s = RELAY_GetSettings(window);
    return s ? s->selectedApp.c_str() : "";
}

void S_SetEnabled(void* object, bool on) {
    if (!object) return;
    if (on)
        VOBJ_Enable(object);
    else
        VOBJ_Disable(object);
}

// Selects the item at (count - value - 1) of a numeric combo: its items run from the maximum down to 0.
void S_SelectValue(void* cbox, int value) {
    // With the 11 items 10 to 0, the value 3 gives 11 - 3 - 1 = 7, and item 7 is "3". This holds
    // only while the list has no gaps. A value above the maximum, or a list not yet filled, gives
    // an index below 0 and leaves the selection alone.
    int index = CBOX_GetCount(cbox) - value - 1;
    if (index < 0 || index >= CBOX_GetCount(cbox)) return;
    CBOX_GoToIndex(cbox, index);
    CBOX_SelectCur(cbox);
}

// The field whose shown text was refused, by handle (a new object at a gone one's address is not
// it): its stored value is unchanged, so it keeps the focus, with its text selected, until the
// person enters a value that is accepted; until then no command acts and nothing is reported saved.
RES_ObjHandle g_refusedEntry = 0;

void* S_RefusedEntry() { return g_refusedEntry ? RES_FromObjHandle(g_refusedEntry) : nullptr; }

void S_SelectEntryText(void* field) {
    // A combo is not a text field itself, so the selection has to be made in the field inside it.
    if (RES_GetClass(field) == CBOX_Class()) {
        if (void* text = CBOX_GetField(field)) TED_SelectAll(text);   // the box's text, in the field it edits it in
    } else {
        TED_SelectAll(field);
    }
}

// Takes the focus back to a refused entry and selects its text; false when there is none.
bool S_BackToRefused() {
    void* field = S_RefusedEntry();
    if (!field) return false;
    // The focus is moved only when it is elsewhere, but the text is selected again on each call,
    // so that typing replaces the refused value.
    if (VOBJ_GetFocus() != field) VOBJ_SetFocus(field);
    S_SelectEntryText(field);
    return true;
}

// Whether the entry's text can be stored (a number in its range, a text its settings line holds);
// an information alert tells why not.
bool S_EntryAccepted(void* field, int kind, const char* text) {
    // Both branches tell the person themselves: RELAY_ValidateValue raises its own alert for a
    // number, and the text branch raises one below. Callers therefore add no message.
    if (S_Numeric(kind)) {
        int ok = 0;
        RELAY_ValidateValue(text, kind, field, &ok);
        return ok != 0;
    }
    if (relay::TextSettingFits(kind, text)) return true;
    relay::Alert(ALRTW_INFO, "The text is too long to be saved: its line in the settings file holds at most 254 "
                             "bytes, and a character other than a plain letter, digit or sign takes 2 to 4 of them. "
                             "Please enter a shorter text.");
    return false;
}

void S_Refuse(void* field) {
    // The handle has to be recorded first, since S_BackToRefused finds the field through it. A
    // later refusal in another field takes the place of this one.
    g_refusedEntry = RES_GetObjHandle(field);
    S_BackToRefused();
}

// Before a command acts: a refused entry is told again and keeps the focus, and the command does
// nothing (true).
bool S_RefusedEntryStops() {
    void* field = S_RefusedEntry();
    if (!field) return false;
    const char* text = RES_GetClass(field) == CBOX_Class() ? CBOX_GetText(field) : TED_GetText(field);
    // Called for its alert; the result is not used. The entry stays refused until a store accepts
    // it or RELAY_RefreshMainWin drops it, so the answer comes from S_BackToRefused.
    S_EntryAccepted(field, S_Kind(field), text ? text : "");
    return S_BackToRefused();
}

void S_StoreNumber(void* object, int kind, const char* text) {
    if (!S_EntryAccepted(object, kind, text)) return S_Refuse(object);
    // Only the refused entry's own success lifts the refusal; a good value stored from another
    // field leaves it standing.
    if (S_RefusedEntry() == object) g_refusedEntry = 0;
    // The text has passed the range check by now, so atoi meets a whole number that fits an int.
    int value = std::atoi(text);
    void* window = S_Main(object);
    RELAY_SetAttr(window, kind, S_App(window), &value);
    // A typed number is matched to its list item, so the list and the text agree.
    if (RES_GetClass(object) == CBOX_Class()) S_SelectValue(object, value);
}

void S_StoreText(void* object, int kind) {
    void* window = S_Main(object);
    const char* text = TED_GetText(object);
    // Numbers go through S_StoreNumber, because RELAY_SetAttr is given the address of an int for
    // them and the characters themselves for a text.
    if (S_Numeric(kind)) return S_StoreNumber(object, kind, text ? text : "");
    // A field missing from kWidgets is left alone.
    if (kind < 0) return;
    if (!S_EntryAccepted(object, kind, text ? text : "")) return S_Refuse(object);
    if (S_RefusedEntry() == object) g_refusedEntry = 0;
    RELAY_SetAttr(window, kind, S_App(window), text ? text : "");
}

// Runs when the combo handles event 0. The application and number lists are emptied and built
// anew, while the protocol and connection lists keep the items they have and just get one
// selected.
void S_FillCombo(void* cbox, int kind) {
    void* window = S_Main(cbox);
    RelayServerSettings* s = RELAY_GetSettings(window);
    if (kind == RELAY_ATTR_APPNAME) {
        while (CBOX_GetCount(cbox) > 0) {
            CBOX_First(cbox);
            CBOX_DeleteItem(cbox);
        }
        // No name is selected here; RELAY_RefreshMainWin selects the one that equals selectedApp.
        if (s)
            for (auto& a : s->applications) CBOX_AppendItem(cbox, a->name.c_str(), 0, 0);
    } else if (kind == RELAY_ATTR_PROTOCOL) {
        const char* protocol = static_cast<const char*>(RELAY_GetAttr(window, RELAY_ATTR_PROTOCOL, nullptr));
        for (int i = 0; protocol && *protocol && i < CBOX_GetCount(cbox); ++i) {
            CBOX_GoToIndex(cbox, i);
            const char* text = CBOX_GetCurText(cbox);
            // The record holds the bare code while the item shows it within a longer text, so the
            // first item containing the code is taken.
            if (text && std::strstr(text, protocol)) {
                CBOX_SelectCur(cbox);
                break;
            }
        }
    } else if (kind == RELAY_ATTR_CONNECT) {
        if (CBOX_GetCount(cbox) >= 2) {
            // Item 0 stands for continuous and item 1 for the other setting; S_ComboChosen reads
            // the index the same way, so the order of the items matters, not their wording.
            CBOX_GoToIndex(cbox, s && s->continuous == 1 ? 0 : 1);
            CBOX_SelectCur(cbox);
        }
    } else if (S_Numeric(kind)) {
        while (CBOX_GetCount(cbox) > 0) {
            CBOX_First(cbox);
            CBOX_DeleteItem(cbox);
        }
        // Counting down puts value v at index maximum - v, which S_SelectValue relies on.
        for (int n = S_Maximum(kind); n >= 0; --n) CBOX_AppendItem(cbox, std::to_string(n).c_str(), n, n);
        if (auto* value = static_cast<int*>(RELAY_GetAttr(window, kind, S_App(window)))) S_SelectValue(cbox, *value);
    }
}

void S_ComboChosen(void* cbox, int kind) {
    void* window = S_Main(cbox);
    RelayServerSettings* s = RELAY_GetSettings(window);
    const char* text = CBOX_GetCurText(cbox);
    if (!s || !text) return;
    if (kind == RELAY_ATTR_APPNAME) {
        // The name is stored before the refresh, which reads selectedApp to fetch the values of
        // the newly chosen application.
        s->selectedApp = text;
        RELAY_RefreshMainWin(window);
    } else if (kind == RELAY_ATTR_PROTOCOL) {
        std::string item = text;
        size_t open = item.find('(');
        if (open != std::string::npos && item.size() > open + 1) {
            // Takes what lies between the bracket and the last character, which is expected to be
            // the closing bracket. For "Mail (ABC)" open is 5 and the size 10, so 10 - 5 - 2 = 3
            // characters from position 6 give "ABC". The size test above keeps this count from
            // wrapping when the bracket comes last.
            std::string code = item.substr(open + 1, item.size() - open - 2);
            RELAY_SetAttr(window, RELAY_ATTR_PROTOCOL, nullptr, code.c_str());
        }
    } else if (kind == RELAY_ATTR_CONNECT) {
        s->continuous = CBOX_GetCurIndex(cbox) == 0 ? 1 : 0;
    } else if (S_Numeric(kind)) {
        int value = std::atoi(text);
        RELAY_SetAttr(window, kind, S_App(window), &value);
    }
}

int S_ComboNfy(void* cbox, int event) {
    int kind = S_Kind(cbox);
    switch (event) {
    case 0: {
        // The default procedure goes first here and for event 172, so that the list is filled, or
        // the choice read, after the combo's own handling.
        int rc = CBOX_DefNfy(cbox, event);
        S_FillCombo(cbox, kind);
        return rc;
    }
    case 108:
        if (kind == RELAY_ATTR_NUMNOTIFICATIONS) {
            int c = EVT_GetChar();
            const char* text = CBOX_GetText(cbox);
            bool refused = c && !S_IsEditingKey(EVT_GetKey()) && !std::isdigit(c);
            // With "1000" and nothing selected a fifth digit would make the length 5 and is
            // refused; with all of it selected the length is 1 and the digit replaces the text.
            if (c && std::isdigit(c) && text && S_TypedLength(cbox, text) > 4) refused = true;   // at most 4 digits
            if (refused) {
                EVT_Beep();
                // The key is consumed and the default procedure skipped, so the character does not
                // reach the text.
                VOBJ_ConsumeKey(cbox);
                return 1;
            }
        }
        return CBOX_DefNfy(cbox, event);
    case 128:
    case 210:
        // A typed number ends here without the default procedure, whereas S_TextNfy stores its
        // text and then passes the same events on.
        if (S_Numeric(kind)) {
            const char* text = CBOX_GetText(cbox);
            S_StoreNumber(cbox, kind, text ? text : "");
            return 1;
        }
        return CBOX_DefNfy(cbox, event);
    case 172: {
        int rc = CBOX_DefNfy(cbox, event);
        S_ComboChosen(cbox, kind);
        return rc;
    }
    default:
        return CBOX_DefNfy(cbox, event);
    }
}

int S_TextNfy(void* ted, int event) {
    int kind = S_Kind(ted);
    switch (event) {
    case 0: {
        int rc = TED_DefNfy(ted, event);
        void* window = S_Main(ted);
        void* value = RELAY_GetAttr(window, kind, S_App(window));
        // The kind alone tells what the untyped value points to, an int or characters. A null
        // value leaves the field as it is.
        if (S_Numeric(kind) && value)
            TED_SetText(ted, std::to_string(*static_cast<int*>(value)).c_str());
        else if (value)
            TED_SetText(ted, static_cast<const char*>(value));
        return rc;
    }
    case 108:
        if (kind == RELAY_ATTR_CHECKTIME) {
            int c = EVT_GetChar();
            if (c && !S_IsEditingKey(EVT_GetKey()) && !std::isdigit(c)) {
                EVT_Beep();
                VOBJ_ConsumeKey(ted);
                return 1;
            }
        }
        return TED_DefNfy(ted, event);
    case 128:
    case 210:
        S_StoreText(ted, kind);
        return TED_DefNfy(ted, event);
    default:
        return TED_DefNfy(ted, event);
    }
}

void S_StartStop(void* window) {
    RelayServerSettings* s = RELAY_GetSettings(window);
    // A copy, so the name stays valid through the mode change and the alert.
    std::string app = S_App(window);
    auto* state = static_cast<int*>(RELAY_GetAttr(window, RELAY_ATTR_STATE, app.c_str()));
    if (!s || !state) return;
    WMGR_SetWaitState(nullptr, 1);
    // State 0 is running and mode 1 stops it; state 1 is stopped and mode 0 starts it. In another
    // state, shown as stopping, neither branch acts and only the window is refreshed.
    if (*state == 0) {
        RELAY_SetAppMode(window, app.c_str(), 1);
    } else if (*state == 1) {
        auto* configured = static_cast<int*>(RELAY_GetAttr(window, RELAY_ATTR_CONFIGFORWORKER, app.c_str()));
        auto* worker = static_cast<const char*>(RELAY_GetAttr(window, RELAY_ATTR_WORKER, app.c_str()));
        // An application set up for one worker is not started while the worker's name is blank.
        if (configured && *configured && ParseIsStrSpaces(worker))
            relay::Alert(ALRTW_INFO, "Invalid worker specified. Either enter a valid worker or do not configure for a "
                                     "particular worker.");
        else
            RELAY_SetAppMode(window, app.c_str(), 0);
    }
    // The early return comes before the wait state is set, so each path that sets it also ends it
    // here.
    WMGR_SetWaitState(nullptr, 0);
    RELAY_RefreshMainWin(window);
}

void S_ClearLog(void* window) {
    if (relay::Alert(ALRTW_WARNING, "All logfile entries will be deleted. Are you sure you want to continue?") != ALRTW_OK)
        return;
    if (MSPurgeLog() != 0) {   // the log is as it was
        RELAY_ShowStatus("The logfile could not be cleared.");
        return;
    }
    RELAY_ShowStatus("Logfile cleared successfully");
    // S_MainNfy passes this on to an open log viewer, which then reloads its list.
    RES_Notify(window, RELAY_LOG_CHANGED);
}

int S_ButtonNfy(void* button, int event) {
    if (event != 150) return BUT_DefNfy(button, event);
    // This comes before the default procedure and the command, so a refused entry stops every
    // button bound here, the check buttons included.
    if (S_RefusedEntryStops()) {
        if (BUT_GetKind(button) == BUT_KIND_CHECK) BUT_SetChecked(button, BUT_IsOn(button) ? 0 : 1);   // as it was
        return 1;
    }
    int rc = BUT_DefNfy(button, event);
    void* window = S_Main(button);
    RelayServerSettings* s = RELAY_GetSettings(window);
    const char* name = RES_GetName(button);
    if (std::strcmp(name, "STARTSTOP_PBUT") == 0) {
        S_StartStop(window);
    } else if (std::strcmp(name, "CFGSRV_CBUT") == 0) {
        int on = BUT_IsOn(button);
        RELAY_SetAttr(window, RELAY_ATTR_CONFIGFORWORKER, S_App(window), &on);
        // The running state needs no test here, because RELAY_RefreshMainWin disables this check
        // button while the application runs.
        S_SetEnabled(relay::FindWidget(window, "WORKER_TED"), on != 0);
    } else if (std::strcmp(name, "LOGFILE_CBUT") == 0) {
        if (s) s->dayTrimEnabled = BUT_IsOn(button);
    } else if (std::strcmp(name, "LOGFILE_PBUT") == 0) {
        RELAY_ShowLog(window);
    } else if (std::strcmp(name, "LOGFILECLR_PBUT") == 0) {
        S_ClearLog(window);
    } else if (std::strcmp(name, "SECURITY_PBUT") == 0) {
        RELAY_PasswordDialog(window);
    }
    return rc;
}

int S_NotebookNfy(void* notebook, int event) {
    if (event == 174 || event == 176) {
        // The entry of the page being left is checked and stored first; a refused one keeps the page.
        void* focus = VOBJ_GetFocus();
        // Event 128 makes the focused combo or text field store its entry and, if it is bad,
        // record the refusal tested below. A focus on the window itself or in another window is
        // passed over.
        if (focus && focus != WIN_GetRoot(notebook) && WIN_GetRoot(focus) == WIN_GetRoot(notebook)) RES_Notify(focus, 128);
        // Only event 174 can be held back; on 176 the entry is stored as well, but the default
        // procedure runs whatever the outcome.
        if (event == 174 && S_BackToRefused()) {
            VOBJ_ConsumeKey(notebook);
            return 1;
        }
    }
    return NBOOK_DefNfy(notebook, event);
}

void S_MenuAction(void* window, int id) {
    RelayServerSettings* s = RELAY_GetSettings(window);
    std::string app = S_App(window);
    if (id != 107 && S_RefusedEntryStops()) return;   // Help still opens
    switch (id) {
    case 101: RELAY_SetAppMode(window, app.c_str(), 0); break;
    case 102: RELAY_SetAppMode(window, app.c_str(), 1); break;
    case 103: RELAY_ShowLog(window); break;
    case 104: RELAY_StartStopAll(window, 0); break;
    case 105:
        RELAY_ShowStatus(RELAY_SaveSettings(window) ? "All settings saved" : kNotSaved);
        break;
    case 106:
        if (s) {
            s->saveOnExit = !s->saveOnExit;
            // The mark follows the flag, which is what gets saved; S_MainNfy sets the mark from
            // the flag again on event 158.
            if (void* bar = WIN_GetMenuBar(window)) MENU_SetItemCheck(bar, 106, s->saveOnExit);
        }
        break;
    case 107: relay::ShowHelp(window); break;
    default: break;
    }
}

int S_MainNfy(void* window, int event) {
    switch (event) {
    case 0: {
        int rc = CWIN_DefNfy(window, event);
        // The refresh can select only items that are already in the lists, so it comes after the
        // default handling.
        RELAY_RefreshMainWin(window);
        return rc;
    }
    case 158:
        if (RelayServerSettings* s = RELAY_GetSettings(window))
            if (void* bar = WIN_GetMenuBar(window)) MENU_SetItemCheck(bar, 106, s->saveOnExit);
        return WIN_DefNfy(window, event);
    case 171: {
        // The close ends the event loop; the start-up routine then ends the desktop.
        RelayServerSettings* s = RELAY_GetSettings(window);
        // The viewer goes first, while the settings are still there: its own close handler clears
        // logWindow in them.
        if (s && s->logWindow) WIN_Close(s->logWindow);
        // A failed save is told but does not keep the window open.
        if (s && s->saveOnExit && !RELAY_SaveSettings(window)) relay::Alert(ALRTW_INFO, kNotSaved);
        // From here on RELAY_RefreshMainWin returns at once, so a late refresh does not touch the
        // widgets.
        if (s) s->closed = true;
        EVT_Quit();
        return 1;
    }
    case 194: {
        // The kit's window procedure: the desktop's menu dispatcher serves the desktop's menus.
        int rc = WIN_DefNfy(window, event);
        if (auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(window))) S_MenuAction(window, choice->id);
        return rc;
    }
    case KEV_FIELD_FOCUS: {
        // Nothing takes the focus from a refused entry (a click elsewhere, Tab).
        int rc = CWIN_DefNfy(window, event);
        // Acts only when the focus is elsewhere, so the focus event caused by taking it back finds
        // nothing more to do.
        if (void* refused = S_RefusedEntry(); refused && VOBJ_GetFocus() != refused) S_BackToRefused();
        return rc;
    }
    case RELAY_LOG_CHANGED:
        if (RelayServerSettings* s = RELAY_GetSettings(window); s && s->logWindow) RES_Notify(s->logWindow, RELAY_LOG_CHANGED);
        return 1;
    default:
        return CWIN_DefNfy(window, event);
    }
}

void S_Bind(void* window, const char* name, NfyProc proc) {
    // A name the window does not hold is skipped without a message.
    if (void* object = relay::FindWidget(window, name)) RES_SetNfy(object, proc);
}

// The menu bar and its menus take the kit's menu procedure (not the desktop's menu dispatcher).
void S_BindMenus(void* menu) {
    if (!menu) return;
    RES_SetNfy(menu, MENU_DefNfy);
    for (int i = 0; i < RES_GetChildCount(menu); ++i) S_BindMenus(RES_GetChild(menu, i));
    for (int position = 0; position < 64; ++position) {
        // Submenus are reached through their item ids as well as through the child list. The first
        // id of 0 or less counts as the end of the menu, 64 positions are the limit, and a menu
        // that names itself as its submenu is not entered again.
        int id = MENU_GetItemId(menu, position);
        if (id <= 0) break;
        if (void* sub = MENU_GetSubMenu(menu, id); sub && sub != menu) S_BindMenus(sub);
    }
}

void S_Colour(void* object, bool enabled) {
    if (!object) return;
    S_SetEnabled(object, enabled);
    // A combo's inner field is switched along with the combo, since it is an object of its own.
    if (RES_GetClass(object) == CBOX_Class())
        if (void* field = CBOX_GetField(object)) S_SetEnabled(field, enabled);
}

}  // namespace

// Searches depth first: each child is compared before its own children, and the first match wins,
// so a name used twice gives the earlier one. The root's own name is not compared. A null root
// gives null, which lets callers pass on an earlier lookup unchecked.
void* relay::FindWidget(void* root, const char* name) {
    if (!root || !name) return nullptr;
    int count = RES_GetChildCount(root);
    for (int i = 0; i < count; ++i) {
        void* child = RES_GetChild(root, i);
        if (std::strcmp(RES_GetName(child), name) == 0) return child;
        if (void* found = FindWidget(child, name)) return found;
    }
    return nullptr;
}

// Has to run before the widgets receive event 0, because their handlers fill the lists and fields
// on that event.
void RELAY_BindMainWin(void* window) {
    if (!window) return;
    relay::SetMainWindow(window);
    RES_SetNfy(window, S_MainNfy);
    // The menu bar is made here, with the kit's menu procedure: the desktop's window class would
    // give the menus it creates the desktop's own menu dispatcher.
    if (!WIN_GetMenuBar(window))
        if (void* bar = MENU_Load("relayd", "MainMenu")) {
            WIN_SetMenuBar(window, bar);
            // The menus are bound before RES_Init, so that their first events already reach the
            // kit's procedure.
            S_BindMenus(bar);
            RES_Init(bar);
        }
    S_Bind(window, "NBook1", S_NotebookNfy);
    for (const char* combo : {"LOGFILE_CBOX", "NUMNFY_CBOX", "APPNAME_CBOX", "PROTOCOL_CBOX", "LOGFILEDAYS_CBOX",
                              "CONNECT_CBOX"})
        S_Bind(window, combo, S_ComboNfy);
    for (const char* field : {"POFFICE_TED", "NFYTIME_TED", "WORKER_TED", "SRVRNAME_TED"}) S_Bind(window, field, S_TextNfy);
    for (const char* button : {"STARTSTOP_PBUT", "CFGSRV_CBUT", "SECURITY_PBUT", "LOGFILE_PBUT", "LOGFILECLR_PBUT",
                               "LOGFILE_CBUT"})
        S_Bind(window, button, S_ButtonNfy);
}

void RELAY_RefreshMainWin(void* window) {
    RelayServerSettings* s = RELAY_GetSettings(window);
    if (!window || !s || s->closed) return;
    g_refusedEntry = 0;   // the fields show the stored values again
    const char* app = s->selectedApp.c_str();
    auto* state = static_cast<int*>(RELAY_GetAttr(window, RELAY_ATTR_STATE, app));
    // Without a state there is no application to show, and the widgets keep what they display.
    if (!state) return;
    void* panel = relay::FindWidget(window, "STATE_PANEL");
    void* button = relay::FindWidget(window, "STARTSTOP_PBUT");
    const char* stateText = *state == 0 ? "Server Running" : *state == 1 ? "Server Stopped" : "Server Stopping";
    if (panel) LABEL_SetText(panel, stateText);
    // While the application is stopping the button keeps its last caption.
    if (button && *state != 2) BUT_SetText(button, *state == 0 ? "&Stop" : "&Start");
    if (void* names = relay::FindWidget(window, "APPNAME_CBOX"))
        for (int i = 0; i < CBOX_GetCount(names); ++i) {
            CBOX_GoToIndex(names, i);
            if (const char* text = CBOX_GetCurText(names); text && s->selectedApp == text) {
                CBOX_SelectCur(names);
                break;
            }
        }
    if (void* f = relay::FindWidget(window, "SRVRNAME_TED")) TED_SetText(f, s->serverName.c_str());
    auto* checkTime = static_cast<int*>(RELAY_GetAttr(window, RELAY_ATTR_CHECKTIME, app));
    if (void* f = relay::FindWidget(window, "NFYTIME_TED"); f && checkTime) TED_SetText(f, std::to_string(*checkTime).c_str());
    auto* num = static_cast<int*>(RELAY_GetAttr(window, RELAY_ATTR_NUMNOTIFICATIONS, app));
    if (void* f = relay::FindWidget(window, "NUMNFY_CBOX"); f && num) S_SelectValue(f, *num);
    auto* worker = static_cast<const char*>(RELAY_GetAttr(window, RELAY_ATTR_WORKER, app));
    void* workerTed = relay::FindWidget(window, "WORKER_TED");
    if (workerTed) TED_SetText(workerTed, worker ? worker : "");
    auto* configured = static_cast<int*>(RELAY_GetAttr(window, RELAY_ATTR_CONFIGFORWORKER, app));
    bool forWorker = configured && *configured;
    if (void* check = relay::FindWidget(window, "CFGSRV_CBUT")) BUT_SetChecked(check, forWorker ? 1 : 0);
    // Stopped and stopping both count as editable; only a running application locks these fields.
    // The worker field also needs its check button on.
    bool editable = *state != 0;
    if (workerTed) S_Colour(workerTed, forWorker && editable);
    for (const char* name : {"NFYTIME_TED", "NUMNFY_CBOX", "CFGSRV_CBUT", "CONNECT_CBOX"})
        S_Colour(relay::FindWidget(window, name), editable);
    // The mail settings are locked only while the application runs with a continuous connection:
    // state 0 with continuous 1 locks them, state 0 with continuous 0 or any other state leaves
    // them open.
    bool mail = editable || s->continuous != 1;
    for (const char* name : {"POFFICE_TED", "PROTOCOL_CBOX", "SECURITY_PBUT"}) S_Colour(relay::FindWidget(window, name), mail);
    if (void* status = relay::FindWidget(window, "STATUS_STED")) {
        if (const char* text = static_cast<const char*>(RELAY_GetAttr(window, RELAY_ATTR_STATUS, app)))
            TED_SetText(status, text);
    }
}

void RELAY_ShowStatus(const char* text) {
    // Before a main window is registered, or if it has no status field, the text is dropped.
    if (void* status = relay::FindWidget(relay::MainWindow(), "STATUS_STED")) TED_SetText(status, text ? text : "");
}

void RELAY_ClearStatus() { RELAY_ShowStatus(""); }

int RELAY_ValidateValue(const char* text, int kind, void*, int* ok) {
    std::string t = text ? text : "";
    const char* message = nullptr;
    long value = 0;
    // A plain "0" is let through to the range checks, because below a result of 0 means that
    // nothing could be read. So "00", "-3", "12a" and an empty text are all invalid.
    if (t != "0") {
        char* end = nullptr;
        value = std::strtol(t.c_str(), &end, 10);
        if (t.empty() || (end && *end) || value <= 0) {
            value = 0;
            message = "Invalid Value!";
        }
    }
    // The range is checked only for a readable number, so at most one alert appears. "0" passes
    // for the notifications and the days but is refused for the log size and the check time.
    if (!message) {
        switch (kind) {
        case RELAY_ATTR_LOGFILESIZE:
            if (value < 1 || value > 10) message = "Logfile size should be between 1 and 10MB";
            break;
        case RELAY_ATTR_NUMNOTIFICATIONS:
            if (value > 1000) message = "Maximum no. of notifications is 1000";
            break;
        case RELAY_ATTR_CHECKTIME:
            if (value < 1 || value > 2147483) message = "Server check time should be a positive value greater than 0";
            break;
        case RELAY_ATTR_DAYTRIMAFTER:
            if (value < 0 || value > 365) message = "Invalid value specified. Enter a value between 0 and 365 days";
            break;
        default:
            break;
        }
    }
    if (message) relay::Alert(ALRTW_INFO, message);
    if (ok) *ok = message ? 0 : 1;
    // An unreadable text returns 0, but a number out of range is returned as it is: "11" for the
    // log size gives 11 with ok set to 0. Callers must go by ok, not by the result.
    return static_cast<int>(value);
}
