// Scenarios driven through the interaction script and checked in the journal: a grid of
// value-word rows that grows, is drawn and clicked; a notebook page turned; typing and Tab; a
// drop on a target that refuses it.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives windows built in code with script commands and compares two records: the events that
// notify procedures pass to Seen, and the journal lines picked out by Lines or Has. A test builds
// its window and children, gives them their procedures, shows the window, runs the script and then
// checks. The fixture resets the kit on both sides of a test and empties g_events; the other
// globals, g_keepPage and g_notified, are set by the tests that use them.
struct KitInteraction : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        g_events.clear();
    }
    void TearDown() override { kit::Reset(); }

    // Static because notify procedures are plain functions that have no fixture instance to reach.
    static std::vector<std::string> g_events;
};
std::vector<std::string> KitInteraction::g_events;

// Builds entries such as "Grid:104 2,1 button 1": name, event number, then whatever detail the
// caller adds, which must bring its own leading space.
void Seen(void* object, int event, const std::string& extra = "") {
    KitInteraction::g_events.push_back(std::string(RES_GetName(object)) + ":" + std::to_string(event) + extra);
}

// Matches the prefix at the start of a line alone, so "draw " finds the drawn rows but not the
// echo "> draw Accounts.Grid".
std::vector<std::string> Lines(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : kit::Journal())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The resource name set here is the first part of script paths such as Accounts.Grid.
void* Window(const char* name) {
    void* window = WIN_Create(name);
    RES_SetName(window, name);
    return window;
}

// The procedure is in place before the object joins its parent, so it would also see an event
// raised by the joining. A null proc leaves the class's own handling.
void* Child(void* parent, CLASS_Rec* cls, const char* name, NfyProc proc) {
    void* object = CLASS_NewObject(cls);
    RES_SetName(object, name);
    if (proc) RES_SetNfy(object, proc);
    RES_AddChild(parent, object);
    return object;
}

// ---- A grid of account records ------------------------------------------------------------------

struct Account {
    const char* name;
    int balance;
};
// Grid cells hold the bare addresses of these records, so the array must outlive every grid filled
// from it.
Account g_accounts[] = {{"Alice", 10}, {"Bob", -3}, {"Carol", 7}};

// Returns 1 for the cells it has drawn itself; headings, rows without a record and all other
// events go to the list box default.
int GridProc(void* grid, int event) {
    if (event == KEV_CELL_DRAW) {
        // Column 1 shows the record's name, column 2 its balance; headings draw as the kit does.
        LBOX_Cell cell{};
        LBOX_GetEventCell(grid, &cell);
        // Column 1 is read whichever column is being drawn, because the fill loop stores the
        // record's address there alone. For cell 2,2 this finds Bob's record through cell 2,1 and
        // draws "-3".
        auto* account = reinterpret_cast<Account*>(LBOX_GetCellValue(grid, cell.row, 1));
        if (cell.row >= 1 && account) {
            // The temporary string made by to_string lives until the call returns, so its c_str()
            // is valid for the drawing.
            LBOX_DrawText(grid, cell.col == 1 ? account->name : std::to_string(account->balance).c_str());
            LBOX_DrawInfo info{};
            // Since this procedure replaces the default drawing, it must mark the focus itself;
            // that is the word "focus" after "Bob" in the journal.
            if (LBOX_GetCurDrawInfo(grid, &info) && info.focus) LBOX_DrawFocus(grid);
            return 1;
        }
        return LBOX_DefNfy(grid, event);
    }
    if (event == KEV_MOUSE_DOWN || event == KEV_CELL_CLICK || event == KEV_DOUBLE_CLICK) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(grid, &cell);
        Seen(grid, event, " " + std::to_string(cell.row) + "," + std::to_string(cell.col) + " button " +
                              std::to_string(EVT_GetButton()));
    }
    return LBOX_DefNfy(grid, event);
}

int FillOnCreate(void* window, int event) {
    // The default handling of the create event comes first, so the fill works on a window that has
    // had it. Its result is returned whatever the fill does.
    int handled = WIN_DefNfy(window, event);
    if (event == KEV_CREATE) {
        // The fill loop: the value of the current cell, then down; the grid has one row to start.
        void* grid = PANEL_FindObject(window, "Grid");
        LBOX_GoHome(grid);
        for (Account& account : g_accounts) {
            // The value word is the record's address, not a copy. Three records end in three rows:
            // the step down after Carol adds no fourth to the count.
            LBOX_SetValue(grid, reinterpret_cast<intptr_t>(&account));
            LBOX_GoDown(grid);
        }
    }
    return handled;
}

