// The host field a bound widget shows: the document line's field of the widget's name, or its
// table window's header field (internal to the widgets).
#pragma once

#include "dkl/shell/dkl.h"
#include "wkres/appwin/twin.h"
#include "wkres/widgets/widgets.h"

namespace wgt {

struct HeaderField {
    bool doc;        // the document line's field, else the table window's header field
    void* widget;
    int get(char* buffer, ElogRecord* rec) const {
        if (doc) {
            DTILINE line = DocLine(widget);
            return line ? DtiGetField(line, RES_GetName(widget), buffer, rec) : 1;
        }
        GTIVIEW view = TWIN_GetTableView(VOBJ_GetWindow(widget));
        return view ? GtiGetHeaderField(view, RES_GetName(widget), buffer, rec) : 1;
    }
    int set(const char* value, ElogRecord* rec) const {
        if (doc) {
            DTILINE line = DocLine(widget);
            return line ? DtiSetField(line, RES_GetName(widget), value, rec) : 1;
        }
        GTIVIEW view = TWIN_GetTableView(VOBJ_GetWindow(widget));
        return view ? GtiSetHeaderField(view, RES_GetName(widget), value, rec) : 1;
    }
};

}  // namespace wgt
