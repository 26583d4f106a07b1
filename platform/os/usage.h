// The answer every program gives to "--help": its usage on the standard output, then exit 0
// without starting anything.
#pragma once

namespace os {

// True when any argument after the program name is "--help" (or "-h"); the usage text has
// then been written to the standard output, and the caller returns 0 at once.
bool AnswerHelp(int argc, char** argv, const char* usage);

}  // namespace os
