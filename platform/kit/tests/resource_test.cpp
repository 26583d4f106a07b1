// Resource scripts and libraries: the round trip script -> library -> script, errors that name
// the line, damaged libraries, and loading modules with the null results of missing names.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

// Shared input for most of the tests, covering several resource kinds, so a change here moves
// expectations far below. Some oddities are deliberate: Title carries escaped quotes and a
// newline, Warnings ends in an empty text, Names mixes a quoted entry with a bare one, Look points
// at WKRES.Missing, which is declared nowhere, and the button name "O K" contains a space.
const char* const kScript = R"(module WKRES   # the suite's resources
string Title { text = "Halcyon \"Desktop\"\n" }
strings Warnings { items = ("No view", "Second", "") }
colour MsgHighLight { rgb = (255, 255, 0) }
picture ScreenIcon { file = "screen.bmp" }
keys DklKeys {
    key { code = 10 }
    key { code = 7 mods = 8 }
}
menu MainMenu {
    item File {
        text = "&File" id = 100
        item Open { text = "&Open" id = 101 data = 5 }
        separator { }
        item Exit { text = "E&xit" id = 102 }
    }
}
object Acct : FldSp { TableOrDocumentName = "ACCT" LineNumber = -3 Names = ("A", B) }
object Look : Lkup { Targets = (WKRES.Acct, WKRES.Missing) }
window Win1 : Window {
    title = "Main" style = 16 menubar = MainMenu
    Panel Body {
        TextEdit Name { text = "x" maxchars = 10 }
        Button "O K" { default = 1 }
    }
}
)";

// A registered class with an attribute table, as a library of the suite declares one.
struct FldSpRec {
    // Stays the first member: the kit hands objects out as void pointers, and the tests cast those
    // straight to the record, so both must share one address.
    RES_Part kit;
    char* table;
    int16_t line;
    DynArray* names;
};
struct LkupRec {
    RES_Part kit;
    DynArray* targets;
};

// Each entry ties a script attribute to a field by offset, so the attribute type has to agree with
// the field's C++ type: the 16-bit kind goes with int16_t, the list kind with a DynArray pointer.
const CLASS_Attr kFldSpAttrs[] = {
    {"TableOrDocumentName", CLASS_ATTR_STRING, offsetof(FldSpRec, table)},
    {"LineNumber", CLASS_ATTR_INT16, offsetof(FldSpRec, line)},
    {"Names", CLASS_ATTR_STRLIST, offsetof(FldSpRec, names)},
};
// Unlike a list of texts, this kind turns each "module.name" into the object it names, so the
// array holds pointers to resources.
const CLASS_Attr kLkupAttrs[] = {{"Targets", CLASS_ATTR_RESLIST, offsetof(LkupRec, targets)}};

// The record size and the attribute count are given by hand; the 3 matches the entries in
// kFldSpAttrs and has to follow when the table grows.
CLASS_Rec g_fldSp{"FldSp", nullptr, sizeof(FldSpRec), 0, kFldSpAttrs, 3, nullptr, nullptr, nullptr};
CLASS_Rec g_lkup{"Lkup", nullptr, sizeof(LkupRec), 0, kLkupAttrs, 1, nullptr, nullptr, nullptr};

struct KitResource : ::testing::Test {
    std::string dir;
    // The kit keeps global state, so each test starts from a reset, and the two classes are
    // registered after it. Without them Acct and Look have no class to load as. A failed directory
    // assertion here keeps the test body from running.
    void SetUp() override {
        kit::Reset();
        dir = os::MakeTempDirectory("kit_res");
        ASSERT_FALSE(dir.empty());
        CLASS_Register(&g_fldSp);
        CLASS_Register(&g_lkup);
    }
    void TearDown() override { kit::Reset(); }

    // Turns script text into a library file in the test's own directory and returns its path,
    // ready for RES_LoadModule. It uses EXPECT because the fatal ASSERT macros need a function
    // returning void; after a failure the path is still returned and the test goes on.
    std::string Compile(const char* script, const char* name) {
        kitres::Library library;
        std::string error;
        EXPECT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string path = os::JoinPath(dir, name);
        EXPECT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        return path;
    }
};

