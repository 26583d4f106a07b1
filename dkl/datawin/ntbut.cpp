// Buttons bound to tables and documents: the class procedures installed while a window loads,
// check buttons bound to a host field (table header, table line or document line), radio buttons
// whose group carries the field, and what every button shares (field help, focus report).
#include <cstring>
#include <string>

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

namespace {

using dkl_bits::RequestOf;

using dkl_bits::ScriptEndsPress;

using dkl_bits::InfoAlert;

// These numbers are compared with what BUT_GetKind returns, so they must stay equal to its values.
enum { KIND_PUSH = 0, KIND_CHECK = 1, KIND_RADIO = 2 };
// Tells S_Read and S_Write where the bound field lives: in the header of the window's table view,
// in one of its lines picked by row number, or in the document line found from the button's
// parents.
enum class Place { Header, Line, Doc };

// The cast holds only for buttons set up by NTBUT_CheckInitDKLData; push and radio buttons carry
// other client records. Callers test the result for null before they use a field.
CheckButtonRec* S_Check(void* button) { return static_cast<CheckButtonRec*>(RES_GetClient(button)); }

char* S_Dup(const std::string& text) { return STR_Dup(text.c_str(), -1); }

// The row of the panel-list row that holds a table-line button, from 1.
int S_LineNumber(void* button) {
    const char* row = RES_GetAttr(button, "Row");
    long n = 0;
    // A missing, empty, unreadable or non-positive "Row" falls back to row 1, so "7" gives 7 while
    // "0" and "abc" both give 1.
    return row && *row && STR_ScanLong(row, &n) && n > 0 ? static_cast<int>(n) : 1;
}

// True only when the field was really read: the getters report success with 0, and a document
// button without a parent line counts as not read. The button must already have its record.
bool S_Read(void* button, Place place, char* value, ElogRecord* rec) {
    CheckButtonRec* r = S_Check(button);
    switch (place) {
    case Place::Header:
        return GtiGetHeaderField(TWIN_GetTableView(VOBJ_GetWindow(button)), r->fieldName, value, rec) == 0;
    case Place::Line:
        return GtiGetLineField(TWIN_GetTableView(VOBJ_GetWindow(button)), r->fieldName, S_LineNumber(button), value,
                               rec) == 0;
    case Place::Doc: {
        DTILINE line = NPANL_ParentLine(button);
        return line && DtiGetField(line, r->fieldName, value, rec) == 0;
    }
    }
    return false;
}

void S_Write(void* button, Place place, const char* value, ElogRecord* rec) {
    CheckButtonRec* r = S_Check(button);
    switch (place) {
    case Place::Header:
        GtiSetHeaderField(TWIN_GetTableView(VOBJ_GetWindow(button)), r->fieldName, value, rec);
        break;
    case Place::Line:
        GtiSetLineField(TWIN_GetTableView(VOBJ_GetWindow(button)), r->fieldName, S_LineNumber(button), value, rec);
        break;
    case Place::Doc:
        // Without a parent line there is nothing to store into, and the write is skipped silently.
        if (DTILINE line = NPANL_ParentLine(button)) DtiSetField(line, r->fieldName, value, rec);
        break;
    }
}

// Runs one field access inside an error-log frame. A return inside the body leaves only the body,
// and a failure merely sets a flag, so the alert comes up after ElogCatch has finished.
template <typename Body>
void S_FieldStep(const char* function, const char* doing, Body&& body) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "ntbut", function, "dkl", doing);
    bool failed = false;
    ElogCatch(&rec, [&] { body(&rec); return 0; }, [&] { failed = true; });
    if (failed) InfoAlert(doing);
}

// A request is for this button only while its count is 1 and its field has the button's field
// name. Whoever answers sets the count to 0, so another button bound to the same field no longer
// matches that message.
bool S_RequestNamesButton(FieldValueMsg* msg, CheckButtonRec* r) {
    return msg && msg->records && msg->count == 1 && STR_Equal(FLDSP_GetFieldName(msg->records->fieldSpec), r->fieldName);
}

