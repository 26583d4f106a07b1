// The password store stand-in (libpasskeep.so, the suite's "PASSKEEP"): a mail library hands it
// the user's password, and the mail client's password add-in takes it from there. The password
// lives only in this process's memory and is wiped when replaced or cleared.
#pragma once

extern "C" {

// Keeps a copy of the password (length bytes, at most 256, no NUL inside). 0 when accepted;
// 1 for a null or over-long password or a length that does not match.
int SetPwd(const char* password, int length);
// The add-in's side: copies the kept password into buffer (size bytes with the terminator).
// 0 when one is kept and fits; 1 otherwise (the buffer is then empty).
int GetPwd(char* buffer, int size);
// Wipes the kept password.
void PassKeepStandInClear(void);
// How many passwords SetPwd accepted since the last clear (for tests; never the password).
int PassKeepStandInCount(void);

}  // extern "C"
