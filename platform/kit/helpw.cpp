// Help windows: a window with ten parts that shows the topics of a text help file.
#include "platform/kit/family.h"
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/os/os.h"

namespace {

struct S_Topic {
    std::string keyword;
    std::string text;
};

struct S_Help : FamilyState {
    std::string file;
    std::vector<S_Topic> topics;
    std::vector<void*> parts;    // parts 0 to 9
    int shown = -1;
};

S_Help& S_State(const void* help, const char* call) { return kitcore::State<S_Help>(help, HELPW_Class(), call); }

// The window's parts: three panels (tools, text, status) holding ten widgets.
void S_BuildParts(void* help, S_Help& s) {
    struct Spec {
        CLASS_Rec* (*cls)();
        const char* name;
        const char* text;
        int panel;
    };
    const Spec specs[] = {
        {BUT_ClassB, "Contents", "Contents", 0}, {BUT_ClassB, "Index", "Index", 0}, {BUT_ClassB, "Back", "Back", 0},
        {BUT_ClassB, "Print", "Print", 0},       {TED_MTEdClass, "Text", "", 1},    {BUT_ClassB, "Prev", "<<", 2},
        {BUT_ClassB, "Next", ">>", 2},           {TED_Class, "Search", "", 2},      {LABEL_Class, "Status", "", 2},
        {BUT_ClassB, "Close", "Close", 2},
    };
    void* panels[3];
    const char* panelNames[3] = {"Tools", "Body", "Bottom"};
    for (int i = 0; i < 3; ++i) {
        panels[i] = CLASS_NewObject(PANEL_Class());
        RES_SetName(panels[i], panelNames[i]);
        RES_AddChild(help, panels[i]);
    }
    int x = 0;
    for (const Spec& spec : specs) {
        void* part = CLASS_NewObject(spec.cls());
        RES_SetName(part, spec.name);
        VOBJ_Rect r{x, 0, x + 60, 20};
        VOBJ_SetRect(part, &r);
        x += 64;
        RES_AddChild(panels[spec.panel], part);
        if (CLASS_IsSubclass(spec.cls(), BUT_ClassB())) BUT_SetText(part, spec.text);
        s.parts.push_back(part);
    }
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
    S_BuildParts(help, S_State(help, "HELPW_Create"));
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
    S_Help& s = S_State(help, "HELPW_SetFile");
    std::vector<S_Topic> topics;
    if (!path || !S_ReadFile(path, topics)) return 0;
    s.file = path;
    s.topics = std::move(topics);
    s.shown = -1;
    return 1;
}

int HELPW_FindTopic(void* help, const char* keyword) {
    S_Help& s = S_State(help, "HELPW_FindTopic");
    for (size_t i = 0; keyword && i < s.topics.size(); ++i)
        if (kitcore::EqualNoCase(s.topics[i].keyword, keyword)) return static_cast<int>(i);
    return -1;
}

int HELPW_ShowTopic(void* help, int index) {
    S_Help& s = S_State(help, "HELPW_ShowTopic");
    if (index < 0 || index >= static_cast<int>(s.topics.size())) return 0;
    s.shown = index;
    if (kitcore::IsLive(s.parts[4])) TED_SetText(s.parts[4], s.topics[static_cast<size_t>(index)].text.c_str());
    kit::JournalLine("help " + os::BaseName(s.file) + " " + kitcore::Quote(s.topics[static_cast<size_t>(index)].keyword));
    return 1;
}

int HELPW_Show(void* help) {
    S_Help& s = S_State(help, "HELPW_Show");
    if (!RES_IsInitialized(help)) WIN_Init(help);
    if (s.shown < 0 && !s.topics.empty()) HELPW_ShowTopic(help, 0);
    WIN_Show(help);
    return 1;
}

void* HELPW_GetPart(void* help, int n) {
    S_Help& s = S_State(help, "HELPW_GetPart");
    if (n < 0 || n >= static_cast<int>(s.parts.size()) || !kitcore::IsLive(s.parts[static_cast<size_t>(n)]))
        kitcore::Raise(ERR_CODE_RANGE, "HELPW_GetPart: no part " + std::to_string(n));
    return s.parts[static_cast<size_t>(n)];
}

void* HELPW_GetOptPart(void* help) {
    S_State(help, "HELPW_GetOptPart");
    return PANEL_FindObject(help, "Optional");
}