void S_CheckShow(void* button, Place place) {
    CheckButtonRec* r = S_Check(button);
    if (!r) return;
    S_FieldStep("NTBUT_CheckGetFieldData", "getting a header field's value", [&](ElogRecord* rec) {
        FieldValueMsg* msg = RequestOf(button);
        // With a request pending, the value goes into the message and the button's own state is
        // left as it is.
        if (msg && msg->records) {
            if (!S_RequestNamesButton(msg, r)) return;
            S_Read(button, place, msg->records->value, rec);
            msg->count = 0;
            return;
        }
        char value[FIELD_VALUE_SIZE] = "";
        if (!S_Read(button, place, value, rec)) return;
        // Trailing blanks are cut before comparing, so a padded "Y  " still matches an on value of
        // "Y".
        std::string v = value;
        while (!v.empty() && v.back() == ' ') v.pop_back();
        if (STR_CompareNoCase(v.c_str(), r->onValue) == 0) {
            BUT_SetOn(button);
            return;
        }
        BUT_SetOff(button);
        // A value that is neither on nor off is normalised: with "Y" and "N", a blank field turns
        // the button off and event 10000 makes S_CheckSet store "N". A field that already holds
        // the off value is not written again.
        if (STR_CompareNoCase(v.c_str(), r->offValue) != 0) RES_NotifyData(button, 10000, nullptr);
    });
}

// Works in two directions: a pending request supplies the value and the button follows it,
// otherwise the button's state supplies the value.
void S_CheckSet(void* button, Place place) {
    CheckButtonRec* r = S_Check(button);
    if (!r) return;
    const char* doing = place == Place::Doc ? "setting a document check box field's value" : "setting a header field's value";
    S_FieldStep("NTBUT_CheckSetFieldData", doing, [&](ElogRecord* rec) {
        FieldValueMsg* msg = RequestOf(button);
        if (msg && msg->records) {
            if (!S_RequestNamesButton(msg, r)) return;
            S_Write(button, place, msg->records->value, rec);
            msg->count = 0;
            // The field gets the requested text unchanged, but the button knows two states only:
            // everything except the on value, compared without case, shows as off.
            if (STR_CompareNoCase(msg->records->value, r->onValue) == 0) BUT_SetOn(button);
            else BUT_SetOff(button);
            return;
        }
        S_Write(button, place, BUT_IsOn(button) ? r->onValue : r->offValue, rec);
    });
}

// Handles the events that depend on where the field lives and passes the rest to the caller's
// fallback procedure.
int S_CheckCommon(void* button, int event, Place place, NfyProc other) {
    switch (event) {
    case 0:
        BUT_DefNfy(button, event);
        NTBUT_CheckInitDKLData(button);
        return 0;
    case 1:
        NTBUT_CheckTerminateDKLData(button);
        // Goes straight to BUT_DefNfy, because NTBUT_DefNfy would terminate the record a second
        // time on event 1.
        return BUT_DefNfy(button, event);
    case 150:
        if (ScriptEndsPress(button)) return 0;
        // The default handling of the press comes first, since event 10000 then stores whatever
        // BUT_IsOn reports.
        BUT_DefNfy(button, 150);
        RES_NotifyData(button, 10000, nullptr);
        return 0;
    case 10000:
        S_CheckSet(button, place);
        return 0;
    case 10001:
        S_CheckShow(button, place);
        return 0;
    default:
        return other(button, event);
    }
}

void S_SetTableCursor(void* button) {
    void* window = VOBJ_GetWindow(button);
    {
        if (TWIN_GetTableView(window)) TWIN_SetCursorPos(window, 3);
    }
}

// The group carries the field, so a press ends with event 10000 to the group rather than to the
// button. Its sibling buttons are redrawn before the default handling of the press.
int S_RadioPress(void* button) {
    if (ScriptEndsPress(button)) return 0;
    void* group = RES_GetParent(button);
    for (int i = 0; group && i < RES_GetChildCount(group); ++i) {
        void* b = RES_GetChild(group, i);
        if (CLASS_IsSubclass(RES_GetClass(b), BUT_ClassB())) VOBJ_Redraw(b, 0);
    }
    BUT_DefNfy(button, 150);
    if (group) RES_NotifyData(group, 10000, nullptr);
    return 0;
}

