// The status bar of the main window ("STATUSBAR" panel): the first message with its highlight
// and error-box button, the second message (transaction id), the clock whose 30-second tick also
// checks the applications' time-out and sends the keep-alive, the date, and the in-box button.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/routeview/routeview.h"
#include "utilbox/elog.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"
#include "platform/os/utf8.h"

namespace {

// Runs the status bar by giving the children of its panel their own event procedures and offering
// the STBAR_ calls that write to them. Children are found by position: 0 first message, 1 box
// button, 2 second message, 3 clock, 4 date and, when present, 5 in-box button. STBAR_Init has to
// come first: it sets g_panel, through which S_BarPart reaches the children, and installs the
// procedures, which do their setup on KEV_CREATE. A message field keeps its colours in its client
// slot; the button's client slot holds the window whose error box it opens.
constexpr long kTickMs = 30000;

void* g_panel = nullptr;
time_t g_origin = 0;            // local time at kit time g_kitOrigin
int64_t g_kitOrigin = 0;
bool g_originSet = false;

// S_MsgFieldNfy makes this record on the field's KEV_CREATE and frees it on KEV_DESTROY. The
// record owns highlight; normal is only remembered and is not released.
struct MsgField {
    void* normal;      // background when created
    void* highlight;   // highlight colour resource
    int hold;
};

// Gives null before STBAR_Init and again once the panel is destroyed, so callers test the result.
void* S_BarPart(int i) { return g_panel ? RES_GetChild(g_panel, i) : nullptr; }
MsgField* S_FieldRecord(void* field) { return field ? static_cast<MsgField*>(RES_GetClient(field)) : nullptr; }

// Only spaces count as blank: "   " is blank, while a tab or a line break makes the text a real
// message.
bool S_BarBlank(const char* text) {
    if (!text) return true;
    for (const char* p = text; *p; ++p)
        if (*p != ' ') return false;
    return true;
}

// A field without a record, for example because its highlight colour could not be loaded, keeps
// the colour it has.
void S_SetLook(void* field, bool high) {
    MsgField* r = S_FieldRecord(field);
    if (r) VOBJ_SetBgColor(field, high ? r->highlight : r->normal);
}

// STBAR_Message1Help reads the "look" attribute to decide whether help may open, so it is set even
// when no colour resource is found.
void S_ButtonLook(bool enabled) {
    void* button = S_BarPart(1);
    if (!button) return;
    void* colour = enabled ? RES_Get("TBut", "DefFgColor") : RES_Get("APPLCOLR", "AltviewFg");
    if (colour) VOBJ_SetFgColor(button, colour);
    RES_SetAttr(button, "look", enabled ? "enabled" : "disabled");
}

struct tm S_LocalNow() {
    time_t now = STBAR_GetClockTime();
    struct tm t {};
    localtime_r(&now, &t);
    return t;
}

void S_ShowDate() {
    void* date = S_BarPart(4);
    if (!date) return;
    struct tm t = S_LocalNow();
    TED_SetTextF(date, "%02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, t.tm_year % 100);
}

void S_ShowTime(void* clock) {
    struct tm t = S_LocalNow();
    const char* current = TED_GetText(clock);
    // The old text has to be read before it is overwritten below: hour 0 after a clock showing
    // "11:59 PM" means midnight has passed, so the date is written anew. At noon the hour is 12,
    // and the date is left alone.
    if (t.tm_hour == 0 && current && std::strncmp(current, "11", 2) == 0) S_ShowDate();
    // Hours 0 and 12 both show as 12, and 13 shows as 1, so 00:05 becomes "12:05 AM" and 13:05
    // becomes "1:05 PM".
    int hour = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    TED_SetTextF(clock, "%d:%02d %s", hour, t.tm_min, t.tm_hour < 12 ? "AM" : "PM");
}

int S_MsgFieldNfy(void* field, int event, bool first) {
    if (event == KEV_CREATE) {
        int rc = TED_DefNfy(field, event);
        // An own copy of the colour, released with the field.
        void* high = first ? RES_Load("Main", "MsgHighLight") : RES_Load("APPLCOLR", "DataBg");
        // Without a highlight colour no record is made; the field still shows text but cannot be
        // highlighted or keep a hold flag.
        if (high) RES_SetClient(field, new MsgField{VOBJ_GetBgColor(field), high, 0});
        return rc;
    }
    if (event == KEV_DESTROY) {
        MsgField* r = S_FieldRecord(field);
        // The slot is emptied before the default handling, so a lookup made during it finds no
        // record that is about to be deleted.
        RES_SetClient(field, nullptr);
        int rc = TED_DefNfy(field, event);
        if (r) {
            // The normal colour goes back before the highlight is released, so the field does not
            // end up pointing at a released colour.
            VOBJ_SetBgColor(field, r->normal);
            RES_Release(r->highlight);
            delete r;
        }
        return rc;
    }
    return TED_DefNfy(field, event);
}

int S_Message1Nfy(void* field, int event) {
    if (STBAR_Message1Help(field, event)) return 1;
    return S_MsgFieldNfy(field, event, true);
}

// The second message (a transaction window's "Tran ID") is written into that window's header at
// 210 (Enter, or the table window before an action) and at 128 (a change reported as the field is
// left), so once per change: a focus merely leaving the field stores nothing, else the message
// cleared at Enter would be stored over the id as the person clicks away.
int S_Message2Nfy(void* field, int event) {
    if (event != KEV_VALUE_ENTERED && event != 210) return S_MsgFieldNfy(field, event, false);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "stbar", "S_MessageTEd2Nfy", "dkl", "setting a header fields's value");
    void* last = CWIN_GetLastActiveWin(WMGR_GetMainWin());
    // Only a transaction window of type 1004 or 1005 with a table view takes the id; for other
    // windows the message is just cleared below.
    if (last && TWIN_IsTWin(last) && (TWIN_GetType(last) == 1004 || TWIN_GetType(last) == 1005) && TWIN_GetTableView(last)) {
        std::string text = TED_GetText(field) ? TED_GetText(field) : "";
        size_t digit = text.substr(0, 256).find_first_of("0123456789");
        // The label before the number is dropped: "Tran ID 4711" stores "4711". With no digit in
        // the first 256 bytes an empty value is stored.
        std::string value = digit == std::string::npos ? "" : text.substr(digit);
        int rc = ElogCatch(&rec, [&] { return GtiSetHeaderField(TWIN_GetTableView(last), "XKM_TRANS_SYSTEM_ID", value.c_str(), &rec); },
                           [] {});
        if (rc != 0) {
            wkres::Alert(ALRTW_INFO, rec.text);
            ERR_FailSilent();
        }
    }
    // Cleared whether or not the header took the value; the text was copied above, so this does
    // not disturb it.
    STBAR_SetMessage2(nullptr);
    return S_MsgFieldNfy(field, event, false);
}

int S_BarButtonNfy(void* button, int event) {
    if (event == KEV_CREATE) {
        int rc = BUT_DefNfy(button, event);
        // This reaches the button through g_panel and not through the argument, so STBAR_Init must
        // have set the panel by now.
        S_ButtonLook(false);
        return rc;
    }
    if (event == KEV_PRESS) {
        // STBAR_SetSourceWin put this window here. With no source or no error box the press is
        // still taken, with nothing shown.
        void* source = RES_GetClient(button);
        void* ebox = source ? CWIN_GetEBoxWin(source) : nullptr;
        if (ebox) WIN_Show(ebox);
        return 1;
    }
    return BUT_DefNfy(button, event);
}

int S_ClockNfy(void* clock, int event) {
    if (event == KEV_CREATE) {
        int rc = TED_DefNfy(clock, event);
        S_ShowTime(clock);
        VOBJ_SetTimer(clock, kTickMs);
        return rc;
    }
    if (event == KEV_TIMER) {
        S_ShowTime(clock);
        CWIN_CheckLogicalAppTimeout(clock);
        CWIN_SendDummyTran(WMGR_GetMainWin());
        // Armed again on each tick, after the time-out check and the keep-alive.
        VOBJ_SetTimer(clock, kTickMs);
        return 1;
    }
    if (event == KEV_DESTROY) VOBJ_KillTimer(clock);
    return TED_DefNfy(clock, event);
}

int S_DateNfy(void* date, int event) {
    // The default handling comes first, so on creation the date is written into a field that is
    // already set up.
    int rc = TED_DefNfy(date, event);
    if (event == KEV_CREATE) S_ShowDate();
    return rc;
}

int S_BarPanelNfy(void* panel, int event) {
    if (event == KEV_MOUSE_DOWN) {
        {
            if (void* toolbar = BHWGT_GetBFTBar()) BHWGT_SetIgnoreHideFlagInTBar(toolbar, 1);
        }
    }
    // Cleared before the default handling, so from here on S_BarPart finds no children.
    if (event == KEV_DESTROY) g_panel = nullptr;
    return PANEL_DefNfy(panel, event);
}

// The wall clock now, or HL_CLOCK_ORIGIN seconds since the epoch for scripted runs.
time_t S_DefaultOrigin() {
    // An unset or empty variable means the real time; text that does not begin with a number gives
    // 0, the start of the epoch.
    const char* origin = std::getenv("HL_CLOCK_ORIGIN");
    return origin && *origin ? static_cast<time_t>(std::atoll(origin)) : std::time(nullptr);
}

}  // namespace

