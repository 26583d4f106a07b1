// The window, widget and specification classes every desktop program registers with the kit at
// start, in the one order they are registered.
#pragma once

namespace dkl {

// Registers the classes that are built; called once, after WKRES_Init.
void InstallDesktopClasses();

}  // namespace dkl
