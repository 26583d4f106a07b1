// The resource-compiler launcher: copies FRL's environment array into its own environment and
// starts the resource compiler PANELCC with its own arguments, without waiting for it.
#pragma once

namespace rclaunch {

// 1 on success; -1 FRL does not load, -2 an entry is missing, -3 the environment was not applied.
int LoadEnvironment();
// 1 on success; 0 for a null array or when the environment refuses an entry.
int ApplyEnvironment(char** envArray);
// 1 when the compiler was started; -1 not found along PATH; -2 it could not be started.
int LaunchCompiler(int argc, char** argv);
// The start routine: the exit code (0 started, 1 not found or not started, 2 environment failed).
int Run(int argc, char** argv);

}  // namespace rclaunch
