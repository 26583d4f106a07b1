// The interaction script (HL_KIT_SCRIPT) and the journal (HL_KIT_JOURNAL): commands that press,
// type, choose, answer and advance the clock, the answers that alerts and popups take, window
// dumps, and the reset that tests start from.
#include "platform/kit/display.h"
#include "platform/kit/draw.h"
#include "platform/kit/internal.h"
#include "platform/kit/later.h"
#include "platform/kit/kitjournal.h"
#include "platform/kit/kittest.h"
#include "platform/kit/kittestverbs.h"
#include "platform/kit/person.h"
#include "platform/kit/scriptcmd.h"
#include "platform/kit/tview_detail.h"
#include "platform/os/os.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

using kitcore::K;

namespace {

// Runs text commands against the live windows and keeps a journal of what was run, what failed and
// what dumps showed. Lines from a file, a string or the environment wait in g_lines;
// ScriptHasCommand finds the next real one, ScriptTakeCommand moves past it, and RunScriptCommand
// splits it, looks the verb up in S_Table and calls its handler with a ScriptCall. Answers for
// alerts and popups go through two queues that can also draw on the next script line. Kit::Reset
// tears down the objects first, then the script, its queues and the journal.
std::vector<std::string> g_lines;
size_t g_next = 0;
// Also set by LoadScriptFile and SetScript, so a script given by the program is not replaced by
// the one HL_KIT_SCRIPT names. ResetScript clears it.
bool g_envChecked = false;
// First in, first out: filled by the answer command and AnswerNextAlert, emptied by
// TakeQueuedAnswer. Only values from ALRTW_NO to ALRTW_OK get in, which leaves 0 free to mean that
// nothing was queued.
std::deque<int> g_answers;
std::deque<int> g_popups;

// Guards the journal's lines, flags and file name. It is not recursive, so JournalLine,
// KeepJournal and the like must not be called while it is held.
std::mutex g_journalMutex;
std::vector<std::string> g_journal;
bool g_journalFileChecked = false;
std::string g_journalFile;
bool g_keepJournalByDefault = false;   // a test program's entry turns it on (kitjournal.h)
bool g_keepJournal = false;   // lines also kept in memory, for readers in the process

void S_CheckEnvironment() {
    if (g_envChecked) return;
    g_envChecked = true;
    if (const char* clock = std::getenv("HL_KIT_CLOCK"); clock && STR_CompareNoCase(clock, "wall") == 0)
        kit::UseWallClock(true);
    if (const char* path = std::getenv("HL_KIT_SCRIPT"); path && *path) {
        std::string error;
        // A script that can't be read is only reported; the program goes on without its lines.
        if (!kit::LoadScriptFile(path, &error)) STR_Printf("Interaction script %s: %s\n", path, error.c_str());
    }
}

// Splits a command into words; "quoted text" is one word with \" and \\ escapes.
std::vector<std::string> S_Words(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // A # opens a comment only where a word would start. Inside a word it stays, so W.List#2
        // and W.#3 come through whole.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    char e = line[++i];
                    word += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'v' ? '\v' : e;
                } else {
                    word += line[i];
                }
                ++i;
            }
            // Steps over the closing quote. With no closing quote i ends one past the size, which
            // the < tests here and above accept as the end of the line.
            ++i;
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        // A quoted "" is pushed as an empty word, so an empty argument still counts and keeps its
        // position.
        words.push_back(word);
    }
    return words;
}

// Gives 0 for anything that is not an answer; C_Answer turns that into an error.
int S_ParseAnswer(const std::string& word) {
    if (STR_CompareNoCase(word.c_str(), "no") == 0) return ALRTW_NO;
    if (STR_CompareNoCase(word.c_str(), "yes") == 0) return ALRTW_YES;
    if (STR_CompareNoCase(word.c_str(), "cancel") == 0) return ALRTW_CANCEL;
    if (STR_CompareNoCase(word.c_str(), "ok") == 0) return ALRTW_OK;
    int n = std::atoi(word.c_str());
    return n >= ALRTW_NO && n <= ALRTW_OK ? n : 0;
}