TEST_F(KitResource, ScriptLibraryAndScriptAgainHoldTheSameContent) {
    // The first comes from the hand-written script, the second from the library bytes, the third
    // from the script written out of the second. Comparing first with third therefore covers both
    // formats in both directions.
    kitres::Library first, second, third;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(kScript, first, error)) << error;
    std::string bytes = kitres::WriteLibrary(first);
    ASSERT_TRUE(kitres::ReadLibrary(bytes, second, error)) << error;
    EXPECT_TRUE(kitres::EqualContent(first, second));
    std::string script = kitres::WriteScript(second);
    ASSERT_TRUE(kitres::ParseScript(script, third, error)) << error << "\n" << script;
    EXPECT_TRUE(kitres::EqualContent(first, third));
    // Stricter than EqualContent: the bytes themselves must come out identical after the detour
    // through text.
    EXPECT_EQ(kitres::WriteLibrary(third), bytes);
    EXPECT_EQ(kitres::WriteScript(third), script);   // the written script is canonical
    // A name with a space has to be written in quotes, or the parser would read it as two words.
    EXPECT_NE(script.find("\"O K\""), std::string::npos);
}

TEST_F(KitResource, MalformedScriptsNameTheLine) {
    struct Case { const char* script; const char* error; } cases[] = {
        {"window W {}", "line 1: a script begins with \"module <name>\""},
        {"module M\nwindow W {\n  title = \n}", "line 4: a value is expected (text, number, name or list)"},
        {"module M\nwindow W {\n  title = \"open\n}", "line 3: unterminated text"},
        {"module M\nwidget W {}", "line 2: a resource kind is expected (window, menu, string, strings, keys, colour, picture, object, font, cursor, pattern, script, toolbar)"},
        {"module M\n\nwindow W {\n  Panel P {\n", "line 4: \"P\" is not closed by \"}\""},
        {"module M\nobject O { }", "line 2: object \"O\" needs a class (object <name> : <class>)"},
        {"module M\nstring A { text = \"a\" }\nstring a { text = \"b\" }", "line 3: resource \"a\" is declared twice"},
        {"module M\nstring A { n = 99999999999999999999 }", "line 2: bad number \"99999999999999999999\""},
        {"module M\nstrings L { items = (\"a\" \"b\") }", "line 2: \",\" or \")\" is expected in a list"},
    };
    for (const auto& c : cases) {
        kitres::Library library;
        std::string error;
        EXPECT_FALSE(kitres::ParseScript(c.script, library, error)) << c.script;
        // The whole message is compared, so rewording an error in the parser means changing this
        // table too.
        EXPECT_EQ(error, c.error) << c.script;
    }
}

TEST_F(KitResource, DamagedLibrariesAreRefusedWithoutACrash) {
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(kScript, library, error));
    std::string bytes = kitres::WriteLibrary(library);
    // Starts with an empty input and stops short of the full size, so each prefix tried is
    // incomplete and has to be refused.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        kitres::Library out;
        EXPECT_FALSE(kitres::ReadLibrary(bytes.substr(0, cut), out, error)) << cut;
    }
    std::string huge = bytes;
    huge[11] = '\x7f';   // a module name length far beyond the file
    kitres::Library out;
    EXPECT_FALSE(kitres::ReadLibrary(huge, out, error));
    EXPECT_FALSE(kitres::ReadLibrary(bytes + "x", out, error));
    // Searching backwards from position 0 can only match at the start, so this tests a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(error.rfind("trailing bytes", 0), 0u);

    std::string path = os::JoinPath(dir, "bad.dat");
    // The same kind of damage through the public loader: half a file gives 0, and the module must
    // not be left registered.
    ASSERT_TRUE(os::WriteWholeFile(path, bytes.substr(0, bytes.size() / 2)));
    EXPECT_EQ(RES_LoadModule("BAD", path.c_str()), 0);
    EXPECT_EQ(RES_IsModuleLoaded("BAD"), 0);
}

