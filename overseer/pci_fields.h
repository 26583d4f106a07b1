// The fields of a PCI transaction's message read and set by name, the four-character padding of
// the handshake's names, and the closer of the transfer files: shared by the download and upload.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "overseer/pci.h"
#include "platform/lnq/lnq.h"

namespace pci_fields {

// The module whose messages the transaction layer raises.
inline constexpr const char* kModule = "QDCOM";

inline std::string Field(PciTransaction* pci, const char* name) { return LnqFieldText(pci->transaction, name); }

inline void SetField(PciTransaction* pci, const char* name, const std::string& value) {
    LnqSetField(pci->transaction, name, value.data(), value.size());
}

inline std::string Pad4(const std::string& text) {
    std::string s = text.substr(0, 4);
    s.resize(4, ' ');
    return s;
}

struct FileCloser {
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace pci_fields