// Runs once per button on event 0. Afterwards check and radio buttons answer to their own
// procedure, so the class procedure sees their later events only when that one passes them on.
int S_ClassCreate(void* button, NfyProc checkProc, NfyProc groupProc, NfyProc radioProc, bool pushes) {
    BUT_DefNfy(button, 0);
    switch (BUT_GetKind(button)) {
    case KIND_PUSH:
        // Table lines pass false for pushes, so their push buttons get no record here.
        if (pushes) NTBUT_PushInitDKLData(button);
        break;
    case KIND_CHECK:
        NTBUT_CheckInitDKLData(button);
        RES_SetNfy(button, checkProc);
        break;
    case KIND_RADIO:
        HLWGT_InitDKLData(button);
        // Each radio button of a group installs the same group procedure again, so it doesn't
        // matter which one is created first.
        if (void* group = RES_GetParent(button)) RES_SetNfy(group, groupProc);
        RES_SetNfy(button, radioProc);
        break;
    }
    return 0;
}

}  // namespace

// ---- Records -----------------------------------------------------------------------------------

void NTBUT_CheckInitDKLData(void* button) {
    auto* r = static_cast<CheckButtonRec*>(HLWGT_InitDKLDataSized(button, sizeof(CheckButtonRec)));
    std::string name = RES_GetName(button);
    // For "9A9B9STATUS" the loop yields "A", "B" and "STATUS". The field name is the rest of the
    // text and may itself contain a 9, whereas the on and off values cannot. "9A9B" leaves the
    // field name empty.
    if (!name.empty() && name[0] == '9') {
        // 9<on>9<off>9<field>; parts missing at the end are empty.
        std::string parts[3];
        size_t at = 1;
        for (int i = 0; i < 3; ++i) {
            size_t next = i < 2 ? name.find('9', at) : std::string::npos;
            parts[i] = name.substr(at, next == std::string::npos ? std::string::npos : next - at);
            if (next == std::string::npos) break;
            at = next + 1;
        }
        r->onValue = S_Dup(parts[0]);
        r->offValue = S_Dup(parts[1]);
        r->fieldName = S_Dup(parts[2]);
    } else {
        // A name without the leading 9 is the field name itself, with "Y" and "N" as its values.
        r->fieldName = S_Dup(name);
        r->onValue = S_Dup("Y");
        r->offValue = S_Dup("N");
    }
}

// The three strings are owned by the record, so they must be freed while it is still attached to
// the button.
void NTBUT_CheckTerminateDKLData(void* button) {
    if (CheckButtonRec* r = S_Check(button)) {
        PTR_Dispose(r->fieldName);
        PTR_Dispose(r->onValue);
        PTR_Dispose(r->offValue);
    }
    HLWGT_TerminateDKLData(button);
}

// ---- Shared and class procedures ---------------------------------------------------------------

int NTBUT_DefNfy(void* button, int event) {
    switch (event) {
    case 1:
        HLWGT_TerminateDKLData(button);
        return BUT_DefNfy(button, event);
    case 106:
        if (BUT_GetKind(button) != KIND_PUSH && VOBJ_HasFocus(button)) {
            bool help = false;
            help = CHELP_MatchHelpKey(VOBJ_GetWindow(button)) != 0;
            if (help) {
                // The key is consumed before help opens, because BUT_DefNfy still receives this
                // event afterwards.
                VOBJ_ConsumeKey(button);
                CHELP_QueryFieldHelp(button);
            }
        }
        return BUT_DefNfy(button, event);
    case 116:
        // Push buttons drop this event altogether, so they never become the reported focus field.
        if (BUT_GetKind(button) == KIND_PUSH) return 0;
        BUT_DefNfy(button, event);
        WMGR_SetFocusField(button);
        return 0;
    default:
        return BUT_DefNfy(button, event);
    }
}

