// panelforge: the resource editor. Arguments name resource library files to open; the editing is
// done in the kit's editor with the suite's classes and their attribute pages.
#include "panelforge/panelforge.h"

int main(int argc, char** argv) { return PF_Start(argc, argv); }
