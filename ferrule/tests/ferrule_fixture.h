// The update program's test fixtures: a local tree, a network tree and the program's settings for
// each test, with ferrule run as a process; the relocation fixture adds a moved network tree.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/os.h"

namespace ferruletest {

namespace fs = std::filesystem;

class FerruleRun : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = os::MakeTempDirectory("ferrule-run");
        ASSERT_FALSE(root_.empty());
        local_ = root_ + "/local";
        remote_ = root_ + "/remote";
        cwd_ = root_ + "/cwd";
        fs::create_directories(remote_ + "/SYSTEM");
        fs::create_directories(cwd_);
        fs::create_directories(root_ + "/frl");
        const std::string apps = std::string(HL_BINARY_DIR) + "/tests/ferrule-apps";
        const char* path = std::getenv("PATH");
        setenv("PATH", (apps + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
        setenv("HL_LHOME", local_.c_str(), 1);
        setenv("HL_CACHE", "YES", 1);
        setenv("HL_FRL_HOME", (root_ + "/frl").c_str(), 1);
        setenv("HL_APPFRAME_HEADLESS", "1", 1);
        setenv("HL_APPFRAME_RECORD", (root_ + "/record.txt").c_str(), 1);
        setenv("FAKE_APP_RECORD", (root_ + "/app.txt").c_str(), 1);
        for (const char* name : {"HL_RHOME", "HL_LIBDIR", "HL_APPFRAME_ANSWERS", "HL_FRL_VANISH_AFTER", "VE_VEVO"})
            unsetenv(name);
        // The network home comes from FRL's environment array, as on a user's machine.
        Put(root_ + "/frl/environment.txt", "HL_RHOME=" + remote_ + "\n");
    }

    void TearDown() override {
        std::error_code ignored;
        fs::permissions(local_ + "/BIN/KEEP.DAT", fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove_all(root_, ignored);
    }

    // Writes a file (making its directories) with a modification time `age` seconds in the past.
    static void Put(const std::string& path, const std::string& text, int age = 0) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(age));
    }

    static std::string Read(const std::string& path) {
        std::string text;
        os::ReadWholeFile(path, text);
        return text;
    }

    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), std::string(HL_BINARY_DIR) + "/bin/ferrule");
        return os::StartProcess(args, true, cwd_);
    }

    std::string Log() { return Read(cwd_ + "/TIDEMARK.LOG"); }
    std::string Record() { return Read(root_ + "/record.txt"); }

    // Waits for a file that a started program writes (bounded far beyond any run, so a program
    // that never writes it fails the test instead of hanging it).
    static std::string WaitFor(const std::string& path) {
        for (int i = 0; i < 1200; ++i) {
            std::string text = Read(path);
            if (!text.empty()) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }
    std::string AppRecord() { return WaitFor(root_ + "/app.txt"); }

    void WriteSettings(const std::string& tree, const std::string& text) { Put(tree + "/SYSTEM/TIDEMARK.INI", text); }

    std::string root_, local_, remote_, cwd_;
};

// The network tree moved: the old tree's move file names the new one.
class FerruleRelocation : public FerruleRun {
protected:
    void SetUp() override {
        FerruleRun::SetUp();
        moved_ = root_ + "/moved";
        WriteSettings(remote_, "[MAIN]\nApplicationName=Main\n[BIN]\nINCLUDE=*.*\n");
        WriteSettings(moved_, "[MAIN]\nApplicationName=Moved\n[BIN]\nINCLUDE=*.*\n");
        Put(remote_ + "/BIN/OLD_TREE.DAT", "old tree");
        Put(moved_ + "/BIN/NEW_TREE.DAT", "new tree");
        Put(remote_ + "/SYSTEM/TIDEMARK.MOV", "\n   " + moved_ + "   more words\n");
        Put(moved_ + "/SYSTEM/TIDEMARK.MOV", moved_);  // names the tree it sits in
    }
    std::string Stored() { return Read(root_ + "/frl/registry.txt"); }
    std::string moved_;
};

}  // namespace ferruletest
