// prefedit's menu commands run as a process with the shipped windows: every command that replaces
// the window's settings or profile keeps what the user had unless the user said otherwise, the
// open files cannot be deleted, and the commands that open windows open them.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/os.h"
#include "prefkit/tests/prefedit_fixture.h"

namespace {

class PrefeditCommands : public Prefedit {
protected:
    void SetUp() override {
        Prefedit::SetUp();
        ASSERT_TRUE(os::WriteWholeFile(Path("AUDIT.INI"), "[DESKTOP]\nPrinter=lp7\n"));
        ASSERT_EQ(Run(std::string(kAuditCreate) + "choose WinOne 23\nclose WinOne\n"), 0) << Read("journal.txt");
        ASSERT_TRUE(os::FileExists(Path("AUDIT.PRO")));
    }
    bool Journaled(const std::string& text) { return Read("journal.txt").find(text) != std::string::npos; }
};

// New Settings answered Yes saves the edit into the user's own file, where the next session
// finds it.
TEST_F(PrefeditCommands, NewSettingsAnsweredYesSavesTheUserFile) {
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "type " + kPrinter + " \"lpX\"\nchoose WinOne 11\nanswer yes\nclose WinOne\n"), 0);
    EXPECT_EQ(Read("AUDIT.INI"), "[DESKTOP]\nPrinter=lpX\n") << Read("journal.txt");
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "dump WinOne\nclose WinOne\n"), 0);
    EXPECT_TRUE(Journaled("INI|Printer|S TextEdit \"lpX\"")) << Read("journal.txt");
}

// After Save User Profile As, the window edits the new user's settings: a later edit and Save
// land in the new user file and show in that user's next session.
TEST_F(PrefeditCommands, SaveUserProfileAsThenEditAndSave) {
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 32\nfile newu.pro\ntype " + kPrinter +
                  " \"lpZ\"\nchoose WinOne 13\nclose WinOne\nanswer no\n"),
              0);
    EXPECT_EQ(Read("newu.ini").rfind("[DESKTOP]\nPrinter=lpZ\n", 0), 0u) << Read("newu.ini") << Read("journal.txt");
    EXPECT_EQ(Read("AUDIT.INI"), "[DESKTOP]\nPrinter=lp7\n");
    ASSERT_EQ(Run("type WinOne.USERID \"newu\"\ntype WinOne.PASSWORD \"pw1234\"\npress WinOne.ACTBUT_OK\n"
                  "dump WinOne\nclose WinOne\n"),
              0);
    EXPECT_TRUE(Journaled("INI|Printer|S TextEdit \"lpZ\"")) << Read("journal.txt");
}

// The site's own profile name is refused in Save User Profile As, in any letter case, with the
// reason: saving under it would rewrite the base file with one user's differences.
TEST_F(PrefeditCommands, SaveUserProfileAsRefusesTheSitesOwnName) {
    std::string base = Read("hl.ini");
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 32\nfile HL.PRO\nanswer ok\nfile hl.pro\nanswer ok\n"
                  "file cancel\nclose WinOne\nanswer no\n"),
              0);
    std::string journal = Read("journal.txt");
    size_t first = journal.find("is the site's own profile");
    ASSERT_NE(first, std::string::npos) << journal;
    EXPECT_NE(journal.find("is the site's own profile", first + 1), std::string::npos) << journal;
    EXPECT_EQ(journal.find("This action will overwrite the profile"), std::string::npos) << journal;
    EXPECT_EQ(Read("hl.ini"), base);
    EXPECT_FALSE(os::FileExists(Path("HL.PRO")));
}

// Save Settings As onto the user's own file (chosen in other letter case: it is the same writable
// file, not a read-only one), then an edit and Save Settings: the next sign-on reads the edit that
// the status line called saved.
TEST_F(PrefeditCommands, SaveSettingsAfterSaveAsOntoTheUserFileKeepsTheEdit) {
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 14\nfile audit.ini\nanswer ok\ntype " + kPrinter +
                  " \"lpQ\"\nchoose WinOne 13\ndump WinOne\nclose WinOne\nanswer no\n"),
              0);
    EXPECT_TRUE(Journaled("Replace existing file?")) << Read("journal.txt");
    EXPECT_TRUE(Journaled("Settings saved.")) << Read("journal.txt");
    EXPECT_FALSE(Journaled("read-only")) << Read("journal.txt");
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "dump WinOne\nclose WinOne\n"), 0);
    EXPECT_TRUE(Journaled("INI|Printer|S TextEdit \"lpQ\"")) << Read("journal.txt") << Read("AUDIT.INI");
}

