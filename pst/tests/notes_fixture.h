// A Notes world for the PSTNOTES tests: a Notes data directory with the server "Hub" (address
// book, mail box, the mail files of alice and bob), their ID files with passwords, the client's
// "notes.ini" in a folder on PATH, the users' override files in a folder on HL_PATH, a current
// directory that receives "ERROR.LOG" and "$hlnotes.ini", and PSTNOTES through its table.
#pragma once

#include "platform/mail/passkeep/passkeep.h"
#include "platform/notes/notesapi.h"
#include "platform/os/os.h"
#include "pst/pst.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class NotesWorld : public ::testing::Test {
protected:
    void SetUp() override {
        PassKeepStandInClear();   // each case counts the passwords handed over by its own logons
        dir_ = os::MakeTempDirectory("pstnotes");
        ASSERT_FALSE(dir_.empty());
        data_ = os::JoinPath(dir_, "notesdata");
        client_ = os::JoinPath(dir_, "client");
        settings_ = os::JoinPath(dir_, "settings");
        work_ = os::JoinPath(dir_, "work");
        ASSERT_TRUE(os::MakeDirectories(client_) && os::MakeDirectories(settings_) && os::MakeDirectories(work_));
        setenv("HL_NOTES_DATA", data_.c_str(), 1);
        setenv("HL_PATH", (settings_ + ";" + HL_BINARY_DIR "/lib").c_str(), 1);
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        setenv("PATH", (client_ + ":" + oldPath_).c_str(), 1);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(chdir(work_.c_str()), 0);
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(client_, "notes.ini"),
                                       "[Notes]\nMailServer=Hub\nKeyFilename=nobody.id\nEXTMGR_ADDINS=abc\n"));
        for (const char* user : {"alice", "bob"})
            ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(settings_, std::string(user) + ".nts"),
                                           std::string("[Notes]\nKeyFilename=") + user + ".id\nMailFile=mail\\" + user +
                                               ".nsf\n"));
        ASSERT_TRUE(NtStandInCreateId("alice.id", "Alice Archer", "pw-alice-7"));
        ASSERT_TRUE(NtStandInCreateId("bob.id", "Bob Baker", "pw-bob-9"));
        ASSERT_TRUE(NtStandInAddPerson("Hub", "Alice Archer", "alice", "mail\\alice.nsf"));
        ASSERT_TRUE(NtStandInAddPerson("Hub", "Bob Baker", "bob", "mail\\bob.nsf"));

        void* pst = os::LoadLibrary("PSTNOTES.DLL");
        ASSERT_NE(pst, nullptr) << os::LastLibraryError();
        library_ = pst;
        auto init = reinterpret_cast<PstInitFunctionsFn>(os::GetProcAddress(pst, "PST_InitFunctions"));
        ASSERT_NE(init, nullptr);
        ASSERT_EQ(init(&t_), 0);
        NtStandInReset();
    }

    // Every Notes handle was closed, no temporary file stayed and no password reached the log.
    void TearDown() override {
        EXPECT_EQ(NtStandInOpenHandles(), 0) << "Notes handles left open";
        std::string log = ErrorLogText();
        EXPECT_EQ(log.find("pw-alice-7"), std::string::npos);
        EXPECT_EQ(log.find("pw-bob-9"), std::string::npos);
        for (const auto& name : os::ListDirectory(work_))
            EXPECT_TRUE(name == "ERROR.LOG" || name.find(".bin") != std::string::npos) << name << " left behind";
        setenv("PATH", oldPath_.c_str(), 1);
        if (!oldCwd_.empty()) {
            EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        }
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    std::string ErrorLogText() const {
        std::string text;
        os::ReadWholeFile(os::JoinPath(work_, "ERROR.LOG"), text);
        return text;
    }

    PstHandle Logon(const char* user, const char* password) {
        PstHandle session = nullptr;
        EXPECT_EQ(t_.Init(&session, "", user, user, password), PST_SUCCESS) << ErrorLogText();
        return session;
    }

    std::string dir_, data_, client_, settings_, work_, oldCwd_, oldPath_;
    void* library_ = nullptr;
    PstFunctionTable t_{};
};
