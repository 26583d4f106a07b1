// Temporary definitions of calls whose owners are built beside the action page: each fails through
// the kit's error frame with "not built yet: <name>" (callers run them as later-layer steps, so a
// missing one is reported and skipped).
#include "platform/kit/kit.h"
#include "rulepad/act.h"
#include "rulepad/later.h"
#include "rulepad/rldef.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

// ---- The rule page's action list and the action's subject and text fields (to be dropped when
// ---- they land) --------------------------------------------------------------------------------
void RULE_CutRows(void*, void*) {
    rulepad::LaterStep("RULE_CutRows", [] { S_NotBuilt("RULE_CutRows"); });
}
void RULE_ClearClipboard(void*) {
    rulepad::LaterStep("RULE_ClearClipboard", [] { S_NotBuilt("RULE_ClearClipboard"); });
}
// The subject and text fields and their buttons: the program's own events are not handled yet,
// every other event goes to the kit's default.
int ACT_MessageFieldNfy(void* field, int event) {
    if (event < KEV_USER) return TED_DefNfy(field, event);
    rulepad::LaterStep("ACT_MessageFieldNfy", [] { S_NotBuilt("ACT_MessageFieldNfy"); });
    return 1;
}
int ACT_MessageButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    rulepad::LaterStep("ACT_MessageButtonNfy", [] { S_NotBuilt("ACT_MessageButtonNfy"); });
    return BUT_DefNfy(button, event);
}
int ACT_TemplateButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    rulepad::LaterStep("ACT_TemplateButtonNfy", [] { S_NotBuilt("ACT_TemplateButtonNfy"); });
    return BUT_DefNfy(button, event);
}
// The host stand-in's action messages.
int WftiAddActionMsg(WFTINODE, HlLstElt*, WFTINODE, int, ElogRecord*) {
    rulepad::LaterStep("WftiAddActionMsg", [] { S_NotBuilt("WftiAddActionMsg"); });
    return 1;
}
int DEST_RunStageProcessWin(void*, int) {
    rulepad::LaterStep("DEST_RunStageProcessWin", [] { S_NotBuilt("DEST_RunStageProcessWin"); });
    return 0;
}
