// The document build window: builds a document's header and detail definitions into scripts
// and has them assembled into the document's resource script.
#include <string>

#include "formsmith/program/fsprogram.h"
#include "platform/kit/kitfile.h"

std::string DRCB_DocCodeFromName(const char* name) {
    FP_List* found = FP_FindFiles((std::string(FSELW_GetCurDir()) + "$UTLTMP$/*.ASD").c_str());
    int count = FP_Count(found);
    FP_FreeList(found);
    std::string code = name ? name : "";
    if (count > 3 || code.size() < 4) return "";
    code.resize(code.size() - 4);
    if (code.size() > 4) code.resize(code.size() - 4);
    return code;
}

void DRCB_OpenWindow(const char*) { FP_Info("not built yet: document build window"); }