// The save choosers by keys: the file row picked in the list with the arrows is the file saved,
// and a wildcard typed as the name filters the list; neither the proposed "*.ini" nor the
// proposed "userid.pro" is ever taken as a file name.
TEST_F(PrefeditCommands, TheChoosersSaveTheFilePickedByKeysAndFilterOnAWildcard) {
    ASSERT_TRUE(os::WriteWholeFile(Path("zz.ini"), "[OTHER]\n"));
    // Save Settings As: Shift+Tab from the name to the list, End to its last file, Enter.
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 14\nkeys FileChooser {Shift+Tab} {End} {Enter}\nanswer ok\n"
                  "close WinOne\nanswer no\n"),
              0);
    EXPECT_TRUE(Journaled("file \"Save As\" -> \"" + Path("zz.ini") + "\"")) << Read("journal.txt");
    EXPECT_NE(Read("zz.ini").find("Printer=lp7"), std::string::npos) << Read("zz.ini");
    EXPECT_FALSE(os::FileExists(Path("*.ini")));
    // Save User Profile As: "*.pro" typed and Enter list the profiles only; the row picked by keys
    // answers.
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 32\nkeys FileChooser {Ctrl+A} *.pro {Enter}\ndump FileChooser\n"
                  "keys FileChooser {Shift+Tab} {End} {Enter}\nanswer ok\nfile cancel\nclose WinOne\nanswer no\n"),
              0);
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("[AUDIT.PRO]"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("zz.ini"), std::string::npos) << journal;
    EXPECT_NE(journal.find("-> \"" + Path("AUDIT.PRO") + "\""), std::string::npos) << journal;
    EXPECT_EQ(journal.find("/*.pro\""), std::string::npos) << journal;
    for (const char* made : {"userid.pro", "userid.ini", "*.pro"}) EXPECT_FALSE(os::FileExists(Path(made))) << made;
}

// Cancel at the profile question of Default Settings keeps the open profile with its unsaved
// password change, which a later Save Profile stores.
TEST_F(PrefeditCommands, DefaultSettingsCancelledKeepsTheProfile) {
    ASSERT_EQ(Run(std::string(kAuditSignOn) +
                  "choose WinOne 26\ntype ChgPwd.NEWPWD \"newpw1\"\ntype ChgPwd.CONFPWD \"newpw1\"\npress ChgPwd.ACTBUT_OK\n"
                  "choose WinOne 18\nanswer no\nanswer cancel\ndump WinOne\nchoose WinOne 23\nclose WinOne\n"),
              0);
    EXPECT_FALSE(Journaled("Default settings were successfully loaded")) << Read("journal.txt");
    EXPECT_TRUE(Journaled("DesktopProfileID|S TextEdit \"AUDIT\"")) << Read("journal.txt");
    Run(std::string(kAuditSignOn).replace(std::string(kAuditSignOn).find("pw1234"), 6, "newpw1") + "close WinOne\n");
    EXPECT_TRUE(Journaled("open WinOne \"HALCYON Setup: AUDIT\"")) << Read("journal.txt");
}