bool S_IsNumber(const std::string& word) {
    // Needed because strtol on an empty word stops at the terminator at once, which the last test
    // would take for a number. "-5" passes, "5x" does not.
    if (word.empty()) return false;
    char* end = nullptr;
    std::strtol(word.c_str(), &end, 10);
    return end && !*end;
}

// The active window wins over others of the same name. Otherwise only initialized windows count,
// and null means there was none.
KitObject* S_FindWindow(const std::string& name) {
    KitObject* active = kitcore::ActiveWindow();
    if (active && !active->destroyed && kitcore::EqualNoCase(active->name, name)) return active;
    KitObject* found = nullptr;
    for (KitObject* k : kitcore::LiveWindows())
        if (k->initialized && kitcore::EqualNoCase(k->name, name))
            found = k;   // the most recent window of that name
    return found;
}

// "Name#n": the n-th (from 1) direct child of that name, for the repeated panels of a list.
KitObject* S_FindNthChild(KitObject* container, const std::string& name, int n) {
    // n drops only when a name matches, since && tests the name first. For "Row#2" the first Row
    // takes n from 2 to 1 and the second takes it to 0 and is returned.
    for (KitObject* child : container->children)
        if (kitcore::EqualNoCase(child->name, name) && --n == 0) return child;
    return nullptr;
}

// Tries the numbered forms first, then PANEL_FindObject, then a depth-first walk that ignores
// case. In that walk a child's whole subtree is searched before its next sibling, so a deep match
// under the first child comes before a direct match further on. The numbered forms return at once,
// even with null, and so look at direct children only.
KitObject* S_FindChild(KitObject* container, const std::string& name) {
    // "#n": the n-th (from 1) direct child whatever its name, for objects made without one.
    if (name.size() > 1 && name[0] == '#' && name.find_first_not_of("0123456789", 1) == std::string::npos) {
        size_t n = static_cast<size_t>(std::atoi(name.c_str() + 1));
        return n >= 1 && n <= container->children.size() ? container->children[n - 1] : nullptr;
    }
    // The last # counts, and only with a name before it and nothing but digits after it. "Row#2"
    // is split into Row and 2, while "Row#a" and "Row#" go on as plain names.
    size_t hash = name.rfind('#');
    if (hash != std::string::npos && hash > 0 && hash + 1 < name.size() &&
        name.find_first_not_of("0123456789", hash + 1) == std::string::npos)
        return S_FindNthChild(container, name.substr(0, hash), std::atoi(name.c_str() + hash + 1));
    if (void* exact = PANEL_FindObject(container->self, name.c_str())) return K(exact);
    for (KitObject* child : container->children) {
        if (kitcore::EqualNoCase(child->name, name)) return child;
        if (KitObject* inner = S_FindChild(child, name)) return inner;
    }
    return nullptr;
}

// Reports a failure to both the caller, if it gave a place for the text, and the journal. It
// returns false so that a handler can end with it.
bool S_Fail(std::string* error, const std::string& message) {
    if (error) *error = message;
    kit::JournalLine("error " + message);
    return false;
}

// A tree view in the detail mode as a person reads it: its headings, then each row's columns.
std::string S_DetailRows(void* tview) {
    // Outside the detail mode nothing is added, and S_Value shows just the selection count.
    if (TVIEW_GetViewMode(tview) != TVIEW_MODE_DETAIL) return "";
    int cols = std::max(1, TVIEW_GetColCount(tview));
    std::string out = " detail [";
    for (int c = 1; c <= cols; ++c) {
        const char* heading = TVIEW_GetColHeader(tview, c);
        out += (c > 1 ? "|" : "") + std::string(heading ? heading : "");
    }
    out += "]";
    TVIEW_Node* root = TVIEW_GetRoot(tview);
    // Only the root's direct children become rows; nodes below them are left out. Two columns and
    // one row read: detail [Name|Size] [a.txt|12].
    for (int i = 0; i < TVIEW_GetChildCount(root); ++i) {
        TVIEW_Node* row = TVIEW_GetRelative(tview, root, TVIEW_CHILD, i);
        out += " [";
        for (int c = 1; c <= cols; ++c) out += (c > 1 ? "|" : "") + std::string(TVIEW_GetNodeColText(row, c));
        out += "]";
    }
    return out;
}

