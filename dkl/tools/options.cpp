// The desktop options window: the notebook tab position, the colours of protected fields and of
// selected list rows, the list-box style, and the user's own entries of the Applications menu
// ("{path}name"), shown after the fixed data entries. Nothing is stored before OK; the desktop
// writes the options to the user's INI file when it ends.
#include <algorithm>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/tools/options.h"
#include "platform/os/os.h"
#include "wkres/appwin/useropts.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::FindNamed;

using dkl_bits::InfoAlert;

// The INI file keeps a name or path in so many bytes: the refusal says how many characters of the
// typed text's letters that is (a letter beyond A to Z takes two to four bytes).
std::string S_OptionsTooLong(const char* what, const char* noun, const std::string& text, size_t bytes) {
    // The refusal counts the characters in the leading part that fits the byte limit, so the
    // number depends on what was typed: 480 bytes hold 480 letters A to Z but 240 letters of two
    // bytes.
    size_t chars = os::Utf8Count(text.substr(0, os::Utf8Fit(text, text.size(), bytes)));
    // Byte count and character count agree only when each character takes one byte; the plain
    // wording is then exact.
    std::string of = text.size() == os::Utf8Count(text) ? "" : " of these letters";
    return std::string("Make ") + what + " shorter: a " + noun + " of at most " + std::to_string(chars) + " characters" +
           of + " is kept";
}

// S_FillOptions copies exactly 16 entries into each colour box, so the table must not get shorter.
// S_Ok hands the chosen word itself to the options and S_SelectColour finds it again by name, so
// the spelling is what is kept.
const char* const kColours[] = {"Default", "Blue",   "Gold",  "Gray",  "Green",     "Magenta",  "Black",   "Thistle",
                                "Yellow",  "Red",    "SkyBlue", "Sienna", "Wheat", "Plum", "SlateBlue", "LimeGreen"};
// Entry i stands in row i + 1 of the style list, and the same word with ".bmp" names the sample
// picture.
const char* const kStyles[] = {"Default", "Striped", "Grid"};
// Fixed and user entries share these rows. User entries that find no room are not shown, and S_Ok
// carries them over.
constexpr int kMaxRows = 16;
// The second limit serves twice: it cuts the raw text of a fixed entry that cannot be split, and
// it caps a typed path at two values of 240 bytes, 2 x 240 = 480.
constexpr size_t kMaxNamePath = 720, kBadPathChars = 480;
// An application is kept as "{path}name", its name in a line of the user's INI file that holds at
// most 253 characters ("App15 = " and the name).
constexpr size_t kMaxName = 245;
// Shown when CWIN_OptionsPathSplit answers 0, which can happen within the 480 bytes: by this
// wording a path of exactly 480 can be divided only in the middle, so a blank beside that point is
// enough to refuse it.
constexpr const char* kPathNotDivided =
    "Make Path shorter: it is kept in two parts of at most 240 characters (fewer of letters beyond A to Z), "
    "divided beside no blank";
// S_SplitOption ends the path at the first closing brace, so "{C:\a}b.exe}Tool" would come back as
// the path "C:\a" and the name "b.exe}Tool".
constexpr const char* kBraceInPath = "Remove } from Path: the user's INI file cannot keep it in a path";

// State of one run of the window, reset by OPTIONS_LoadShow before the controls are filled.
struct OptState {
    // Rows 1 to dataRows are the fixed entries and cannot be edited; user rows start at dataRows +
    // 1. With 3 fixed entries, row 4 is the first the user may change.
    int dataRows = 0;
    int lastCopied = -1;
};
OptState g_opt;

// A name that the window lacks is passed over without an error.
void S_EnableOption(void* window, const char* name, bool on) {
    if (void* o = FindNamed(window, name)) {
        if (on) VOBJ_Enable(o);
        else VOBJ_Disable(o);
    }
}

// A "{path}name" text as a row's name and path; false without both braces.
bool S_SplitOption(const std::string& text, std::string* name, std::string* path) {
    // "{C:\calc.exe}Calculator" gives the path "C:\calc.exe" and the name "Calculator". Text
    // before the opening brace is dropped, and an empty name or path is accepted.
    size_t open = text.find('{'), close = text.find('}');
    // In "}a{b" the braces are in the wrong order; without the last test the length given to
    // substr below would wrap round to a huge number.
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    *path = text.substr(open + 1, close - open - 1);
    *name = text.substr(close + 1);
    return true;
}

