// A person's input as the kit's own events. The display turns each key a person presses into a
// call here (code, character, modifiers), and the key then takes the road every key takes: to the
// focused widget of its window as 106, then 107 for Tab or 108 for the rest unless consumed, and
// the widget's own procedure and default handler do the rest (a text edit's caret and selection,
// a grid's keys). The script's key verbs (`key`, `type`, `tab`, `enter`) send the same strokes.
// Each pointer event of a real window is one call here too (PersonMouse): it is hit-tested on the
// window as drawn and delivered to the widget there as 104/105, whose family does the rest
// (selection, presses, tabs, tool buttons); the script's clicks take the same delivery.
// Inside the kit; tests call it in process, with no display.
#pragma once

#include "platform/kit/internal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kitdraw {
struct Hit;
}

// F10: the key that drops a window's first menu (with Shift: the focused widget's pop-up menu);
// F4 drops a choice box's items.
enum { KEY_CODE_F4 = 54, KEY_CODE_F10 = 60 };

namespace kitcore {

// Enter on the main keyboard or the keypad.
bool IsEnterKey(int code);
// A text edit whose text is not shown (attribute "secret"): journals and pictures show "*".
bool IsSecretField(const KitObject* k);

// One key stroke to the object, as the platform sends it: 106; unless consumed, 107 for Tab
// (data {key, backwards}) or 108 for the rest; Enter then reports 210 unless consumed. False when
// the object went. consumed tells whether a procedure consumed the key.
bool Stroke(KitObject* k, int code, const std::string& character, unsigned mods, bool* consumed = nullptr);

// A field a person changed (a text edit or a choice box whose text the person's keys changed)
// reports its value once, as 128 (KEV_VALUE_ENTERED): as the focus leaves it (VOBJ_SetFocus),
// before a menu command, a tool button or a key the window acts on, and as its window is closed
// by the person. Enter's 210 reports it too. Marked by Stroke; a program's own TED_SetText marks
// nothing.
void MarkFieldChanged(void* field);
void ForgetFieldChange(void* field);   // null: whichever field holds one
bool FieldChanged(const void* field);
// 128 to the field when it holds a change (true then); the mark is gone first.
bool ReportFieldChange(void* field);
// The focused field reports its change, when it is inside the window (any window for null).
void ReportPendingChange(const void* window);

// A key to an object that has the focus, and what its window does with it when nobody consumed
// it (a focused push button takes Enter itself): Enter presses the window's default button
// (enabled and shown), Escape closes a modal window.
void KeyTo(KitObject* k, int code, const std::string& character, unsigned mods);

// Mnemonics (mnemonic.cpp). The letter a caption marks with "&" (lower case; 0 for none; "&&" is
// an "&"). A window's controls with a mnemonic, in reading order: a push button, check box or radio
// button (the target is itself) or a label (the target is the tab stop after it, or null).
char MnemonicLetter(const std::string& caption);
struct MnemonicControl {
    KitObject* control;
    KitObject* target;
    char letter;
};
std::vector<MnemonicControl> Mnemonics(KitObject* window);
// Alt with a letter nobody consumed works the control whose mnemonic it is, in the focused
// widget's window, as a click does (a label's focuses its field); true when the key was a mnemonic.
bool PressMnemonic(KitObject* focus, int code, const std::string& character, unsigned mods);
// An arrow key on a radio button chooses the next (Down, Right) or previous (Up, Left) one of its
// group that takes input, round the ends; true when it was such a key.
bool RadioArrow(KitObject* button, int code);

// Toolbars from the keys (toolbar_keys.cpp): a toolbar marked `tabstop = 1` with a button a
// person can press is a tab stop; its key cursor (the button drawn with the focus ring); its keys
// (true when it took one); and the Escape of its window: true when the window holds such a toolbar
// with an enabled Close or Cancel button, which is pressed when `press` is set.
bool ToolbarTakesTab(const KitObject* k);
int ToolbarKeyIndex(void* toolbar);
bool ToolbarKey(void* toolbar, int code, const std::string& character, unsigned mods);
bool PressToolbarCancel(KitObject* window, bool press, int depth = 0);
void ForgetToolbarKeys(void* toolbar);

// The object a person's key in the window goes to: the widget inside it that has the focus (a
// window inside it that is owed the focus takes it first); when none has, the window's first tab
// stop takes the focus; the window itself when nothing can.
// *landed (when asked) tells that the focus came into a window that had none, was owed none and
// remembers none: its first tab stop took it.
KitObject* KeyTarget(KitObject* window, bool* landed = nullptr);

// The window takes the keyboard focus: when no widget inside it has the focus, its first tab stop
// (shown, enabled, taking input; inside its active child window first) gets it. Nothing when it
// holds none. A modal window does so as it opens.
void FocusInto(KitObject* window);
// A window was made active (a top-level window shown or selected, a child window activated): it
// is owed the focus, which it takes at a person's next key in it unless the focus moved meanwhile
// (a click on another widget). Focus events come only when a key needs them: a grid, for one,
// gives up its selected rows when it loses the focus.
void FocusOwed(KitObject* window);
// The widget that had the focus when the window (top-level or child) was last made inactive, or
// null: a window made active again gets its focus back (window.cpp).
void* LastFocusOf(KitObject* window);

// Whether a person's keyboard makes the key code (a character, a character with Ctrl or Alt, and
// the keys the display turns into codes): the script's `key` takes no other.
bool KeyboardMakes(int code);

// A person's key in a window (code and modifiers as the kit's, the character for codes 1 and 2):
// journaled as the script's `key` line, then KeyTo the key target. F10 and Alt with a menu
// title's mnemonic letter drop that menu instead (without a display its choice is the script's
// next `popup` answer).
void PersonKey(KitObject* window, int code, const std::string& character, unsigned mods);

// The menu bar title (from 0) a key drops in the window: F10 the first, Alt with a letter the title
// whose mnemonic it is; -1 for any other key, or when the window has no such title.
int MenuKeyTitle(KitObject* window, int code, const std::string& character, unsigned mods);

// A text edit's default for a key: on 106 Ctrl with A, C, X or V selects all, copies, cuts or
// pastes (consumed, so no 108 follows); on 108, the key as typed, a character goes in at the
// cursor, replacing the selection, Backspace and Delete take one out (these only when editable),
// Home, End, Left and Right move the cursor (with Shift they select). True when the key was one of
// these. A choice box edits its text with it too.
bool TedKey(void* ted, int event, bool editable);
// The whole text of a text edit or choice box selected (other objects lose their text), and the
// selection taken out: the script's `type` replaces a field's text this way.
void SelectAllText(KitObject* k);
// A field entered by Tab, or the first of a window that opens, has its whole text selected (a
// single-line text edit, or a choice box's text), so what a person types replaces it.
void SelectOnEntry(KitObject* k);
void ClearSelectedText(KitObject* k);

// A person's typing in every text field of the window that takes input (crawl_typing.cpp): each
// gets Home, "1", End, Backspace, Shift+Home, "2", Ctrl+A, "3" through PersonKey, over "45", and
// must hold what the kit's text edit makes of them; a mismatch is journaled as an error. The
// fields keep their texts. Answers how many fields were checked.
int CheckTyping(KitObject* window);
// The window worked with the keyboard alone (crawl_keys.cpp): Tab and Shift+Tab round its
// controls, the keys of its lists, trees, choice boxes and notebooks, Shift+F10 where a right
// click opens a pop-up menu. Findings are journaled as "keys <window> <control>: ...".
void CheckKeys(KitObject* window);
// Escape in the window: it cancels, or does nothing where the window has no Cancel; it never
// presses OK (a finding "keys <window> -: escape ..."). The window may be gone after it.
void CheckEscape(KitObject* window);
// Every editable text field of the window filled to its length with 2-, 3- and 4-byte UTF-8
// characters (crawl_text.cpp); findings as "text <window> <field>: ...". Answers how many
// fields were checked; they keep their texts.
int CheckText(KitObject* window);
// Every editable text field of the window filled with grapheme-rich text (letters with combining
// accents, flags, emoji with skin tones and joiners, Devanagari, pointed Hebrew, right-to-left text
// with digits) to its length, one grapheme less and one more, and walked with Left and Right
// (crawl_graphemes.cpp): no grapheme split, nothing left out untold, the caret never inside a
// grapheme. Findings as "text <window> <field>: ..."; answers how many fields were checked.
int CheckGraphemes(KitObject* window);
// What the crawl's text checks share (crawl_text.cpp): `check` run on every editable text field of
// the window (shown, taking input, outside child windows), each guarded as `what`, the fields given
// their texts back and the clipboard its text (answers how many fields were checked); a person's
// key to the window's top-level window; a finding journaled once per process as
// "text <window> <field>: <what>".
int EachCrawledTextField(KitObject* window, const char* what, const std::function<void(KitObject*)>& check);
void CrawlKey(KitObject* window, int code, const std::string& character, unsigned mods);
void CrawlTextFinding(KitObject* window, KitObject* field, const std::string& what);
// A person's click on a toolbar's button `index` (toolbar_keys.cpp).
void ClickToolButton(KitObject* toolbar, int index);
// How many times the kit has beeped (a person told that a key or text was refused).
int BeepCount();
// The crawl's checks around dialogs and lists (crawl_dialog_keys.cpp). A row of a list (not a
// grid) reached with Up from row 2 leaves the window's push buttons as a click on it does. Before
// a command, the window's focus is watched; after the dialogs it opened were closed (and no child
// window it opened stays), a person's key lands on that control and the first Tab moves it. A
// window the crawl closes first has every question it asks answered with Escape: it must stay
// (Cancel keeps the data); the crawl then closes it as before.
void CheckListByKeysAndClicks(KitObject* window, KitObject* list);
struct FocusWatch {
    Kept window, focus;
    uint64_t shown = 0;   // top-level windows shown so far
};
FocusWatch WatchFocus(KitObject* window);
void CheckFocusAfterDialogs(const FocusWatch& watch);
// Enter in each text field of the window with a procedure of its own (after a typed letter): when
// the field acted on it (the window's fields or lists changed) before a button was pressed, the
// key pressed that button too (a finding). The fields keep their texts.
// While it runs, the default button that Enter nobody consumed would press is noted, not pressed.
void CheckEnterInFields(KitObject* window);
void NoteEnterPress(KitObject* button);
bool EnterChecked();
bool EscapingQuestions();
void NoteEscapedQuestion(const std::string& text);
void CloseByEscapingQuestions(KitObject* window);
// How many times a top-level window came on the screen (window.cpp).
uint64_t TopWindowsShown();

// The window's mnemonics (crawl_mnemonics.cpp): no two of its controls and menu bar titles share
// a letter, a label's letter has a control to focus, and Alt with each letter, pressed where the
// focus lands as the window opens, reaches its control (found without pressing it). Findings as
// "keys <window> <control>: mnemonic ...".
void CheckMnemonics(KitObject* window);
// The crawl into nested windows (crawl_nested.cpp): every push button of the window that may open
// a window pressed, and each window it opens checked, its buttons pressed in turn (to a bounded
// depth) and left; a modal dialog met during the crawl is worked so inside its run. The checks the
// crawl makes of every window it meets (script_crawl.cpp): keys, mnemonics, text and typing, for
// it and the child windows inside it.
void CrawlButtons(KitObject* window);
void CrawlModal(KitObject* window);
void CheckWindowAsCrawled(KitObject* window);
// While a probe is set, a mnemonic's key works nothing: the control it would work is stored there.
void SetMnemonicProbe(KitObject** hit);
// What the crawl's checks watch: a pop-up menu opened (MENU_Popup), a button pressed (BUT_Press).
void NotePopup();
void NoteButtonPress(KitObject* button);

// The shortest dotted name the script's lookup resolves to the object of the window, or "".
std::string ScriptPath(KitObject* window, KitObject* target);


enum class MouseKind { Press, Release, Motion, Scroll };

// A person's mouse over a shown top-level window: x and y in the window's client area as drawn
// (below no title bar); button 1 left, 2 middle, 3 right (a scroll: 4 up, 5 down); mods the kit's
// modifier bits (8 Shift, 16 Ctrl, 0x20 Alt); clickCount 2 for the second press of a double click, 3
// for the third of a triple click (a field's whole text; any other widget takes it as a click).
void PersonMouse(KitObject* window, MouseKind kind, int button, int x, int y, unsigned mods, int clickCount);

// The delivery of a press and of a release on what a hit names, shared by a person's mouse and
// the script's clicks (`click`, `press`, `select`, `dclick`, `rclick`, `toolbar`, `page`): focus,
// 104 with the position, button, modifiers and click count, then what the family does with it (a
// list's cell click 215 and selection, a tree's node or area click, a double click's 226, a tool
// button's press, a tab's turn); the release delivers 105, and a button pressed and released inside itself
// reports 150. The point is in the window's pixels (where the click is made). A spot the script
// names (named) may not be drawn: a tree's press then carries its node, and the click on it
// follows from here; a person's press leaves the tree to find the node under the point itself.
void DeliverPress(KitObject* window, const kitdraw::Hit& hit, int button, unsigned mods, int clickCount, int x, int y,
                  bool named);
void DeliverRelease(int x, int y, unsigned mods);

// While a person's press is delivered, the next move of the pointer for a program that tracks
// the mouse (EVT_TrackMouse): 1 with the point in the pressed widget's coordinates while the
// button is held, 0 at the release; false when nothing comes (no display, another event).
bool PersonTrack(VOBJ_Point* point);
// A person's release over a top-level window other than the pressed one, at (x, y) of it: the
// next drop at a release (DropAtRelease) lands there.
void SetReleaseOver(KitObject* window, int x, int y);
// A drag under way at a person's release (DND_BeginDrag during the press): dropped on the object
// drawn at (x, y) of the pressed window (or where SetReleaseOver said), a tree on its node there,
// a list on its cell (133, then 134 unless refused); a release over anything that takes no drop
// cancels it.
void DropAtRelease(KitObject* pressed, int x, int y);

// The script's shorthand for a person's left click (press and release) at the drawn centre of
// the object or of a tree node's label (at the widget's corner when it is not drawn): `type` and
// `node` click so.
void ClickAsPerson(KitObject* k);
// A person's right click at the widget: a list's current row (else its first), a tree's focus
// node (else its first), any other widget's drawn centre.
void RightClickAsPerson(KitObject* k);
void ClickNodeAsPerson(KitObject* tree, TVIEW_Node* node);
// The pop-up menu key (Shift+F10, the Menu key) nobody consumed: a person's right click on what
// the widget has in hand: a tree's selected node, a list's current row (else its first selected
// one), else the widget itself; so every pop-up menu a right click opens opens from the keys.
void ContextClickAsPerson(KitObject* k);

// The script verb that gives the same events as a click on a hit ("click W.L 2 1", "toolbar
// W.T 3", "page W.N 1", "rclick W.T \"node\" expander"), or "" when a click there does nothing.
std::string VerbOf(KitObject* window, const kitdraw::Hit& hit, int button, int clickCount);

// A list's selection as a person makes it on a cell (a click, a navigation key): it becomes
// current; without a modifier it is selected alone and is the anchor; Ctrl toggles it (a row in a
// list of records, `select = rows`) and makes it the anchor; Shift selects from the anchor to it,
// keeping the anchor.
void ListSelect(KitObject* k, int row, int col, unsigned mods);

// A choice box item chosen (the script's `pick`, a person's choice from the drop-down): the item
// becomes current and 172 reports it.
void PickChoice(KitObject* cbox, int index);
// A notebook turned to a page (the script's `page`, a person's click on its tab): 174, 175.
void TurnPage(KitObject* notebook, int page);

// The click map of a window (pictures call it for every window they draw): a click at the drawn
// centre of every widget a person can click, and of every tool button and tab, must land on it.
// Each miss is journaled once per process as
// "clickmap <window> <widget>: lands on <what> at x,y".
void JournalClickMapOnce(KitObject* window);

}  // namespace kitcore
