// Display texts of the rule page's lists and the checks of the value entry windows.
#include <gtest/gtest.h>

#include "rulepad/cond_text.h"
#include "rulepad/valid.h"

using namespace rulepad;

// Pins the exact strings and codes the rule page shows, stores or reports, mostly as tables of
// inputs and expected results run through one loop. The tests share no state, so each can run
// alone and in any order. They go from the display texts of conditions and actions, through the
// numeric, day, date and range checks, to the rewriting and acceptance of an edited condition. A
// changed wording, even a trailing space as in "= ", fails here.
TEST(CondTextTest, ColumnsShowOperatorsConstantsRangesAndLists) {
    struct Case {
        CondView cond;
        std::string value, field, shown;
    };
    // Four values, of which the expected list text shows two and then " ...": a long list is
    // shortened for its column.
    const std::vector<std::string> longItems{"ALPHA-ONE", "BRAVO-TWO", "CHARLIE-THREE", "DELTA"};
    // The inner braces hold the condition's code, right side and values; then come the value and
    // column asked for, and the expected text. The same code reads differently by right side: EQ
    // with an empty one shows "Is", with "5" it shows "= ". Padding goes from range values, so "10
    // " and "20" give "[ 10...20 ]", and a lone "A" leaves the upper end open.
    const Case cases[] = {
        {{"IR", "IR", {"10  ", "20"}}, "IR", "CONDITION_CODE", "In Range"},
        {{"IR", "IR", {"10  ", "20"}}, "IR", "RIGHT_FIELD", "[ 10...20 ]"},
        {{"NR", "", {"A"}}, "", "RIGHT_FIELD", "[ A... ]"},
        {{"NR", "", {}}, "nr", "CONDITION_CODE", "Not in Range"},
        {{"IL", "", {"AAA", "BBB"}}, "", "RIGHT_FIELD", "{ AAA,BBB }"},
        {{"NL", "", longItems}, "NL", "RIGHT_FIELD", "{ ALPHA-ONE,BRAVO-TWO ... }"},
        {{"IL", "", {}}, "IL", "CONDITION_CODE", "In List"},
        {{"EQ", "", {}}, "EQ", "CONDITION_CODE", "Is"},
        {{"EQ", "  ", {}}, "  ", "RIGHT_FIELD", "BLANK"},
        {{"EQ", "5", {}}, "EQ", "CONDITION_CODE", "= "},
        {{"NE", "", {}}, "NE", "CONDITION_CODE", "Is Not"},
        {{"NE", "X", {}}, "NE", "CONDITION_CODE", "<>"},
        {{"GE", "0", {}}, "GE", "CONDITION_CODE", ">="},
        {{"LT", "0", {}}, "LT", "CONDITION_CODE", "< "},
        {{"GT", "0", {}}, "GT", "CONDITION_CODE", "> "},
        {{"LE", "0", {}}, "LE", "CONDITION_CODE", "<="},
        {{"IS", "POSITIVE", {}}, "IS", "CONDITION_CODE", "Is"},
        {{"NT", "ZERO", {}}, "NT", "CONDITION_CODE", "Is Not"},
        {{"IS", "positive", {}}, "positive  ", "RIGHT_FIELD", "POSITIVE"},
        {{"IS", "SPACES", {}}, "SPACES", "RIGHT_FIELD", "BLANK"},
        {{"GE", "CURRENT DATE", {}}, "CURRENT DATE", "RIGHT_FIELD", "SYSTEM DATE"},
        {{"GT", "", {}}, "  ", "RIGHT_FIELD", ""},
        {{"EQ", "AMOUNT", {}}, "AMOUNT   ", "LEFT_FIELD", "AMOUNT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CondValueText(c.cond, c.value, c.field), c.shown) << c.value << " in " << c.field;
    EXPECT_EQ(CondJoinText(1), "And");
    EXPECT_EQ(CondJoinText(2), "Or");
    // A join number that is neither 1 nor 2 gives an empty text, not a default word.
    EXPECT_EQ(CondJoinText(0), "");
}

TEST(CondTextTest, ActionKindsAndDestinations) {
    // The padded "2 " must still match its kind, while "7", an empty text and "x" all end at "New
    // Action".
    const std::pair<const char*, const char*> kinds[] = {
        {"1", "Notify"},       {"2 ", "Route & Notify"}, {"3", "Route"},     {"4", "Delete Routings"},
        {"5", "Go to Stage"}, {"6", "Assign Process"}, {"7", "New Action"}, {"", "New Action"},
        {"x", "New Action"},
    };
    for (const auto& [text, shown] : kinds) EXPECT_EQ(FormatActionKind(text, "RULE_ACTION"), shown) << text;
    // Only the action column is translated here: for WORK_DEST_ID the same "3" comes back
    // unchanged.
    EXPECT_EQ(FormatActionKind("3", "WORK_DEST_ID"), "3");
    // The last argument adds ",..." to the name for kind 2, but kind 4 shows the plain name even
    // when it is true.
    EXPECT_EQ(ActionDestText("2", "JSMITH", "", "", true), "JSMITH,...");
    EXPECT_EQ(ActionDestText("2", "JSMITH", "", "", false), "JSMITH");
    EXPECT_EQ(ActionDestText("4", "JSMITH", "", "", true), "JSMITH");
    // Kind 5 takes the third argument and kind 6 the fourth, so both are filled in to prove the
    // right one is picked.
    EXPECT_EQ(ActionDestText("5", "", "STG1", "PRC1", false), "STG1");
    EXPECT_EQ(ActionDestText("6", "", "STG1", "PRC1", false), "PRC1");
    EXPECT_EQ(ActionDestText("", "JSMITH", "", "", true), "");
}

TEST(ValidTest, NumericTexts) {
    // The first text sits on both limits, 12 digits before the point and 6 after; 13 digits or 7
    // decimals fail. An empty text, "-" and "." pass because no digit is required.
    const std::pair<std::string, int> cases[] = {
        {"123456789012.123456", 1}, {"-.5", 1}, {"+7", 1}, {"", 1}, {"-", 1}, {".", 1},
        {"1234567890123", 0},       {"1.1234567", 0}, {"1.2.3", 0}, {"1-2", 0}, {" 12", 0}, {"12a", 0},
    };
    for (const auto& [text, numeric] : cases)
        EXPECT_EQ(VALID_IsNumeric(text.c_str(), static_cast<int>(text.size())), numeric) << "'" << text << "'";
    // The stated length must match the text: "123" with length 2 is refused although every
    // character is a digit.
    EXPECT_EQ(VALID_IsNumeric("123", 2), 0);
}

TEST(ValidTest, DaysOfMonthsAndLeapYears) {
    struct Case {
        int day, month, year, valid;
    };
    // 1900 is divisible by 100 but not by 400, so its February 29 is refused, while that of 2000
    // is accepted. Months 0 and 13 fail for any day.
    const Case cases[] = {
        {29, 2, 2000, 1}, {29, 2, 1900, 0}, {29, 2, 2024, 1}, {29, 2, 2023, 0}, {28, 2, 1900, 1},
        {30, 2, 2000, 0}, {31, 1, 1999, 1}, {31, 4, 1999, 0}, {30, 11, 1999, 1}, {31, 12, 1999, 1},
        {1, 13, 1999, 0}, {1, 0, 1999, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VALID_IsValidDay(c.day, c.month, c.year), c.valid) << c.day << "/" << c.month << "/" << c.year;
    EXPECT_EQ(VALID_IsLeapYear(2400), 1);
    EXPECT_EQ(VALID_IsLeapYear(2100), 0);
}

TEST(ValidTest, DateWindowTextsFallBackToTheFirstOfJanuary1996) {
    // An impossible day, a blank text and a thirteenth month all give the default date; only real
    // days keep their own.
    const std::pair<std::string, std::string> cases[] = {
        {"19990230", "January 1, 1996"}, {"        ", "January 1, 1996"}, {"", "January 1, 1996"},
        {"20000229", "February 29, 2000"}, {"19000229", "January 1, 1996"}, {"20261216", "December 16, 2026"},
        {"19991300", "January 1, 1996"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(DateDisplayText(DateFromText(text)), shown) << text;
    EXPECT_EQ(DateText(DateFromText("20000229")), "20000229");
    EXPECT_EQ(DateText(DateFromText("bad")), "19960101");
    // Starts with a text so that the check proves an unknown month empties the target instead of
    // leaving it alone.
    std::string month = "x";
    WDATE_MonthName(13, &month);
    EXPECT_EQ(month, "");
}

TEST(ValidTest, RangesCompareAsNumbersOrTexts) {
    // As texts "10" sorts before "9", so this message shows that two numeric values are compared
    // as numbers.
    EXPECT_EQ(RangeProblem("10", "9"), "From Range must be less than or equal to To Range");
    // With letters the comparison is by characters: '1' comes before '9', so A10 to A9 is a valid
    // range.
    EXPECT_EQ(RangeProblem("A10", "A9"), "");
    EXPECT_EQ(RangeProblem("9", "10"), "");
    EXPECT_EQ(RangeProblem("5", "5"), "");
    EXPECT_EQ(RangeProblem(" ", "9"), "Range should have both from and to values");
    EXPECT_EQ(RangeProblem("B", "A"), "From Range must be less than or equal to To Range");
}

#include "rulepad/cond_model.h"

TEST(CondModelTest, AcceptedConstantsBecomeComparisons) {
    struct Case {
        const char *op, *right, *code, *stored;
    };
    // Each row gives the operator and right side as chosen, then the code and right side expected
    // after acceptance. IS POSITIVE becomes GE 0, so zero counts as positive, and NT POSITIVE is
    // its exact opposite, LT 0. An ordinary value such as 100 passes through unchanged.
    const Case cases[] = {
        {"IS", "POSITIVE", "GE", "0"}, {"NT", "POSITIVE", "LT", "0"}, {"IS", "NEGATIVE", "LT", "0"},
        {"NT", "NEGATIVE", "GE", "0"}, {"IS", "BLANK", "EQ", ""},     {"NT", "BLANK", "NE", ""},
        {"GE", "SYSTEM DATE", "GE", "CURRENT DATE"},                   {"EQ", "100", "EQ", "100"},
    };
    for (const Case& c : cases) {
        // Built anew for each row because AcceptConstants rewrites the fields in place.
        CondFields f{"AMOUNT", "F", "NM", c.op, c.right, "V", "NM"};
        AcceptConstants(&f, c.op);
        EXPECT_EQ(f.code, c.code) << c.op << " " << c.right;
        EXPECT_EQ(f.right, c.stored) << c.op << " " << c.right;
    }
    // The left side is translated as well, so a date constant can stand on either side of the
    // comparison.
    CondFields date{"SYSTEM DATE", "LI", "AN", "GT", "20000101", "D", "AN"};
    AcceptConstants(&date, "GT");
    EXPECT_EQ(date.left, "CURRENT DATE");
}

TEST(CondModelTest, OperatorsFollowRangesAndListsAndAcceptNeedsThreeSides) {
    // With an empty right side the present code decides: NR marks a range, so IS becomes IR, and
    // below IL marks a list, so NT becomes NL. EQ is kept as it is.
    CondFields range{"AMOUNT", "F", "NM", "NR", "", "", ""};
    EXPECT_EQ(ConditionCodeFor(range, "IS"), "IR");
    range.code = "IL";
    EXPECT_EQ(ConditionCodeFor(range, "NT"), "NL");
    EXPECT_EQ(ConditionCodeFor(range, "EQ"), "EQ");
    // Once the right side holds a value, NT stays NT although the code is still IL.
    range.right = "ZERO";
    EXPECT_EQ(ConditionCodeFor(range, "NT"), "NT");
    EXPECT_EQ(AcceptProblem({"AMOUNT", "F", "NM", "EQ", "", "", ""}, "", "", 0),
              "Invalid condition: The condition must have a left side, operand and right side.");
    // A range with only its first value is refused; a blank second value counts as absent.
    EXPECT_EQ(AcceptProblem({"AMOUNT", "F", "NM", "IR", "IR", "", ""}, "10", " ", 0),
              "Invalid range - must have from and to values");
    EXPECT_EQ(AcceptProblem({"AMOUNT", "F", "NM", "IL", "IL", "", ""}, "", "", 0),
              "Invalid list - must have at least one value");
    // The same list condition that failed with 0 passes with 2, so the last argument alone decides
    // it.
    EXPECT_EQ(AcceptProblem({"AMOUNT", "F", "NM", "IL", "IL", "", ""}, "", "", 2), "");
    EXPECT_EQ(AcceptProblem({"AMOUNT", "F", "NM", "IS", "POSITIVE", "V", "NM"}, "", "", 0), "");
}
