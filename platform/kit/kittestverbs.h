// The kit's low-level script verbs (mouse, track, release, focus, notify) deliver events to an
// object without a person's keys or clicks. A script refuses them with an error line unless the
// program allowed them: only the kit's own test programs do (tests/kit_test_verbs.cpp).
#pragma once

namespace kit {

// Off by default; kit::Reset leaves it as it is.
void AllowKitTestVerbs(bool allow);

}  // namespace kit
