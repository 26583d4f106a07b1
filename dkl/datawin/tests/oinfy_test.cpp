// Name-and-code combo boxes: items "name{code}" show their names, switch to their codes (in code
// order) and back with the NAME and CODE buttons, and answer the selected code either way.
#include "dkl/datawin/oinfy.h"
#include "dkl/testing/doc_fixture.h"

class NameCode : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        LoadLibrary("module NCT\nwindow Win1 { title = \"Types\" Panel Group { ChoiceBox Types { } Button NAME { } Button CODE { } } }\n",
                    "NCT.DAT");
        win = WIN_Load("NCT", "Win1");
        ASSERT_NE(win, nullptr);
        WIN_Init(win);
        box = PANEL_FindObject(win, "Types");
        for (const char* item : {"Payment voucher{PV}", "Invoice{INV}", "Credit memo{AA}"}) CBOX_AppendItem(box, item, 0, 0);
        OINFY_InitNameCodeCBox(box);
        OINFY_SetClientData(box, PANEL_FindObject(win, "Group"));
        for (const char* name : {"NAME", "CODE"}) RES_SetNfy(PANEL_FindObject(win, name), OINFY_NameCodeButNfy);
    }
    void TearDown() override {
        OINFY_FreeNameCodeData(box);
        RES_SetClient(PANEL_FindObject(win, "Group"), nullptr);
        WIN_Close(win);
        DocFixture::TearDown();
    }
    std::string Items() {
        std::string out;
        for (CBOX_First(box); CBOX_IsValid(box); CBOX_Next(box)) out += std::string(CBOX_GetCurText(box)) + "|";
        return out;
    }
    void* win = nullptr;
    void* box = nullptr;
};

TEST_F(NameCode, NamesCodesAndTheSelectedCode) {
    EXPECT_EQ(OINFY_GetSelectedValue(box), nullptr);   // nothing selected yet
    OINFY_SwitchNameCodeDisplay(box, 0, "INV", nullptr);
    EXPECT_EQ(Items(), "Credit memo|Invoice|Payment voucher|");
    EXPECT_STREQ(OINFY_GetSelectedValue(box), "INV");

    RES_Notify(PANEL_FindObject(win, "CODE"), 150);
    EXPECT_EQ(Items(), "AA|INV|PV|");
    EXPECT_STREQ(OINFY_GetSelectedValue(box), "INV");
    RES_Notify(PANEL_FindObject(win, "NAME"), 150);
    EXPECT_STREQ(OINFY_GetSelectedValue(box), "INV");

    // A name given as the value selects its code's item.
    OINFY_SwitchNameCodeDisplay(box, 1, "Payment voucher", nullptr);
    EXPECT_STREQ(OINFY_GetSelectedValue(box), "PV");
    EXPECT_EQ(CBOX_GetSelIndex(box), 2);
}
