// rulepad run as a process against a copy of the demo installation, driven by the interaction
// script: the workflow sign-on refuses Personnel, a workflow split over two pages is retrieved and
// completed by More, three inserts get unique labels, a stage is renamed on its page, and a save
// sends exactly the tree's changes in one transaction (or, when the host refuses it, nothing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include <sqlite3.h>

namespace {

const std::string kDemo = std::string(HL_BINARY_DIR) + "/demo-image";
const std::string kProgram = std::string(HL_BINARY_DIR) + "/bin/rulepad";
const std::string kRoad = std::string(HL_SOURCE_DIR) + "/rulepad/tests/data/road.txt";

class RulepadProcess : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("rulepad-e2e");
        ASSERT_FALSE(dir_.empty());
        for (const char* file : {"host.db", "DEMO.INI", "DEMO.PRO", "RULEPAD.tba"}) {
            std::string bytes;
            ASSERT_TRUE(os::ReadWholeFile(kDemo + "/" + file, bytes)) << file << ": build target demo_host first";
            if (std::string(file) == "DEMO.INI") bytes = S_PersonnelOnInit(bytes);
            ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, file), bytes));
        }
        db_ = os::JoinPath(dir_, "host.db");
        // The demo's password, hashed with fewer rounds so that the sign-ons stay quick.
        rlx::SetHostDatabasePath(db_);
        rlx::SetPasswordHashIterations(1000);
        rlx::SetUserPassword("DEMO", "demo1234");
        rlx::CloseHostDb();
    }
    void TearDown() override {
        rlx::CloseHostDb();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // The demo user's Personnel connects at start like Financials, on the same credentials.
    static std::string S_PersonnelOnInit(std::string ini) { return S_OnInit(ini, "[HR]", true); }
    // Connects an application at start (or not), on the desktop's credentials.
    static std::string S_OnInit(std::string ini, const std::string& section, bool on) {
        size_t at = ini.find(section);
        size_t flag = ini.find("OpenOnInit=", at);
        ini.replace(flag, 12, on ? "OpenOnInit=Y" : "OpenOnInit=N");
        return on ? S_PlainSignon(ini, at) : ini;
    }
    // The application's section takes the desktop's credentials, without front-end security.
    static std::string S_PlainSignon(std::string ini, size_t section) {
        for (auto [from, to] : {std::pair<std::string, std::string>{"FrontendSecEnabled=Y", "FrontendSecEnabled=N"},
                                {"TrustedServerAuthentication=Y", "TrustedServerAuthentication=N"}}) {
            size_t at = ini.find(from, section);
            size_t next = ini.find("\n[", section + 1);
            if (at != std::string::npos && at < next) ini.replace(at, from.size(), to);
        }
        return ini;
    }

    // The invoice work fields (FINV.FLD) beside the user's files, for conditions on work fields.
    void CopyWorkFields() {
        std::string fields;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/rulepad/FINV.FLD", fields));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "FINV.FLD"), fields));
    }

    std::string ReadFile(const std::string& name) {
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir_, name), text);
        return text;
    }
    void WriteIni(const std::string& text) { ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.INI"), text)); }
    std::string ReadIni() {
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir_, "DEMO.INI"), text);
        return text;
    }

    void Run(const std::string& script, const char* hlPath = nullptr, bool unsetPath = false) {
        std::string scriptFile = os::JoinPath(dir_, "script.txt");
        std::string journalFile = os::JoinPath(dir_, "journal.txt");
        os::WriteWholeFile(scriptFile, script);
        rlx::CloseHostDb();
        setenv("HL_HOSTDB", db_.c_str(), 1);
        setenv("HL_PATH", hlPath ? hlPath : dir_.c_str(), 1);
        if (unsetPath) unsetenv("HL_PATH");
        setenv("HL_KIT_SCRIPT", scriptFile.c_str(), 1);
        setenv("HL_KIT_JOURNAL", journalFile.c_str(), 1);
        status_ = os::StartProcess({kProgram}, true, dir_);
        for (const char* name : {"HL_HOSTDB", "HL_KIT_SCRIPT", "HL_KIT_JOURNAL"}) unsetenv(name);
        journal_.clear();
        os::ReadLines(journalFile, journal_);
    }

    // The rows of a query on the host database, columns joined by "|".
    std::vector<std::string> Query(const std::string& sql) {
        rlx::CloseHostDb();
        std::vector<std::string> rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(db_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            ADD_FAILURE() << "cannot open " << db_;
            return rows;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string row;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    const unsigned char* text = sqlite3_column_text(st, c);
                    row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
                }
                rows.push_back(row);
            }
        } else {
            ADD_FAILURE() << sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }

    std::vector<std::string> WorkflowRows() {
        std::vector<std::string> rows;
        for (const char* sql : {"SELECT * FROM wf_processes ORDER BY process_id", "SELECT * FROM wf_stages ORDER BY 1, 2",
                                "SELECT * FROM wf_rules ORDER BY 1, 2, 3"})
            for (const std::string& row : Query(sql)) rows.push_back(row);
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    bool Journaled(const std::string& line) const {
        return std::find(journal_.begin(), journal_.end(), line) != journal_.end();
    }

    // The journal's tree listings, one block of lines each.
    std::vector<std::vector<std::string>> Trees() const {
        std::vector<std::vector<std::string>> trees;
        for (const std::string& line : journal_) {
            if (line.rfind("tree ", 0) == 0) trees.emplace_back();
            else if (!trees.empty() && line.rfind("  ", 0) == 0) trees.back().push_back(line);
        }
        return trees;
    }

    std::string dir_, db_;
    int status_ = -1;
    std::vector<std::string> journal_;
};

std::string Road() {
    std::string text;
    os::ReadWholeFile(kRoad, text);
    return text;
}

TEST_F(RulepadProcess, MainRoadRetrievesEditsAndSavesInOneTransaction) {
    CopyWorkFields();
    std::vector<std::string> before = WorkflowRows();
    Run(Road());
    ASSERT_EQ(status_, 0);
    // Personnel is refused (DEMO administers only Financials' workflow) and disconnected.
    EXPECT_TRUE(Journaled("alert info \"Personnel : Signon to the Workflow Designer has failed for this application. You "
                          "must be the workflow administrator in order to use the Workflow Designer.\\n\" -> ok"));
    // The invoice workflow (60 rules) comes in two pages of 50: the first leaves the process and its
    // last stage incomplete, More completes them.
    auto trees = Trees();
    ASSERT_GE(trees.size(), 3u);
    const std::vector<std::string> first = {
        "  Common Process Rules [WfProcessCommonIcon]",  "    Common Stage Rules [WfStageCommonIcon] 0 rules",
        "  Vendor invoices [WfProcessNotCompleteIcon]", "    Common Stage Rules [WfStageCommonIcon] 0 rules",
        "    Aging Rules [WfStageAgeIcon] 0 rules",       "    Entry [WfStageInitialIcon] 20 rules",
        "    Approval [WfStageIcon] 20 rules",            "    Payout [WfStageNotCompleteIcon] 10 rules"};
    EXPECT_EQ(trees[0], first);
    EXPECT_EQ(trees[1][2], "  Vendor invoices [WfProcessNotCompleteIcon1]");
    EXPECT_EQ(trees[1].back(), "    Payout [WfStageIcon] 20 rules");
    EXPECT_TRUE(Journaled("alert question \"1 node(s) have been marked for deletion. Permanently delete the node(s)?\" -> yes"));

    // The host holds exactly the inserted and deleted nodes.
    EXPECT_EQ(Query("SELECT process_id, process_name, work_category, work_type FROM wf_processes WHERE process_id LIKE 'P0%' "
                    "ORDER BY seq"),
              (std::vector<std::string>{"P0000001|Untitled(2)|FINV|INV", "P0000002|Untitled(1)|FINV|INV",
                                        "P0000003|Untitled|FINV|INV"}));
    EXPECT_EQ(Query("SELECT process_id, stage_id, stage_name, initial_stage_flag FROM wf_stages WHERE process_id LIKE 'P0%'"),
              (std::vector<std::string>{"P0000003|S0000001|Untitled|Y"}));
    // The pasted copy goes before the selected rule and is never a default rule.
    EXPECT_EQ(Query("SELECT process_id, stage_id, rule_id, rule_name, work_category, work_type, sequence_num FROM wf_rules "
                    "WHERE process_id LIKE 'P0%' ORDER BY seq"),
              (std::vector<std::string>{"P0000003|S0000001|R0000001|Entry rule 5|FINV|INV|",
                                        "P0000003|S0000001|R0000002|Untitled|FINV|INV|"}));
    // The inserted rule went through Apply with its condition and action.
    EXPECT_EQ(Query("SELECT list, node_type FROM wf_rule_nodes WHERE process_id = 'P0000003' AND rule_id = 'R0000002'"
                    " ORDER BY list"),
              (std::vector<std::string>{"A|4", "C|2"}));
    // The stage renamed on its page is changed in place.
    EXPECT_EQ(Query("SELECT stage_name FROM wf_stages WHERE process_id = 'INVOICE' AND stage_id = 'PAYOUT'"),
              (std::vector<std::string>{"Payment out"}));
    std::vector<std::string> after = WorkflowRows();
    std::vector<std::string> removed, added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    ASSERT_EQ(removed.size(), 2u);   // the cut rule and the stage row as it was
    EXPECT_EQ(removed[0].rfind("INVOICE|ENTRY|R003|Entry rule 3|", 0), 0u) << removed[0];
    EXPECT_EQ(removed[1].rfind("INVOICE|PAYOUT|Payout|", 0), 0u) << removed[1];
    EXPECT_EQ(added.size(), 7u);   // three processes, a stage, two rules and the renamed stage
}

TEST_F(RulepadProcess, RefusedSaveChangesNothingOnTheHost) {
    rlx::SetHostDatabasePath(db_);
    rlx::RunHostScript("CREATE TRIGGER no_new_rules BEFORE INSERT ON wf_rules BEGIN SELECT RAISE(ABORT, 'rules are locked'); END;");
    rlx::CloseHostDb();
    CopyWorkFields();
    std::vector<std::string> before = WorkflowRows();
    Run(Road());
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("alert question \"1 node(s) have been marked for deletion. Permanently delete the node(s)?\" -> yes"));
    EXPECT_EQ(WorkflowRows(), before);
}

// Signs DEMO on to the desktop and to each application connected at start.
std::string SignOn(int applications) {
    std::string text = "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                       "press GATEIN_DESKTOP_1.OK\n";
    for (int i = 0; i < 2 * applications; ++i)
        text += "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                "press GATEIN_SECTION_SIGNON.OK\n";
    return text;
}

