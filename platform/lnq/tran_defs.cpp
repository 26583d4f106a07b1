// The transaction definitions known to LNQ and the dictionary host.
#include "platform/lnq/tran_defs.h"

namespace lnq {
namespace {

// Builds the transaction layouts and looks them up by name. Each field starts where the previous
// one ended: in PCI, FUNCTION_CODE is at 0, QUOR_USER_ID at 2, QUOR_PASSWORD at 6, and DATA_BUFFER
// at 28, giving 4028 in all.
TranDef Make(const std::string& name, std::vector<std::pair<const char*, size_t>> fields) {
    TranDef def{name, {}, 0};
    for (auto& [field, width] : fields) {
        def.fields.push_back({field, def.size, width});
        def.size += width;
    }
    return def;
}

const std::vector<TranDef>& Defs() {
    // Built once on first use and never changed, so pointers to definitions and fields stay valid
    // and can be compared.
    static const std::vector<TranDef> defs = {
        Make("PCI", {{"FUNCTION_CODE", 2}, {"QUOR_USER_ID", 4}, {"QUOR_PASSWORD", 4}, {"TABLE_CODE", 4},
                     {"TABLE_LEN", 4}, {"DATA_LEN", 4}, {"STATUS_CODE", 2}, {"HOST_TRAN_CODE", 4},
                     {"DATA_BUFFER", kPciDataWidth}}),
        Make("SM##", {{"MESSAGE_TEXT", 79}}),
        Make("ER##", {{"MESSAGE_TEXT", 79}}),
    };
    return defs;
}

}  // namespace

const TranDef* FindTranDef(const std::string& name) {
    for (const TranDef& def : Defs())
        if (def.name == name) return &def;
    return nullptr;
}

const FieldDef* FindField(const TranDef& def, const std::string& field) {
    for (const FieldDef& f : def.fields)
        if (field == f.name) return &f;
    return nullptr;
}

}  // namespace lnq
