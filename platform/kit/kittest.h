// The kit's interaction script and journal as a C++ API: what HL_KIT_SCRIPT drives and
// HL_KIT_JOURNAL records, for tests and for tools that drive a program headless.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// Destroys every object and window, unloads every module, empties the event queue, the timers,
// the scripted answers and the journal, and sets the clock back to 0 (the start of each test);
// the environment (HL_KIT_SCRIPT, HL_KIT_CLOCK, HL_KIT_JOURNAL) is read again at the next use.
void Reset();

// Makes a freed object's memory serve the next object of its size at once (until Reset, or off),
// as a busy allocator may: a test then makes a new object at a gone one's address on purpose.
// A program run with HL_KIT_REUSE_ADDRESSES=1 does the same from its start.
void ReuseAddresses(bool on);

// ---- Interaction script -----------------------------------------------------------------------
// One command a line; "#" starts a comment. Commands (names are dotted: the window's resource
// name, then the names of objects inside it):
//   press W.B                 button B of window W gets 150 (its checked state toggles first)
//   type W.F "text"           the editor, choice box or list-box editor F gets the text (its
//                             text selected, then typed over key by key)
//   key W.F code [char]       F takes the focus and gets the key as a person's key (106, then
//                             107 for Tab or 108, Enter's 210; Enter unconsumed presses the
//                             window's default button)
//   keys W word...            a person's keys in window W, to its focused widget ("text",
//                             {Enter}, {Ctrl+Tab}, {Shift+Home}, {Alt+F}, ...)
//   choose W id               menu item id of W's menu bar is chosen (158, then 194)
//   select W.L row col        list box L's current cell
//   pick W.C index            choice box C's item index is chosen (172)
//   node W.T text             tree view T's first node with that text is selected (217)
//   answer yes|no|ok|cancel|1..4   the next alert's answer
//   popup id                  the next popup menu's choice (0: none)
//   close W                   window command 65536 (close) to W
//   advance ms                the kit's clock moves on; due timers fire
//   dump W                    the journal gets W's widget values
//   note text                 a line in the journal
// Quoted words take the escapes \n, \t and \v. The kit's own tests' low-level verbs (mouse, track,
// release, focus, notify) are refused unless allowed (kittestverbs.h).
// A command that names a missing object is journaled as an error and the script goes on.
bool LoadScriptFile(const std::string& path, std::string* error = nullptr);
void SetScript(const std::string& text);
// Runs one command at once (the program's modal loops and alerts also take commands from the
// script). False with a message when the command is malformed or its object is missing.
bool RunCommand(const std::string& line, std::string* error = nullptr);
// Runs one command as the program's event loop runs the next one: the program is back in its loop
// first (a modal window closed during its run is freed), and what the command posted is delivered
// after it.
bool RunCommandInLoop(const std::string& line, std::string* error = nullptr);
// Runs the rest of the script (as EVT_MainLoop does without the loop around it).
void RunScript();
bool ScriptExhausted();

// ---- The same actions as calls ----------------------------------------------------------------
void* Find(const std::string& dottedName);   // null when missing
bool Press(const std::string& dottedName);
bool Type(const std::string& dottedName, const std::string& text);
bool Choose(const std::string& window, int menuId);
void AnswerNextAlert(int answer);            // queued; taken by the next ALRTW_Process
void AdvanceClock(int64_t ms);
std::string DumpWindow(const std::string& window);   // also journaled
// The drawing pass over a list box, tree view or other object: 212 per shown cell or node, with
// what the procedures draw journaled one line per row or node; answers those lines.
std::vector<std::string> Draw(const std::string& dottedName);

// Every change of the wait pointer since the last Reset, oldest first (true: the wait pointer
// came on, false: it went off).
std::vector<bool> WaitCursorChanges();

// ---- Journal and diagnostic output ------------------------------------------------------------
// Lines: "open <name> \"<title>\"", "close <name> \"<title>\"", "alert <kind> \"<text>\" -> <answer>
// [(default)]", "modal <name> -> <value>", "dump ...", "error ...", "print ...", "beep".
const std::vector<std::string>& Journal();
void ClearJournal();
void JournalLine(const std::string& line);   // also appended to the file HL_KIT_JOURNAL names
std::string DiagnosticText();                // everything STR_Printf wrote
void ClearDiagnostics();

// The clock: virtual (moved by AdvanceClock, "advance" and EVT_Wait) unless the wall clock is
// chosen here or with HL_KIT_CLOCK=wall.
void UseWallClock(bool wall);

// How often the display's loop has woken from waiting for a person (for an event of the display,
// a timer falling due or a post from another thread), and how often it painted a window. An idle
// program on a display wakes for nothing.
unsigned long DisplayWakeups();
unsigned long DisplayPaints();

}  // namespace kit
