// Bringing the demo installation up to date from the image the build writes (cmake/demo_sync.cmake,
// run as the build runs it): a first run copies everything; a file a run of the demo changed keeps
// its changes through the next build; a file the build wrote again replaces the changed copy.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/os/os.h"

namespace {

class DemoSync : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("demo-sync");
        ASSERT_FALSE(dir_.empty());
        image_ = os::JoinPath(dir_, "image");
        installation_ = os::JoinPath(dir_, "demo");
        ASSERT_TRUE(os::MakeDirectories(os::JoinPath(image_, "overseer")));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    int Sync() const {
        return os::StartProcess({HL_CMAKE, "-DIMAGE=" + image_, "-DINSTALLATION=" + installation_,
                                 "-DSTAMP=" + os::JoinPath(dir_, "stamp"), "-P", HL_DEMO_SYNC},
                                true);
    }
    // Writes a file of the image dated `secondsAgo` in the past (the build wrote it then).
    void Build(const std::string& name, const std::string& text, int secondsAgo = 0) const {
        std::string path = os::JoinPath(image_, name);
        ASSERT_TRUE(os::WriteWholeFile(path, text));
        if (secondsAgo == 0) return;
        timeval now{};
        gettimeofday(&now, nullptr);
        timeval times[2] = {{now.tv_sec - secondsAgo, 0}, {now.tv_sec - secondsAgo, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
    std::string Installed(const std::string& name) const {
        std::string text;
        return os::ReadWholeFile(os::JoinPath(installation_, name), text) ? text : "(none)";
    }

    std::string dir_, image_, installation_;
};

TEST_F(DemoSync, WhatARunChangedStaysUntilTheBuildWritesTheFileAgain) {
    Build("DEMO.INI", "[DESKTOP]\n", 60);
    Build("host.db", "rows", 60);
    Build("overseer/settings.ini", "[Overseer]\n", 60);
    ASSERT_EQ(Sync(), 0);
    EXPECT_EQ(Installed("DEMO.INI"), "[DESKTOP]\n");
    EXPECT_EQ(Installed("overseer/settings.ini"), "[Overseer]\n");

    // A session writes its options and a row; the next build changes nothing of the demo.
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(installation_, "DEMO.INI"), "[DESKTOP]\n[User Options]\nBlueBg=1\n"));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(installation_, "host.db"), "rows and a new row"));
    ASSERT_EQ(Sync(), 0);
    EXPECT_EQ(Installed("DEMO.INI"), "[DESKTOP]\n[User Options]\nBlueBg=1\n");
    EXPECT_EQ(Installed("host.db"), "rows and a new row");

    // The build writes the host again (its script changed) and adds a file: both arrive, the
    // options stay.
    Build("host.db", "new rows");
    Build("VEND.DAT", "library");
    ASSERT_EQ(Sync(), 0);
    EXPECT_EQ(Installed("host.db"), "new rows");
    EXPECT_EQ(Installed("VEND.DAT"), "library");
    EXPECT_EQ(Installed("DEMO.INI"), "[DESKTOP]\n[User Options]\nBlueBg=1\n");
}

// A file deleted from the installation comes back with the next build.
TEST_F(DemoSync, AFileTheInstallationLacksIsCopied) {
    Build("road.txt", "close Win1\n", 60);
    ASSERT_EQ(Sync(), 0);
    ASSERT_TRUE(os::RemoveFile(os::JoinPath(installation_, "road.txt")));
    ASSERT_EQ(Sync(), 0);
    EXPECT_EQ(Installed("road.txt"), "close Win1\n");
}

}  // namespace