// An application sign-on the host refuses, then retried with the server sign-on, changes the
// credentials: the designer asks with the desktop's save-profile window, and "Don't save" keeps the
// profile as it was.
TEST_F(RulepadProcess, RetriedApplicationSignOnAsksToSaveTheProfile) {
    std::string profile = ReadFile("DEMO.PRO");
    Run("type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n"
        "type GATEIN_SECTION_SIGNON.USERID \"DEMOX\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
        "press GATEIN_SECTION_SIGNON.OK\ntype GATEIN_SERVER_SIGNON_1.USERID \"DEMO\"\n"
        "type GATEIN_SERVER_SIGNON_1.PASSWORD \"demo1234\"\npress GATEIN_SERVER_SIGNON_1.OK\npress Win3.PBut1\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("open Win3 \"Save Profile\""));
    for (const std::string& line : journal_) EXPECT_EQ(line.find("Resource Not Found"), std::string::npos) << line;
    EXPECT_TRUE(Journaled("open Win1 \"HALCYON Workflow Designer - DEMO\""));
    EXPECT_EQ(ReadFile("DEMO.PRO"), profile);
}

TEST_F(RulepadProcess, EndsWhenEveryConnectedApplicationIsRefused) {
    std::string ini = ReadIni();
    ini.replace(ini.find("Applications=FIN;HR"), 19, "Applications=HR");   // Personnel alone, and refused
    WriteIni(ini);
    Run(SignOn(1) + "answer ok\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("alert info \"Personnel : Signon to the Workflow Designer has failed for this application. You "
                          "must be the workflow administrator in order to use the Workflow Designer.\\n\" -> ok"));
    // The main window closes unseen: neither it nor the navigator was ever shown.
    for (const std::string& line : journal_) EXPECT_EQ(line.find("open Win1"), std::string::npos) << line;
}

TEST_F(RulepadProcess, MissingOrBlankHlPathStopsBeforeSignOn) {
    const char* unable = "alert info \"The HALCYON Workflow Designer unable to continue. If the problem persists, please "
                         "contact your system administator.\" -> ok (default)";
    struct Case {
        const char* path;
        bool unset;
        const char* message;
    } cases[] = {{nullptr, true, "alert info \"\\nERROR : Environment variable HL_PATH not set\" -> ok (default)"},
                 {"   ", false, "alert info \"\\nERROR : Environment variable HL_PATH not valid\" -> ok (default)"}};
    for (const Case& c : cases) {
        Run("note no sign-on\n", c.path, c.unset);
        EXPECT_EQ(status_, 0);
        EXPECT_TRUE(Journaled(c.message)) << c.message;
        EXPECT_TRUE(Journaled(unable));
        for (const std::string& line : journal_) EXPECT_EQ(line.find("GATEIN_DESKTOP_1"), std::string::npos) << line;
    }
}

TEST_F(RulepadProcess, StagePageMovesTheInitialStageAfterAsking) {
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Approval\"\nanswer yes\npress RulesDefWin.PSDetail.Initial\n"
                    "press RulesDefWin.PSDetail.Apply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("alert question \"An initial stage already exists. Do you want to\\nset this stage as the new "
                          "initial stage?\" -> yes"));
    EXPECT_EQ(Query("SELECT stage_id, initial_stage_flag FROM wf_stages WHERE process_id = 'INVOICE' ORDER BY seq"),
              (std::vector<std::string>{"ENTRY|N", "APPROVE|Y", "PAYOUT|N"}));
}

TEST_F(RulepadProcess, RuleMadeDefaultReplacesTheStagesDefaultRule) {
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 3\"\nanswer yes\npress RulesDefWin.DefaultRule\n"
                    "press RulesDefWin.RuleApply\nanswer yes\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("alert question \"Are you sure you want to convert the current rule to a default rule?\\nIt might "
                          "delete the current default rule, if any.\" -> yes"));
    // The old rule and the stage's former default rule are gone; the rule is stored anew as the
    // default rule, without its condition and with its action.
    std::vector<std::string> rules = Query(
        "SELECT rule_id, rule_name, sequence_num FROM wf_rules WHERE process_id = 'INVOICE' AND stage_id = 'ENTRY'"
        " AND (rule_name IN ('Entry rule 3', 'Entry rule 20') OR sequence_num = '9999')");
    ASSERT_EQ(rules.size(), 1u) << ::testing::PrintToString(rules);
    EXPECT_EQ(rules[0].substr(rules[0].find('|')), "|Entry rule 3|9999");
    std::string id = rules[0].substr(0, rules[0].find('|'));
    EXPECT_EQ(Query("SELECT list, node_type FROM wf_rule_nodes WHERE process_id = 'INVOICE' AND stage_id = 'ENTRY'"
                    " AND rule_id = '" + id + "'"),
              (std::vector<std::string>{"A|4"}));
    EXPECT_EQ(Query("SELECT count(*) FROM wf_rules WHERE process_id = 'INVOICE' AND stage_id = 'ENTRY'"),
              (std::vector<std::string>{"19"}));
}

TEST_F(RulepadProcess, ConditionIsPositiveIsStoredAsAComparisonWithZero) {
    std::string fields;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/rulepad/FINV.FLD", fields));
    std::string lib = os::JoinPath(dir_, "lib");
    std::filesystem::create_directories(lib);
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(lib, "FINV.FLD"), fields));
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 4\"\npress RulesDefWin.NewCondition\n"
                    "press CondWin.LeftWork\npick CondWin.LEFT_FIELD 0\npress CondWin.IS\npick CondWin.RIGHT_FIELD 0\npress CondWin.OK\n"
                    "select RulesDefWin.ConditionList 1 1\npress RulesDefWin.AndOr\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n",
        (dir_ + ":" + lib).c_str());
    ASSERT_EQ(status_, 0);
    // The rule keeps its condition and gains "AMOUNT IS POSITIVE", stored as "GE" "0" and joined
    // by AND after And/Or on the first row.
    EXPECT_EQ(Query("SELECT n.seq, n.node_type, f.name, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                    " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                    " AND n.rule_id = 'R004' AND n.list = 'C' AND f.name IN ('LEFT_FIELD', 'CONDITION_CODE', 'RIGHT_FIELD')"
                    " ORDER BY n.seq, f.name"),
              (std::vector<std::string>{"1|2|CONDITION_CODE|GE", "1|2|LEFT_FIELD|AMOUNT", "1|2|RIGHT_FIELD|400",
                                        "2|1|CONDITION_CODE|GE", "2|1|LEFT_FIELD|AMOUNT", "2|1|RIGHT_FIELD|0"}));
}

TEST_F(RulepadProcess, EditedConditionReplacesTheOldOneAndCancelKeepsIt) {
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 6\"\nselect RulesDefWin.ConditionList 1 1\n"
                    "press RulesDefWin.EditCondition\npick CondWin.RIGHT_FIELD 1\npress CondWin.Cancel\n"
                    "press RulesDefWin.EditCondition\npick CondWin.RIGHT_FIELD 1\npress CondWin.OK\n"
                    "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("modal CondWin -> 1"));
    // "NEGATIVE" under the stored ">=" becomes "IS NEGATIVE", stored as "LT" "0" in the old one's place.
    EXPECT_EQ(Query("SELECT n.seq, f.name, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                    " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                    " AND n.rule_id = 'R006' AND n.list = 'C' AND f.name IN ('CONDITION_CODE', 'RIGHT_FIELD') ORDER BY 1, 2"),
              (std::vector<std::string>{"1|CONDITION_CODE|LT", "1|RIGHT_FIELD|0"}));
}

// Escape in the Condition window cancels, for an edited condition and a new one alike: the rule
// is not marked changed, so leaving it asks nothing, and the unused new condition is freed (the
// leak checker of the test build would fail the run otherwise).
TEST_F(RulepadProcess, EscapeInTheConditionWindowCancels) {
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 6\"\nselect RulesDefWin.ConditionList 1 1\n"
                    "press RulesDefWin.EditCondition\npick CondWin.RIGHT_FIELD 1\nkeys CondWin {Escape}\n"
                    "press RulesDefWin.NewCondition\nkeys CondWin {Escape}\n"
                    "click RulesDefWin.Tree \"Entry rule 5\"\n");
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "modal CondWin -> 1"), 2);
    for (const std::string& line : journal_) EXPECT_EQ(line.find("Do you want to apply the changes"), std::string::npos) << line;
}

TEST_F(RulepadProcess, RangeConditionIsStoredWithItsTwoListItems) {
    std::string fields;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/rulepad/FINV.FLD", fields));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "FINV.FLD"), fields));
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 7\"\npress RulesDefWin.NewCondition\n"
                    "press CondWin.LeftWork\npick CondWin.LEFT_FIELD 0\npress CondWin.IS\npick CondWin.RIGHT_FIELD 7\n"
                    "type RANGEWIN.From \"10\"\ntype RANGEWIN.To \"9\"\npress RANGEWIN.OK\ndump RANGEWIN\n"
                    // 16 characters, 32 bytes: more than the stored range keeps, so refused with a word.
                    "type RANGEWIN.To \"ÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜÜ\"\npress RANGEWIN.OK\ndump RANGEWIN\n"
                    "type RANGEWIN.To \"20\"\npress RANGEWIN.OK\npress CondWin.OK\n"
                    "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  RANGEWIN.StatusAreaTEd MultiTextEdit \"From Range must be less than or equal to To Range\" readonly"));
    EXPECT_TRUE(Journaled("  RANGEWIN.StatusAreaTEd MultiTextEdit \"A range value holds at most 30 characters, and fewer when a "
                          "character takes more than one byte (such as Ü)\" readonly"));
    EXPECT_EQ(Query("SELECT n.seq, n.node_type, f.name, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                    " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                    " AND n.rule_id = 'R007' AND n.list = 'C' AND n.seq > 1"
                    " AND f.name IN ('CONDITION_CODE', 'RIGHT_FIELD', 'LIST_ITEM') ORDER BY 1, 3"),
              (std::vector<std::string>{"2|2|CONDITION_CODE|IR", "2|2|RIGHT_FIELD|IR", "3|3|LIST_ITEM|10", "4|3|LIST_ITEM|20"}));
}

TEST_F(RulepadProcess, ListConditionIsStoredWithItsValuesInOrder) {
    std::string fields;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/rulepad/FINV.FLD", fields));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "FINV.FLD"), fields));
    std::string add;
    for (const char* value : {"NORTH", "SOUTH", "EAST"}) add += std::string("type CLISTWIN.Entry \"") + value + "\"\npress CLISTWIN.Add\n";
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 8\"\npress RulesDefWin.NewCondition\n"
                    "press CondWin.LeftWork\npick CondWin.LEFT_FIELD 1\npress CondWin.NT\npress CondWin.RightConstant\npick CondWin.RIGHT_FIELD 8\n" + add +
        "select CLISTWIN.Values 3 1\npress CLISTWIN.Remove\npress CLISTWIN.OK\npress CondWin.OK\n"
        "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(Query("SELECT n.seq, n.node_type, f.name, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                    " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                    " AND n.rule_id = 'R008' AND n.list = 'C' AND n.seq > 1"
                    " AND f.name IN ('CONDITION_CODE', 'LEFT_FIELD', 'LIST_ITEM') ORDER BY 1, 3"),
              (std::vector<std::string>{"2|2|CONDITION_CODE|NL", "2|2|LEFT_FIELD|REGION", "3|3|LIST_ITEM|NORTH",
                                        "4|3|LIST_ITEM|SOUTH"}));
}

