// PSTNOTES's mapping of Notes statuses (package and code) to the interface's status codes.
#include "pst/notes/notes_internal.h"

#include <initializer_list>

namespace pstnotes {

// Turns a Notes status into one of the interface's codes: the package bits choose the case and the
// full code decides within it, with 0 for success.
int PST_MapNotesStatus(NtStatus status) {
    // The top two bits are dropped, so 0x4107 and 0x107 both give 2.
    int code = status & 0x3FFF;
    if (code == 0) return 0;
    auto in = [code](std::initializer_list<int> codes) {
        for (int c : codes)
            if (c == code) return true;
        return false;
    };
    // Codes are compared with their package bits included: 0x261 falls under 0x200 and gives 16.
    switch (status & 0x3F00) {
        case 0x100:
            if (code >= 0x102 && code <= 0x106) return 14;
            return code == 0x107 ? 2 : 19;
        case 0x200: return in({0x239, 0x261, 0x2AD, 0x2C8}) ? 16 : 11;
        case 0x300: return in({0x307, 0x309, 0x30A, 0x30F, 0x312, 0x318, 0x319, 0x331}) ? 22 : 11;
        case 0x400: return in({0x414, 0x415}) ? 16 : 21;
        case 0x800: return in({0x803, 0x80C, 0x80D, 0x811, 0x813, 0x815}) ? 23 : 11;
        case 0x900:
        case 0x2000: return 18;
        case 0xA00: return 24;
        case 0x1100: return 25;
        case 0x1700: return 21;
        case 0x1900: return code == 0x1908 ? 10 : 21;
        default: return 11;
    }
}

}  // namespace pstnotes
