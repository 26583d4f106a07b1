// Temporary definitions of the action page's calls that the rule page's lists and the subject and
// text fields use; each fails through the kit's error frame with "not built yet: <name>", so no
// caller takes it for success. They go when the action page is built.
#include "rulepad/act_calls.h"

namespace {
[[noreturn]] void S_NotBuilt(const char* name) { ERR_Fatal("not built yet: %s", name); }
}  // namespace

// ---- Action page (record accessors, fields, accept) ----------------------------------------------
WFTINODE ACT_GetAction(void*) { S_NotBuilt("ACT_GetAction"); }
void ACT_SetAction(void*, WFTINODE) { S_NotBuilt("ACT_SetAction"); }
WFTINODE ACT_GetRule(void*) { S_NotBuilt("ACT_GetRule"); }
HlLstElt* ACT_GetActionElt(void*) { S_NotBuilt("ACT_GetActionElt"); }
void ACT_SetActionElt(void*, HlLstElt*) { S_NotBuilt("ACT_SetActionElt"); }
int ACT_GetChanged(void*) { S_NotBuilt("ACT_GetChanged"); }
void ACT_SetChanged(void*, int) { S_NotBuilt("ACT_SetChanged"); }
void* ACT_GetVariablesMenu(void*) { S_NotBuilt("ACT_GetVariablesMenu"); }
void ACT_NotifyActionFields(void*, int, void*) { S_NotBuilt("ACT_NotifyActionFields"); }
void ACT_UpdateActionButtons(void*) { S_NotBuilt("ACT_UpdateActionButtons"); }
int ACT_AcceptActionPage(void*) { S_NotBuilt("ACT_AcceptActionPage"); }
int ACT_IsNewAction(WFTINODE) { S_NotBuilt("ACT_IsNewAction"); }
char* ACT_GetDestStage(void*) { S_NotBuilt("ACT_GetDestStage"); }
char* ACT_GetDestProcess(void*) { S_NotBuilt("ACT_GetDestProcess"); }
