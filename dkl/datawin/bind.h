// Data-bound panels, panel lists, radio groups and buttons of table and document windows, and the
// data events they answer: 10000 stores a widget's value into its field, 10001 fetches a field's
// value (with a request) or fills the widget (without one).
#pragma once

#include <cstdint>

#include "dkl/datawin/hlwgt.h"
#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"

enum { FIELD_VALUE_SIZE = 260 };

// A field specification and a value text.
struct FieldValueRec {
    void* fieldSpec;
    char value[FIELD_VALUE_SIZE];
};
// The data of events 10000 and 10001: the count is 1 while the request is open; the widget that
// answers sets it to 0.
struct FieldValueMsg {
    FieldValueRec* records;
    int32_t count;
};
// The data of events 10027 and 10028.
struct CompLineMsg {
    DTICOMP component;
    DTILINE line;
};

// The field and component names a field specification names.
const char* FLDSP_GetFieldName(void* fieldSpec);
const char* FLDSP_GetComponentName(void* fieldSpec);

// ---- Panels, panel lists, radio groups ---------------------------------------------------------
int NPANL_DefNfy(void* panel, int event);
int NSPNL_DefNfy(void* list, int event);
int NPANL_DocDefNfy(void* panel, int event);
int NSPNL_DocDefNfy(void* list, int event);
int NSPNL_DocMainSPanlDefNfy(void* list, int event);
int NPANL_RadioTableDefNfy(void* group, int event);
int NPANL_RadioDocDefNfy(void* group, int event);
void NPANL_PartialPropagate(void* panel, int event);
// Gives a data event without data to every object inside the container once (panels reached pass
// nothing on again); document defaults reach one line of each panel list.
void NPANL_PropagateOnce(void* container, int event);
// Fits each grid list box of the panel's first child to that child, less the margins {x, y} and
// 12 units of width, never below the width and height of the minimum rectangle {x, y, w, h}.
void NPANL_ResizeLBoxInSPanl(void* panel, const int16_t margin[2], const int16_t minimum[4]);
void NPANL_AutoTab(void* panel);
void NPANL_InitDocDKLData(void* panel);
void NSPNL_InitDocDKLData(void* list);
void NSPNL_Init(void* list, int flag);
void NPANL_RadioGetTableFieldData(void* group);
void NPANL_RadioSetTableFieldData(void* group);
void NPANL_RadioGetDocFieldData(void* group);
void NPANL_RadioSetDocFieldData(void* group);
// The line of the document panel that holds the widget (its parent's record), or null.
DTILINE NPANL_ParentLine(void* widget);

// ---- Buttons -----------------------------------------------------------------------------------
struct CheckButtonRec {
    DKLData dkl;
    char* fieldName;
    char* onValue;
    char* offValue;
};

int NTBUT_DefNfy(void* button, int event);
int NTBUT_TableDefNfy(void* button, int event);
int NTBUT_TableLineDefNfy(void* button, int event);
int NTBUT_DocDefNfy(void* button, int event);
int NTBUT_CheckTableDefNfy(void* button, int event);
int NTBUT_CheckTableLineDefNfy(void* button, int event);
int NTBUT_CheckDocDefNfy(void* button, int event);
int NTBUT_RadioTableDefNfy(void* button, int event);
int NTBUT_RadioDocDefNfy(void* button, int event);
void NTBUT_CheckInitDKLData(void* button);
void NTBUT_CheckTerminateDKLData(void* button);
void NTBUT_PushInitDKLData(void* button);

// The record of a Details or AltView button: the DKLData words, the linked panel (child n of the
// button's grandparent for a name "Details<n>" / "AltView<n>"), whether that panel is the one
// shown, and the button's own procedure.
struct LinkedButtonRec {
    DKLData dkl;
    void* panel;
    int32_t shown;
    NfyProc proc;
};
int NTBUT_DetailsPushDocDefNfy(void* button, int event);
int NTBUT_AltViewPushDocDefNfy(void* button, int event);
int NTBUT_AltViewPushTableDefNfy(void* button, int event);
void NTBUT_PushSelectLinkedPanel(void* button);
