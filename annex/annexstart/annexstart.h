// The start routine of the attachments programs (the server program annexd and the console
// annexdesk): it prepares error handling, the environment and the desktop's window classes, runs
// the program's own main and returns what that main returned.
#pragma once

// The program's main, defined once by each program that links the start routine.
int ANNEXD_ProgramMain(int argc, char** argv);

int ANNEXD_StartProgram(int argc, char** argv);