// Column 0 takes the number of the row being written, so two entries can change places without
// renumbering the list.
void S_SetOptionRow(void* list, int row, const std::string& name, const std::string& path) {
    LBOX_SetText(list, row, 0, std::to_string(row).c_str());
    LBOX_SetText(list, row, 1, name.c_str());
    LBOX_SetText(list, row, 2, path.c_str());
}

// Rebuilds the list from the options: the fixed entries first, then the user's. It also sets
// g_opt.dataRows, on which the selection, move and delete code depends.
void S_FillAppList(void* window) {
    void* list = FindNamed(window, "ApplicationList");
    LBOX_Reset(list);
    // Row 0 is the heading, so entries count from 1 and LBOX_GetNRows is used as the number of the
    // last entry.
    LBOX_SetText(list, 0, 0, " ");
    LBOX_SetText(list, 0, 1, "Name");
    LBOX_SetText(list, 0, 2, "Path");
    // The entry's number is narrow; the name and the path share the rest of the list.
    LBOX_SetColWidth(list, 0, 32);
    LBOX_SetColWidth(list, 1, 160);
    LBOX_SetColWidth(list, 2, 252);
    int row = 0;
    for (int i = 0; i < CWIN_OptionsTotalDatApplications() && i <= kMaxRows; ++i) {
        // A std::string cannot be built from null; the empty text used instead fails the split and
        // shows as an incorrect entry.
        std::string text = CWIN_OptionsGetNthDatApplication(i) ? CWIN_OptionsGetNthDatApplication(i) : "";
        std::string name, path;
        if (!S_SplitOption(text, &name, &path)) {
            name = "INCORRECT ENTRY!!!";
            path = os::Utf8Cut(text, kBadPathChars);
        }
        S_SetOptionRow(list, ++row, name, path);
    }
    // Must be set before the next loop, whose bound uses it: with 3 fixed entries j runs from 0 to
    // at most 12 and the user entries end at row 16.
    g_opt.dataRows = row;
    for (int j = 0; j < CWIN_OptionsTotalUserApplications() && g_opt.dataRows + j < kMaxRows; ++j) {
        std::string name, path;
        if (S_SplitOption(CWIN_OptionsGetNthApplication(j) ? CWIN_OptionsGetNthApplication(j) : "", &name, &path))
            S_SetOptionRow(list, ++row, name, path);
    }
}

// Reads the list's current row, so it has to run after the row has moved. A row outside 1 to 3,
// such as the heading, shows the Default picture.
void S_ShowStyleSample(void* window) {
    void* styles = FindNamed(window, "LBox1");
    int row = LBOX_GetCurRow(styles);
    std::string style = row >= 1 && row <= 3 ? kStyles[row - 1] : "Default";
    TED_SetText(FindNamed(window, "SampleIcon"), (style + ".bmp").c_str());
}

// The box gives the text of its current item only, so the search steps through the items and
// selects the match, whatever its case. Without a match nothing is selected here, and S_Ok leaves
// a colour alone when its box has no selection.
void S_SelectColour(void* box, const char* name) {
    if (!name) return;
    for (int i = 0; i < CBOX_GetCount(box); ++i) {
        CBOX_GoToIndex(box, i);
        if (STR_CompareNoCase(CBOX_GetCurText(box), name) == 0) {
            CBOX_SelectCur(box);
            return;
        }
    }
}

