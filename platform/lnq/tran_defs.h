// The transaction definitions that LNQ and the dictionary host share: each a name and its
// fields in order, with their widths, laid out one after the other in the data area.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lnq {

struct FieldDef {
    const char* name;
    size_t offset;
    size_t width;
};

struct TranDef {
    std::string name;
    std::vector<FieldDef> fields;
    size_t size;
};

// "PCI": FUNCTION_CODE(2) QUOR_USER_ID(4) QUOR_PASSWORD(4) TABLE_CODE(4) TABLE_LEN(4) DATA_LEN(4)
// STATUS_CODE(2) HOST_TRAN_CODE(4) DATA_BUFFER(4000): 4028 characters.
// "SM##": MESSAGE_TEXT(79).   "ER##" (host failure): MESSAGE_TEXT(79).
const TranDef* FindTranDef(const std::string& name);
const FieldDef* FindField(const TranDef& def, const std::string& field);

constexpr size_t kPciSize = 4028;
constexpr size_t kPciDataWidth = 4000;

}  // namespace lnq
