// The subject and text of an action against the host emulator: fetched from the host once per
// message and never for a work variable, stored into the action's message nodes, and saved as a
// template (a long text cut to the template's room); the field texts and status pictures.
#include <gtest/gtest.h>

#include "platform/rlx/rlx.h"
#include "rulepad/act_message.h"
#include "rulepad/lookups.h"
#include "rulepad/tests/action_fixture.h"

namespace {

// Runs the message functions on actions that the fixture adds to a rule read from the emulated
// host. What a fetch or a store leaves behind sits in message nodes, which the tests look up with
// WftiGetActionMsg, 8 for the subject and 9 for the text, and compare through Field. A template
// save is checked by reading the host again through a second workflow instance, and the lookup
// pages come from the same host rows. The last test needs no host, as its functions work on plain
// values.
TEST_F(ActionMessageTest, TypedAndTemplateWordsAreAskedOnceAndAWorkVariableNever) {
    HlLstElt* action = AddAction("T", "S0001", "T", "T0001");
    rulepad::MessageFetch fetch;
    // S0001 is the id of the fixture's '20 WAMS' row, so this subject can only come from the host.
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, action, rulepad::kSubjectKind, &fetch), "Invoice to approve");
    EXPECT_TRUE(fetch.asked);
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, action, rulepad::kTextKind, &fetch), "Please approve it.");
    // The host's rows change; the kept message nodes answer without asking again.
    rlx::RunHostScript("UPDATE workflow_rows SET value = 'changed' WHERE field_name IN ('MESSAGE_SUBJECT', 'MESSAGE_TEXT');");
    // A fresh record, because the first one already has asked set; only the two calls below could
    // set this one.
    rulepad::MessageFetch again;
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, action, rulepad::kSubjectKind, &again), "Invoice to approve");
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, action, rulepad::kTextKind, &again), "Please approve it.");
    EXPECT_FALSE(again.asked);
    WFTINODE subject = WftiGetActionMsg(rule_, action, 8, nullptr), text = WftiGetActionMsg(rule_, action, 9, nullptr);
    ASSERT_TRUE(subject && text);
    EXPECT_NE(subject, text);
    // A fetched message leaves its node's status blank, while a stored one is marked 'I', as the
    // next test shows.
    EXPECT_EQ(WftiGetWFNodeStatus(subject), ' ');

    // For source W the id is the variable's own name, so it is returned as the subject with no
    // host row behind it.
    HlLstElt* other = AddAction("W", "INVOICE_TOTAL", "V", "00000001");
    rulepad::MessageFetch variable;
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, other, rulepad::kSubjectKind, &variable), "INVOICE_TOTAL");
    // Checked before the text is fetched: that call uses the same record and does set asked.
    EXPECT_FALSE(variable.asked);
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, other, rulepad::kTextKind, &variable), "Invoice waiting");
    EXPECT_TRUE(variable.asked);

    // No row has the id S9999: the subject comes back empty and the host's words land in status.
    HlLstElt* missing = AddAction("T", "S9999", "", "");
    rulepad::MessageFetch none;
    EXPECT_EQ(rulepad::GetActionMessage(wf_, rule_, missing, rulepad::kSubjectKind, &none), "");
    EXPECT_EQ(none.status, "No data was returned by the host.");
}

