// The heap a program holds, journaled when each window closes ("heap <bytes>") where the
// environment asks for it (HL_KIT_JOURNAL_HEAP=1): an all-day test of a program reads from it what
// the program keeps per window opened and closed, which the process's resident pages do not tell
// (an allocator keeps pages it has freed).
#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"
#include "platform/os/memory_use.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool HeapNoteWanted() {
    static const bool wanted = [] {
        const char* on = std::getenv("HL_KIT_JOURNAL_HEAP");
        return on && std::strcmp(on, "1") == 0;
    }();
    return wanted;
}

}  // namespace

namespace kitcore {

void JournalHeapIfAsked() {
    if (HeapNoteWanted()) kit::JournalLine("heap " + std::to_string(memory_use::HeapInUse()));
}

}  // namespace kitcore
