// Destinations of actions without a window: codes and their stored fields, entries and the
// destination field's text, the kinds offered, the acceptance checks, and the candidate rows and
// criteria of the destination window's lookups.
#include <gtest/gtest.h>

#include "rulepad/act_model.h"
#include "rulepad/dest_rows.h"

using namespace rulepad;

// Checks the rules behind an action's destinations on plain strings and small records, with no
// host or window. A destination is a value with a numeric code, written "value;code" as an entry
// and kept as a type and an indicator in the stored action. Lookup records become a tree of
// candidate rows, and the row picked there yields the label and code of a new destination. The
// remaining tests cover which action kinds a stage offers and what an action must hold before it
// is accepted.
TEST(ActModelTest, EveryCodeReadsBackFromItsStoredTypeAndIndicator) {
    for (int code = 0; code <= 9; ++code) {
        const DestStorage* s = DestStorageOf(code);
        // ASSERT, since the next line follows the pointer.
        ASSERT_NE(s, nullptr);
        // Passes only if no two codes share the same type and indicator.
        EXPECT_EQ(DestCodeOf(s->type, s->indicator), code) << code;
    }
    // One past the last code: outside the table the answer is a null pointer, which callers must
    // test for.
    EXPECT_EQ(DestStorageOf(10), nullptr);
    EXPECT_STREQ(DestStorageOf(8)->field, "INITIAL_PROCESS_ID");
    EXPECT_STREQ(DestStorageOf(9)->field, "NEW_STAGE_ID");
    // Reading ignores case and trailing blanks; an unknown indicator carries no destination.
    EXPECT_EQ(DestCodeOf("wgrp", "s "), 7);
    EXPECT_EQ(DestCodeOf("DCLM", "X"), -1);
    EXPECT_EQ(DestCodeOf(" ", " "), -1);
}

TEST(ActModelTest, EntriesAndTheFieldTextByKind) {
    // The padding goes before the code is added; otherwise the blanks would end up inside the
    // entry.
    EXPECT_EQ(DestEntry("CLERK   ", 0), "CLERK;0");
    std::string value;
    int code = -1;
    EXPECT_TRUE(SplitDestEntry("MANAGER OF APTEAM;7", &value, &code));
    EXPECT_EQ(value, "MANAGER OF APTEAM");
    EXPECT_EQ(code, 7);
    // A semicolon with no code after it is refused, just like an entry without a semicolon.
    EXPECT_FALSE(SplitDestEntry("CLERK;", &value, &code));
    EXPECT_FALSE(SplitDestEntry("CLERK", &value, &code));

    const std::vector<std::string> entries{"DEMO;0", "APTEAM;1"};
    // Kinds 1 and 3 list the entries without their codes, so DEMO;0 and APTEAM;1 give "DEMO;
    // APTEAM; ". Kind 4 does so only on load, and kind 5 shows the stage from "S1;9" instead. Kind
    // 6 empties the field, whereas kind 0 asks for it to be left as it is, so its empty text must
    // not be written.
    struct Case {
        int kind;
        bool onLoad;
        std::string text;
        bool unchanged;
    } cases[] = {{1, false, "DEMO; APTEAM; ", false}, {3, true, "DEMO; APTEAM; ", false}, {4, false, "", false},
                 {4, true, "DEMO; APTEAM; ", false},  {5, false, "S1; ", false},          {6, false, "", false},
                 {0, false, "", true}};
    for (const Case& c : cases) {
        bool unchanged = false;
        EXPECT_EQ(DestFieldText(c.kind, c.onLoad, entries, "", "S1;9", &unchanged), c.text) << c.kind;
        EXPECT_EQ(unchanged, c.unchanged) << c.kind;
    }
}

