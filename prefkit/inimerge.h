// The merge of the base settings file with a user file into the file the editor edits, and the
// split of the edited file back into a user file that holds only what differs from the base. Both
// keep lines as they were written: the user file's comments, unknown lines and order survive.
#pragma once

#include <string>

#include "prefkit/initext.h"

namespace pk {

// The base file's lines in order, each base variable the user file also sets replaced by the
// user's line; the user's other variables of a base section follow that section's last variable;
// sections only the user file has follow whole, in its order.
std::string MergeIni(const IniDoc& base, const IniDoc& user);

// The new user file: the old user file line by line, each variable given its edited value, or
// left out when the editor removed it or set it back to the base file's value (unless the old
// user file held that very line); then the edited variables the old file lacked whose values
// differ from the base file's, in their section or in new sections at the end. Values are
// compared, not lines, so "a=1" and "a = 1" are the same. With an empty user document this
// strips the base values from the edited file. With the edited file as it was loaded, a variable
// whose edited value is still the loaded one is left as the user file has it now (kept, absent
// or changed meanwhile by someone else): a base value changed during the session is never
// pinned into the user file.
std::string SplitIni(const IniDoc& base, const IniDoc& edited, const IniDoc& user, const IniDoc* loaded = nullptr);

}  // namespace pk