// The value part of a dump line. A text from LaterValue takes the place of everything else; then
// the class decides, and an object of no listed class shows its quoted text. A 1 by 2 list with
// the cursor on its first cell reads: 1x2 cur=1,1 [a|b].
std::string S_Value(KitObject* k) {
    if (std::string later = kitcore::LaterValue(k->self); !later.empty()) return later;
    void* o = k->self;
    if (CLASS_IsSubclass(k->cls, CBUT_Class())) return std::string(BUT_IsOn(o) ? "on" : "off") + " " + kitcore::Quote(k->text);
    if (CLASS_IsSubclass(k->cls, CBOX_Class())) {
        int sel = CBOX_GetSelIndex(o);
        return "sel=" + std::to_string(sel) + " " + kitcore::Quote(k->text);
    }
    if (CLASS_IsSubclass(k->cls, LBOX_Class())) {
        int rows = LBOX_GetNRows(o), cols = LBOX_GetNCols(o);
        std::string out = std::to_string(rows) + "x" + std::to_string(cols) + " cur=" + std::to_string(LBOX_GetCurRow(o)) +
                          "," + std::to_string(LBOX_GetCurCol(o));
        for (int r = 1; r <= rows; ++r) {
            out += " [";
            // Asking for a drawn cell can run the program's code, which may drop the list itself,
            // so it is checked again before each column. Rows left after that come out as empty
            // brackets.
            for (int c = 1; c <= cols && kitcore::IsLive(o); ++c) {
                if (c > 1) out += '|';
                // The cell as the user sees it: what its procedure draws, else its own content.
                std::string drawn;
                if (kitcore::DrawnCellText(o, r, c, &drawn)) out += drawn;
                else if (LBOX_HasText(o, r, c)) out += LBOX_GetText(o, r, c);
                else if (LBOX_HasValue(o, r, c)) out += "#" + std::to_string(LBOX_GetCellValue(o, r, c));
            }
            out += "]";
        }
        return out;
    }
    if (CLASS_IsSubclass(k->cls, TVIEW_Class())) {
        DynArray* sel = TVIEW_GetSelNodes(o);
        std::string out = "selected=" + std::to_string(sel->count);
        ARR_Dispose(sel);
        return out + S_DetailRows(o);
    }
    return kitcore::Quote(k->text);
}

// What the journal shows in place of the text of a password field (attribute "secret").
const char* const kSecretShown = "\"********\"";

// Adds one line per object, a parent before its children, with the path growing as it goes down:
// Main.Panel, then Main.Panel.OK. An object without a name shows as a question mark.
void S_Dump(KitObject* k, const std::string& path, std::vector<std::string>& lines) {
    // A list's drawing procedure may make or drop objects while its cells are asked for: walk a
    // copy of the children and pass over any that went.
    kitcore::Pin pin;
    const std::vector<KitObject*> children = k->children;
    for (KitObject* child : children) {
        if (!kitcore::IsLive(child->self)) continue;
        std::string childPath = path + "." + (child->name.empty() ? "?" : child->name);
        // Only departures from the usual state are written, so an enabled, visible, editable
        // object has no flags.
        std::string flags = std::string(child->enabled ? "" : " disabled") + (child->hidden ? " hidden" : "") +
                            (child->editable ? "" : " readonly");
        // The secret test comes first, so S_Value never puts a password's text into the dump.
        std::string value = kitcore::IsSecretField(child) ? kSecretShown : S_Value(child);
        lines.push_back("  " + childPath + " " + CLASS_GetName(child->cls) + " " + value + flags);
        S_Dump(child, childPath, lines);
    }
}

// ---- Built-in commands ------------------------------------------------------------------------

