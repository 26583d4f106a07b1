// The program panelforge run as a process through the interaction script on a copy of a resource
// library: each page edits an attribute, the library is saved, panelcc shows the changes and the
// window classes load the edited objects with the new values; a cancelled page changes nothing;
// the real vendor library of the demo round-trips an edit of its grid.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/specs.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"

namespace {

const std::string kProgramBin = std::string(HL_BINARY_DIR) + "/bin/";

std::string Read(const std::string& name) {
    std::string text;
    os::ReadWholeFile(name, text);
    return text;
}

bool ProgramHas(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        home_ = cwd;
        dir_ = os::MakeTempDirectory("pfprog-");
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        Compile(std::string(HL_TEST_DATA) + "/forms.rc", "forms.dat");
    }
    void TearDown() override {
        EXPECT_EQ(chdir(home_.c_str()), 0);
        std::system(("rm -rf '" + dir_ + "'").c_str());
        kit::Reset();
    }
    void Compile(const std::string& script, const std::string& library) {
        ASSERT_EQ(os::StartProcess({kProgramBin + "panelcc", script, "-o", library}, true), 0) << script;
    }
    std::string Decompile(const std::string& library) {
        EXPECT_EQ(os::StartProcess({kProgramBin + "panelcc", "-d", library, "-o", "out.rc"}, true), 0);
        return Read("out.rc");
    }
    // Runs panelforge on the library with the script; the journal of the run.
    std::string Run(const std::string& library, const std::string& script) {
        static int n = 0;
        // Whole paths: the editor may work in the library folder of VE_VEVO.
        std::string name = dir_ + "/script" + std::to_string(++n) + ".txt", journal = dir_ + "/journal" + std::to_string(n) + ".txt";
        EXPECT_TRUE(os::WriteWholeFile(name, script));
        setenv("HL_KIT_SCRIPT", name.c_str(), 1);
        setenv("HL_KIT_JOURNAL", journal.c_str(), 1);
        EXPECT_EQ(os::StartProcess({kProgramBin + "panelforge", library}, true), 0);
        unsetenv("HL_KIT_SCRIPT");
        unsetenv("HL_KIT_JOURNAL");
        return Read(journal);
    }
    std::string home_, dir_;
};

const char* const kEveryPage =
    "redit open FORMS.Acct\ntype Page.FieldName \"ACCT_ID\"\npick Page.FieldType 3\nredit ok\n"
    "redit open FORMS.AcctLookup\ntype Page.LookupTable \"LEDGER\"\nredit ok\n"
    "redit open FORMS.DueCol\ntype Page.Header \"Due date\"\nredit ok\n"
    "redit open FORMS.Main\ntype Page.HomeField \"Amount\"\npress Page.HomeOK\nredit ok\n"
    "redit open FORMS.Table\npick Page.DefaultAction 2\nredit ok\n"
    "redit open FORMS.Main.Paid\ntype Page.OnValue \"1\"\nredit ok\n"
    "redit open FORMS.Main.Kind\nselect Page.Items 1 1\ntype Page.Label \"Cheque\"\npress Page.InsertBefore\nredit ok\n"
    "redit open FORMS.Table.Grid\nselect Page.Columns 1 1\npress Page.InsertAfter\nredit ok\n"
    "redit open FORMS.Main.Lines\ntype Page.Component \"DOCL\"\nredit ok\n"
    "redit open FORMS.Main.Head\ntype Page.CompName \"DOCX\"\nredit ok\n"
    "redit save FORMS\nredit quit\n";

TEST_F(Program, EveryPageEditsAnAttributeThatTheSavedLibraryAndTheClassesShow) {
    std::string journal = Run("forms.dat", kEveryPage);
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;
    std::string script = Decompile("forms.dat");
    for (const char* part : {"FieldName = \"ACCT_ID\"", "FieldType = 3", "LookupTableName = \"LEDGER\"", "Header = \"Due date\"",
                             "MaskString = \"mm dd yy\"", "HomeFieldName = \"Amount\"", "DefaultAction = 1003",
                             "OnValue = \"1\"", "items = (\"Cheque\", \"Cash\", \"Card\")",
                             "ItemOnValue = (\"\", \"C\", \"K\")", "ColSpecs = (\"FORMS.AmtCol\", \"FORMS.DueCol\")",
                             "Component = \"DOCL\"", "CompName = \"DOCX\""})
        EXPECT_TRUE(ProgramHas(script, part)) << part << "\n" << script;

    // The window classes load the edited objects with the new values.
    DKL_LibInit();
    WKRES_Init();
    dkl::InstallDesktopClasses();
    ASSERT_EQ(RES_LoadFile("forms.dat"), 1);
    EXPECT_STREQ(FLDSP_GetFieldName(RES_Get("FORMS", "Acct")), "ACCT_ID");
    EXPECT_STREQ(COLSP_GetMaskString(RES_Get("FORMS", "DueCol")), "mm dd yy");
    void* main = WIN_Load("FORMS", "Main");
    ASSERT_NE(main, nullptr);
    RES_Init(PANEL_FindObject(main, "Paid"));   // created, so that its destruction frees its texts
    EXPECT_STREQ(CWIN_GetHomeFieldName(main), "Amount");
    EXPECT_STREQ(CCBUT_GetOnValue(PANEL_FindObject(main, "Paid")), "1");
    void* kind = PANEL_FindObject(main, "Kind");
    CBOX_GoToIndex(kind, 1);
    EXPECT_STREQ(CBOX_GetCurText(kind), "Cash");
    EXPECT_STREQ(VSTR_GetStr(CCBOX_GetItemOnValue(kind)), "C");
    EXPECT_STREQ(PNLST_GetComponent(PANEL_FindObject(main, "Lines")), "DOCL");
    EXPECT_STREQ(DPANL_GetCompName(PANEL_FindObject(main, "Head")), "DOCX");
    void* table = WIN_Load("FORMS", "Table");
    EXPECT_EQ(TWIN_GetDefaultAction(table), 1003);
    EXPECT_EQ(ARR_Count(CLBOX_GetColSpecs(PANEL_FindObject(table, "Grid"))), 2);
    RES_Destroy(main);
    RES_Destroy(table);
}

