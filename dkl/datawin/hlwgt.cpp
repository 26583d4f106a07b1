// Per-widget data records in the kit's client slot and the document default fields: one INI file
// per document type ("<type>DFT"), section = the type, variable = "<component>.<field>".
#include <cstdio>
#include <cstring>
#include <string>

#include "dkl/datawin/hlwgt.h"
#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"
#include "utilbox/parse.h"
#include "wkres/crosscalls.h"

namespace {

constexpr int kDocTypeOffset = 17;
constexpr int kDocTypeLength = 4;
constexpr size_t kMaxVariable = 31;

DKLData* S_Record(void* object) { return object ? static_cast<DKLData*>(RES_GetClient(object)) : nullptr; }

// The component identifier of the widget's parent panel, "" when the panel is not bound.
std::string S_ComponentId(void* widget) {
    void* panel = RES_GetParent(widget);
    auto* rec = panel ? static_cast<DocPanelRec*>(RES_GetClient(panel)) : nullptr;
    if (!rec || !rec->component) return "";
    const char* id = DtiGetComponentId(static_cast<DTICOMP>(rec->component));
    return id ? id : "";
}

// File, section and variable of a widget's field; false when the widget has no bound component
// or its window no document (nothing is saved or loaded then).
bool S_DefaultPlace(void* widget, const char* field, std::string* file, std::string* section, std::string* variable) {
    std::string component = S_ComponentId(widget);
    if (component.empty() || !field) return false;
    DTIDOC doc = DWIN_GetDoc(VOBJ_GetWindow(widget));
    const char* key = doc ? DtiGetDocumentKey(doc) : nullptr;
    if (!key) return false;
    char type[kDocTypeLength + 1];
    STR_NCopy(type, key + kDocTypeOffset, kDocTypeLength);
    if (!*type) return false;
    *section = type;
    *file = std::string(type) + "DFT";
    *variable = (component + "." + field).substr(0, kMaxVariable);
    return true;
}

}  // namespace

void* HLWGT_InitDKLDataSized(void* object, unsigned bytes) {
    if (bytes < sizeof(DKLData)) bytes = sizeof(DKLData);
    void* record = PTR_New(bytes);
    std::memset(record, 0, bytes);
    RES_SetClient(object, record);
    return record;
}

void HLWGT_InitDKLData(void* object) { HLWGT_InitDKLDataSized(object, sizeof(DKLData)); }

void HLWGT_TerminateDKLData(void* object) {
    if (!object) return;
    PTR_Dispose(RES_GetClient(object));
    RES_SetClient(object, nullptr);
}

void HLWGT_SetLogicalAppName(void* object, const char* name) {
    if (DKLData* r = S_Record(object)) r->logicalAppName = name;
}

const char* HLWGT_GetLogicalAppName(void* object) {
    DKLData* r = S_Record(object);
    return r ? r->logicalAppName : nullptr;
}

void HLWGT_SetUserClientData(void* object, void* data) {
    if (DKLData* r = S_Record(object)) r->userClientData = data;
}

void* HLWGT_GetUserClientData(void* object) {
    DKLData* r = S_Record(object);
    return r ? r->userClientData : nullptr;
}

int HLWGT_DocSaveDefaultField(void* widget, const char* field, const char* value) {
    std::string file, section, variable;
    if (!S_DefaultPlace(widget, field, &file, &section, &variable)) return 1;
    // The reader skips a value's leading blanks and one quote at each end: a value that starts or
    // ends with either is written between quotes, so it reads back as it was.
    std::string text = value ? value : "";
    if (!text.empty() && (std::strchr(" \t\"", text.front()) || std::strchr(" \t\"", text.back()))) text = "\"" + text + "\"";
    return ParseWriteValueNoFail(file.c_str(), section.c_str(), variable.c_str(), text.c_str(), nullptr);
}

int HLWGT_DocLoadDefaultField(void* widget, const char* field, char* value) {
    std::string file, section, variable;
    if (!S_DefaultPlace(widget, field, &file, &section, &variable)) return 1;
    return ParseGetVarValue(file.c_str(), section.c_str(), variable.c_str(), value, nullptr);
}

int HLWGT_KeyFieldLevelHelp() { return 0; }