struct S_Command {
    kitcore::ScriptHandler handler = nullptr;
    std::string usage;
    // RunScriptCommand refuses a KitTests verb unless g_kitTestVerbs is on.
    kitcore::VerbUse use = kitcore::VerbUse::Person;
};

// On only in the kit's own test programs (kit::AllowKitTestVerbs); kit::Reset leaves it alone.
bool g_kitTestVerbs = false;

// Built on first use, so a command registered during static initialization finds the table ready
// whatever order the files are initialized in. Keys are in lower case, as RunScriptCommand looks
// them up.
std::map<std::string, S_Command>& S_Table() {
    static std::map<std::string, S_Command> table;
    return table;
}

using kitcore::ScriptCall;

bool C_Answer(const ScriptCall& c) {
    int answer = c.Need(2) ? S_ParseAnswer(c.words[1]) : 0;
    if (!answer) return c.Fail("bad answer: " + c.line);
    g_answers.push_back(answer);
    return true;
}

bool C_Popup(const ScriptCall& c) {
    if (!c.IsNumber(1)) return c.Fail("bad popup choice: " + c.line);
    // Any whole number is accepted here, 0 included, which is why TakeQueuedPopup reports
    // separately whether there was one.
    g_popups.push_back(c.Int(1));
    return true;
}

bool C_Advance(const ScriptCall& c) {
    if (!c.IsNumber(1)) return c.Fail("bad advance: " + c.line);
    kit::AdvanceClock(std::atoll(c.words[1].c_str()));
    return true;
}

bool C_Note(const ScriptCall& c) {
    std::string text;
    // Joins the split words with single spaces, so runs of blanks outside quotes shrink and a
    // trailing comment is gone.
    for (size_t i = 1; i < c.words.size(); ++i) text += (i > 1 ? " " : "") + c.words[i];
    kit::JournalLine("note " + text);
    return true;
}

bool C_Choose(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!c.IsNumber(2)) return c.Fail("choose needs a menu id: " + c.line);
    void* bar = WIN_GetMenuBar(k->self);
    if (!bar) return c.Fail(c.words[1] + " has no menu bar");
    // A fourth word picks among several items with the same id. One that isn't a number becomes 0
    // through Int and is refused by the next test.
    int nth = c.Need(4) ? c.Int(3) : 1;
    if (nth < 1) return c.Fail("choose needs an item count from 1: " + c.line);
    if (!kitcore::ChooseMenuItem(bar, c.Int(2), nth))
        return c.Fail("no enabled menu item " + c.words[2] + (nth > 1 ? " #" + c.words[3] : "") + " in " + c.words[1]);
    return true;
}

bool C_Pick(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!c.IsNumber(2)) return c.Fail("pick needs an index: " + c.line);
    // The index is tried out before the focus moves, so a bad one fails without disturbing the
    // field that has the focus.
    CBOX_GoToIndex(k->self, c.Int(2));
    if (!CBOX_IsValid(k->self)) return c.Fail("no item " + c.words[2] + " in " + c.words[1]);
    if (!kitcore::ReachesInput(k)) return c.Fail(c.words[1] + " does not take input");
    // The person's click on the box takes the focus (the field left reports its change), and
    // the choice is made from its drop-down (person_mouse.cpp).
    VOBJ_SetFocus(k->self);
    // Moving the focus lets the left field report its change, and the program's response may
    // destroy this box. That ends the command as a success, and the box must not be touched again.
    if (k->destroyed) return true;
    kitcore::PickChoice(k, c.Int(2));
    return true;
}

bool C_Node(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!c.Need(3)) return c.Fail("node needs a text: " + c.line);
    TVIEW_Node* node = kitcore::NodeByText(TVIEW_GetRoot(k->self), c.words[2]);
    if (!node) return c.Fail("no node " + kitcore::Quote(c.words[2]) + " in " + c.words[1]);
    // A person's click on the node's label.
    kitcore::ClickNodeAsPerson(k, node);
    return true;
}