TEST_F(KitInteraction, GridOfValueWordsGrowsIsDrawnAndClicked) {
    void* window = Window("Accounts");
    RES_SetNfy(window, FillOnCreate);
    void* grid = Child(window, LBOX_Class(), "Grid", GridProc);
    LBOX_SetSize(grid, 1, 2);
    LBOX_SetText(grid, 0, 1, "Name");
    LBOX_SetText(grid, 0, 2, "Balance");
    WIN_Show(window);
    // Stops the test here if the grid did not grow, since the script and the checks below rely on
    // row 3.
    ASSERT_EQ(LBOX_GetNRows(grid), 3);

    // The draw stands between the two left clicks, so the focus is still on row 2 from the first.
    // Row 9 is past the three rows and must fail without an event.
    kit::SetScript(
        "click Accounts.Grid 2 1\n"
        "draw Accounts.Grid\n"
        "dclick Accounts.Grid 3 2\n"
        "rclick Accounts.Grid 1 1\n"
        "click Accounts.Grid 9 1\n");
    kit::RunScript();

    EXPECT_EQ(Lines("draw "), (std::vector<std::string>{
                                  "draw Accounts.Grid row 0: \"Name\" | \"Balance\"",
                                  "draw Accounts.Grid row 1: \"Alice\" | \"10\"",
                                  "draw Accounts.Grid row 2: \"Bob\" focus | \"-3\"",
                                  "draw Accounts.Grid row 3: \"Carol\" | \"7\"",
                              }));
    // A double click sends the full pair of a single click, 104 and 215, before its own 226. A
    // right click sends 104 and no 215.
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "Grid:104 2,1 button 1", "Grid:215 2,1 button 1",                            // click
                            "Grid:104 3,2 button 1", "Grid:215 3,2 button 1", "Grid:226 3,2 button 1",   // double
                            "Grid:104 1,1 button 3",                                                     // right
                        }));
    // The right click selected the cell it was on alone (so a pop-up menu acts on it); the double
    // click's cell is no longer selected.
    EXPECT_EQ(LBOX_GetCurRow(grid), 1);
    EXPECT_EQ(LBOX_GetCellValue(grid, 3, 2), 0);   // column 2 holds no value word
    EXPECT_EQ(LBOX_IsSelected(grid, 2, 1), 0);
    EXPECT_EQ(LBOX_IsSelected(grid, 3, 2), 0);
    EXPECT_EQ(LBOX_IsSelected(grid, 1, 1), 1);
    // Every command is echoed; the click outside the grid is an error.
    EXPECT_TRUE(Has(kit::Journal(), "> dclick Accounts.Grid 3 2"));
    EXPECT_TRUE(Has(kit::Journal(), "error no cell 9,1 in Accounts.Grid"));
}

// ---- A notebook -----------------------------------------------------------------------------------

bool g_keepPage = false;
int BookProc(void* book, int event) {
    if (event == KEV_PAGE_CHANGING || event == KEV_PAGE_CHANGED) {
        // The notify data holds the target page number itself, cast to a pointer, so it must not
        // be dereferenced. The current page is still the old one at 174 and already the new one at
        // 175, which gives "0->1" and then "1->1".
        Seen(book, event, " " + std::to_string(NBOOK_GetCurPage(book)) + "->" +
                              std::to_string(reinterpret_cast<intptr_t>(RES_GetNfyData(book))));
        // Consuming the mouse during the changing event is how a procedure holds the book on its
        // page.
        if (event == KEV_PAGE_CHANGING && g_keepPage) VOBJ_ConsumeMouse(book);
    }
    return NBOOK_DefNfy(book, event);
}

TEST_F(KitInteraction, NotebookPageTurnsWithEventsBeforeAndAfter) {
    void* window = Window("Setup");
    void* book = Child(window, NBOOK_Class(), "Book", BookProc);
    Child(book, PANEL_Class(), "General", nullptr);
    Child(book, PANEL_Class(), "Colours", nullptr);
    WIN_Show(window);
    g_keepPage = false;
    ASSERT_TRUE(kit::RunCommand("page Setup.Book 1"));
    EXPECT_EQ(NBOOK_GetCurPage(book), 1);
    g_keepPage = true;   // a page that must not be left (a field on it is wrong)
    ASSERT_TRUE(kit::RunCommand("page Setup.Book 0"));
    EXPECT_EQ(NBOOK_GetCurPage(book), 1);
    // The refused turn leaves 174 as the last entry: no 175 follows, because no page changed.
    EXPECT_EQ(g_events, (std::vector<std::string>{"Book:174 0->1", "Book:175 1->1", "Book:174 1->0"}));
    EXPECT_TRUE(Has(kit::Journal(), "page Setup.Book stays 1"));
    // The book has pages 0 and 1. A page that does not exist makes the command fail, whereas a
    // turn the book refused above still counted as a command carried out.
    EXPECT_FALSE(kit::RunCommand("page Setup.Book 2"));
}

