// Reading the server and application sections from real INI files, where settings are saved,
// and the stored credentials' key as a setting.
#include <cstdlib>

#include "relay/tests/relay_fixture.h"
#include "utilbox/parse.h"

namespace {

// Every test works on real files in the fixture's dir: it writes an INI or profile there, calls
// the relay function that reads it, and checks the settings or path that come back. Some tests
// also change process-wide state, namely HL_PATH, the key variable or the current directory, and
// put it back at their end so that later tests don't inherit it.
class Settings : public relaytest::RelayFixture {
protected:
    // Each call replaces the same USER1.INI, so only the text of the latest call can be read back
    // through a returned path.
    std::string Ini(const std::string& text) {
        std::string path = os::JoinPath(dir, "USER1.INI");
        os::WriteWholeFile(path, text);
        return path;
    }
};

TEST_F(Settings, ServerSectionKeysByForm) {
    // The fields after lines are the expected results. A key missing from a row must show its
    // default: 1, 1, 0, 7, 0 and "<Default>", in field order.
    struct Case {
        const char* lines;
        int continuous, logFileSize, dayTrimEnabled, dayTrimAfter, saveOnExit;
        const char* serverName;
    };
    // A value can be held to a limit: LogFileDayTrimAfter=400 comes back as 365. A lowercase "y"
    // counts as no, giving 0 although the default is 1. In the quoted rows a semicolon inside the
    // quotes is text, one after the closing quote starts a note, and without a closing quote the
    // trailing blanks are dropped.
    const Case cases[] = {
        {"ContinuousConnection=N\nLogFileSize=5\n", 0, 5, 0, 7, 0, "<Default>"},
        {"LogFileSize=abc\nContinuousConnection=y\n", 0, 1, 0, 7, 0, "<Default>"},   // wrong form; "y" is not "Y"
        {"LogFileDayTrimEnabled=Y\nLogFileDayTrimAfter=400\nSaveSettingsOnExit=Y\nServerName=NORTH\n", 1, 1, 1, 365, 1,
         "NORTH"},
        {"LogFileSize=\n; a comment\nUnknownKey=7\nServerName=\"Main server\"\n", 1, 1, 0, 7, 0, "Main server"},
        // A quoted text runs from the first quote to the last one of its line.
        {"ServerName = \"Main \"north\" relay\"\n", 1, 1, 0, 7, 0, "Main \"north\" relay"},
        {"ServerName = \" a;b = c \"   ; a note\n", 1, 1, 0, 7, 0, " a;b = c "},
        {"ServerName = \"no closing quote  \n", 1, 1, 0, 7, 0, "no closing quote"},
    };
    for (const Case& c : cases) {
        std::string file = Ini(std::string("[MESSAGESERVER]\n") + c.lines);
        // Fresh settings for each row, so an absent key shows its default and not what the
        // previous row assigned.
        RelayServerSettings s;
        ParseAssignVariables(file.c_str(), "MESSAGESERVER", &s, RELAY_AssignMsgVars, nullptr);
        EXPECT_EQ(s.continuous, c.continuous) << c.lines;
        EXPECT_EQ(s.logFileSize, c.logFileSize) << c.lines;
        EXPECT_EQ(s.dayTrimEnabled, c.dayTrimEnabled) << c.lines;
        EXPECT_EQ(s.dayTrimAfter, c.dayTrimAfter) << c.lines;
        EXPECT_EQ(s.saveOnExit, c.saveOnExit) << c.lines;
        EXPECT_EQ(s.serverName, c.serverName) << c.lines;
    }
}

TEST_F(Settings, ApplicationSectionAndParseErrors) {
    // With a null buffer getcwd allocates the path itself, hence the free at the end, after the
    // directory has been restored.
    char* home = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.c_str()), 0);   // "ERROR.LOG" is written in the current directory
    std::string file = Ini("[FIN]\nServerNfyCheckTime=90\nNumNotifications=5000\nWorker=CLERK\nConfigForWorker=y\n"
                           "[HR]\nServerNfyCheckTime=0\nConfigForWorker=Y\nWorker=[x]\n");
    std::unique_ptr<RelayAppSettings> fin(RELAY_InitAppInfo(file.c_str(), "FIN"));
    ASSERT_TRUE(fin);
    EXPECT_EQ(fin->state, 1);
    EXPECT_EQ(fin->checkTime, 90);
    EXPECT_EQ(fin->numNotifications, 1000);   // held to what the window allows
    EXPECT_EQ(fin->worker, "CLERK");
    // Only a capital "Y" switches this on; FIN has "y" and HR has "Y".
    EXPECT_EQ(fin->configForWorker, 0);
    std::unique_ptr<RelayAppSettings> hr(RELAY_InitAppInfo(file.c_str(), "HR"));
    // A configured 0 is raised to 1, whereas a missing key gives 60, as the OPS case shows.
    EXPECT_EQ(hr->checkTime, 1);
    EXPECT_EQ(hr->configForWorker, 1);
    EXPECT_EQ(hr->worker, "");
    std::string errors;
    os::ReadWholeFile(os::JoinPath(dir, "ERROR.LOG"), errors);
    // Worker=[x] is refused, so worker stays empty and the error log names both the key and the
    // assigning function. The spelling "varible" is part of the matched text.
    EXPECT_NE(errors.find("Parse Error : Unrecognized varible Worker"), std::string::npos) << errors;
    EXPECT_NE(errors.find("RELAY_AssignAppVars"), std::string::npos) << errors;
    std::unique_ptr<RelayAppSettings> none(RELAY_InitAppInfo(file.c_str(), "OPS"));   // no section: defaults
    EXPECT_EQ(none->checkTime, 60);
    EXPECT_EQ(none->numNotifications, 0);
    EXPECT_EQ(chdir(home), 0);
    std::free(home);
}

