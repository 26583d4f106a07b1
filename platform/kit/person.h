// A person's input as the kit's own events. The display turns each key a person presses into a
// call here (code, character, modifiers), and the key then takes the road every key takes: to the
// focused widget of its window as 106, then 107 for Tab or 108 for the rest unless consumed, and
// the widget's own procedure and default handler do the rest (a text edit's caret and selection,
// a grid's keys). The script's key verbs (`key`, `type`, `tab`, `enter`) send the same strokes.
// Inside the kit; tests call it in process, with no display.
#pragma once

#include "platform/kit/internal.h"

#include <string>

// F10: the key that drops a window's first menu.
enum { KEY_CODE_F10 = 60 };

namespace kitcore {

// One key stroke to the object, as the platform sends it: 106; unless consumed, 107 for Tab
// (data {key, backwards}) or 108 for the rest; Enter then reports 210 unless consumed. False when
// the object went. consumed tells whether a procedure consumed the key.
bool Stroke(KitObject* k, int code, const std::string& character, unsigned mods, bool* consumed = nullptr);

// A key to an object that has the focus, and what its window does with it when nobody consumed
// it (a focused push button takes Enter itself): Enter presses the window's default button
// (enabled and shown), Escape closes a modal window.
void KeyTo(KitObject* k, int code, const std::string& character, unsigned mods);

// The object a person's key in the window goes to: the widget inside it that has the focus; when
// none has, the window's first tab stop takes the focus; the window itself when nothing can.
KitObject* KeyTarget(KitObject* window);

// A person's key in a window (code and modifiers as the kit's, the character for codes 1 and 2):
// journaled as the script's `key` line, then KeyTo the key target. F10 and Alt with a menu
// title's mnemonic letter drop that menu instead (without a display its choice is the script's
// next `popup` answer).
void PersonKey(KitObject* window, int code, const std::string& character, unsigned mods);

// The menu bar title (from 0) a key drops in the window: F10 the first, Alt with a letter the title
// whose mnemonic it is; -1 for any other key, or when the window has no such title.
int MenuKeyTitle(KitObject* window, int code, const std::string& character, unsigned mods);

// The shortest dotted name the script's lookup resolves to the object of the window, or "".
std::string ScriptPath(KitObject* window, KitObject* target);

}  // namespace kitcore