// The table window page names the default action and the type it offers; the codes of the
// names chosen are what the library keeps, and the next run names them again.
TEST_F(Program, TheTableWindowPageNamesItsActionAndTypeAndStoresTheirCodes) {
    std::string first = Run("forms.dat", "redit open FORMS.Table\ndump Page\npick Page.DefaultAction 3\npick Page.Type 4\n"
                                         "redit ok\nredit save FORMS\nredit quit\n");
    EXPECT_TRUE(ProgramHas(first, "Page.DefaultAction ChoiceBox sel=1 \"No action (1002)\"")) << first;
    EXPECT_TRUE(ProgramHas(first, "Page.Type ChoiceBox sel=0 \"Plain (0)\"")) << first;
    std::string script = Decompile("forms.dat");
    EXPECT_TRUE(ProgramHas(script, "DefaultAction = 1004") && ProgramHas(script, "TWinType = 1004")) << script;

    std::string second = Run("forms.dat", "redit open FORMS.Table\ndump Page\nredit cancel\nredit quit\n");
    EXPECT_TRUE(ProgramHas(second, "Page.DefaultAction ChoiceBox sel=3 \"Execute (1004)\"")) << second;
    EXPECT_TRUE(ProgramHas(second, "Page.Type ChoiceBox sel=4 \"Transaction (1004)\"")) << second;

    // A code the page does not name is shown as it stands and kept when another attribute changes.
    ASSERT_TRUE(os::WriteWholeFile("other.rc", "module OTHER\nwindow List : TWin { title = \"Vendor list\" DefaultAction = 1046 "
                                               "TWinType = 7 }\n"));
    Compile("other.rc", "other.dat");
    std::string third = Run("other.dat", "redit open OTHER.List\ndump Page\ntype Page.Text \"Vendors\"\nredit ok\n"
                                         "redit save OTHER\nredit quit\n");
    EXPECT_TRUE(ProgramHas(third, "Page.DefaultAction ChoiceBox sel=5 \"Table action (1046)\"")) << third;
    EXPECT_TRUE(ProgramHas(third, "Page.Type ChoiceBox sel=6 \"Window type (7)\"")) << third;
    std::string other = Decompile("other.dat");
    EXPECT_TRUE(ProgramHas(other, "title = \"Vendors\"") && ProgramHas(other, "DefaultAction = 1046") &&
                ProgramHas(other, "TWinType = 7")) << other;
}

TEST_F(Program, CancelledPagesChangeNothing) {
    std::string before = Read("forms.dat");
    Run("forms.dat",
        "redit open FORMS.Acct\ntype Page.FieldName \"X\"\nredit cancel\n"
        "redit open FORMS.Main.Paid\ntype Page.OnValue \"X\"\nredit cancel\n"
        "redit open FORMS.Main.Kind\npress Page.InsertAfter\nredit cancel\n"
        "redit save FORMS\nredit quit\n");
    EXPECT_EQ(Read("forms.dat"), before);
}

// The editor's window lists the library's resources; its menus run the commands a person needs
// (a page confirmed through its own menu, a resource added and deleted), and leaving with edits
// not yet saved asks first: Cancel stays, No drops them, Yes saves them.
TEST_F(Program, TheEditorWindowOffersItsCommandsAndAsksBeforeDroppingEdits) {
    std::string before = Read("forms.dat");
    const std::string edit = "dump ResEditor\n"
                             "select ResEditor.Resources 1 1\nchoose ResEditor 201\n"
                             "type Page.FieldName \"CHANGED\"\nchoose Page 301\n"
                             "type ResEditor.Name \"Added\"\ntype ResEditor.Class \"FldSp\"\nchoose ResEditor 202\n"
                             "dump ResEditor\n";
    std::string journal = Run("forms.dat", edit + "answer cancel\nclose ResEditor\ndump ResEditor\n"
                                                  "answer no\nchoose ResEditor 103\n");
    EXPECT_TRUE(ProgramHas(journal, "[FORMS.Acct|object : FldSp] [FORMS.Vend|object : FldSp]")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "[FORMS.Added|object : FldSp]")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "alert ask \"Save the changes to FORMS before leaving?\" -> cancel")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "alert ask \"Save the changes to FORMS before leaving?\" -> no")) << journal;
    EXPECT_EQ(Read("forms.dat"), before);   // Cancel kept the editor open, No dropped the edits

    journal = Run("forms.dat", edit + "answer yes\nclose ResEditor\n");
    EXPECT_TRUE(ProgramHas(journal, "before leaving?\" -> yes")) << journal;
    std::string script = Decompile("forms.dat");
    EXPECT_TRUE(ProgramHas(script, "FieldName = \"CHANGED\"")) << script;
    EXPECT_TRUE(ProgramHas(script, "object Added : FldSp")) << script;
}