// Loads the controls from the current options. The application list is filled before the Add
// button is set, because that button depends on the number of rows.
void S_FillOptions(void* window) {
    for (const char* boxName : {"CBoxProt", "CBoxSel"}) {
        void* box = FindNamed(window, boxName);
        for (int i = 0; i < 16; ++i) CBOX_AppendItem(box, kColours[i], i, i);
    }
    void* styles = FindNamed(window, "LBox1");
    for (int i = 0; i < 3; ++i) LBOX_SetText(styles, i + 1, 1, kStyles[i]);
    S_FillAppList(window);
    for (const char* b : {"Up", "Down", "Remove", "Change"}) S_EnableOption(window, b, false);
    // With 15 rows a sixteenth can still be added; with 16 the button is off.
    S_EnableOption(window, "Add", LBOX_GetNRows(FindNamed(window, "ApplicationList")) <= 15);
    g_opt.lastCopied = -1;
    // Orientation 3 means tabs at the bottom and any other value shows as top; S_Ok writes 2 for
    // top.
    BUT_SetOn(FindNamed(window, CWIN_OptionsGetNBookTabOrient() == 3 ? "Bot" : "Top"));
    BUT_SetOff(FindNamed(window, CWIN_OptionsGetNBookTabOrient() == 3 ? "Top" : "Bot"));
    // Row 1, Default, stays chosen when the stored style is missing or matches no known name.
    int styleRow = 1;
    if (const char* style = CWIN_OptionsGetLBoxStyle(); style && *style)
        for (int i = 0; i < 3; ++i)
            if (STR_CompareNoCase(style, kStyles[i]) == 0) styleRow = i + 1;
    // LBOX_SelectCur works on the current cell, so the cell is set first; the sample below then
    // reads that row.
    LBOX_SetCurCell(styles, styleRow, 1);
    LBOX_SelectCur(styles);
    S_ShowStyleSample(window);
    S_SelectColour(FindNamed(window, "CBoxProt"), CWIN_OptionsGetReadOnlyColor());
    S_SelectColour(FindNamed(window, "CBoxSel"), CWIN_OptionsGetSelectedRowColor());
}

// A row counts as selected when any of its three cells is. The numbers come in ascending order,
// which S_DeleteRows relies on when it walks them backwards.
std::vector<int> S_SelectedOptionRows(void* list) {
    std::vector<int> rows;
    for (int row = 1; row <= LBOX_GetNRows(list); ++row)
        if (LBOX_IsSelected(list, row, 1) || LBOX_IsSelected(list, row, 0) || LBOX_IsSelected(list, row, 2))
            rows.push_back(row);
    return rows;
}

// The buttons and fields after the selection changed.
void S_FollowSelection(void* window) {
    void* list = FindNamed(window, "ApplicationList");
    std::vector<int> rows = S_SelectedOptionRows(list);
    void* name = FindNamed(window, "Name");
    void* path = FindNamed(window, "Path");
    // Moving and changing need exactly one selected row, and it must be a user row.
    if (rows.size() == 1 && rows[0] > g_opt.dataRows) {
        int row = rows[0];
        S_EnableOption(window, "Remove", true);
        S_EnableOption(window, "Change", true);
        // The first user row may not climb among the fixed entries. With 3 fixed entries and 6
        // rows, row 4 has no Up and row 6 no Down.
        S_EnableOption(window, "Up", row != g_opt.dataRows + 1);
        S_EnableOption(window, "Down", row != LBOX_GetNRows(list));
        TED_SetText(name, LBOX_GetText(list, row, 1));
        TED_SetText(path, LBOX_GetText(list, row, 2));
        g_opt.lastCopied = row;
        return;
    }
    for (const char* b : {"Up", "Down", "Change"}) S_EnableOption(window, b, false);
    // Several rows can be removed together, so this button asks only for a selection.
    S_EnableOption(window, "Remove", !rows.empty());
    TED_SetText(name, "");
    TED_SetText(path, "");
    g_opt.lastCopied = -1;
}

// Copies the row into "Name" and "Path" when exactly one row is selected.
void S_CopyRowWhenSingle(void* window, void* list, int row) {
    if (S_SelectedOptionRows(list).size() != 1) return;
    TED_SetText(FindNamed(window, "Name"), LBOX_GetText(list, row, 1));
    TED_SetText(FindNamed(window, "Path"), LBOX_GetText(list, row, 2));
    g_opt.lastCopied = row;
}

// Clears first because the list can hold several selected rows; afterwards only this one is
// selected.
void S_GoRow(void* list, int row) {
    LBOX_UnselectAll(list);
    LBOX_SetCurCell(list, row, 1);
    LBOX_SelectCur(list);
}

