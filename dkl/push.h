// Push buttons that act by their name: a related document, document text, charts and the
// demonstration window; and the services of other parts of the desktop they call.
#pragma once

#include "dkl/hlwgt.h"
#include "platform/kit/kit.h"
