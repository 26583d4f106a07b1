// The suite's text edits CTEd (one line) and CMTEd (several lines): creation with the binding of
// the window's class, typing with right-aligned entry and auto-tab to the next field, clean paste,
// cut and copy, and the hand-over of the data events to the binding procedures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/utf8.h"
#include "dkl/shell/dkl.h"
#include "wkres/widgets/wgtconv.h"
#include "wkres/widgets/widgets.h"
#include "wkres/internal.h"
#include "wkres/appwin/useropts.h"
#include "wkres/wkres_access.h"
#include "platform/kit/utf8.h"

namespace {

// Implements a single-line and a multi-line text edit over one record type and one event handler,
// which asks for the object's class where the two differ. Creation attaches a procedure chosen by
// the window's binding; that procedure loads and stores the host value and passes other events on
// to CTED_DefNfy, which leaves what it does not treat to the kit's TED_DefNfy. A typed character
// is first prepared for right alignment and then goes through the auto-tab check. A reported text
// change ends in event 10000, at which the bound procedure stores the text.
CLASS_Rec g_ctedClass = {"CTEd", nullptr, sizeof(CTedRec), 2, nullptr, 0, nullptr, nullptr, nullptr};
CLASS_Rec g_cmtedClass = {"CMTEd", nullptr, sizeof(CTedRec), 0x82, nullptr, 0, nullptr, nullptr, nullptr};

bool S_IsMulti(const void* edit) { return CLASS_IsSubclass(RES_GetClass(edit), &g_cmtedClass) != 0; }
// The editor's record; an empty stand-in for an object of another class.
CTedRec g_noCTed;
CTedRec* S_CTedRec(void* edit) {
    CLASS_Rec* cls = edit ? RES_GetClass(edit) : nullptr;
    if (cls && (CLASS_IsSubclass(cls, &g_ctedClass) || CLASS_IsSubclass(cls, &g_cmtedClass))) return static_cast<CTedRec*>(edit);
    // The shared record is emptied on each such call, so a value set through a foreign object is
    // not seen by the next caller.
    g_noCTed = CTedRec{};
    return &g_noCTed;
}

// With another binding the object keeps the handler of its class, and events 10000 and 10001 then
// reach no host field code of this program's binding procedures.
void S_SetBinding(void* edit) {
    switch (WGT_GetBinding(edit)) {
    case WGT_BIND_TABLE: RES_SetNfy(edit, CTED_TableDefNfy); break;
    case WGT_BIND_DOCUMENT: RES_SetNfy(edit, CTED_DocDefNfy); break;
    case WGT_BIND_FREEFORM: RES_SetNfy(edit, CTED_FreeFormDefNfy); break;
    default: break;
    }
}

void S_Create(void* edit) {
    // A script that ends the event also skips the binding, the colours and the kit's own creation
    // step.
    if (WGT_ScriptEnds(edit, KEV_CREATE)) return;
    S_SetBinding(edit);
    S_CTedRec(edit)->lookup = nullptr;
    S_CTedRec(edit)->selected = 0;
    if (CWIN_OptionsGetBlueDataBg()) {
        // A read-only field keeps its background, but its text colour is changed like that of the
        // others.
        if (!CTED_IsReadOnly(edit)) VOBJ_SetBgColor(edit, CLR_GetBlue());
        VOBJ_SetFgColor(edit, CLR_GetStock86());
    }
    TED_DefNfy(edit, KEV_CREATE);
}

// Right-aligned entry: the caret follows a click after the leading blanks are dropped.
void S_MousePress(void* edit) {
    unsigned modifiers = EVT_GetModifiers();
    // The right button held (the kit reports it as button 3 or as the modifier 4).
    if (modifiers == EVT_MOD_RIGHT || EVT_GetButton() == 3) {
        void* under = MOUSE_GetObject();
        VOBJ_SetFocus(under ? under : edit);
        EVT_BeginTrack(edit);
        VOBJ_Point point{};
        // The empty loop runs until the kit reports the end of the tracking, so the menu opens
        // only afterwards.
        while (EVT_TrackMouse(&point)) {
        }
        EVT_EndTrack();
        CTED_PopUpMenu(edit);
        void* window = VOBJ_GetWindow(edit);
        CMPLX_WinSelected(window, 1);
        TED_DefNfy(edit, KEV_MOUSE_DOWN);
        return;
    }
    if (EVT_GetButton() == 1 && (modifiers & EVT_MOD_SHIFT)) {
        // Both events are consumed and the kit's handler is not called, so this click only toggles
        // the selection.
        VOBJ_ConsumeMouse(edit);
        VOBJ_ConsumeKey(edit);
        CMPLX_TedToggleSelection(edit);
        return;
    }
    // The caret keeps its place among the characters. With "   42" and the caret at 4, the trim
    // takes 3 blanks and the caret moves to 1, still between 4 and 2; a caret inside the blanks is
    // held at 0.
    if (EVT_GetButton() == 1 && (CTED_GetAlign(edit) & CTED_ALIGN_RIGHT)) {
        int pos = TED_GetCursor(edit);
        std::string text = TED_GetText(edit);
        int oldLen = static_cast<int>(text.size());
        CTED_TrimByAlign(edit, text.data());
        // The trim moves the terminator within the buffer but leaves size() alone. Reading the
        // string again up to the terminator makes size() the trimmed length, on which the caret
        // shift depends.
        text = text.c_str();
        TED_SetText(edit, text.c_str());
        int newLen = static_cast<int>(text.size());
        if (newLen != oldLen) pos += newLen - oldLen;
        pos = std::max(0, std::min(pos, newLen));
        TED_SetCursor(edit, pos);
        VOBJ_ShowCaret(edit);
        EVT_Flush();
    }
    void* window = VOBJ_GetWindow(edit);
    CMPLX_WinSelected(window, 1);
    TED_DefNfy(edit, KEV_MOUSE_DOWN);
}

// Prepares the text before the new character goes in: the selection is cut out, then the leading
// blanks. With "  1234", "23" selected and the caret at 5, the cut gives "  14" and caret 3, and
// the trim gives "14" and caret 1.
void S_RightAlignedTyping(void* edit) {
    std::string text = TED_GetText(edit);
    int len = static_cast<int>(text.size());
    int cursor = TED_GetCursor(edit);
    int start = 0, end = 0;
    TED_GetSel(edit, &start, &end);
    if (start != end) {
        int lo = std::min(start, end), hi = std::max(start, end);
        text = text.substr(0, lo) + text.substr(hi);
        len -= hi - lo;
        // When end lies after start the caret is taken to stand behind the selection and moves
        // back by its length; otherwise it already stands at the front.
        if (end > start) cursor -= hi - lo;
        cursor = std::max(0, std::min(cursor, len));
    }
    CTED_TrimByAlign(edit, text.data());
    text = text.c_str();
    TED_SetText(edit, text.c_str());
    int newLen = static_cast<int>(text.size());
    if (newLen != len) cursor += newLen - len;
    TED_SetCursor(edit, std::max(0, std::min(cursor, newLen)));
}

void S_Typing(void* edit) {
    int key = EVT_GetKey();
    if (key == KEY_CODE_CHAR) {
        // Storing pads a right-aligned text with blanks up to its maximum length. Unless they are
        // dropped first, CTED_AutoTab would count the field as full and refuse the character.
        if (CTED_GetAlign(edit) & CTED_ALIGN_RIGHT) S_RightAlignedTyping(edit);
        CTED_AutoTab(edit, TED_GetMaxLen(edit));
        return;
    }
    // In a multi-line editor with a length limit, Tab reports the text as changed instead of
    // inserting blanks; the branch below serves editors without a limit.
    if (S_IsMulti(edit) && TED_GetMaxLen(edit) > 0) {
        if (key == KEY_CODE_TAB) RES_Notify(edit, KEV_TEXT_CHANGED);
        else if (key != 8) TED_DefNfy(edit, KEV_CHAR);
        else VOBJ_ConsumeKey(edit);
        return;
    }
    if (S_IsMulti(edit) && key == KEY_CODE_TAB) {
        VOBJ_ConsumeKey(edit);
        int width = std::atoi(RES_GetAttr(edit, "tabWidth"));
        int cursor = TED_GetCursor(edit);
        for (int i = 0; i < width; ++i) TED_Insert(edit, " ");
        // The caret is set from its old position, so it ends right behind the blanks: from 7 with
        // a width of 4 it goes to 11.
        TED_SetCursor(edit, cursor + width);
        return;
    }
    TED_DefNfy(edit, KEV_CHAR);
}

// Paste into a single-line editor: line breaks and tabs at the end go, those inside become blanks.
void S_Paste(void* edit) {
    // For this key the paste is not made here, but the clean-up below still runs.
    if (!(EVT_GetKey() == 2 && EVT_GetChar() == 'V')) TED_Paste(edit);
    // CMTEd does not derive from CTEd, so a multi-line text leaves here with its line breaks kept.
    if (!CLASS_IsSubclass(RES_GetClass(edit), &g_ctedClass)) return;
    std::string text = TED_GetText(edit);
    if (text.empty()) return;
    auto isBreak = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isBreak(text.back())) text.pop_back();
    // Each break character becomes a blank of its own, so a carriage return with a line feed
    // inside the text leaves two blanks.
    for (char& c : text)
        if (isBreak(c)) c = ' ';
    TED_SetText(edit, text.c_str());
}

