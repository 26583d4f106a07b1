// The message server's save roads: Server > Save Settings (the settings file, and the user's
// profile with the e-mail credentials together with the stored credentials of the unattended
// runs) and the save at exit, each run under the fault shim through relayd on a copy of the demo
// installation.
#include "tests/e2e/saves/bound_windows.h"
#include "tests/e2e/saves/roads.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"

namespace {

using namespace saves;

const std::string kRelaySignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n";
const std::string kRelayNotSaved = "The settings could not be saved. Please check the error log for errors.";

Outcome RelayRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, kRelaySignOn + script + "close Win1\n");
    std::vector<std::string> env = {"HL_PATH=" + in.demo + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
                                    "HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt"),
                                    "HL_HOSTDB=" + in.At("host.db"), "HL_MAPI_STORE=" + os::JoinPath(in.dir, "mail"),
                                    "HL_DRIVES=" + os::JoinPath(in.dir, "drives")};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunProgram({kBin + "/relayd"}, in.demo, env, in.dir);
}

// The server name the settings file holds, "torn" when the file cannot be read.
std::string RelayServerName(const Install& in) {
    std::string text;
    if (!os::ReadWholeFile(in.At("DEMO.INI"), text) || !Has(text, "[DESKTOP]")) return "torn";
    char value[256] = "";
    ParseGetVarValue(in.At("DEMO.INI").c_str(), "MESSAGESERVER", "ServerName", value, nullptr);
    return value;
}

std::string RelayNewName(const std::string& v) {
    return "type Win1.SRVRNAME_TED \"" + v + "\"\nenter Win1.SRVRNAME_TED\n";
}

// A variable of the enciphered profile file "<user>.PRO" of the installation, "torn" when the
// file cannot be read with its key.
std::string RelayProfileValue(const Install& in, const char* user, const char* key, const char* section,
                              const char* variable) {
    // The cipher's library and where the file is found, for this reading only.
    setenv("HL_LIBDIR", (std::string(HL_BINARY_DIR) + "/lib").c_str(), 1);
    setenv("HL_PATH", in.demo.c_str(), 1);
    _ProfileRec* profile = nullptr;
    if (ProfCreateProfile(&profile) != PROF_DONE) return "torn";
    char* value = nullptr;
    bool read = ProfSetUserId(profile, user) == PROF_DONE && ProfSetPassword(profile, key) == PROF_DONE &&
                ProfSetEncryptEnable(profile, 1) == PROF_DONE && ProfLoadProfileFile(profile) == PROF_DONE;
    std::string text = !read ? "torn" : ProfGetVarValue(profile, section, variable, &value) == PROF_DONE && value ? value : "";
    ProfDestroyProfile(&profile);
    unsetenv("HL_LIBDIR");
    unsetenv("HL_PATH");
    return text;
}

// The e-mail user id in DEMO.PRO, once the stored credentials (made by the first save) name DEMO.
std::string RelayEmailUser(const Install& in) {
    if (os::FileExists(in.At("$HLRELAY.PRO")) && RelayProfileValue(in, "$HLRELAY", "RLY$KEY1", "RELAYD", "USERID") != "DEMO")
        return "torn";
    return RelayProfileValue(in, "DEMO", "demo1234", "WORKFLOW", "EmailUserID");
}

std::string RelayEmailEdit(const std::string& v) {
    return "press Win1.SECURITY_PBUT\ntype Win2.PASSWORD_TED \"demo1234\"\npress Win2.OK_TBUT\n"
           "type Win3.EMAILUSERID_TED \"" + v + "\"\ntype Win3.EMAILPASSWORD_TED \"mail1234\"\npress Win3.OK_TBUT\nanswer ok\n";
}

TEST(SaveRoads, MessageServer) {
    RunRoad({"relayd: Server > Save Settings", RelayRun, "*DEMO.INI*",
             [](const std::string& v) { return RelayNewName(v) + "choose Win1 105\ndump Win1\n"; },
             Script("choose Win1 105\ndump Win1\n"), kRelayNotSaved, RelayServerName, {"All settings saved"}});
    RunRoad({"relayd: Server > Save Settings, e-mail and stored credentials", RelayRun, "*.PRO*",
             [](const std::string& v) { return RelayEmailEdit(v) + "choose Win1 105\ndump Win1\n"; },
             Script("choose Win1 105\ndump Win1\n"), kRelayNotSaved, RelayEmailUser, {"All settings saved"}});
}

// The server name (64 characters) in the settings file.
TEST(BoundFields, MessageServer) {
    ExpectBoundFieldKeeps({"relayd: the server's name", RelayRun, 64,
                           [](const std::string& v) { return RelayNewName(v) + "choose Win1 105\n"; }, RelayServerName,
                           "dump Win1\n"});
}

TEST(SaveRoads, MessageServerExit) {
    RunRoad({"relayd: close with Save Settings on Exit", RelayRun, "*DEMO.INI*", RelayNewName, nullptr, kRelayNotSaved,
             RelayServerName, {"All settings saved"}, "",
             [](const Install& in) { ParseWriteValueNoFail(in.At("DEMO.INI").c_str(), "MESSAGESERVER", "SaveSettingsOnExit", "Y", nullptr); }});
}

// Every bound text field of the server's window and of its e-mail credentials window, stored by
// Server > Save Settings.
TEST(BoundFields, MessageServerWindows) {
    ExpectBoundWindowsKeep({"relayd", RelayRun,
                            {{"Win1", "", "choose Win1 105\n", "", ""},
                             {"Win3", "press Win1.SECURITY_PBUT\ntype Win2.PASSWORD_TED \"demo1234\"\npress Win2.OK_TBUT\n",
                              "press Win3.OK_TBUT\nanswer ok\nchoose Win1 105\n", "", "press Win3.CANCEL_TBUT\n"}}});
}

}  // namespace
