// Password changes against the host emulator: the server password through the temporary
// settings file (refused and accepted, the profile's settings file restored, the temporary file
// gone, no password in the error log or the journal), and the desktop password that opens the
// saved profile afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "prefkit/savelock.h"
#include "utilbox/prof.h"

namespace {

class PasswordChange : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("prefkit-pwd");
        os::SetCurrentDirectory(dir_);
        std::filesystem::copy_file(HOST_DB, os::JoinPath(dir_, "host.db"));
        setenv("HL_HOSTDB", os::JoinPath(dir_, "host.db").c_str(), 1);
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));   // not the copy an earlier test opened
        std::string ini;
        ASSERT_TRUE(os::ReadWholeFile(DEMO_INI, ini));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.INI"), ini + "\n[FINSRV]\nProtocol = PIPE\n"));
        ASSERT_TRUE(RES_LoadFile(PWTEST_DAT));
        ProfCreateProfile(&owner_.profile);
        ProfSetUserId(owner_.profile, "DEMO");
        ProfSetPassword(owner_.profile, "DESK1");
        ProfSetEncryptEnable(owner_.profile, 1);
        ProfSetProfileFile(owner_.profile, os::JoinPath(dir_, "DEMO.PRO").c_str());
        ProfSetINIFile(owner_.profile, os::JoinPath(dir_, "DEMO.INI").c_str());
        owner_.ini = IR_ReadINIFile(os::JoinPath(dir_, "DEMO.INI").c_str());
        owner_.profileIR = IR_ProfileInit(owner_.profile);
        window_ = PK_OpenSettingsWindow("PWTEST", "WinOne", &owner_, "FIN");
        ASSERT_TRUE(window_);
    }
    void TearDown() override {
        WIN_Close(window_);
        IR_Free(owner_.ini);
        IR_Free(owner_.profileIR);
        ProfDestroyProfile(&owner_.profile);
        rlx::CloseHostDb();
        unsetenv("HL_HOSTDB");
        os::SetCurrentDirectory("/");
        std::filesystem::remove_all(dir_);
    }
    void* Field(const char* panel, const char* name) { return kit::Find(std::string("WinOne.") + panel + "." + name); }
    void Set(const char* panel, const char* name, const char* text) { TED_SetText(Field(panel, name), text); }
    std::string Status() { return TED_GetText(kit::Find("WinOne.OTHER|STBAR|S")); }
    std::string ProfileValue(const char* section, const char* variable) {
        char* value = nullptr;
        return ProfGetVarValue(owner_.profile, section, variable, &value) == PROF_DONE && value ? value : "";
    }
    void ChangeServer(const char* old, const char* fresh) {
        Set("Server", "PRO|SERVERUID|S", "DEMO");
        Set("Server", "PRO|SERVERPWD|S", old);
        Set("Server", "PRO|SERVERNEWPWD|S", fresh);
        Set("Server", "PRO|SERVERCONFNEWPWD|S", fresh);
        RES_Notify(Field("Server", "ACTBUT|CHANGEPWDONSERVER|RLXSession"), 150);
    }
    // A new sign-on of the FIN session with the profile's server credentials: 0 when accepted.
    int SignOnAgain() {
        RLXHANDLE rlx = nullptr;
        QUORSESSION session = nullptr;
        if (RlxInitialize(&rlx, owner_.profile, nullptr) != 0) return -1;
        int result = RlxOpenQUORSession(rlx, &session, "FINSESS", nullptr);
        if (result == 0) RlxCloseQUORSession(rlx, &session, nullptr);
        RlxTerminate(&rlx, nullptr);
        return result;
    }
    std::string dir_;
    WindowClientData owner_{};
    void* window_ = nullptr;
};