// Alt with a key: a mnemonic of the window's menu bar is left to the menu bar.
int S_MnemonicCheck(void* edit) {
    // The menu text marks a mnemonic with an ampersand before the letter, so Alt with F searches
    // for "&F".
    std::string mnemonic = std::string("&") + EVT_GetText();
    void* bar = WIN_GetMenuBar(VOBJ_GetWindow(edit));
    if (!bar || !MBAR_GetChoiceMenu(bar)) return TED_DefNfy(edit, KEV_KEY);
    // The choice's text: its data word may hold a number, which cannot be read as text safely.
    const char* data = MBAR_GetChoiceText(bar);
    if (!data || !*data) return 1;
    if (STR_Index(data, mnemonic.c_str()) != -1) {
        VOBJ_ConsumeKey(edit);
        return 1;
    }
    return TED_DefNfy(edit, KEV_KEY);
}

}  // namespace

int CTED_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
int CMTED_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
int CTED_Install() {
    // Installing again is harmless: the record found under the name is this one, and the call
    // reports success.
    if (CLASS_Find("CTEd") == &g_ctedClass) return 1;
    g_ctedClass.base = TED_Class();
    CLASS_SetDefNfy(&g_ctedClass, CTED_DefNfy);
    return CLASS_Register(&g_ctedClass);
}
int CMTED_Install() {
    if (CLASS_Find("CMTEd") == &g_cmtedClass) return 1;
    g_cmtedClass.base = TED_MTEdClass();
    CLASS_SetDefNfy(&g_cmtedClass, CMTED_DefNfy);
    return CLASS_Register(&g_cmtedClass);
}
CLASS_Rec* CTED_Class() { return &g_ctedClass; }
CLASS_Rec* CMTED_Class() { return &g_cmtedClass; }
void* CTED_Create() { return CLASS_NewObject(&g_ctedClass); }
void* CMTED_Create() { return CLASS_NewObject(&g_cmtedClass); }
void* CTED_GetLookup(void* e) { return S_CTedRec(e)->lookup; }
void* CTED_SetLookup(void* e, void* l) { S_CTedRec(e)->lookup = l; return e; }
int CTED_GetSelected(void* e) { return S_CTedRec(e)->selected; }
void* CTED_SetSelected(void* e, int f) { S_CTedRec(e)->selected = f; return e; }