// Escape in the editor's own window (its list focused, no page open) ends nothing: the editor
// stays and goes on to its next command.
TEST_F(Program, EscapeInTheEditorsWindowLeavesTheEditorOpen) {
    std::string journal = Run("forms.dat", "select ResEditor.Resources 1 1\nkeys ResEditor {Down} {Escape}\n"
                                           "note stayed\ndump ResEditor\nredit quit\n");
    size_t stayed = journal.find("note stayed");
    ASSERT_NE(stayed, std::string::npos) << journal;
    EXPECT_EQ(journal.find("close ResEditor"), journal.find("close ResEditor", stayed)) << journal;
    EXPECT_TRUE(ProgramHas(journal.substr(stayed), "[FORMS.Acct|object : FldSp]")) << journal;
}

// Deleting a resource that others name asks first, on the menu and through the script alike; No
// keeps it.
// Drawn as they open, the editor's window and every page (the chart page of a second library
// among them) show nothing a person would find wrong: the layout check journals no finding.
TEST_F(Program, TheEditorWindowAndEveryPagePassTheLayoutCheck) {
    Compile(std::string(HL_TEST_DATA) + "/chart.rc", "charts.dat");
    std::string script;
    for (const char* resource : {"FORMS.Acct", "FORMS.AcctLookup", "FORMS.DueCol", "FORMS.Main", "FORMS.Table",
                                 "FORMS.Main.Paid", "FORMS.Main.Kind", "FORMS.Table.Grid", "FORMS.Main.Lines",
                                 "FORMS.Main.Head", "CHARTS.Sales", "CHARTS.Costs"})
        script += std::string("redit open ") + resource + "\nredit cancel\n";
    setenv("HL_KIT_PICTURES", "pictures", 1);
    std::string journal = Run("forms.dat", "redit load charts.dat\n" + script + "redit quit\n");
    unsetenv("HL_KIT_PICTURES");
    EXPECT_TRUE(ProgramHas(journal, "picture ResEditor ")) << journal;
    size_t pages = 0;
    for (size_t at = journal.find("\npicture Page "); at != std::string::npos; at = journal.find("\npicture Page ", at + 1)) ++pages;
    EXPECT_EQ(pages, 12u) << journal;
    EXPECT_FALSE(ProgramHas(journal, "\nlayout ")) << journal;
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;
}

TEST_F(Program, DeletingAResourceOthersNameAsksFirst) {
    std::string journal = Run("forms.dat", "select ResEditor.Resources 1 1\nanswer no\nchoose ResEditor 206\n"
                                           "answer no\nredit delete FORMS.AmtCol\n"
                                           "answer yes\nredit delete FORMS.Vend\n"
                                           "redit save FORMS\nredit quit\n");
    EXPECT_TRUE(ProgramHas(journal, "\"FORMS.Acct is used by FORMS.AcctLookup. Delete it all the same?\" -> no")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "\"FORMS.AmtCol is used by FORMS.Table.Grid. Delete it all the same?\" -> no")) << journal;
    std::string script = Decompile("forms.dat");
    EXPECT_TRUE(ProgramHas(script, "object Acct : FldSp") && ProgramHas(script, "object AmtCol : ColSp")) << script;
    EXPECT_FALSE(ProgramHas(script, "object Vend : FldSp")) << script;   // named by nobody: deleted without a question
    EXPECT_EQ(journal.find("Vend is used"), std::string::npos) << journal;
}

