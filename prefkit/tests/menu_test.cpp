// The main settings window's menu commands and toolbar, driven through its menu bar and the kit's
// interaction script on the default settings: deleting a settings or profile file (never the open
// one), saving the settings under another name, the workflow window, help (the help file, else
// the text help read whole), the about box, and the toolbar's looks, captions and presses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "prefkit/prefkit.h"
#include "utilbox/prof.h"

namespace {

class MenuCommands : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("prefkit-menu");
        os::SetCurrentDirectory(dir_);
        for (const std::string& dat : {std::string(DESKTOP_DAT), std::string(SECURITY_DAT),
                                       std::string(HOST_DATS) + "/setuphlp.dat", std::string(HOST_DATS) + "/sabout.dat",
                                       std::string(HOST_DATS) + "/wkf.dat"})
            ASSERT_TRUE(RES_LoadFile(dat.c_str())) << dat;
        unsetenv("VE_VEVO");
        window_ = SETUP_MainWinLoadInit(nullptr, nullptr, nullptr, 0);
        ASSERT_TRUE(window_);
        // The default settings: "HL.INI" is made here and opened, with the profile "HL.PRO".
        Script("answer no\nchoose WinOne 18\n");
        ASSERT_EQ(Data()->ini ? std::string(Data()->ini->fileName) : "", Path("HL.INI"));
        SETUP_InitToolbar(window_);
    }
    void TearDown() override {
        WIN_Close(window_);
        kit::Reset();   // also releases the stock patterns the toolbar's looks took
        unsetenv("VE_VEVO");
        os::SetCurrentDirectory("/");
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name) { return os::JoinPath(dir_, name); }
    std::string Read(const std::string& name) {
        std::string text;
        os::ReadWholeFile(Path(name), text);
        return text;
    }
    WindowClientData* Data() { return static_cast<WindowClientData*>(RES_GetClient(window_)); }
    void Script(const std::string& text) {
        kit::ClearJournal();
        kit::SetScript(text);
        kit::RunScript();
    }
    bool Journaled(const std::string& text) {
        for (const std::string& line : kit::Journal())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    std::string dir_;
    void* window_ = nullptr;
};