int CTED_GetAlign(const void* edit) { return std::atoi(RES_GetAttr(edit, "align")); }
int CTED_IsReadOnly(const void* edit) {
    return (std::atoi(RES_GetAttr(edit, "options")) & 2) || !VOBJ_IsEditable(edit) ? 1 : 0;
}
// Works in place and only ever shortens, so the caller's buffer is large enough. Left alignment
// drops trailing blanks, right alignment leading ones; with neither flag the text stays as it is.
void CTED_TrimByAlign(const void* edit, char* text) {
    int align = CTED_GetAlign(edit);
    size_t len = std::strlen(text);
    if (align & CTED_ALIGN_LEFT) {
        while (len > 0 && text[len - 1] == ' ') text[--len] = '\0';
    } else if (align & CTED_ALIGN_RIGHT) {
        size_t lead = std::strspn(text, " ");
        // The extra 1 moves the terminator along: for "  42" three bytes move. The ranges may
        // overlap, which memmove allows.
        std::memmove(text, text + lead, len - lead + 1);
    }
}

int CTED_CharLen(void* edit) { return static_cast<int>(kitcore::Utf8Count(TED_GetText(edit))); }

// The kit's caret is a byte offset, while limits count characters. Behind a two-byte letter and a
// digit the caret is 3 and the result 2. An offset outside the text is held to its ends.
int CTED_CharCursor(void* edit) {
    std::string text = TED_GetText(edit);
    size_t cursor = static_cast<size_t>(std::max(0, TED_GetCursor(edit)));
    return static_cast<int>(kitcore::Utf8Count(text.substr(0, std::min(cursor, text.size()))));
}