// Renaming a resource others name renames every name of it too, so the grid keeps its column,
// the lookup its key and a panel list the panel inside a renamed window, in this run and the next; a taken name, an existing name to Add and a file
// that is no library are refused with a word to the person.
TEST_F(Program, RenamingAResourceKeepsEveryReferenceToIt) {
    ASSERT_TRUE(os::WriteWholeFile("notalibrary.dat", "plain text\n"));
    std::string journal = Run("forms.dat", "select ResEditor.Resources 5 1\ntype ResEditor.Name \"AmtRenamed\"\n"
                                           "choose ResEditor 204\n"
                                           "redit open FORMS.Table.Grid\ndump Page\nredit cancel\n"
                                           "redit rename FORMS.Acct AcctNo\nredit rename FORMS.Main MainWin\n"
                                           "select ResEditor.Resources 1 1\ntype ResEditor.Name \"Vend\"\nanswer ok\n"
                                           "choose ResEditor 204\n"
                                           "type ResEditor.Class \"FldSp\"\nanswer ok\nchoose ResEditor 202\n"
                                           "answer ok\nchoose ResEditor 101\nfile notalibrary.dat\n"
                                           "choose ResEditor 102\nredit quit\n");
    EXPECT_TRUE(ProgramHas(journal, "[FORMS.AmtRenamed|AMT|Amount|")) << journal;   // the grid page's first column
    EXPECT_TRUE(ProgramHas(journal, "alert info \"FORMS already has a resource named Vend: choose another name.\""))
        << journal;
    size_t taken = journal.find("already has a resource named Vend");
    EXPECT_NE(journal.find("already has a resource named Vend", taken + 1), std::string::npos) << journal;   // Add too
    EXPECT_TRUE(ProgramHas(journal, "notalibrary.dat is not a resource library that can be loaded: nothing was loaded."))
        << journal;
    std::string script = Decompile("forms.dat");
    for (const char* part : {"object AmtRenamed : ColSp", "ColSpecs = (FORMS.AmtRenamed)", "object AcctNo : FldSp",
                             "LookupKyBldFldSpec = (FORMS.AcctNo)", "Details = (\"FORMS.MainWin.Head\")"})
        EXPECT_TRUE(ProgramHas(script, part)) << part << "\n" << script;
    // The next run's grid page shows the column, and its OK keeps it.
    journal = Run("forms.dat", "redit open FORMS.Table.Grid\ndump Page\nredit ok\nredit save FORMS\nredit quit\n");
    EXPECT_TRUE(ProgramHas(journal, "[FORMS.AmtRenamed|AMT|Amount|")) << journal;
    EXPECT_FALSE(ProgramHas(journal, "not found")) << journal;
    EXPECT_TRUE(ProgramHas(Decompile("forms.dat"), "ColSpecs = (FORMS.AmtRenamed)"));
}

// A chart names its window without the module: the chart page's choosers offer only the chart's
// own module, renaming the window renames the chart's window name with its grid, and deleting the
// window asks first, since the chart names it and its grid.
TEST_F(Program, ChartsNameOnlyWindowsOfTheirOwnModule) {
    Compile(std::string(HL_TEST_DATA) + "/chart.rc", "charts.dat");
    std::string journal = Run("forms.dat", "redit load charts.dat\nredit open CHARTS.Sales\n"
                                           "press Page.ChooseWin\ndump ResChooser\nselect ResChooser.List 1 1\npress ResChooser.OK\n"
                                           "press Page.ChooseLBox\ndump ResChooser\nselect ResChooser.List 1 1\npress ResChooser.OK\n"
                                           "redit ok\nredit rename CHARTS.Main Win2\nredit save CHARTS\nredit quit\n");
    EXPECT_FALSE(ProgramHas(journal, "[FORMS.")) << journal;   // FORMS.Table, FORMS.Main, FORMS.Table.Grid
    EXPECT_TRUE(ProgramHas(journal, "[CHARTS.Main]")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "[CHARTS.Main.Grid]")) << journal;
    std::string script = Decompile("charts.dat");
    for (const char* part : {"WinName = \"Win2\"", "Source = \"CHARTS.Win2.Grid\"", "window Win2 : CWin"})
        EXPECT_TRUE(ProgramHas(script, part)) << part << "\n" << script;
    journal = Run("charts.dat", "answer no\nredit delete CHARTS.Win2\nredit quit\n");
    EXPECT_TRUE(ProgramHas(journal, "\"CHARTS.Win2 is used by CHARTS.Sales. Delete it all the same?\" -> no")) << journal;
    EXPECT_TRUE(ProgramHas(Decompile("charts.dat"), "window Win2 : CWin"));
}

// Chart labels are added and edited from the keys: the label list always ends in an empty row,
// Enter or F2 opens the focused label, and a label typed into the last row brings a new empty row;
// a label longer than 255 characters is refused and told.
TEST_F(Program, ChartLabelsAreAddedAndEditedFromTheKeys) {
    Compile(std::string(HL_TEST_DATA) + "/chart.rc", "charts.dat");
    std::string tooLong(256, 'x');
    std::string journal = Run("charts.dat",
                              "redit open CHARTS.Costs\npress Page.LabelsTab\npick Page.ColChoice 2\n"
                              "key Page.ColLabels 10\ntype Page.ColLabels \"North\"\nenter Page.ColLabels\n"
                              "select Page.ColLabels 2 1\nkey Page.ColLabels 52\ntype Page.ColLabels \"S\u00fcd \u5357\"\nenter Page.ColLabels\n"
                              "select Page.ColLabels 3 1\nkey Page.ColLabels 10\ntype Page.ColLabels \"" + tooLong + "\"\nenter Page.ColLabels\n"
                              "select Page.ColLabels 3 1\nkey Page.ColLabels 10\ntype Page.ColLabels \"East\"\nenter Page.ColLabels\n"
                              "redit ok\nredit open CHARTS.Sales\npress Page.LabelsTab\n"
                              "select Page.ColLabels 3 1\nkey Page.ColLabels 52\ntype Page.ColLabels \"Q3\"\nenter Page.ColLabels\n"
                              "redit ok\nredit save CHARTS\nredit quit\n");
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "alert info \"A label holds at most 255 characters; this one has 256.")) << journal;
    std::string script = Decompile("charts.dat");
    EXPECT_TRUE(ProgramHas(script, "ChartColLabels = (\"North\", \"S\u00fcd \u5357\", \"East\")")) << script;
    EXPECT_TRUE(ProgramHas(script, "ChartColLabels = (\"Q1\", \"Q2\", \"Q3\")")) << script;
}

