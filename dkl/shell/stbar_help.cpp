// Host help for a message of the status bar: a double click on the first message, or the
// window's help key there, opens the host's explanation of the message the cursor is on.
#include <cctype>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/datawin/hlp.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// The number of one or two digits at position i of the text, or 0 when there is no digit.
int S_NumberAt(const std::string& text, size_t i) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    int n = text[i] - '0';
    if (i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) n = n * 10 + (text[i + 1] - '0');
    return n;
}

bool S_ButtonEnabled(void* button) { return button && std::string(RES_GetAttr(button, "look")) == "enabled"; }

// Whether the event asks for help: a double click of the first button, or the window's help key
// (skipped while field help is not available).
bool S_AsksForHelp(void* field, int event) {
    if ((event == KEV_DOUBLE_CLICK || (event == KEV_MOUSE_DOWN && EVT_IsDoubleClick())) && EVT_GetButton() == 1) {
        VOBJ_ConsumeMouse(field);
        return true;
    }
    if (event != 106) return false;
    bool match = false;
    match = CHELP_MatchHelpKey(VOBJ_GetWindow(field)) != 0;
    if (match) VOBJ_ConsumeKey(field);
    return match;
}

}  // namespace

int STBAR_MessageNumberAt(const char* text, int position) {
    std::string t = text ? text : "";
    size_t at = position < 0 ? 0 : static_cast<size_t>(position);
    if (int n = S_NumberAt(t, at)) return n;
    size_t lineStart = t.rfind('\n', at == 0 ? 0 : at - 1);
    lineStart = lineStart == std::string::npos || at == 0 ? 0 : lineStart + 1;
    if (int n = S_NumberAt(t, lineStart)) return n;
    return 1;
}

int STBAR_Message1Help(void* field, int event) {
    if (!S_AsksForHelp(field, event)) return 0;
    void* button = RES_GetParent(field) ? RES_GetChild(RES_GetParent(field), 1) : nullptr;
    void* source = button ? RES_GetClient(button) : nullptr;
    auto* content = source ? static_cast<EBoxContent*>(CWIN_GetEBoxContent(source)) : nullptr;
    int messages = content ? ARR_Count(content) - 1 : 0;
    if (!S_ButtonEnabled(button) || messages < 1) return 1;
    int start = 0, end = 0;
    TED_GetSel(field, &start, &end);
    int n = STBAR_MessageNumberAt(TED_GetText(field), start);
    if (n < 1 || n > messages) return 1;
    auto* row = static_cast<EBoxRowContent*>(ARR_Get(content, n));
    HLP_ShowHostMsgHelp(WMGR_GetMainWin(), VSTR_GetStr(row->code));
    return 1;
}
