// The screen build model: defaults, addressing, position caps, coordinates that create the list
// area's column, heading lines, and the option-word conversions.
#include <memory>

#include "formsmith/mdl.h"
#include "formsmith/tests/fixture.h"

namespace {

using Model = std::unique_ptr<BuildModel, void (*)(BuildModel*)>;
// MDL_Free is the deleter of the smart pointer, so a test that ends early still releases its
// model. The MDL_ calls work on the borrowed pointer from m.get().
Model NewModel() { return Model(MDL_New(), MDL_Free); }

TEST(Mdl, NewModelDefaultsAndRefusedNumbers) {
    Model m = NewModel();
    EXPECT_EQ(MDL_ColumnCount(m.get()), 0);
    EXPECT_EQ(MDL_GetCurColumn(m.get()), 1);
    EXPECT_EQ(MDL_GetLibrary(m.get()), nullptr);
    EXPECT_EQ(MDL_GetMenu(m.get()), nullptr);
    // A column may be added at a number from 1 to count + 1. The call returns the number it used,
    // or 0 when it refuses. Number 0, which other tests here pass, gives column 1 on an empty
    // model.
    EXPECT_EQ(MDL_AddColumn(m.get(), 2), 0);  // beyond count + 1
    EXPECT_EQ(MDL_AddColumn(m.get(), -1), 0);
    EXPECT_EQ(MDL_AddColumn(m.get(), 1), 1);
    EXPECT_EQ(MDL_GetPosX(m.get(), 0), 20);
    EXPECT_EQ(MDL_SetColumnWidth(m.get(), 2, 5), 0);
    EXPECT_EQ(MDL_GetColumnField(m.get(), 1), nullptr);
    for (int i = 0; i < 4; ++i) MDL_AddControl(m.get(), 0);
    // Four controls exist, so 5 is out of range: the getter answers with type 1, while the setter
    // below returns 0.
    EXPECT_EQ(MDL_GetControlType(m.get(), 5), 1);
    EXPECT_EQ(MDL_SetControlName(m.get(), 5, "x"), 0);
    MDL_SetControlName(m.get(), 2, "Group");
    EXPECT_EQ(MDL_GetRadioName(m.get(), 2), nullptr);  // not a radio group
    MDL_SetControlType(m.get(), 2, 4);
    // The name was stored before the type changed. Type 4, the code for RADIO, is what makes it
    // readable through this getter.
    EXPECT_STREQ(MDL_GetRadioName(m.get(), 2), "Group");
    // Inserting as item 1 moves the others down.
    MDL_AddColumnField(m.get(), 1, "SECOND");
    MDL_AddColumn(m.get(), 1);
    EXPECT_STREQ(MDL_GetColumnField(m.get(), 2), "SECOND");
}

TEST(Mdl, PositionsAreCappedAndTheListAreaAccumulates) {
    Model m = NewModel();
    MDL_AddColumn(m.get(), 0);
    // Item 0 is the list area, whose X adds up from its default: 20 + 300 = 320. A second 300
    // would make 620, which the cap holds at 580.
    MDL_SetPosX(m.get(), 0, 300);
    EXPECT_EQ(MDL_GetPosX(m.get(), 0), 320);
    MDL_SetPosX(m.get(), 0, 300);
    EXPECT_EQ(MDL_GetPosX(m.get(), 0), 580);
    MDL_AddControl(m.get(), 0);
    MDL_AddControl(m.get(), 0);
    MDL_SetPosY(m.get(), 2, 500);
    EXPECT_EQ(MDL_GetPosY(m.get(), 2), 370);
    MDL_SetPosX(m.get(), 1, 40);
    MDL_SetPosX(m.get(), 1, 30);  // a control's X is replaced, not added
    EXPECT_EQ(MDL_GetPosX(m.get(), 1), 30);
    EXPECT_EQ(MDL_SetPosX(m.get(), 3, 1), 0);
}

TEST(Mdl, ListCoordinateCreatesTheFirstColumn) {
    Model m = NewModel();
    EXPECT_EQ(MDL_GetCoordX(m.get(), 0), 0);
    // The model has no column yet, so this write makes column 1, with kind 0, to hold the 15.
    MDL_SetCoordX(m.get(), 0, 15);
    EXPECT_EQ(MDL_ColumnCount(m.get()), 1);
    EXPECT_EQ(MDL_GetColumnKind(m.get(), 1), 0);
    EXPECT_EQ(MDL_GetCoordX(m.get(), 0), 15);
}

TEST(Mdl, HeadingLines) {
    Model m = NewModel();
    MDL_AddColumn(m.get(), 0);
    // Underscores split the heading into "Order", "Number" and "Total". The width is that of the
    // longest line, here 6. Lines count from 1, and a number past the last gives empty text.
    MDL_SetColumnHeading(m.get(), 1, "Order_Number_Total");
    EXPECT_EQ(MDL_HeadingLineCount(m.get(), 1), 3);
    EXPECT_EQ(MDL_HeadingLine(m.get(), 1, 2), "Number");
    EXPECT_EQ(MDL_HeadingLine(m.get(), 1, 4), "");
    EXPECT_EQ(MDL_HeadingWidth(m.get(), 1), 6);
    // The underscore stands at index 300, past the limit, so it is cut away before it can split
    // anything.
    MDL_SetColumnHeading(m.get(), 1, (std::string(300, 'a') + "_b").c_str());
    EXPECT_EQ(MDL_HeadingLineCount(m.get(), 1), 1);  // only the first 256 characters count
    EXPECT_EQ(MDL_HeadingWidth(m.get(), 1), 256);
}

TEST(Opt, WordsAndCodes) {
    // Codes outside a table fall back to a default word: 0 reads as "N" and 9 as "TEXT".
    struct Case { const char* (*word)(int); int code; const char* expected; } words[] = {
        {OPT_YesNoWord, 1, "Y"}, {OPT_YesNoWord, 2, "N"}, {OPT_YesNoWord, 0, "N"},
        {OPT_MaskWord, 1, "NONE"}, {OPT_MaskWord, 3, "ALPHA"}, {OPT_MaskWord, 4, "NUM"},
        {OPT_JustWord, 1, "L"}, {OPT_JustWord, 2, "C"}, {OPT_JustWord, 3, "R"},
        {OPT_ControlTypeWord, 4, "RADIO"}, {OPT_ControlTypeWord, 9, "TEXT"}, {OPT_NoneWord, 7, "NONE"},
    };
    for (const Case& c : words) EXPECT_STREQ(c.word(c.code), c.expected) << c.code;
    struct CodeCase { int (*code)(const char*); const char* word; int expected; } codes[] = {
        {OPT_YesNoCode, "Y", 1}, {OPT_YesNoCode, "y", 2}, {OPT_YesNoCodeI, "y", 1},
        {OPT_MaskCode, "num", 1}, {OPT_MaskCodeI, "num", 4}, {OPT_JustCodeI, "c", 2},
        {OPT_JustCodeI, "X", 1}, {OPT_ControlTypeCode, "CHECK", 3}, {OPT_ControlTypeCode, "check", 1},
        {OPT_NoneCode, "NONE", 2}, {OPT_NoneCodeI, "none", 2}, {OPT_NoneCodeI, "", 1},
    };
    for (const CodeCase& c : codes) EXPECT_EQ(c.code(c.word), c.expected) << c.word;
}

}  // namespace