bool C_Close(const ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, WIN_Class())) return c.Fail(c.words[1] + " is not a window");
    // The person closes the window: its changed field reports first, as the focus leaves it.
    kitcore::ReportPendingChange(k->self);
    // The report may itself have led the program to destroy the window. Then there is nothing left
    // to close and the command has succeeded.
    if (k->destroyed) return true;
    kitcore::UserClose(k->self);
    return true;
}

}  // namespace

namespace kitcore {

// The user's Close: the Close item of the window's control menu is chosen (195).
void UserClose(void* o) {
    KitObject* menu = K(WIN_GetControlMenu(o));
    // All the choice fields are filled before RES_Notify below, so that the program's handler
    // finds a complete choice when it asks what was picked.
    menu->hasChoice = true;
    menu->choiceId = WIN_CONTROL_CLOSE;
    menu->choiceData = MENU_GetItemData(menu->self, WIN_CONTROL_CLOSE);
    menu->choiceMenu = menu->self;
    const char* text = MENU_GetItemText(menu->self, WIN_CONTROL_CLOSE);
    menu->choiceText = text ? text : "";
    RES_Notify(o, KEV_CONTROL_MENU);
}

}  // namespace kitcore

namespace {

bool C_Dump(const ScriptCall& c) {
    if (!c.Need(2)) return c.Fail("missing object: " + c.line);
    // Checked here because DumpWindow treats an unknown name as ordinary output, not as an error.
    if (!S_FindWindow(c.words[1])) return c.Fail("no object " + c.words[1] + " for: " + c.line);
    kit::DumpWindow(c.words[1]);
    return true;
}

const kitcore::ScriptCommandRegistrar kAnswer("answer", &C_Answer, "answer yes|no|ok|cancel|1..4");
const kitcore::ScriptCommandRegistrar kPopup("popup", &C_Popup, "popup id");
const kitcore::ScriptCommandRegistrar kAdvance("advance", &C_Advance, "advance ms");
const kitcore::ScriptCommandRegistrar kNote("note", &C_Note, "note text");
const kitcore::ScriptCommandRegistrar kChoose("choose", &C_Choose, "choose W id [n]");
const kitcore::ScriptCommandRegistrar kPick("pick", &C_Pick, "pick W.C index");
const kitcore::ScriptCommandRegistrar kNode("node", &C_Node, "node W.T text");
const kitcore::ScriptCommandRegistrar kClose("close", &C_Close, "close W");
const kitcore::ScriptCommandRegistrar kDump("dump", &C_Dump, "dump W");

}  // namespace