// Lengths a person's text meets count characters: a map string of 86 CJK characters (258 bytes)
// is taken and one of 256 characters refused and told; a column's edit width is its mask's
// length in characters.
TEST_F(Program, MapStringsAndMasksCountCharacters) {
    std::string cjk;
    for (int i = 0; i < 86; ++i) cjk += "\u5b57";
    std::string journal = Run("forms.dat", "redit open FORMS.Main.Kind\nselect Page.Items 2 1\ntype Page.MapString \"" + cjk +
                                               "\"\npress Page.SetMap\nselect Page.Items 1 1\ntype Page.MapString \"" +
                                               std::string(256, 'm') + "\"\npress Page.SetMap\nredit ok\n"
                                               "redit open FORMS.DueCol\ntype Page.Mask \"\u20ac ZZ,ZZ9.99\"\nredit ok\n"
                                               "redit save FORMS\nredit quit\n");
    EXPECT_TRUE(ProgramHas(journal, "alert info \"A map string holds at most 255 characters; this one has 256.")) << journal;
    std::string script = Decompile("forms.dat");
    EXPECT_TRUE(ProgramHas(script, "ItemOnValue = (\"C\", \"" + cjk + "\")")) << script;
    EXPECT_TRUE(ProgramHas(script, "EditWidth = 11")) << script;
}

// Enter on a row of the editor's list opens it as Open does; a module that cannot be saved is
// told with the reason.
TEST_F(Program, EnterOpensARowAndAFailedSaveSaysWhy) {
    std::string journal = Run("forms.dat", "select ResEditor.Resources 1 1\nkey ResEditor.Resources 10\n"
                                           "type Page.FieldName \"CHANGED\"\nredit ok\nanswer no\nredit quit\n");
    EXPECT_TRUE(ProgramHas(journal, "> type Page.FieldName")) << journal;
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;
    ASSERT_EQ(chmod("forms.dat", 0444), 0);
    journal = Run("forms.dat", "redit open FORMS.Acct\ntype Page.FieldName \"CHANGED\"\nredit ok\n"
                               "choose ResEditor 102\nanswer no\nredit quit\n");
    EXPECT_TRUE(ProgramHas(journal, "\"Module FORMS could not be saved: ")) << journal;
}

// The library folder comes from VE_VEVO written as the platform writes search paths, as the
// installation's settings write it: a library there loads by its name alone. Loading a second
// library of a module that is loaded already says so and loads nothing.
TEST_F(Program, TheLibraryFolderOfAPlatformPathLoadsAndASecondCopyOfAModuleIsRefused) {
    ASSERT_TRUE(os::MakeDirectories(dir_ + "/vevo/lib"));
    Compile(std::string(HL_TEST_DATA) + "/chart.rc", dir_ + "/vevo/lib/only.dat");
    Compile(std::string(HL_TEST_DATA) + "/forms.rc", "copy.dat");
    setenv("VE_VEVO", (dir_ + "/elsewhere:" + dir_ + "/vevo/lib").c_str(), 1);
    std::string journal = Run("forms.dat", "choose ResEditor 101\nfile only.dat\ndump ResEditor\n"
                                           "choose ResEditor 101\nfile " + dir_ + "/copy.dat\nredit quit\n");
    unsetenv("VE_VEVO");
    EXPECT_FALSE(ProgramHas(journal, "only.dat is not a resource library")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "[CHARTS.Sales|")) << journal;   // listed in the editor's window
    EXPECT_TRUE(ProgramHas(journal, "\"The module FORMS is loaded already, from " + dir_ + "/forms.dat: " + dir_ +
                                        "/copy.dat was not loaded.\"")) << journal;
}

// A page closed by its window's close box asks about its edits as leaving the editor does: Cancel
// keeps it open, Yes keeps the edits, No drops them; a page without edits closes without a word.
TEST_F(Program, APageClosedByItsBoxAsksAboutItsEdits) {
    std::string journal = Run("forms.dat", "redit open FORMS.Acct\ntype Page.FieldName \"KEPT\"\n"
                                           "answer cancel\nclose Page\ndump Page\nanswer yes\nclose Page\n"
                                           "redit open FORMS.Vend\ntype Page.FieldName \"DROPPED\"\nanswer no\nclose Page\n"
                                           "redit open FORMS.Main.Paid\nclose Page\nredit save FORMS\nredit quit\n");
    EXPECT_TRUE(ProgramHas(journal, "alert ask \"Keep the changes to FORMS.Acct?\" -> cancel")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "Page.Fields.FieldName TextEdit \"KEPT\"")) << journal;   // still open after Cancel
    EXPECT_TRUE(ProgramHas(journal, "alert ask \"Keep the changes to FORMS.Acct?\" -> yes")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "alert ask \"Keep the changes to FORMS.Vend?\" -> no")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "close Page \"FORMS.Main.Paid\"")) << journal;
    EXPECT_FALSE(ProgramHas(journal, "FORMS.Main.Paid?")) << journal;
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;
    std::string script = Decompile("forms.dat");
    EXPECT_TRUE(ProgramHas(script, "FieldName = \"KEPT\"")) << script;
    EXPECT_FALSE(ProgramHas(script, "DROPPED")) << script;
}