// The change's temporary settings file is held from its making to its removal: one a killed
// editor left goes at the next start or is replaced by the next change; one that another editor
// holds is never touched.
TEST_F(PasswordChange, ALeftChangeFileGoesAndAHeldOneStays) {
    const std::string file = os::JoinPath(dir_, "$$CHPWD.INI");
    ASSERT_TRUE(os::WriteWholeFile(file, "[LEFT]\n"));
    PK_RemoveLeftChangeFile(dir_);
    EXPECT_FALSE(os::FileExists(file));

    ASSERT_TRUE(os::WriteWholeFile(file, "[OTHER]\n"));
    {
        PK_HeldFile other;
        ASSERT_TRUE(other.Hold(file));
        PK_RemoveLeftChangeFile(dir_);
        ChangeServer("demo1234", "newpw1");
        EXPECT_EQ(Status(), "Error creating temporary INI file.");
        std::string text;
        EXPECT_TRUE(os::ReadWholeFile(file, text));
        EXPECT_EQ(text, "[OTHER]\n");
    }
    ChangeServer("demo1234", "newpw1");
    EXPECT_EQ(Status(), "Password was updated successfully on the server.");
    EXPECT_FALSE(os::FileExists(file));
}

TEST_F(PasswordChange, ServerPasswordRefusedThenAccepted) {
    std::string iniBefore = ProfGetINIFile(owner_.profile);
    ChangeServer("wrong", "newpw1");
    EXPECT_NE(Status().find("Change Password failed with Error #01"), std::string::npos) << Status();
    EXPECT_STREQ(TED_GetText(Field("Server", "PRO|SERVERPWD|S")), "wrong");
    EXPECT_EQ(ProfileValue("FINSRV", "SERVERNPWD"), "");
    EXPECT_EQ(ProfGetINIFile(owner_.profile), iniBefore);
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "$$CHPWD.INI")));
    // The host still takes the old password.
    ProfUpdateVar(owner_.profile, "FINSRV", "SERVERPWD", "demo1234");
    EXPECT_EQ(SignOnAgain(), 0);

    ChangeServer("demo1234", "newpw1");
    EXPECT_EQ(Status(), "Password was updated successfully on the server.");
    EXPECT_STREQ(TED_GetText(Field("Server", "PRO|SERVERPWD|S")), "newpw1");
    EXPECT_STREQ(TED_GetText(Field("Server", "PRO|SERVERNEWPWD|S")), "");
    EXPECT_EQ(ProfileValue("FINSRV", "SERVERPWD"), "newpw1");
    EXPECT_EQ(ProfileValue("FINSRV", "SERVERNPWD"), "");
    EXPECT_EQ(ProfGetINIFile(owner_.profile), iniBefore);
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "$$CHPWD.INI")));
    EXPECT_EQ(SignOnAgain(), 0);
    ProfUpdateVar(owner_.profile, "FINSRV", "SERVERPWD", "demo1234");
    EXPECT_NE(SignOnAgain(), 0);

    std::string log, ini;
    os::ReadWholeFile(os::JoinPath(dir_, "ERROR.LOG"), log);
    os::ReadWholeFile(os::JoinPath(dir_, "DEMO.INI"), ini);
    for (const char* secret : {"newpw1", "demo1234"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(ini.find(secret), std::string::npos) << secret;
        for (const std::string& line : kit::Journal()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(PasswordChange, DesktopPasswordSavesAProfileThatOpensWithIt) {
    Set("Desktop", "NEWPWD", "abc9");
    Set("Desktop", "CONFPWD", "abd9");
    kit::AnswerNextAlert(4);
    RES_Notify(Field("Desktop", "ACTBUT|CHANGEDESKTOPPWD"), 150);
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "DEMO.PRO")));

    Set("Desktop", "CONFPWD", "ABC9");
    RES_Notify(Field("Desktop", "ACTBUT|CHANGEDESKTOPPWD"), 150);
    ASSERT_TRUE(os::FileExists(os::JoinPath(dir_, "DEMO.PRO")));
    _ProfileRec* again = nullptr;
    ProfCreateProfile(&again);
    ProfSetUserId(again, "DEMO");
    ProfSetPassword(again, "ABC9");
    ProfSetEncryptEnable(again, 1);
    ProfSetProfileFile(again, os::JoinPath(dir_, "DEMO.PRO").c_str());
    EXPECT_EQ(ProfLoadProfileFile(again), PROF_DONE);
    ProfDestroyProfile(&again);
}