TEST_F(ActionMessageTest, StoringATypedSubjectReplacesItsMessageAndARouteDropsTheSources) {
    HlLstElt* action = AddAction("T", "S0001", "T", "T0001");
    // A destination node beside the action. It is never passed to StoreActionMessage, yet the
    // store must carry the subject's source over to it.
    WFTINODE destination = WftiCreateNode(rule_, "WACT", 5, nullptr);
    ASSERT_EQ(WftiInsertNode(WftiGetRuleActions(rule_), nullptr, destination, rule_, nullptr), 0);
    auto* node = static_cast<WFTINODE>(action->data);
    // The line break becomes a blank. The two trailing blanks prove nothing here, since Field
    // strips them anyway.
    rulepad::StoreActionMessage(rule_, action, 8, 1, "T", "", "New subject\nline  ");
    WFTINODE subject = WftiGetActionMsg(rule_, action, 8, nullptr);
    ASSERT_TRUE(subject);
    EXPECT_EQ(WftiGetWFNodeStatus(subject), 'I');
    EXPECT_EQ(Field(subject, "MESSAGE_SUBJECT"), "New subject line");
    EXPECT_EQ(Field(node, "INITIAL_MESSAGE_STRING"), "New subject line");
    EXPECT_EQ(Field(destination, "MESSAGE_SUBJECT_IND"), "T");
    rulepad::StoreActionMessage(rule_, action, 9, 1, "T", "", "Body");
    EXPECT_EQ(Field(node, "INITIAL_MESSAGE_STRING"), "New subject line");   // a text leaves it alone

    // Changing the source of the text from T to V replaces the typed body: the message node now
    // holds the template's id.
    rulepad::StoreActionMessage(rule_, action, 9, 1, "V", "00000001", "Invoice waiting");
    EXPECT_EQ(Field(node, "MESSAGE_TEXT_IND"), "V");
    EXPECT_EQ(Field(WftiGetActionMsg(rule_, action, 9, nullptr), "MESSAGE_ID"), "00000001");

    // With kind 3 the source fields are emptied even though the indicator passed is T, and the
    // text given is not kept.
    for (int type : {8, 9}) rulepad::StoreActionMessage(rule_, action, type, 3, "T", "", "ignored");
    for (const char* field : {"MESSAGE_SUBJECT_IND", "MESSAGE_SUBJECT_ID", "MESSAGE_TEXT_IND", "INITIAL_MESSAGE_STRING"})
        EXPECT_EQ(Field(node, field), "") << field;
    // The subject's node had status 'I' after the typed store above; dropping the sources leaves
    // one with a blank status.
    EXPECT_EQ(WftiGetWFNodeStatus(WftiGetActionMsg(rule_, action, 8, nullptr)), ' ');
}

