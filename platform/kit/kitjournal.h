// Where the kit's journal goes besides its file (HL_KIT_JOURNAL): its lines are also kept in memory
// for readers in the process (kit::Journal), by default and again after kit::Reset. A program that
// only writes the file turns the copy off: a desktop open all day would keep every line of its day.
#pragma once

namespace kit {

void KeepJournal(bool keep);

}  // namespace kit
