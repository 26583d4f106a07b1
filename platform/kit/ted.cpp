// Text editors: the text with its maximum length, cursor and selection, editing calls, copy and
// paste through the clipboard (clipboard.cpp). The maximum length counts characters (code points);
// the caret, the selection's ends and every cut stand between graphemes (what a reader sees as one
// character), so the keys move and delete whole graphemes and a grapheme that does not fit is left
// out whole, and told. What is typed or pasted goes in as valid UTF-8. Positions (cursor,
// selection, length) are in bytes.
#include "platform/kit/internal.h"
#include "platform/kit/kitext.h"
#include "platform/kit/person.h"
#include "platform/kit/utf8.h"
#include "platform/os/utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

using kitcore::K;

// The text-edit family's record (the text itself is the object's text).
struct TedState : FamilyState {
    int maxChars = 0;
    int cursor = 0;
    int selStart = 0;
    int selEnd = 0;
};

namespace {

TedState& S_TedState(const void* ted, const char* call) { return kitcore::State<TedState>(ted, TED_Class(), call); }


std::string S_Format(const char* format, va_list args) {
    if (!format) return std::string();
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

int S_Position(const std::string& text, int at) {
    return static_cast<int>(kitcore::Utf8Boundary(text, static_cast<size_t>(std::clamp(at, 0, static_cast<int>(text.size())))));
}

void S_Clamp(KitObject* k, TedState* s) {
    if (s->maxChars > 0) k->text.resize(kitcore::Utf8Prefix(k->text, static_cast<size_t>(s->maxChars)));
    s->cursor = S_Position(k->text, s->cursor);
    s->selStart = S_Position(k->text, s->selStart);
    s->selEnd = std::max(s->selStart, S_Position(k->text, s->selEnd));
}

}  // namespace

namespace {

// Backspace and Delete: the selection goes, else the grapheme before (after) the cursor.
void S_Erase(void* ted, bool before) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, "TED_DefNfy");
    if (s->selEnd == s->selStart) {
        size_t at = static_cast<size_t>(s->cursor);
        s->selStart = s->selEnd = s->cursor;
        if (before) s->selStart = static_cast<int>(os::Utf8PrevGrapheme(k->text, at));
        else s->selEnd = static_cast<int>(os::Utf8NextGrapheme(k->text, at));
    }
    TED_Insert(ted, "");
}

}  // namespace

namespace {

// Whether the grapheme starting at `at` is part of a word (not a blank or a mark of punctuation).
bool S_WordGrapheme(const std::string& text, size_t at) {
    size_t end = os::Utf8NextGrapheme(text, at);
    if (end - at == 1) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        return std::isalnum(c) || c == '_';
    }
    return !os::Utf8IsBlank(std::string_view(text).substr(at, end - at));
}

// Ctrl+Left: to the start of the word before the cursor; Ctrl+Right: to the end of the word after
// it (blanks and marks between are passed over), a grapheme at a time.
int S_WordTarget(const std::string& text, size_t at, bool left) {
    if (left) {
        while (at > 0 && !S_WordGrapheme(text, os::Utf8PrevGrapheme(text, at))) at = os::Utf8PrevGrapheme(text, at);
        while (at > 0 && S_WordGrapheme(text, os::Utf8PrevGrapheme(text, at))) at = os::Utf8PrevGrapheme(text, at);
        return static_cast<int>(at);
    }
    while (at < text.size() && !S_WordGrapheme(text, at)) at = os::Utf8NextGrapheme(text, at);
    while (at < text.size() && S_WordGrapheme(text, at)) at = os::Utf8NextGrapheme(text, at);
    return static_cast<int>(at);
}

// Where a caret key moves the cursor: Home and End to the start and end of the line (with Ctrl,
// of the text), Left and Right one grapheme (with Ctrl, a word); -1 for any other key.
int S_CaretTarget(const std::string& text, int cursor, int key, bool ctrl) {
    size_t at = static_cast<size_t>(cursor);
    if (ctrl) {
        switch (key) {
            case KEY_CODE_HOME: return 0;
            case KEY_CODE_END: return static_cast<int>(text.size());
            case KEY_CODE_LEFT:
            case KEY_CODE_RIGHT: return S_WordTarget(text, at, key == KEY_CODE_LEFT);
            default: return -1;
        }
    }
    switch (key) {
        case KEY_CODE_HOME: {
            size_t line = at ? text.rfind('\n', at - 1) : std::string::npos;
            return line == std::string::npos ? 0 : static_cast<int>(line + 1);
        }
        case KEY_CODE_END: {
            size_t line = text.find('\n', at);
            return static_cast<int>(line == std::string::npos ? text.size() : line);
        }
        case KEY_CODE_LEFT: return static_cast<int>(os::Utf8PrevGrapheme(text, at));
        case KEY_CODE_RIGHT: return static_cast<int>(os::Utf8NextGrapheme(text, at));
        default: return -1;
    }
}

