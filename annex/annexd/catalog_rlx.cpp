// The catalog read's workflow calls bound to the transaction interface RLX: the session handed
// to S_GetAppDBList is the application's QUOR session, and every call goes to the host.
#include "annex/annexd/catalog.h"
#include "platform/rlx/rlx.h"

namespace annexd {
namespace rlx_catalog {
namespace {

// Passes each workflow call of the catalog read to its RLX function, turning untyped pointers into
// RLX handle types. The casts check nothing, so the session must be a QUORSESSION, and instances
// and rows must come from this same table. Results go back unchanged, and S_GetAppDBList decides
// what counts as a failure.
void* S_CreateInstance(void* session, ElogRecord* rec) {
    return WftiCreateInstance(static_cast<QUORSESSION>(session), rec);
}
int S_CreateInfo(void* instance, const char* component, int records, ElogRecord* rec) {
    return WftiCreateInfo(static_cast<WFTIINSTANCE>(instance), component, records, rec);
}
int S_SetHeaderField(void* instance, const char* field, const char* text, ElogRecord* rec) {
    return WftiSetHeaderField(static_cast<WFTIINSTANCE>(instance), field, text, rec);
}
int S_GetWFData(void* instance, int dataCode, int rows, const char* action, const char* key1, const char* key2,
                ElogRecord* rec) {
    return WftiGetWFData(static_cast<WFTIINSTANCE>(instance), dataCode, rows, action, key1, key2, rec);
}
void* S_GetWFInfoStruct(void* instance) { return WftiGetWFInfoStruct(static_cast<WFTIINSTANCE>(instance)); }
int S_GetNumRecs(void* instance, ElogRecord* rec) { return WftiGetNumRecs(static_cast<WFTIINSTANCE>(instance), rec); }
int S_GetMiscField(void* rows, const char* field, char* buffer, int unused, int row, int selector, ElogRecord* rec) {
    return WftiGetMiscField(static_cast<WFTIROWS>(rows), field, buffer, unused, row, selector, rec);
}
int S_TerminateInstance(void* instance) {
    // RLX takes the handle's address, so it gets a local copy; the caller's own pointer is not
    // changed and must not be used after this call.
    auto handle = static_cast<WFTIINSTANCE>(instance);
    return WftiTerminateInstance(&handle);
}

// Filled by position, so the order must follow the members of CatalogHost.
const CatalogHost kRlxHost = {S_CreateInstance, S_CreateInfo, S_SetHeaderField, S_GetWFData,
                              S_GetWFInfoStruct, S_GetNumRecs, S_GetMiscField, S_TerminateInstance};

}  // namespace
}  // namespace rlx_catalog

const CatalogHost* RlxCatalogHost() { return &rlx_catalog::kRlxHost; }

}  // namespace annexd
