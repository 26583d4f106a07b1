// The rule designer's save roads: Save of the rule tree into the host, and the listing options kept
// as the Rules Definition window closes, run under the fault shim through rulepad on a copy of the
// demo installation.
#include <sqlite3.h>

#include "tests/e2e/saves/bound_windows.h"
#include "tests/e2e/saves/roads.h"
#include "utilbox/parse.h"

namespace {

using namespace saves;

const std::string kRulesSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\npress GATEIN_SECTION_SIGNON.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\npress GATEIN_SECTION_SIGNON.OK\n";
const std::string kRulesOpen = kRulesSignOn + "press Win1.WRULE_SETUP\n";

Outcome RulesRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, kRulesOpen + script);
    std::vector<std::string> env = {"HL_PATH=" + in.demo, "HL_KIT_SCRIPT=" + scriptFile,
                                    "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt"), "HL_HOSTDB=" + in.At("host.db")};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunProgram({kBin + "/rulepad"}, in.demo, env, in.dir);
}

// The value "v<n>" is carried by the start year 2000 + n of an invoice rule's period.
std::string RulesYear(const std::string& v) { return std::to_string(2000 + std::stoi(v.substr(1))); }

// That rule's start year in the host as "v<n>" ("" before any save), "torn" when the host is not whole.
std::string RulesStored(const Install& in) {
    sqlite3* db = nullptr;
    std::string result = "torn";
    if (sqlite3_open_v2(in.At("host.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT (SELECT quick_check FROM pragma_quick_check), start_yy FROM wf_rules WHERE"
                                   " process_id = 'INVOICE' AND stage_id = 'ENTRY' AND rule_id = 'R009'",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW && std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok") {
            const unsigned char* year = sqlite3_column_text(st, 1);
            std::string y = year ? reinterpret_cast<const char*>(year) : "";
            result = y.size() == 4 && y.rfind("20", 0) == 0 ? "v" + std::to_string(std::stoi(y) - 2000) : "";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// The latest template "Notice vN" stored on the host as "vN" ("" when none), "torn" when the host
// is not whole.
std::string RulesTemplate(const Install& in) {
    sqlite3* db = nullptr;
    std::string result = "torn";
    if (sqlite3_open_v2(in.At("host.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT (SELECT quick_check FROM pragma_quick_check), value FROM workflow_rows"
                                   " WHERE data_code = '13 WMSG' AND field_name = 'MESSAGE_STRING'",
                               -1, &st, nullptr) == SQLITE_OK) {
            int highest = 0;
            bool whole = true;
            while (sqlite3_step(st) == SQLITE_ROW) {
                whole = whole && std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
                const unsigned char* text = sqlite3_column_text(st, 1);
                std::string value = text ? reinterpret_cast<const char*>(text) : "";
                if (value.rfind("Notice v", 0) == 0) highest = std::max(highest, std::atoi(value.c_str() + 8));
            }
            if (whole) result = highest ? "v" + std::to_string(highest) : "";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// The listing options in the user's settings file: "whole" when the three are there, "" when none.
std::string RulesListing(const Install& in) {
    int found = 0;
    for (const char* key : {"ShowCommonProcess", "ShowCommonStage", "ShowAgingRule"}) {
        char value[256] = "";
        if (ParseGetVarValue(in.At("DEMO.INI").c_str(), "WF DESIGNER", key, value, nullptr) == 0) ++found;
    }
    return found == 0 ? "" : found == 3 ? "whole" : "torn";
}

TEST(SaveRoads, RuleDesigner) {
    RunRoad({"rulepad: Save", RulesRun, "*host.db-wal",
             [](const std::string& v) {
                 return "type RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\nclick RulesDefWin.Tree \"Entry rule 9\"\ntype RulesDefWin.RULE_START_MM \"03\"\n"
                        "type RulesDefWin.RULE_START_DD \"01\"\ntype RulesDefWin.RULE_START_YY \"" + RulesYear(v) + "\"\n"
                        "press RulesDefWin.RulePeriod\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\ndump Win1\n";
             },
             Script("press RulesDefWin.Save\ndump Win1\n"), "The changes could not be saved", RulesStored,
             {"have been saved"}, "", {}, true, false});
    // Aging rules shown or hidden (a flag the close keeps), then the window closed.
    RunRoad({"rulepad: Rules Definition closed, listing options kept", RulesRun, "*DEMO.INI*",
             Script("choose RulesDefWin 4103\nclose RulesDefWin\n"), nullptr, "The listing options could not be saved",
             RulesListing, {}, "whole"});
}

const std::string kRuleDates = "Detail.RulePage.RuleBook.General.RuleDetail.RuleDates.";

// Every bound text field of a rule, stored by Apply and Save into the host.
TEST(BoundFields, RuleDesignerRule) {
    ExpectBoundWindowsKeep({"rulepad", RulesRun,
                            {{"RulesDefWin", "type RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\nclick RulesDefWin.Tree \"Entry rule 9\"\n",
                              "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n", "", "", {{"Listing.WorkType", "chooses the work type listed"},
                               {"Listing.ProcessName", "chooses the process listed"},
                               {"Listing.Agency", "chooses the agency listed"},
                               {"Listing.Organization", "chooses the organization listed"},
                               {kRuleDates + "RuleStart.RULE_START_DD", "a date"}, {kRuleDates + "RuleStart.RULE_START_MM", "a date"},
                               {kRuleDates + "RuleStart.RULE_START_YY", "a date"}, {kRuleDates + "RuleEnd.RULE_END_DD", "a date"},
                               {kRuleDates + "RuleEnd.RULE_END_MM", "a date"}, {kRuleDates + "RuleEnd.RULE_END_YY", "a date"}},
                              {}, "",
                              "type RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\nclick RulesDefWin.Tree \"" +
                                  GraphemeRichValue(30) + "\"\n"}}});
}

Outcome DesignerRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    std::string scriptFile = os::JoinPath(in.dir, "script.txt");
    os::WriteWholeFile(scriptFile, kRulesSignOn + script);
    std::vector<std::string> env = {"HL_PATH=" + in.demo, "HL_KIT_SCRIPT=" + scriptFile,
                                    "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt"), "HL_HOSTDB=" + in.At("host.db")};
    env.insert(env.end(), faults.begin(), faults.end());
    return RunProgram({kBin + "/rulepad"}, in.demo, env, in.dir);
}

// The designer option "Reuse the last table window" in the user's settings: "Y" when on, "" when
// off or absent, "torn" when the settings file lost what the roads never change.
std::string DesignerLeaf(const Install& in) {
    std::string text = ReadText(in.At("DEMO.INI"));
    if (!Has(text, "[FINSESS]")) return "torn";
    char value[256] = "";
    ParseGetVarValue(in.At("DEMO.INI").c_str(), "WF DESIGNER", "LeafOption", value, nullptr);
    return std::string(value) == "Y" ? "Y" : "";
}

// Each run turns the option on from off.
void DesignerLeafOff(const Install& in) { ParseSetVarValue(in.At("DEMO.INI").c_str(), "WF DESIGNER", "LeafOption", "N", nullptr); }

// An action's text saved as a message template on the host: a failure is said on the status
// line and the button stays ready for another try.
TEST(SaveRoads, RuleDesignerTemplate) {
    RunRoad({"rulepad: action text, Save as template", RulesRun, "*host.db-wal",
             [](const std::string& v) {
                 return "type RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\nnode RulesDefWin.Tree \"Entry rule 4\"\npage RulesDefWin.RuleBook 2\n"
                        "click RulesDefWin.ActionList 1 1\npick RulesDefWin.RULE_ACTION 0\n"
                        "type RulesDefWin.MESSAGE_TEXT \"Notice " + v + "\"\npress RulesDefWin.SaveTextTemplate\ndump Win1\n";
             },
             Script("press RulesDefWin.SaveTextTemplate\ndump Win1\n"), "could not be saved as a template", RulesTemplate, {}, "",
             {}, true, false});
}

// The program's end (File > Exit) keeps the desktop settings and the Workflow Designer options,
// both in the user's settings file; a failure of either is said on screen.
TEST(SaveRoads, RuleDesignerExit) {
    RunRoad({"rulepad: File > Exit, desktop settings and designer options kept", DesignerRun, "*DEMO.INI*",
             Script("press Win1.WDOPTIONS\npress WFSetupOptions.Settings.LeafOption\npress WFSetupOptions.OK\n"
                    "choose Win1 65407\n"),
             nullptr, "could not be saved", DesignerLeaf, {}, "Y", {}, false, false, DesignerLeafOff});
}

}  // namespace