TEST_F(KitResource, MissingModulesResourcesAndWindowsGiveNull) {
    std::string path = Compile(kScript, "WKRES.dat");
    EXPECT_EQ(RES_LoadModule("NOPE", "nope.dat"), 0);
    EXPECT_EQ(RES_LoadModule("WKRES", os::JoinPath(dir, "wkres.DAT").c_str()), 1);   // caseless file name
    EXPECT_EQ(RES_IsModuleLoaded("wkres"), 1);

    EXPECT_EQ(WIN_Load("WKRES", "NoWindow"), nullptr);
    EXPECT_EQ(WIN_Load("NOPE", "Win1"), nullptr);
    EXPECT_EQ(WIN_Load("WKRES", "Title"), nullptr);   // a text is not a window
    EXPECT_EQ(RES_Load("WKRES", "Nothing"), nullptr);
    EXPECT_EQ(RES_Get("NOPE", "Title"), nullptr);
    EXPECT_EQ(RES_GetString("WKRES", "Nothing"), nullptr);
    // Warnings has entries 0 to 2, so 3 is the first index past the end and gives null. Entry 2,
    // read further down, is an empty text and gives "" instead: empty and missing stay distinct.
    EXPECT_EQ(RES_GetListString("WKRES", "Warnings", 3), nullptr);
    EXPECT_EQ(RES_FindByFullName("WKRES"), nullptr);
    EXPECT_EQ(MENU_Load("WKRES", "Win1"), nullptr);

    // Module and resource names are both matched without case.
    EXPECT_STREQ(RES_GetString("wkres", "TITLE"), "Halcyon \"Desktop\"\n");
    EXPECT_STREQ(RES_GetListString("WKRES", "Warnings", 0), "No view");
    EXPECT_STREQ(STR_LoadNth("WKRES", "Warnings", 2, nullptr), "");
    // The class is part of the question: the name exists, but only the matching class gives 1.
    EXPECT_EQ(RES_Exists("WKRES", "win1", WIN_Class()), 1);
    EXPECT_EQ(RES_Exists("WKRES", "win1", PANEL_Class()), 0);

    // Every kind of resource is found by RES_Load and RES_Exists, with the class it loads as.
    struct Case { const char* name; CLASS_Rec* cls; } cases[] = {
        {"Title", RES_Class()}, {"Warnings", STRL_Class()}, {"DklKeys", KEY_Class()},
        {"MsgHighLight", CLR_Class()}, {"MainMenu", MENU_Class()}, {"Win1", WIN_Class()},
    };
    for (const Case& c : cases) {
        void* object = RES_Load("WKRES", c.name);
        // Fatal, because the class of a null object must not be asked for below.
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(RES_GetClass(object), c.cls) << c.name;
        EXPECT_EQ(RES_Exists("WKRES", c.name, c.cls), 1) << c.name;
        RES_Release(object);
    }
    EXPECT_EQ(RES_Exists("WKRES", "MsgHighLight", WIN_Class()), 0);
}

