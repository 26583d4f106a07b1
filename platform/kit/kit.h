// The GUI kit stand-in: every family in one include.
#pragma once

#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/kitmem.h"
#include "platform/kit/kitobj.h"
#include "platform/kit/kitres.h"
#include "platform/kit/kitwin.h"
#include "platform/kit/kitext.h"
#include "platform/kit/kitfile.h"
#include "platform/kit/kithandle.h"
#include "platform/kit/kittbar.h"
#include "platform/kit/kitredit.h"