// Text that must never be written anywhere the program writes: logs, settings, the journal.
void ExpectNowhere(const std::string& dir, const std::string& secret) {
    for (const char* file : {"ERROR.LOG", "DEMO.INI"}) {
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir, file), text);
        EXPECT_EQ(text.find(secret), std::string::npos) << file;
    }
    for (const std::string& line : kit::Journal()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// The e-mail password: refused while a value is blank, the two differ or the dialog is
// cancelled; accepted, it is shown, stored in the saved profile (which still opens with its own
// password) and written nowhere else.
TEST_F(PasswordChange, EmailPasswordIsCheckedThenSavedInTheProfile) {
    ASSERT_TRUE(RES_LoadFile((std::string(HOST_DATS) + "/wkfpro.dat").c_str()));
    void* button = Field("Email", "ACTBUT|CHANGEEMAILPWD");
    auto change = [&](const std::string& fresh, const std::string& confirm, const char* press = "ACTBUT_OK") {
        kit::SetScript("type WinOne.NEWPWD \"" + fresh + "\"\ntype WinOne.CONFPWD \"" + confirm +
                       "\"\npress WinOne." + press + "\n");
        RES_Notify(button, 150);
        return Status();
    };
    EXPECT_EQ(change("", "Mail7x"), "New password is blank. Password was not changed.");
    EXPECT_EQ(change("Mail7x", " "), "Confirm password is blank.  Password was not changed.");
    EXPECT_EQ(change("Mail7x", "Mail7y"), "Confirm and New Password do not match. Password was not changed.");
    // A slip in letter case is a mismatch too: an e-mail password keeps its case.
    EXPECT_EQ(change("Mail7x", "MAIL7X"), "Confirm and New Password do not match. Password was not changed.");
    EXPECT_EQ(change("Mail7x", "Mail7x", "ACTBUT_CANCEL"), "Password change was cancelled.");
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "DEMO.PRO")));

    EXPECT_EQ(change("Mail7x", "Mail7x"), "Email Password Was Changed Successfully.");
    EXPECT_STREQ(TED_GetText(kit::Find("WinOne.PRO|EmailPassword|S")), "Mail7x");
    _ProfileRec* again = nullptr;
    ProfCreateProfile(&again);
    ProfSetUserId(again, "DEMO");
    ProfSetPassword(again, "DESK1");
    ProfSetEncryptEnable(again, 1);
    ProfSetProfileFile(again, os::JoinPath(dir_, "DEMO.PRO").c_str());
    ASSERT_EQ(ProfLoadProfileFile(again), PROF_DONE);
    char* value = nullptr;
    EXPECT_EQ(ProfGetVarValue(again, "WORKFLOW", "EmailPassword", &value), PROF_DONE);
    EXPECT_STREQ(value, "Mail7x");
    ProfDestroyProfile(&again);
    std::string profile;
    os::ReadWholeFile(os::JoinPath(dir_, "DEMO.PRO"), profile);
    EXPECT_EQ(profile.find("Mail7x"), std::string::npos);   // enciphered
    ExpectNowhere(dir_, "Mail7x");
}