TEST_F(RulepadProcess, DateConditionTakesADayThatExists) {
    std::string fields;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/rulepad/FINV.FLD", fields));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "FINV.FLD"), fields));
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 9\"\npress RulesDefWin.NewCondition\n"
                    "press CondWin.LeftWork\npick CondWin.LEFT_FIELD 0\npress CondWin.GT\npick CondWin.RIGHT_FIELD 9\ndump WDATEWIN\n"
                    "spin WDATEWIN.Month 2\nspin WDATEWIN.Day 29\nspin WDATEWIN.Year 1900\npress WDATEWIN.OK\ndump WDATEWIN\n"
                    "spin WDATEWIN.Year 2000\npress WDATEWIN.OK\npress CondWin.OK\n"
                    "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  WDATEWIN.DateText TextEdit \"January 1, 1996\" readonly"));
    EXPECT_TRUE(Journaled("  WDATEWIN.StatusAreaTEd TextEdit \"Invalid Date - Try Again\" readonly"));
    EXPECT_EQ(Query("SELECT f.name, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                    " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                    " AND n.rule_id = 'R009' AND n.list = 'C' AND n.seq = 2"
                    " AND f.name IN ('CONDITION_CODE', 'RIGHT_FIELD', 'RIGHT_FIELD_TYPE') ORDER BY 1"),
              (std::vector<std::string>{"CONDITION_CODE|GT", "RIGHT_FIELD|20000229", "RIGHT_FIELD_TYPE|D"}));
}

TEST_F(RulepadProcess, RuleWithoutConditionsIsRefusedUnlessItIsTheDefault) {
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 20\"\nanswer yes\npress RulesDefWin.DefaultRule\n"
                    "answer ok\npress RulesDefWin.RuleApply\npress RulesDefWin.RuleRevert\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("alert info \"You must define one or more conditions for the current rule.\\nOnly the default rule "
                          "has no conditions.\" -> ok"));
    EXPECT_EQ(Query("SELECT sequence_num FROM wf_rules WHERE process_id = 'INVOICE' AND stage_id = 'ENTRY' AND rule_id = 'R020'"),
              (std::vector<std::string>{"9999"}));
}

// The destination nodes of a rule's actions on the host: sequence, node type, value, type, indicator.
std::string ActionNodesSql(const char* rule) {
    return std::string("SELECT n.seq, n.node_type, COALESCE(MAX(CASE f.name WHEN 'WORK_DEST_ID' THEN f.value END), ''),"
                       " COALESCE(MAX(CASE f.name WHEN 'WORK_DEST_TYPE' THEN f.value END), ''),"
                       " COALESCE(MAX(CASE f.name WHEN 'WORK_DEST_ID_IND' THEN f.value END), '')"
                       " FROM wf_rule_nodes n LEFT JOIN wf_rule_node_fields f USING (process_id, stage_id, rule_id, list, seq)"
                       " WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY' AND n.rule_id = '") +
           rule + "' AND n.list = 'A' GROUP BY n.seq, n.node_type ORDER BY n.seq";
}

const char* const kOpenRule4Actions = "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                                      "node RulesDefWin.Tree \"Entry rule 4\"\npage RulesDefWin.RuleBook 2\n";

TEST_F(RulepadProcess, ThreeDestinationsAreStoredAsTheActionAndTwoDestinationNodes) {
    // The stored worker DEMO is shown; CLERK is added from the workers, APTEAM's manager from the
    // workgroups; DEMO again (in lower case on the host's side) is refused as a duplicate.
    Run(SignOn(2) + kOpenRule4Actions +
        "press RulesDefWin.WORK_DEST_ID_IBUT\nclick DestinationWin.Workers 2 4\npress DestinationWin.Add\n"
        "pick DestinationWin.Category 1\nclick DestinationWin.Candidates 1 4\npress DestinationWin.AddManager\n"
        "pick DestinationWin.Category 0\nclick DestinationWin.Workers 1 4\npress DestinationWin.Add\ndump DestinationWin\n"
        "press DestinationWin.OK\ndump RulesDefWin\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  DestinationWin.Message TextEdit \"Cannot add the same value twice to the destinations list.\" readonly"));
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.WORK_DEST_ID TextEdit "
                          "\"DEMO; CLERK; MANAGER OF APTEAM; \" readonly"));
    EXPECT_EQ(Query(ActionNodesSql("R004")),
              (std::vector<std::string>{"1|4|DEMO|WRKR|V", "2|5|CLERK|WRKR|V", "3|5|MANAGER OF APTEAM|WGRP|S"}));

    // Reopened, the field shows the three again (read from the action and its destination nodes);
    // accepting after removing CLERK writes the group anew.
    Run(SignOn(2) + kOpenRule4Actions + "dump RulesDefWin\npress RulesDefWin.WORK_DEST_ID_IBUT\n"
        "click DestinationWin.Destinations \"CLERK\"\npress DestinationWin.Remove\npress DestinationWin.OK\n"
        "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.WORK_DEST_ID TextEdit "
                          "\"DEMO; CLERK; MANAGER OF APTEAM; \" readonly"));
    EXPECT_EQ(Query(ActionNodesSql("R004")), (std::vector<std::string>{"1|4|DEMO|WRKR|V", "2|5|MANAGER OF APTEAM|WGRP|S"}));
}

// A person's keys in the destination window: a worker clicked, Tab on to Add (Retrieve, then Add:
// the greyed buttons between take no Tab) and Enter on it adds the worker. With no worker selected
// Add cannot be pressed: a click on it leaves the focus in the list, whose Enter goes to the default
// OK, which accepts the destinations.
TEST_F(RulepadProcess, EnterOnAFocusedAddAddsTheWorkerAndOnAnAddThatCannotAddPressesOK) {
    Run(SignOn(2) + kOpenRule4Actions +
        "press RulesDefWin.WORK_DEST_ID_IBUT\nclick DestinationWin.Workers 2 4\n"
        "keys DestinationWin {Tab} {Tab} {Enter}\nnote added\ndump DestinationWin\n"
        "click DestinationWin.Workers 2 4 16\nclick DestinationWin.Add\nkeys DestinationWin {Enter}\nnote end\n"
        "dump RulesDefWin\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("> key DestinationWin.Add 10 \"\\n\""));
    EXPECT_TRUE(Journaled("close DestinationWin \"Destinations\""));
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.WORK_DEST_ID TextEdit "
                          "\"DEMO; CLERK; \" readonly"));
}

TEST_F(RulepadProcess, DeleteRoutingsStoresBlanksAndRouteNeedsADestination) {
    // Route with every destination removed is refused with its message; Delete Routings then
    // stores blanks and the kind.
    Run(SignOn(2) + kOpenRule4Actions +
        "press RulesDefWin.WORK_DEST_ID_IBUT\npress DestinationWin.RemoveAll\npress DestinationWin.OK\n"
        "press RulesDefWin.RuleApply\ndump Win1\npick RulesDefWin.RULE_ACTION 3\ndump RulesDefWin\n"
        "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  Win1.STATUSBAR.Message1 TextEdit \"You must specify a destination for this action.\" readonly"));
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.WORK_DEST_ID TextEdit \"\" readonly"));
    EXPECT_EQ(Query(ActionNodesSql("R004")), (std::vector<std::string>{"1|4|||"}));
    EXPECT_EQ(Query("SELECT f.value FROM wf_rule_node_fields f WHERE f.process_id = 'INVOICE' AND f.stage_id = 'ENTRY'"
                    " AND f.rule_id = 'R004' AND f.list = 'A' AND f.name = 'RULE_ACTION'"),
              (std::vector<std::string>{"4"}));
}

TEST_F(RulepadProcess, NewActionTakesAWorkerFromTheOrganisationGroupsAndASystemVariable) {
    // Workers by organisation come grouped by agency and organisation, collapsed; expanding both
    // levels shows the worker, collapsing the agency hides its rows again.
    Run(SignOn(2) + kOpenRule4Actions +
        "press RulesDefWin.NewAction\npick RulesDefWin.RULE_ACTION 2\npress RulesDefWin.WORK_DEST_ID_IBUT\n"
        "press DestinationWin.Organization\npress DestinationWin.Retrieve\nclick DestinationWin.Workers 1 2\n"
        "click DestinationWin.Workers 2 3\nclick DestinationWin.Workers 3 4\npress DestinationWin.Add\n"
        "click DestinationWin.Workers 2 4\npress DestinationWin.Add\ndump DestinationWin\ndraw DestinationWin.Workers\n"
        "click DestinationWin.Workers 1 2\n"
        "dump DestinationWin\npick DestinationWin.Category 5\nclick DestinationWin.Candidates 3 4\npress DestinationWin.Add\n"
        "press DestinationWin.OK\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  DestinationWin.Message TextEdit \"Cannot add selection as a destination.\" readonly"));
    bool expanded = false, collapsed = false;
    for (const std::string& line : journal_) {
        if (line.find("DestinationWin.Criteria.Workers ListBox 3x6") != std::string::npos &&
            line.find("|Agency: ORG1||]") != std::string::npos && line.find("|  Org: AP||]") != std::string::npos &&
            line.find("|     DEMO|     User|     Demo]") != std::string::npos)
            expanded = true;
        if (line.find("DestinationWin.Criteria.Workers ListBox 1x6") != std::string::npos) collapsed = true;
        // Expanded groups draw the expanded picture, workers the worker picture.
        if (line.rfind("draw DestinationWin.Workers row 1: ", 0) == 0) {
            EXPECT_NE(line.find("image(LBOXEXPANDEDICON"), std::string::npos) << line;
        }
        if (line.rfind("draw DestinationWin.Workers row 3: ", 0) == 0) {
            EXPECT_NE(line.find("image(WORKERICON"), std::string::npos) << line;
        }
    }
    EXPECT_TRUE(expanded);
    EXPECT_TRUE(collapsed);
    EXPECT_EQ(Query(ActionNodesSql("R004")),
              (std::vector<std::string>{"1|4|DEMO|WRKR|V", "2|4|DEMO|WRKR|V", "3|5|WF-SYSADMIN||S"}));
    // A route sends no notification: storing it empties the subject's source the new action began with.
    EXPECT_EQ(Query("SELECT name, value FROM wf_rule_node_fields WHERE process_id = 'INVOICE' AND stage_id = 'ENTRY'"
                    " AND rule_id = 'R004' AND list = 'A' AND seq = 2 AND name IN ('RULE_ACTION', 'WORK_CATEGORY',"
                    " 'ROUTING_PRIORITY', 'ROUTING_PRIORITY_IND', 'MESSAGE_SUBJECT_IND') ORDER BY name"),
              (std::vector<std::string>{"MESSAGE_SUBJECT_IND|", "ROUTING_PRIORITY|1", "ROUTING_PRIORITY_IND|V", "RULE_ACTION|3",
                                        "WORK_CATEGORY|FINV"}));
}

