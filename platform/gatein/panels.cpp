// The sign-on panels: a queued answer of the C++ test hook first, else a kit window of module
// "SIGNON" run modally, so the interaction script (HL_KIT_SCRIPT) types into USERID, PASSWORD and
// NEWPASSWORD and presses OK or CANCEL (Enter in a field is OK). The panel's buttons end it with
// 1 (OK) or 2 (Cancel), and so does its close (Escape, the close box) with 2; a modal loop that
// ends with 0 was not answered, and the caller's default answer holds.
#include "platform/gatein/panels.h"

#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/gatein/gatein.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitjournal.h"
#include "platform/kit/kittest.h"
#include "platform/rlx/internal.h"

namespace gatein {

namespace {

struct QueuedAnswer {
    std::string panel;
    bool ok = true;
    std::map<std::string, std::string> values;
};

std::mutex g_panelMutex;
std::deque<QueuedAnswer> g_answers;
std::vector<std::string> g_journal;

constexpr int kAnswerOk = 1;
constexpr int kAnswerCancel = 2;
constexpr const char* kModule = "SIGNON";
constexpr const char* kLibrary = "SIGNON.DAT";

bool S_TakeQueued(const std::string& panel, QueuedAnswer& answer) {
    std::lock_guard<std::mutex> lock(g_panelMutex);
    for (auto it = g_answers.begin(); it != g_answers.end(); ++it)
        if (it->panel == panel) {
            answer = *it;
            g_answers.erase(it);
            return true;
        }
    return false;
}

int S_ButtonNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        std::string name = RES_GetName(button);
        if (name == "OK" || name == "CANCEL") {
            WIN_EndModal(VOBJ_GetWindow(button), name == "OK" ? kAnswerOk : kAnswerCancel);
            return 1;
        }
    }
    return BUT_DefNfy(button, event);
}

// A person's close of the panel (Escape, the close box) cancels the sign-on as Cancel does: the
// stored password is never sent in its place.
int S_PanelWindowNfy(void* window, int event) {
    if (event == KEV_CONTROL_MENU && MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) {
        WIN_EndModal(window, kAnswerCancel);
        return 1;
    }
    return WIN_DefNfy(window, event);
}

// Enter in a field of the panel answers it as OK does (the key the person pressed is consumed).
int S_FieldNfy(void* field, int event) {
    constexpr int kKeypadEnter = 8;
    if (event == KEV_KEY && (EVT_GetKey() == KEY_CODE_ENTER || EVT_GetKey() == kKeypadEnter) &&
        (EVT_GetModifiers() & EVT_MOD_MASK) == 0) {
        void* ok = PANEL_FindObject(VOBJ_GetWindow(field), "OK");
        if (ok && VOBJ_IsEnabled(ok) && !VOBJ_IsHidden(ok)) {
            VOBJ_ConsumeKey(field);
            BUT_Press(ok);
            return 1;
        }
    }
    return TED_DefNfy(field, event);
}

void S_SetLabel(void* window, const char* name, const std::string& text) {
    if (void* label = PANEL_FindObject(window, name)) LABEL_SetText(label, text.c_str());
}

std::string S_FieldText(void* window, const char* name) {
    void* field = PANEL_FindObject(window, name);
    const char* text = field ? TED_GetText(field) : nullptr;
    return text ? rlx::TrimRight(text) : std::string();
}

void S_ClearField(void* window, const char* name) {
    if (void* field = PANEL_FindObject(window, name)) TED_SetText(field, "");
}

// Writes one typed value into the profile; an empty field keeps what the profile holds.
bool S_Store(_ProfileRec* profile, const PanelRequest& r, const std::string& variable, const std::string& value) {
    if (variable.empty() || value.empty()) return true;
    if (value.size() > 8) return false;   // ids and passwords have at most 8 characters
    return ProfUpdateVar(profile, r.section.c_str(), variable.c_str(), value.c_str()) == PROF_DONE;
}

