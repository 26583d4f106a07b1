// formsmith: the window builder program. It has no command-line options; everything happens in
// the windows of its resource library "Utils.Dat".
#include "formsmith/program/fsprogram.h"

int main() { return FS_Main(); }