// Answers 1 for a key dealt with here and otherwise passes it to the list's default handling. A
// key that comes with any of the three modifier bits is swallowed.
int S_AppListKey(void* window, void* list) {
    if (EVT_GetModifiers() & (16u | 32u | 64u)) return 1;
    int key = EVT_GetKey(), row = LBOX_GetCurRow(list), rows = LBOX_GetNRows(list);
    bool userRows = rows > g_opt.dataRows;
    switch (key) {
    case 5:
        // Pressing the button, rather than deleting here, keeps the confirmation question and
        // respects the button's disabled state.
        if (VOBJ_IsEnabled(FindNamed(window, "Remove"))) BUT_Press(FindNamed(window, "Remove"));
        return 1;
    case 21:
    case 22: {
        int to = row + (key == 21 ? -1 : 1);
        // A step that would leave the user rows is ignored: with 3 fixed entries, going up from
        // row 4 stays there.
        if (to <= g_opt.dataRows || to > rows) return 1;
        S_GoRow(list, to);
        S_CopyRowWhenSingle(window, list, to);
        S_FollowSelection(window);
        return 1;
    }
    case 20:
    case 28:
        if (!userRows) return LBOX_DefNfy(list, KEV_KEY);
        S_GoRow(list, key == 20 ? g_opt.dataRows + 1 : rows);
        TED_SetText(FindNamed(window, "Name"), "");
        TED_SetText(FindNamed(window, "Path"), "");
        return 1;
    case 25:
        // Within three rows of the end the key goes straight to the last row: with 12 rows, from
        // row 9 on.
        if (userRows && rows - row <= 3) {
            S_GoRow(list, rows);
            return 1;
        }
        return LBOX_DefNfy(list, KEV_KEY);
    default:
        return LBOX_DefNfy(list, KEV_KEY);
    }
}

int S_AppListNfy(void* list, int event) {
    void* window = VOBJ_GetWindow(list);
    if (event == KEV_KEY) return S_AppListKey(window, list);
    if (event == KEV_CELL_CLICK) {
        // The default handling runs first so that the current row is the one clicked.
        int r = LBOX_DefNfy(list, event);
        int row = LBOX_GetCurRow(list);
        // A click on the heading or on a fixed entry leaves nothing selected, so the buttons that
        // act on a row go off.
        if (row <= g_opt.dataRows || row > LBOX_GetNRows(list)) LBOX_UnselectAll(list);
        S_FollowSelection(window);
        return r;
    }
    return LBOX_DefNfy(list, event);
}

void S_MoveRow(void* window, int step) {
    void* list = FindNamed(window, "ApplicationList");
    std::vector<int> rows = S_SelectedOptionRows(list);
    if (rows.empty()) return;
    int from = rows[0], to = from + step;
    if (to <= g_opt.dataRows || to > LBOX_GetNRows(list)) return;
    // Both texts are copied before the next line overwrites the row they come from. Moving row 5
    // up writes row 4's texts into 5, then these into 4.
    std::string name = LBOX_GetText(list, from, 1), path = LBOX_GetText(list, from, 2);
    S_SetOptionRow(list, from, LBOX_GetText(list, to, 1), LBOX_GetText(list, to, 2));
    S_SetOptionRow(list, to, name, path);
    LBOX_UnselectAll(list);
    LBOX_SetCurCell(list, to, 1);
    LBOX_SelectCur(list);
    // The entry has a new position, so Up and Down must be worked out again.
    S_FollowSelection(window);
    VOBJ_SetFocus(list);
}

void S_DeleteRows(void* window) {
    void* list = FindNamed(window, "ApplicationList");
    std::vector<int> rows = S_SelectedOptionRows(list);
    if (rows.empty()) {
        InfoAlert("No Rows Selected");
        return;
    }
    ALRTW_Alert* alert = ALRTW_DefWarningAlrtW("Do you want to delete the selected row(s)");
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    // Only the answer 4 goes on to delete.
    if (answer != 4) return;
    // Deletes from the bottom up: with rows 5 and 7 selected, deleting 5 first would turn row 7
    // into row 6 and the wrong entry would go.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (*it > g_opt.dataRows) LBOX_DeleteRow(list, *it);
    // The numbers in column 0 are plain text and do not follow when rows close up.
    for (int row = 1; row <= LBOX_GetNRows(list); ++row) LBOX_SetText(list, row, 0, std::to_string(row).c_str());
    LBOX_UnselectAll(list);
    S_EnableOption(window, "Add", true);
    g_opt.lastCopied = -1;
    S_FollowSelection(window);
}

