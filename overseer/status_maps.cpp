// The PCI reply status maps and the strict reading of decimal fields sent by the host.
#include "overseer/pci.h"

#include <cctype>

// Translates host statuses into numeric offsets, one function for each exchange, and reads the
// decimal fields. The handshake map compares two-character texts and gives 3493 for an unknown
// one, while the other two take integers and give 0. No state is shared between the functions.
int PciHandshakeStatusOffset(const std::string& status) {
    if (status == "00") return 2875;
    if (status == "01" || status == "15") return 0;
    if (status == "02") return 2846;
    if (status == "05") return 2792;
    if (status == "21") return 2935;
    if (status == "22") return 2334;
    return 3493;
}

int PciFirstDownloadStatusOffset(int status, long dataLen) {
    switch (status) {
    // Status 1 has an offset only when no data came with it.
    case 1: return dataLen == 0 ? 3198 : 0;
    case 3: return 3103;
    case 4: return 3150;
    case 5: return 2792;
    case 15: return 3275;
    case 21: return 2935;
    case 22: return 2334;
    default: return 0;
    }
}

int PciUploadStatusOffset(int status) {
    switch (status) {
    case 4: return 2609;
    case 5: return 1915;
    case 6: return 1937;
    case 8: return 1970;
    case 9: return 2060;
    case 10: return 2097;
    case 12: return 2135;
    case 13: return 2159;
    case 14: return 2186;
    case 16: return 2213;
    case 17: return 2241;
    case 18: return 2270;
    case 19: return 2299;
    case 20: return 2315;
    case 22: return 2334;
    case 23: return 3357;
    case 25: return 849;
    case 26: case 28: return 885;
    case 29: return 926;
    case 30: return 7465;
    case 31: case 32: return 7500;
    case 33: return 7538;
    case 34: return 7575;
    case 35: return 7611;
    default: return 0;
    }
}

// Strips outer blanks, so "  42 " gives 42. A blank field, an inner blank, a sign or more than
// 99999999 gives -1.
long PciDecimal(const std::string& field) {
    size_t b = field.find_first_not_of(' ');
    if (b == std::string::npos) return -1;
    size_t e = field.find_last_not_of(' ');
    long value = 0;
    for (size_t i = b; i <= e; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(field[i]))) return -1;
        value = value * 10 + (field[i] - '0');
        // Checked after each digit, so the value stays far below the limit of a 32-bit long.
        if (value > 99999999) return -1;
    }
    return value;
}
