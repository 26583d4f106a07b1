// Application entry actions on a settings record: NEW asks for a free name, COPY copies the
// application with its server, connection and protocol sections into both copies (or nothing
// when the chain is incomplete), ATTCH and REMOVE edit the desktop list.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "prefkit/prefkit.h"

namespace {

const char* const kApps =
    "[DESKTOP]\nApplications = FIN\n\n[FIN]\nType = APP\nRLXSession = FIN_SERVER\nName = Financials\n\n"
    "[FIN_SERVER]\nCommunicationSession = FIN_CONNECTION\n\n[FIN_CONNECTION]\nINISection = FIN_PROTOCOL\n\n"
    "[FIN_PROTOCOL]\nPIPE_PROTOCOL = TCP\nSignonPanels = ONE\n\n[HR]\nType = APP\n";

class AppEntries : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("prefkit-apps");
        os::SetCurrentDirectory(dir_);
        ASSERT_TRUE(RES_LoadFile(PWTEST_DAT));
        ASSERT_TRUE(RES_LoadFile(SECURITY_DAT));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "apps.ini"), kApps));
        owner_.ini = IR_ReadINIFile(os::JoinPath(dir_, "apps.ini").c_str());
        window_ = PK_OpenSettingsWindow("PWTEST", "WinOne", &owner_, "DESKTOP");
        ASSERT_TRUE(window_);
        list_ = kit::Find("WinOne.Apps.List");
    }
    // The rows an Interface list would show (a refill of this plain list empties it).
    void Choose(int row) {
        LBOX_Reset(list_);
        LBOX_SetCurCell(list_, 1, 1);
        for (const char* name : {"FIN", "HR"}) {
            LBOX_SetText(list_, LBOX_GetCurRow(list_), 1, name);
            LBOX_GoDown(list_);
        }
        for (int r = 1; r <= LBOX_GetNRows(list_); ++r) LBOX_SelectCell(list_, r, 1, r == row ? 1 : 0);
    }
    void TearDown() override {
        WIN_Close(window_);
        IR_Free(owner_.ini);
        os::SetCurrentDirectory("/");
        std::filesystem::remove_all(dir_);
    }
    void Press(const char* word) { RES_Notify(kit::Find(std::string("WinOne.Apps.ACTBUT|") + word + "|0"), 150); }
    std::string Saved() {
        IR_SaveINIFile(owner_.ini, os::JoinPath(dir_, "out.ini").c_str());
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir_, "out.ini"), text);
        return text;
    }
    std::string dir_;
    WindowClientData owner_{};
    void* window_ = nullptr;
    void* list_ = nullptr;
};

TEST_F(AppEntries, NewCopyAttachRemove) {
    // NEW: the taken name is asked again, the free one gets its section.
    kit::SetScript("type GENOI_ASKQUESWIN.TED_ANSWER \"HR\"\npress GENOI_ASKQUESWIN.PBUT_OK\n"
                   "type GENOI_ASKQUESWIN.TED_ANSWER \"APP2\"\npress GENOI_ASKQUESWIN.PBUT_OK\n");
    Press("NEW");
    EXPECT_TRUE(kit::ScriptExhausted());   // both names were asked for
    EXPECT_NE(Saved().find("[APP2]\nType = APP\n"), std::string::npos) << Saved();

    // COPY of HR (no HR_SERVER) changes nothing; COPY of FIN copies the whole chain.
    int sections = owner_.ini->working->count;
    Choose(2);
    kit::SetScript("type GENOI_ASKQUESWIN.TED_ANSWER \"APP3\"\npress GENOI_ASKQUESWIN.PBUT_OK\n");
    Press("COPY");
    EXPECT_EQ(owner_.ini->working->count, sections);
    EXPECT_EQ(owner_.ini->loaded->count, sections);
    Choose(1);
    kit::SetScript("type GENOI_ASKQUESWIN.TED_ANSWER \"APP3\"\npress GENOI_ASKQUESWIN.PBUT_OK\n");
    Press("COPY");
    EXPECT_EQ(owner_.ini->working->count, sections + 4);
    EXPECT_EQ(owner_.ini->loaded->count, sections + 4);
    std::string saved = Saved();
    EXPECT_NE(saved.find("[APP3]\nType = APP\nRLXSession = APP3_SERVER\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[APP3_SERVER]\nCommunicationSession = APP3_CONNECTION\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[APP3_CONNECTION]\nINISection = APP3_PROTOCOL\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("[APP3_PROTOCOL]\nPIPE_PROTOCOL = TCP\n"), std::string::npos) << saved;

    // ATTCH twice adds HR once; REMOVE of FIN leaves "HR;".
    Choose(2);
    Press("ATTCH");
    Press("ATTCH");
    EXPECT_NE(Saved().find("Applications = FIN;HR\n"), std::string::npos) << Saved();
    Choose(1);
    Press("REMOVE");
    EXPECT_NE(Saved().find("Applications = HR;\n"), std::string::npos) << Saved();
    EXPECT_EQ(owner_.ini->changed, 1);
}

// EDIT runs the details window; the sign-on panels chosen under the chosen protocol go into the
// protocol section of both copies, the description field shows the application's name, and the
// window is gone afterwards. An application without a chain changes nothing.
TEST_F(AppEntries, EditCopiesTheChosenSignonPanelsBack) {
    ASSERT_TRUE(RES_LoadFile(SETUP_DAT));
    auto value = [&](DynArray* copy) {
        IRVariable* v = IR_FindVariable(IR_FindSection(copy, "FIN_PROTOCOL"), "SignonPanels");
        return std::string(v ? v->value : "<none>");
    };
    void* desc = kit::Find("WinOne.OTHER|DescTED|S");
    Choose(2);
    Press("EDIT");
    EXPECT_STREQ(TED_GetText(desc), " ");
    EXPECT_EQ(kit::Find("WinTwo"), nullptr);

    Choose(1);
    kit::SetScript("pick \"WinTwo.PANTCP.INI|SignonPanels|S\" 1\n");
    Press("EDIT");
    EXPECT_TRUE(kit::ScriptExhausted());
    EXPECT_EQ(value(owner_.ini->working), "TWO");
    EXPECT_EQ(value(owner_.ini->loaded), "TWO");
    EXPECT_STREQ(TED_GetText(desc), "Financials");
    EXPECT_EQ(kit::Find("WinTwo"), nullptr);
}

}  // namespace
