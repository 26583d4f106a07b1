// The password window of the desktop.
#pragma once

#include <cstdint>

// Runs the password window modally; its modal result.
intptr_t PASSWD_LoadShow();
