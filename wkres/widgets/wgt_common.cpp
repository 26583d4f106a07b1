// What the text edits, combo boxes and check buttons add to the widget conventions (wgtconv.cpp):
// their focus masks, one-field requests, the document line of a widget, host steps under an error
// record, and the default-field events of document windows.
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/hlwgt.h"
#include "dkl/datawin/oicom.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/wgtconv.h"
#include "wkres/widgets/widgets.h"
#include "utilbox/elog.h"
#include "wkres/appwin/dwin.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"

namespace wgt {

void FocusBookkeeping(void* widget, bool withFour) {
    static const unsigned kWithFour[] = {4, 16, 32};
    WGT_FocusBookkeeping(widget, withFour ? kWithFour : kWithFour + 1, withFour ? 3 : 2);
}

void EditFocusBookkeeping(void* widget) {
    static const unsigned kMasks[] = {4, 16, 32, 0x100000};
    WGT_FocusBookkeeping(widget, kMasks, 4);
}

FieldValueMsg* RequestFor(void* widget) {
    FieldValueMsg* msg = WGT_GetFieldRequest(widget);
    return msg && msg->count == 1 && WGT_ServesRequest(widget, msg) ? msg : nullptr;
}

bool HasRequest(void* widget) { return WGT_GetFieldRequest(widget) != nullptr; }

DTILINE DocLine(void* widget) { return NPANL_ParentLine(widget); }

bool Step(const char* function, const char* module, const char* doing, void (*body)(void*, ElogRecord*), void* arg) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "wgt", function, module, doing);
    int failed = ElogCatch(&rec, [&] {
        body(arg, &rec);
        return 0;
    });
    if (failed) wkres::Alert(ALRTW_INFO, rec.text);
    return !failed;
}

void DefaultField(void* widget, int event, const char* ownValue, void (*show)(void*)) {
    const char* field = RES_GetName(widget);
    auto* rowEvent = static_cast<PnLstRowEvent*>(RES_GetNfyData(widget));
    DTILINE rowLine = rowEvent && rowEvent->desc && rowEvent->flag == 1 ? rowEvent->desc->line : nullptr;
    if (event == 10043) {
        std::string value = ownValue ? ownValue : "";
        if (rowLine) {
            char buffer[256] = "";
            DtiGetField(rowLine, field, buffer, nullptr);
            value = buffer;
            value.erase(value.find_last_not_of(' ') + 1);   // the host's padding; leading blanks are the value's
        }
        HLWGT_DocSaveDefaultField(widget, field, value.c_str());
        return;
    }
    char buffer[256] = "";
    HLWGT_DocLoadDefaultField(widget, field, buffer);
    if (!*buffer) return;
    DTILINE line = rowLine ? rowLine : DocLine(widget);
    if (!line) return;
    DtiSetField(line, field, buffer, nullptr);
    if (rowEvent) static_cast<RES_Part*>(widget)->nfyData = nullptr;   // the show that follows reads no request
    show(widget);
}

}  // namespace wgt
