// The workflow sign-on of one connected application: a workflow instance on its host session asks
// the host whether the user administers that application's workflow; the instance never outlives
// the check.
#include "rulepad/rulepad.h"

namespace rulepad {

int WorkflowSignon(QUORSESSION session, std::string* message) {
    if (message) message->clear();
    WFTIINSTANCE instance = WftiCreateInstance(session, nullptr);
    if (!instance) return 1;
    int answer = WftiWorkFlowSignon(instance, nullptr);
    if (answer > 0 && message && WftiGetNumMessages(instance, nullptr) > 0) {
        char text[RLX_MESSAGE_TEXT_SIZE] = "";
        if (WftiGetNthMessageText(instance, 0, text, nullptr) == 0) *message = text;
    }
    WftiTerminateInstance(&instance);
    return answer;
}

}  // namespace rulepad
