// prefedit run as a process with interaction scripts: a new user creates a profile, edits a field
// and closes with saving; the next run signs on with the password and shows the edit; the user
// file keeps only what differs from the base file; three wrong passwords end the sign-on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os/os.h"
#include "prefkit/tests/prefedit_fixture.h"

namespace {

TEST_F(Prefedit, NewUserCreatesEditsSavesAndSignsOnAgain) {
    ASSERT_EQ(Run(kCreate), 0);
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("open GENOI_ASKQUESWIN \"Confirm Password\""), std::string::npos) << journal;
    EXPECT_TRUE(os::FileExists(Path("ABC.PRO")));
    // The blank user file held the DESKTOP type line itself; the base file's other section and
    // its unchanged printer are not repeated, and no section is empty.
    EXPECT_EQ(Read("ABC.INI"), "[DESKTOP]\nType = DESKTOP\nPrinter = lp9\n");

    ASSERT_EQ(Run(kSignOn), 0);
    journal = Read("journal.txt");
    EXPECT_NE(journal.find("open WinOne \"HALCYON Setup: ABC\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("INI|Printer|S TextEdit \"lp9\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("\"HALCYON Setup: Settings successfully loaded for ABC\""), std::string::npos);
    // Nothing the program wrote holds the password.
    for (const char* file : {"ABC.INI", "ABC$$.INI", "hl.ini", "ERROR.LOG"})
        EXPECT_EQ(Read(file).find("SECRET1"), std::string::npos) << file;
    // The journal shows the typed password masked, in either letter case.
    for (const char* password : {"SECRET1", "secret1"}) EXPECT_EQ(journal.find(password), std::string::npos) << journal;
}

// The password keys the profile's encryption: it is used as typed, as the desktop's sign-on saves
// the profile, and a profile saved under the upper-case form still opens.
TEST_F(Prefedit, SignsOnWithThePasswordAsTyped) {
    std::string demo = std::string(HL_BINARY_DIR) + "/demo-image/";
    std::string pro, ini;
    ASSERT_TRUE(os::ReadWholeFile(demo + "DEMO.PRO", pro));
    ASSERT_TRUE(os::ReadWholeFile(demo + "DEMO.INI", ini));
    ASSERT_TRUE(os::WriteWholeFile(Path("DEMO.PRO"), pro));
    ASSERT_TRUE(os::WriteWholeFile(Path("DEMO.INI"), ini));
    ASSERT_EQ(Run(std::string(kCreate).replace(std::string(kCreate).find("\"secret1\""), 9, "\"SECRET1\"")), 0);
    struct Case {
        const char *user, *password;
        bool opens;
    } cases[] = {{"demo", "demo1234", true}, {"demo", "DEMO1234", false}, {"abc", "secret1", true}};
    for (const Case& c : cases) {
        Run(std::string("type WinOne.USERID \"") + c.user + "\"\ntype WinOne.PASSWORD \"" + c.password +
            "\"\npress WinOne.ACTBUT_OK\npress WinOne.ACTBUT_CANCEL\nclose WinOne\nanswer no\n");
        std::string title = "open WinOne \"HALCYON Setup: " + std::string(c.user == std::string("demo") ? "DEMO" : "ABC");
        EXPECT_EQ(Read("journal.txt").find(title) != std::string::npos, c.opens)
            << c.user << " " << c.password << "\n" << Read("journal.txt");
    }
    EXPECT_EQ(Read("DEMO.PRO"), pro);
}

// Enter in the sign-on window's password field signs on, as OK does (OK is its default button).
TEST_F(Prefedit, EnterSignsOn) {
    std::string script = kAuditCreate;
    script.replace(script.find("press WinOne.ACTBUT_OK"), 22, "enter WinOne.PASSWORD");
    ASSERT_EQ(Run(script + "close WinOne\nanswer no\n"), 0) << Read("journal.txt");
    EXPECT_NE(Read("journal.txt").find("open WinOne \"HALCYON Setup: AUDIT"), std::string::npos) << Read("journal.txt");
}

