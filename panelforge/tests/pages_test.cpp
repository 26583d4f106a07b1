// The pages and start-up pieces of panelforge in one process through the kit's script: the library
// directory, the shared utilities, the lookup key builder's insert positions and its error, the
// home key check, the table window's default action, the combo box's map strings and alert, the
// column specification's types and masks, the panel list's component, the grid page's nine cells, the
// lookup page's two panels and the classes that open in the editor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "panelforge/panelforge.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "wkres/widgets/chtsp.h"
#include "wkres/widgets/clbox.h"
#include "wkres/appwin/dwin.h"
#include "wkres/appwin/dyned.h"
#include "wkres/appwin/fwin.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"

namespace {

const std::string kBin = std::string(HL_BINARY_DIR) + "/bin/";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool Has(const std::vector<std::string>& journal, const std::string& part) {
    for (const auto& line : journal)
        if (Has(line, part)) return true;
    return false;
}

TEST(PanelforgeStart, TheLibraryDirectoryComesFromTheFirstMatchingEntry) {
    struct Case { const char* vevo; const char* lhome; const char* rhome; const char* dir; } cases[] = {
        {"C:\\A;C:\\HL\\lib", "C:\\HL", nullptr, "C:\\HL\\lib"},
        {"C:\\X\\LIB", "C:\\HL", nullptr, ""},                          // case counts
        {"C:\\X\\lib;D:\\Y\\lib", "C:\\HL", "D:\\R", "C:\\X\\lib"},
        {"C:\\X\\lib;D:\\R\\lib", nullptr, "D:\\R", "D:\\R\\lib"},
        {"C:\\X\\libs;C:\\Z", nullptr, nullptr, ""},
        {nullptr, "C:\\HL", nullptr, ""},
        // The platform's own form: "/" and ":" (a trailing separator allowed), homes either way.
        {"/opt/a:/opt/hl/lib", "/opt/hl", nullptr, "/opt/hl/lib"},
        {"/x/lib/:/r/lib", "/h", "/r/", "/r/lib"},
        {"/x/lib;/y/lib", nullptr, nullptr, "/x/lib"},
        {"/x/mylib:/x/lib2", nullptr, nullptr, ""},
        {"/srv/hl\\lib", "/srv/hl", nullptr, "/srv/hl\\lib"},
    };
    for (const auto& c : cases) EXPECT_EQ(PF_LibDirFor(c.vevo, c.lhome, c.rhome), c.dir) << (c.vevo ? c.vevo : "(none)");
}

TEST(PanelforgeStart, TheEditorRunsInTheLibraryDirectoryAndTheStartDirectoryComesBack) {
    kit::Reset();
    std::string dir = os::MakeTempDirectory("pfstart-");
    ASSERT_TRUE(os::MakeDirectories(dir + "/lib"));
    std::string library = dir + "/forms.dat";
    ASSERT_EQ(os::StartProcess({kBin + "panelcc", std::string(HL_TEST_DATA) + "/chart.rc", "-o", dir + "/lib/only.dat"}, true), 0);
    ASSERT_EQ(os::StartProcess({kBin + "panelcc", std::string(HL_TEST_DATA) + "/forms.rc", "-o", library}, true), 0);
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    setenv("HL_PATH", (std::string(HL_BINARY_DIR) + "/lib").c_str(), 1);
    setenv("VE_VEVO", ("C:\\A;" + dir + "\\lib").c_str(), 1);
    setenv("HL_LHOME", dir.c_str(), 1);
    // "only.dat" lies only in the library directory; the library of the command line is saved
    // where it was found.
    kit::SetScript("redit load only.dat\nredit open FORMS.Acct\ntype Page.FieldName \"LIBDIR\"\nredit ok\nredit save FORMS\nredit quit\n");
    std::string arg0 = "panelforge", arg1 = library;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    EXPECT_EQ(PF_Start(2, argv), 0);
    unsetenv("VE_VEVO");
    unsetenv("HL_LHOME");
    char after[4096];
    ASSERT_NE(getcwd(after, sizeof after), nullptr);
    EXPECT_STREQ(after, before);
    EXPECT_FALSE(Has(kit::Journal(), "error")) << kit::DiagnosticText();
    std::string bytes;
    ASSERT_TRUE(os::ReadWholeFile(library, bytes));
    EXPECT_NE(bytes.find("LIBDIR"), std::string::npos);
    kit::Reset();
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(PanelforgeStart, ResourceNamesSplitAtTheirPoints) {
    char* holder = nullptr;
    EXPECT_EQ(OECOM_GetModuleName("Win1", &holder), 0);
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(OECOM_GetModuleName("Lkup.Win1", &holder), 1);
    EXPECT_STREQ(holder, "Lkup");
    EXPECT_EQ(OECOM_GetResName("Lkup.Win1", &holder), 1);
    EXPECT_STREQ(holder, "Win1");
    PTR_Dispose(holder);
    EXPECT_EQ(OECOM_IsStrSpaces(""), 1);
    EXPECT_EQ(OECOM_IsStrSpaces(nullptr), 1);
    EXPECT_EQ(OECOM_IsStrSpaces(" x "), 0);
    // An empty element of a resource array stays empty in the copy.
    DynArray* source = ARR_New();
    ARR_Set(source, ARR_Append(source, sizeof(void*)), nullptr);
    DynArray* copy = nullptr;
    OECOM_DeepCopyResArray(&copy, source);
    ASSERT_EQ(ARR_Count(copy), 1);
    EXPECT_EQ(ARR_Get(copy, 0), nullptr);
    ARR_Dispose(copy);
    ARR_Dispose(source);
}

class Pages : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("pfpages-");
        ASSERT_FALSE(dir_.empty());
        setenv("HL_PATH", (std::string(HL_BINARY_DIR) + "/lib").c_str(), 1);
        static bool installed = false;
        if (!installed) {
            DKL_LibInit();
            WKRES_Init();
            dkl::InstallDesktopClasses();
            S_SetEditModeProcs();
            PF_RegisterPages();
            installed = true;
        }
        REDIT_Install();
        for (const char* m : {"FldSp", "Lkup", "CLBox", "CWin", "TWin", "ColSp", "ChtSp", "CCBox", "CCBut", "PnLst", "DPanl"})
            ASSERT_EQ(RES_LoadModule(m, (std::string(m) + ".dat").c_str()), 1) << m;
        library_ = dir_ + "/forms.dat";
        ASSERT_EQ(os::StartProcess({kBin + "panelcc", std::string(HL_TEST_DATA) + "/forms.rc", "-o", library_}, true), 0);
        ASSERT_EQ(RES_LoadFile(library_.c_str()), 1);
    }
    void TearDown() override {
        kit::Reset();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    void Run(const std::string& script) {
        kit::SetScript(script + "redit quit\n");
        REDIT_Run();
    }
    std::string dir_, library_;
};

std::string KeyNames(void* lookup) {
    std::string names;
    char full[257];
    DynArray* keys = LKUPR_GetLookupKyBldFldSps(lookup);
    for (int i = 0; i < ARR_Count(keys); ++i) names += std::string(RES_GetFullName(ARR_Get(keys, i), full, sizeof full)) + " ";
    return names;
}

TEST_F(Pages, LookupRowsAreAddedWhereTheCurrentRowSaysEditedAndDeleted) {
    void* lookup = RES_Get("FORMS", "AcctLookup");
    // One row (Acct) current: the new row goes after it; the first of two current: before it,
    // and cancelling its edit removes it again.
    Run("redit open FORMS.AcctLookup\nselect Page.KeyBuilder 1 1\npress Page.Add\n"
        "select WinFldSpEdit.Specs 2 1\npress WinFldSpEdit.OK\n"
        "select Page.KeyBuilder 1 1\npress Page.Add\npress WinFldSpEdit.Cancel\nredit ok\n");
    EXPECT_EQ(KeyNames(lookup), "FORMS.Acct FORMS.Vend ");
    EXPECT_TRUE(Has(kit::Journal(), "open WinFldSpEdit \"Lookup key builder field information, row 2 of 2\""));
    Run("redit open FORMS.AcctLookup\nselect Page.KeyBuilder 1 1\npress Page.Delete\npress Page.Delete\nredit ok\n");
    EXPECT_EQ(KeyNames(lookup), "");
    // A two-column list: the name typed and the specification chosen.
    Run("redit open FORMS.AcctLookup\nclick Page.InferData 0 0\npress Page.Add\ntype WinPairEdit.Name \"ACCT_NO\"\n"
        "select WinPairEdit.Specs 2 1\npress WinPairEdit.OK\nredit ok\n");
    ASSERT_EQ(LKUPR_GetNumInferFromFldNames(lookup), 1);
    EXPECT_STREQ(LKUPR_GetNthInferFromFldName(lookup, 0), "ACCT_NO");
    EXPECT_EQ(LKUPR_GetNthInferToFldSp(lookup, 0), RES_Get("FORMS", "Vend"));
}

TEST_F(Pages, AddingALookupKeyWithoutFieldSpecificationsFails) {
    REDIT_DeleteResource("FORMS.Acct");
    REDIT_DeleteResource("FORMS.Vend");
    Run("redit open FORMS.AcctLookup\npress Page.Add\nredit ok\n");
    EXPECT_TRUE(Has(kit::Journal(), "No FieldSpec resources in memory.")) << kit::DiagnosticText();
}

TEST_F(Pages, AHomeKeyFieldMustNameAnObjectOfTheWindowAndBlanksClearIt) {
    void* main = RES_Get("FORMS", "Main");
    Run("redit open FORMS.Main\ntype Page.HomeField \"Nowhere\"\npress Page.HomeOK\nredit ok\n");
    EXPECT_TRUE(Has(kit::Journal(), "The specified Home Key Field does not exist."));
    EXPECT_EQ(CWIN_GetHomeFieldName(main), nullptr);
    Run("redit open FORMS.Main\ntype Page.HomeField \"Note\"\npress Page.HomeOK\nredit ok\n");
    EXPECT_STREQ(CWIN_GetHomeFieldName(main), "Note");
    Run("redit open FORMS.Main\ntype Page.HomeField \"   \"\npress Page.HomeOK\nredit ok\n");
    const char* home = CWIN_GetHomeFieldName(main);
    EXPECT_TRUE(!home || !*home);
}

TEST_F(Pages, AStoredDefaultActionOfZeroShows1001) {
    void* table = RES_Get("FORMS", "Table");
    TWIN_SetDefaultAction(table, 0);
    Run("redit open FORMS.Table\ndump Page\nredit cancel\n");
    EXPECT_TRUE(Has(kit::Journal(), "Page.DefaultAction ChoiceBox sel=0 \"Read (1001)\""));
}

TEST_F(Pages, ComboMapStringsStayWithTheirItemsAndNoItemsGiveTheAlert) {
    void* box = PANEL_FindObject(RES_Get("FORMS", "Main"), "Kind");
    Run("redit open FORMS.Main.Kind\nselect Page.Items 1 1\ntype Page.Label \"Cheque\"\npress Page.InsertBefore\n"
        "type Page.MapString \"Q\"\npress Page.SetMap\ndraw Page.Items\nredit ok\n");
    EXPECT_TRUE(Has(kit::Journal(), "draw Page.Items row 0: \"Label\" | \"Map string\""));   // the columns are headed
    const char* expected[][2] = {{"Cheque", "Q"}, {"Cash", "C"}, {"Card", "K"}};
    ASSERT_EQ(CBOX_GetCount(box), 3);
    for (int i = 0; i < 3; ++i) {
        CBOX_GoToIndex(box, i);
        EXPECT_STREQ(CBOX_GetCurText(box), expected[i][0]);
        EXPECT_STREQ(VSTR_GetStr(CCBOX_GetItemOnValue(box)), expected[i][1]);
    }
    kit::ClearJournal();
    Run("redit open FORMS.Main.Kind\nselect Page.Items 1 1\npress Page.DeleteItem\npress Page.DeleteItem\n"
        "press Page.DeleteItem\npress Page.SetMap\nredit ok\n");
    EXPECT_TRUE(Has(kit::Journal(), "There are no labels!  Cannot edit QUOR map strings..."));
    EXPECT_EQ(CBOX_GetCount(box), 0);
}

TEST_F(Pages, ColumnTypesStoreTheirFieldsAndDateMasks) {
    void* due = RES_Get("FORMS", "DueCol");
    void* amt = RES_Get("FORMS", "AmtCol");
    // A date column without a mask shows and stores the default mask; the 8-date type puts its own
    // mask into an empty mask text.
    Run("redit open FORMS.DueCol\ndump Page\nredit ok\n");
    EXPECT_STREQ(COLSP_GetMaskString(due), "mm dd yy");
    EXPECT_TRUE(Has(kit::Journal(), "Mask TextEdit \"mm dd yy\""));
    Run("redit open FORMS.AmtCol\npick Page.Type 2\ntype Page.NewField \"A\"\npress Page.InsertAfter\nredit ok\n");
    EXPECT_STREQ(COLSP_GetTypeStr(amt), "8");
    EXPECT_STREQ(COLSP_GetMaskString(amt), "mm dd ccyy");
    EXPECT_EQ(COLSP_GetEditWidth(amt), 10);
    EXPECT_STREQ(COLSP_GetField(amt, 1), "A");
    // Back to simple: exactly one field, the simple field text.
    Run("redit open FORMS.AmtCol\npick Page.Type 0\ntype Page.SimpleField \"AMT2\"\ntype Page.EditWidth \"7\"\nredit ok\n");
    EXPECT_STREQ(COLSP_GetTypeStr(amt), "N");
    EXPECT_EQ(COLSP_GetNumComplexFields(amt) <= 1, true);
    EXPECT_STREQ(COLSP_GetField(amt, 0), "AMT2");
    EXPECT_EQ(COLSP_GetField(amt, 1), nullptr);
    EXPECT_EQ(COLSP_GetEditWidth(amt), 7);
}

TEST_F(Pages, APanelListWithoutComponentShowsDOCD) {
    void* lines = PANEL_FindObject(RES_Get("FORMS", "Main"), "Lines");
    Run("redit open FORMS.Main.Bare\ndump Page\nredit cancel\n");
    EXPECT_TRUE(Has(kit::Journal(), "Page.Component TextEdit \"DOCD\""));
    // A detail chosen in the kit's chooser is added after the last row.
    Run("redit open FORMS.Main.Lines\npress Page.AddDetail\nselect ResChooser.List 1 1\npress ResChooser.OK\nredit ok\n");
    EXPECT_EQ(PNLST_GetNumDetails(lines), 2);
}

TEST_F(Pages, EveryRegisteredClassOpensInTheEditor) {
    CLASS_Rec* paged[] = {FLDSP_Class(), LKUPR_Class(), CLBOX_Class(), CWIN_Class(), TWIN_Class(), COLSP_Class(),
                          CCBOX_Class(), CCBUT_Class(), PNLST_Class(), DPANL_Class(), CHTSP_Class()};
    for (CLASS_Rec* cls : paged) EXPECT_EQ(REDIT_FindPageReg(cls)->cls, cls) << CLASS_GetName(cls);
    CLASS_Rec* based[] = {DWIN_Class(), FWIN_Class(), CTED_Class(), CMTED_Class(), SCWIN_Class(), HLTBR_Class(), DYNED_Class()};
    for (CLASS_Rec* cls : based) EXPECT_NE(REDIT_FindPageReg(cls), nullptr) << CLASS_GetName(cls);
    // A widget without a page of its own edits its text on the kit's base page.
    Run("redit open FORMS.Main.Amount\ntype Page.Text \"12\"\nredit ok\nredit save FORMS\n");
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(RES_Get("FORMS", "Main"), "Amount")), "12");
}

}  // namespace

