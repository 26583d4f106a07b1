// The application toolkit record: font loading with a missing font, accessors without a record,
// text resources and the text measures.
#include "formsmith/atk.h"
#include "formsmith/tests/fixture.h"

namespace {

using fsmtest::LogEntries;

// Checks the toolkit record through its accessors: what remains set when a font is missing, what
// is logged without a record, and how text is measured. Each test compares the whole log, or the
// values returned, with fixed results from the fixture's fonts.
class Atk : public fsmtest::WorkDir {};

TEST_F(Atk, MissingFontStopsLoadingAndIsNamed) {
    fsmtest::InstallFonts(false);
    AtkRecord* atk = ATK_Init("FORMBAKE");
    EXPECT_EQ(ATK_LoadFonts(atk), 0);
    // The key and data fonts are loaded before the missing default font and stay set; the list box
    // fonts come after it and stay null, so only one message is logged.
    EXPECT_NE(ATK_GetKeyFont(atk), nullptr);
    EXPECT_NE(ATK_GetDataFont(atk), nullptr);
    EXPECT_EQ(ATK_GetDefFont(atk), nullptr);
    EXPECT_EQ(ATK_GetLboxHead(atk), nullptr);
    EXPECT_EQ(ATK_GetLboxFont(atk), nullptr);
    EXPECT_EQ(LogEntries(), std::vector<std::string>{" ZMXTKIT(1):Application DEFFONT resource not found."});
    EXPECT_STREQ(ATK_GetAppName(atk), "FORMBAKE");
    EXPECT_STREQ(ATK_GetLibName(atk), "FORMBAKE");
}

TEST_F(Atk, AccessorsWithoutRecordLogAndReturnNothing) {
    EXPECT_EQ(ATK_GetAppName(nullptr), nullptr);
    EXPECT_EQ(ATK_GetDataFont(nullptr), nullptr);
    EXPECT_FALSE(ATK_GetTemplate(nullptr).has_value());
    EXPECT_EQ(LogEntries(), (std::vector<std::string>{" ZMXTKIT(1):ZMX Application not initialized.",
                                                      " ZMXTKIT(1):ZMX Application not loaded.",
                                                      " ZMXTKIT(1):ZMX Application not loaded."}));
}

TEST_F(Atk, TextResourcesAndMeasures) {
    AtkRecord* atk = fsmtest::LoadedAtk();
    // The module defines the library name but no menu, so one lookup succeeds and the other logs
    // its failure.
    fsmtest::LoadModule("module RCBDATA\nstring SRTLIB { text = \"APPLIB\" }\n");
    EXPECT_EQ(ATK_GetLibrary(atk).value_or(""), "APPLIB");
    EXPECT_FALSE(ATK_GetMenu(atk).has_value());
    EXPECT_EQ(LogEntries(), std::vector<std::string>{" ZMXTKIT(1):SRT Menu Name not found."});
    motbkit::Font data = ATK_GetDataFont(atk);
    EXPECT_EQ(ATK_TextWidth("", data), 0);
    // Three characters at 7 pixels each; the average width of 8 is not what is summed.
    EXPECT_EQ(ATK_TextWidth("abc", data), 21);
    EXPECT_EQ(ATK_FontHeight(data), 15);
    EXPECT_EQ(ATK_FontMetric(data), 7);
    EXPECT_EQ(ATK_AvgCharWidth(data), 8);
    // At 7 pixels each, 20000 characters would need 140000, beyond the 65535 limit.
    EXPECT_EQ(ATK_TextWidth(std::string(20000, 'w').c_str(), data), 0xFFFF);  // saturates
    char name[256];
    EXPECT_STREQ(RES_GetFullName(data, name, sizeof name), "APPLFONT.DATAFONT");
}

}  // namespace
