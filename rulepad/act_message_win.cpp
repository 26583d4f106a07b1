// The subject and text fields of the action page: the record behind each field (text flag, source
// indicator, message id), load and store, typing into a work variable, the work-variable pop-up,
// the buttons that open the subject and text window and save the text as a template, and the
// status line beside each field.
#include <strings.h>

#include <cstring>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dkl/shell/dkl.h"
#include "rulepad/act.h"
#include "rulepad/act_message.h"
#include "rulepad/act_message_rec.h"
#include "rulepad/act_message_win.h"
#include "rulepad/lookups.h"
#include "rulepad/rldef.h"

namespace {

// Ties the subject and text fields on the action page to the action behind them. Event 10001 loads
// a field and its record from the action, 10000 stores both through rulepad::StoreActionMessage,
// and 10004 empties them. In between, typing, the variables pop-up and the buttons alter the field
// or its record and set the change marks, the status line and the save button as needed. The
// record's source and id decide what a store writes. The numbers here are child positions in the
// page, which the helpers find from an object inside it.
enum { kSubjectBut = 5, kSubjectSave = 6, kTextBut = 7, kTextSave = 8, kSubject = 10, kText = 11, kSubjectStatus = 15,
       kTextStatus = 16 };

void* S_Window(void* object) {
    for (void* o = object; o; o = RES_GetParent(o))
        if (S_IsRulesDefWin(o)) return o;
    return nullptr;
}

void* S_Page(void* object) { return RULE_ActionPage(S_Window(object)); }
void* S_Child(void* object, int position) {
    void* page = S_Page(object);
    return page ? RES_GetChild(page, position) : nullptr;
}
MessageFieldRec* S_Rec(void* field) { return ACT_MessageRec(field); }
// Whatever is not the page's child 10 is handled as the text field, also when no page is found.
bool S_IsSubject(void* field) { return field && field == S_Child(field, kSubject); }

std::string S_Trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}
std::string S_Text(void* ted) { return ted && TED_GetText(ted) ? TED_GetText(ted) : std::string(); }
bool S_Is(const std::string& indicator, const char* code) { return strcasecmp(S_Trim(indicator).c_str(), code) == 0; }

int S_ActionKind(void* object) {
    void* page = S_Page(object);
    WFTINODE action = page ? ACT_GetAction(page) : nullptr;
    return action ? std::atoi(S_Field(action, "RULE_ACTION", 3).c_str()) : 0;
}

void S_MarkChanged(void* object) {
    void* window = S_Window(object);
    RULE_MarkRuleChanged(window);
    if (void* page = S_Page(object)) ACT_SetChanged(page, 1);
}

void S_SaveButtonEditable(void* field, int on) {
    if (void* button = S_Child(field, S_IsSubject(field) ? kSubjectSave : kTextSave)) VOBJ_SetEditable(button, on);
}

void S_Load(void* field) {
    void* page = S_Page(field);
    MessageFieldRec* rec = S_Rec(field);
    WFTINODE action = page ? ACT_GetAction(page) : nullptr;
    if (!rec || !action) {
        TED_Clear(field);
        return;
    }
    bool subject = S_IsSubject(field);
    // Notify data means that just the source is to be reloaded: the words are neither fetched nor
    // shown again, but the record and the status are brought up to date.
    bool withData = RES_GetNfyData(field) != nullptr;
    std::string built;
    if (!withData) {
        char* words = RULE_GetActionMessage(S_Window(field), subject ? rulepad::kSubjectKind : rulepad::kTextKind);
        built = words ? words : "";
        PTR_Dispose(words);
    }
    std::string indicator = S_Field(action, subject ? "MESSAGE_SUBJECT_IND" : "MESSAGE_TEXT_IND", 3);
    std::string id = S_Field(action, subject ? "MESSAGE_SUBJECT_ID" : "MESSAGE_TEXT_ID", 3);
    rec->textFlag = S_Is(indicator, "W") ? 0 : 1;
    rec->source = indicator;
    rec->id = id;
    // Comes after the record is filled, because the status is worked out from its source.
    ACT_UpdateMessageStatus(field);
    if (withData) return;
    built = S_Trim(built);
    TED_SetText(field, built.c_str());
    if (!built.empty()) TED_SetCursor(field, 0);
}

