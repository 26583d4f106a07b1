// The kit's seams to a person: pictures of windows (HL_KIT_PICTURES, the script's "snap") and
// the display (HL_KIT_DISPLAY=1 with a display present), where a person's mouse and keys become
// the script's commands. The loops, alerts and popups call these; without a picture folder or a
// display they do nothing and the kit stays headless.
#pragma once

#include "platform/kit/internal.h"

#include <string>
#include <vector>

namespace kitcore {

// ---- Pictures (pictures.cpp) ---------------------------------------------------------------------
// A window was opened: with a picture folder, its picture is drawn.
void PicturesWindowOpened(KitObject* window);
// The script has no command left: with a picture folder, every shown window is drawn (once per
// script).
void PicturesScriptEnded();
void ResetPictures();

// An alert as shown (alert.cpp fills it; kinds and answers as ALRTW_ codes).
struct AlertShown {
    std::string kind;
    std::string title;  // its window's title
    std::string text;
    std::vector<std::string> labels;
    std::vector<int> answers;
    int defaultAnswer = 0;
    int focused = -1;   // the button with the keyboard focus (from 0)
};
void PicturesAlert(const AlertShown& alert);

// ---- A person's keys in an alert (alert_keys.cpp) -----------------------------------------------
// The button that has the focus as the alert opens: the default one.
int AlertFirstFocus(const AlertShown& alert);
// A key in the alert: Tab, Shift+Tab and the arrows move the focus between the buttons; Space and
// Enter answer the focused button's answer, Escape Cancel (else No), a mnemonic letter its button's
// (several buttons of one letter take the focus in turn). 0 when the key answers nothing.
int AlertKey(AlertShown& alert, int code, const std::string& character, unsigned mods);
// The key as a word of the script's `keys` ("{Tab}", "{Shift+Tab}", "{Space}", "y").
std::string AlertKeyWord(int code, const std::string& character, unsigned mods);
// Without a display: the script's `keys alert ...` commands that follow give the alert's keys
// until one answers it; 0 when none did.
int ScriptAlertKeys(AlertShown& alert);
// True while ScriptAlertKeys waits: `keys alert` hands its keys to AlertScriptKey.
bool AlertTakesKeys();
void AlertScriptKey(int code, const std::string& character, unsigned mods);

// ---- The display (display.cpp) -------------------------------------------------------------------
// The next command from a person: 1 with a command in line, 0 when nothing came yet (the caller
// runs its timers and posts and asks again), -1 when there is no display (headless, or no
// window of the program is shown). With nothing from the person yet it waits: for the display's
// next event, a post from another thread, or at most waitMs (-1: no limit), when the caller's
// next timer falls due. The windows are drawn again only when something was delivered since.
int DisplayNextCommand(std::string* line, int64_t waitMs = -1);
// A person's answer to an alert (an ALRTW_ code), 0 without a display.
int DisplayAlert(const AlertShown& alert);
// A person's choice from a popup menu: true with the id (0 for none) when the display showed
// it, false without a display.
bool DisplayPopup(void* menu, int* id);
// Where the next pop-up menu of the window opens (in its pixels): the item a person's Shift+F10 or
// Menu key opened it for, as a press sets it for a click.
void DisplayNotePopupSpot(KitObject* window, int x, int y);
// True while the program's windows are on a display: a person is there to answer.
bool DisplayPresent();
// A person's choice from a choice box's drop-down, shown under the box (in the window's pixels):
// true with the item's index (-1 for none) when the display showed it, false without a display.
bool DisplayChoice(KitObject* window, void* cbox, int x, int y, int w, int h, int* index);
// The next move of a person's mouse over the window while a press is being handled (the program
// tracks the mouse): true with its point (the window's pixels) and whether the button is still
// held; a release ends the moves (it stays to be delivered). False without a display, or when the
// person's mouse did something else first (pressed elsewhere, turned the wheel); keys and the like
// wait for their turn.
bool DisplayTrackMouse(KitObject* window, int* x, int* y, bool* held);
// The display's clipboard: the text put there (true) or its text now (true; "" when nobody holds
// any); false without a display, where the kit keeps its own.
bool DisplayClipboardPut(const std::string& text);
bool DisplayClipboardGet(std::string* text);

}  // namespace kitcore