// The notebook's tab shows its label without the section named in braces ("Desktop {DESKTOP}"),
// and the page still edits that section.
TEST_F(Prefedit, TabShowsItsLabelWithoutTheSection) {
    ASSERT_EQ(Run(std::string(kAuditCreate) + "dump WinOne\ntype " + kPrinter + " \"lp3\"\nchoose WinOne 13\n" +
                  "close WinOne\nanswer no\n"),
              0);
    EXPECT_NE(Read("journal.txt").find("WinOne.WinOneNoteBook.General NotebookPage \"Desktop\"\n"), std::string::npos)
        << Read("journal.txt");
    EXPECT_NE(Read("AUDIT.INI").find("Printer = lp3"), std::string::npos) << Read("AUDIT.INI");
}

TEST_F(Prefedit, ThreeWrongPasswordsEndTheSignOn) {
    ASSERT_EQ(Run(kCreate), 0);
    EXPECT_EQ(Run("type WinOne.USERID \"abc\"\n"
                  "type WinOne.PASSWORD \"wrong\"\n"
                  "press WinOne.ACTBUT_OK\n"
                  "press WinOne.ACTBUT_OK\n"
                  "press WinOne.ACTBUT_OK\n"),
              2);
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("modal WinOne -> 0"), std::string::npos) << journal;
    EXPECT_EQ(journal.find("HALCYON Setup: ABC"), std::string::npos) << journal;
}

TEST_F(Prefedit, WriteProtectedUserFileAtLoad) {
    ASSERT_EQ(Run(kCreate), 0);
    std::filesystem::permissions(Path("ABC.INI"), std::filesystem::perms::owner_read);
    // No: nothing is loaded and the program ends.
    EXPECT_EQ(Run(std::string(kSignOn).insert(std::string(kSignOn).find("dump"), "answer no\n")), 3);
    EXPECT_NE(Read("journal.txt").find("is read-only.\\nChanges will not be saved. Continue loading?\" -> no"),
              std::string::npos)
        << Read("journal.txt");
    EXPECT_EQ(Read("ABC.INI"), "[DESKTOP]\nType = DESKTOP\nPrinter = lp9\n");
}

