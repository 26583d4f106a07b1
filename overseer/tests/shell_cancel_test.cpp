// The Shell's download run in this process against dicthost and a copy of the demo host, with the
// cancel box pressed while TABL downloads: a helper thread stands in for the user's click and
// posts the press to the GUI thread, which the download's progress dispatching delivers. The stop
// reaches the host, INDC and COLM are not started, message 40 is shown and the session ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "overseer/tool.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/lnq/tests/dicthost_process.h"
#include "platform/os/os.h"

namespace {

const std::string kBin = std::string(HL_BINARY_DIR) + "/bin";
const std::string kDemo = std::string(HL_BINARY_DIR) + "/demo-image";

std::string ReadFile(const std::string& path) {
    std::string s;
    os::ReadWholeFile(path, s);
    return s;
}

void PressCancel(void*) { kit::Press("AbortBoxWin.CANCEL"); }

TEST(ShellCancel, CancelDuringTablSendsTheStopAndEndsTheRun) {
    std::string dir = os::MakeTempDirectory("overseer-cancel");
    std::string tables = dir + "/tables";
    os::MakeDirectories(tables);
    std::ostringstream tabl;
    tabl << "55\n";
    for (int i = 0; i < 3000; ++i) tabl << i << " TABLE\n";
    os::WriteWholeFile(tables + "/TABL.tab", tabl.str());
    for (const char* code : {"TBDR", "INDC", "COLM"})
        os::WriteWholeFile(tables + "/" + code + ".tab", ReadFile(std::string(HL_TEST_DATA) + "/dict/" + code + ".tab"));
    os::WriteWholeFile(tables + "/scenario", "delay 30\n");
    for (const char* file : {"host.db", "DEMO.PRO"}) os::WriteWholeFile(dir + "/" + file, ReadFile(kDemo + "/" + file));
    os::WriteWholeFile(dir + "/QDPE_2.INI", "[COMMUNICATIONS]\nCompression = 0\nServiceUserId = 1234\nServicePassword = 5678\n");
    DicthostProcess host(kBin + "/dicthost", dir,
                         {"--dir", tables, "--identity", "1234:5678", "--log", dir + "/host.log", "--script", tables + "/scenario"});
    ASSERT_GT(host.Port(), 0);
    std::string ini = ReadFile(kDemo + "/DEMO.INI");
    ini.insert(ini.find("[FINSESS]\n") + 10, "LnqHost=" + host.Endpoint() + "\n");
    os::WriteWholeFile(dir + "/DEMO.INI", ini);
    os::MakeDirectories(dir + "/FIN");
    os::WriteWholeFile(dir + "/applist.cfg", "FIN,Financials," + dir + "/FIN,FIN1\n");

    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    setenv("HL_HOSTDB", (dir + "/host.db").c_str(), 1);
    setenv("HL_PATH", (dir + ";" + kBin).c_str(), 1);
    std::string panel = "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                        "press GATEIN_SECTION_SIGNON.OK\n";
    kit::Reset();
    kit::SetScript("type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                   "press GATEIN_DESKTOP_1.OK\npress Shell.DOWNLOAD\npress Win1.OK\npress TableSelect.OK\n" +
                   panel + panel + "press Shell.CLOSE\n");

    // The user's click: once TABL's blocks flow, the press is posted to the GUI thread.
    std::atomic<bool> stop{false};
    std::thread user([&] {
        while (!stop) {
            std::string log = ReadFile(dir + "/host.log");
            size_t first = log.find("01 TABL");
            if (first != std::string::npos && log.find("01 TABL", first + 1) != std::string::npos) {
                EVT_PostToGui(PressCancel, nullptr);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    int result = Overseer_Main(0, nullptr);
    stop = true;
    user.join();
    std::filesystem::current_path(old);

    EXPECT_EQ(result, 0);
    std::string log = ReadFile(dir + "/host.log");
    EXPECT_NE(log.find("11 TABL"), std::string::npos) << log;
    EXPECT_EQ(log.find("INDC"), std::string::npos) << log;
    EXPECT_EQ(log.find("COLM"), std::string::npos) << log;
    bool message40 = false;
    for (const std::string& line : kit::Journal()) message40 |= line.find("The download was cancelled.") != std::string::npos;
    EXPECT_TRUE(message40);
    EXPECT_TRUE(os::FileExists(dir + "/FIN/TBDR.seq"));
    EXPECT_FALSE(os::FileExists(dir + "/FIN/TABL.seq"));   // a stopped table is not put in place
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