TEST_F(KitResource, WindowsAndObjectsAreBuiltFromTheLibrary) {
    std::string path = Compile(kScript, "WKRES.dat");
    ASSERT_EQ(RES_LoadModule("WKRES", path.c_str()), 1);

    void* window = WIN_LoadSized("WKRES", "Win1", 4096);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(RES_IsInitialized(window), 0);      // not created before WIN_Init
    EXPECT_EQ(WIN_GetMenuBar(window), nullptr);   // the menu bar comes with the create event
    WIN_Init(window);
    EXPECT_STREQ(WIN_GetTitle(window), "Main");
    EXPECT_EQ(WIN_GetStyle(window), 16u);
    void* bar = WIN_GetMenuBar(window);
    ASSERT_NE(bar, nullptr);
    // The numbers are the ids in kScript: 100 is the File item, whose submenu holds Open as 101.
    EXPECT_STREQ(MENU_GetItemText(MENU_GetSubMenu(bar, 100), 101), "&Open");
    EXPECT_EQ(MENU_GetItemData(MENU_GetSubMenu(bar, 100), 101), 5);
    void* name = PANEL_FindObject(window, "Name");
    EXPECT_STREQ(TED_GetText(name), "x");
    EXPECT_EQ(TED_GetMaxLen(name), 10);
    EXPECT_EQ(PANEL_FindObject(window, "name"), nullptr);   // object names match exactly
    // The default button is found from the window although it sits inside the panel Body.
    EXPECT_EQ(BUT_GetDefault(window), PANEL_FindObject(window, "O K"));
    char full[258];
    // The full name is the module plus the object's own name; neither Win1 nor Body appears in it.
    EXPECT_STREQ(RES_GetFullName(name, full, sizeof full), "WKRES.Name");

    // RES_Get keeps one instance per resource, and the checks on Look below rely on this pointer
    // being that instance.
    auto* acct = static_cast<FldSpRec*>(RES_Get("WKRES", "Acct"));
    ASSERT_NE(acct, nullptr);
    EXPECT_STREQ(acct->table, "ACCT");
    EXPECT_EQ(acct->line, -3);
    ASSERT_EQ(ARR_Count(acct->names), 2);
    // The bare B in the script arrives as the same kind of text as the quoted "A".
    EXPECT_STREQ(VSTR_GetStr(static_cast<VStr*>(ARR_Get(acct->names, 1))), "B");
    EXPECT_EQ(RES_Get("wkres", "acct"), acct);   // the kept instance

    auto* look = static_cast<LkupRec*>(RES_Load("WKRES", "Look"));
    ASSERT_NE(look, nullptr);
    ASSERT_EQ(ARR_Count(look->targets), 2);
    // The reference resolves to the instance already kept, not to a second copy.
    EXPECT_EQ(ARR_Get(look->targets, 0), acct);
    EXPECT_EQ(ARR_Get(look->targets, 1), nullptr);   // a missing name stays an empty entry
    RES_Release(look);                                // frees its list (no leak)
    RES_Release(acct);                                // kept by the kit: nothing happens
    EXPECT_STREQ(static_cast<FldSpRec*>(RES_Get("WKRES", "Acct"))->table, "ACCT");

    void* keys = RES_Load("WKRES", "DklKeys");
    // Code 7 with modifiers 8 equals the second key of DklKeys. With the modifiers cleared, the
    // code alone no longer matches.
    EVT_SetCurrent(7, 0, 8, 0, 0);
    EXPECT_EQ(KEY_Match(keys), 1);
    EVT_SetCurrent(7, 0, 0, 0, 0);
    EXPECT_EQ(KEY_Match(keys), 0);
    RES_Release(keys);
    // Starts zeroed, so a green of 255 can only come from the resource.
    CLR_RGB rgb{};
    CLR_GetRGB(RES_Get("WKRES", "MsgHighLight"), &rgb);
    EXPECT_EQ(rgb.green, 255);
    WIN_Close(window);

    // A kept window closed all the same is made anew on its next use.
    void* keptWindow = RES_Get("WKRES", "Win1");
    ASSERT_NE(keptWindow, nullptr);
    WIN_Show(keptWindow);
    EXPECT_EQ(WIN_Close(keptWindow), 1);
    void* again = RES_Get("WKRES", "Win1");
    ASSERT_NE(again, nullptr);
    // The state shows that this is a new window: the old one had been shown. The title is readable
    // even before WIN_Init.
    EXPECT_EQ(RES_IsInitialized(again), 0);
    EXPECT_STREQ(WIN_GetTitle(again), "Main");
}