// A settings file the user may not write is not replaced by a save, whoever runs the program
// (root included: the file's read-only attribute holds): the default profile's save of hl.ini,
// after the load said changes would not be saved, and /I's save of its file both fail with the
// writer's message, and the file keeps its text and its protection.
TEST_F(Prefedit, WriteProtectedSettingsFilesAreNotReplaced) {
    struct Case {
        const char* what;
        const char* file;
        std::string script, args;
    } cases[] = {
        {"the default profile's hl.ini", "hl.ini",
         "press WinOne.ACTBUT_DEF\ntype " + std::string(kPrinter) + " \"lpRO\"\nchoose WinOne 13\nclose WinOne\nanswer no\nanswer no\n",
         ""},
        {"/I's file", "sec.ini",
         std::string(kCreate).substr(0, std::string(kCreate).find("type \"WinOne.WinOneNoteBook")) + "type " + kPrinter +
             " \"lpRO\"\nclose WinOne\nanswer yes\nclose WinOne\nanswer no\nanswer no\n",
         "/I sec.ini"},
    };
    for (const Case& c : cases) {
        const std::string text = "[DESKTOP]\nType = DESKTOP\nPrinter = lp0\n";
        std::filesystem::remove(Path(c.file));
        ASSERT_TRUE(os::WriteWholeFile(Path(c.file), text));
        std::filesystem::permissions(Path(c.file), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
        ASSERT_TRUE(os::WriteWholeFile(Path("script.txt"), c.script));
        EXPECT_EQ(Shell("HL_DEFAULT_PROFILE_PASSWORD=abcd " + Prefedit_("script.txt", "journal.txt", c.args)), 0) << c.what;
        const std::string journal = Read("journal.txt");
        const size_t told = journal.find("alert info \"Unable to open " + dir_ + "/");
        EXPECT_TRUE(told != std::string::npos && journal.find(" for output\"", told) != std::string::npos)
            << c.what << "\n" << journal;
        EXPECT_EQ(journal.find("Settings saved."), std::string::npos) << c.what << "\n" << journal;
        EXPECT_EQ(Read(c.file), text) << c.what;
        EXPECT_EQ(std::filesystem::status(Path(c.file)).permissions() & std::filesystem::perms::owner_write,
                  std::filesystem::perms::none)
            << c.what;
    }
}

// A settings file that is a symbolic link (a site's file linked into the user's folder) stays a
// link: the save changes the file it leads to, in that file's folder.
TEST_F(Prefedit, LinkedSettingsFilesAreSavedThroughTheLink) {
    std::filesystem::create_directories(Path("site"));
    ASSERT_TRUE(os::WriteWholeFile(Path("site/hl.ini"), "[DESKTOP]\nType = DESKTOP\nPrinter = lp0\n"));
    std::filesystem::remove(Path("hl.ini"));
    std::filesystem::create_symlink("site/hl.ini", Path("hl.ini"));
    ASSERT_TRUE(os::WriteWholeFile(Path("script.txt"), "press WinOne.ACTBUT_DEF\ntype " + std::string(kPrinter) +
                                                         " \"lpLN\"\nchoose WinOne 13\nclose WinOne\nanswer no\nanswer no\n"));
    ASSERT_EQ(Shell("HL_DEFAULT_PROFILE_PASSWORD=abcd " + Prefedit_("script.txt", "journal.txt")), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(Path("hl.ini"))) << Read("journal.txt");
    EXPECT_NE(Read("site/hl.ini").find("Printer = lpLN"), std::string::npos) << Read("site/hl.ini") << Read("journal.txt");
    for (const std::string& name : os::ListDirectory(dir_)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

// The /I window's Save Settings writes the file, and closing right after it asks nothing more: the
// status line's "Settings saved." is no setting of the file.
TEST_F(Prefedit, ClosingTheSecurityWindowRightAfterASaveAsksNothing) {
    ASSERT_TRUE(os::WriteWholeFile(Path("sec.ini"), "[DESKTOP]\nType = DESKTOP\nPrinter = lp0\n"));
    const std::string signOn = std::string(kCreate).substr(0, std::string(kCreate).find("type \"WinOne.WinOneNoteBook"));
    ASSERT_EQ(Run(signOn + "type " + kPrinter + " \"lpI\"\nchoose WinOne 13\nclose WinOne\nanswer no\n", "/I sec.ini"), 0);
    const std::string journal = Read("journal.txt");
    EXPECT_EQ(journal.find("Do you want save the current .ini File"), std::string::npos) << journal;
    EXPECT_EQ(Read("sec.ini"), "[DESKTOP]\nType = DESKTOP\nPrinter = lpI\n");
}

// A save keeps the settings file's owner and group. A file whose owner the saver may not give a
// new copy (another user's that this user may write), and a file with a second name (a hard link,
// which a new copy would leave behind), are rewritten in place: saved, with owner and names kept.
TEST_F(Prefedit, SavesKeepTheFilesOwnerGroupAndNames) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
    const std::string text = "[DESKTOP]\nType = DESKTOP\nPrinter = lp0\n";
    const std::string script = "press WinOne.ACTBUT_DEF\ntype " + std::string(kPrinter) +
                               " \"lpOW\"\nchoose WinOne 13\nclose WinOne\nanswer no\nanswer no\n";
    ASSERT_TRUE(os::WriteWholeFile(Path("script.txt"), script));
    auto save = [&](const std::string& as) {
        return Shell(as + "HL_DEFAULT_PROFILE_PASSWORD=abcd " + Prefedit_("script.txt", "journal.txt"));
    };
    auto owner = [&](const std::string& name) {
        struct stat st {};
        ::stat(Path(name).c_str(), &st);
        return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid) + " " + std::to_string(st.st_nlink);
    };
    // Root saves a file of user 65534: it stays theirs, with its mode.
    ASSERT_EQ(::chown(Path("hl.ini").c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(Path("hl.ini").c_str(), 0664), 0);
    ASSERT_EQ(save(""), 0);
    EXPECT_NE(Read("hl.ini").find("Printer = lpOW"), std::string::npos) << Read("journal.txt");
    EXPECT_EQ(owner("hl.ini"), "65534:65534 1");
    EXPECT_EQ(std::filesystem::status(Path("hl.ini")).permissions(), std::filesystem::perms(0664));

    // A file with a second name is saved under both names.
    ASSERT_TRUE(os::WriteWholeFile(Path("hl.ini"), text));
    ASSERT_EQ(::chown(Path("hl.ini").c_str(), 0, 0), 0);
    ASSERT_EQ(::link(Path("hl.ini").c_str(), Path("site.ini").c_str()), 0);
    ASSERT_EQ(save(""), 0);
    std::string journal = Read("journal.txt");
    EXPECT_NE(Read("site.ini").find("Printer = lpOW"), std::string::npos) << journal;
    EXPECT_EQ(Read("site.ini"), Read("hl.ini"));
    EXPECT_EQ(owner("hl.ini"), "0:0 2");
    std::filesystem::remove(Path("site.ini"));
    ASSERT_TRUE(os::WriteWholeFile(Path("hl.ini"), text));

    // User 65534 saves root's file that all may write, in a folder open to all: saved, the file stays root's.
    std::string run = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    for (const std::string& folder : {run, dir_}) std::filesystem::permissions(folder, std::filesystem::perms(0777));
    ASSERT_EQ(::chmod(Path("hl.ini").c_str(), 0666), 0);
    if (Shell("setpriv --reuid=65534 --regid=65534 --clear-groups test -w hl.ini") != 0)
        GTEST_SKIP() << "user 65534 cannot reach the folder";
    std::filesystem::remove(Path("journal.txt"));
    ASSERT_EQ(save("setpriv --reuid=65534 --regid=65534 --clear-groups env "), 0);
    journal = Read("journal.txt");
    EXPECT_NE(Read("hl.ini").find("Printer = lpOW"), std::string::npos) << journal;
    EXPECT_EQ(owner("hl.ini"), "0:0 1");
}

}  // namespace

namespace {

// A user with a base file and a user file of their own signs on (creating the profile), changes
// the printer and saves: the user file gets the new value in its own line and keeps everything
// else as it was; nothing of the base file is copied into it.
TEST_F(Prefedit, SaveKeepsTheUserFileAndCopiesNothingFromTheBase) {
    struct Case {
        const char* name;
        std::string base, user, saved;
        std::string typed = "lp9";
    } cases[] = {
        {"base written name=value", "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\nTimeout=30\n\n[FIN]\nName=Financials\n",
         "[DESKTOP]\nPrinter=lp7\n", "[DESKTOP]\nPrinter=lp9\n"},
        {"byte-order marks, comments, unknown lines and order",
         "\xEF\xBB\xBF; site\n[DESKTOP]\nType = DESKTOP\nPrinter = lp0\n",
         "\xEF\xBB\xBF; mine\n[DESKTOP]\n# printer below\nZeta = 1\nPrinter = lp7\nPrinter Name = HP 4\nNoEquals\n\n"
         "[MINE]\nx=1\n",
         "\xEF\xBB\xBF; mine\n[DESKTOP]\n# printer below\nZeta = 1\nPrinter = lp9\nPrinter Name = HP 4\nNoEquals\n\n"
         "[MINE]\nx=1\n"},
        // Files written with CR line ends only: every line is read (a save once emptied them).
        {"CR line ends", "[DESKTOP]\rType=DESKTOP\rPrinter=lp0\r", "[DESKTOP]\rPrinter=lp7\rOther = 1\r",
         "[DESKTOP]\nPrinter=lp9\nOther = 1\n"},
        {"sections named by nothing or by blanks", "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\n",
         "[DESKTOP]\nPrinter=lp7\n\n[]\na=1\n\n[  ]\nb=2\n", "[DESKTOP]\nPrinter=lp9\n\n[]\na=1\n\n[  ]\nb=2\n"},
        // "[ ]" is a section of its own, not the lines before the first header.
        {"a section named by one blank after lines before the first header", "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\n",
         "; mine\ntop=0\n[DESKTOP]\nPrinter=lp7\n\n[ ]\nc=3\n", "; mine\ntop=0\n[DESKTOP]\nPrinter=lp9\n\n[ ]\nc=3\n"},
        // Line breaks typed or pasted into a field stay in the value's one line: they start no
        // section or variable of their own.
        {"a value with line breaks", "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\n\n[FIN]\nType=APP\nName=Financials\n",
         "[DESKTOP]\nPrinter=lp7\n", "[DESKTOP]\nPrinter=lp9 [FIN] Name=Hijacked\n", "lp9\\n[FIN]\\nName=Hijacked"},
    };
    for (const Case& c : cases) {
        for (const char* f : {"AUDIT.INI", "AUDIT.PRO", "AUDIT$$.INI"}) std::remove(Path(f).c_str());
        ASSERT_TRUE(os::WriteWholeFile(Path("hl.ini"), c.base));
        ASSERT_TRUE(os::WriteWholeFile(Path("AUDIT.INI"), c.user));
        ASSERT_EQ(Run(std::string(kAuditCreate) + "type " + kPrinter + " \"" + c.typed + "\"\n" +
                      "choose WinOne 13\nclose WinOne\nanswer no\n"),
                  0)
            << c.name;
        EXPECT_EQ(Read("AUDIT.INI"), c.saved) << c.name << "\n" << Read("journal.txt");
        EXPECT_EQ(Read("hl.ini"), c.base) << c.name;
    }
}

// The longest value a settings line holds is saved whole and read back by the next run; a value
// one character longer is refused before anything is written (the programs' settings reader
// would take the rest of its line for a line of its own), and the file keeps its old value.
TEST_F(Prefedit, ValuesLongerThanASettingsLineHoldsAreRefused) {
    std::string longest, longer;
    for (int i = 0; i < 81; ++i) longest += "\u20ac";   // "Printer = " and 243 bytes: 254 with the line end
    longer = longest + "\u20ac";
    ASSERT_TRUE(os::WriteWholeFile(Path("AUDIT.INI"), "[DESKTOP]\nPrinter = lp7\n"));
    ASSERT_EQ(Run(std::string(kAuditCreate) + "type " + kPrinter + " \"" + longer + "\"\nchoose WinOne 13\n" +
                  "type " + kPrinter + " \"" + longest + "\"\nchoose WinOne 13\nclose WinOne\nanswer yes\n"),
              0);
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("alert info \"The value of [DESKTOP] Printer is too long to be saved"), std::string::npos)
        << journal;
    EXPECT_EQ(Read("AUDIT.INI"), "[DESKTOP]\nPrinter = " + longest + "\n");
    ASSERT_EQ(Run(std::string(kAuditSignOn) + "dump WinOne\nclose WinOne\n"), 0) << journal;
    EXPECT_NE(Read("journal.txt").find("INI|Printer|S TextEdit \"" + longest + "\""), std::string::npos)
        << Read("journal.txt");
}

// prefedit /I: after the sign-on the named file is edited alone in the security window, which the
// user closes from its control menu: the settings are saved, the profile question is answered,
// and the program ends normally (it once crashed on the window freed by that close).
TEST_F(Prefedit, SecurityWindowClosedFromItsControlMenu) {
    ASSERT_TRUE(os::WriteWholeFile(Path("sec.ini"), "; security\n[DESKTOP]\nType=DESKTOP\nPrinter=lp1\n"));
    std::string command = "cd '" + dir_ + "' && HL_PATH='" PREFEDIT_RES "' HL_KIT_SCRIPT=script.txt " +
                          "HL_KIT_JOURNAL=journal.txt '" PREFEDIT_BIN "' /D '" PREFEDIT_RES "/DESKTOP.DAT' /I sec.ini " +
                          ">/dev/null 2>err.txt";
    os::WriteWholeFile(Path("script.txt"),
                       std::string(kCreate).substr(0, std::string(kCreate).find("type \"WinOne.WinOneNoteBook")) +
                           "type \"WinOne.WinOneNoteBook.General.Fields.INI|Printer|S\" \"lp5\"\n"
                           "close WinOne\nanswer yes\nanswer no\n");
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << Read("journal.txt");
    EXPECT_EQ(WEXITSTATUS(status), 0) << Read("journal.txt");
    EXPECT_EQ(Read("sec.ini"), "; security\n\n[DESKTOP]\nType=DESKTOP\nPrinter = lp5\n") << Read("journal.txt");
    EXPECT_NE(Read("journal.txt").find("Do you want save the current .ini File"), std::string::npos) << Read("journal.txt");
    EXPECT_EQ(Read("err.txt").find("not found"), std::string::npos) << Read("err.txt");   // no warning about libraries
}

// prefedit /I: a profile closed in the security window and another opened there is the window's
// own, freed with it (the leak checker of the test build fails the run otherwise); the caller's
// profile is only let go.
TEST_F(Prefedit, SecurityWindowFreesTheProfileItOpens) {
    ASSERT_TRUE(os::WriteWholeFile(Path("sec.ini"), "[DESKTOP]\nType=DESKTOP\nPrinter=lp1\n"));
    const std::string signOn = std::string(kCreate).substr(0, std::string(kCreate).find("type \"WinOne.WinOneNoteBook"));
    const std::string again = "type WinOne.USERID \"abc\"\ntype WinOne.PASSWORD \"secret1\"\npress WinOne.ACTBUT_OK\n";
    EXPECT_EQ(Run(signOn + "choose WinOne 21\nanswer yes\nchoose WinOne 10\nanswer yes\n" + again + "dump WinOne\nchoose WinOne 16\n",
                  "/I sec.ini"),
              0)
        << Read("journal.txt");
    std::string journal = Read("journal.txt");
    size_t reopened = journal.find("> choose WinOne 10");
    ASSERT_NE(reopened, std::string::npos) << journal;
    EXPECT_NE(journal.find("dump WinOne \"HALCYON Setup: ABC\"", reopened), std::string::npos) << journal;
}

// prefedit /I with a file that cannot be read says so and ends; it does not open the whole
// editor over the user's settings in its place.
TEST_F(Prefedit, SecurityWindowOnAFileThatCannotBeRead) {
    EXPECT_EQ(Run("answer ok\n", "/I missing.ini"), 2);
    std::string journal = Read("journal.txt");
    EXPECT_NE(journal.find("Cannot read the settings file " + Path("missing.ini")), std::string::npos) << journal;
    EXPECT_EQ(journal.find("open WinOne"), std::string::npos) << journal;
    EXPECT_FALSE(os::FileExists(Path("missing.ini")));
}

TEST(PrefeditHelp, AnswersHelpAndStartsNothing) {
    std::string dir = os::MakeTempDirectory("prefedit-help");
    std::string command = "cd '" + dir + "' && '" PREFEDIT_BIN "' --help >out.txt 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out;
    os::ReadWholeFile(os::JoinPath(dir, "out.txt"), out);
    EXPECT_NE(out.find("usage: prefedit"), std::string::npos) << out;
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir, "ERROR.LOG")));
    std::filesystem::remove_all(dir);
}

}  // namespace
