// The advanced build window's action buttons: Sel picks the input files, Act the action-line file,
// Run converts copybooks through inkwellw (handing the detail files on to the detail panel of the
// same target) or runs the stage chain from the panel's fields. The fields learn of a changed
// selection through event 3024.
#include <cstdlib>
#include <string>

#include "formsmith/program/fsadvanced.h"
#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitfile.h"

namespace {

using abld::kMultiple;
using abld::ObjectIn;
using abld::Text;

std::string WithSeparator(const std::string& text) {
    if (text.empty()) return text;  // an empty field is no directory
    return text.back() == '/' || text.back() == '\\' ? text : text + "/";
}

// A number field's value; a text that is no number stands for the default.
int Number(void* field, bool table) {
    std::string text = Text(field);
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end) return table ? -1 : 0;
    return static_cast<int>(value);
}

void TakeSelection(FP_List* list) {
    FP_Release(&FS_Selection());
    std::swap(FS_Selection(), *list);
    FP_FreeList(list);
}

}  // namespace

void ABLD_SelectFiles(int panel, int input, const char* title, const char* filter, int multiple) {
    void* field = ObjectIn(panel, input);
    FP_Release(&FS_Selection());
    std::string from = Text(field) == kMultiple ? abld::Shared(field) : Text(field);
    TakeSelection(FP_SelectFiles(title, from.c_str(), filter, multiple));
    RES_Notify(field, abld::kSelectionChanged);
}

void ABLD_SelectFile(int panel, int action, const char* title, const char* filter) {
    void* field = ObjectIn(panel, action);
    FP_List* chosen = FP_SelectFiles(title, Text(field).c_str(), filter, 0);
    if (FP_Count(chosen)) {
        TED_SetText(field, FP_First(chosen));
        abld::Shared(field) = FP_First(chosen);
    }
    FP_FreeList(chosen);
}

void ABLD_RunChain(int panel) {
    const abld::PanelLayout& l = *abld::Layout(panel);
    void* input = ObjectIn(panel, l.input);
    std::string text = Text(input);
    if (text != kMultiple) TakeSelection(FP_FindFiles(text.c_str()));
    if (FP_Count(&FS_Selection()) == 0) {
        std::string alert = "No files matching " + text + " were found";
        FP_Info(alert.c_str());
        return;
    }
    bool table = abld::TableBuild();
    int first = -1, lines = -1;
    if (l.first >= 0 && l.lines >= 0) {
        first = Number(ObjectIn(panel, l.first), table);
        lines = Number(ObjectIn(panel, l.lines), table);
    }
    std::string mapDir = l.mapDir >= 0 ? WithSeparator(Text(ObjectIn(panel, l.mapDir))) : "";
    std::string dest = WithSeparator(Text(ObjectIn(panel, l.dest)));
    // A document's code comes from a file's name: the first selected one for a selection.
    std::string named = text == kMultiple ? FP_First(&FS_Selection()) : text;
    FromToResult result = FromTo(&FS_Selection(), l.start, l.target, mapDir.c_str(), dest.c_str(), first, lines);
    FP_Release(&FS_Selection());
    if (dest.empty() && (l.target == 2 || l.target == 3))
        FP_Info("No destination directory given: the results were not copied");
    ABLD_CompleteRun(result, table, named);
    RES_Notify(input, abld::kSelectionChanged);
}

// Copybook panels: inkwellw, then the detail panel of the same target runs the chain.
void ABLD_RunCopybooks(int panel, void* button) {
    const abld::PanelLayout& l = *abld::Layout(panel);
    std::string text = Text(ObjectIn(panel, l.input));
    std::string action = Text(ObjectIn(panel, l.action));
    std::string outDir = panel == 8 ? Text(ObjectIn(panel, l.dest)) : std::string(FSELW_GetCurDir());
    FP_List* details = ABLD_ConvertCopybooks(&FS_Selection(), text.c_str(), action.c_str(), outDir.c_str(), button,
                                             abld::TableBuild());
    if (!details) return;
    TakeSelection(details);
    if (panel == 8) {
        FP_Release(&FS_Selection());
        return;
    }
    int detailPanel = panel + 4;
    const abld::PanelLayout& d = *abld::Layout(detailPanel);
    // The detail panel's input field shows the one detail file (and keeps it), or the marker.
    RES_Notify(ObjectIn(detailPanel, d.input), abld::kSelectionChanged);
    TED_SetText(ObjectIn(detailPanel, d.dest), Text(ObjectIn(panel, l.dest)).c_str());
    if (panel == 5 || panel == 6) {
        TED_SetText(ObjectIn(detailPanel, d.mapDir), Text(ObjectIn(panel, l.mapDir)).c_str());
        TED_SetText(ObjectIn(detailPanel, d.first), Text(ObjectIn(panel, l.first)).c_str());
        TED_SetText(ObjectIn(detailPanel, d.lines), Text(ObjectIn(panel, l.lines)).c_str());
    }
    RES_Notify(ObjectIn(detailPanel, d.run), KEV_PRESS);
    RES_Notify(ObjectIn(panel, l.input), abld::kSelectionChanged);
    FP_Release(&FS_Selection());
}

namespace abld {

int ActionProc(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    int panel = PanelOf(button);
    const PanelLayout* l = Layout(panel);
    if (!l) return result;
    if (button == ObjectIn(panel, l->sel)) {
        if (l->start == 1) ABLD_SelectFiles(panel, l->input, "Select TermPress CPY Files...", "*.cpy", 1);
        else if (l->start == 2) ABLD_SelectFiles(panel, l->input, "Select Dtl Files...", "*.dtl", 1);
        else if (l->start == 3) ABLD_SelectFiles(panel, l->input, "Select Map Files...", "*.map", 1);
        else ABLD_SelectFiles(panel, l->input, "Select Asd Files...", "*.asd", 1);
    } else if (button == ObjectIn(panel, l->act)) {
        ABLD_SelectFile(panel, l->action, "Select Action Line File...", "*.cpy");
    } else if (button == ObjectIn(panel, l->run)) {
        if (l->start == 1) ABLD_RunCopybooks(panel, button);
        else ABLD_RunChain(panel);
    }
    return result;
}

}  // namespace abld
