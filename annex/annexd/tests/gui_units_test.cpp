// The server program's small rules: port texts, time-out values, the Notes common name, and the
// message log window's loading of the newest complete lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>
#include <filesystem>
#include <string>

#include "annex/annexd/gui/atmain.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "wkres/wkres.h"

namespace {

TEST(AnnexdRules, PortTexts) {
    struct { const char* text; int port; } cases[] = {
        {"8080", 8080}, {"1", 1}, {"65535", 65535}, {"80a", 0}, {"-1", 0}, {"0", 0},
        {"65536", 0}, {"65537", 0}, {"", 0}, {"000080", 0}, {" 80", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(annexd::ParsePort(c.text), c.port) << "'" << c.text << "'";
}

TEST(AnnexdRules, WinsockTimeoutValues) {
    struct { const char* value; int ms; } cases[] = {
        {"30", 30000}, {"30s", 10000}, {"0", 10000}, {"-5", 10000}, {"", 10000}, {nullptr, 10000},
        {"2147483", 2147483000}, {"2147484", 10000}, {"123456789012", 10000},
    };
    for (const auto& c : cases) EXPECT_EQ(annexd::TimeoutMs(c.value), c.ms) << (c.value ? c.value : "(missing)");
}

TEST(AnnexdRules, CreationTimeText) {
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(annexd::CreatedText(1796461749), "Sat Dec  5 09:09:09 2026\n");
    EXPECT_EQ(annexd::CreatedText(1797327000), "Tue Dec 15 09:30:00 2026\n");
}

TEST(AnnexdRules, CommonNameOfTheNotesUser) {
    struct { const char* name; const char* common; } cases[] = {
        {"CN=Clerk One/OU=Sales/O=Head", "Clerk One"}, {"CN=Clerk One/O=Head", "Clerk One"},
        {"CN=Clerk One", "Clerk One"}, {"Clerk One", ""},
    };
    for (const auto& c : cases) {
        std::string common = "stale";
        EXPECT_EQ(S_GetCommonName(c.name, &common), 1);
        EXPECT_EQ(common, c.common) << c.name;
    }
    std::string common;
    EXPECT_EQ(S_GetCommonName(nullptr, &common), 0);
}

// A 25,000-byte log: only the complete lines of its last 10,000 bytes, newest first; a line whose
// message holds "|" ends the loading there; CR LF and LF line ends both read.
TEST(AnnexdLogWindow, ShowsTheNewestCompleteLinesOfTheTail) {
    std::string dir = os::MakeTempDirectory("annexd_log");
    std::string old = std::filesystem::current_path().string();
    os::SetCurrentDirectory(dir);
    kit::Reset();
    void* window = WIN_Create("LogWin");
    void* list = CLASS_NewObject(LBOX_Class());
    RES_AddChild(window, list);
    std::string text;
    int n = 0;
    while (text.size() < 25000) {
        char line[128];
        std::snprintf(line, sizeof line, "Dec 16 2026|10:00:%02d AM|INFO|CLAIMS|Line %05d%s", n % 60, n,
                      n % 2 ? "\r\n" : "\n");
        text += line;
        ++n;
    }
    ASSERT_TRUE(os::WriteWholeFile("ANNEXD.LOG", text));
    ATLOG_LoadLog(list);
    int rows = LBOX_GetNRows(list);
    ASSERT_GT(rows, 100);
    auto* newest = reinterpret_cast<LogLineRec*>(LBOX_GetCellValue(list, 1, 1));
    auto* oldest = reinterpret_cast<LogLineRec*>(LBOX_GetCellValue(list, rows, 1));
    char last[16];
    std::snprintf(last, sizeof last, "Line %05d", n - 1);
    EXPECT_STREQ(newest->message, last);
    EXPECT_STREQ(newest->kind, "INFO");
    EXPECT_STREQ(newest->date, "Dec 16 2026");
    EXPECT_STREQ(newest->source, "CLAIMS");
    // The oldest row shown is a whole line that starts inside the tail.
    size_t at = text.find(std::string("CLAIMS|") + oldest->message);
    ASSERT_NE(at, std::string::npos);
    EXPECT_GE(text.rfind('\n', at) + 1, text.size() - 10000);
    EXPECT_EQ(rows, n - static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(text.size() - 10000), '\n')) - 1);

    ASSERT_TRUE(os::WriteWholeFile("ANNEXD.LOG", "Dec 16 2026|10:00:00 AM|INFO|A|first\n"
                                                 "Dec 16 2026|10:00:01 AM|INFO|A|with | bar\n"
                                                 "Dec 16 2026|10:00:02 AM|WARN|A|last\n"));
    ATLOG_LoadLog(list);
    ASSERT_EQ(LBOX_GetNRows(list), 1);
    EXPECT_STREQ(reinterpret_cast<LogLineRec*>(LBOX_GetCellValue(list, 1, 1))->message, "last");
    ASSERT_TRUE(os::WriteWholeFile("ANNEXD.LOG", ""));
    ATLOG_LoadLog(list);   // frees the rows
    EXPECT_EQ(LBOX_GetNRows(list), 0);
    RES_Destroy(window);
    kit::Reset();
    os::SetCurrentDirectory(old);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Five server windows step 22 right and down from the resource position; once the vertical
// step reached 88 the next goes back to the top, 22 further right.
TEST(AnnexdServerWindows, PlacementSteps) {
    kit::Reset();
    ASSERT_TRUE(RES_LoadModule("annexd", "annexd.dat"));
    ServerWinOffsets offsets{0, 0};
    std::vector<void*> windows;
    std::vector<std::pair<int, int>> seen;
    VOBJ_Rect origin{};
    for (int i = 0; i < 5; ++i) {
        auto* record = static_cast<AttachmentServerRec*>(std::calloc(1, sizeof(AttachmentServerRec)));
        std::snprintf(record->portText, sizeof record->portText, "%d", 7000 + i);
        void* window = SRVWIN_Create(record, 0, &offsets);
        ASSERT_NE(window, nullptr);
        VOBJ_Rect rect{};
        VOBJ_GetRect(window, &rect);
        if (i == 0) origin = rect;
        seen.push_back({rect.left - origin.left, rect.top - origin.top});
        record->closing = 1;   // closed below without the question, the record freed by the window
        windows.push_back(window);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {22, 22}, {44, 44}, {66, 66}, {110, 0}}));
    // None opens over the main window (1000 x 680 from the screen's top left, where it opens):
    // its server list, its Port field and the panels' boxes and fields stay in sight.
    for (void* window : windows) {
        VOBJ_Rect rect{};
        VOBJ_GetRect(window, &rect);
        EXPECT_GE(rect.top, 680) << rect.left << "," << rect.top;
    }
    for (void* window : windows) WIN_Close(window);
    kit::Reset();
}

}  // namespace

