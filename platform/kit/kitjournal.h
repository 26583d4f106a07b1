// Where the kit's journal goes besides its file (HL_KIT_JOURNAL): a program's journal goes to its
// file only, since a program may run all day and would otherwise keep every line of its day. A
// test program keeps the lines in memory too, for its readers in the process (kit::Journal): its
// entry turns that on for the whole run (KeepJournalByDefault), and kit::Reset goes back to it.
// The stand-ins' own journals of what they would have shown (GATEIN, ROUTEVIEW) follow the same
// setting (KeepsJournal).
#pragma once

namespace kit {

// Turns the copy in memory on or off until the next kit::Reset.
void KeepJournal(bool keep);
// Turns it on or off for the process: now and after every kit::Reset.
void KeepJournalByDefault(bool keep);
bool KeepsJournal();

}  // namespace kit
