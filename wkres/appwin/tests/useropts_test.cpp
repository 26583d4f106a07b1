// [User Options] through a real INI file: written by S_WriteUserOptions, read back by
// CWIN_InitUserOptionsFromINI; a 300-character path survives as 240 + 60 characters.
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/useropts.h"

namespace {

// Adds a second loaded main window to the base fixture's desktop and makes sure an options record
// exists. The tests then work on that record both directly and through the CWIN_Options accessors,
// which find it by way of the main window.
class UserOpts : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        main2_ = LoadMainWindow();
        WIN_Init(main2_);
        // Without a record the getters would answer 0 or null and the setters would do nothing.
        if (!desktop_->userOptions) desktop_->userOptions = S_CreateUserOptions();
    }
    void TearDown() override {
        // The desktop must stop pointing at main2_ before that window is destroyed and the base
        // fixture tears down.
        desktop_->mainWin = main_;
        RES_Destroy(main2_);
        DeskFixture::TearDown();
    }
    void* main2_ = nullptr;
};

TEST_F(UserOpts, RoundTripKeepsALongPathWhole) {
    UserOptions* o = desktop_->userOptions;
    std::string path(300, 'p');
    path.replace(0, 3, "/d/");
    o->userApps = ARR_New();
    o->datApps = ARR_New();
    std::string entry = "{" + path + "}Ledger";
    // Entries are heap copies because S_DisposeArray frees each one with std::free.
    ARR_Set(o->userApps, ARR_Append(o->userApps, sizeof(char*)), strdup(entry.c_str()));
    ARR_Set(o->userApps, ARR_Append(o->userApps, sizeof(char*)), strdup("{/short}Tool"));
    o->nbookTabOrient = 3;
    o->blueDataBg = 1;
    std::string file = os::JoinPath(dir_, "OPTS.INI");
    ASSERT_TRUE(os::WriteWholeFile(file, "[DESKTOP]\nApplications=FIN\n"));
    S_WriteUserOptions(file.c_str(), o);
    std::string text = Read(file);
    // The 300 characters are "/d/" and 297 times p. The first part takes 240 of them, so 3 + 237,
    // and 60 are left for the second.
    EXPECT_NE(text.find("Path1App0 = /d/" + std::string(237, 'p') + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Path2App0 = " + std::string(60, 'p') + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NumApps = 2"), std::string::npos) << text;

    // A fresh record holds zeros and no arrays, so whatever the getters return below was read from
    // the file.
    S_DestroyUserOptions(desktop_->userOptions);
    desktop_->userOptions = S_CreateUserOptions();
    CWIN_InitUserOptionsFromINI(file.c_str());
    ASSERT_EQ(CWIN_OptionsTotalUserApplications(), 2) << text;
    EXPECT_EQ(std::string(CWIN_OptionsGetNthApplication(0)), entry);
    // A short path has no second part. It is written as a single blank, which the reader drops
    // again, so nothing is added to "/short".
    EXPECT_STREQ(CWIN_OptionsGetNthApplication(1), "{/short}Tool");
    EXPECT_EQ(CWIN_OptionsGetNBookTabOrient(), 3);
    EXPECT_EQ(CWIN_OptionsGetBlueDataBg(), 1);
}

// Orientation is taken only as 2 or 3, a colour only from the known names, and at most 16
// applications. A rejected value leaves the new record's 0 or null in place.
TEST_F(UserOpts, ReadingKeepsOnlyValidValues) {
    struct Case {
        const char* ini;
        int orient;
        const char* prot;
        int apps;
    } cases[] = {
        {"NBookTabOrient=1\nProtColor=Default\n", 0, "Default", 0},
        {"NBookTabOrient=3\nProtColor=Mauve\n", 3, nullptr, 0},
        {"NumApps=20\n", 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        S_DestroyUserOptions(desktop_->userOptions);
        desktop_->userOptions = S_CreateUserOptions();
        std::string file = os::JoinPath(dir_, "CASE.INI");
        std::string ini = std::string("[User Options]\n") + c.ini;
        // Builds 20 complete entries, so that the cap and not a missing key limits the count to
        // 16.
        if (std::string(c.ini).find("NumApps=20") != std::string::npos)
            for (int i = 0; i < 20; ++i)
                ini += "App" + std::to_string(i) + "=A\nPath1App" + std::to_string(i) + "=/p\nPath2App" + std::to_string(i) + "= \n";
        ASSERT_TRUE(os::WriteWholeFile(file, ini));
        CWIN_InitUserOptionsFromINI(file.c_str());
        EXPECT_EQ(CWIN_OptionsGetNBookTabOrient(), c.orient) << c.ini;
        if (c.prot) {
            EXPECT_STREQ(CWIN_OptionsGetReadOnlyColor(), c.prot);
        } else {
            EXPECT_EQ(CWIN_OptionsGetReadOnlyColor(), nullptr);
        }
        if (std::string(c.ini).find("NumApps=20") != std::string::npos) {
            EXPECT_EQ(CWIN_OptionsTotalUserApplications(), 16);
            EXPECT_STREQ(CWIN_OptionsGetNthApplication(0), "{/p}A");
        }
    }
    // An orientation of 0 writes no key.
    std::string out = os::JoinPath(dir_, "OUT.INI");
    ASSERT_TRUE(os::WriteWholeFile(out, ""));
    desktop_->userOptions->nbookTabOrient = 0;
    S_WriteUserOptions(out.c_str(), desktop_->userOptions);
    EXPECT_EQ(Read(out).find("NBookTabOrient"), std::string::npos) << Read(out);
    EXPECT_NE(Read(out).find("BlueBg = 0"), std::string::npos) << Read(out);
}

}  // namespace

namespace {

// The name has no dot, so the reader adds .INI before it searches and reports. The check for "not
// found" proves that message 32 has a text in the catalogue.
TEST_F(UserOpts, AMissingFileIsReportedFromTheCatalogueAndNothingIsRead) {
    CWIN_InitUserOptionsFromINI("NOBODY");
    std::string log = Read("ERROR.LOG");
    EXPECT_NE(log.find("WARNING"), std::string::npos) << log;
    EXPECT_NE(log.find("The user INI file NOBODY.INI cannot be opened"), std::string::npos) << log;
    EXPECT_EQ(log.find("message #32 not found"), std::string::npos) << log;
    EXPECT_EQ(CWIN_OptionsGetNBookTabOrient(), 0);
}

}  // namespace