void S_Store(void* field) {
    void* page = S_Page(field);
    MessageFieldRec* rec = S_Rec(field);
    WFTINODE rule = page ? ACT_GetRule(page) : nullptr;
    HlLstElt* element = page ? ACT_GetActionElt(page) : nullptr;
    if (!rec || !rule || !element || !ACT_GetAction(page)) return;
    rulepad::StoreActionMessage(rule, element, S_IsSubject(field) ? 8 : 9, S_ActionKind(field), rec->source, rec->id,
                                S_Text(field));
}

// Asked before the key is handled, to tell an edit from mere movement. Key 2 counts with V or X in
// either case; with C, for instance, it is not an edit.
bool S_ChangesText() {
    int key = EVT_GetKey();
    int c = std::toupper(EVT_GetChar());
    return key == 1 || key == 4 || key == 5 || (key == 2 && (c == 'V' || c == 'X'));
}

int S_Key(void* field, int event) {
    MessageFieldRec* rec = S_Rec(field);
    if (EVT_GetKey() == 7) {
        // Tab goes between the message's fields; past the first or last it leaves them as any Tab.
        int position = S_IsSubject(field) ? kSubject : kText;
        // From the subject at 10, Tab goes on to 11 and with modifier 8 back to 9; from the text
        // at 11, to 12 or 10.
        void* next = S_Child(field, EVT_GetModifiers() == 8 ? position - 1 : position + 1);
        if (!next) return TED_DefNfy(field, event);
        VOBJ_ConsumeKey(field);
        VOBJ_SetFocus(next);
        return 1;
    }
    if (!S_ChangesText() || !rec) return TED_DefNfy(field, event);
    // The question comes before TED_DefNfy applies the key. On cancel the key is consumed, so the
    // words, source and id stay as they were.
    if (S_Is(rec->source, "W")) {
        const char* question = S_IsSubject(field)
                                   ? "Are you sure you want to modify the subject and make this Work Variable invalid?"
                                   : "Are you sure you want to modify the text and make this Work Variable invalid?";
        ALRTW_Alert* alert = ALRTW_DefCautionAlrtW(question);
        int answer = ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        if (answer == ALRTW_CANCEL) {
            VOBJ_ConsumeKey(field);
            return 1;
        }
    }
    int rc = TED_DefNfy(field, event);
    S_MarkChanged(field);
    // The first edit makes the words typed text without an id. An id left in place would make
    // StoreActionMessage keep the host's words and ignore what the field holds.
    if (!S_Is(rec->source, "T") || !S_Trim(rec->id).empty()) {
        rec->source = "T";
        rec->textFlag = 1;
        rec->id.clear();
        ACT_UpdateMessageStatus(field);
    }
    RULE_SetApplyRevertState(S_Window(field));
    S_SaveButtonEditable(field, 1);
    return rc;
}

// The pop-up offers the host's work variables, read afresh each time it opens.
constexpr int kFirstVariableItem = 5001;

void S_FillVariablesMenu(void* menu, void* page) {
    while (MENU_GetCount(menu) > 0) MENU_DeleteItemAt(menu, 0);
    WFTINODE rule = ACT_GetRule(page);
    WFTINODE stage = rule ? WftiGetRuleParent(rule) : nullptr;
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    WFTIINSTANCE owner = process ? WftiGetProcessParent(process) : nullptr;
    // Opens a second instance on the owner's session, so the lookup works apart from the owner's
    // own rows; it is ended as soon as the page is read.
    WFTIINSTANCE instance = owner ? WftiCreateInstance(WftiGetQUORSession(owner), nullptr) : nullptr;
    rulepad::LookupPage variables = rulepad::FetchMessagePage(instance, 'W', "1");
    if (instance) WftiTerminateInstance(&instance);
    int id = kFirstVariableItem;
    // Rows without a name take no id, so three named ones get 5001 to 5003. If the id has not
    // moved, nothing was added and a disabled line is shown in their place.
    for (const rulepad::LookupRow& row : variables.rows)
        if (!row.second.empty()) MENU_AppendItem(menu, id++, row.second.c_str(), 0);
    if (id == kFirstVariableItem) {
        MENU_AppendItem(menu, id, "(no work variables)", 0);
        MENU_SetItemEnabled(menu, id, 0);
    }
}

