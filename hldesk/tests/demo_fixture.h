// What the desktop's process tests share: the test data and program folders, reading a whole
// file, and a fixture holding a fresh copy of the demo installation in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/os.h"

namespace hldesk_test {

inline const std::string kData = std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/";
inline const std::string kBin = std::string(HL_BINARY_DIR) + "/bin";

inline std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

// dir_: the test's temporary folder (removed afterwards); demo_: the demo installation copied
// into it.
class DemoInstall : public ::testing::Test {
protected:
    explicit DemoInstall(const char* prefix) : prefix_(prefix) {}
    void SetUp() override {
        dir_ = os::MakeTempDirectory(prefix_);
        ASSERT_FALSE(dir_.empty());
        demo_ = os::JoinPath(dir_, "demo");
        std::filesystem::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo_, std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    std::string dir_, demo_;

private:
    const char* prefix_;
};

}  // namespace hldesk_test