// The panel list page's Add and Replace and the chart page's Choose list the widgets of the asked
// class inside the shipped libraries' windows by their dotted names; one is chosen, drawn on the
// way, and saved.
TEST_F(Program, ChoosersListTheWidgetsInsideTheShippedLibrariesWindows) {
    Compile(std::string(HL_TEST_DATA) + "/../../../demo/desktop/INV.rc", "INV.DAT");
    Compile(std::string(HL_TEST_DATA) + "/../../../demo/desktop/VITM.rc", "VITM.DAT");
    std::string script = "redit load VITM.DAT\n"
                         "redit open INV.Win1.Lines\npress Page.AddDetail\ndump ResChooser\n"
                         "select ResChooser.List 5 1\npress ResChooser.OK\n"
                         "press Page.AddAltView\ndump ResChooser\nselect ResChooser.List 2 1\npress ResChooser.OK\n"
                         "select Page.AltViews 1 1\npress Page.ReplaceAltView\nselect ResChooser.List 1 1\n"
                         "press ResChooser.OK\nredit ok\n"
                         "redit open VITM.CHART_PRICES_CHARTSPEC\ntype Page.Source \"\"\npress Page.ChooseLBox\n"
                         "dump ResChooser\nselect ResChooser.List 1 1\npress ResChooser.OK\nredit ok\n"
                         "redit save INV\nredit save VITM\nredit quit\n";
    setenv("HL_KIT_PICTURES", "pictures", 1);
    std::string journal = Run("INV.DAT", script);
    unsetenv("HL_KIT_PICTURES");
    EXPECT_TRUE(ProgramHas(journal, "picture ResChooser ")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "[INV.Win1.Header] [INV.Win1.Lines.Row] [INV.Win1.Amounts.AmountRow] [VITM.Win1.Header]"))
        << journal;
    EXPECT_TRUE(ProgramHas(journal, "[INV.Win1.Lines] [INV.Win1.Amounts]")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "[VITM.Win1.Lines_LBOX]")) << journal;
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;
    std::string inv = Decompile("INV.DAT");
    EXPECT_TRUE(ProgramHas(inv, "\"INV.Win1.Amounts.AmountRow\"")) << inv;
    EXPECT_TRUE(ProgramHas(inv, "\"INV.Win1.Lines\"")) << inv;   // the other view, replaced
    EXPECT_TRUE(ProgramHas(Decompile("VITM.DAT"), "Source = \"VITM.Win1.Lines_LBOX\""));
}

// The widgets with pages of their own that sit inside windows are listed under their window, and
// each opens from the list by the Open command or a double click; the module commands refuse them
// with a word rather than failing silently.
TEST_F(Program, TheEditorWindowOpensThePagesOfWidgetsInsideWindows) {
    std::string script = "dump ResEditor\n";
    const int rows[] = {10, 11, 12, 13, 18};   // Main.Paid, Main.Kind, Main.Head, Main.Lines, Table.Grid
    for (int row : rows) {
        script += "select ResEditor.Resources " + std::to_string(row) + " 1\n";
        script += row % 2 ? "dclick ResEditor.Resources " + std::to_string(row) + " 1\n" : "choose ResEditor 201\n";
        script += "dump Page\nchoose Page 302\n";
    }
    script += "select ResEditor.Resources 10 1\nanswer ok\nchoose ResEditor 206\nredit quit\n";
    std::string journal = Run("forms.dat", script);
    for (const char* row : {"[FORMS.Main.Paid|CCBut in FORMS.Main] [FORMS.Main.Kind|ccbox in FORMS.Main]",
                            "[FORMS.Main.Head|DPanl in FORMS.Main] [FORMS.Main.Lines|PnLst in FORMS.Main]",
                            "[FORMS.Table|window : TWin] [FORMS.Table.Grid|CLBox in FORMS.Table]"})
        EXPECT_TRUE(ProgramHas(journal, row)) << row << "\n" << journal;
    for (const char* page : {"Page \"FORMS.Main.Paid\"", "Page \"FORMS.Main.Kind\"", "Page \"FORMS.Main.Head\"",
                             "Page \"FORMS.Main.Lines\"", "Page \"FORMS.Table.Grid\""})
        EXPECT_TRUE(ProgramHas(journal, std::string("open ") + page)) << page << "\n" << journal;
    EXPECT_TRUE(ProgramHas(journal, "FORMS.Main.Paid sits inside FORMS.Main")) << journal;
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;
}

