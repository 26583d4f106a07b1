// The range and value windows of the condition window: modal windows that give back a range
// block or a typed value only when the user ends them with OK.
#include <cctype>
#include <cstring>
#include <string>

#include "dkl/dkl.h"
#include "rulepad/rldef.h"
#include "rulepad/valid.h"

namespace {

void* S_Top(void* object) {
    while (object && RES_GetParent(object)) object = RES_GetParent(object);
    return object;
}

void* S_StatusField(void* window) {
    for (int i = 0; void* child = RES_GetChild(window, i); ++i)
        if (RES_GetName(child) && std::strcmp(RES_GetName(child), "StatusAreaTEd") == 0) return child;
    return nullptr;
}

// A message in the window's status field, or in an information alert when it has none.
void S_Message(void* window, const char* text) {
    if (void* status = S_StatusField(window)) {
        TED_SetText(status, text);
        EVT_Flush();
    } else {
        RP_Info(text);
    }
}

std::string S_Upper(const char* text) {
    std::string s = text ? text : "";
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool S_Blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

int S_RangeOKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    std::string from = S_Upper(TED_GetText(RES_GetChild(window, 0)));
    std::string to = S_Upper(TED_GetText(RES_GetChild(window, 1)));
    std::string problem = rulepad::RangeProblem(from, to);
    if (!problem.empty()) {
        S_Message(window, problem.c_str());
        return rc;
    }
    auto* block = static_cast<char*>(RES_GetClient(window));
    std::memset(block, 0, 62);
    std::strncpy(block, from.c_str(), 30);
    std::strncpy(block + 31, to.c_str(), 30);
    WIN_EndModal(window, 1);
    return rc;
}

int S_ValueOKNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return rc;
    void* window = S_Top(button);
    const char* text = TED_GetText(RES_GetChild(window, 0));
    if (!text || S_Blank(text)) {
        S_Message(window, "Invalid value specified");
        return rc;
    }
    WIN_EndModal(window, 1);
    return rc;
}

int S_CancelNfy(void* button, int event) {
    int rc = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_EndModal(S_Top(button), 0);
    return rc;
}

}  // namespace

int RANGE_Run(char* block) {
    void* window = WIN_Load("RANGE", "RANGEWIN");
    if (!window || !block) return 0;
    char copy[62];
    std::memcpy(copy, block, sizeof copy);
    copy[30] = copy[61] = '\0';
    RES_SetClient(window, copy);
    RES_SetNfy(RES_GetChild(window, 2), S_RangeOKNfy);
    RES_SetNfy(RES_GetChild(window, 3), S_CancelNfy);
    WIN_Init(window);
    if (!S_Blank(copy)) TED_SetText(RES_GetChild(window, 0), copy);
    if (!S_Blank(copy + 31)) TED_SetText(RES_GetChild(window, 1), copy + 31);
    int result = static_cast<int>(WIN_RunModal(window));
    RES_SetClient(window, nullptr);
    WIN_Close(window);
    if (result == 1) std::memcpy(block, copy, sizeof copy);
    return result;
}

int WVAL_Run(std::string* value) {
    void* window = WIN_Load("WVAL", "WVALWIN");
    if (!window || !value) return 0;
    RES_SetNfy(RES_GetChild(window, 1), S_ValueOKNfy);
    RES_SetNfy(RES_GetChild(window, 2), S_CancelNfy);
    WIN_Init(window);
    if (!S_Blank(*value)) TED_SetText(RES_GetChild(window, 0), value->c_str());
    int result = static_cast<int>(WIN_RunModal(window));
    if (result == 1) *value = TED_GetText(RES_GetChild(window, 0)) ? TED_GetText(RES_GetChild(window, 0)) : "";
    WIN_Close(window);
    return result;
}
