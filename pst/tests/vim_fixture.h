// A VIM world for the PSTVIM tests: a temporary mail store named by HL_VIM_STORE with users alice,
// bob and carol (carol has no password), a current directory that receives "ERROR.LOG", PSTVIM
// loaded through its function table and the VIM stand-in's control calls.
#pragma once

#include "platform/mail/store/mailstore.h"
#include "platform/mail/vim32/vim.h"
#include "platform/os/os.h"
#include "pst/pst.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

class VimWorld : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("pstvim");
        ASSERT_FALSE(dir_.empty());
        root_ = os::JoinPath(dir_, "store");
        work_ = os::JoinPath(dir_, "work");
        ASSERT_TRUE(os::MakeDirectories(work_));
        setenv("HL_VIM_STORE", root_.c_str(), 1);
        setenv("HL_VIM_USER", "bob", 1);
        // HL_BINARY_DIR has to be a string literal macro, since it is joined to "/lib" at compile
        // time.
        setenv("HL_PATH", HL_BINARY_DIR "/lib", 1);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        // The old directory is saved before this change, because ERROR.LOG is expected in the
        // current directory and teardown has to go back.
        ASSERT_EQ(chdir(work_.c_str()), 0);
        mailstore::Store store(root_);
        ASSERT_TRUE(store.AddUser("alice", "Alice Archer", "pw-alice-7"));
        ASSERT_TRUE(store.AddUser("bob", "Bob Baker", "pw-bob-9"));
        ASSERT_TRUE(store.AddUser("carol", "Carol Cook", ""));

        void* pst = os::LoadLibrary("PSTVIM.DLL");
        ASSERT_NE(pst, nullptr) << os::LastLibraryError();
        auto init = reinterpret_cast<PstInitFunctionsFn>(os::GetProcAddress(pst, "PST_InitFunctions"));
        ASSERT_NE(init, nullptr);
        ASSERT_EQ(init(&t_), 0);
        void* vim = os::LoadLibrary("VIM32.DLL");
        ASSERT_NE(vim, nullptr) << os::LastLibraryError();
        // decltype takes the signature from the declaration in vim.h without calling or linking
        // the function, so a changed declaration also changes this cast.
        inject_ = reinterpret_cast<decltype(&VimStandInInject)>(os::GetProcAddress(vim, "VimStandInInject"));
        capability_ = reinterpret_cast<decltype(&VimStandInSetCapability)>(os::GetProcAddress(vim, "VimStandInSetCapability"));
        clock_ = reinterpret_cast<decltype(&VimStandInSetClock)>(os::GetProcAddress(vim, "VimStandInSetClock"));
        callLog_ = reinterpret_cast<decltype(&VimStandInCallLog)>(os::GetProcAddress(vim, "VimStandInCallLog"));
        handles_ = reinterpret_cast<decltype(&VimStandInOpenHandles)>(os::GetProcAddress(vim, "VimStandInOpenHandles"));
        auto reset = reinterpret_cast<decltype(&VimStandInReset)>(os::GetProcAddress(vim, "VimStandInReset"));
        ASSERT_TRUE(inject_ && capability_ && clock_ && callLog_ && handles_ && reset);
        reset();
    }

    // Every VIM handle was closed and no password reached the error log.
    void TearDown() override {
        // The pointer is still null if setup stopped before fetching it.
        if (handles_) {
            EXPECT_EQ(handles_(), 0) << "VIM handles left open";
        }
        std::string log = ErrorLogText();
        EXPECT_EQ(log.find("pw-alice-7"), std::string::npos);
        EXPECT_EQ(log.find("pw-bob-9"), std::string::npos);
        if (!oldCwd_.empty()) {
            // Leaves the temporary directory before it is deleted, so the next test does not start
            // in a directory that is gone.
            EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        }
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    std::string ErrorLogText() const {
        std::string text;
        // The result of the read is not looked at: a test that logged nothing has no file, and the
        // text is then expected to be empty.
        os::ReadWholeFile(os::JoinPath(work_, "ERROR.LOG"), text);
        return text;
    }

    PstHandle Logon(const char* user, const char* password) {
        PstHandle session = nullptr;
        // An EXPECT is used because ASSERT macros need a void function; after a failed logon the
        // test goes on with whatever handle was returned, so callers may want to check it.
        EXPECT_EQ(t_.Init(&session, nullptr, user, user, password), PST_SUCCESS);
        return session;
    }

    // Files a message straight into a mailbox, as if VIM had delivered it.
    std::string Deliver(const char* user, const std::string& subject, const std::string& date = "2026/01/02 09:15",
                        int priority = 1, const char* body = nullptr,
                        std::vector<mailstore::Attachment> attachments = {}) {
        mailstore::Message m;
        m.senderName = "Alice Archer";
        m.senderAddress = "alice";
        m.recipients = {user};
        m.subject = subject;
        m.dateReceived = date;
        m.priority = priority;
        // Keeps a message without a body apart from one with an empty body: null gives false, ""
        // gives true, and both store empty text.
        m.hasBody = body != nullptr;
        m.body = body ? body : "";
        m.attachments = std::move(attachments);
        EXPECT_TRUE(mailstore::Store(root_).Deliver(user, m));
        // Nothing above sets the id, so it must be read after the delivery.
        return m.id;
    }

    static std::string Workflow(const std::string& userSubject) {
        // The literal fills all 59 fixed columns, 10 + 8 + 30 + 11, so the user subject starts
        // exactly where the parser looks for it. A different length would shift the fields.
        return "HLMAIL:*01W1******" + std::string(30, '*') + "APP********" + userSubject;
    }

    std::string dir_, root_, work_, oldCwd_;
    // Value-initialised, so its slots are null until PST_InitFunctions has filled them.
    PstFunctionTable t_{};
    decltype(&VimStandInInject) inject_ = nullptr;
    decltype(&VimStandInSetCapability) capability_ = nullptr;
    decltype(&VimStandInSetClock) clock_ = nullptr;
    decltype(&VimStandInCallLog) callLog_ = nullptr;
    decltype(&VimStandInOpenHandles) handles_ = nullptr;
};