PanelAnswer S_FromQueue(_ProfileRec* profile, const PanelRequest& r, const QueuedAnswer& answer) {
    JournalLine("panel " + r.panel + " answered " + (answer.ok ? "OK" : "Cancel") + " (test script)");
    if (!answer.ok) return PanelAnswer::Cancel;
    for (const std::string* variable : {&r.userVar, &r.passwordVar, &r.newPasswordVar}) {
        if (variable->empty()) continue;
        auto it = answer.values.find(*variable);
        if (it != answer.values.end() && !S_Store(profile, r, *variable, it->second)) return PanelAnswer::Cancel;
    }
    return PanelAnswer::Ok;
}

// 0 unanswered, 1 OK, 2 Cancel, -1 no window could be shown.
int S_RunWindow(_ProfileRec* profile, const PanelRequest& r) {
    if (!RES_LoadModule(kModule, kLibrary)) return -1;
    void* window = WIN_Load(kModule, r.panel.c_str());
    if (!window) return -1;
    if (!r.title.empty()) WIN_SetTitle(window, r.title.c_str());
    RES_SetNfy(window, S_PanelWindowNfy);
    for (const char* name : {"OK", "CANCEL"})
        if (void* button = PANEL_FindObject(window, name)) RES_SetNfy(button, S_ButtonNfy);
    for (const char* name : {"USERID", "PASSWORD", "NEWPASSWORD"})
        if (void* field = PANEL_FindObject(window, name)) RES_SetNfy(field, S_FieldNfy);
    S_SetLabel(window, "MESSAGE", r.message);
    S_SetLabel(window, "APPLICATION", r.application);
    if (void* field = PANEL_FindObject(window, "USERID")) TED_SetText(field, r.shownUserId.c_str());
    if (r.newPasswordVar.empty())
        for (const char* name : {"NEWPASSWORD", "NEWPASSWORD_LABEL"})
            if (void* object = PANEL_FindObject(window, name)) VOBJ_Hide(object);
    int value = WIN_RunModal(window);
    std::string userId = S_FieldText(window, "USERID");
    std::string password = S_FieldText(window, "PASSWORD");
    std::string newPassword = S_FieldText(window, "NEWPASSWORD");
    S_ClearField(window, "PASSWORD");
    S_ClearField(window, "NEWPASSWORD");
    WIN_Close(window);
    if (value == kAnswerOk) {
        if (!S_Store(profile, r, r.userVar, rlx::Upper(userId)) || !S_Store(profile, r, r.passwordVar, password) ||
            !S_Store(profile, r, r.newPasswordVar, newPassword))
            return kAnswerCancel;
    }
    return value;
}

}  // namespace

void JournalLine(const std::string& line) {
    if (kit::KeepsJournal()) {
        std::lock_guard<std::mutex> lock(g_panelMutex);
        g_journal.push_back(line);
    }
    kit::JournalLine("gatein " + line);
}

PanelAnswer ShowPanel(_ProfileRec* profile, const PanelRequest& r) {
    JournalLine("panel " + r.panel + (r.message.empty() ? std::string() : " \"" + r.message + "\"") +
                (r.application.empty() ? std::string() : " for " + r.application));
    QueuedAnswer queued;
    if (S_TakeQueued(r.panel, queued)) return S_FromQueue(profile, r, queued);
    int value = S_RunWindow(profile, r);
    if (value == kAnswerOk) return PanelAnswer::Ok;
    if (value == kAnswerCancel) return PanelAnswer::Cancel;
    if (value < 0) JournalLine("panel " + r.panel + ": no sign-on window (SIGNON.DAT not loaded)");
    JournalLine("panel " + r.panel + " unanswered: " + (r.defaultOk ? "OK with the stored values" : "Cancel"));
    return r.defaultOk ? PanelAnswer::Ok : PanelAnswer::Cancel;
}

void ScriptPanel(const std::string& panel, bool ok, const std::map<std::string, std::string>& values) {
    std::lock_guard<std::mutex> lock(g_panelMutex);
    g_answers.push_back({panel, ok, values});
}

void ClearPanelScript() {
    std::lock_guard<std::mutex> lock(g_panelMutex);
    g_answers.clear();
}

std::vector<std::string> Journal() {
    std::lock_guard<std::mutex> lock(g_panelMutex);
    return g_journal;
}

void ClearJournal() {
    std::lock_guard<std::mutex> lock(g_panelMutex);
    g_journal.clear();
}

}  // namespace gatein