TEST_F(MenuCommands, DeletingRefusesTheOpenFileAndAsksForAnyOther) {
    struct Case {
        int command;
        const char* open;    // the open file's name in other letter case
        const char* other;
        const char* refusal;
    } cases[] = {
        {12, "hl.ini", "old.ini", "File is currently open, Please close the file"},
        {22, "hl.pro", "old.pro", "Profile is currently open, Please close the file"},
    };
    ASSERT_TRUE(os::WriteWholeFile(Path("HL.PRO"), "kept"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string choose = "choose WinOne " + std::to_string(c.command) + "\n";
        ASSERT_TRUE(os::WriteWholeFile(Path(c.other), "old"));
        Script(choose + "file " + Path(c.open) + "\nanswer ok\n");
        EXPECT_TRUE(Journaled(c.refusal));
        EXPECT_TRUE(os::FileExists(Path("HL.INI")));
        EXPECT_TRUE(os::FileExists(Path("HL.PRO")));
        Script(choose + "file " + Path(c.other) + "\nanswer cancel\n");
        EXPECT_TRUE(Journaled(std::string("Delete the File ") + Path(c.other) + " ?"));
        EXPECT_TRUE(os::FileExists(Path(c.other)));
        Script(choose + "file " + Path(c.other) + "\nanswer ok\n");
        EXPECT_FALSE(os::FileExists(Path(c.other)));
        Script(choose + "file cancel\n");   // no choice: nothing asked
        EXPECT_FALSE(Journaled("alert"));
    }
}

TEST_F(MenuCommands, SaveAsWritesTheEditsAndTheWindowGoesOnWithTheNewFile) {
    const std::string printer = "\"WinOne.WinOneNoteBook.General.Fields.INI|Printer|S\"";
    void* profileId = kit::Find("WinOne.OTHER|DesktopProfileID|S");
    ASSERT_TRUE(profileId);
    const std::string signedOn = TED_GetText(profileId);
    ASSERT_FALSE(signedOn.empty());
    Script("type " + printer + " \"lp7\"\nchoose WinOne 14\nfile " + Path("copy.ini") + "\n");
    EXPECT_NE(Read("copy.ini").find("Printer = lp7"), std::string::npos) << Read("copy.ini");
    EXPECT_EQ(TED_GetText(kit::Find("WinOne.OTHER|DesktopProfileID|S")), signedOn) << "the profile is still the one signed on";
    EXPECT_EQ(Read("HL.INI").find("lp7"), std::string::npos);
    EXPECT_EQ(std::string(Data()->ini->fileName), Path("copy.ini"));
    EXPECT_STREQ(TED_GetText(kit::Find("WinOne.INI|Printer|S")), "lp7");
    // An existing file is replaced only when the user agrees.
    Script("type " + printer + " \"lp8\"\nchoose WinOne 14\nfile " + Path("copy.ini") + "\nanswer cancel\n");
    EXPECT_TRUE(Journaled("This file already exists."));
    EXPECT_EQ(Read("copy.ini").find("lp8"), std::string::npos);
}

TEST_F(MenuCommands, WorkflowSettingsEditTheWorkflowSection) {
    Script("choose WinOne 17\ntype \"WinOne.INI|Queue|S\" \"q1\"\npress \"WinOne.ACTBUT|OK\"\n");
    EXPECT_TRUE(Journaled("open WinOne \"Workflow Setup\""));
    IRVariable* queue = IR_FindVariable(IR_FindSection(Data()->ini->working, "WORKFLOW"), "Queue");
    ASSERT_TRUE(queue);
    EXPECT_STREQ(queue->value, "q1");
}

TEST_F(MenuCommands, HelpShowsTheHelpFileElseTheWholeTextHelp) {
    setenv("VE_VEVO", dir_.c_str(), 1);
    Script("choose WinOne 90\n");   // neither file: nothing
    EXPECT_FALSE(Journaled("help"));
    EXPECT_FALSE(Journaled("open"));

    // A text longer than one read block comes in whole and in order.
    std::string text;
    for (int i = 0; text.size() < 40000; ++i) text += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(os::WriteWholeFile(Path("setuphlp.txt"), text));
    Script("choose WinOne 90\n");
    ASSERT_TRUE(Journaled("open WinOne \"Setup Help\""));
    EXPECT_EQ(std::string(TED_GetText(kit::Find("WinOne.TEXT"))), text);
    Script("press WinOne.CLOSE\n");
    EXPECT_TRUE(Journaled("close WinOne \"Setup Help\""));

    ASSERT_TRUE(os::WriteWholeFile(Path("setup.hlp"), "help"));
    Script("choose WinOne 90\ntoolbar WinOne.TBarMain 1\n");   // the menu and the toolbar's Help
    int shown = 0;
    for (const std::string& line : kit::Journal()) shown += line == "help \"" + Path("setup.hlp") + "\" 3";
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(Journaled("Setup Help"));

    Script("choose WinOne 91\npress WinOne.CLOSE\n");
    EXPECT_TRUE(Journaled("open WinOne \"About Setup\""));
    EXPECT_TRUE(Journaled("close WinOne \"About Setup\""));
}

TEST_F(MenuCommands, ToolbarButtonsTakeTheirLooksAndCaptions) {
    void* bar = kit::Find("WinOne.TBarMain");
    ASSERT_TRUE(bar);
    auto look = [&](int index) {
        TBAR_GoTo(bar, index);
        TBAR_ButLook l;
        TBAR_GetButLook(bar, &l);
        return l;
    };
    auto label = [&](int index) {
        TBAR_GoTo(bar, index);
        TBAR_ButInfo info;
        TBAR_GetButInfo(bar, &info);
        return std::string(info.label);
    };
    Script("hover WinOne.TBarMain 0\n");
    EXPECT_EQ(look(0).state[0].pattern, PAT_GetStock1191());
    EXPECT_EQ(look(0).state[1].pattern, PAT_GetStock1191());
    EXPECT_EQ(look(0).state[2].pattern, PAT_GetStock1203());
    EXPECT_EQ(label(0), "Save Profile");
    EXPECT_EQ(label(1), "Contents");   // its caption as the resource gave it until the pointer comes

    TBAR_GoTo(bar, 0);   // the pointer is still over the first button
    Script("hover WinOne.TBarMain 1\n");
    for (const TBAR_LookState& state : look(0).state) EXPECT_EQ(state.pattern, PAT_GetStock1205());
    EXPECT_EQ(look(1).state[2].pattern, PAT_GetStock1203());
    EXPECT_EQ(label(1), "Help");

    // Save all from the toolbar writes the settings file.
    Script("type \"WinOne.WinOneNoteBook.General.Fields.INI|Printer|S\" \"lp5\"\ntoolbar WinOne.TBarMain 0\n");
    EXPECT_NE(Read("HL.INI").find("Printer = lp5"), std::string::npos) << Read("HL.INI");
}

}  // namespace

namespace {

// The stand-alone security window over a file and a caller's profile, closed from its control
// menu: the window ends without touching freed state and the caller's profile stays alive; a
// profile with neither user id nor file name is not saved under a made-up name but refused.
TEST(SecurityWindow, ClosedFromItsControlMenuLeavesTheCallersProfile) {
    kit::Reset();
    std::string dir = os::MakeTempDirectory("prefkit-secwin");
    os::SetCurrentDirectory(dir);
    ASSERT_TRUE(RES_LoadFile(DESKTOP_DAT));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "sec.ini"), "[DESKTOP]\nType=DESKTOP\nPrinter=lp1\n"));
    struct Case {
        const char* user;
        const char* script;
        const char* journaled;
    } cases[] = {
        {"AUDIT", "close WinOne\nanswer no\n", "close WinOne"},
        {nullptr, "close WinOne\nanswer yes\n", "no user id and no file name"},
    };
    for (const Case& c : cases) {
        _ProfileRec* profile = nullptr;
        ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
        if (c.user) ProfSetUserId(profile, c.user);
        kit::ClearJournal();
        kit::SetScript(c.script);
        SETUP_DisplaySecurityWin("sec.ini", profile, "DESKTOP", "DESKTOP");
        bool seen = false;
        for (const std::string& line : kit::Journal()) seen = seen || line.find(c.journaled) != std::string::npos;
        EXPECT_TRUE(seen) << c.journaled;
        EXPECT_EQ(WIN_GetCount(), 0);
        // Still the caller's: readable and destroyed here, once.
        const char* id = ProfGetUserId(profile);
        EXPECT_EQ(std::string(id ? id : ""), c.user ? c.user : "");
        ProfDestroyProfile(&profile);
    }
    kit::Reset();
    os::SetCurrentDirectory("/");
    std::filesystem::remove_all(dir);
}

}  // namespace