// Each refusal shows its message, puts the focus on the list and returns, so the list is changed
// only after all the checks have passed.
void S_AddOrChange(void* window, bool add) {
    void* list = FindNamed(window, "ApplicationList");
    std::string name = TED_GetText(FindNamed(window, "Name")), path = TED_GetText(FindNamed(window, "Path"));
    // An empty text counts as blank too; only spaces are looked at, not tabs.
    auto blank = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
    // Blanks at the ends of a command mean nothing, and the INI file would not keep them.
    if (!blank(path)) path = path.substr(path.find_first_not_of(' '), path.find_last_not_of(' ') - path.find_first_not_of(' ') + 1);
    if (blank(name)) return InfoAlert("Specify Application Name"), VOBJ_SetFocus(list);
    if (blank(path)) return InfoAlert("Specify Path"), VOBJ_SetFocus(list);
    if (name.size() + path.size() > kMaxNamePath) return InfoAlert("Make Name and/or Path shorter"), VOBJ_SetFocus(list);
    // The user's INI file keeps a path in two values of 240 bytes: a longer one is refused
    // here rather than cut when the options are written.
    if (path.size() > kBadPathChars)
        return InfoAlert(S_OptionsTooLong("Path", "path", path, kBadPathChars)), VOBJ_SetFocus(list);
    if (CWIN_OptionsPathSplit(path) == 0) return InfoAlert(kPathNotDivided), VOBJ_SetFocus(list);
    if (path.find('}') != std::string::npos) return InfoAlert(kBraceInPath), VOBJ_SetFocus(list);
    // Trailing blanks go before the length and duplicate checks, so "Calc " is refused when "Calc"
    // exists. Leading blanks stay.
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.size() > kMaxName) return InfoAlert(S_OptionsTooLong("Name", "name", name, kMaxName)), VOBJ_SetFocus(list);
    std::vector<int> selected = S_SelectedOptionRows(list);
    // -1 matches no row, so a new name is compared with all entries, while a changed entry may
    // keep its own name.
    int changing = add || selected.empty() ? -1 : selected[0];
    // Fixed entries are compared as well, and case counts: "calc" and "Calc" may stand side by
    // side.
    for (int row = 1; row <= LBOX_GetNRows(list); ++row)
        if (row != changing && name == LBOX_GetText(list, row, 1)) return InfoAlert("Duplicate Application Name"), VOBJ_SetFocus(list);
    if (add) {
        int row = LBOX_GetNRows(list) + 1;
        S_SetOptionRow(list, row, name, path);
        LBOX_UnselectAll(list);
        LBOX_SetCurCell(list, row, 1);
        LBOX_SelectCur(list);
        S_FollowSelection(window);
        S_EnableOption(window, "Add", LBOX_GetNRows(list) <= 15);
    } else if (changing > g_opt.dataRows) {
        S_SetOptionRow(list, changing, name, path);
    }
    VOBJ_SetFocus(list);
}

void S_Select(void* window) {
    // The directory on entry is kept and restored at the end, so browsing here does not change
    // what relative paths mean for the rest of the program.
    std::string here = FSELW_GetCurDir() ? FSELW_GetCurDir() : "";
    void* mainWin = WMGR_GetMainWin();
    if (const char* dir = CWIN_GetFileSelectDir(mainWin); dir && *dir) os::SetCurrentDirectory(dir);
    char* chosen = FSELW_ChooseFile("Choose the File ... ", "", nullptr);
    if (chosen) {
        TED_SetText(FindNamed(window, "Path"), chosen);
        STR_Dispose(chosen);
    }
    // Must be read before the old directory is restored, or the next choice would not start where
    // the user left off. It is remembered even when no file was chosen.
    if (const char* left = FSELW_GetCurDir()) CWIN_SetFileSelectDir(mainWin, left);
    if (!here.empty()) os::SetCurrentDirectory(here.c_str());
}