// File > Close offers a changed profile (here a new password) for saving, as the control menu's
// close does: Yes keeps the new password for the next sign-on, No the old one, and Cancel keeps
// the window open with the change.
TEST_F(PrefeditCommands, FileCloseOffersTheChangedProfile) {
    auto signOn = [](const std::string& password) {
        return "type WinOne.USERID \"audit\"\ntype WinOne.PASSWORD \"" + password + "\"\npress WinOne.ACTBUT_OK\n";
    };
    const std::string profile = Read("AUDIT.PRO");
    struct Case {
        const char* answer;
        const char* then;       // the rest of the run after the answer
        const char* password;   // the one that signs on next
    } cases[] = {{"yes", "", "newpw1"},
                 {"no", "", "pw1234"},
                 {"cancel", "dump WinOne\nchoose WinOne 16\nanswer yes\n", "newpw1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ASSERT_TRUE(os::WriteWholeFile(Path("AUDIT.PRO"), profile));
        ASSERT_EQ(Run(signOn("pw1234") +
                      "choose WinOne 26\ntype ChgPwd.NEWPWD \"newpw1\"\ntype ChgPwd.CONFPWD \"newpw1\"\n"
                      "press ChgPwd.ACTBUT_OK\nchoose WinOne 16\nanswer " + c.answer + "\n" + c.then),
                  0);
        std::string journal = Read("journal.txt");
        size_t asked = journal.find("Do you wish to save the current profile?");
        ASSERT_NE(asked, std::string::npos) << journal;
        if (*c.then) EXPECT_NE(journal.find("DesktopProfileID|S TextEdit \"AUDIT\"", asked), std::string::npos) << journal;
        Run(signOn(c.password) + "close WinOne\n");
        EXPECT_TRUE(Journaled("open WinOne \"HALCYON Setup: AUDIT\"")) << Read("journal.txt");
    }
}

// The open merged file, the user's own file and the open profile are refused for deletion,
// however the chooser spells them; another file is deleted after the question.
TEST_F(PrefeditCommands, DeleteRefusesTheOpenFiles) {
    ASSERT_TRUE(os::WriteWholeFile(Path("OLD.INI"), "[X]\n"));
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 12\nfile " + Path("AUDIT$$.INI") + "\nanswer ok\n" +
                  "choose WinOne 12\nfile " + Path("audit.ini") + "\nanswer ok\n" + "choose WinOne 22\nfile " +
                  Path("AUDIT.PRO") + "\nanswer ok\n" + "choose WinOne 12\nfile " + Path("OLD.INI") +
                  "\nanswer ok\nclose WinOne\n"),
              0);
    for (const char* kept : {"AUDIT$$.INI", "AUDIT.INI", "AUDIT.PRO"}) EXPECT_TRUE(os::FileExists(Path(kept))) << kept;
    EXPECT_FALSE(os::FileExists(Path("OLD.INI")));
    EXPECT_TRUE(Journaled("File is currently open")) << Read("journal.txt");
    EXPECT_TRUE(Journaled("Profile is currently open")) << Read("journal.txt");
}

// Close and Open Profile: the shipped sign-on window opens the next profile with its settings;
// a cancelled sign-on says that no profile is open.
TEST_F(PrefeditCommands, CloseAndOpenProfileSignsOnAgain) {
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 20\n" + kAuditSignOn + "dump WinOne\n" +
                  "choose WinOne 20\npress WinOne.ACTBUT_CANCEL\ndump WinOne\nclose WinOne\n"),
              0);
    std::string journal = Read("journal.txt");
    size_t second = journal.find("> choose WinOne 20");
    ASSERT_NE(second, std::string::npos) << journal;
    EXPECT_NE(journal.find("INI|Printer|S TextEdit \"lp7\"", second), std::string::npos) << journal;
    EXPECT_NE(journal.find("DesktopProfileID|S TextEdit \"AUDIT\"", second), std::string::npos) << journal;
    EXPECT_NE(journal.find("No profile is open: the sign-on was cancelled or failed."), std::string::npos) << journal;
}

// Workflow settings, help and about open their windows; the workflow values are saved with the
// user's settings.
TEST_F(PrefeditCommands, WorkflowHelpAndAboutOpenTheirWindows) {
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 17\ntype \"WinOne.INI|EmailProtocol|S\" \"SMTP\"\n" +
                  "press \"WinOne.ACTBUT|OK\"\nchoose WinOne 13\ndump WinOne\nchoose WinOne 90\nchoose WinOne 91\nclose WinOne\n"),
              0);
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("open WinOne \"Workflow Setup\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("Settings saved."), std::string::npos) << journal;
    EXPECT_NE(journal.find("open WinOne \"Setup Help\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("open WinOne \"About HALCYON Setup\""), std::string::npos) << journal;
    EXPECT_EQ(Read("AUDIT.INI").rfind("[DESKTOP]\nPrinter=lp7\n\n[WORKFLOW]\nEmailProtocol = SMTP\n", 0), 0u)
        << Read("AUDIT.INI") << journal;
}

