// Help windows: a window with ten parts that shows the topics of a text help file, and the
// buttons a person reads it with (contents, index, back, previous and next topic, find, close).
#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/os/os.h"

#include <algorithm>

namespace {

struct S_Topic {
    std::string keyword;
    std::string text;
};

struct S_Help : FamilyState {
    std::string file;
    std::vector<S_Topic> topics;
    std::vector<void*> parts;    // parts 0 to 9
    std::vector<int> history;    // the topics shown before the one shown now, for Back
    int shown = -1;
};

S_Help& S_HelpState(const void* help, const char* call) { return kitcore::State<S_Help>(help, HELPW_Class(), call); }

enum Part { kContents, kIndex, kBack, kPrevious, kNext, kFindLabel, kFind, kTextPane, kStatus, kCloseButton };

// Where the parts lie. The five buttons of the tool strip are half its height and touch each
// other: an owner that hides some closes the gap by moving the others a whole number of widths
// and may give them the strip's full height.
constexpr int kWidth = 450, kHeight = 372;
constexpr int kStripWidth = 444, kStripHeight = 28, kToolWidth = 72, kToolHeight = 13;

void S_ShowText(S_Help& s, const std::string& text) {
    if (kitcore::IsLive(s.parts[kTextPane])) TED_SetText(s.parts[kTextPane], text.c_str());
}

int S_PartNfy(void* part, int event);

// The window's parts: three panels (the tool strip, the text, the bottom strip) holding ten
// widgets.
void S_BuildParts(void* help, S_Help& s) {
    struct Spec {
        CLASS_Rec* (*cls)();
        const char* name;
        const char* text;
        int panel;
        VOBJ_Rect rect;
    };
    const Spec specs[] = {
        {BUT_ClassB, "Contents", "&Contents", 0, {0, 1, kToolWidth, 1 + kToolHeight}},
        {BUT_ClassB, "Index", "&Index", 0, {kToolWidth, 1, 2 * kToolWidth, 1 + kToolHeight}},
        {BUT_ClassB, "Back", "&Back", 0, {2 * kToolWidth, 1, 3 * kToolWidth, 1 + kToolHeight}},
        {BUT_ClassB, "Prev", "<<", 0, {3 * kToolWidth, 1, 4 * kToolWidth, 1 + kToolHeight}},
        {BUT_ClassB, "Next", ">>", 0, {4 * kToolWidth, 1, 5 * kToolWidth, 1 + kToolHeight}},
        {LABEL_Class, "FindLabel", "Find:", 2, {0, 4, 40, 24}},
        {TED_Class, "Search", "", 2, {44, 4, 194, 24}},
        {TED_MTEdClass, "Text", "", 1, {0, 0, kStripWidth, 286}},
        {LABEL_Class, "Status", "", 2, {200, 4, 370, 24}},
        {BUT_ClassB, "Close", "Close", 2, {374, 4, kStripWidth, 24}},
    };
    const char* panelNames[3] = {"Tools", "Body", "Bottom"};
    const VOBJ_Rect panelRects[3] = {{3, 13, 3 + kStripWidth, 13 + kStripHeight},
                                     {3, 46, 3 + kStripWidth, 46 + 286},
                                     {3, 338, 3 + kStripWidth, 338 + kStripHeight}};
    void* panels[3];
    for (int i = 0; i < 3; ++i) {
        panels[i] = CLASS_NewObject(PANEL_Class());
        RES_SetName(panels[i], panelNames[i]);
        VOBJ_SetRect(panels[i], &panelRects[i]);
        RES_AddChild(help, panels[i]);
    }
    for (const Spec& spec : specs) {
        void* part = CLASS_NewObject(spec.cls());
        RES_SetName(part, spec.name);
        VOBJ_SetRect(part, &spec.rect);
        RES_AddChild(panels[spec.panel], part);
        if (CLASS_IsSubclass(spec.cls(), BUT_ClassB())) BUT_SetText(part, spec.text);
        else if (CLASS_IsSubclass(spec.cls(), LABEL_Class())) LABEL_SetText(part, spec.text);
        if (spec.cls == BUT_ClassB || spec.cls == TED_Class) RES_SetNfy(part, S_PartNfy);
        s.parts.push_back(part);
    }
    VOBJ_SetEditable(s.parts[kTextPane], 0);   // the topic is read, not edited
}

// A topic shown by a person's button: the one shown before is remembered for Back.
void S_Go(void* help, S_Help& s, int index) {
    if (index < 0 || index >= static_cast<int>(s.topics.size()) || index == s.shown) return;
    int before = s.shown;
    if (HELPW_ShowTopic(help, index) && before >= 0) s.history.push_back(before);
}

void S_Index(S_Help& s) {
    std::string text;
    for (const S_Topic& topic : s.topics) text += (text.empty() ? "" : "\n") + topic.keyword;
    S_ShowText(s, text);
}

void S_Act(void* help, S_Help& s, int part) {
    switch (part) {
    case kContents: S_Go(help, s, 0); break;
    case kIndex: S_Index(s); break;
    case kBack:
        if (!s.history.empty()) {
            int back = s.history.back();
            s.history.pop_back();
            HELPW_ShowTopic(help, back);
        }
        break;
    case kPrevious: S_Go(help, s, s.shown - 1); break;
    case kNext: S_Go(help, s, s.shown + 1); break;
    case kFind: S_Go(help, s, HELPW_FindTopic(help, TED_GetText(s.parts[kFind]))); break;
    case kCloseButton: kitcore::UserClose(help); break;   // as its close box: the window under it takes the keys
    default: break;
    }
}

// The parts' procedure: a button pressed, or Enter in the find field, does its part's work.
int S_PartNfy(void* part, int event) {
    bool field = kitcore::IsA(part, TED_Class());
    if (event == (field ? KEV_TEXT_CHANGED : KEV_PRESS)) {
        void* help = VOBJ_GetWindow(part);
        if (help && kitcore::IsA(help, HELPW_Class())) {
            S_Help& s = S_HelpState(help, "HELPW_DefNfy");
            auto at = std::find(s.parts.begin(), s.parts.end(), part);
            if (at != s.parts.end()) S_Act(help, s, static_cast<int>(at - s.parts.begin()));
        }
        return 1;
    }
    return field ? TED_DefNfy(part, event) : BUT_DefNfy(part, event);
}

bool S_ReadFile(const std::string& path, std::vector<S_Topic>& topics) {
    std::vector<std::string> lines;
    if (!os::ReadLines(path, lines)) return false;
    topics.clear();
    for (const std::string& line : lines) {
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            topics.push_back({line.substr(1, line.size() - 2), ""});
        } else if (!topics.empty()) {
            if (!topics.back().text.empty()) topics.back().text += '\n';
            topics.back().text += line;
        }
    }
    return true;
}

}  // namespace