// The nodes of a rule's condition list on the host: sequence, node type and operator.
std::string ConditionNodesSql(const char* rule) {
    return std::string("SELECT n.seq, n.node_type, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                       " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                       " AND n.rule_id = '") + rule + "' AND n.list = 'C' AND f.name = 'CONDITION_CODE' ORDER BY 1";
}

TEST_F(RulepadProcess, ConditionComparesATransactionFieldWithAWorkVariable) {
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 10\"\npress RulesDefWin.NewCondition\n"
                    "pick CondWin.LEFT_FIELD 0\npress CondWin.GT\npress CondWin.RightVariable\npick CondWin.RIGHT_FIELD 0\n"
                    "press CondWin.OK\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    // The window opens on the host's transaction fields; the right side is the host's work variable.
    EXPECT_EQ(Query("SELECT f.name, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                    " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                    " AND n.rule_id = 'R010' AND n.list = 'C' AND n.seq = 2 AND f.name IN ('LEFT_FIELD', 'LEFT_FIELD_TYPE',"
                    " 'CONDITION_CODE', 'RIGHT_FIELD', 'RIGHT_FIELD_TYPE') ORDER BY 1"),
              (std::vector<std::string>{"CONDITION_CODE|GT", "LEFT_FIELD|TOTAL", "LEFT_FIELD_TYPE|H", "RIGHT_FIELD|INVOICE_TOTAL",
                                        "RIGHT_FIELD_TYPE|W"}));
}

TEST_F(RulepadProcess, ConditionsAreCopiedPastedAndCutFromThePopUpMenu) {
    // Copy the condition, paste it after itself, join the two by AND; Apply.
    std::string copyPaste = "node RulesDefWin.Tree \"Entry rule 4\"\nselect RulesDefWin.ConditionList 1 1\n"
                            "popup 3\nrclick RulesDefWin.ConditionList 1 1\npopup 5\nrclick RulesDefWin.ConditionList 1 1\n"
                            "select RulesDefWin.ConditionList 1 1\npress RulesDefWin.AndOr\npress RulesDefWin.RuleApply\n";
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n" + copyPaste +
        "press RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(Query(ConditionNodesSql("R004")), (std::vector<std::string>{"1|2|GE", "2|1|GE"}));

    // Cutting the first of them leaves the second, which becomes the first condition (OR); with a
    // single row left And/Or cannot be pressed.
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 5\"\nselect RulesDefWin.ConditionList 1 1\n"
                    "popup 3\nrclick RulesDefWin.ConditionList 1 1\npopup 4\nrclick RulesDefWin.ConditionList 1 1\n"
                    "select RulesDefWin.ConditionList 1 1\npress RulesDefWin.AndOr\n"
                    "select RulesDefWin.ConditionList 1 1\npopup 2\nrclick RulesDefWin.ConditionList 1 1\n"
                    "press RulesDefWin.AndOr\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(Query(ConditionNodesSql("R005")), (std::vector<std::string>{"1|2|GE"}));
    bool refused = false;
    for (const std::string& line : journal_) refused |= line.rfind("error", 0) == 0 && line.find("AndOr") != std::string::npos;
    EXPECT_TRUE(refused);
}

TEST_F(RulepadProcess, ActionListShowsTheActionsAndPastesACopy) {
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 11\"\ndump RulesDefWin\nselect RulesDefWin.ActionList 1 1\n"
                    "popup 3\nrclick RulesDefWin.ActionList 1 1\npopup 5\nrclick RulesDefWin.ActionList 1 1\n"
                    "draw RulesDefWin.ActionList\n"
                    "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    bool shown = false;
    for (const std::string& line : journal_)
        shown |= line.find("RulesDefWin.") != std::string::npos && line.find("ActionList") != std::string::npos &&
                 line.find("Route") != std::string::npos && line.find("DEMO") != std::string::npos;
    EXPECT_TRUE(shown);
    // The headers come from the columns' specifications; the pasted copy is drawn like the
    // original: the kind in full, the destination fitted to its cell.
    EXPECT_TRUE(Journaled("draw RulesDefWin.ActionList row 0: \"Action\" | \"Destination\""));
    for (int row : {1, 2})
        EXPECT_TRUE(Journaled("draw RulesDefWin.ActionList row " + std::to_string(row) + ": \"Route\" | \" DEMO\""))
            << row;
    EXPECT_EQ(Query("SELECT n.seq, n.node_type, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                    " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                    " AND n.rule_id = 'R011' AND n.list = 'A' AND f.name = 'WORK_DEST_ID' ORDER BY 1"),
              (std::vector<std::string>{"1|4|DEMO", "2|4|DEMO"}));
}

// One field of each action node of a rule on the host, by sequence.
std::string ActionField(const char* rule, const char* field) {
    return "SELECT n.seq, n.node_type, COALESCE(f.value, '') FROM wf_rule_nodes n LEFT JOIN wf_rule_node_fields f"
            " ON f.process_id = n.process_id AND f.stage_id = n.stage_id AND f.rule_id = n.rule_id AND f.list = n.list"
            " AND f.seq = n.seq AND f.name = '" + std::string(field) + "' WHERE n.process_id = 'INVOICE'"
            " AND n.stage_id = 'ENTRY' AND n.rule_id = '" + rule + "' AND n.list = 'A' ORDER BY n.seq";
}

TEST_F(RulepadProcess, LongTextIsSavedAsATemplateOfItsFirst555Characters) {
    // The route becomes a notification; its 600-character text is saved as a template, which
    // keeps the first 555 characters and says so; the action then refers to the new template.
    std::string text;
    for (int i = 0; text.size() < 600; ++i) text += "Line " + std::to_string(i % 10) + " of the notice. ";
    text.resize(600);
    Run(SignOn(2) + kOpenRule4Actions + "click RulesDefWin.ActionList 1 1\npick RulesDefWin.RULE_ACTION 0\n"
        "type RulesDefWin.MESSAGE_SUBJECT \"Long notice\"\ntype RulesDefWin.MESSAGE_TEXT \"" + text + "\"\n"
        "press RulesDefWin.SaveTextTemplate\ndump Win1\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  Win1.STATUSBAR.Message1 TextEdit \"The text was longer than 555 characters: the template keeps "
                          "its first 555.\" readonly"));
    EXPECT_EQ(Query("SELECT w.value FROM workflow_rows w JOIN workflow_rows i USING (data_code, key1, key2, row_no)"
                    " WHERE w.data_code = '13 WMSG' AND w.field_name = 'MESSAGE_STRING' AND i.field_name = 'MESSAGE_ID'"
                    " AND i.value = '00000003'"),
              (std::vector<std::string>{text.substr(0, 554)}));   // its trailing blank dropped
    EXPECT_EQ(Query(ActionField("R004", "MESSAGE_TEXT_IND")), (std::vector<std::string>{"1|4|V"}));
    EXPECT_EQ(Query(ActionField("R004", "MESSAGE_TEXT_ID")), (std::vector<std::string>{"1|4|00000003"}));
    EXPECT_EQ(Query(ActionField("R004", "RULE_ACTION")), (std::vector<std::string>{"1|4|1"}));
    // The typed subject is stored as typed text and is the action's initial message.
    EXPECT_EQ(Query(ActionField("R004", "MESSAGE_SUBJECT_IND")), (std::vector<std::string>{"1|4|T"}));
    EXPECT_EQ(Query(ActionField("R004", "INITIAL_MESSAGE_STRING")), (std::vector<std::string>{"1|4|Long notice"}));
}

TEST_F(RulepadProcess, FurtherDestinationsGoBeforeTheNextAction) {
    // Two actions (the first copied after itself); the first takes a second worker, whose node
    // goes between the two action nodes.
    Run(SignOn(2) + kOpenRule4Actions + "select RulesDefWin.ActionList 1 1\npopup 3\nrclick RulesDefWin.ActionList 1 1\n"
        "popup 5\nrclick RulesDefWin.ActionList 1 1\npress RulesDefWin.RuleApply\nclick RulesDefWin.ActionList 1 1\n"
        "press RulesDefWin.WORK_DEST_ID_IBUT\nclick DestinationWin.Workers 2 4\npress DestinationWin.Add\n"
        "press DestinationWin.OK\ndump RulesDefWin\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.WORK_DEST_ID TextEdit "
                          "\"DEMO; CLERK; \" readonly"));
    EXPECT_EQ(Query(ActionNodesSql("R004")), (std::vector<std::string>{"1|4|DEMO|WRKR|V", "2|5|CLERK|WRKR|V", "3|4|DEMO|WRKR|V"}));
}

TEST_F(RulepadProcess, GoToStageTakesItsStageFromTheStageWindow) {
    Run(SignOn(2) + kOpenRule4Actions + "click RulesDefWin.ActionList 1 1\npick RulesDefWin.RULE_ACTION 4\n"
        "press RulesDefWin.WORK_DEST_ID_IBUT\ndump StageWin\ntype StageWin.Id \"PAYOUT\"\npress StageWin.OK\n"
        "dump RulesDefWin\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("modal StageWin -> 1")) << "the stage window was not run";
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.WORK_DEST_ID TextEdit \"PAYOUT; \" readonly"));
    EXPECT_EQ(Query(ActionField("R004", "RULE_ACTION")), (std::vector<std::string>{"1|4|5"}));
    EXPECT_EQ(Query(ActionField("R004", "NEW_STAGE_ID")), (std::vector<std::string>{"1|4|PAYOUT"}));
}

TEST_F(RulepadProcess, DeleteActionCutsTheActionAfterWorkInTheConditionList) {
    // The condition list was used last; Delete on the action page still cuts the action, and the
    // rule left without actions cannot be applied.
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 4\"\nclick RulesDefWin.ConditionList 1 1\npage RulesDefWin.RuleBook 2\n"
                    "press RulesDefWin.DeleteAction\ndump RulesDefWin\npress RulesDefWin.RuleApply\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Conditions.ConditionList CLBox 1x4 cur=1,1 [AMOUNT|>=|400|]"));
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionList CLBox 0x2 cur=1,1"));
    EXPECT_TRUE(Journaled("alert info \"You must define one or more actions for the current rule.\" -> ok (default)"));
}

TEST_F(RulepadProcess, AfterApplyThePageShowsTheSelectedAction) {
    // A new second action (Delete Routings) stays selected after Apply; the page shows it, not the first.
    Run(SignOn(2) + kOpenRule4Actions + "press RulesDefWin.NewAction\npick RulesDefWin.RULE_ACTION 3\n"
        "press RulesDefWin.RuleApply\ndump RulesDefWin\n");
    ASSERT_EQ(status_, 0);
    bool shown = false;
    for (const std::string& line : journal_)
        shown |= line.find("ActionPage.RULE_ACTION ") != std::string::npos && line.find("Delete Routings") != std::string::npos;
    EXPECT_TRUE(shown);
}

