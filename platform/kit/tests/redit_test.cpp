// The resource editor driven by the interaction script: a page edits a class attribute and the
// saved module holds it, a cancelled page changes nothing, the base page edits a window title,
// resources are added, copied, renamed, replaced and deleted, enumeration by class, and the
// resource chooser.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// Exercises the resource editor end to end: a fixture compiles two small scripts to library files,
// loads them, and drives the editor with text commands. A test class, TSpec, is tied to its own
// page procedure, which moves values between a record and the page's fields and counts the events
// it sees. Edits act on the loaded resources, and the tests mostly judge them by reading the saved
// library back from disk as script text. The class, its page registration and the counters are
// globals, so set-up links and clears them before each test.
const char* const kModule = R"(module DEMO
object Acct : TSpec { Table = "ACCT" Line = 3 Names = ("A", "B") }
object Cust : TSpec { Table = "CUST" Refs = (DEMO.Acct) }
window Win1 : Window { title = "Main" TextEdit Name { text = "x" } }
)";

// SpecPageNfy looks these fields up by path as Page.Field and Page.Line, so renaming the window or
// a field here means changing it there and in the scripts.
const char* const kPages = R"(module TPage
window Page : Window { title = "Spec" TextEdit Field { } TextEdit Line { } }
)";

struct TSpecRec {
    RES_Part kit;
    char* table;
    int16_t line;
    DynArray* names;
    DynArray* refs;
};
// Each entry ties a script attribute to a record member by offset, so its kind must match the
// member's C type. The entry count is repeated as 4 in g_spec and must grow with this table.
const CLASS_Attr kAttrs[] = {
    {"Table", CLASS_ATTR_STRING, offsetof(TSpecRec, table)},
    {"Line", CLASS_ATTR_INT16, offsetof(TSpecRec, line)},
    {"Names", CLASS_ATTR_STRLIST, offsetof(TSpecRec, names)},
    {"Refs", CLASS_ATTR_RESLIST, offsetof(TSpecRec, refs)},
};
CLASS_Rec g_spec{"TSpec", nullptr, sizeof(TSpecRec), 0, kAttrs, 4, nullptr, nullptr, nullptr};

int g_events[4];   // 0, 220, 221, 222 seen by the page

// Handles a page event, then passes it on to the default procedure. The record's values are turned
// into text up front, so load and compare share one form; a null table reads as an empty string.
int SpecPageNfy(void* page, int event) {
    auto* spec = static_cast<TSpecRec*>(REDIT_GetResource(page));
    void* field = kit::Find("Page.Field");
    void* line = kit::Find("Page.Line");
    std::string text = spec->table ? spec->table : "";
    std::string number = std::to_string(spec->line);
    switch (event) {
        case 0: ++g_events[0]; break;
        case REDIT_EV_LOAD:
            ++g_events[1];
            TED_SetText(field, text.c_str());
            TED_SetText(line, number.c_str());
            break;
        case REDIT_EV_STORE:
            ++g_events[2];
            PTR_Dispose(spec->table);
            // The record owns its string: the old one is released and a fresh copy of the field's
            // text takes its place, so nothing points into the field.
            spec->table = STR_Dup(TED_GetText(field), -1);
            spec->line = static_cast<int16_t>(std::atoi(TED_GetText(line)));
            break;
        case REDIT_EV_COMPARE:
            ++g_events[3];
            // The comparison is textual, so "012" against a stored 12 counts as a change. The flag
            // is only ever raised here, never cleared.
            if (text != TED_GetText(field) || number != TED_GetText(line)) REDIT_GetContext(page)->modified = 1;
            break;
    }
    return REDIT_DefNfy(page, event);
}

// The class pointer starts null because class and registration refer to each other; SetUp joins
// them.
REDIT_PageReg g_reg{nullptr, 0, 32, &SpecPageNfy, 0, 8, "TPage", {0, 1, 0, 0, 0, 0}};

struct KitRedit : ::testing::Test {
    std::string dir, library;
    void SetUp() override {
        kit::Reset();
        std::memset(g_events, 0, sizeof g_events);
        dir = os::MakeTempDirectory("kit_redit");
        ASSERT_FALSE(dir.empty());
        // The class is registered and given its editor before the module with TSpec objects is
        // loaded and the editor installed.
        CLASS_Register(&g_spec);
        g_reg.cls = &g_spec;
        g_spec.editor = &g_reg;
        library = Compile(kModule, "demo.dat");
        ASSERT_EQ(RES_LoadFile(Compile(kPages, "tpage.dat").c_str()), 1);
        ASSERT_EQ(RES_LoadFile(library.c_str()), 1);
        REDIT_Install();
    }
    void TearDown() override {
        kit::Reset();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    // Returns a value, so it can't use the ASSERT macros; after a failed parse or write it still
    // returns the path, and the load check in SetUp follows.
    std::string Compile(const char* script, const char* name) {
        kitres::Library lib;
        std::string error;
        EXPECT_TRUE(kitres::ParseScript(script, lib, error)) << error;
        std::string path = os::JoinPath(dir, name);
        EXPECT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(lib)));
        return path;
    }
    // The saved library as a script.
    std::string Saved() {
        std::string bytes, error;
        kitres::Library lib;
        EXPECT_TRUE(os::ReadWholeFile(library, bytes));
        EXPECT_TRUE(kitres::ReadLibrary(bytes, lib, error)) << error;
        return kitres::WriteScript(lib);
    }
    void Run(const std::string& script) {
        kit::SetScript(script);
        EXPECT_EQ(REDIT_Run(), 1);
    }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(KitRedit, PageEditsAClassAttributeAndTheSavedModuleHoldsIt) {
    Run("redit open DEMO.Acct\ntype Page.Field \"LEDGER\"\ntype Page.Line \"12\"\nredit ok\nredit save DEMO\nredit quit\n");
    // One open and one OK: the page loads once, the compare finds "LEDGER" against "ACCT" and
    // marks the page modified, and the store then runs once.
    EXPECT_EQ(g_events[0], 1);
    EXPECT_EQ(g_events[1], 1);
    EXPECT_EQ(g_events[2], 1);
    EXPECT_EQ(g_events[3], 1);
    std::string saved = Saved();
    EXPECT_TRUE(Has(saved, "Table = \"LEDGER\"")) << saved;
    EXPECT_TRUE(Has(saved, "Line = 12")) << saved;
    EXPECT_TRUE(Has(saved, "Names = (\"A\", \"B\")")) << saved;     // untouched members stay
    EXPECT_TRUE(Has(saved, "Table = \"CUST\"")) << saved;
    EXPECT_EQ(REDIT_GetCurPage(), nullptr);
}