void S_Ok(void* window) {
    if (BUT_IsOn(FindNamed(window, "Top"))) CWIN_OptionsSetNBookTabOrient(2);
    else if (BUT_IsOn(FindNamed(window, "Bot"))) CWIN_OptionsSetNBookTabOrient(3);
    void* prot = FindNamed(window, "CBoxProt");
    if (CBOX_HasSel(prot)) {
        // CBOX_GetCurText reads the current item, which need not be the selected one, so the box
        // is moved to the selection first.
        CBOX_GoToIndex(prot, CBOX_GetSelIndex(prot));
        CWIN_OptionsSetReadOnlyColor(CBOX_GetCurText(prot));
    }
    void* sel = FindNamed(window, "CBoxSel");
    if (CBOX_HasSel(sel)) {
        CBOX_GoToIndex(sel, CBOX_GetSelIndex(sel));
        CWIN_OptionsSetSelectedRowColor(CBOX_GetCurText(sel));
    }
    int styleRow = LBOX_GetCurRow(FindNamed(window, "LBox1"));
    CWIN_OptionsSetLBoxStyle(styleRow >= 1 && styleRow <= 3 ? kStyles[styleRow - 1] : "Default");
    // The background resources are renewed after the colours are set and before the windows are
    // told to redraw.
    CWIN_SetNotEditableBgRes();
    CWIN_SetProtBgRes();
    CWIN_SetSelectedRowBgRes();
    if (void* mainWin = WMGR_GetMainWin()) CWIN_PropagateToAllChildWins(mainWin, KEV_REDRAW, nullptr);
    // The texts are copied because the application array is disposed of below, while entries that
    // had no row must still be added back.
    std::vector<std::string> old;
    for (int i = 0; i < CWIN_OptionsTotalUserApplications(); ++i)
        old.push_back(CWIN_OptionsGetNthApplication(i) ? CWIN_OptionsGetNthApplication(i) : "");
    CWIN_OptionsDisposeAppArray();
    CWIN_OptionsSetAppArray();
    void* list = FindNamed(window, "ApplicationList");
    // Joins each user row into the "{path}name" form that S_SplitOption takes apart.
    for (int row = g_opt.dataRows + 1; row <= LBOX_GetNRows(list); ++row)
        CWIN_OptionsAddApplication(("{" + std::string(LBOX_GetText(list, row, 2)) + "}" + LBOX_GetText(list, row, 1)).c_str());
    // With 3 fixed entries the list had room for 13 user entries, so the old ones from index 13 on
    // are appended unchanged. std::max keeps a negative difference from becoming a huge size_t,
    // which would skip them all.
    for (size_t i = static_cast<size_t>(std::max(0, kMaxRows - g_opt.dataRows)); i < old.size(); ++i)
        CWIN_OptionsAddApplication(old[i].c_str());
    WIN_EndModal(window, 1);
}

// One handler serves all eight buttons and tells them apart by resource name, so a renamed button
// must be changed here and in OPTIONS_LoadShow.
int S_Press(void* button, int) {
    void* window = VOBJ_GetWindow(button);
    std::string name = RES_GetName(button);
    if (name == "OK") S_Ok(window);
    else if (name == "Cancel") WIN_EndModal(window, 0);
    else if (name == "Up") S_MoveRow(window, -1);
    else if (name == "Down") S_MoveRow(window, 1);
    else if (name == "Remove") S_DeleteRows(window);
    else if (name == "Add") S_AddOrChange(window, true);
    else if (name == "Change") S_AddOrChange(window, false);
    else if (name == "Select") S_Select(window);
    return 1;
}

// The default handling moves the current row first; the sample is then drawn from the new row.
int S_StyleNfy(void* list, int event) {
    int r = LBOX_DefNfy(list, event);
    S_ShowStyleSample(VOBJ_GetWindow(list));
    return r;
}

}  // namespace

void OPTIONS_LoadShow(void*) {
    RES_LoadModule("HLOptns", "HLOptns.DAT");   // nothing to do once loaded
    void* window = WIN_Load("HLOptns", "Win1");
    if (!window) return;
    // Clears what an earlier run left behind, before any handler can read it.
    g_opt = OptState{};
    for (const char* b : {"OK", "Cancel", "Up", "Down", "Remove", "Add", "Change", "Select"})
        WIN_AddNfyHandler(window, b, KEV_PRESS, S_Press);
    WIN_AddNfyHandler(window, "ApplicationList", KEV_CELL_CLICK, S_AppListNfy);
    WIN_AddNfyHandler(window, "ApplicationList", KEV_KEY, S_AppListNfy);
    WIN_AddNfyHandler(window, "LBox1", KEV_CELL_CLICK, S_StyleNfy);
    WIN_Init(window);
    S_FillOptions(window);
    WIN_RunModal(window);
    WIN_Close(window);
    EVT_Flush();
}