TEST(ActModelTest, KindsOfferedByStage) {
    auto codes = [](bool aging, bool common) {
        std::vector<int> out;
        for (const ActionKind& k : OfferedKinds(aging, common)) out.push_back(k.code);
        return out;
    };
    // On an aging stage only kind 1 is left.
    EXPECT_EQ(codes(true, false), (std::vector<int>{1}));
    // The common stage swaps kind 5 for kind 6; the first four stay the same.
    EXPECT_EQ(codes(false, true), (std::vector<int>{1, 2, 3, 4, 6}));
    EXPECT_EQ(codes(false, false), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ActModelTest, PriorityIndicatorAndStoredItemMatch) {
    // Only 9 gives N, with or without blanks around it. Being a number is not enough: 5 gives V,
    // as do a word and an empty value.
    for (auto [value, ind] : {std::pair<const char*, const char*>{"9", "N"}, {" 9 ", "N"}, {"5", "V"}, {"HIGH", "V"}, {"", "V"}})
        EXPECT_EQ(PriorityIndicator(value), ind) << value;
    EXPECT_TRUE(StoredItemMatches("5   ", "5"));
    // An item with nothing stored still matches "1".
    EXPECT_TRUE(StoredItemMatches("", "1"));
    EXPECT_FALSE(StoredItemMatches("3", "5"));
}

TEST(ActModelTest, AcceptanceChecks) {
    // An empty problem means the action is accepted. Kind 4 must have all three fields empty, kind
    // 1 needs all three, kind 2 needs subject and message, and kinds 3 and 5 need just a
    // destination. A destination of blanks counts as missing, and a subject without a message
    // still gets the wording that names both.
    struct Case {
        int kind;
        const char *subject, *text, *dest, *problem;
    } cases[] = {
        {4, "", "", "", ""},
        {4, "", "", "X; ", "You must not specify a subject, message or destination for Delete Routings action."},
        {4, "Hi", "", "", "You must not specify a subject, message or destination for Delete Routings action."},
        {1, "", "", "", "You must specify a destination, subject and message for this action."},
        {2, "Hi", "", "DEMO; ", "You must specify a subject and message for this action."},
        {1, "Hi", "Text", "  ", "You must specify a destination for this action."},
        {3, "", "", "", "You must specify a destination for this action."},
        {3, "", "", "DEMO; ", ""},
        {5, "", "", "S1; ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ActionProblem(c.kind, c.subject, c.text, c.dest), c.problem) << c.kind << c.dest;
}

TEST(DestRowsTest, WorkersGroupByAgencyThenOrganisation) {
    auto rec = [](const char* a, const char* o, const char* id) {
        return DestRecord{{"SEC_SUBORG1", a}, {"SEC_SUBORG2", o}, {"USER_ID", id}, {"LAST_NAME", "L"}, {"FIRST_NAME", "F"}};
    };
    // The 3 is the sub function that WorkerLookup picks for a search by agency and organisation;
    // its rows are grouped. U1 and U2 share agency A, and U4 has neither, so it falls under the
    // "No" headings.
    std::vector<DestCandidateRow> rows = WorkerRows(3, {rec("A", "X", "U1"), rec("A", "Y", "U2"), rec("B", "X", "U3"), rec("", "", "U4")});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text[0], "Agency: A");
    ASSERT_EQ(rows[0].children.size(), 2u);
    EXPECT_EQ(rows[0].children[0].text[0], "  Org: X");
    EXPECT_EQ(rows[0].children[1].text[0], "  Org: Y");
    EXPECT_EQ(rows[1].text[0], "Agency: B");
    ASSERT_EQ(rows[1].children.size(), 1u);
    // Agency, then organisation, then worker: the indent grows with the level and is part of the
    // text.
    EXPECT_EQ(rows[1].children[0].children[0].text[0], "     U3");
    EXPECT_EQ(rows[2].text[0], "No Agency");
    EXPECT_EQ(rows[2].children[0].text[0], "  No Org");
    // Groups start collapsed and cannot be added; only the agencies show at first.
    EXPECT_EQ(rows[0].expand, 1);
    // Column 0 means that the row has no value to add.
    EXPECT_EQ(rows[0].valueCol, 0);
    EXPECT_EQ(ShownRows(rows).size(), 3u);
    rows[0].expand = 2;
    // The three agencies plus the two organisations of A. Those are still collapsed, so their
    // workers do not count.
    EXPECT_EQ(ShownRows(rows).size(), 5u);
    // By last name the id is the value, in column 6.
    DestCandidateRow byName = WorkerRows(5, {{{"USER_ID", "CLERK"}, {"LAST_NAME", "Clerk"}, {"FIRST_NAME", "A"}}})[0];
    // Sub function 5 builds no groups, so the first row is the worker itself.
    EXPECT_EQ(byName.Value(), "CLERK");
}

TEST(DestRowsTest, WorkerAndWorkgroupCriteria) {
    // The second flag chooses the component, STAB when true and UTAB when false. An id of blanks
    // is no criterion.
    DestLookup blank = WorkerLookup(false, true, "", "", "  ", "");
    EXPECT_EQ(blank.component, "STAB");
    EXPECT_FALSE(blank.criteria);
    DestLookup byName = WorkerLookup(false, false, "", "", "", "Smith ");
    EXPECT_EQ(byName.component, "UTAB");
    EXPECT_EQ(byName.subFunction, 5);
    ASSERT_TRUE(byName.criteria);
    // The trailing blank of "Smith " is gone; left in, it would become part of the search value.
    EXPECT_EQ(byName.fields, (std::vector<std::pair<std::string, std::string>>{{"LAST_NAME", "Smith"}}));
    DestLookup org = WorkerLookup(true, true, "A", "X", "", "");
    EXPECT_EQ(org.subFunction, 3);
    EXPECT_EQ(org.fields.size(), 3u);

    // Holds the last filter from call to call, so the caller has to keep it for as long as the
    // lookups go on.
    std::string last;
    EXPECT_TRUE(WorkgroupLookup("APTEAM", &last).criteria);
    EXPECT_EQ(last, "APTEAM");
    EXPECT_FALSE(WorkgroupLookup("APTEAM", &last).criteria);   // the same filter again
    EXPECT_TRUE(WorkgroupLookup("OTHER", &last).criteria);
    // A blank filter never gives criteria, even though it differs from the one before.
    EXPECT_FALSE(WorkgroupLookup("   ", &last).criteria);
}

TEST(DestRowsTest, AddingTakesTheValueAndCodeOfTheRow) {
    std::vector<DestCandidateRow> groups = WorkgroupRows({{{"WORKGROUP_ID", "APTEAM"}, {"WORKER_ID", "DEMO"}}});
    // Both references point into groups, which must stay unchanged while they are used.
    const DestCandidateRow& group = groups[0];
    const DestCandidateRow& worker = group.children[0];
    std::string label, problem;
    int code = -1;
    ASSERT_TRUE(DestAddition(1, &group, group.text[0], false, &label, &code, &problem));
    EXPECT_EQ(label, "APTEAM");
    EXPECT_EQ(code, 1);
    // Asking for the manager puts "MANAGER OF " before the value and raises the code by 6: 1
    // becomes 7 for a workgroup, and 0 becomes 6 for a worker below.
    ASSERT_TRUE(DestAddition(1, &group, group.text[0], true, &label, &code, &problem));
    EXPECT_EQ(label, "MANAGER OF APTEAM");
    EXPECT_EQ(code, 7);
    // The first argument is still 1, yet the code is 0: a worker listed under a workgroup is added
    // as a worker.
    ASSERT_TRUE(DestAddition(1, &worker, worker.text[0], false, &label, &code, &problem));
    EXPECT_EQ(label, "DEMO");
    EXPECT_EQ(code, 0);
    DestCandidateRow candidate = WorkerRows(1, {{{"SEC_USERID", "CLERK"}}})[0];
    ASSERT_TRUE(DestAddition(0, &candidate, candidate.text[0], true, &label, &code, &problem));
    EXPECT_EQ(label, "MANAGER OF CLERK");
    EXPECT_EQ(code, 6);
    // An agency is only a heading, so the addition fails and problem holds the message for the
    // user.
    DestCandidateRow agency = WorkerRows(3, {{{"SEC_SUBORG1", "A"}}})[0];
    EXPECT_FALSE(DestAddition(0, &agency, agency.text[0], false, &label, &code, &problem));
    EXPECT_EQ(problem, "Cannot add selection as a destination.");
    DestCandidateRow field;
    // The type decides, in upper or lower case: WK is a worker and WG a work group. Other types,
    // like N below, give no row.
    EXPECT_TRUE(WorkFieldRow("APPROVER", "wk", &field));
    EXPECT_EQ(field.text[1], "Worker");
    EXPECT_TRUE(WorkFieldRow("TEAM", "WG", &field));
    EXPECT_EQ(field.text[1], "Work Group");
    EXPECT_FALSE(WorkFieldRow("AMOUNT", "N", &field));
}
