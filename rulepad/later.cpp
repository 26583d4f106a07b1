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
void ACT_InstallMessageFields(void*) {
    rulepad::LaterStep("ACT_InstallMessageFields", [] { S_NotBuilt("ACT_InstallMessageFields"); });
}
void ACT_AddActionMessages(WFTINODE, HlLstElt*) {
    rulepad::LaterStep("WftiAddActionMsg", [] { S_NotBuilt("WftiAddActionMsg"); });
}
int DEST_RunStageProcessWin(void*, int) {
    rulepad::LaterStep("DEST_RunStageProcessWin", [] { S_NotBuilt("DEST_RunStageProcessWin"); });
    return 0;
}