// A caret key: the cursor moves; with Shift the selection runs from where it was anchored to the
// cursor, without it the selection goes (Left and Right first fold a selection to its near end).
bool S_CaretKey(void* ted, int key, unsigned mods) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, "TED_DefNfy");
    bool selected = s->selEnd > s->selStart;
    bool shift = (mods & EVT_MOD_SHIFT) != 0;
    bool ctrl = (mods & EVT_MOD_CTRL) != 0;
    if (selected && !shift && !ctrl && (key == KEY_CODE_LEFT || key == KEY_CODE_RIGHT)) {
        TED_SetCursor(ted, key == KEY_CODE_LEFT ? s->selStart : s->selEnd);
        return true;
    }
    int to = S_CaretTarget(k->text, s->cursor, key, ctrl);
    if (to < 0) return false;
    if (!shift) {
        TED_SetCursor(ted, to);
        return true;
    }
    int anchor = !selected ? s->cursor : (s->cursor == s->selStart ? s->selEnd : s->selStart);
    TED_SetSel(ted, anchor, to);
    return true;
}

// Ctrl with a letter: A selects the whole text, C copies, X cuts and V pastes the selection.
bool S_CtrlKey(void* ted, std::string letter) {
    if (letter.size() == 1) letter[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
    if (letter == "A") TED_SelectAll(ted);
    else if (letter == "C") TED_Copy(ted);
    else if (letter == "X") TED_Cut(ted);
    else if (letter == "V") TED_Paste(ted);
    else return false;
    return true;
}

}  // namespace

namespace kitcore {

bool TedKey(void* ted, int event, bool editable) {
    int key = EVT_GetKey();
    unsigned mods = EVT_GetModifiers();
    if (event == KEV_KEY) {
        // Ctrl with a letter is a command of the field, taken as the key goes down.
        bool command = key == KEY_CODE_CTRL_CHAR && (mods & EVT_MOD_CTRL) && !(mods & EVT_MOD_ALT) && S_CtrlKey(ted, EVT_GetText());
        if (command) VOBJ_ConsumeKey(ted);
        return command;
    }
    if (event != KEV_CHAR) return false;
    if (key == KEY_CODE_ENTER && !(mods & EVT_MOD_MASK) && kitcore::IsA(ted, TED_MTEdClass())) {
        // Enter in a multi-line field starts a new line there; it reports no Enter.
        if (editable) TED_Insert(ted, "\n");
        VOBJ_ConsumeKey(ted);
        return true;
    }
    if (key == KEY_CODE_CHAR || key == KEY_CODE_BACKSPACE || key == KEY_CODE_DELETE) {
        if (!editable) return true;
        if (key != KEY_CODE_CHAR) S_Erase(ted, key == KEY_CODE_BACKSPACE);
        else if (EVT_GetChar() > 0) TED_Insert(ted, EVT_GetText());
        return true;
    }
    return !(mods & EVT_MOD_ALT) && S_CaretKey(ted, key, mods);
}

}  // namespace kitcore

int TED_DefNfy(void* ted, int event) {
    // The key (106: Ctrl commands) and the key as typed (108: characters, Backspace, Delete, the
    // caret keys), when the field takes input (kitcore::TedKey).
    if (event == KEV_CHAR || event == KEV_KEY) {
        KitObject* k = K(ted);
        int key = EVT_GetKey();
        bool edits = event == KEV_CHAR && (key == KEY_CODE_CHAR || key == KEY_CODE_BACKSPACE || key == KEY_CODE_DELETE);
        if (!k || !kitcore::ReachesInput(k)) {
            if (edits) return 1;
        } else if (kitcore::TedKey(ted, event, k->editable)) {
            return 1;
        }
    }
    return VOBJ_DefNfy(ted, event);
}

void* TED_GetScratch() {
    // Made once and kept out of every window; kit::Reset destroys it with the other objects.
    static void* scratch = nullptr;
    if (!kitcore::IsLive(scratch)) {
        scratch = CLASS_NewObject(TED_Class());
        RES_SetName(scratch, "scratch");
        VOBJ_Hide(scratch);
    }
    return scratch;
}

// The text calls also read and set the text of other visual objects (a label's, a button's), as
// programs use them; the editing state belongs to text edits only.
const char* TED_GetText(const void* ted) { return kitcore::CheckClass(ted, VOBJ_Class(), __func__)->text.c_str(); }

int TED_GetLen(const void* ted) {
    return static_cast<int>(kitcore::CheckClass(ted, VOBJ_Class(), __func__)->text.size());
}

void TED_SetText(void* ted, const char* text) {
    KitObject* k = kitcore::CheckClass(ted, VOBJ_Class(), __func__);
    if (!kitcore::IsA(ted, TED_Class())) {
        k->text = text ? text : "";
        return;
    }
    TedState* s = &S_TedState(ted, __func__);
    k->text = text ? text : "";
    s->selStart = s->selEnd = 0;
    s->cursor = static_cast<int>(k->text.size());
    S_Clamp(k, s);
}

