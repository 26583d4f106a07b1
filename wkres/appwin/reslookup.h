// The candidate modules of the resource lookup by module suffix (for the lookup's callers and
// tests).
#pragma once

#include <string>
#include <vector>

namespace wkres {

// The modules to try, in order: the custom module (only when the ModuleSuffix holds no blank and
// the custom name differs from the plain module), the suffixed module, the plain module. With no
// application involved, the plain module three times. False for an unknown application name.
bool CandidateModules(void* window, const char* name, const char* module, std::vector<std::string>* out);

}  // namespace wkres