TEST_F(RulepadProcess, OptionsChooseTheApplicationAndAreWrittenToTheIniFile) {
    WriteIni(S_OnInit(ReadIni(), "[HR]", false));   // Personnel stays off at start
    Run(SignOn(1) + "press Win1.WDOPTIONS\npick WFSetupOptions.Application 1\npress WFSetupOptions.OK\n"
                    "press Win1.WRULE_SETUP\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("modal WFSetupOptions -> 1"));
    EXPECT_TRUE(Journaled("alert info \"Application \\\"HR\\\" is not connected or is invalid. Choose \\\"File:Workflow "
                          "Designer Options\\\" to specify another application.\" -> ok (default)"));
    std::string after = ReadIni();
    EXPECT_NE(after.find("[WF DESIGNER]"), std::string::npos) << after;
    EXPECT_NE(after.find("DefaultApplication = HR"), std::string::npos) << after;
    EXPECT_NE(after.find("LeafOption = N"), std::string::npos) << after;
}

}  // namespace

TEST_F(RulepadProcess, AListColumnWithoutASpecificationClosesTheRulesWindow) {
    // A resource library in the working directory whose condition list names three
    // specifications for its four columns: the window says so and does not open.
    std::string rc;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/rulepad/res/RLDEF.rc", rc));
    const std::string join = ", RLDEF.CondJoinCol";
    size_t at = rc.find(join);
    ASSERT_NE(at, std::string::npos);
    rc.erase(at, join.size());
    std::string source = os::JoinPath(dir_, "RLDEF.rc");
    os::WriteWholeFile(source, rc);
    ASSERT_EQ(os::StartProcess({std::string(HL_BINARY_DIR) + "/bin/panelcc", source, "-o", os::JoinPath(dir_, "RLDEF.DAT")},
                               true, dir_),
              0);
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ndump RulesDefWin\n");
    EXPECT_TRUE(Journaled("alert info \"A ColSp resource must be defined for each column of the suspense file list box "
                          "before it can be opened\" -> ok (default)"));
    EXPECT_TRUE(Journaled("error no object RulesDefWin for: dump RulesDefWin"));
}

// --help prints the usage and starts nothing (no sign-on panel, no journal).
TEST_F(RulepadProcess, HelpPrintsTheUsageAndStartsNothing) {
    std::string out = os::JoinPath(dir_, "help.txt");
    std::string command = kProgram + " --help > " + out;
    setenv("HL_KIT_JOURNAL", os::JoinPath(dir_, "help-journal.txt").c_str(), 1);
    int status = std::system(command.c_str());
    unsetenv("HL_KIT_JOURNAL");
    EXPECT_EQ(status, 0);
    std::string text;
    ASSERT_TRUE(os::ReadWholeFile(out, text));
    EXPECT_EQ(text.rfind("usage: rulepad", 0), 0u) << text;
    EXPECT_NE(text.find("HL_PATH"), std::string::npos) << text;
    EXPECT_FALSE(std::filesystem::exists(os::JoinPath(dir_, "help-journal.txt")));
}

// The rules window of Financials' invoice workflow, after the sign-on.
std::string OpenInvoices() {
    return SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n";
}

// Gives the rule on the page a condition (AMOUNT IS POSITIVE) and an action (Delete Routings), and applies.
const std::string kCompleteNewRule =
    "press RulesDefWin.NewCondition\npress CondWin.LeftWork\npick CondWin.LEFT_FIELD 0\npress CondWin.IS\n"
    "pick CondWin.RIGHT_FIELD 0\npress CondWin.OK\npage RulesDefWin.RuleBook 2\npress RulesDefWin.NewAction\n"
    "pick RulesDefWin.RULE_ACTION 3\npress RulesDefWin.RuleApply\n";

// The fields of a rule's stored action (list 'A') as "seq|name|value".
std::string ActionFieldsSql(const char* rule, const char* names) {
    return std::string("SELECT n.seq, f.name, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                       " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                       " AND n.rule_id = '") + rule + "' AND n.list = 'A' AND f.name IN (" + names + ") ORDER BY 1, 2";
}

TEST_F(RulepadProcess, CancelKeepsTheEditsAndNoKeepsAStoredAction) {
    // Cancel on the rule page's question keeps the typed name and the selection (a later Yes applies
    // it); Cancel on the action list's question keeps the edited priority; No throws the edit away
    // but keeps the stored action.
    Run(OpenInvoices() +
        "click RulesDefWin.Tree \"Entry rule 8\"\ntype RulesDefWin.RULE_NAME \"Entry rule eight\"\n"
        "click RulesDefWin.Tree \"Entry rule 9\"\nanswer cancel\ndump RulesDefWin\n"
        "click RulesDefWin.Tree \"Approval\"\nanswer yes\n"
        "click RulesDefWin.Tree \"Entry rule 2\"\npage RulesDefWin.RuleBook 2\nclick RulesDefWin.ActionList 1 1\n"
        "pick RulesDefWin.ROUTING_PRIORITY 2\nclick RulesDefWin.ActionList 1 1\nanswer cancel\ndump RulesDefWin\n"
        "click RulesDefWin.ActionList 1 1\nanswer no\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("dump RulesDefWin \"Rules Definition - Entry rule 8 - FINV - INV\""));
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.General.RuleDetail.RULE_NAME TextEdit \"Entry rule eight\""));
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.ROUTING_PRIORITY ChoiceBox sel=2 \"3\""));
    EXPECT_TRUE(Journaled("alert ask \"Do you want to apply the changes you made to this action before proceeding?\\n(Warning: "
                          "Changes to this action will be lost if \\\"No\\\" is selected.)\" -> no"));
    EXPECT_EQ(Query("SELECT rule_id, rule_name FROM wf_rules WHERE process_id = 'INVOICE' AND stage_id = 'ENTRY'"
                    " AND rule_id IN ('R008', 'R009') ORDER BY 1"),
              (std::vector<std::string>{"R008|Entry rule eight", "R009|Entry rule 9"}));
    EXPECT_EQ(Query(ActionFieldsSql("R002", "'RULE_ACTION', 'ROUTING_PRIORITY', 'WORK_DEST_ID'")),
              (std::vector<std::string>{"1|ROUTING_PRIORITY|5", "1|RULE_ACTION|3", "1|WORK_DEST_ID|DEMO"}));
}

TEST_F(RulepadProcess, TypedSubjectAndTextReachTheHostAndComeBack) {
    Run(OpenInvoices() +
        "click RulesDefWin.Tree \"Entry rule 2\"\npage RulesDefWin.RuleBook 2\npress RulesDefWin.NewAction\n"
        "pick RulesDefWin.RULE_ACTION 0\npress RulesDefWin.WORK_DEST_ID_IBUT\nclick DestinationWin.Workers 1 4\n"
        "press DestinationWin.Add\npress DestinationWin.OK\ntype RulesDefWin.MESSAGE_SUBJECT \"Check region\"\n"
        "type RulesDefWin.MESSAGE_TEXT \"Please check the region\"\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    std::vector<std::string> ids = Query(ActionFieldsSql("R002", "'MESSAGE_SUBJECT_ID', 'MESSAGE_TEXT_ID'") + ", 3 LIMIT 2 OFFSET 2");
    ASSERT_EQ(ids.size(), 2u);
    std::string subjectId = ids[0].substr(ids[0].rfind('|') + 1), textId = ids[1].substr(ids[1].rfind('|') + 1);
    EXPECT_EQ(Query("SELECT value FROM workflow_rows WHERE data_code = '20 WAMS' AND row_no = (SELECT row_no FROM"
                    " workflow_rows WHERE data_code = '20 WAMS' AND field_name = 'MESSAGE_ID' AND value = '" + subjectId +
                    "') AND field_name = 'MESSAGE_SUBJECT'"),
              (std::vector<std::string>{"Check region"}));
    EXPECT_EQ(Query("SELECT value FROM workflow_rows WHERE data_code = '20 WAMT' AND row_no = (SELECT row_no FROM"
                    " workflow_rows WHERE data_code = '20 WAMT' AND field_name = 'MESSAGE_ID' AND value = '" + textId +
                    "') AND field_name = 'MESSAGE_TEXT'"),
              (std::vector<std::string>{"Please check the region"}));

    // A new run shows them again; the stored action is numbered, so No keeps it.
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Entry rule 2\"\npage RulesDefWin.RuleBook 2\n"
                         "click RulesDefWin.ActionList 2 1\ndump RulesDefWin\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.MESSAGE_SUBJECT TextEdit \"Check region\""));
    EXPECT_TRUE(Journaled(
        "  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.MESSAGE_TEXT MultiTextEdit \"Please check the region\""));
    // The status lines say in words where the subject and the text come from.
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.SubjectStatus Label \"Subject is normal text.\""));
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.TextStatus Label \"Text is normal text.\""));
}

TEST_F(RulepadProcess, CommonProcessRulesAreSavedAndRetrievedAgain) {
    CopyWorkFields();
    const std::string insert = OpenInvoices() + "click RulesDefWin.Tree \"Common Stage Rules\"\nchoose RulesDefWin 4106\n" +
                               kCompleteNewRule + "press RulesDefWin.Save\n";
    Run(insert);
    ASSERT_EQ(status_, 0);
    Run(insert);
    ASSERT_EQ(status_, 0);
    // The second run shows the stored rule under the common process and adds its own beside it.
    auto trees = Trees();
    ASSERT_FALSE(trees.empty());
    EXPECT_EQ(trees.back()[0], "  Common Process Rules [WfProcessCommonIcon]");
    EXPECT_EQ(trees.back()[1], "    Common Stage Rules [WfStageCommonIcon] 2 rules");
    EXPECT_EQ(Query("SELECT process_id, logical_name FROM wf_processes WHERE process_id NOT IN"
                    " ('INVOICE', 'PAYMENT', 'REFUND', 'HIRING')"),
              (std::vector<std::string>{"********|FIN"}));
    EXPECT_EQ(Query("SELECT process_id, stage_id, rule_name FROM wf_rules WHERE process_id = '********' ORDER BY seq"),
              (std::vector<std::string>{"********|********|Untitled", "********|********|Untitled(1)"}));
}

TEST_F(RulepadProcess, CommonProcessPageTakesNoInput) {
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Common Process Rules\"\ntype RulesDefWin.PROCESS_START_MM \"01\"\n"
                         "press RulesDefWin.PSDetail.Apply\nchoose RulesDefWin 4108\n"
                         "choose RulesDefWin 4109\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("error RulesDefWin.PROCESS_START_MM does not take input"));
    EXPECT_TRUE(Journaled("error RulesDefWin.PSDetail.Apply cannot be pressed (disabled, read-only or hidden)"));
    EXPECT_EQ(Query("SELECT count(*) FROM wf_processes"), (std::vector<std::string>{"4"}));
}