TEST_F(KitRedit, CancelledOrUnchangedPagesLeaveTheModuleAsItWas) {
    std::string before;
    ASSERT_TRUE(os::ReadWholeFile(library, before));
    // Two ways to store nothing: a typed change that is cancelled, and an OK on a page whose
    // compare finds no difference.
    Run("redit open DEMO.Acct\ntype Page.Field \"LEDGER\"\nredit cancel\n"
        "redit open DEMO.Cust\nredit ok\nredit save DEMO\nredit quit\n");
    EXPECT_EQ(g_events[2], 0);   // never stored
    std::string after;
    ASSERT_TRUE(os::ReadWholeFile(library, after));
    // Raw bytes are compared, so a save that merely reordered or reformatted the members would
    // fail too.
    EXPECT_EQ(after, before);
}

TEST_F(KitRedit, TheBasePageEditsAWindowTitle) {
    Run("redit open DEMO.Win1\ntype Page.Text \"Accounts\"\nredit ok\nredit save DEMO\n");
    EXPECT_TRUE(Has(Saved(), "title = \"Accounts\"")) << Saved();
}

TEST_F(KitRedit, ResourcesAreAddedCopiedRenamedReplacedAndDeleted) {
    // Order matters: the replace names DEMO.Client, which exists only after the rename.
    Run("redit add DEMO Fresh TSpec\nredit copy DEMO.Acct Acct2\nredit rename DEMO.Cust Client\n"
        "redit replace DEMO.Client DEMO.Acct\nredit delete DEMO.Win1\nredit save DEMO\n");
    std::string saved = Saved();
    EXPECT_TRUE(Has(saved, "object Fresh : TSpec")) << saved;
    // Matching across the line break ties the table to this object, since Acct alone would satisfy
    // a search for the table. It also depends on the script writer's four-space indent.
    EXPECT_TRUE(Has(saved, "object Acct2 : TSpec {\n    Table = \"ACCT\"")) << saved;
    EXPECT_TRUE(Has(saved, "object Client : TSpec {\n    Table = \"ACCT\"")) << saved;
    // The search is case-sensitive, so a table value "CUST" would not trip it.
    EXPECT_FALSE(Has(saved, "Cust")) << saved;
    EXPECT_FALSE(Has(saved, "Win1")) << saved;
    // Enumeration by class follows the library order.
    std::string names;
    char full[257];
    for (void* o = RES_FirstOfClass(&g_spec); o; o = RES_NextOfClass(o, &g_spec))
        names += std::string(RES_GetFullName(o, full, sizeof full)) + " ";
    // Client keeps the second place Cust had, through both rename and replace; Fresh and Acct2
    // follow in the order they were made.
    EXPECT_EQ(names, "DEMO.Acct DEMO.Client DEMO.Fresh DEMO.Acct2 ");
}

TEST_F(KitRedit, BadEditsFailAndChangeNothing) {
    EXPECT_EQ(REDIT_RenameResource("DEMO.Acct", "Cust"), 0);     // name taken
    EXPECT_EQ(REDIT_RenameResource("DEMO.Acct", "a b"), 0);
    EXPECT_EQ(REDIT_DeleteResource("DEMO.None"), 0);
    EXPECT_EQ(REDIT_DeleteResource("nodot"), 0);
    // The resource passed in is a valid one, so the refusal comes from the name Acct being in use.
    EXPECT_EQ(REDIT_AddResource("DEMO", "Acct", RES_Get("DEMO", "Cust")), 0);
    EXPECT_EQ(REDIT_SaveModule("NOMODULE"), 0);
    kit::SetScript("redit open DEMO.Missing\n");
    // Called directly because Run would also require a result of 1, which this case leaves open.
    REDIT_Run();
    EXPECT_TRUE(Has(kit::DiagnosticText(), "Resource DEMO.Missing not found"));
    EXPECT_EQ(REDIT_GetCurPage(), nullptr);
}

TEST_F(KitRedit, TheChooserAnswersTheSelectedRowOrNone) {
    CLASS_Rec* classes[] = {&g_spec};
    // The script must be set before the chooser is called, as the call returns only with the
    // answer. Row 2 is Cust, the second TSpec in the module.
    kit::SetScript("select ResChooser.List 2 1\npress ResChooser.OK\n");
    char* chosen = RSELW_ChooseRes(classes, 1, "Specs");
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen, "DEMO.Cust");
    // The chosen name belongs to the caller, who must release it.
    STR_Dispose(chosen);
    // A row is selected first to show that Cancel discards the selection.
    kit::SetScript("select ResChooser.List 1 1\npress ResChooser.Cancel\n");
    EXPECT_EQ(RSELW_ChooseRes(classes, 1, "Specs"), nullptr);
}

}  // namespace