// Names and passwords of other scripts: a profile name of 8 characters is taken whatever its
// bytes; a user id is upper-cased for every letter, so "\u00e4bcd\u00e9f" and "\u00c4BCD\u00c9F"
// are one user, and one longer than its 8 bytes is refused and told; a password of 8 characters
// that the profile's 8-byte key cannot hold is refused
// with its count in characters and bytes.
TEST_F(PrefeditCommands, NamesAndPasswordsOfOtherScriptsCountCharacters) {
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 32\nfile " + Path("\u00e4bcd\u00e9fgh.pro") +
                  "\nanswer ok\nclose WinOne\nanswer no\n"),
              0);
    EXPECT_FALSE(Journaled("Profile name cannot exceed 8 characters")) << Read("journal.txt");
    EXPECT_TRUE(os::FileExists(Path("\u00e4bcd\u00e9fgh.pro"))) << Read("journal.txt");

    // A user id fills 8 bytes: "\u00e4bcd\u00e9f" (6 characters) fits, "\u00e4bcd\u00e9fgh" is refused and told.
    Run("type WinOne.USERID \"\u00e4bcd\u00e9fgh\"\ntype WinOne.PASSWORD \"pw1234\"\npress WinOne.ACTBUT_OK\n"
        "dump WinOne\nclose WinOne\n");   // the sign-on closed unanswered
    EXPECT_TRUE(Journaled("A user id takes at most 8 bytes")) << Read("journal.txt");
    EXPECT_TRUE(Journaled("has 8 characters in 10 bytes.")) << Read("journal.txt");
    ASSERT_EQ(Run("type WinOne.USERID \"\u00e4bcd\u00e9f\"\ntype WinOne.PASSWORD \"pw1234\"\npress WinOne.ACTBUT_OK\n"
                  "answer yes\ntype GENOI_ASKQUESWIN.TED_ANSWER \"pw1234\"\npress GENOI_ASKQUESWIN.PBUT_OK\n"
                  "choose WinOne 23\nclose WinOne\n"),
              0);
    EXPECT_TRUE(Journaled("open WinOne \"HALCYON Setup: \u00c4BCD\u00c9F\"")) << Read("journal.txt");
    ASSERT_EQ(Run("type WinOne.USERID \"\u00c4BCD\u00c9F\"\ntype WinOne.PASSWORD \"pw1234\"\npress WinOne.ACTBUT_OK\n"
                  "close WinOne\n"),
              0);
    EXPECT_TRUE(Journaled("open WinOne \"HALCYON Setup: \u00c4BCD\u00c9F\"")) << Read("journal.txt");
    EXPECT_FALSE(Journaled("Confirm Password")) << Read("journal.txt");

    ASSERT_EQ(Run(std::string(kAuditSignOn) + "choose WinOne 26\ntype ChgPwd.NEWPWD \"p\u00e4ssw\u00f6rd\"\n"
                  "type ChgPwd.CONFPWD \"p\u00e4ssw\u00f6rd\"\npress ChgPwd.ACTBUT_OK\ndump WinOne\nclose WinOne\nanswer no\n"),
              0);
    EXPECT_TRUE(Journaled("it may take at most 8 bytes")) << Read("journal.txt");
    EXPECT_TRUE(Journaled("This one has 8 characters in 10 bytes.")) << Read("journal.txt");
}

}  // namespace

namespace {

// Escape on File > Close's "save?" question (Yes and No only) answers neither: the question goes,
// the window stays with the edit, and Save Settings then stores it.
TEST_F(PrefeditCommands, EscapeOnTheCloseQuestionKeepsTheWindowAndItsEdit) {
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "type " + kPrinter + " \"lpEsc\"\nchoose WinOne 16\nkeys alert {Escape}\n"
                  "note kept\ndump WinOne\nchoose WinOne 13\nclose WinOne\n"),
              0);
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("-> cancel"), std::string::npos) << journal;
    EXPECT_NE(journal.find("INI|Printer|S TextEdit \"lpEsc\"", journal.find("note kept")), std::string::npos) << journal;
    EXPECT_EQ(Read("AUDIT.INI"), "[DESKTOP]\nPrinter=lpEsc\n") << journal;
}

}  // namespace