// Adds the whole seconds of kit time gone by to the origin: origin 1000 set at kit time 5000 gives
// 1060 at kit time 65500, since 60500 / 1000 is cut to 60. The first call sets the origin if
// nobody has.
time_t STBAR_GetClockTime() {
    if (!g_originSet) STBAR_SetClockOrigin(S_DefaultOrigin());
    return g_origin + static_cast<time_t>((EVT_GetTime() - g_kitOrigin) / 1000);
}

void STBAR_SetClockOrigin(time_t localNow) {
    g_origin = localNow;
    g_kitOrigin = EVT_GetTime();
    g_originSet = true;
}

void STBAR_Init(void* mainWin) {
    void* panel = nullptr;
    // The search does not stop at a match, so of several children named "STATUSBAR" the last one
    // is used.
    for (int i = 0; mainWin && i < RES_GetChildCount(mainWin); ++i)
        if (std::strcmp(RES_GetName(RES_GetChild(mainWin, i)), "STATUSBAR") == 0) panel = RES_GetChild(mainWin, i);
    if (!panel) ERR_Fatal("Could not find \"%s\" panel for Status Bar\n", "STATUSBAR");
    if (!g_originSet) STBAR_SetClockOrigin(S_DefaultOrigin());
    // Set before the procedures are installed, because their creation handling looks up the button
    // and the date through it.
    g_panel = panel;
    RES_SetNfy(panel, S_BarPanelNfy);
    // The order must match the child positions 0 to 4 of the panel.
    NfyProc procs[] = {S_Message1Nfy, S_BarButtonNfy, S_Message2Nfy, S_ClockNfy, S_DateNfy};
    for (int i = 0; i < 5; ++i)
        if (void* part = RES_GetChild(panel, i)) RES_SetNfy(part, procs[i]);
    // The in-box button is optional, and a sixth child that is not a button keeps its own
    // procedure.
    if (RES_GetChildCount(panel) >= 6) {
        void* inbox = RES_GetChild(panel, 5);
        if (CLASS_IsSubclass(RES_GetClass(inbox), BUT_ClassB())) RES_SetNfy(inbox, INBOX_TButNfy);
    }
}