int NTBUT_TableDefNfy(void* button, int event) {
    if (event == 0) return S_ClassCreate(button, NTBUT_CheckTableDefNfy, NPANL_RadioTableDefNfy, NTBUT_RadioTableDefNfy, true);
    return NTBUT_DefNfy(button, event);
}

int NTBUT_TableLineDefNfy(void* button, int event) {
    if (event == 0)
        return S_ClassCreate(button, NTBUT_CheckTableLineDefNfy, NPANL_RadioTableDefNfy, NTBUT_RadioTableDefNfy, false);
    return NTBUT_DefNfy(button, event);
}

int NTBUT_DocDefNfy(void* button, int event) {
    if (event == 0) return S_ClassCreate(button, NTBUT_CheckDocDefNfy, NPANL_RadioDocDefNfy, NTBUT_RadioDocDefNfy, true);
    if (event == 10035) {
        LKUP_ShowDocText(button);
        return 0;
    }
    return NTBUT_DefNfy(button, event);
}

// ---- Check buttons -----------------------------------------------------------------------------

int NTBUT_CheckTableDefNfy(void* button, int event) {
    if (event == 114) {
        // The default handling runs first, and the table cursor is moved after it;
        // S_SetTableCursor does nothing in a window without a table view.
        NTBUT_DefNfy(button, event);
        S_SetTableCursor(button);
        return 0;
    }
    return S_CheckCommon(button, event, Place::Header, NTBUT_TableDefNfy);
}

int NTBUT_CheckTableLineDefNfy(void* button, int event) {
    if (event == 114) return NTBUT_DefNfy(button, event);
    // The fallback is the header procedure, yet it never touches a header field: S_CheckCommon has
    // already taken events 0, 1, 150, 10000 and 10001 for the line, and 114 is caught above.
    return S_CheckCommon(button, event, Place::Line, NTBUT_CheckTableDefNfy);
}

int NTBUT_CheckDocDefNfy(void* button, int event) {
    CheckButtonRec* r = S_Check(button);
    switch (event) {
    case 114:
        return NTBUT_DocDefNfy(button, event);
    case 10043:
        // Saves the value that the button's present state stands for, not the text now in the
        // field.
        if (r) HLWGT_DocSaveDefaultField(button, r->fieldName, BUT_IsOn(button) ? r->onValue : r->offValue);
        return 0;
    case 10044: {
        if (!r) return 0;
        char value[FIELD_VALUE_SIZE] = "";
        HLWGT_DocLoadDefaultField(button, r->fieldName, value);
        // An empty result means no default, so the field and the button keep what they have.
        if (!*value) return 0;
        if (DTILINE line = NPANL_ParentLine(button)) DtiSetField(line, r->fieldName, value, nullptr);
        // Reading the field back brings the button in step with the value just stored.
        S_CheckShow(button, Place::Doc);
        return 0;
    }
    default:
        return S_CheckCommon(button, event, Place::Doc, NTBUT_DocDefNfy);
    }
}

// ---- Radio buttons -----------------------------------------------------------------------------

int NTBUT_RadioTableDefNfy(void* button, int event) {
    switch (event) {
    case 1:
        HLWGT_TerminateDKLData(button);
        return BUT_DefNfy(button, event);
    case 114:
        NTBUT_DefNfy(button, event);
        S_SetTableCursor(button);
        return 0;
    case 150:
        return S_RadioPress(button);
    default:
        return NTBUT_DefNfy(button, event);
    }
}

int NTBUT_RadioDocDefNfy(void* button, int event) {
    switch (event) {
    case 1:
        HLWGT_TerminateDKLData(button);
        return BUT_DefNfy(button, event);
    case 150:
        return S_RadioPress(button);
    case 10035:
        // The text belongs to the field, and that is carried by the group, so the parent is passed
        // instead of the button.
        LKUP_ShowDocText(RES_GetParent(button));
        return 0;
    default:
        return NTBUT_DocDefNfy(button, event);
    }
}
