// The desktop services the designer's start-up and menus call (help, product information, the
// toolbar and the Find Code toolbar), each run as a step of the desktop's later layer.
#pragma once

#include "dkl/chelp.h"
#include "dkl/lkup.h"
#include "wkres/hltbr.h"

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
