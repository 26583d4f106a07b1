// Everything the utility toolkit offers, for callers that use several of its families.
#pragma once

#include "utilbox/elog.h"
#include "utilbox/hllst.h"
#include "utilbox/mlb.h"
#include "utilbox/mslog.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
