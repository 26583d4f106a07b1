// Desktop services the designer calls that the desktop does not offer yet. Each has a temporary
// definition (later.cpp) that fails with "not built yet: <name>"; the start-up steps that call
// them are skipped through the desktop's later layer.
#pragma once

#include "dkl/chelp.h"
#include "wkres/hltbr.h"

void* LKUP_CreateFindCodeTBar(void* mainWin);

namespace wkres {
// Runs a step; a "not built yet" failure is reported on the diagnostic output with the step's name
// and skipped, any other failure passes on.
bool LaterLayerStep(const char* what, void (*step)(void* arg), void* arg);
}  // namespace wkres

namespace rulepad {
template <typename F>
bool LaterStep(const char* what, F&& f) {
    return wkres::LaterLayerStep(what, [](void* a) { (*static_cast<F*>(a))(); }, &f);
}
}  // namespace rulepad
