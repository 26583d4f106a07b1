// The main window and the log viewer on the compiled resource library: numeric entries checked
// with their messages, what the refresh greys while an application runs, the refused start of a
// blank worker, and the viewer's newest-first list of the log's last 10000 bytes.
#include "relay/tests/relay_fixture.h"
#include "wkres/wkres.h"

namespace {

// Drives the main window through the kit's scripted typing, keys and presses, and checks the
// outcome in the server settings, the widgets and the kit's journal of alerts. SetUp swaps the
// base fixture's window for Win1 out of the compiled module and binds it to a server with the
// applications FIN and HR. The tests share that server through s: they set its fields directly,
// act on the window, then read both. The journal keeps earlier alerts until it is cleared, which
// matters to a test that counts them.
class Window : public relaytest::RelayFixture {
protected:
    // The steps depend on one another: the base fixture comes first, the module is loaded before
    // WIN_Load asks it for Win1, and the server is filled before the window is bound and
    // initialised.
    void SetUp() override {
        RelayFixture::SetUp();
        WKRES_Init();
        CWIN_Install();
        ASSERT_TRUE(RES_LoadModule("relayd", (std::string(HL_BINARY_DIR) + "/lib/relayd.dat").c_str()));
        RES_Destroy(window);
        window = WIN_Load("relayd", "Win1");
        ASSERT_NE(window, nullptr);
        relay::SetMainWindow(window);
        s = Server({"FIN", "HR"}, 1);
        RELAY_BindMainWin(window);
        WIN_Init(window);
    }
    // With position 0, rfind matches at the start of a line alone, so a line that merely contains
    // the word is left out.
    std::vector<std::string> Alerts() {
        std::vector<std::string> out;
        for (const std::string& line : kit::Journal())
            if (line.rfind("alert ", 0) == 0) out.push_back(line);
        return out;
    }
    void* W(const char* name) { return relay::FindWidget(window, name); }
    RelayServerSettings* s = nullptr;
};

TEST_F(Window, NumericEntriesAreCheckedWithTheirMessages) {
    struct Case {
        const char* text;
        int kind;
        int ok;
        const char* message;
    };
    // The values sit on the edges of the ranges: 365 days passes and 366 is refused, and 1001 is
    // one over the limit of 1000. A null message means that no alert may appear.
    const Case cases[] = {
        {"1001", RELAY_ATTR_NUMNOTIFICATIONS, 0, "Maximum no. of notifications is 1000"},
        {"0", RELAY_ATTR_NUMNOTIFICATIONS, 1, nullptr},
        {"0", RELAY_ATTR_CHECKTIME, 0, "Server check time should be a positive value greater than 0"},
        {"abc", RELAY_ATTR_CHECKTIME, 0, "Invalid Value!"},
        {"0", RELAY_ATTR_LOGFILESIZE, 0, "Logfile size should be between 1 and 10MB"},
        {"11", RELAY_ATTR_LOGFILESIZE, 0, "Logfile size should be between 1 and 10MB"},
        {"366", RELAY_ATTR_DAYTRIMAFTER, 0, "Invalid value specified. Enter a value between 0 and 365 days"},
        {"365", RELAY_ATTR_DAYTRIMAFTER, 1, nullptr},
    };
    for (const Case& c : cases) {
        kit::ClearJournal();
        // Starting from -1 makes a call that never sets the result fail against both expected
        // values, 0 and 1.
        int ok = -1;
        RELAY_ValidateValue(c.text, c.kind, nullptr, &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        std::vector<std::string> alerts = Alerts();
        if (c.message) {
            ASSERT_EQ(alerts.size(), 1u) << c.text;
            EXPECT_NE(alerts[0].find(c.message), std::string::npos) << alerts[0];
        } else {
            EXPECT_TRUE(alerts.empty()) << c.text;
        }
    }
    // An entry refused in the field keeps the old value, and the field keeps the focus until an
    // accepted value is entered.
    ASSERT_TRUE(kit::RunCommand("page Win1.NBook1 1"));   // the Application page
    s->applications[0]->numNotifications = 5;
    ASSERT_TRUE(kit::Type("Win1.NUMNFY_CBOX", "1001"));
    EXPECT_EQ(s->applications[0]->numNotifications, 5);
    EXPECT_FALSE(kit::Type("Win1.NFYTIME_TED", "90"));
    EXPECT_EQ(VOBJ_GetFocus(), W("NUMNFY_CBOX"));
    ASSERT_TRUE(kit::Type("Win1.NUMNFY_CBOX", "7"));
    ASSERT_TRUE(kit::RunCommand("tab Win1.NUMNFY_CBOX"));
    EXPECT_EQ(s->applications[0]->numNotifications, 7);
    ASSERT_TRUE(kit::Type("Win1.NFYTIME_TED", "90"));
    ASSERT_TRUE(kit::RunCommand("tab Win1.NFYTIME_TED"));   // kept as the field is left
    EXPECT_EQ(s->applications[0]->checkTime, 90);
    // A person retyping the check time is told nothing until Enter; an empty entry is refused then.
    kit::ClearJournal();
    // These keys turn the 90 entered above into 45, passing through unfinished entries that must
    // raise no alert.
    for (const char* line : {"key Win1.NFYTIME_TED 28", "key Win1.NFYTIME_TED 4", "key Win1.NFYTIME_TED 4",
                             "key Win1.NFYTIME_TED 1 4", "key Win1.NFYTIME_TED 1 5"})
        ASSERT_TRUE(kit::RunCommand(line)) << line;
    EXPECT_TRUE(Alerts().empty());
    ASSERT_TRUE(kit::RunCommand("key Win1.NFYTIME_TED 10"));
    EXPECT_EQ(s->applications[0]->checkTime, 45);
    // Two key 4 lines take away the two digits of 45, so Enter meets an empty entry; the stored 45
    // has to survive it.
    for (const char* line : {"key Win1.NFYTIME_TED 4", "key Win1.NFYTIME_TED 4", "key Win1.NFYTIME_TED 10"})
        ASSERT_TRUE(kit::RunCommand(line)) << line;
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_NE(Alerts()[0].find("Invalid Value!"), std::string::npos) << Alerts()[0];
    EXPECT_EQ(s->applications[0]->checkTime, 45);
}

TEST_F(Window, RunningApplicationGreysItsFieldsAndMailFieldsUnderKeptConnection) {
    EXPECT_STREQ(TED_GetText(W("STATUS_STED")), "");
    // Mode 0 is running and 1 is stopped, so the button offers the opposite action: "&Stop" after
    // 0, "&Start" after 1.
    RELAY_SetAppMode(window, "FIN", 0);
    EXPECT_STREQ(BUT_GetText(W("STARTSTOP_PBUT")), "&Stop");
    for (const char* name : {"NFYTIME_TED", "NUMNFY_CBOX", "CFGSRV_CBUT", "WORKER_TED", "CONNECT_CBOX", "POFFICE_TED",
                             "PROTOCOL_CBOX", "SECURITY_PBUT"})
        EXPECT_FALSE(VOBJ_IsEnabled(W(name))) << name;
    // With the kept connection off, the mail fields open again although FIN is still running,
    // while its check time stays grey.
    s->continuous = 0;
    RELAY_RefreshMainWin(window);
    for (const char* name : {"POFFICE_TED", "PROTOCOL_CBOX", "SECURITY_PBUT"}) EXPECT_TRUE(VOBJ_IsEnabled(W(name))) << name;
    EXPECT_FALSE(VOBJ_IsEnabled(W("NFYTIME_TED")));
    RELAY_SetAppMode(window, "FIN", 1);
    EXPECT_STREQ(BUT_GetText(W("STARTSTOP_PBUT")), "&Start");
    EXPECT_TRUE(VOBJ_IsEnabled(W("NFYTIME_TED")));
    EXPECT_FALSE(VOBJ_IsEnabled(W("WORKER_TED")));   // not configured for a worker
}

// The status line holds the server's longest messages whole.
TEST_F(Window, StatusLineHoldsTheLongestMessages) {
    void* status = W("STATUS_STED");
    VOBJ_Rect box{};
    VOBJ_GetRect(status, &box);
    for (const char* text : {"Started: Sep 30 2026, 12:59:59 PM", "An error occured while processing logfile; Aborting"})
        EXPECT_LE(TED_MeasureText(status, text) + 8, box.right - box.left) << text;
}

TEST_F(Window, BlankWorkerRefusesTheStart) {
    s->applications[0]->configForWorker = 1;
    // Three blanks instead of an empty string, so a check of the length alone would let the start
    // through.
    s->applications[0]->worker = "   ";
    ASSERT_TRUE(kit::RunCommand("page Win1.NBook1 1"));
    ASSERT_TRUE(kit::Press("Win1.STARTSTOP_PBUT"));
    EXPECT_EQ(s->applications[0]->state, 1);
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_NE(Alerts()[0].find("Invalid worker specified."), std::string::npos);
    s->applications[0]->worker = "CLERK";
    ASSERT_TRUE(kit::Press("Win1.STARTSTOP_PBUT"));
    EXPECT_EQ(s->applications[0]->state, 0);
}

TEST_F(Window, LogViewerShowsTheCompleteNewestLinesFirst) {
    std::string bytes;
    int n = 0;
    // Each line is 46 bytes long, so the loop stops at 544 lines and 25024 bytes, well past the
    // 10000 the viewer reads.
    while (bytes.size() < 25000) {
        char line[128];
        std::snprintf(line, sizeof line, "Dec 05 2026|10:00:%02d AM|INFO|FIN|entry %05d\r\n", n % 60, n);
        bytes += line;
        ++n;
    }
    os::WriteWholeFile(log, bytes);
    RELAY_ShowLog(window);
    void* viewer = s->logWindow;
    ASSERT_NE(viewer, nullptr);
    void* list = relay::FindWidget(viewer, "ERROR_LBOX");
    int rows = LBOX_GetNRows(list);
    std::string tail = bytes.substr(bytes.size() - 10000);
    // The last 10000 bytes hold 217 whole lines of 46 bytes and the final 18 bytes of another.
    // That fragment still brings its line feed, so 218 are counted and one is taken off.
    size_t complete = std::count(tail.begin(), tail.end(), '\n') - 1;   // the cut first line is dropped
    EXPECT_EQ(rows, static_cast<int>(complete));
    char newest[32];
    std::snprintf(newest, sizeof newest, "entry %05d", n - 1);
    // Row 1 is the newest entry, here 00543. The columns do not follow the log's order: the text,
    // last in the file, is column 4 and the application is column 5.
    EXPECT_STREQ(LBOX_GetText(list, 1, 4), newest);
    EXPECT_STREQ(LBOX_GetText(list, 1, 1), "INFO");
    EXPECT_STREQ(LBOX_GetText(list, 1, 5), "FIN");
    EXPECT_STREQ(LBOX_GetText(list, 0, 5), "Application");

    // A sixth field stops the loading; rows read so far stay.
    os::WriteWholeFile(log, "Dec 05 2026|10:00:00 AM|INFO|FIN|old\nDec 05 2026|10:00:01 AM|INFO|FIN|bad|extra\n"
                            "Dec 05 2026|10:00:02 AM|WARN| |new\n");
    // The line with six fields stands between two good ones, so just one of them gets into the
    // list. The last line's application is a blank, which keeps its field count at five.
    RES_Notify(window, RELAY_LOG_CHANGED);
    EXPECT_EQ(LBOX_GetNRows(list), 1);
    EXPECT_STREQ(TED_GetText(W("STATUS_STED")), "An error occurred while parsing logfile");

    // Clearing the log empties the open viewer.
    kit::AnswerNextAlert(4);
    // The answer is queued before the press, because the question is asked while the press is
    // being handled.
    ASSERT_TRUE(kit::Press("Win1.LOGFILECLR_PBUT"));
    EXPECT_EQ(LBOX_GetNRows(list), 0);
    EXPECT_STREQ(TED_GetText(W("STATUS_STED")), "Logfile cleared successfully");
    // A log that cannot be cleared is said so, never reported cleared.
    std::string kept = MSGetLogFile();
    MSSetLogFile((kept + ".missing/RELAYD.LOG").c_str());
    kit::AnswerNextAlert(4);
    ASSERT_TRUE(kit::Press("Win1.LOGFILECLR_PBUT"));
    EXPECT_STREQ(TED_GetText(W("STATUS_STED")), "The logfile could not be cleared.");
    MSSetLogFile(kept.c_str());
    WIN_Close(viewer);
    // Closing has to null the pointer, or the settings would go on naming a window that is gone.
    EXPECT_EQ(s->logWindow, nullptr);
}

}  // namespace
