// OVERSEERMAIN: the dictionary administration tool.
#include "overseer/tool.h"

int main(int argc, char** argv) { return Overseer_Main(argc, argv); }