// ---- Typing and Tab ---------------------------------------------------------------------------------

int FieldProc(void* field, int event) {
    // Recorded ahead of the default handling, with the text the field holds when the event
    // arrives.
    if (event == KEV_TEXT_CHANGED || event == KEV_VALUE_ENTERED) Seen(field, event, " " + std::string(TED_GetText(field)));
    if (event == KEV_AUTO_TAB) {
        const auto* tab = static_cast<const VOBJ_AutoTab*>(RES_GetNfyData(field));
        Seen(field, event, tab && tab->backwards ? " back" : " forward");
    }
    if (event == KEV_FIELD_FOCUS) Seen(field, event);
    // Codes are upper case: the character goes in, then the whole text is raised.
    int handled = TED_DefNfy(field, event);
    // Runs after TED_DefNfy because the new character is in the text only then; raised earlier,
    // the latest letter would stay lower case.
    if (event == KEV_CHAR && std::string(RES_GetName(field)) == "Code") {
        std::string text = TED_GetText(field);
        // The cast to unsigned char matters: toupper is undefined for negative values, which a
        // plain char above 127 can have.
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        TED_SetText(field, text.c_str());
    }
    return handled;
}

TEST_F(KitInteraction, TypingReachesTextChangedAndTabMovesToTheNextField) {
    void* window = Window("Entry");
    void* code = Child(window, TED_Class(), "Code", FieldProc);
    void* name = Child(window, TED_Class(), "Name", FieldProc);
    TED_SetMaxChars(code, 4);
    WIN_Show(window);
    kit::SetScript(
        "type Entry.Code \"ab-12\"\n"
        "tab Entry.Code\n"
        "type Entry.Name \"Acme\"\n"
        "enter Entry.Name\n"
        "tab Entry.Name back\n");
    kit::RunScript();
    // "ab-12" has five characters and the limit is 4, so the 2 is dropped and "ab-1" is raised to
    // "AB-1".
    EXPECT_STREQ(TED_GetText(code), "AB-1");   // four characters fit
    EXPECT_STREQ(TED_GetText(name), "Acme");
    EXPECT_EQ(VOBJ_GetFocus(), code);
    // The typed code reports as Tab leaves it; the name reports at Enter, and then not again.
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "Code:116", "Code:128 AB-1", "Code:107 forward", "Name:116", "Name:210 Acme",
                            "Name:107 back", "Code:116",
                        }));
}

TEST_F(KitInteraction, TextTypedIntoASecretFieldNeverReachesTheJournal) {
    void* window = Window("Logon");
    void* user = Child(window, TED_Class(), "User", nullptr);
    void* password = Child(window, TED_Class(), "Password", nullptr);
    // Must be set before the script types, since the journal echoes each command as it runs.
    RES_SetAttr(password, "secret", "1");
    WIN_Show(window);
    // The third command types no text and leaves the password as it was. The dump is there because
    // it writes out the window, another way the text could reach the journal.
    kit::SetScript(
        "type Logon.User \"DEMO\"\n"
        "type Logon.Password \"hunter22\"\n"
        "type Logon.Password\n"
        "dump Logon\n");
    kit::RunScript();
    EXPECT_STREQ(TED_GetText(user), "DEMO");
    EXPECT_STREQ(TED_GetText(password), "hunter22");   // the field itself keeps what was typed
    for (const std::string& line : kit::Journal()) EXPECT_EQ(line.find("hunter22"), std::string::npos) << line;
    EXPECT_TRUE(Has(Lines("> type"), "> type Logon.User \"DEMO\""));
    EXPECT_TRUE(Has(Lines("> type"), "> type Logon.Password \"********\""));
}

// ---- Drag and drop ------------------------------------------------------------------------------------

int RefusingTarget(void* target, int event) {
    if (event == KEV_DRAG_OVER) {
        const auto* drop = static_cast<const DND_Drop*>(RES_GetNfyData(target));
        Seen(target, event, " from " + std::string(RES_GetName(drop->source)) + " " + std::to_string(drop->sourceRow));
        // The answer depends on the row dragged: row 2 gets 0 and is refused, row 1 gets 1 and
        // goes on to the drop.
        DND_Accept(target, drop->sourceRow == 1 ? 1 : 0);   // only the first row may go here
    }
    if (event == KEV_DROP) Seen(target, event);
    return LBOX_DefNfy(target, event);
}