TEST_F(RulepadProcess, StageWindowListsTheProcessStages) {
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Entry rule 8\"\npage RulesDefWin.RuleBook 2\n"
                         "click RulesDefWin.ActionList 1 1\npick RulesDefWin.RULE_ACTION 4\n"
                         "press RulesDefWin.WORK_DEST_ID_IBUT\ndump StageWin\nclick StageWin.Rows 2 1\npress StageWin.OK\n"
                         "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  StageWin.Rows ListBox 3x2 cur=0,0 [ENTRY|Entry] [APPROVE|Approval] [PAYOUT|Payout]"));
    EXPECT_EQ(Query(ActionFieldsSql("R008", "'NEW_STAGE_ID', 'RULE_ACTION'")),
              (std::vector<std::string>{"1|NEW_STAGE_ID|APPROVE", "1|RULE_ACTION|5"}));
}

TEST_F(RulepadProcess, TreeRenamesAndRuleDatesAreStored) {
    Run(OpenInvoices() +
        "label RulesDefWin.Tree \"Payout\" \"Payout renamed\"\nlabel RulesDefWin.Tree \"Common Stage Rules\" \"Other\"\n"
        "label RulesDefWin.Tree \"Entry rule 7\" \"A label that is far longer than thirty characters\"\n"
        "click RulesDefWin.Tree \"Entry rule 9\"\ntype RulesDefWin.RULE_START_MM \"03\"\n"
        "type RulesDefWin.RULE_START_DD \"01\"\ntype RulesDefWin.RULE_START_YY \"2027\"\npress RulesDefWin.RulePeriod\n"
        "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("error the label of \"Common Stage Rules\" cannot be edited"));   // a group node
    EXPECT_EQ(Query("SELECT stage_name FROM wf_stages WHERE process_id = 'INVOICE' AND stage_id = 'PAYOUT'"),
              (std::vector<std::string>{"Payout renamed"}));
    EXPECT_EQ(Query("SELECT rule_id, rule_name, start_mm, start_dd, start_yy, date_flag FROM wf_rules WHERE process_id ="
                    " 'INVOICE' AND stage_id = 'ENTRY' AND rule_id IN ('R007', 'R009') ORDER BY 1"),
              (std::vector<std::string>{"R007|A label that is far longer tha||||W", "R009|Entry rule 9|03|01|2027|P"}));

    // The dates come back with the rule.
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Entry rule 9\"\ndump RulesDefWin\n");
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.General.RuleDetail.RuleDates.RuleStart.RULE_START_YY TextEdit \"2027\""));
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.General.RuleDetail.RuleDates.RULE_DATE_FLAG.RulePeriod RadioButton on \"Period\""));
}

TEST_F(RulepadProcess, ConditionWindowKeepsItsSidesConsistent) {
    std::string fields;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/rulepad/FINV.FLD", fields));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "FINV.FLD"), fields));
    // A list of {NORTH, 5} under REGION keeps only 5 when the left side turns numeric (AMOUNT); ">"
    // then drops the list, and OK refuses the condition without a right side.
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Entry rule 8\"\npress RulesDefWin.NewCondition\npress CondWin.LeftWork\n"
                         "pick CondWin.LEFT_FIELD 1\npress CondWin.IS\npress CondWin.RightConstant\npick CondWin.RIGHT_FIELD 8\n"
                         "type CLISTWIN.Entry \"NORTH\"\npress CLISTWIN.Add\ntype CLISTWIN.Entry \"5\"\npress CLISTWIN.Add\n"
                         "press CLISTWIN.OK\npress CondWin.LeftWork\npick CondWin.LEFT_FIELD 0\ndump CondWin\n"
                         "press CondWin.GT\npress CondWin.OK\ndump CondWin\npress CondWin.Cancel\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  CondWin.ListPanel.CondList ListBox 1x3 cur=0,0 [AMOUNT|In List|{ 5 }]"));
    EXPECT_TRUE(Journaled("  CondWin.StatusAreaTEd TextEdit \"Invalid condition: The condition must have a left side, operand "
                          "and right side.\" readonly"));
    EXPECT_EQ(Query(ConditionNodesSql("R008")), (std::vector<std::string>{"1|2|GE"}));
}

TEST_F(RulepadProcess, LeavingTheDesignerAsksAboutUnsavedRules) {
    // Help > About and the Connections menu work from the main window.
    Run(SignOn(2) + "choose Win1 65507\npress Win1.OK\nchoose Win1 65458\n");
    EXPECT_TRUE(Journaled("open Win1 \"About HALCYON Workflow Designer\""));
    EXPECT_TRUE(Journaled("gatein panel GATEIN_SECTION_SIGNON for Personnel"));
    // Closing the designer with an unsaved process asks; Cancel keeps it open, OK leaves and writes
    // the listing options.
    Run(OpenInvoices() + "choose RulesDefWin 4104\nchoose RulesDefWin 4102\nclose Win1\nanswer yes\nanswer cancel\n"
                         "dump RulesDefWin\nclose Win1\nanswer yes\nanswer ok\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("alert warning \"Workflow Rules: Changes made to the rules will be lost!\" -> cancel"));
    EXPECT_TRUE(Journaled("dump RulesDefWin \"Rules Definition - Untitled - FINV - INV*\""));
    EXPECT_TRUE(Journaled("close RulesDefWin \"Rules Definition - Untitled - FINV - INV*\""));
    EXPECT_NE(ReadIni().find("ShowCommonStage = N"), std::string::npos) << ReadIni();
    EXPECT_EQ(Query("SELECT count(*) FROM wf_processes"), (std::vector<std::string>{"4"}));
}

TEST_F(RulepadProcess, SetupLeavesOpenTheTablesAndTheLeafOptionReusesTheWindow) {
    Run(SignOn(2) + "press Win1.STAB\npress Win1.WDOPTIONS\npress WFSetupOptions.LeafOption\n"
                    "press WFSetupOptions.OK\npress Win1.STAB\npress Win1.WGWK\n");
    ASSERT_EQ(status_, 0);
    // The first Workers window is reused by the second press; Workgroups follows from it.
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "open Win1 \"Workers\""), 1);
    EXPECT_TRUE(Journaled("open Win1 \"Workgroups\""));
    EXPECT_NE(ReadIni().find("LeafOption = Y"), std::string::npos) << ReadIni();
}

namespace {

// A new rule stays pending until applied: saving asks, Apply's checks refuse it while it has no
// condition or action, and No drops it. No empty rule reaches the host.
TEST_F(RulepadProcess, InsertedRuleIsPendingUntilAppliedAndNeverStoredEmpty) {
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Approval\"\nchoose RulesDefWin 4106\npress RulesDefWin.Save\nanswer yes\n"
                         "click RulesDefWin.Tree \"Entry rule 2\"\nanswer no\n");
    ASSERT_EQ(status_, 0);
    const std::string question = "alert ask \"Do you want to apply the changes you made to this Rule?\\n(Warning: This new "
                                 "Rule will be DELETED if \\\"No\\\" is selected.)\" -> ";
    EXPECT_TRUE(Journaled(question + "yes")) << question;
    EXPECT_TRUE(Journaled("alert info \"You must define one or more conditions for the current rule.\\nOnly the default rule "
                          "has no conditions.\" -> ok (default)"));
    EXPECT_TRUE(Journaled(question + "no"));
    EXPECT_EQ(Query("SELECT count(*) FROM wf_rules WHERE rule_name LIKE 'Untitled%'"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Query("SELECT count(*) FROM wf_rules r WHERE NOT EXISTS (SELECT 1 FROM wf_rule_nodes n WHERE n.process_id ="
                    " r.process_id AND n.stage_id = r.stage_id AND n.rule_id = r.rule_id AND n.list = 'A')"),
              (std::vector<std::string>{"0"}));
}

// Renaming a node in the tree settles the page's unapplied edits first: Cancel keeps the edit and
// the old label, Yes applies the edit and renames.
TEST_F(RulepadProcess, TreeRenameAsksAboutUnappliedPageEdits) {
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Entry rule 8\"\npress RulesDefWin.ENABLED_FLAG\n"
                         "label RulesDefWin.Tree \"Payout\" \"Payout renamed\"\nanswer cancel\n"
                         "label RulesDefWin.Tree \"Entry rule 8\" \"Entry rule 8b\"\nanswer yes\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("error the label of \"Payout\" cannot be edited"));
    EXPECT_EQ(Query("SELECT stage_name FROM wf_stages WHERE process_id = 'INVOICE' AND stage_id = 'PAYOUT'"),
              (std::vector<std::string>{"Payout"}));
    EXPECT_EQ(Query("SELECT rule_name, enabled_flag FROM wf_rules WHERE process_id = 'INVOICE' AND stage_id = 'ENTRY' AND rule_id = 'R008'"),
              (std::vector<std::string>{"Entry rule 8b|N"}));
}

// Closing the window, or leaving the designer, with an unapplied edit on the page asks first:
// Cancel keeps the window and the edit, Yes applies it (and the tree's question follows).
TEST_F(RulepadProcess, ClosingOrQuittingAsksAboutUnappliedPageEdits) {
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Entry rule 8\"\ntype RulesDefWin.RULE_NAME \"Entry rule eight\"\n"
                         "close RulesDefWin\nanswer cancel\ndump RulesDefWin\nclose Win1\nanswer yes\nanswer yes\n"
                         "answer cancel\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(),
                         "alert ask \"Do you want to apply the changes you made to this Rule?\\n(Warning: Changes to "
                         "Rule will be lost if \\\"No\\\" is selected.)\" -> cancel"),
              1);
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.General.RuleDetail.RULE_NAME TextEdit \"Entry rule eight\""));
    EXPECT_TRUE(Journaled("alert warning \"Workflow Rules: Changes made to the rules will be lost!\" -> cancel"));
    EXPECT_EQ(Query("SELECT rule_name FROM wf_rules WHERE process_id = 'INVOICE' AND stage_id = 'ENTRY' AND rule_id = 'R008'"),
              (std::vector<std::string>{"Entry rule eight"}));
}