void TED_SetTextF(void* ted, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = S_Format(format, args);
    va_end(args);
    TED_SetText(ted, text.c_str());
}

void TED_Clear(void* ted) { TED_SetText(ted, ""); }

void TED_Insert(void* ted, const char* text) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, __func__);
    if (!k) return;
    S_Clamp(k, s);
    size_t at = static_cast<size_t>(s->cursor);
    if (s->selEnd > s->selStart) {
        k->text.erase(static_cast<size_t>(s->selStart), static_cast<size_t>(s->selEnd - s->selStart));
        at = static_cast<size_t>(s->selStart);
    }
    std::string insert = kitcore::Utf8Clean(text ? text : "");
    bool leftOut = false;
    if (s->maxChars > 0) {
        size_t held = kitcore::Utf8Count(k->text);
        size_t room = held < static_cast<size_t>(s->maxChars) ? static_cast<size_t>(s->maxChars) - held : 0;
        size_t fits = os::Utf8Prefix(insert, room);
        leftOut = fits < insert.size();
        insert.resize(fits);
    }
    k->text.insert(at, insert);
    // The caret goes after what went in, past the rest of a grapheme the text joined it to.
    size_t after = at + insert.size();
    if (!os::Utf8IsBoundary(k->text, after)) after = os::Utf8NextGrapheme(k->text, after);
    s->cursor = static_cast<int>(after);
    s->selStart = s->selEnd = s->cursor;
    S_Clamp(k, s);
    if (leftOut) TED_TellLeftOut(ted, s->maxChars);
}

void TED_TellLeftOut(void* ted, int maxChars) {
    KitObject* k = K(ted);
    if (!k) return;
    EVT_Beep();
    // The help line of the top-level window, drawn in its status bar and journaled.
    KitObject* top = k;
    while (top->parent) top = top->parent;
    std::string line = "Text left out: the field holds at most " + std::to_string(maxChars) + " characters.";
    WIN_SetHelpLine(top->self, line.c_str());
}

void TED_InsertF(void* ted, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = S_Format(format, args);
    va_end(args);
    TED_Insert(ted, text.c_str());
}

void TED_SetMaxChars(void* ted, int maxChars) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, __func__);
    if (!k) return;
    s->maxChars = std::max(0, maxChars);
    S_Clamp(k, s);
}

int TED_GetMaxLen(const void* ted) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, __func__);
    return k ? s->maxChars : 0;
}

int TED_GetCursor(const void* ted) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, __func__);
    return k ? s->cursor : 0;
}

void TED_SetCursor(void* ted, int position) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, __func__);
    if (!k) return;
    s->cursor = position;
    s->selStart = s->selEnd = position;
    S_Clamp(k, s);
}

void TED_GetSel(const void* ted, int* start, int* end) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, __func__);
    if (start) *start = k ? s->selStart : 0;
    if (end) *end = k ? s->selEnd : 0;
}

void TED_SetSel(void* ted, int start, int end) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, __func__);
    if (!k) return;
    s->selStart = std::min(start, end);
    s->selEnd = std::max(start, end);
    s->cursor = end;
    S_Clamp(k, s);
}

void TED_SelectAll(void* ted) { TED_SetSel(ted, 0, TED_GetLen(ted)); }

void TED_Unselect(void* ted) {
    TedState* s = &S_TedState(ted, __func__);
    s->selStart = s->selEnd = s->cursor;
}

void TED_ShowSel(void* /*ted*/) {}

void TED_Copy(void* ted) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, __func__);
    if (!k || s->selEnd <= s->selStart) return;
    CLIP_PutText(k->text.substr(static_cast<size_t>(s->selStart), static_cast<size_t>(s->selEnd - s->selStart)).c_str());
}

void TED_Cut(void* ted) {
    KitObject* k = K(ted);
    S_TedState(ted, __func__);   // the class check
    if (!k || !k->editable) return;
    TED_Copy(ted);
    TED_Insert(ted, "");
}

void TED_Paste(void* ted) {
    KitObject* k = K(ted);
    S_TedState(ted, __func__);   // the class check
    if (k && k->editable) TED_Insert(ted, std::string(CLIP_GetText()).c_str());
}

int TED_Find(void* ted, const char* text) {
    KitObject* k = K(ted);
    TedState* s = &S_TedState(ted, __func__);
    if (!k || !text || !*text) return -1;
    size_t hit = k->text.find(text, static_cast<size_t>(s->selEnd));
    if (hit == std::string::npos) hit = k->text.find(text);
    if (hit == std::string::npos) return -1;
    TED_SetSel(ted, static_cast<int>(hit), static_cast<int>(hit + std::string(text).size()));
    return static_cast<int>(hit);
}

int TED_MeasureText(const void* ted, const char* text) { return VOBJ_TextWidth(ted, text); }