namespace {

int CountLines(const std::string& prefix) {
    int n = 0;
    for (const std::string& line : kit::Journal()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

// The server list of a main window without a desktop: Create refused while the Notes password is
// unproven, three servers created stopped, Terminate of all three asks once with the count.
TEST(AnnexdServerList, CreateNeedsAProvenPasswordAndTerminateOfThreeAsksOnce) {
    kit::Reset();
    ASSERT_TRUE(RES_LoadModule("annexd", "annexd.dat"));
    CWIN_Install();
    void* win = WIN_Load("annexd", "Win1");
    ASSERT_NE(win, nullptr);
    WIN_Init(win);
    void* list = annexd::Find(win, "ServerList");
    AppAttachmentInfo info{};
    S_SetNotesPwdValidated(win, 0);
    S_CreateServer("7001", "CLAIMS", "127.0.0.1", &info, list, win, 0);
    EXPECT_EQ(CountLines("alert info \"Lotus Notes password is not validated. HALCYON Attachments Server not created.\""), 1);
    S_SetNotesPwdValidated(win, 1);
    for (const char* port : {"7001", "7002", "7003"}) S_CreateServer(port, "CLAIMS", "127.0.0.1", &info, list, win, 0);
    ASSERT_EQ(LBOX_GetNRows(list), 3);
    EXPECT_STREQ(LBOX_GetText(list, 2, 4), "Stopped");
    for (int row = 1; row <= 3; ++row) LBOX_SelectCell(list, row, 1, 1);
    kit::AnswerNextAlert(ALRTW_YES);
    S_TerminateCommand(win);
    EXPECT_EQ(LBOX_GetNRows(list), 0);
    EXPECT_EQ(CountLines("alert question \"Terminate the 3 selected HALCYON Attachments Servers?\""), 1);
    EXPECT_EQ(CountLines("alert question"), 1);
    EXPECT_EQ(CountLines("close ServerWin"), 3);
    RES_Destroy(win);
    kit::Reset();
}

}  // namespace

namespace {

// A person picks servers in the list with the mouse: a click anywhere in a row picks the row,
// Ctrl+click adds one, Shift+click the rows from the first picked; Terminate then asks once about
// the count and removes them.
TEST(AnnexdServerList, APersonsShiftAndCtrlClicksPickSeveralServers) {
    kit::Reset();
    ASSERT_TRUE(RES_LoadModule("annexd", "annexd.dat"));
    CWIN_Install();
    void* win = WIN_Load("annexd", "Win1");
    ASSERT_NE(win, nullptr);
    WIN_Init(win);
    WIN_Show(win);
    void* list = annexd::Find(win, "ServerList");
    AppAttachmentInfo info{};
    S_SetNotesPwdValidated(win, 1);
    for (const char* port : {"7001", "7002", "7003", "7004"}) S_CreateServer(port, "CLAIMS", "127.0.0.1", &info, list, win, 0);
    ASSERT_EQ(LBOX_GetNRows(list), 4);
    const char* titles[] = {"Port", "Application", "Time Created", "Status"};   // as the main window's set-up
    for (int col = 1; col <= 4; ++col) LBOX_SetText(list, 0, col, titles[col - 1]);
    // The list lies at (10, 10) of the window, its headings in the first row drawn: row r is
    // drawn 20 pixels lower each, the "Application" column from x 80 on.
    auto click = [&](int row, int x, unsigned mods) {
        std::string y = std::to_string(10 + 1 + 20 * row + 10);
        ASSERT_TRUE(kit::RunCommand("hit Win1 " + std::to_string(x) + " " + y + " 1 " + std::to_string(mods)));
    };
    click(1, 120, 0);
    click(2, 120, EVT_MOD_CTRL);
    click(4, 300, EVT_MOD_CTRL);
    std::string picked;
    for (int row = 1; row <= 4; ++row) picked += LBOX_IsSelected(list, row, 1) ? '1' : '.';
    EXPECT_EQ(picked, "11.1");
    click(2, 120, 0);
    click(4, 40, EVT_MOD_SHIFT);
    picked.clear();
    for (int row = 1; row <= 4; ++row) picked += LBOX_IsSelected(list, row, 1) ? '1' : '.';
    EXPECT_EQ(picked, ".111");
    kit::AnswerNextAlert(ALRTW_YES);
    S_TerminateCommand(win);
    EXPECT_EQ(CountLines("alert question \"Terminate the 3 selected HALCYON Attachments Servers?\""), 1);
    ASSERT_EQ(LBOX_GetNRows(list), 1);
    EXPECT_STREQ(LBOX_GetText(list, 1, 1), "7001");
    click(1, 120, 0);   // the last one goes too, with its own question
    kit::AnswerNextAlert(ALRTW_YES);
    S_TerminateCommand(win);
    EXPECT_EQ(LBOX_GetNRows(list), 0);
    RES_Destroy(win);
    kit::Reset();
}

}  // namespace