// With a Rules Definition window open its menu bar still offers File (Connections, Exit) and Help,
// and Help > Contents opens the designer's help shipped with the demo.
TEST_F(RulepadProcess, RulesWindowMenuOffersFileAndHelp) {
    std::string help;
    ASSERT_TRUE(os::ReadWholeFile(kDemo + "/WFHELP.HLP", help)) << "the demo ships no designer help";
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "WFHELP.HLP"), help));
    Run(OpenInvoices() + "choose RulesDefWin 65504\nchoose RulesDefWin 65507\npress Win1.OK\nchoose RulesDefWin 65458\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("open Win1 \"About HALCYON Workflow Designer\""));
    EXPECT_TRUE(Journaled("gatein panel GATEIN_SECTION_SIGNON for Personnel"));
    auto clean = [this] {
        for (const std::string& line : journal_) {
            EXPECT_EQ(line.find("Cannot locate help file"), std::string::npos) << line;
            EXPECT_EQ(line.find("no enabled menu item"), std::string::npos) << line;
        }
    };
    clean();
    // File > Exit leaves the designer from the Rules Definition window.
    Run(OpenInvoices() + "choose RulesDefWin 65407\ndump Win1\n");
    ASSERT_EQ(status_, 0);
    clean();
    EXPECT_TRUE(std::any_of(journal_.begin(), journal_.end(),
                            [](const std::string& line) { return line.rfind("close Win1 ", 0) == 0; }));
}

// The designer starts with its toolbar (no alert stands before the main window), and the toolbar's
// buttons follow the Rules Definition window: Insert Rule is offered once a stage is selected and
// inserts there, as the menu does.
TEST_F(RulepadProcess, ToolbarShowsAtStartAndFollowsTheRulesWindow) {
    Run(OpenInvoices() + "dump Win1\nclick RulesDefWin.Tree \"Approval\"\ntoolbar Win1.Panel.#1 5\ndump Win1\n");
    ASSERT_EQ(status_, 0);
    std::vector<std::string> bars;
    for (const std::string& line : journal_) {
        EXPECT_EQ(line.find("toolbar file"), std::string::npos) << line;
        EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
        if (line.find(" HlTbr ") != std::string::npos) bars.push_back(line);
    }
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NE(bars[0].find("|Insert Rule (disabled)|"), std::string::npos) << bars[0];   // the common process
    EXPECT_NE(bars[1].find("|Insert Rule|"), std::string::npos) << bars[1];
    EXPECT_TRUE(Journaled("dump Win1 \"HALCYON Workflow Designer - DEMO\""));
    EXPECT_TRUE(std::any_of(journal_.begin(), journal_.end(), [](const std::string& line) {
        return line.find("RulesDefWin CWin \"Rules Definition - Untitled - FINV - INV*\"") != std::string::npos;
    }));
}

// The Applications menu lists the connected applications on the main window's menu bar and on the
// Rules Definition window's: Financials opens its rules window, Personnel (not connected) says so.
TEST_F(RulepadProcess, ApplicationsMenuOpensTheRulesWindow) {
    WriteIni(S_OnInit(ReadIni(), "[HR]", false));
    Run(SignOn(1) + "choose Win1 4096 3\ndump Win1\nchoose Win1 4096 2\nchoose RulesDefWin 4096 3\nclose RulesDefWin\n"
                    "choose Win1 4096 2\n");
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "open RulesDefWin \"Rules Definition - Common Process Rules\""), 2);
    EXPECT_EQ(std::count_if(journal_.begin(), journal_.end(),
                            [](const std::string& line) { return line.find("Message1 TextEdit \"Application is not connected\"") != std::string::npos; }),
              1);
    for (const std::string& line : journal_) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
}

// Drawn as a person sees them, the pages and windows of the designer have every field labelled and
// nothing cut or outside: the process and stage pages (the stage's without the process's dates), the
// rule's three pages, the destination, condition and date windows.
TEST_F(RulepadProcess, PagesAndWindowsPassTheLayoutCheck) {
    std::string pictures = os::JoinPath(dir_, "pictures");
    ASSERT_TRUE(os::MakeDirectories(pictures));
    setenv("HL_KIT_PICTURES", pictures.c_str(), 1);
    const std::string snap = "snap RulesDefWin " + pictures + "/page.png\n";
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Vendor invoices\"\n" + snap + "click RulesDefWin.Tree \"Approval\"\n" +
        snap + "dump RulesDefWin\nclick RulesDefWin.Tree \"Entry rule 4\"\n" + snap + "page RulesDefWin.RuleBook 1\n" + snap +
        "page RulesDefWin.RuleBook 2\n" + snap + "press RulesDefWin.WORK_DEST_ID_IBUT\npress DestinationWin.Cancel\n"
        "page RulesDefWin.RuleBook 1\npress RulesDefWin.NewCondition\npress CondWin.LeftConstant\npick CondWin.LEFT_FIELD 5\n"
        "press CondWin.GT\npress CondWin.RightConstant\npick CondWin.RIGHT_FIELD 9\npress WDATEWIN.OK\npress CondWin.Cancel\n");
    unsetenv("HL_KIT_PICTURES");
    ASSERT_EQ(status_, 0);
    for (const char* window : {"open DestinationWin ", "open CondWin ", "open WDATEWIN "})
        EXPECT_TRUE(std::any_of(journal_.begin(), journal_.end(), [&](const std::string& line) { return line.rfind(window, 0) == 0; }))
            << window;
    for (const std::string& line : journal_) {
        EXPECT_EQ(line.rfind("layout ", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    }
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.PSPage.PSDetail.Info.OwnerProcess TextEdit \"Vendor invoices\" readonly"));
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.PSPage.PSDetail.Info.Dates Panel \"\" disabled hidden"));
}

// Names are limited in characters: a 26-character name of 32 bytes is kept whole, and a longer
// one is cut to 30 characters, never inside a letter.
TEST_F(RulepadProcess, AccentedNamesAreLimitedInCharacters) {
    const std::string accented = "Größe für Übergänge prüfen";
    const std::string longer = "Ünïcødé€名前Ünïcødé€名前Ünïcødé€名前Ünïc";
    Run(OpenInvoices() + "label RulesDefWin.Tree \"Payout\" \"" + longer + "\"\n"
                         "click RulesDefWin.Tree \"Entry rule 8\"\ntype RulesDefWin.RULE_NAME \"" + accented + "\"\n"
                         "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(Query("SELECT rule_name FROM wf_rules WHERE process_id = 'INVOICE' AND stage_id = 'ENTRY' AND rule_id = 'R008'"),
              (std::vector<std::string>{accented}));
    EXPECT_EQ(Query("SELECT stage_name FROM wf_stages WHERE process_id = 'INVOICE' AND stage_id = 'PAYOUT'"),
              (std::vector<std::string>{"Ünïcødé€名前Ünïcødé€名前Ünïcødé€名前"}));
}

// Dates typed into the date window are the ones checked and stored: 02/29/1900 is refused, 02/29/2000 kept.
TEST_F(RulepadProcess, TypedDatesAreCheckedAndStored) {
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Entry rule 9\"\npress RulesDefWin.NewCondition\npress CondWin.LeftConstant\n"
                         "pick CondWin.LEFT_FIELD 5\npress CondWin.GT\npress CondWin.RightConstant\npick CondWin.RIGHT_FIELD 9\n"
                         "type WDATEWIN.Month \"2\"\ntype WDATEWIN.Day \"29\"\ntype WDATEWIN.Year \"1900\"\npress WDATEWIN.OK\n"
                         "dump WDATEWIN\ntype WDATEWIN.Year \"2000\"\npress WDATEWIN.OK\npress CondWin.OK\n"
                         "press RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("  WDATEWIN.StatusAreaTEd TextEdit \"Invalid Date - Try Again\" readonly"));
    EXPECT_EQ(Query("SELECT f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING (process_id, stage_id, rule_id, list,"
                    " seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY' AND n.rule_id = 'R009' AND n.list = 'C'"
                    " AND n.seq = 2 AND f.name = 'RIGHT_FIELD'"),
              (std::vector<std::string>{"20000229"}));
}


// A person's keys in the value windows: Enter in the typed value's field presses OK, and the date
// window's summary follows each digit typed into the year before the field is left.
TEST_F(RulepadProcess, ValueWindowsFollowAPersonsKeys) {
    std::string year;
    for (const char* key : {"28", "4", "4", "4", "4", "1 2", "1 0", "1 2", "1 7"}) year += std::string("key WDATEWIN.Year ") + key + "\n";
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Entry rule 9\"\npress RulesDefWin.NewCondition\npress CondWin.LeftConstant\n"
                         "pick CondWin.LEFT_FIELD 5\npress CondWin.GT\npress CondWin.RightConstant\npick CondWin.RIGHT_FIELD 6\n"
                         "type WVALWIN.Value \"5000\"\nkey WVALWIN.Value 10\n"
                         "pick CondWin.RIGHT_FIELD 9\nclick WDATEWIN.Year\n" + year + "dump WDATEWIN\npress WDATEWIN.Cancel\n"
                         "press CondWin.Cancel\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("modal WVALWIN -> 1"));
    EXPECT_TRUE(Journaled("  WDATEWIN.DateText TextEdit \"January 1, 2027\" readonly"));
}

}  // namespace

// The rule tree as a person walks it: Up and Down move the selection and show the node's page,
// a press on an expander or a double click opens a node, and a press on the selected label
// starts its rename, typed into the editor and ended with Enter. A process cannot take another
// process's name, on its page or in the tree: the rename is refused and the name stays unique.
TEST_F(RulepadProcess, TheTreeIsWalkedOpenedAndRenamedByKeysAndPresses) {
    Run(OpenInvoices() + "click RulesDefWin.Tree \"Entry\"\nkey RulesDefWin.Tree 22\ndump RulesDefWin\n"
                         "key RulesDefWin.Tree 21\ndump RulesDefWin\n"
                         "click RulesDefWin.Tree \"Entry\" expander\nkey RulesDefWin.Tree 22\ndump RulesDefWin\n"
                         "click RulesDefWin.Tree \"Entry\" expander\ndclick RulesDefWin.Tree \"Approval\"\nkey RulesDefWin.Tree 22\ndump RulesDefWin\n"
                         "hit Win1 109 199\nhit Win1 109 199\nadvance 500\n"   // Approval's label as drawn, again
                         "type RulesDefWin.Tree.#1 \"Approved by two\"\nkey RulesDefWin.Tree.#1 10\npress RulesDefWin.Save\n"
                         "choose RulesDefWin 4104\ntype RulesDefWin.Name \"Vendor invoices\"\npress RulesDefWin.Apply\n"
                         "label RulesDefWin.Tree \"Untitled\" \"Vendor invoices\"\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    EXPECT_TRUE(Journaled("dump RulesDefWin \"Rules Definition - Approval - FINV - INV\""));
    EXPECT_TRUE(Journaled("dump RulesDefWin \"Rules Definition - Entry - FINV - INV\""));
    EXPECT_TRUE(Journaled("dump RulesDefWin \"Rules Definition - Entry rule 1 - FINV - INV\""));
    EXPECT_TRUE(Journaled("dump RulesDefWin \"Rules Definition - Approval rule 1 - FINV - INV\""));
    EXPECT_EQ(Query("SELECT stage_name FROM wf_stages WHERE process_id = 'INVOICE' AND stage_id = 'APPROVE'"),
              (std::vector<std::string>{"Approved by two"}));
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(),
                         "alert info \"Cannot rename process: A process with the\\nname you specified already exists. Specify "
                         "a different name.\" -> ok (default)"),
              2);
    EXPECT_EQ(Query("SELECT count(*) FROM wf_processes WHERE process_name = 'Vendor invoices'"), (std::vector<std::string>{"1"}));
}

