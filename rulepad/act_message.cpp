// The subject and text of a workflow action: fetching, storing and saving as a template.
#include "rulepad/act_message.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "platform/rlx/rlx.h"
#include "platform/os/utf8.h"

namespace rulepad {
namespace {

// Moves the words of a subject or text between an action, the message node attached to it, and the
// host. GetActionMessage reads the attached node, or attaches one and asks the host to fill it;
// StoreActionMessage puts a field's content back by rewriting the action's source fields and, for
// new words, replacing the node. SaveMessageTemplate works apart from the rule, on an instance of
// its own. The node helpers treat blank and empty as the same: an empty value is written as one
// blank, and trailing blanks are dropped on reading.
struct KindSpec {
    int type;
    const char* idField;
    const char* indField;
    const char* component;
    const char* ownText;
    int subFunction;
};

const KindSpec& S_Spec(int kind) {
    static const KindSpec subject{8, "MESSAGE_SUBJECT_ID", "MESSAGE_SUBJECT_IND", "WAMS", "MESSAGE_SUBJECT", 2};
    static const KindSpec text{9, "MESSAGE_TEXT_ID", "MESSAGE_TEXT_IND", "WAMT", "MESSAGE_TEXT", 4};
    return kind == kSubjectKind ? subject : text;
}

std::string S_TrimPadding(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

// Padding and case do not count: "t " matches "T", and a blank indicator matches none of the
// codes.
bool S_Is(const std::string& indicator, const char* code) { return strcasecmp(S_TrimPadding(indicator).c_str(), code) == 0; }

std::string S_Get(WFTINODE node, const char* field) {
    char buffer[RLX_MESSAGE_FIELD_SIZE] = "";
    if (!node || WftiGetMiscField(node, field, buffer, 0, 0, 3, nullptr) != 0) return std::string();
    return S_TrimPadding(buffer);
}

void S_Set(WFTINODE node, const char* field, const std::string& value) {
    if (node) WftiSetMiscField(node, field, value.empty() ? " " : value.c_str(), 0, 0, 3, nullptr);
}

std::string S_GetRow(WFTIROWS rows, const char* field) {
    char buffer[RLX_MESSAGE_FIELD_SIZE] = "";
    if (!rows || WftiGetMiscField(rows, field, buffer, 0, 0, 5, nullptr) != 0) return std::string();
    return S_TrimPadding(buffer);
}

void S_Header(WFTIINSTANCE instance, const char* field, const std::string& value) {
    WftiSetHeaderField(instance, field, value.c_str(), nullptr);
}

std::string S_Number(const char* format, int n) {
    char text[16];
    snprintf(text, sizeof text, format, n);
    return text;
}

WFTIINSTANCE S_InstanceOf(WFTINODE rule) {
    WFTINODE stage = WftiGetRuleParent(rule);
    WFTINODE process = stage ? WftiGetStageParent(stage) : nullptr;
    return process ? WftiGetProcessParent(process) : nullptr;
}

// Makes the message node for the action's source and attaches it.
WFTINODE S_AttachMessage(WFTINODE rule, HlLstElt* element, const KindSpec& spec, const std::string& indicator,
                         const std::string& id) {
    bool typed = S_Is(indicator, "T"), templ = S_Is(indicator, "V");
    // Typed text takes the component of its kind, WAMS or WAMT, and a template WMSG; a work
    // variable gets WAMS for the subject and the text alike.
    WFTINODE node = WftiCreateNode(rule, typed ? spec.component : templ ? "WMSG" : "WAMS", spec.type, nullptr);
    if (!node) return nullptr;
    if (typed || templ) {
        S_Set(node, "MESSAGE_ID", id);
        if (templ) S_Set(node, "MESSAGE_ID_IND", indicator);
        WftiSetWFNodeStatus(node, ' ');
    }
    // A node the list did not accept is still owned here and has to be destroyed.
    if (WftiAddActionMsg(rule, element, node, spec.type, nullptr) != 0) {
        WftiDestroyWFNode(node);
        return nullptr;
    }
    return node;
}

}  // namespace

std::string GetActionMessage(WFTIINSTANCE instance, WFTINODE rule, HlLstElt* element, int kind, MessageFetch* fetch) {
    MessageFetch ignored;
    if (!fetch) fetch = &ignored;
    if (!rule || !element || (kind != kSubjectKind && kind != kTextKind)) return std::string();
    const KindSpec& spec = S_Spec(kind);
    auto* action = static_cast<WFTINODE>(element->data);
    // The element stays the rule's current action on return; unlike SetMessageSource, this does
    // not put the former one back.
    HlLstSetCurrent(WftiGetRuleActions(rule), element);
    std::string indicator = S_Get(action, spec.indField), id = S_Get(action, spec.idField);
    if (WFTINODE message = WftiGetActionMsg(rule, element, spec.type, nullptr)) {
        if (S_Is(indicator, "T")) return S_Get(message, spec.ownText);
        if (S_Is(indicator, "V")) return S_Get(message, "MESSAGE_STRING");
        if (S_Is(indicator, "W")) return id;
        return std::string();
    }
    // Attached before the host is asked, so a failed fetch leaves an empty node behind and the
    // next call reads that instead of asking again.
    WFTINODE message = S_AttachMessage(rule, element, spec, indicator, id);
    bool typed = S_Is(indicator, "T");
    if (!typed && !S_Is(indicator, "V")) return id;
    if (!instance) instance = S_InstanceOf(rule);
    if (!instance || !message) return std::string();
    std::string component = typed ? spec.component : "WMSG";
    WftiCreateInfo(instance, (component + "_1").c_str(), 1, nullptr);
    WftiSetMiscField(WftiGetWFInfoStruct(instance), "MESSAGE_ID", id.empty() ? " " : id.c_str(), 0, 0, 5, nullptr);
    // Gives "02" for a subject, "04" for a text and "02" for a template; SaveMessageTemplate makes
    // the same call 13 with "01".
    S_Header(instance, "WFTI_SUB_FUNC_CD", S_Number("%02d", typed ? spec.subFunction : 2));
    S_Header(instance, "WFTI_FUNC_DATA_SIZE", S_Number("%03d", 0));
    fetch->asked = true;
    int failed = WftiGetWFData(instance, typed ? 20 : 13, 1, "3", nullptr, nullptr, nullptr);
    if (failed || WftiGetNumRecs(instance, nullptr) <= 0) {
        fetch->status = "No data was returned by the host.";
        return std::string();
    }
    const char* field = typed ? spec.ownText : "MESSAGE_STRING";
    std::string words = S_GetRow(WftiGetWFInfoStruct(instance), field);
    S_Set(message, field, words);
    WftiSetWFNodeStatus(message, ' ');
    return words;
}

void SetMessageSource(WFTINODE rule, HlLstElt* element, char which, const std::string& indicator, const std::string& id) {
    if (!rule || !element || (which != 'S' && which != 'T')) return;
    HlLst* actions = WftiGetRuleActions(rule);
    HlLstElt* current = actions ? HlLstGetCurrent(actions) : nullptr;
    const char* indField = which == 'S' ? "MESSAGE_SUBJECT_IND" : "MESSAGE_TEXT_IND";
    const char* idField = which == 'S' ? "MESSAGE_SUBJECT_ID" : "MESSAGE_TEXT_ID";
    // A type 5 node after the element is a further destination of the same action. With nodes A,
    // 5, 5, B a call on A writes A and both 5s and stops at B; the element itself is exempt from
    // the type test.
    for (HlLstElt* e = element; e; e = e->next) {
        auto* node = static_cast<WFTINODE>(e->data);
        if (e != element && WftiGetWFNodeType(node) != 5) break;
        S_Set(node, indField, indicator);
        S_Set(node, idField, id);
    }
    if (actions && current) HlLstSetCurrent(actions, current);
}

void StoreActionMessage(WFTINODE rule, HlLstElt* element, int type, int actionKind, const std::string& indicator,
                        const std::string& id, const std::string& fieldText) {
    if (!rule || !element || (type != 8 && type != 9)) return;
    char which = type == 8 ? 'S' : 'T';
    auto* action = static_cast<WFTINODE>(element->data);
    WFTINODE old = WftiGetActionMsg(rule, element, type, nullptr);
    // These kinds carry no message: the source and the initial string are blanked, but an existing
    // node stays attached with its status set to blank.
    if (actionKind >= 3 && actionKind <= 6) {
        SetMessageSource(rule, element, which, "", "");
        S_Set(action, "INITIAL_MESSAGE_STRING", "");
        if (old) WftiSetWFNodeStatus(old, ' ');
        return;
    }
    std::string text = fieldText;
    // Line feeds turn into blanks before the trimming, so those at the end go as well: "Pay now"
    // followed by two line feeds is stored as "Pay now".
    for (char& c : text)
        if (c == '\n') c = ' ';
    text = S_TrimPadding(text);
    std::string d = S_TrimPadding(id);
    HlLst* actions = WftiGetRuleActions(rule);
    // An id on typed text means the words on the host still stand, so the field's text is not
    // stored. The field's key handling clears the id on an edit, which leads to the next branch.
    if (S_Is(indicator, "T") && !d.empty()) {
        SetMessageSource(rule, element, which, "T", d);
        if (old) WftiSetWFNodeStatus(old, ' ');
    } else if (S_Is(indicator, "T")) {
        SetMessageSource(rule, element, which, "T", "");
        HlLstSetCurrent(actions, element);
        // New words replace the node instead of changing it, and the blank id with status 'I' sets
        // it apart from words that came from the host.
        WftiDelActionMsg(rule, element, type, nullptr);
        if (WFTINODE node = WftiCreateNode(rule, type == 8 ? "WAMS" : "WAMT", type, nullptr)) {
            S_Set(node, type == 8 ? "MESSAGE_SUBJECT" : "MESSAGE_TEXT", text);
            S_Set(node, "MESSAGE_ID", "");
            WftiSetWFNodeStatus(node, 'I');
            if (WftiAddActionMsg(rule, element, node, type, nullptr) != 0) WftiDestroyWFNode(node);
            if (type == 8) S_Set(action, "INITIAL_MESSAGE_STRING", text);
        }
    } else if (S_Is(indicator, "V")) {
        HlLstSetCurrent(actions, element);
        SetMessageSource(rule, element, which, "V", d);
        if (type == 8) S_Set(action, "INITIAL_MESSAGE_STRING", text);
        WftiDelActionMsg(rule, element, type, nullptr);
        if (WFTINODE node = WftiCreateNode(rule, "WMSG", type, nullptr)) {
            S_Set(node, "MESSAGE_STRING", text);
            S_Set(node, "MESSAGE_ID", d);
            // The words of a template are already on the host, hence the blank status; the node
            // keeps a copy with the id.
            WftiSetWFNodeStatus(node, ' ');
            if (WftiAddActionMsg(rule, element, node, type, nullptr) != 0) WftiDestroyWFNode(node);
        }
    } else if (S_Is(indicator, "W")) {
        SetMessageSource(rule, element, which, "W", d);
        if (type == 8) S_Set(action, "INITIAL_MESSAGE_STRING", text);
        if (old) WftiSetWFNodeStatus(old, ' ');
    }
}

std::string TemplateText(const std::string& text, bool* cut) {
    std::string words = os::Utf8Cut(text, kTemplateRoom);
    // Compared before trailing blanks go, so trimming alone does not count as a cut: 600 letters
    // give 555 and true, "Hi  " gives "Hi" and false.
    if (cut) *cut = words.size() < text.size();
    for (char& c : words)
        if (c == '\n') c = ' ';
    return S_TrimPadding(words);
}

int SaveMessageTemplate(QUORSESSION session, const std::string& category, const std::string& type,
                        const std::string& text, std::string* id) {
    std::string words = TemplateText(text, nullptr);
    if (words.empty() || !session) return 0;
    // A created instance has to reach WftiTerminateInstance below, so a new early return would
    // need to end it first.
    WFTIINSTANCE instance = WftiCreateInstance(session, nullptr);
    if (!instance) return 0;
    S_Header(instance, "WORK_CATEGORY", category.empty() ? " " : category);
    S_Header(instance, "WORK_TYPE", type.empty() ? " " : type);
    S_Header(instance, "WFTI_SUB_FUNC_CD", S_Number("%02d", 1));
    S_Header(instance, "WFTI_COMP_NAME", "WMSG");
    WftiCreateInfo(instance, "WMSG_1", 1, nullptr);
    WFTIROWS rows = WftiGetWFInfoStruct(instance);
    // The id goes out blank and the host's answer supplies it; without an id in the answer the
    // template counts as not saved.
    WftiSetMiscField(rows, "MESSAGE_ID", " ", 0, 0, 5, nullptr);
    WftiSetMiscField(rows, "MESSAGE_ID_IND", " ", 0, 0, 5, nullptr);
    WftiSetMiscField(rows, "MESSAGE_STRING", words.c_str(), 0, 0, 5, nullptr);
    S_Header(instance, "WFTI_FUNC_DATA_SIZE", S_Number("%03d", 0));
    int saved = 0;
    if (WftiGetWFData(instance, 13, 1, "3", nullptr, nullptr, nullptr) == 0 && WftiGetNumRecs(instance, nullptr) > 0) {
        std::string got = S_GetRow(WftiGetWFInfoStruct(instance), "MESSAGE_ID");
        if (!got.empty()) {
            if (id) *id = got;
            saved = 1;
        }
    }
    WftiTerminateInstance(&instance);
    return saved;
}

std::string InsertVariableText(const std::string& text, size_t cursor, const std::string& variable) {
    std::string marked = "%" + variable + "%";
    if (text.empty() || text == " ") return marked;
    // A cursor past the end is pulled back, as substr would throw. With "Pay to", cursor 3 and
    // NAME the result is "Pay %NAME%  to", the old blank kept beside the new one.
    cursor = std::min(cursor, text.size());
    return text.substr(0, cursor) + " " + marked + " " + text.substr(cursor);
}

int MessageStatusIndex(int actionKind, const std::string& indicator) {
    std::string i = S_TrimPadding(indicator);
    // A blank indicator is normal text for kinds 1 and 2 and no text for other kinds: with "" kind
    // 1 gives 1 and kind 3 gives 2.
    if (S_Is(i, "T") || S_Is(i, "V") || ((actionKind == 1 || actionKind == 2) && i.empty())) return 1;
    if (S_Is(i, "W")) return 0;
    return 2;
}

const char* MessageStatusTip(int index, bool subject) {
    switch (index) {
        case 1: return subject ? "Subject is normal text." : "Text is normal text.";
        case 0: return subject ? "Subject is Work Variable." : "Text is Work Variable.";
        default: return subject ? "No subject required." : "No text required.";
    }
}

}  // namespace rulepad