// A blank text also takes the highlight away, while a real text leaves the colour as it was. The
// box button is disabled either way; STBAR_ShowEBoxMessages enables it.
void STBAR_SetMessage1(const char* text) {
    void* field = S_BarPart(0);
    if (!field) return;
    if (S_BarBlank(text)) {
        S_SetLook(field, false);
        TED_SetText(field, "");
    } else {
        TED_SetText(field, text);
    }
    TED_SetCursor(field, 0);
    S_ButtonLook(false);
}

void STBAR_HighLightMsg() { S_SetLook(S_BarPart(0), true); }
void STBAR_UnHighLightMsg() { S_SetLook(S_BarPart(0), false); }
void STBAR_ButtonDisable() { S_ButtonLook(false); }
void STBAR_ButtonEnable() { S_ButtonLook(true); }
int STBAR_IsHighlighted() {
    MsgField* r = S_FieldRecord(S_BarPart(0));
    // The state is read from the colour itself, so there is no separate flag to keep in step.
    return r && VOBJ_GetBgColor(S_BarPart(0)) == r->highlight ? 1 : 0;
}

void STBAR_SetSourceWin(void* window) {
    if (void* button = S_BarPart(1)) RES_SetClient(button, window);
    STBAR_ShowEBoxMessages(window);
}