// The grid page shows all nine columns of its list, the column specification Insert takes, and
// a column's new values once its own page is confirmed; the column count is saved as a number.
TEST_F(Program, TheGridPageShowsWhatItTakesAndKeepsItsRowsCurrent) {
    setenv("HL_KIT_PICTURES", "pictures", 1);
    std::string journal = Run("forms.dat", "redit open FORMS.Table.Grid\ndump Page\n"
                                           "select Page.Columns 1 1\npress Page.EditColumn\n"
                                           "type Page.Header \"Amt changed\"\nchoose Page 301\ndump Page\n"
                                           "press Page.InsertAfter\npress Page.InsertAfter\nchoose Page 301\nredit save FORMS\nredit quit\n");
    unsetenv("HL_KIT_PICTURES");
    EXPECT_TRUE(ProgramHas(journal, "Page.ColSpec ChoiceBox sel=0 \"FORMS.")) << journal;
    size_t edited = journal.find("> choose Page 301");
    ASSERT_NE(edited, std::string::npos) << journal;
    EXPECT_NE(journal.find("|Amt changed|", edited), std::string::npos) << journal;
    EXPECT_FALSE(ProgramHas(journal, "\nlayout ")) << journal;
    std::string script = Decompile("forms.dat");
    EXPECT_TRUE(ProgramHas(script, "cols = 3 ") || ProgramHas(script, "cols = 3\n")) << script;
    EXPECT_TRUE(ProgramHas(script, "Header = \"Amt changed\"")) << script;
}

TEST_F(Program, TheDemoVendorLibraryTakesAnEditOfItsGrid) {
    Compile(std::string(HL_TEST_DATA) + "/../../../demo/desktop/VEND.rc", "VEND.DAT");
    std::string journal = Run("VEND.DAT",
                              "redit open VEND.Win1.Lines_LBOX\nselect Page.Columns 1 1\npress Page.EditColumn\n"
                              "type Page.Header \"Item no.\"\nredit ok\n"
                              "select Page.Columns 3 1\npress Page.DeleteColumn\nredit ok\n"
                              "redit save VEND\nredit quit\n");
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;
    std::string script = Decompile("VEND.DAT");
    EXPECT_TRUE(ProgramHas(script, "Header = \"Item no.\"")) << script;
    EXPECT_TRUE(ProgramHas(script, "ColSpecs = (\"VEND.ItemCol\", \"VEND.DescrCol\")")) << script;
}

// The demo's invoice library has no top-level panel or panel list: the panel list page's Add
// opens a chooser with nothing to list, drawn empty, and the session goes on.
TEST_F(Program, AChooserWithNothingToListIsDrawnAndTheSessionGoesOn) {
    Compile(std::string(HL_TEST_DATA) + "/../../../demo/desktop/INV.rc", "INV.DAT");
    setenv("HL_KIT_PICTURES", "pictures", 1);
    std::string journal = Run("INV.DAT", "redit open INV.Win1.Lines\npress Page.AddDetail\npress ResChooser.Cancel\n"
                                         "press Page.AddAltView\npress ResChooser.OK\nredit cancel\nredit quit\n");
    unsetenv("HL_KIT_PICTURES");
    EXPECT_TRUE(ProgramHas(journal, "open ResChooser \"List of Panels and SPanels\"")) << journal;
    EXPECT_TRUE(ProgramHas(journal, "> redit quit")) << journal;
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;
    EXPECT_TRUE(os::FileExists("pictures")) << journal;
}

