// The message server's save roads: Server > Save Settings and the save at exit, each run under
// the fault shim through relayd on a copy of the demo installation.
#include "tests/e2e/saves/roads.h"
#include "utilbox/parse.h"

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

TEST(SaveRoads, MessageServer) {
    RunRoad({"relayd: Server > Save Settings", RelayRun, "*DEMO.INI*",
             [](const std::string& v) { return RelayNewName(v) + "choose Win1 105\ndump Win1\n"; },
             Script("choose Win1 105\ndump Win1\n"), kRelayNotSaved, RelayServerName, {"All settings saved"}});
    RunRoad({"relayd: close with Save Settings on Exit", RelayRun, "*DEMO.INI*", RelayNewName, nullptr, kRelayNotSaved,
             RelayServerName, {"All settings saved"}, "",
             [](const Install& in) { ParseWriteValueNoFail(in.At("DEMO.INI").c_str(), "MESSAGESERVER", "SaveSettingsOnExit", "Y", nullptr); }});
}

}  // namespace