// The profile password (menu command 26): the two values are compared in upper case; the new
// password, in upper case, opens the profile once it is saved, and the profile record is marked
// changed so that closing offers to save it.
TEST_F(PasswordChange, ProfilePasswordCommandSetsTheUpperCasePassword) {
    ASSERT_TRUE(RES_LoadFile(SECURITY_DAT));
    auto command = [&](const std::string& fresh, const std::string& confirm) {
        kit::SetScript("type ChgPwd.NEWPWD \"" + fresh + "\"\ntype ChgPwd.CONFPWD \"" + confirm +
                       "\"\npress ChgPwd.ACTBUT_OK\n");
        IMBAR_Command(window_, 26);
        return Status();
    };
    EXPECT_EQ(command("pro5a", "pro5b"), "Confirm and New Password do not match. Password was not changed.");
    EXPECT_EQ(owner_.profileIR->changed, 0);
    EXPECT_EQ(command("pro5a", "PRO5A"), "Profile Password Changed successfully.");
    EXPECT_EQ(owner_.profileIR->changed, 1);
    ASSERT_EQ(ProfSaveProfileFile(owner_.profile), PROF_DONE);
    for (const char* password : {"PRO5A", "DESK1"}) {
        _ProfileRec* again = nullptr;
        ProfCreateProfile(&again);
        ProfSetUserId(again, "DEMO");
        ProfSetPassword(again, password);
        ProfSetEncryptEnable(again, 1);
        ProfSetProfileFile(again, os::JoinPath(dir_, "DEMO.PRO").c_str());
        EXPECT_EQ(ProfLoadProfileFile(again) == PROF_DONE, std::string(password) == "PRO5A") << password;
        ProfDestroyProfile(&again);
    }
    for (const char* secret : {"pro5a", "PRO5A"}) ExpectNowhere(dir_, secret);
}

// The front-end change of HR: a wrong current password is refused by the host; the right one
// changes it, and the shown current password becomes the new one.
TEST_F(PasswordChange, FrontEndPasswordRefusedThenAccepted) {
    ProfUpdateVar(owner_.profile, "HRSRV", "SERVERUID", "DEMO");
    ProfUpdateVar(owner_.profile, "HRSRV", "SERVERPWD", "demo1234");
    void* hr = PK_OpenSettingsWindow("PWTEST", "WinOne", &owner_, "HR");
    ASSERT_TRUE(hr);
    void* panel = RES_GetChild(hr, 2);
    ASSERT_STREQ(RES_GetName(panel), "FrontEnd");
    auto attempt = [&](const char* current, const char* fresh) {
        IR_Free(owner_.profileIR);
        owner_.profileIR = IR_ProfileInit(owner_.profile);
        for (auto [name, value] : {std::pair{"FEUID", "DEMO"}, {"FEPWD", current}, {"FENEWPWD", fresh}})
            IR_AddVariable(owner_.profileIR, "HR", IR_VARIABLE_LINE, name, value, IR_MODE_ORDINARY, IR_WORKING);
        PK_WindowData(hr)->profileIR = owner_.profileIR;
        TED_SetText(RES_GetChild(panel, 1), current);
        TED_SetText(RES_GetChild(panel, 2), fresh);
        kit::ClearJournal();
        RES_Notify(RES_GetChild(panel, 3), 150);
        std::string journal;
        for (const std::string& line : kit::Journal()) journal += line + "\n";
        return journal;
    };
    std::string journal = attempt("wrong1", "newfe1");
    EXPECT_NE(journal.find("Incorrect Password.  Re-enter."), std::string::npos) << journal;
    EXPECT_STREQ(TED_GetText(RES_GetChild(panel, 1)), "wrong1");

    journal = attempt("demo1234", "newfe1");
    EXPECT_NE(journal.find("Your password has been successfully changed on the host"), std::string::npos) << journal;
    EXPECT_STREQ(TED_GetText(RES_GetChild(panel, 1)), "newfe1");
    EXPECT_STREQ(TED_GetText(RES_GetChild(panel, 2)), "");
    IRVariable* kept = IR_FindVariable(IR_FindSection(owner_.profileIR->working, "HR"), "FEPWD");
    ASSERT_TRUE(kept);
    EXPECT_STREQ(kept->value, "newfe1");
    for (const char* secret : {"newfe1", "demo1234", "wrong1"})
        EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
    WIN_Close(hr);
}

}  // namespace
