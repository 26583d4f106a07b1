// The script's "await" command: it holds the script until another thread makes the file, and
// gives an error line (the script going on) when the file never comes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"

namespace {

TEST(KitAwait, WaitsForAFileMadeByAnotherThreadAndFailsWhenItNeverComes) {
    kit::Reset();
    std::string dir = os::MakeTempDirectory("kit_await");
    std::string marker = os::JoinPath(dir, "ready");
    std::thread maker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        os::WriteWholeFile(marker, "x");
    });
    auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_TRUE(kit::RunCommand("await " + marker + " 5000", &error)) << error;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(40));
    maker.join();

    EXPECT_FALSE(kit::RunCommand("await " + os::JoinPath(dir, "never") + " 30", &error));
    EXPECT_NE(error.find("did not appear within 30 ms"), std::string::npos) << error;
    EXPECT_FALSE(kit::RunCommand("await", &error));
    os::RemoveFile(marker);
    std::filesystem::remove_all(dir);
    kit::Reset();
}

}  // namespace
