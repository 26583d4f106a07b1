// The launcher's entry point.
#include "rclaunch/rclaunch.h"

int main(int argc, char** argv) { return rclaunch::Run(argc, argv); }