namespace kitcore {


// Skips blank and comment lines, so after true g_next stands on a line with at least one word; the
// take and peek functions rely on this. While a crawl is under way it answers false and the script
// stays where it is.
bool ScriptHasCommand() {
    S_CheckEnvironment();
    if (Crawling() != CrawlPhase::None) return false;
    while (g_next < g_lines.size() && S_Words(g_lines[g_next]).empty()) ++g_next;
    if (g_next < g_lines.size()) return true;
    // Reached each time someone asks after the last line, not just once. A program that never had
    // script lines doesn't get here.
    if (!g_lines.empty()) PicturesScriptEnded();
    return false;
}

bool ScriptNextIs(const char* verb) {
    if (!ScriptHasCommand()) return false;
    std::vector<std::string> words = S_Words(g_lines[g_next]);
    return !words.empty() && STR_CompareNoCase(words[0].c_str(), verb) == 0;
}

// The position moves on before the command runs, so an alert raised by a press already sees the
// line after it as the next one. An empty string means there was no command.
std::string ScriptTakeCommand() { return ScriptHasCommand() ? g_lines[g_next++] : std::string(); }

std::string ScriptPeekCommand() { return ScriptHasCommand() ? g_lines[g_next] : std::string(); }

// Queued answers go first. With none, a script line is used only if the very next command is an
// answer: after "press W.Delete", a following "answer yes" serves the alert that the press opens.
// A malformed answer line is used up and gives 0, the same as no answer.
int TakeQueuedAnswer() {
    if (g_answers.empty() && ScriptNextIs("answer")) RunScriptCommand(ScriptTakeCommand(), nullptr);
    if (g_answers.empty()) return 0;
    int answer = g_answers.front();
    g_answers.pop_front();
    return answer;
}

int TakeQueuedPopup(bool* had) {
    if (g_popups.empty() && ScriptNextIs("popup")) RunScriptCommand(ScriptTakeCommand(), nullptr);
    *had = !g_popups.empty();
    if (!*had) return 0;
    int id = g_popups.front();
    g_popups.pop_front();
    return id;
}

void ResetScript() {
    ResetPictures();
    g_lines.clear();
    g_next = 0;
    g_envChecked = false;   // HL_KIT_SCRIPT, HL_KIT_CLOCK and HL_KIT_JOURNAL are read again
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_journalFileChecked = false;
    // Goes back to the program's default rather than to off, so a test program that keeps its
    // journal still does after a reset. The lines themselves are dropped by ClearJournal.
    g_keepJournal = g_keepJournalByDefault;
    g_journalFile.clear();
    g_answers.clear();
    g_popups.clear();
}

// Writes one line such as: error in save: code 5 "disk full". Trailing line ends are cut from the
// message first, and an empty message leaves just the code.
void JournalError(const char* what, int code, const std::string& message) {
    std::string text = message;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string line = "error in ";
    line += what;
    line += ": code ";
    line += std::to_string(code);
    if (!text.empty()) {
        line += ' ';
        line += Quote(text);
    }
    kit::JournalLine(line);
}

// The command as the journal and error lines show it: text typed into a password field is masked.
static std::string S_ShownCommand(const std::vector<std::string>& w, const std::string& line) {
    // The line must hold a word, or substr would throw; RunScriptCommand returns earlier when
    // there is none.
    std::string shown = line.substr(line.find_first_not_of(" \t"));
    // A busy line carries another command inside it, so that part goes through the same masking
    // and the words before it are kept as written.
    if (size_t inner = BusyCommandStart(shown); !w.empty() && kitcore::Lower(w[0]) == "busy" && inner != std::string::npos)
        return shown.substr(0, inner) + S_ShownCommand(S_Words(shown.substr(inner)), shown.substr(inner));
    if (w.size() < 3 || kitcore::Lower(w[0]) != "type") return shown;
    void* target = kit::Find(w[1]);
    KitObject* k = target ? K(target) : nullptr;
    return k && kitcore::IsSecretField(k) ? w[0] + " " + w[1] + " " + kSecretShown : shown;
}

// A blank or comment line counts as success. On success the error text is left as the caller had
// it.
bool RunScriptCommand(const std::string& line, std::string* error) {
    kitcore::Pin pin;
    std::vector<std::string> w = S_Words(line);
    if (w.empty()) return true;
    // Worked out before the handler runs, while the target can still be found. Handlers get this
    // form as their line, so their error messages stay masked too, while the words hold the real
    // text.
    const std::string shown = S_ShownCommand(w, line);
    kit::JournalLine("> " + shown);
    ScriptCall call{shown, w, error};
    auto& table = S_Table();
    auto found = table.find(kitcore::Lower(w[0]));
    if (found == table.end()) return call.Fail("unknown command: " + shown);
    if (found->second.use == VerbUse::KitTests && !g_kitTestVerbs)
        return call.Fail(kitcore::Lower(w[0]) + " is not a person's input (the kit's own tests only): " + shown);
    return found->second.handler(call);
}

bool ScriptCall::IsNumber(size_t index) const { return index < words.size() && ScriptIsNumber(words[index]); }

// Gives 0 for a missing word or one that is not a number, so a handler for which 0 is a real value
// must ask IsNumber first.
int ScriptCall::Int(size_t index) const { return IsNumber(index) ? std::atoi(words[index].c_str()) : 0; }

bool ScriptCall::Fail(const std::string& message) const { return S_Fail(error, message); }

// Reports the failure itself; a handler that gets null just returns false and adds no second
// error.
KitObject* ScriptCall::Object(size_t index) const {
    if (index >= words.size()) {
        Fail("missing object: " + line);
        return nullptr;
    }
    KitObject* k = K(kit::Find(words[index]));
    if (!k) Fail("no object " + words[index] + " for: " + line);
    return k;
}

void RegisterScriptCommand(const char* verb, ScriptHandler handler, const char* usage, VerbUse use) {
    // Registering a verb again, in any case of letters, replaces the earlier entry. A null usage
    // is stored as empty, and ScriptCommandUsages then shows the bare verb.
    S_Table()[kitcore::Lower(verb)] = S_Command{handler, usage ? usage : "", use};
}

std::vector<std::string> ScriptCommandUsages() {
    std::vector<std::string> out;
    for (const auto& [verb, command] : S_Table()) out.push_back(command.usage.empty() ? verb : command.usage);
    return out;
}

KitObject* ScriptFindWindow(const std::string& name) { return S_FindWindow(name); }

bool ScriptIsNumber(const std::string& word) { return S_IsNumber(word); }

}  // namespace kitcore