TEST_F(ActionMessageTest, ALongTextIsSavedAsATemplateOf555CharactersWithTheHostsNewId) {
    std::string text = std::string(300, 'a') + "\n" + std::string(299, 'b');   // 600 characters
    bool cut = false;
    // Plain ASCII, so size() in bytes equals the number of characters.
    EXPECT_EQ(rulepad::TemplateText(text, &cut).size(), 555u);
    EXPECT_TRUE(cut);
    // The room counts characters: 555 of "ä" fit whole, a 556th is cut.
    std::string umlauts;
    // Each letter takes two bytes, so the text is 1110 bytes long and a limit counted in bytes
    // would cut it.
    for (int i = 0; i < 555; ++i) umlauts += "\xC3\xA4";
    EXPECT_EQ(rulepad::TemplateText(umlauts, &cut), umlauts);
    // cut was still true from the call before, so this also shows that TemplateText clears the
    // flag.
    EXPECT_FALSE(cut);
    EXPECT_EQ(rulepad::TemplateText(umlauts + "\xC3\xA4", &cut), umlauts);
    EXPECT_TRUE(cut);
    std::string id;
    // 1 means saved. The host already holds template 00000001 from the fixture, so the new one
    // gets the next number.
    ASSERT_EQ(rulepad::SaveMessageTemplate(session_, "FINV", "INV", text, &id), 1);
    EXPECT_EQ(id, "00000002");
    // Read back from the host: the template list now holds the cut text under the new id.
    WFTIINSTANCE read = WftiCreateInstance(session_, nullptr);
    // Function 13 with sub function 02 is the read of the '13 WMSG' rows in the fixture's function
    // table, so it is set before the data is asked for.
    WftiSetHeaderField(read, "WFTI_SUB_FUNC_CD", "02", nullptr);
    ASSERT_EQ(WftiGetWFData(read, 13, 100, "1", nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(WftiGetNumRecs(read, nullptr), 2);
    char buffer[RLX_MESSAGE_FIELD_SIZE] = "";
    // The 1 picks the second record, counted from zero; the first is the fixture's own template.
    WftiGetMiscField(WftiGetWFInfoStruct(read), "MESSAGE_ID", buffer, 0, 1, 5, nullptr);
    EXPECT_STREQ(buffer, "00000002");
    WftiGetMiscField(WftiGetWFInfoStruct(read), "MESSAGE_STRING", buffer, 0, 1, 5, nullptr);
    // 300 + 1 + 254 = 555: the line break is now a blank and the last 45 letters b are gone.
    EXPECT_EQ(std::string(buffer), std::string(300, 'a') + " " + std::string(254, 'b'));
    // The fixture ends only wf_, so this second instance has to be ended here.
    WftiTerminateInstance(&read);
    // Blanks and line breaks alone count as no text: the result is 0 instead of 1.
    EXPECT_EQ(rulepad::SaveMessageTemplate(session_, "FINV", "INV", " \n ", &id), 0);
}

TEST_F(ActionMessageTest, StagePagesFollowTheProcessAndUnsavedStagesAreOffered) {
    // An empty start key asks for the first page, which holds at most 100 rows.
    rulepad::LookupPage first = rulepad::FetchStagesOrProcesses(wf_, rule_, rulepad::kStageLookup, "");
    ASSERT_EQ(first.rows.size(), 100u);   // the other process's stage is not listed
    EXPECT_EQ(first.rows.front().first, "S001");
    EXPECT_TRUE(first.more);
    // The next page starts after the key given: S100 goes in and S101 comes back, with no row
    // repeated.
    rulepad::LookupPage next = rulepad::FetchStagesOrProcesses(wf_, rule_, rulepad::kStageLookup, first.rows.back().first);
    ASSERT_EQ(next.rows.size(), 1u);
    EXPECT_EQ(next.rows[0].first, "S101");
    EXPECT_FALSE(next.more);

    // A stage made in the designer is offered; the common stage never is.
    WFTINODE process = WftiGetStageParent(WftiGetRuleParent(rule_));
    for (const char* id : {"NEWSTAGE", "********"}) {
        WFTINODE stage = WftiCreatePSNode(process, WFTI_NODE_STAGE);
        WftiSetMiscField(stage, "STAGE_ID", id, 0, 0, WFTI_NODE_STAGE, nullptr);
        WftiSetMiscField(stage, "STAGE_NAME", "New", 0, 0, WFTI_NODE_STAGE, nullptr);
        ASSERT_EQ(WftiInsertStageNode(process, stage, nullptr, nullptr), 0);
    }
    std::vector<rulepad::LookupRow> unsaved = rulepad::UnsavedStagesOrProcesses(rule_, rulepad::kStageLookup);
    // ENTRY was read from the host and is not listed either, so NEWSTAGE stands alone.
    ASSERT_EQ(unsaved.size(), 1u);
    EXPECT_EQ(unsaved[0].first, "NEWSTAGE");

    rulepad::LookupPage variables = rulepad::FetchMessagePage(wf_, 'W', "1");
    ASSERT_EQ(variables.rows.size(), 1u);
    EXPECT_EQ(variables.rows[0].second, "INVOICE_TOTAL");
    rulepad::LookupPage templates = rulepad::FetchMessagePage(wf_, 'T', "1");
    ASSERT_EQ(templates.rows.size(), 1u);
    EXPECT_EQ(templates.rows[0].first, "00000001");
}

TEST(ActionMessageTexts, VariablesAreInsertedAtTheCursorAndPicturesFollowTheSource) {
    // Position 8 is just after "is". The variable gets a blank on both sides and the text's own
    // blank stays, hence two before "now".
    EXPECT_EQ(rulepad::InsertVariableText("Total is now", 8, "INVOICE_TOTAL"), "Total is %INVOICE_TOTAL%  now");
    EXPECT_EQ(rulepad::InsertVariableText("", 0, "X"), "%X%");
    // A text of one blank is treated like an empty one, so no blanks surround the variable.
    EXPECT_EQ(rulepad::InsertVariableText(" ", 1, "X"), "%X%");
    // W gives picture 0, and T or V in either case gives 1. Without an indicator the kind decides:
    // 1 and 2 give 1, while 3 gives 2.
    struct Case {
        int kind;
        const char* indicator;
        int index;
    } cases[] = {{3, "T", 1}, {3, "v", 1}, {1, "", 1}, {2, " ", 1}, {1, "W", 0}, {3, "", 2}, {5, "X", 2}};
    for (const Case& c : cases) EXPECT_EQ(rulepad::MessageStatusIndex(c.kind, c.indicator), c.index) << c.kind << c.indicator;
    EXPECT_STREQ(rulepad::MessageStatusTip(0, false), "Text is Work Variable.");
}

}  // namespace
