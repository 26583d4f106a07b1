// The retrieval level that the criteria of the Rules Definition window ask the host for.
#include "rulepad/rulepad.h"

namespace rulepad {

namespace {
bool Given(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }
}  // namespace

int RetrievalLevel(const Criteria& c) {
    bool categoryAndType = Given(c.category) && Given(c.type);
    if (categoryAndType && Given(c.organization)) return 1;
    if (categoryAndType && Given(c.agency)) return 2;
    if (categoryAndType) return 3;
    return 4;
}

}  // namespace rulepad