namespace kit {

void Reset() {
    kitcore::Pin pin;
    // Destroying objects can make the program create new ones, so the roots are gathered afresh
    // each round until none are left. The limit of 8 keeps a program that goes on creating them
    // from holding the reset forever.
    for (int round = 0; round < 8; ++round) {
        std::vector<KitObject*> roots;
        for (KitObject* k : kitcore::LiveObjects())
            if (!k->parent) roots.push_back(k);
        if (roots.empty()) break;
        for (KitObject* k : roots) {
            // An earlier root's destruction may have taken this one along since the list was made.
            if (k->destroyed) continue;
            k->kept = false;
            kitcore::Guarded("reset", [&] { RES_Destroy(k->self); });
        }
    }
    kitcore::ResetEditor();
    kitcore::ResetResources();
    kitcore::ResetMisc();
    kitcore::ResetEvents();
    kitcore::ResetScript();
    kitcore::RestoreKitClasses();
    kitcore::ResetScriptHandlers();
    kitcore::ResetLater();
    kitcore::FocusObject() = nullptr;
    kitcore::ActiveWindow() = nullptr;
    kitcore::TopWindows().clear();
    kitcore::EndModalHolds(0);
    kitcore::CollectGarbage();
    kitcore::ReuseAddresses(-1);
    // Comes after the teardown and the resets, so lines they wrote to the in-memory journal don't
    // show up in the next test.
    ClearJournal();
    ClearDiagnostics();
}

void ReuseAddresses(bool on) { kitcore::ReuseAddresses(on ? 1 : 0); }

bool LoadScriptFile(const std::string& path, std::string* error) {
    g_envChecked = true;
    // Read into a local list, so a failed read leaves the current script and its position alone.
    std::vector<std::string> lines;
    if (!os::ReadLines(path, lines)) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    g_lines = std::move(lines);
    g_next = 0;
    kitcore::ResetPictures();
    return true;
}

void SetScript(const std::string& text) {
    g_envChecked = true;
    g_lines.clear();
    size_t start = 0;
    // The <= gives a last, empty line when the text ends in a newline or is empty;
    // ScriptHasCommand skips it. For "a\nb" start goes 0, 2, 4 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        g_lines.push_back(line);
        start = end + 1;
    }
    g_next = 0;
    kitcore::ResetPictures();
}

// Runs the line at once, ahead of waiting script lines. False means either that the command failed
// or that Guarded did not carry it through.
bool RunCommand(const std::string& line, std::string* error) {
    bool ok = false;
    if (!kitcore::Guarded("command", [&] { ok = kitcore::RunScriptCommand(line, error); })) return false;
    return ok;
}

// Like RunCommand, but with modal holds ended and events flushed first, and flushed again
// afterwards, so the caller sees the state after the command's events.
bool RunCommandInLoop(const std::string& line, std::string* error) {
    kitcore::EndModalHolds(kitcore::NotifyDepth());
    EVT_Flush();
    bool ok = false;
    kitcore::Guarded("main loop", [&] { ok = kitcore::RunScriptCommand(line, error); });
    EVT_Flush();
    return ok;
}

