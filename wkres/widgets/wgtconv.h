// Conventions shared by the data-bound widgets (text edits, combo boxes, check buttons, document
// panels, the grid): which binding a widget gets from the class of its window, whether it serves
// a field request, the script hook, focus bookkeeping, the help key and the header focus of table
// windows.
#pragma once

#include "dkl/datawin/bind.h"
#include "utilbox/elog.h"

enum WgtBinding {
    WGT_BIND_NONE = 0,       // the class procedure alone handles the widget
    WGT_BIND_TABLE = 1,      // header fields of the table window's view
    WGT_BIND_DOCUMENT = 2,   // fields of the document line of the widget's parent panel
    WGT_BIND_FREEFORM = 3,   // header data fields of the free-form window's view
};

// The binding of a widget from its window's class: table window "TWin", document window "DWIN",
// free-form window "FWin" (or classes derived from them), tested in that order.
int WGT_GetBinding(void* widget);

// The field request carried by the widget's notification data, or null when the event came
// without one.
FieldValueMsg* WGT_GetFieldRequest(void* widget);
// 1 when the request is still pending and names the widget's field (its resource name, exactly).
int WGT_ServesRequest(void* widget, const FieldValueMsg* request);

// The script attached to the widget handled the event and the effective script mode (the
// desktop's local mode when set, which is then reset, else the global mode) is "SCRIPTONLY".
int WGT_ScriptEnds(void* widget, int event);

// The widget becomes the focused field and the main window's menu enabling is recomputed for
// each of the masks, in order (count masks).
void WGT_FocusBookkeeping(void* widget, const unsigned* masks, int count);

// Event 106 for a widget: 1 when the widget has no focus (nothing is to be done, not even the
// kit's default) or the key was the help key (consumed, field help opened).
int WGT_HandleHelpKey(void* widget);

// Event 114 of a widget with table binding: a header field has the focus (cursor position 3).
void WGT_TableHeaderFocus(void* widget);

// A widget function's host step, guarded as every such function is: a kit error frame labelled
// with the widget class's registered name ("CTEd", "ccbox", ...), an ElogRecord with the source,
// function label, module label and doing-what text for the body's RLX calls; when a call fails
// the record's text is shown in an information alert, the failure is raised silently and the
// frame catches it. 1 when the body ran to its end, 0 after a failure (the widget and the host
// stay as they were at the failing call).
void WGT_ShowHostFailure(const ElogRecord* rec);
template <class Body>
int WGT_HostStep(const char* className, const char* source, const char* function, const char* module,
                 const char* doing, Body&& body) {
    TryFrame frame(className);
    try {
        ElogRecord rec;
        ElogEnter(&rec, nullptr, source, function, module, doing);
        int rc = ElogCatch(&rec, [&] {
            body(&rec);
            return 0;
        }, [] {});
        if (rc != 0) {
            WGT_ShowHostFailure(&rec);
            ERR_FailSilent();
        }
        return 1;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return 0;
    }
}
