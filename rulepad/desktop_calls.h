// The desktop services the designer's start-up and menus call: help, product information, the
// toolbar and the Find Code toolbar.
#pragma once

#include "dkl/shell/chelp.h"
#include "dkl/datawin/lkup.h"
#include "wkres/appwin/hltbr.h"