namespace {

TEST_F(Pages, TheLookupPageSwitchesBetweenItsPanels) {
    // The lookup panel shows first; the choose-code tab shows its panel, and Add then acts on the
    // choose-code key builder.
    void* lookup = RES_Get("FORMS", "AcctLookup");
    Run("redit open FORMS.AcctLookup\ndump Page\npress Page.ChooseCodeTab\ndump Page\npress Page.Add\n"
        "select WinFldSpEdit.Specs 1 1\npress WinFldSpEdit.OK\nredit ok\n");
    std::vector<std::string> panels;
    for (const auto& line : kit::Journal())
        if (line.find("Page.LookupPanel ") != std::string::npos || line.find("Page.ChooseCodePanel ") != std::string::npos)
            panels.push_back(line.find(" hidden") != std::string::npos ? "hidden" : "shown");
    EXPECT_EQ(panels, (std::vector<std::string>{"shown", "hidden", "hidden", "shown"}));
    EXPECT_EQ(ARR_Count(LKUPR_GetChsCodeKyBldFldSps(lookup)), 1);
    EXPECT_EQ(ARR_Count(LKUPR_GetLookupKyBldFldSps(lookup)), 1);
}

TEST_F(Pages, TheGridPageShowsNineCellsPerColumn) {
    // A simple column: its one field, no mask, its edit width; a date column: its fields each
    // followed by "!", its mask and the mask's length as width.
    COLSP_SetMaskString(RES_Get("FORMS", "DueCol"), "mm dd yy");
    Run("redit open FORMS.Table.Grid\nselect Page.Columns 1 1\ndump Page\npress Page.InsertAfter\ndump Page\n"
        "draw Page.Columns\npress Page.DeleteColumn\ndump Page\nredit cancel\n");
    EXPECT_TRUE(Has(kit::Journal(), "[FORMS.AmtCol|AMT|Amount|No|No|Simple|AMT|<n.a.>|10]"));
    EXPECT_TRUE(Has(kit::Journal(), "[FORMS.DueCol|DUE|Due|No|No|Date|DUE!|mm dd yy|8]"));
    // The list has its header row; the inserted row is the selected one, so Delete right after
    // Insert removes it again.
    std::string journal;
    for (const std::string& line : kit::Journal()) journal += line + "\n";
    size_t headings = journal.find("draw Page.Columns row 0:");
    ASSERT_NE(headings, std::string::npos) << journal;
    std::string row0 = journal.substr(headings, journal.find('\n', headings) - headings);
    for (const char* heading : {"ColSpec", "FieldName", "Header", "Key", "Prot", "Type", "Fields", "MaskString", "EditWidth"})
        EXPECT_TRUE(Has(row0, heading)) << row0;
    EXPECT_TRUE(Has(journal, "Page.Columns ListBox 2x9 cur=2,1 [FORMS.AmtCol|")) << journal;
    EXPECT_TRUE(Has(journal, "Page.Columns ListBox 1x9 cur=1,1 [FORMS.AmtCol|")) << journal;
}

}  // namespace