// Escape or the close box on an application's sign-on panel cancels that sign-on, as its Cancel
// does: the stored password is never sent in its place, and the application is not connected.
TEST_F(RulepadProcess, EscapeOrTheCloseBoxOnASignOnPanelCancelsIt) {
    Run("type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n"
        "keys GATEIN_SECTION_SIGNON {Escape}\nclose GATEIN_SECTION_SIGNON\n");
    ASSERT_EQ(status_, 0);
    std::string all;
    for (const std::string& line : journal_) all += line + "\n";
    EXPECT_EQ(all.find("OK with the stored values"), std::string::npos) << all;
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "modal GATEIN_SECTION_SIGNON -> 2"), 2) << all;
    for (const char* application : {"Financials", "Personnel"})
        EXPECT_TRUE(Journaled(std::string("gatein sign-on message for ") + application + ": Connection attempt aborted."))
            << application << "\n" << all;
}

// After Insert Process, Insert Stage and Insert Rule the new node has the focus: the person's next
// key goes to the tree, not to the field or the hidden button that had it before.
TEST_F(RulepadProcess, TheNewNodeTakesTheKeysAfterAnInsert) {
    Run(OpenInvoices() + "choose RulesDefWin 4104\nkeys RulesDefWin {Right}\nchoose RulesDefWin 4105\n"
                         "keys RulesDefWin {Right}\nchoose RulesDefWin 4106\nkeys RulesDefWin {Right}\n");
    ASSERT_EQ(status_, 0);
    std::vector<std::string> keys;
    for (const std::string& line : journal_)
        if (line.rfind("> key RulesDefWin", 0) == 0) keys.push_back(line);
    ASSERT_EQ(keys.size(), 3u);
    for (const std::string& key : keys) EXPECT_EQ(key.rfind("> key RulesDefWin.Tree ", 0), 0u) << key;
}

namespace {

// A dot in the settings path, in the documented "." or in a folder's name, leaves the listing
// options and the designer options where the next run finds them; the first write of their
// section logs no failure, and no close says they could not be saved.
TEST_F(RulepadProcess, OptionsSurviveADotInTheSettingsPath) {
    std::filesystem::create_directory_symlink(dir_, os::JoinPath(dir_, "my.site"));
    const std::string dotted = os::JoinPath(dir_, "my.site");
    for (const char* path : {".", dotted.c_str()}) {
        SCOPED_TRACE(path);
        std::string ini = ReadIni();
        if (size_t at = ini.find("[WF DESIGNER]"); at != std::string::npos) WriteIni(ini.substr(0, at));
        os::RemoveFile(os::JoinPath(dir_, "ERROR.LOG"));
        Run(SignOn(2) + "press Win1.WDOPTIONS\npress WFSetupOptions.LeafOption\npress WFSetupOptions.OK\n"
                        "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                        "choose RulesDefWin 4103\nclose Win1\nanswer yes\n", path);
        ASSERT_EQ(status_, 0);
        for (const std::string& line : journal_) EXPECT_EQ(line.find("could not be saved"), std::string::npos) << line;
        EXPECT_NE(ReadIni().find("ShowAgingRule = N"), std::string::npos) << ReadIni();
        EXPECT_EQ(ReadFile("ERROR.LOG").find("ParseSetVarValue"), std::string::npos) << ReadFile("ERROR.LOG");

        os::RemoveFile(os::JoinPath(dir_, "journal.txt"));   // the run's own journal alone
        Run(SignOn(2) + "press Win1.WDOPTIONS\nnote options\ndump WFSetupOptions\nkeys WFSetupOptions {Escape}\n"
                        "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                        "close Win1\nanswer yes\n", path);
        ASSERT_EQ(status_, 0);
        std::string leaf;
        for (const std::string& line : journal_) {
            if (line.find(".LeafOption CheckButton") != std::string::npos) leaf = line;
            EXPECT_EQ(line.find("could not be saved"), std::string::npos) << line;
        }
        EXPECT_NE(leaf.find("CheckButton on"), std::string::npos) << leaf;
        auto trees = Trees();
        ASSERT_FALSE(trees.empty());
        for (const std::string& node : trees[0]) EXPECT_EQ(node.find("Aging Rules"), std::string::npos) << node;
    }
}

// A process name the host's 30-byte request cannot hold is refused with a word and retrieves
// nothing, never another process; a pasted copy of a 30-character name is cut between graphemes.
TEST_F(RulepadProcess, ALongProcessNameIsToldAndAPastedCopyKeepsWholeGraphemes) {
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.ProcessName \"\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC\u20AC"
                    "\u20AC\u20AC\u20AC\"\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\nclose Win1\nanswer yes\n");
    ASSERT_EQ(status_, 0);
    bool told = false;
    for (const std::string& line : journal_) told |= line.find("The process name is too long to retrieve by") != std::string::npos;
    EXPECT_TRUE(told);
    for (const auto& tree : Trees())
        for (const std::string& node : tree) EXPECT_EQ(node.find("Vendor invoices"), std::string::npos) << node;

    const std::string flag = std::string(28, 'y') + "\U0001F1EB\U0001F1F7";
    const std::string accent = std::string(28, 'w') + "e\u0301";
    rlx::CloseHostDb();
    rlx::SetHostDatabasePath(db_);
    rlx::RunHostScript("UPDATE wf_rules SET rule_name = '" + flag + "' WHERE rule_name = 'Entry rule 4';"
                       "UPDATE wf_rules SET rule_name = '" + accent + "' WHERE rule_name = 'Entry rule 6';");
    rlx::CloseHostDb();
    Run(OpenInvoices() + "node RulesDefWin.Tree \"" + flag + "\"\nchoose RulesDefWin 4108\nchoose RulesDefWin 4109\n"
                         "node RulesDefWin.Tree \"" + accent + "\"\nchoose RulesDefWin 4108\nchoose RulesDefWin 4109\n"
                         "press RulesDefWin.Save\nclose Win1\nanswer yes\n");
    ASSERT_EQ(status_, 0);
    EXPECT_EQ(Query("SELECT count(*) FROM wf_rules WHERE rule_name = '" + std::string(28, 'y') + "'"),
              (std::vector<std::string>{"1"}));
    EXPECT_EQ(Query("SELECT count(*) FROM wf_rules WHERE rule_name = '" + std::string(28, 'w') + "'"),
              (std::vector<std::string>{"1"}));
}

}  // namespace

namespace {

// Down to the last condition disables And/Or as a click there does: the last condition joins nothing.
TEST_F(RulepadProcess, AndOrFollowsTheConditionReachedByKeys) {
    CopyWorkFields();
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 4\"\npress RulesDefWin.NewCondition\n"
                    "press CondWin.LeftWork\npick CondWin.LEFT_FIELD 0\npress CondWin.IS\npick CondWin.RIGHT_FIELD 0\npress CondWin.OK\n"
                    "select RulesDefWin.ConditionList 1 1\nnote first\ndump RulesDefWin\nkeys RulesDefWin {Down}\nnote last\n"
                    "dump RulesDefWin\nnote end\n");
    ASSERT_EQ(status_, 0);
    auto andOr = [&](const std::string& step) {
        bool in = false;
        for (const std::string& line : journal_) {
            if (line.rfind("note ", 0) == 0) in = line == "note " + step;
            if (in && line.find(".AndOr Button") != std::string::npos) return line;
        }
        return std::string("(none)");
    };
    EXPECT_EQ(andOr("first").find("disabled"), std::string::npos) << andOr("first");
    EXPECT_NE(andOr("last").find("disabled"), std::string::npos) << andOr("last");
}

}  // namespace
// The condition windows from the keyboard: after the Condition window closes, the first Tab goes
// on from New, the button that opened it (it is not spent bringing the focus back); in the List of
// values window Enter adds the typed value and the window stays for the next one.
TEST_F(RulepadProcess, TheKeysGoOnFromTheOpenerAndEnterAddsEachValueOfAList) {
    std::string fields;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/rulepad/FINV.FLD", fields));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "FINV.FLD"), fields));
    Run(SignOn(2) + "press Win1.WRULE_SETUP\ntype RulesDefWin.WorkType \"INV\"\nenter RulesDefWin.WorkType\n"
                    "node RulesDefWin.Tree \"Entry rule 8\"\npress RulesDefWin.NewCondition\nkeys CondWin {Escape}\n"
                    "keys RulesDefWin {Tab}\nkeys RulesDefWin {Tab}\n"
                    "press RulesDefWin.NewCondition\npress CondWin.LeftWork\npick CondWin.LEFT_FIELD 1\npress CondWin.NT\n"
                    "press CondWin.RightConstant\npick CondWin.RIGHT_FIELD 8\nkeys CLISTWIN NORTH {Enter} SOUTH {Enter}\n"
                    "press CLISTWIN.OK\npress CondWin.OK\npress RulesDefWin.RuleApply\npress RulesDefWin.Save\n");
    ASSERT_EQ(status_, 0);
    std::vector<std::string> tabs;
    for (const std::string& line : journal_)
        if (line.rfind("> key RulesDefWin.", 0) == 0 && line.find(" 7") != std::string::npos) tabs.push_back(line);
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_EQ(tabs[0], "> key RulesDefWin.NewCondition 7");
    EXPECT_NE(tabs[1], tabs[0]);
    for (const std::string& line : journal_) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    EXPECT_EQ(Query("SELECT n.seq, f.value FROM wf_rule_nodes n JOIN wf_rule_node_fields f USING"
                    " (process_id, stage_id, rule_id, list, seq) WHERE n.process_id = 'INVOICE' AND n.stage_id = 'ENTRY'"
                    " AND n.rule_id = 'R008' AND n.list = 'C' AND f.name = 'LIST_ITEM' ORDER BY 1"),
              (std::vector<std::string>{"3|NORTH", "4|SOUTH"}));
}

// A worker chosen in the Destinations window with the keys (Home, Down) enables Add exactly as a
// click on the row does, and Add adds that worker: a Notify action is finished without a mouse.
TEST_F(RulepadProcess, AWorkerChosenWithTheKeysIsAddedAsAClickedOne) {
    Run(SignOn(2) + kOpenRule4Actions +
        "press RulesDefWin.WORK_DEST_ID_IBUT\nkey DestinationWin.Workers 20\nkey DestinationWin.Workers 22\n"
        "press DestinationWin.Add\npress DestinationWin.OK\ndump RulesDefWin\n");
    ASSERT_EQ(status_, 0);
    for (const std::string& line : journal_) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    EXPECT_TRUE(Journaled("  RulesDefWin.Detail.RulePage.RuleBook.Actions.ActionPage.WORK_DEST_ID TextEdit "
                          "\"DEMO; CLERK; \" readonly"));
}