TEST_F(Settings, SettingsAreSavedBesideTheSiteFileWhenTheUserHasNone) {
    std::string site = os::JoinPath(dir, "site");
    os::MakeDirectories(site);
    os::WriteWholeFile(os::JoinPath(site, "hl.ini"), "[DESKTOP]\n");
    setenv("HL_PATH", site.c_str(), 1);
    // Asking for the path also creates the file, as the next check shows, so the second call finds
    // an existing one.
    EXPECT_EQ(relay::SettingsFileForSaving("USER2"), os::JoinPath(site, "USER2.INI"));
    EXPECT_TRUE(os::FileExists(os::JoinPath(site, "USER2.INI")));
    EXPECT_EQ(relay::SettingsFileForSaving("USER2"), os::JoinPath(site, "USER2.INI"));   // found now
    // A user ID that would lead out of the directory yields an empty path.
    EXPECT_EQ(relay::SettingsFileForSaving("../USER3"), "");
    unsetenv("HL_PATH");
}

TEST_F(Settings, StoredCredentialsKeyIsASetting) {
    unsetenv("HL_RELAY_CREDENTIALS_KEY");
    std::string builtIn = relay::CredentialsKey();
    EXPECT_EQ(builtIn.size(), 8u);
    setenv("HL_RELAY_CREDENTIALS_KEY", "site-key-longer-than-eight", 1);
    // Only the first eight characters count: "site-key-longer-than-eight" becomes "site-key".
    EXPECT_EQ(relay::CredentialsKey(), "site-key");

    // Credentials written under one key are not read under another.
    setenv("HL_PATH", dir.c_str(), 1);
    _ProfileRec* stored = nullptr;
    ASSERT_EQ(ProfCreateProfile(&stored), PROF_DONE);
    ProfSetUserId(stored, "$HLRELAY");
    ProfSetPassword(stored, relay::CredentialsKey().c_str());
    ProfSetEncryptEnable(stored, 1);
    ProfSetProfileFile(stored, os::JoinPath(dir, "$HLRELAY.PRO").c_str());
    ProfUpdateVar(stored, "RELAYD", "USERID", "USER1");
    ProfUpdateVar(stored, "RELAYD", "PASSWORD", "pass1");
    ASSERT_EQ(ProfSaveProfileFile(stored), PROF_DONE);
    ProfDestroyProfile(&stored);
    // The user's own profile is saved under the same ID and password that the stored credentials
    // hold, USER1 and pass1.
    _ProfileRec* user = nullptr;
    ASSERT_EQ(ProfCreateProfile(&user), PROF_DONE);
    ProfSetUserId(user, "USER1");
    ProfSetPassword(user, "pass1");
    ProfSetEncryptEnable(user, 1);
    ProfSetProfileFile(user, os::JoinPath(dir, "USER1.PRO").c_str());
    ProfUpdateVar(user, "DESKTOP", "USERID", "USER1");
    ASSERT_EQ(ProfSaveProfileFile(user), PROF_DONE);
    ProfDestroyProfile(&user);

    _ProfileRec* profile = nullptr;
    ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
    // This key is also eight characters long, so the refusal comes from its content and not its
    // length.
    setenv("HL_RELAY_CREDENTIALS_KEY", "otherkey", 1);
    EXPECT_EQ(RELAY_LoadStoredCredentials(profile), 0);
    // The short form equals the cut key used for saving, so the same profile object now loads,
    // even after the failed attempt.
    setenv("HL_RELAY_CREDENTIALS_KEY", "site-key", 1);
    EXPECT_EQ(RELAY_LoadStoredCredentials(profile), 1);
    EXPECT_STREQ(ProfGetUserId(profile), "USER1");
    EXPECT_STREQ(ProfGetINIFile(profile), "$HLTEMP.INI");
    ProfDestroyProfile(&profile);
    unsetenv("HL_RELAY_CREDENTIALS_KEY");
    unsetenv("HL_PATH");
}

}  // namespace