TEST_F(KitResource, UnknownClassFailsTheLoadAndSavedModulesReload) {
    // An unknown class name is no script error: the module compiles and loads, and only building
    // the window fails. The text S beside it stays usable.
    std::string path = Compile("module M\nwindow W { Gadget G { } }\nstring S { text = \"s\" }", "m.dat");
    ASSERT_EQ(RES_LoadModule("M", path.c_str()), 1);
    EXPECT_EQ(WIN_Load("M", "W"), nullptr);
    EXPECT_NE(kit::DiagnosticText().find("Unknown class \"Gadget\""), std::string::npos);

    std::string copy = os::JoinPath(dir, "copy.dat");
    EXPECT_EQ(RES_SaveModule("M", copy.c_str()), 1);
    EXPECT_EQ(RES_LoadFile(copy.c_str()), 1);   // already loaded under its own name M
    // Unloading first makes the next RES_LoadFile really read the copy; the call before it
    // succeeded because M was still loaded.
    RES_UnloadModule("M");
    EXPECT_EQ(RES_LoadFile(copy.c_str()), 1);
    EXPECT_STREQ(RES_GetString("M", "S"), "s");
}

TEST_F(KitResource, ListBoxSizesFromAResourceAreBounded) {
    // Huge breaks the limit in both directions. Wide sets only columns, so its cell count is still
    // 0 x 40000 = 0, and it shows that a single dimension is bounded as well as the product.
    std::string path = Compile(R"(module G
window W {
    ListBox Grid { rows = 2 cols = 3 }
    ListBox Huge { rows = 2000000000 cols = 2000000000 }
    ListBox Wide { cols = 40000 }
    Panel P { rows = 5 }
})", "g.dat");
    ASSERT_EQ(RES_LoadModule("G", path.c_str()), 1);
    void* window = WIN_Load("G", "W");
    ASSERT_NE(window, nullptr);
    struct Case { const char* name; int rows; int cols; } cases[] = {
        {"Grid", 2, 3}, {"Huge", 0, 0}, {"Wide", 0, 0},
    };
    for (const Case& c : cases) {
        void* box = PANEL_FindObject(window, c.name);
        EXPECT_EQ(LBOX_GetNRows(box), c.rows) << c.name;
        EXPECT_EQ(LBOX_GetNCols(box), c.cols) << c.name;
    }
    // Rows are applied before columns, so the message shows the columns still at 0. The refused
    // value leaves the size as it was, and the later columns are refused too.
    EXPECT_NE(kit::DiagnosticText().find("List box Huge: 2000000000 x 0 cells is too large"), std::string::npos);
    EXPECT_STREQ(RES_GetAttr(PANEL_FindObject(window, "P"), "rows"), "5");   // kept as text
    WIN_Close(window);
}

// A list box's headings fill its heading row from the first column; a list without columns
// takes one per heading; on any other class they are only kept as text.
TEST_F(KitResource, ListBoxHeadingsFillTheHeadingRow) {
    std::string path = Compile(R"(module H
window W {
    ListBox Lines { rows = 2 cols = 3 headings = ("Item No", "Qty\nEach", "") }
    ListBox Bare { headings = ("One", "Two") }
    Panel P { headings = ("x") }
})", "h.dat");
    ASSERT_EQ(RES_LoadModule("H", path.c_str()), 1);
    void* window = WIN_Load("H", "W");
    ASSERT_NE(window, nullptr);
    void* lines = PANEL_FindObject(window, "Lines");
    // Row 0 is the heading row and columns count from 1, so the first heading is at (0, 1).
    EXPECT_STREQ(LBOX_GetText(lines, 0, 1), "Item No");
    EXPECT_STREQ(LBOX_GetText(lines, 0, 2), "Qty\nEach");
    // The third heading is empty, yet it counts as text that was set.
    EXPECT_EQ(LBOX_HasText(lines, 0, 3), 1);
    // The heading row is not part of the count: rows = 2 stays 2.
    EXPECT_EQ(LBOX_GetNRows(lines), 2);
    EXPECT_EQ(LBOX_GetNCols(lines), 3);
    void* bare = PANEL_FindObject(window, "Bare");
    EXPECT_EQ(LBOX_GetNCols(bare), 2);
    EXPECT_STREQ(LBOX_GetText(bare, 0, 2), "Two");
    EXPECT_STREQ(RES_GetAttr(PANEL_FindObject(window, "P"), "headings"), "x");
    WIN_Close(window);
}

}  // namespace
