// prefedit and the files around it, run as processes: a base file changed by an administrator
// during a session, two editors saving the same user's file at once, folders with long paths,
// and user ids that try to name other files.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/os.h"
#include "prefkit/tests/prefedit_fixture.h"

namespace {

class PrefeditFiles : public Prefedit {
protected:
    // Waits in the shell until each journal shows the script waiting for go.flag, then creates it
    // (after running the text between) and waits for the programs.
    static std::string ReleaseWhenWaiting(const std::string& journals, const std::string& between = "") {
        return "for i in $(seq 600); do ok=1; for j in " + journals +
               "; do grep -q 'await go.flag' $j 2>/dev/null || ok=0; done; [ $ok = 1 ] && break; sleep 0.1; done; " +
               between + "touch go.flag; wait";
    }
};

// The administrator changes the base file while the user edits: the user's save keeps only the
// user's own change, so the site's new value reaches the user.
TEST_F(PrefeditFiles, BaseChangedDuringTheSessionIsNotPinnedIntoTheUserFile) {
    ASSERT_TRUE(os::WriteWholeFile(Path("hl.ini"), "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\nTimeout=30\n"));
    ASSERT_TRUE(os::WriteWholeFile(Path("AUDIT.INI"), "[DESKTOP]\nPrinter=lp7\n"));
    os::WriteWholeFile(Path("a.txt"), std::string(kAuditCreate) + "await go.flag 60000\ntype " + kPrinter +
                                          " \"lp9\"\nchoose WinOne 13\nclose WinOne\nanswer no\n");
    ASSERT_EQ(Shell(Prefedit_("a.txt", "ja.txt") + " & " +
                    ReleaseWhenWaiting("ja.txt", "printf '[DESKTOP]\\nType=DESKTOP\\nPrinter=lp0\\nTimeout=60\\n' >hl.ini; ")),
              0);
    EXPECT_EQ(Read("AUDIT.INI"), "[DESKTOP]\nPrinter=lp9\n") << Read("ja.txt");
}

// Two editors of the same user save at the same moment, round after round: neither fails, and
// the user file is always one editor's version, whole.
TEST_F(PrefeditFiles, TwoEditorsSavingAtOnce) {
    ASSERT_TRUE(os::WriteWholeFile(Path("AUDIT.INI"), "[DESKTOP]\nPrinter=lp7\n"));
    ASSERT_EQ(Run(std::string(kAuditCreate) + "choose WinOne 23\nclose WinOne\n"), 0);
    for (int round = 0; round < 6; ++round) {
        std::remove(Path("go.flag").c_str());
        for (const char* name : {"a", "b"}) {
            std::remove(Path(std::string("j") + name + ".txt").c_str());
            os::WriteWholeFile(Path(std::string(name) + ".txt"),
                               std::string(kAuditSignOn) + "await go.flag 60000\ntype " + kPrinter + " \"lp" + name +
                                   std::to_string(round) + "\"\nchoose WinOne 13\nclose WinOne\nanswer no\n");
        }
        ASSERT_EQ(Shell(Prefedit_("a.txt", "ja.txt") + " & " + Prefedit_("b.txt", "jb.txt") + " & " +
                        ReleaseWhenWaiting("ja.txt jb.txt")),
                  0);
        std::string a = "[DESKTOP]\nPrinter=lpa" + std::to_string(round) + "\n";
        std::string b = "[DESKTOP]\nPrinter=lpb" + std::to_string(round) + "\n";
        std::string saved = Read("AUDIT.INI");
        EXPECT_TRUE(saved == a || saved == b) << round << "\n" << saved;
        for (const char* journal : {"ja.txt", "jb.txt"}) {
            std::string text = Read(journal);
            EXPECT_EQ(text.find("Error renaming"), std::string::npos) << round << "\n" << text;
            EXPECT_NE(text.find("> choose WinOne 13"), std::string::npos) << round << "\n" << text;
        }
    }
}

// A working folder whose path is longer than 255 characters: the settings are saved into the
// user's own file there, and /I opens a file of such a folder by its whole name.
TEST_F(PrefeditFiles, LongFolderPaths) {
    std::string deep = os::JoinPath(os::JoinPath(dir_, std::string(150, 'a')), std::string(120, 'b'));
    ASSERT_GT(deep.size(), 268u);
    ASSERT_TRUE(os::MakeDirectories(deep));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(deep, "hl.ini"), "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\n"));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(deep, "AUDIT.INI"), "[DESKTOP]\nPrinter=lp7\n"));
    os::WriteWholeFile(Path("a.txt"), std::string(kAuditCreate) + "type " + kPrinter +
                                          " \"lp9\"\nchoose WinOne 13\nchoose WinOne 23\nclose WinOne\n");
    ASSERT_EQ(Shell(Prefedit_(Path("a.txt"), Path("ja.txt")), deep), 0);
    std::string saved;
    os::ReadWholeFile(os::JoinPath(deep, "AUDIT.INI"), saved);
    EXPECT_EQ(saved, "[DESKTOP]\nPrinter=lp9\n") << Read("ja.txt");

    std::string single = os::JoinPath(deep, "sec.ini");
    ASSERT_TRUE(os::WriteWholeFile(single, "[DESKTOP]\nType=DESKTOP\nPrinter=lp1\n"));
    os::WriteWholeFile(Path("b.txt"), std::string(kAuditSignOn) + "type " + kPrinter +
                                          " \"lp5\"\nclose WinOne\nanswer yes\nanswer no\n");
    ASSERT_EQ(Shell(Prefedit_(Path("b.txt"), Path("jb.txt"), "/I '" + single + "'"), deep), 0) << Read("jb.txt");
    os::ReadWholeFile(single, saved);
    EXPECT_EQ(saved, "[DESKTOP]\nType=DESKTOP\nPrinter = lp5\n") << Read("jb.txt");
}

