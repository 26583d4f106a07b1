// Demonstration windows: the image demo's buttons swap its two pictures and come back to the
// starting state; the chart demo charts its 30 fields (commas dropped, empty as 0).
#include "dkl/datawin/imdemo.h"
#include "dkl/testing/doc_fixture.h"
#include "platform/kit/kitext.h"

// A leading number is enough: "12xyz" gives 12, while "abc" has no numeric prefix and gives 0. A
// null text counts as 0, just like an empty one.
TEST(ChartDemoValue, CommasAndEmptyFields) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"1,234.5", 1234.5}, {"", 0}, {nullptr, 0}, {"abc", 0}, {"-3", -3}, {"12xyz", 12}};
    // One case holds a null pointer, so the failure message substitutes "null" for it.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(COUT_FieldValue(c.text), c.value) << (c.text ? c.text : "null");
}

// Loads both demo modules before each test. Both define a Win1, so each test opens just one module
// and finds its window through a button that only this module has.
class DemoWindows : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        std::string fields;
        // The names are zero-based: the 30 fields run from F0 to F29.
        for (int i = 0; i < 30; ++i) fields += "TextEdit F" + std::to_string(i) + " { } ";
        LoadLibrary("module IM_DEMO\n"
                    "window Win1 { title = \"Images\" Panel A { Picture P { } } Panel B { Picture P { } }"
                    " Button Close { } Button ShowA { } Button ShowB { } Button Spare { } }\n",
                    "IM_DEMO.DAT");
        LoadLibrary(("module COUT\n"
                     "window Win1 { title = \"Chart demo\" Button CHART_BUT { } Button Other { } Panel Fields { " + fields + "} }\n"
                     "window Win2 { title = \"Chart\" Chart C { } Button Close { } }\n").c_str(), "COUT.DAT");
    }
};

TEST_F(DemoWindows, ImageButtonsSwapThePicturesAndBack) {
    IMDEMO_OpenImageWin(win_, "IM_DEMO");
    // The check keeps a null out of VOBJ_GetWindow, so a window that failed to open ends in the
    // assertion below with the kit's diagnostic text.
    void* image = kit::Find("Win1.ShowA") ? VOBJ_GetWindow(kit::Find("Win1.ShowA")) : nullptr;
    ASSERT_NE(image, nullptr) << kit::DiagnosticText();
    auto shown = [&](const char* name) { return VOBJ_IsHidden(PANEL_FindObject(image, name)) == 0; };
    auto enabled = [&](const char* name) { return VOBJ_IsEnabled(PANEL_FindObject(image, name)) != 0; };
    EXPECT_FALSE(shown("A"));
    EXPECT_TRUE(shown("B"));
    // The button of the picture already on view is the disabled one; each swap must move that
    // state to the other button.
    EXPECT_FALSE(enabled("ShowB"));
    EXPECT_FALSE(enabled("Spare"));
    RES_Notify(PANEL_FindObject(image, "ShowA"), 150);
    EXPECT_TRUE(shown("A"));
    EXPECT_FALSE(shown("B"));
    EXPECT_FALSE(enabled("ShowA"));
    EXPECT_TRUE(enabled("ShowB"));
    RES_Notify(PANEL_FindObject(image, "ShowB"), 150);
    EXPECT_FALSE(shown("A"));
    EXPECT_TRUE(shown("B"));
    EXPECT_TRUE(enabled("ShowA"));
    RES_Notify(PANEL_FindObject(image, "Close"), 150);
}

TEST_F(DemoWindows, ChartDemoChartsItsFields) {
    COUT_OpenWin("COUT");
    void* demo = VOBJ_GetWindow(kit::Find("Win1.CHART_BUT"));
    ASSERT_NE(demo, nullptr);
    TED_SetText(PANEL_FindObject(demo, "F0"), "1,250");
    TED_SetText(PANEL_FindObject(demo, "F1"), "7.5");
    // Cleared after the fields are filled, so the search below sees only what the button press
    // caused.
    kit::ClearJournal();
    RES_Notify(PANEL_FindObject(demo, "CHART_BUT"), 150);
    void* chart = kit::Find("Win2.C");
    ASSERT_NE(chart, nullptr) << kit::DiagnosticText();
    EXPECT_STREQ(CHART_GetColLabel(chart, 1), "1");
    EXPECT_STREQ(CHART_GetColLabel(chart, 2), "");
    EXPECT_STREQ(CHART_GetColLabel(chart, 29), "29");
    // What the demo drew itself: the chart's values reach the journal without a redraw of ours.
    std::string journal;
    for (const std::string& line : kit::Journal()) journal += line + "\n";
    // The field was typed as "1,250", so "1250" matches only the value after the comma was
    // dropped.
    EXPECT_NE(journal.find("1250"), std::string::npos) << journal;
    EXPECT_NE(journal.find("7.5"), std::string::npos) << journal;
}