void STBAR_ShowEBoxMessages(void* window) {
    void* field = S_BarPart(0);
    if (!field) return;
    DynArray* rows = window ? static_cast<DynArray*>(CWIN_GetEBoxContent(window)) : nullptr;
    // Element 0 of the array is not a message, so a count of 3 means two messages, at 1 and 2.
    int n = rows ? ARR_Count(rows) - 1 : 0;
    if (n <= 0) {
        TED_SetText(field, "");
        S_SetLook(field, false);
        S_ButtonLook(false);
        return;
    }
    std::string text;
    for (int i = 1; i <= n; ++i) {
        auto* row = static_cast<EBoxRowContent*>(ARR_Get(rows, i));
        const char* message = row ? VSTR_GetStr(row->text) : "";
        char head[40] = "";
        // Two messages read "1 of 2: Bad date" and, on the next line, "2 of 2: No amount"; a
        // single one gets no head. STBAR_MessageNumberAt reads the number at the start of the line
        // to find the row for help, so the head must begin with it.
        if (n > 1) std::snprintf(head, sizeof head, i == 1 ? "%d of %d: " : "\n%d of %d: ", i, n);
        char line[600];
        // Head and message together stay within 600 bytes: after the 8 bytes of "1 of 2: " the
        // message gets 592, its end mark included.
        os::Utf8CopyTo(line, sizeof line - std::strlen(head), message ? message : "");   // whole characters
        text += std::string(head) + line;
    }
    TED_SetText(field, text.c_str());
    TED_SetCursor(field, 0);
    S_SetLook(field, true);
    S_ButtonLook(true);
}

void STBAR_SetMessage2(const char* text) {
    void* field = S_BarPart(2);
    if (!field) return;
    if (S_BarBlank(text)) {
        TED_SetText(field, "");
        S_SetLook(field, false);
        return;
    }
    TED_SetText(field, text);
    TED_SetCursor(field, 0);
}

const char* STBAR_GetMessage2() { return S_BarPart(2) ? TED_GetText(S_BarPart(2)) : nullptr; }
void STBAR_HighLightMsg2() { S_SetLook(S_BarPart(2), true); }
void STBAR_UnHighLightMsg2() { S_SetLook(S_BarPart(2), false); }
void* STBAR_GetDateTEd() { return S_BarPart(4); }
void* STBAR_GetTimeTEd() { return S_BarPart(3); }
void* STBAR_GetMsg2TEd() { return S_BarPart(2); }
void* STBAR_GetMsg1TEd() { return S_BarPart(0); }
void* STBAR_GetInboxTBut() { return g_panel && RES_GetChildCount(g_panel) >= 6 ? S_BarPart(5) : nullptr; }

// Returns the flag even when there is no record to keep it; STBAR_GetHoldMessage then gives 0.
int STBAR_SetHoldMessage(int flag) {
    if (MsgField* r = S_FieldRecord(S_BarPart(0))) r->hold = flag;
    return flag;
}

int STBAR_GetHoldMessage() {
    MsgField* r = S_FieldRecord(S_BarPart(0));
    return r ? r->hold : 0;
}

// The button stays disabled, since STBAR_SetMessage1 disables it and highlighting does not change
// that.
void STBAR_SetHighlightText(const char* text) {
    STBAR_SetMessage1(text);
    STBAR_HighLightMsg();
}