// A user id is a plain name: ids that would name the base file, the default profile or files in
// another folder are refused at the sign-on and nothing is written.
TEST_F(PrefeditFiles, UserIdsThatNameOtherFilesAreRefused) {
    std::string work = Path("work");
    ASSERT_TRUE(os::MakeDirectories(work));
    std::string base = "[DESKTOP]\nType=DESKTOP\nPrinter=lp0\n";
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(work, "hl.ini"), base));
    for (const char* id : {"./hl", "HL/", "../zz", ".\\hl"}) {
        os::WriteWholeFile(Path("a.txt"), std::string("type WinOne.USERID \"") + id +
                                              "\"\ntype WinOne.PASSWORD \"mine1\"\npress WinOne.ACTBUT_OK\n"
                                              "dump WinOne\npress WinOne.ACTBUT_CANCEL\n");
        std::remove(Path("ja.txt").c_str());
        EXPECT_EQ(Shell(Prefedit_(Path("a.txt"), Path("ja.txt")), work), 2) << id;
        EXPECT_NE(Read("ja.txt").find("A user id is a plain name"), std::string::npos) << id << "\n" << Read("ja.txt");
        for (const std::string& file : os::ListDirectory(work))
            EXPECT_TRUE(file == "hl.ini" || file == "ERROR.LOG") << id << ": " << file;
        for (const char* stray : {"ZZ.INI", "ZZ.PRO", "ZZ$$.INI"}) EXPECT_FALSE(os::FileExists(Path(stray))) << id;
    }
    std::string after;
    os::ReadWholeFile(os::JoinPath(work, "hl.ini"), after);
    EXPECT_EQ(after, base);
}

// One editor's save waits on its alert (a value too long for a settings line) while another user
// saves in the same folder: the second save is done at once, not held until the alert is answered
// (the folder's lock is let go while a person reads an alert). A folder another program keeps
// locked past the time limit is told, and nothing is saved.
TEST_F(PrefeditFiles, AnAlertLeftOpenHoldsNoOtherSave) {
    ASSERT_TRUE(os::WriteWholeFile(Path("AUDIT.INI"), "[DESKTOP]\nPrinter=lp7\n"));
    ASSERT_EQ(Run(std::string(kAuditCreate) + "choose WinOne 23\nclose WinOne\n"), 0);
    ASSERT_EQ(Run(kCreate), 0);
    std::string tooLong;
    for (int i = 0; i < 90; ++i) tooLong += "\u20ac";
    os::WriteWholeFile(Path("a.txt"), std::string(kAuditSignOn) + "type " + kPrinter + " \"" + tooLong +
                                          "\"\nchoose WinOne 13\nawait b.done 60000\nkeys alert {Enter}\nclose WinOne\nanswer no\n");
    os::WriteWholeFile(Path("b.txt"), "type WinOne.USERID \"abc\"\ntype WinOne.PASSWORD \"secret1\"\npress WinOne.ACTBUT_OK\n"
                                      "type " + std::string(kPrinter) + " \"lpB\"\nchoose WinOne 13\nclose WinOne\nanswer no\n");
    ASSERT_EQ(Shell(Prefedit_("a.txt", "ja.txt") + " & " +
                    "for i in $(seq 600); do grep -q 'await b.done' ja.txt 2>/dev/null && break; sleep 0.1; done; "
                    "timeout 60 sh -c \"" + Prefedit_("b.txt", "jb.txt") + "\"; echo $? >b.rc; touch b.done; wait"),
              0);
    EXPECT_EQ(Read("b.rc"), "0\n") << Read("jb.txt");
    EXPECT_NE(Read("ABC.INI").find("Printer = lpB"), std::string::npos) << Read("jb.txt");
    EXPECT_NE(Read("ja.txt").find("alert info \"The value of [DESKTOP] Printer is too long"), std::string::npos) << Read("ja.txt");

    // Another program holds the folder: the save waits its limit, says so and saves nothing.
    std::string before = Read("ABC.INI");
    os::WriteWholeFile(Path("c.txt"), "type WinOne.USERID \"abc\"\ntype WinOne.PASSWORD \"secret1\"\npress WinOne.ACTBUT_OK\n"
                                      "type " + std::string(kPrinter) + " \"lpC\"\nchoose WinOne 13\nclose WinOne\nanswer no\n");
    ASSERT_EQ(Shell("( flock -x 9 && touch held && exec sleep 30 ) 9<. & pid=$!; for i in $(seq 300); do [ -f held ] && break; sleep 0.1; done; "
                    "HL_FOLDER_LOCK_SECONDS=1 " + Prefedit_("c.txt", "jc.txt") + "; kill $pid; wait"),
              0);
    EXPECT_NE(Read("jc.txt").find("alert info \"Another program has been saving settings in this folder for too long; nothing was saved."),
              std::string::npos) << Read("jc.txt");
    EXPECT_EQ(Read("ABC.INI"), before);
}

}  // namespace