void S_VariablesPopUp(void* field) {
    void* page = S_Page(field);
    void* menu = page ? ACT_GetVariablesMenu(page) : nullptr;
    if (!menu) return;
    S_FillVariablesMenu(menu, page);
    VOBJ_Point point{};
    EVT_BeginTrack(field);
    // The body is empty on purpose: the loop runs until tracking reports its end, and then the
    // menu opens.
    while (EVT_TrackMouse(&point)) {
    }
    EVT_EndTrack();
    MENU_Popup(menu, S_Window(field));
    if (!MENU_HasChoice(menu)) return;
    const char* item = MENU_GetItemText(menu, MENU_GetChoice(menu));
    if (!item) return;
    // A negative cursor is raised to 0 first; cast to size_t it would turn into a huge number and
    // put the variable at the end of the text.
    std::string text = rulepad::InsertVariableText(S_Text(field), static_cast<size_t>(std::max(0, TED_GetCursor(field))), item);
    TED_SetText(field, text.c_str());
    S_MarkChanged(field);
    RULE_SetApplyRevertState(S_Window(field));
    S_SaveButtonEditable(field, 1);
}

}  // namespace

void ACT_UpdateMessageStatus(void* field) {
    MessageFieldRec* rec = S_Rec(field);
    if (!rec) return;
    bool subject = S_IsSubject(field);
    void* status = S_Child(field, subject ? kSubjectStatus : kTextStatus);
    if (!status) return;
    int index = rulepad::MessageStatusIndex(S_ActionKind(field), rec->source);
    VOBJ_SetTip(status, rulepad::MessageStatusTip(index, subject));
    LABEL_SetText(status, rulepad::MessageStatusTip(index, subject));
}

// Null indicators and ids become empty strings, which the action stores as blanks, and just the
// first letter of which is read.
void S_SetMessageSource(void* window, const char* which, const char* indicator, const char* id) {
    void* page = RULE_ActionPage(window);
    if (!page || !which) return;
    rulepad::SetMessageSource(RULE_GetWorkRule(window), ACT_GetActionElt(page), which[0], indicator ? indicator : "",
                              id ? id : "");
}

// The result is a PTR_New buffer of RLX_MESSAGE_FIELD_SIZE that the caller disposes of, as S_Load
// does. Without an action it holds an empty string; null means that no memory was given.
char* RULE_GetActionMessage(void* window, int kind) {
    auto* result = static_cast<char*>(PTR_New(RLX_MESSAGE_FIELD_SIZE));
    if (!result) return nullptr;
    result[0] = '\0';
    void* page = RULE_ActionPage(window);
    if (!page || !ACT_GetAction(page)) return result;
    WMGR_SetWaitState(window, 1);
    STBAR_HighLightMsg();
    STBAR_SetMessage1("Retrieving the action's subject and text...");
    // Flushed before the host is asked, so the message and wait state can show during the call.
    EVT_Flush();
    rulepad::MessageFetch fetch;
    std::string words = rulepad::GetActionMessage(RLIST_GetInstance(window), ACT_GetRule(page), ACT_GetActionElt(page), kind, &fetch);
    WMGR_SetWaitState(window, 0);
    STBAR_UnHighLightMsg();
    STBAR_SetMessage1("");
    // The complaint is written after the progress message is cleared, or the clearing would wipe
    // it out.
    if (!fetch.status.empty()) {
        STBAR_HighLightMsg();
        STBAR_SetMessage1(fetch.status.c_str());
    }
    snprintf(result, RLX_MESSAGE_FIELD_SIZE, "%s", words.c_str());
    return result;
}