TEST_F(Program, TwoEditorsSavingOneLibraryLeaveOneWholeVersion) {
    // Each run saves the library many times; the file is always one run's whole library.
    std::string a, b;
    for (int i = 0; i < 20; ++i) {
        a += "redit open FORMS.Acct\ntype Page.FieldName \"AAAA" + std::to_string(i) + "\"\nredit ok\nredit save FORMS\n";
        b += "redit open FORMS.Vend\ntype Page.FieldName \"BBBB" + std::to_string(i) + "\"\nredit ok\nredit save FORMS\n";
    }
    ASSERT_TRUE(os::WriteWholeFile(dir_ + "/a.txt", a + "redit quit\n"));
    ASSERT_TRUE(os::WriteWholeFile(dir_ + "/b.txt", b + "redit quit\n"));
    std::vector<int> pids;
    for (const char* script : {"/a.txt", "/b.txt"}) {
        setenv("HL_KIT_SCRIPT", (dir_ + script).c_str(), 1);
        pids.push_back(os::StartProcess({kProgramBin + "panelforge", dir_ + "/forms.dat"}, false));
        ASSERT_GT(pids.back(), 0);
    }
    unsetenv("HL_KIT_SCRIPT");
    for (int pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string script = Decompile("forms.dat");
    // The file is a whole library holding the last save of one of the two runs (that run's own
    // final edit), never a mixture of bytes.
    EXPECT_TRUE(ProgramHas(script, "object Acct : FldSp") && ProgramHas(script, "object Vend : FldSp") && ProgramHas(script, "window Table : TWin"))
        << script;
    EXPECT_TRUE(ProgramHas(script, "AAAA19") || ProgramHas(script, "BBBB19")) << script;
}

// The resident memory of a running process in KB, 0 when it cannot be read.
long ResidentKb(int pid) {
    std::string status = Read("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + 6);
}

// Waits until the journal shows the script's line, as long as the program runs.
bool ReachedLine(const std::string& journal, const std::string& line, int pid) {
    for (int tries = 0; tries < 6000; ++tries) {
        if (ProgramHas(Read(journal), "> " + line + "\n")) return true;
        if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
        usleep(10000);
    }
    return false;
}

// A page opened and cancelled all day keeps nothing: a person's road (a row, Resource > Open,
// Page > Cancel) 400 more times leaves the editor's memory where 100 openings left it. Each closed
// page once stayed in memory until the editor ended (the session is one modal run), and its menu
// bar on the kit's list of menus, which every later close walked.
TEST_F(Program, PagesOpenedAllDayKeepNothing) {
    std::string cycle = "select ResEditor.Resources 1 1\nchoose ResEditor 201\nchoose Page 302\n", script;
    for (int i = 0; i < 100; ++i) script += cycle;
    script += "await early.mark 60000\n";
    for (int i = 0; i < 400; ++i) script += cycle;
    script += "await late.mark 60000\nredit quit\n";
    ASSERT_TRUE(os::WriteWholeFile("allday.txt", script));
    // Freed memory is used again at once (the address sanitizer would otherwise hold it back).
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string savedAsan = asan ? asan : "";
    setenv("ASAN_OPTIONS", (savedAsan + (savedAsan.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(), 1);
    setenv("HL_KIT_SCRIPT", "allday.txt", 1);
    setenv("HL_KIT_JOURNAL", "allday-journal.txt", 1);
    int pid = os::StartProcess({kProgramBin + "panelforge", "forms.dat"}, false);
    unsetenv("HL_KIT_SCRIPT");
    unsetenv("HL_KIT_JOURNAL");
    if (asan) setenv("ASAN_OPTIONS", savedAsan.c_str(), 1);
    else unsetenv("ASAN_OPTIONS");
    ASSERT_GT(pid, 0);
    long early = 0, late = 0;
    if (ReachedLine("allday-journal.txt", "await early.mark 60000", pid)) early = ResidentKb(pid);
    ASSERT_TRUE(os::WriteWholeFile("early.mark", ""));
    if (ReachedLine("allday-journal.txt", "await late.mark 60000", pid)) late = ResidentKb(pid);
    ASSERT_TRUE(os::WriteWholeFile("late.mark", ""));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_GT(early, 0);
    ASSERT_GT(late, 0);
    EXPECT_LT(late - early, 2048) << "400 page openings kept " << late - early << " KB";
    EXPECT_FALSE(ProgramHas(Read("allday-journal.txt"), "error")) << Read("allday-journal.txt");
}

// The desktop itself loads the library the editor wrote: on a copy of the demo installation the
// vendor window's grid is edited (a column header renamed, a column deleted), then hldesk is run
// as a process, signs on and opens the vendor window, whose grid shows the edited columns.
TEST_F(Program, TheDesktopOpensTheEditedVendorWindow) {
    std::string demo = dir_ + "/demo";
    ASSERT_EQ(std::system(("cp -R '" + std::string(HL_BINARY_DIR) + "/demo-image' '" + demo + "'").c_str()), 0);
    std::string journal = Run(demo + "/VEND.DAT",
                              "redit open VEND.Win1.Lines_LBOX\nselect Page.Columns 1 1\npress Page.EditColumn\n"
                              "type Page.Header \"Item no.\"\nredit ok\n"
                              "select Page.Columns 3 1\npress Page.DeleteColumn\nredit ok\n"
                              "redit save VEND\nredit quit\n");
    EXPECT_FALSE(ProgramHas(journal, "error")) << journal;

    const std::string script = dir_ + "/desk.txt", deskJournal = dir_ + "/desk-journal.txt";
    ASSERT_TRUE(os::WriteWholeFile(script,
                                   "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                                   "press GATEIN_DESKTOP_1.OK\n"
                                   "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                                   "press GATEIN_SECTION_SIGNON.OK\n"
                                   "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                                   "press GATEIN_SECTION_SIGNON.OK\n"
                                   "node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\n"
                                   "draw Win1.Lines_LBOX\nclose Win1\nanswer yes\n"));
    const std::vector<std::pair<std::string, std::string>> env = {
        {"HL_PATH", demo + ":" + std::string(HL_BINARY_DIR) + "/catalogues"}, {"HL_KIT_SCRIPT", script},
        {"HL_KIT_JOURNAL", deskJournal}, {"HL_HOSTDB", demo + "/host.db"}, {"HL_DRIVES", dir_ + "/drives"}, {"TZ", "UTC"}};
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    int status = os::StartProcess({kProgramBin + "hldesk"}, true, demo);
    for (const auto& [name, value] : env) unsetenv(name.c_str());
    EXPECT_EQ(status, 0);
    std::string desk = Read(deskJournal);
    EXPECT_TRUE(ProgramHas(desk, "open Win1 \"Vendor Maintenance\"")) << desk;
    EXPECT_TRUE(ProgramHas(desk, "draw Win1.Lines_LBOX row 0: \"Item no.\" | \"Description\"\n")) << desk;
}

}  // namespace