void CTED_AutoTab(void* edit, int limit) {
    void* mainWin = WMGR_GetMainWin();
    if (!CWIN_IsAutoTabOn(mainWin) || S_IsMulti(edit)) {
        TED_DefNfy(edit, KEV_CHAR);
        return;
    }
    int start = 0, end = 0;
    TED_GetSel(edit, &start, &end);
    if (CTED_CharLen(edit) == limit && start == end) {
        TED_TellLeftOut(edit, limit);
        VOBJ_ConsumeKey(edit);
        return;
    }
    TED_Insert(edit, EVT_GetText());
    VOBJ_ConsumeKey(edit);
    // The caret decides, not the length: with a limit of 5, a fifth character typed at the end
    // moves on, while one inserted further left stays in the field.
    if (CTED_CharCursor(edit) != limit) return;
    if (KEY_Desc* key = CWIN_GetAutoTabKey(mainWin)) KEY_Post(key, EVT_KeyToChar(EVT_GetKeySym()));
    void* record[2] = {CWIN_GetAutoTabEventData(mainWin), nullptr};
    // The flag is up only around the notification. A multi-line editor that gains the focus
    // meanwhile sees it in KEV_FOCUS_IN and puts its caret at the start.
    CWIN_SetAutoTabInProgressFlag(mainWin, 1);
    RES_NotifyData(VOBJ_GetWindow(edit), KEV_AUTO_TAB, record);
    CWIN_SetAutoTabInProgressFlag(mainWin, 0);
}

int CMTED_DefNfy(void* edit, int event) { return CTED_DefNfy(edit, event); }

// A result of 1 ends the event here; the remaining cases return what the kit's handler or a helper
// answers.
int CTED_DefNfy(void* edit, int event) {
    if (event >= 10050 && event <= 10056) return CTED_WindowClipboard(edit, event);
    switch (event) {
    case KEV_CREATE:
        S_Create(edit);
        return 1;
    case KEV_MOUSE_DOWN:
        S_MousePress(edit);
        return 1;
    case KEV_KEY:
        // A key that arrives without the focus is dropped. The help key is tried before Alt, so it
        // never reaches the mnemonic check.
        if (!VOBJ_HasFocus(edit)) return 1;
        if (WGT_HandleHelpKey(edit)) return 1;
        if (EVT_GetModifiers() & EVT_MOD_ALT) return S_MnemonicCheck(edit);
        return TED_DefNfy(edit, event);
    case KEV_CHAR:
        S_Typing(edit);
        return 1;
    case KEV_FOCUS_IN:
        TED_DefNfy(edit, event);
        if (S_IsMulti(edit) && CWIN_IsAutoTabInProgress(WMGR_GetMainWin()) == 1) TED_SetCursor(edit, 0);
        return 1;
    case KEV_FIELD_FOCUS:
        TED_DefNfy(edit, event);
        wgt::EditFocusBookkeeping(edit);
        return 1;
    case KEV_ACTIVATE:
        TED_DefNfy(edit, event);
        if (VOBJ_HasFocus(edit)) wgt::EditFocusBookkeeping(edit);
        return 1;
    case 139:
        if (WGT_ScriptEnds(edit, event)) return 1;
        return TED_DefNfy(edit, event);
    case KEV_TEXT_CHANGED:
        // The script is asked before anything else, so a script that ends the event also prevents
        // the store by 10000.
        if (WGT_ScriptEnds(edit, event)) return 1;
        TED_DefNfy(edit, event);
        RES_NotifyData(edit, 10000, nullptr);
        return 1;
    case KEV_VALUE_ENTERED:   // the person's change, as the field is left or a command acts: stored
        RES_NotifyData(edit, 10000, nullptr);
        return 1;
    case 10003:
        TED_DefNfy(edit, event);
        RES_Notify(edit, KEV_TEXT_CHANGED);
        return 1;
    case 10006:
        TED_Cut(edit);
        return 1;
    case 10007:
        TED_Copy(edit);
        return 1;
    case 10008:
        S_Paste(edit);
        return 1;
    case 10016: case 10017: case 10018: case 10058:
        // The text is reported as changed first, so that it goes to the host field before the
        // lookup starts.
        RES_Notify(edit, KEV_TEXT_CHANGED);
        CTED_PerformLookup(edit, event);
        return 1;
    case 10034:
        CTED_ChoiceArrived(edit);
        return 1;
    case 10037:
        // The asker's buffer holds a field value: at most 259 characters and the terminator.
        if (auto* buffer = static_cast<char*>(RES_GetNfyData(edit))) os::Utf8CopyTo(buffer, 260, TED_GetText(edit));
        return 1;
    // The binding code sends this after it has shown a loaded value; a multi-line text is then
    // displayed from its start.
    case 10047:
        if (S_IsMulti(edit)) TED_SetCursor(edit, 0);
        RES_RunScript(edit, event);
        return 1;
    default:
        return TED_DefNfy(edit, event);
    }
}