bool S_SaveMessageTemplate(void* window, const char* which) {
    void* page = RULE_ActionPage(window);
    if (!page || !which || (strcmp(which, "S") != 0 && strcmp(which, "V") != 0)) return false;
    bool subject = which[0] == 'S';
    void* field = RES_GetChild(page, subject ? kSubject : kText);
    bool cut = false;
    // The cut has to be noted here: SaveMessageTemplate shortens again, but by then the words
    // already fit.
    std::string words = rulepad::TemplateText(S_Text(field), &cut);
    if (words.empty()) return false;
    WMGR_SetWaitState(window, 1);
    STBAR_HighLightMsg();
    STBAR_SetMessage1(subject ? "Saving the subject as a template..." : "Saving the text as a template...");
    EVT_Flush();
    WFTINODE rule = RULE_GetWorkRule(window);
    std::string id;
    int saved = rulepad::SaveMessageTemplate(WftiGetQUORSession(RLIST_GetInstance(window)), S_Field(rule, "WORK_CATEGORY", 0),
                                             S_Field(rule, "WORK_TYPE", 0), words, &id);
    // Once saved, the field's source is the new template, so the next store attaches a template
    // node with the host's id. On failure the record keeps its old source.
    if (saved) {
        ACT_SetMessageTextFlag(field, 1);
        ACT_SetMessageSource(field, "V");
        ACT_SetMessageId(field, id.c_str());
        ACT_UpdateMessageStatus(field);
    }
    WMGR_SetWaitState(window, 0);
    STBAR_UnHighLightMsg();
    STBAR_SetMessage1("");
    if (!saved) {
        STBAR_HighLightMsg();
        STBAR_SetMessage1(subject ? "The subject could not be saved as a template." : "The text could not be saved as a template.");
    }
    // The template keeps only its first 555 characters: say so rather than drop the rest unseen.
    if (saved && cut) {
        STBAR_HighLightMsg();
        STBAR_SetMessage1("The text was longer than 555 characters: the template keeps its first 555.");
    }
    return saved != 0;
}

int ACT_MessageFieldNfy(void* field, int event) {
    switch (event) {
        case KEV_CREATE: {
            int rc = TED_DefNfy(field, event);
            if (!S_Rec(field)) RES_SetClient(field, new MessageFieldRec);
            return rc;
        }
        case KEV_DESTROY:
            // The client pointer is cleared right after the delete, so the default handling that
            // follows cannot reach a freed record.
            delete S_Rec(field);
            RES_SetClient(field, nullptr);
            return TED_DefNfy(field, event);
        case 10001: S_Load(field); return 1;
        case 10000: S_Store(field); return 1;
        case 10004:
            if (MessageFieldRec* rec = S_Rec(field)) *rec = MessageFieldRec{0, "", ""};
            TED_Clear(field);
            return 1;
        case KEV_MOUSE_DOWN: {
            int rc = TED_DefNfy(field, event);
            if (EVT_GetButton() == 3 && S_Page(field)) S_VariablesPopUp(field);
            return rc;
        }
        case KEV_CHAR: return S_Key(field, event);
        default: return TED_DefNfy(field, event);
    }
}

int ACT_MessageButtonNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    bool subject = button == S_Child(button, kSubjectBut);
    void* field = S_Child(button, subject ? kSubject : kText);
    // A zero from SBTXT_Run ends it here, with no change marked and the status left alone.
    if (!field || !SBTXT_Run(field, button)) return rc;
    S_MarkChanged(button);
    ACT_UpdateMessageStatus(field);
    RULE_SetApplyRevertState(S_Window(button));
    const char* source = ACT_GetMessageSource(field);
    // A work variable has no words of its own to save as a template, so its button is switched
    // off.
    S_SaveButtonEditable(field, !S_Is(source ? source : "", "W"));
    return rc;
}

int ACT_TemplateButtonNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    bool subject = button == S_Child(button, kSubjectSave);
    void* field = S_Child(button, subject ? kSubject : kText);
    if (!field) return rc;
    std::string text = S_Text(field);
    if (text.empty()) {
        STBAR_HighLightMsg();
        STBAR_SetMessage1("You must enter some text in order to save as a message template.");
        return rc;
    }
    STBAR_SetMessage1("");
    void* page = S_Page(button);
    // The field's resource name is also the name of the action field it is compared with. Equal
    // texts, case aside, skip the save but still switch the button off below.
    std::string stored = S_Field(page ? ACT_GetAction(page) : nullptr, RES_GetName(field) ? RES_GetName(field) : "", 3);
    // A template that could not be saved leaves the button ready for another try.
    if (strcasecmp(S_Trim(stored).c_str(), text.c_str()) != 0 && !S_SaveMessageTemplate(S_Window(button), subject ? "S" : "V"))
        return rc;
    // The button stays off until an edit, the pop-up or the subject and text window switches it on
    // again.
    VOBJ_SetEditable(button, 0);
    return rc;
}
