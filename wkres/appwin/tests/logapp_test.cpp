// Logical applications and the desktop section: records from the "Applications" list, reading
// an application's section, accessors, and the desktop section's keys.
#include "platform/kit/kittest.h"
#include "utilbox/parse.h"
#include "wkres/appwin/desktop_ini.h"
#include "wkres/testing/desk_fixture.h"

namespace {

// Covers the logical application records from several sides: building them from a list, filling
// one from its section, finding and renaming them, asking for their session, and reading the
// desktop section. The added HRX section mixes good values with two that must be turned down: a
// suffix with a blank inside, and Name2, a number where a text is expected.
class LogicalApps : public DeskFixture {
protected:
    std::string IniText() const override {
        return std::string(kIni) +
               "\n[HRX]\nName=\"Human Resources\"\nCustomModuleSuffix=\"A B\"\nBrowseLimit=250\nAppTimeoutSeconds=60\n"
               "NoCentury=yes\nAttachmentsWarning=n\nOpenOnInit=y\nName2=5\n";
    }
};

// The list splits at semicolons into four pieces, "FIN", an empty one, "HR" and " X ", and three
// records remain. The test frees the records itself while walking; the list elements stay intact
// until HlLstDestroy, so reading e->next after S_FreeAppRec is valid.
TEST_F(LogicalApps, EmptyPiecesOfTheListAreSkipped) {
    HlLst* list = HlLstCreate();
    S_CreateAppRecords(list, "FIN;;HR; X ");
    ASSERT_EQ(HlLstGetCount(list), 3);
    const char* names[] = {"FIN", "HR", " X "};   // blanks are kept
    int i = 0;
    for (HlLstElt* e = list->head; e; e = e->next) {
        auto* app = static_cast<LogicalAppRec*>(e->data);
        EXPECT_STREQ(app->logicalName, names[i++]);
        S_FreeAppRec(app);
    }
    HlLstDestroy(list);
}

TEST_F(LogicalApps, ASectionIsReadByKeyAndDefaultsFillTheRest) {
    // The record starts zeroed, so a key the section does not name is still null or 0 when
    // S_SetAppDefaults runs. That call has to follow the parsing, as it fills what parsing left
    // open.
    auto* app = static_cast<LogicalAppRec*>(std::calloc(1, sizeof(LogicalAppRec)));
    app->logicalName = wkres::Dup("HRX");
    ASSERT_EQ(ParseAssignVariables(ini_.c_str(), "HRX", app, CwinAppAssignVariables, nullptr), 0);
    S_SetAppDefaults(app);
    EXPECT_STREQ(app->completeName, "Human Resources");
    EXPECT_STREQ(app->customModuleSuffix, "");   // a value with a blank is ignored
    EXPECT_EQ(app->browseLimit, 250);
    EXPECT_EQ(app->appTimeoutSeconds, 60);
    EXPECT_EQ(app->noCentury, 1);
    EXPECT_STREQ(app->moduleSuffix, "");
    EXPECT_NE(kit::DiagnosticText().find("Warning: ModuleSuffix not set for HRX logical application."),
              std::string::npos);
    EXPECT_NE(Read("ERROR.LOG").find("Name2"), std::string::npos);   // a number for a text key: message 66
    S_FreeAppRec(app);
}

// S_FindApp compares the case, so "fin" finds nothing, while the two lookups by complete name
// accept "gl" and "FINANCIALS". Renaming FIN to GL changes the record in place: the pointer fin
// stays valid and is used again below.
TEST_F(LogicalApps, AccessorsFindTheApplicationByItsExactLogicalName) {
    EXPECT_STREQ(CWIN_AppGetName(main_, "FIN"), nullptr);   // sections are read at start-up, not here
    LogicalAppRec* fin = S_FindApp(main_, "FIN");
    fin->completeName = wkres::Dup("Financials");
    EXPECT_EQ(S_FindApp(main_, "fin"), nullptr);
    EXPECT_STREQ(CWIN_AppSetName(main_, "FIN", "GL"), "GL");
    EXPECT_EQ(S_FindApp(main_, "FIN"), nullptr);
    EXPECT_STREQ(CWIN_AppGetName(main_, "GL"), "Financials");
    EXPECT_STREQ(CWIN_GetCompleteLogicalAppName("gl", main_), "Financials");
    EXPECT_STREQ(CWIN_GetLogicalAppNameGivenCompleteName("FINANCIALS", main_), "GL");
    EXPECT_EQ(CWIN_GetAttchWarnEnabled(main_, "GL"), 1);
    std::strcpy(fin->attachmentsWarning, "n");
    EXPECT_EQ(CWIN_GetAttchWarnEnabled(main_, "GL"), 1);   // only "N" disables
    CWIN_SetAttchWarnEnabled(main_, "GL", 0);
    EXPECT_EQ(CWIN_GetAttchWarnEnabled(main_, "GL"), 0);
    EXPECT_EQ(CWIN_GetAttchWarnEnabled(main_, "HR"), 1);   // unknown: enabled
}

// An unknown application gives null and raises nothing, whereas a known but unconnected one shows
// the alert and leaves by a non-local jump. The complete name is set first because the alert
// quotes it.
TEST_F(LogicalApps, TheSessionOfAnUnconnectedApplicationIsAnAlertAndASilentFailure) {
    S_FindApp(main_, "FIN")->completeName = wkres::Dup("Financials");
    EXPECT_EQ(CWIN_AppGetQUORSession(main_, "HR"), nullptr);   // unknown: nothing but the trace
    // The frame must exist before the call that raises; ERR_Catched then tells whether the jump
    // belongs to this frame.
    TryFrame frame("test");
    bool raised = false;
    try {
        CWIN_AppGetQUORSession(main_, "FIN");
    } catch (const os::NonLocalJump& jump) {
        ASSERT_TRUE(ERR_Catched(&frame, jump));
        raised = true;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(JournalCount("\"Financials Application is not connected.  Choose 'File:Connections' to connect.\""), 1);
    QUORSESSION session = ConnectFin();
    EXPECT_EQ(CWIN_AppGetQUORSession(main_, "FIN"), session);
    EXPECT_EQ(CWIN_AppIsConnected(main_, "FIN"), 1);
}

TEST_F(LogicalApps, DesktopSectionKeys) {
    // Replaces the fixture's file with one that mixes accepted and refused forms: a quoted number
    // is read as 3, a bare 7 for a yes/no key is skipped, and ".HLP" is refused for its leading
    // dot.
    ASSERT_TRUE(os::WriteWholeFile(ini_, "[DESKTOP]\nApplications=FIN;WF\nGotoOptionFlags=\"3\"\nSingleMenuBar=yes\n"
                                         "ScriptMode=scriptonly\nDefaultWin=\"GL.Win2\"\nAutoTabbingOn=7\n"
                                         "HelpFileExtension=.HLP\n"));
    char applications[256];
    S_ReadDesktopSection(desktop_, ini_.c_str(), "DESKTOP", applications);
    // Defaults come after reading: they supply the goto file name, which the section does not
    // mention, and the help extension, whose value was refused.
    S_SetDesktopDefaults(desktop_);
    EXPECT_STREQ(applications, "FIN;WF");
    EXPECT_EQ(desktop_->gotoOptionFlags, 3);   // the saved, quoted form is read
    EXPECT_EQ(CWIN_IsSingleMenuBar(main_), 1);
    EXPECT_EQ(desktop_->globalScriptMode, 1);
    EXPECT_STREQ(CWIN_GetDefaultWin(main_), "GL.Win2");
    EXPECT_EQ(CWIN_IsAutoTabOn(main_), 0);   // a number: reported and skipped
    EXPECT_STREQ(CWIN_GetHelpFileExt(main_), "");   // not a word: reported, then the default
    EXPECT_STREQ(CWIN_GetGotoFileName(main_), "hl-goto.bin");
    std::string log = Read("ERROR.LOG");
    EXPECT_NE(log.find("AutoTabbingOn"), std::string::npos) << log;
    EXPECT_NE(log.find("HelpFileExtension"), std::string::npos);
}

}  // namespace