// A failed command doesn't stop the run; it leaves an error line in the journal and the next one
// follows.
void RunScript() {
    while (kitcore::ScriptHasCommand()) {
        std::string line = kitcore::ScriptTakeCommand();
        kitcore::Guarded("script", [&] { kitcore::RunScriptCommand(line, nullptr); });
        EVT_Flush();
    }
}

// Also true while a crawl holds the script back, even with lines still waiting.
bool ScriptExhausted() { return !kitcore::ScriptHasCommand(); }

void AllowKitTestVerbs(bool allow) { g_kitTestVerbs = allow; }

// The first part names a window, and each later part is looked up inside the object found so far.
// "Main.List#2.OK" goes from the window Main to its second List and then to OK. Any part not found
// gives null, with nothing written to the journal.
void* Find(const std::string& dottedName) {
    size_t dot = dottedName.find('.');
    KitObject* k = S_FindWindow(dottedName.substr(0, dot));
    while (k && dot != std::string::npos) {
        size_t next = dottedName.find('.', dot + 1);
        std::string part = dottedName.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
        k = S_FindChild(k, part);
        dot = next;
    }
    return k && !k->destroyed ? k->self : nullptr;
}

bool Press(const std::string& dottedName) { return RunCommand("press " + dottedName); }

bool Type(const std::string& dottedName, const std::string& text) {
    void* o = Find(dottedName);
    // An unknown target returns false without an error line, since no command is run.
    if (!o) return false;
    std::string quoted = "\"";
    for (char c : text) {
        // Undoes in advance what S_Words does with escapes: a"b is sent as "a\"b" and read back as
        // a"b.
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return RunCommand("type " + dottedName + " " + quoted + "\"");
}

bool Choose(const std::string& window, int menuId) { return RunCommand("choose " + window + " " + std::to_string(menuId)); }

void AnswerNextAlert(int answer) {
    // An answer out of range is dropped without a word, as a queued 0 would look like an empty
    // queue.
    if (answer >= ALRTW_NO && answer <= ALRTW_OK) g_answers.push_back(answer);
}

std::string DumpWindow(const std::string& window) {
    KitObject* k = S_FindWindow(window);
    // The lines are gathered first and journaled afterwards, so anything journaled while cells are
    // being drawn stands before the dump and not in its middle.
    std::vector<std::string> lines;
    if (!k) {
        lines.push_back("dump " + window + " (no such window)");
    } else {
        lines.push_back("dump " + k->name + " " + kitcore::Quote(k->text));
        S_Dump(k, k->name, lines);
    }
    std::string out;
    for (const std::string& line : lines) {
        JournalLine(line);
        out += line + "\n";
    }
    return out;
}

const std::vector<std::string>& Journal() { return g_journal; }

void ClearJournal() {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_journal.clear();
}

void KeepJournal(bool keep) {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    g_keepJournal = keep;
    // Swapping with an empty vector gives the memory back, which clear would not have to do.
    if (!keep) std::vector<std::string>().swap(g_journal);
}

void KeepJournalByDefault(bool keep) {
    {
        // The inner block releases the mutex before KeepJournal takes it again; without it this
        // thread would lock itself out.
        std::lock_guard<std::mutex> lock(g_journalMutex);
        g_keepJournalByDefault = keep;
    }
    KeepJournal(keep);
}

bool KeepsJournal() {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    return g_keepJournal;
}

void JournalLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_journalMutex);
    if (g_keepJournal) g_journal.push_back(line);
    // The file name is looked up on the first line, and again on the first after ResetScript. The
    // file gets its lines whether or not they are also kept in memory.
    if (!g_journalFileChecked) {
        g_journalFileChecked = true;
        if (const char* path = std::getenv("HL_KIT_JOURNAL"); path && *path) g_journalFile = path;
    }
    if (g_journalFile.empty()) return;
    // Opened and closed for each line, so what was written is there even if the program dies soon
    // after. The lock is still held, which keeps lines from several threads whole; a file that
    // can't be opened is passed over.
    if (FILE* f = os::OpenFile(g_journalFile, "a")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

}  // namespace kit