TEST_F(KitInteraction, DropOnATargetThatRefusesItIsJournaledAndNotDelivered) {
    void* window = Window("Move");
    void* from = Child(window, LBOX_Class(), "From", nullptr);
    void* to = Child(window, LBOX_Class(), "To", RefusingTarget);
    Child(window, LBOX_Class(), "Plain", nullptr);
    // Two rows, so the script can drag one that is refused and one that is accepted.
    LBOX_SetSize(from, 2, 1);
    // To is made a drop target and Plain is not, which separates a refusal by the procedure from
    // one by the kit.
    DND_EnableDrop(to);
    WIN_Show(window);
    kit::SetScript(
        "drag Move.From 2 1 Move.To\n"
        "drag Move.From 1 1 Move.To 1 1\n"
        "drag Move.From Move.Plain\n");
    kit::RunScript();
    // The refused drag asks with 133 and stops; the accepted one is followed by 134, the drop
    // itself.
    EXPECT_EQ(g_events, (std::vector<std::string>{"To:133 from From 2", "To:133 from From 1", "To:134"}));
    EXPECT_EQ(Lines("drop "), (std::vector<std::string>{
                                  "drop Move.From on Move.To refused",
                                  "drop Move.From on Move.To",
                                  "drop Move.From on Move.Plain refused (not a drop target)",
                              }));
    (void)from;
}

// ---- Program events from the script ------------------------------------------------------------

std::string g_notified;
int NotifiedProc(void* object, int event) {
    if (event >= KEV_USER) {
        const char* data = static_cast<const char*>(RES_GetNfyData(object));
        g_notified += std::to_string(event) + "(" + (data ? data : "null") + ")";
        return 1;
    }
    return VOBJ_DefNfy(object, event);
}

TEST_F(KitInteraction, NotifySendsAProgramEventWithAnOptionalText) {
    void* window = Window("Doc");
    Child(window, TED_Class(), "Lines", NotifiedProc);
    WIN_Show(window);
    g_notified.clear();
    // The doubled backslashes put a backslash and a v into the script; the kit's own reading of
    // the quoted text turns them into the vertical tabs expected below.
    kit::SetScript("notify Doc.Lines 10013\nnotify Doc.Lines 10055 \"A[0]\\vx\\v\"\nnotify Doc.Missing 10013\nnotify Doc.Lines x\n");
    kit::RunScript();
    EXPECT_EQ(g_notified, "10013(null)10055(A[0]\vx\v)");
    EXPECT_EQ(Lines("error ").size(), 2u);   // the missing object and the missing code
    RES_Destroy(window);
}

}  // namespace


// A read-only button does not press, by script or by click; a disabled panel takes no typing,
// clicks or presses into its children, and takes them again once enabled.
int PressCount(void* button, int event) {
    // Records the press before the default handling, so an empty g_events means that no press
    // event reached the button.
    if (event == KEV_PRESS) Seen(button, event);
    return BUT_DefNfy(button, event);
}

TEST_F(KitInteraction, ReadOnlyButtonsAndDisabledPanelsTakeNoInput) {
    void* window = Window("Page");
    void* apply = Child(window, BUT_ClassB(), "Apply", PressCount);
    void* dates = Child(window, PANEL_Class(), "Dates", nullptr);
    // Month is a child of the Dates panel, yet the script finds it as Page.Month, without naming
    // the panel.
    void* month = Child(dates, TED_Class(), "Month", nullptr);
    Child(dates, BUT_ClassB(), "Flag", PressCount);
    WIN_Show(window);
    VOBJ_SetEditable(apply, 0);
    VOBJ_Disable(dates);
    for (const char* line : {"press Page.Apply\n", "click Page.Apply\n", "type Page.Month \"01\"\n", "press Page.Flag\n",
                             "focus Page.Month\n"}) {
        kit::SetScript(line);
        kit::RunScript();
    }
    EXPECT_TRUE(g_events.empty());
    EXPECT_STREQ(TED_GetText(month), "");
    std::vector<std::string> errors = Lines("error ");
    // Five commands give four errors: the click on the read-only button is not reported, and the
    // empty g_events shows it pressed nothing.
    EXPECT_EQ(errors, (std::vector<std::string>{"error Page.Apply cannot be pressed (disabled, read-only or hidden)",
                                                "error Page.Month does not take input",
                                                "error Page.Flag cannot be pressed (disabled, read-only or hidden)",
                                                "error Page.Month cannot take the focus (disabled or hidden)"}));
    VOBJ_Enable(dates);
    VOBJ_SetEditable(apply, 1);
    // The same objects are used again, so a lock that outlasted VOBJ_Enable or VOBJ_SetEditable
    // would show up here.
    kit::SetScript("type Page.Month \"01\"\npress Page.Flag\npress Page.Apply\n");
    kit::RunScript();
    EXPECT_STREQ(TED_GetText(month), "01");
    EXPECT_EQ(g_events, (std::vector<std::string>{"Flag:150", "Apply:150"}));
}