CLASS_Rec* HELPW_Class() {
    static CLASS_Rec rec = kitcore::MakeKitClass("HelpWindow", WIN_Class(), HELPW_DefNfy);
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

int HELPW_DefNfy(void* help, int event) {
    // Close hides the help window for its next use; the owner disposes of it.
    if (event == KEV_WINDOW_COMMAND || event == KEV_CONTROL_MENU) {
        if (kitcore::IsA(help, HELPW_Class())) {
            WIN_Hide(help);
            return 1;
        }
    }
    return WIN_DefNfy(help, event);
}

void* HELPW_Create() {
    void* help = CLASS_NewObject(HELPW_Class());
    RES_SetName(help, "HelpWindow");
    WIN_SetTitle(help, "Help");
    kitcore::K(help)->rect = VOBJ_Rect{0, 0, kWidth, kHeight};   // its size; its owner places it
    S_BuildParts(help, S_HelpState(help, "HELPW_Create"));
    return help;
}

void HELPW_Dispose(void* help) {
    if (!help) return;
    kitcore::CheckClass(help, HELPW_Class(), "HELPW_Dispose");
    if (RES_IsInitialized(help) && WIN_GetShowState(help) != WIN_SHOW_NOT_OPEN)
        WIN_Close(help);
    if (kitcore::IsLive(help)) RES_Destroy(help);
}

int HELPW_SetFile(void* help, const char* path) {
    S_Help& s = S_HelpState(help, "HELPW_SetFile");
    std::vector<S_Topic> topics;
    if (!path || !S_ReadFile(path, topics)) return 0;
    s.file = path;
    s.topics = std::move(topics);
    s.shown = -1;
    s.history.clear();
    return 1;
}

int HELPW_FindTopic(void* help, const char* keyword) {
    S_Help& s = S_HelpState(help, "HELPW_FindTopic");
    for (size_t i = 0; keyword && i < s.topics.size(); ++i)
        if (kitcore::EqualNoCase(s.topics[i].keyword, keyword)) return static_cast<int>(i);
    return -1;
}

int HELPW_ShowTopic(void* help, int index) {
    S_Help& s = S_HelpState(help, "HELPW_ShowTopic");
    if (index < 0 || index >= static_cast<int>(s.topics.size())) return 0;
    s.shown = index;
    S_ShowText(s, s.topics[static_cast<size_t>(index)].text);
    kit::JournalLine("help " + os::BaseName(s.file) + " " + kitcore::Quote(s.topics[static_cast<size_t>(index)].keyword));
    return 1;
}

int HELPW_Show(void* help) {
    S_Help& s = S_HelpState(help, "HELPW_Show");
    if (!RES_IsInitialized(help)) WIN_Init(help);
    if (s.shown < 0 && !s.topics.empty()) HELPW_ShowTopic(help, 0);
    WIN_Show(help);
    return 1;
}

void* HELPW_GetPart(void* help, int n) {
    S_Help& s = S_HelpState(help, "HELPW_GetPart");
    if (n < 0 || n >= static_cast<int>(s.parts.size()) || !kitcore::IsLive(s.parts[static_cast<size_t>(n)]))
        kitcore::Raise(ERR_CODE_RANGE, "HELPW_GetPart: no part " + std::to_string(n));
    return s.parts[static_cast<size_t>(n)];
}

void* HELPW_GetOptPart(void* help) {
    S_HelpState(help, "HELPW_GetOptPart");
    return PANEL_FindObject(help, "Optional");
}
