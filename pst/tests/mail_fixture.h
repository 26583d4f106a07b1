// A mail world for the PSTMAPI and driver tests: a temporary store with users alice and bob, a
// temporary folder for MAPI's attachment copies, a current directory that receives "ERROR.LOG",
// PSTMAPI loaded through its function table and the Simple MAPI stand-in's control calls.
#pragma once

#include "platform/mail/mapi32/simplemapi.h"
#include "platform/mail/store/mailstore.h"
#include "platform/os/os.h"
#include "pst/pst.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class MailWorld : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("pstmapi");
        ASSERT_FALSE(dir_.empty());
        root_ = os::JoinPath(dir_, "store");
        tmp_ = os::JoinPath(dir_, "tmp");
        work_ = os::JoinPath(dir_, "work");
        ASSERT_TRUE(os::MakeDirectories(tmp_) && os::MakeDirectories(work_));
        setenv("HL_MAPI_STORE", root_.c_str(), 1);
        const char* tmpdir = std::getenv("TMPDIR");
        oldTmp_ = tmpdir ? tmpdir : "";
        hadTmp_ = tmpdir != nullptr;
        setenv("TMPDIR", tmp_.c_str(), 1);
        setenv("HL_PATH", HL_BINARY_DIR "/lib", 1);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(chdir(work_.c_str()), 0);
        mailstore::Store store(root_);
        ASSERT_TRUE(store.AddUser("alice", "Alice Archer", "pw-alice-7"));
        ASSERT_TRUE(store.AddUser("bob", "Bob Baker", "pw-bob-9"));

        void* pst = os::LoadLibrary("PSTMAPI.DLL");
        ASSERT_NE(pst, nullptr) << os::LastLibraryError();
        auto init = reinterpret_cast<PstInitFunctionsFn>(os::GetProcAddress(pst, "PST_InitFunctions"));
        ASSERT_NE(init, nullptr);
        ASSERT_EQ(init(&t_), 0);
        void* mapi = os::LoadLibrary("MAPI32.DLL");
        ASSERT_NE(mapi, nullptr) << os::LastLibraryError();
        inject_ = reinterpret_cast<decltype(&MapiStandInInject)>(os::GetProcAddress(mapi, "MapiStandInInject"));
        reset_ = reinterpret_cast<decltype(&MapiStandInReset)>(os::GetProcAddress(mapi, "MapiStandInReset"));
        clock_ = reinterpret_cast<decltype(&MapiStandInSetClock)>(os::GetProcAddress(mapi, "MapiStandInSetClock"));
        callLog_ = reinterpret_cast<decltype(&MapiStandInCallLog)>(os::GetProcAddress(mapi, "MapiStandInCallLog"));
        buffers_ = reinterpret_cast<decltype(&MapiStandInOutstandingBuffers)>(
            os::GetProcAddress(mapi, "MapiStandInOutstandingBuffers"));
        logonDir_ = reinterpret_cast<decltype(&MapiStandInSetLogonDirectory)>(
            os::GetProcAddress(mapi, "MapiStandInSetLogonDirectory"));
        ASSERT_TRUE(inject_ && reset_ && clock_ && callLog_ && buffers_ && logonDir_);
        reset_();
    }

    // Every MAPI buffer went back, no attachment copy stayed behind and no password was logged.
    void TearDown() override {
        if (buffers_) {
            EXPECT_EQ(buffers_(), buffersKeptByDesign_) << "MAPI buffers not given back";
        }
        EXPECT_TRUE(os::ListDirectory(tmp_).empty()) << "temporary files left behind";
        std::string log = ErrorLogText();
        EXPECT_EQ(log.find("pw-alice-7"), std::string::npos);
        EXPECT_EQ(log.find("pw-bob-9"), std::string::npos);
        if (!oldCwd_.empty()) {
            EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
        }
        // The next test of the same process makes its folders where this one found them.
        if (hadTmp_) {
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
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
        EXPECT_EQ(t_.Init(&session, "", user, user, password), PST_SUCCESS);
        return session;
    }

    // Files a message straight into a mailbox, as if the mail system had delivered it.
    void Deliver(const char* user, const std::string& subject, const std::string& date = "2026/01/02 09:15",
                 const std::string& sender = "Alice Archer", const char* body = nullptr) {
        mailstore::Message m;
        m.senderName = sender;
        m.senderAddress = "alice";
        m.recipients = {user};
        m.subject = subject;
        m.dateReceived = date;
        m.hasBody = body != nullptr;
        m.body = body ? body : "";
        ASSERT_TRUE(mailstore::Store(root_).Deliver(user, m));
    }

    // A valid workflow subject with the given user subject.
    static std::string Workflow(const std::string& userSubject) {
        return "HLMAIL:*01W1******" + std::string(30, '*') + "APP********" + userSubject;
    }

    std::string dir_, root_, tmp_, work_, oldCwd_, oldTmp_;
    bool hadTmp_ = false;
    int buffersKeptByDesign_ = 0;  // a refused MAPIFreeBuffer keeps its buffer
    PstFunctionTable t_{};
    decltype(&MapiStandInInject) inject_ = nullptr;
    decltype(&MapiStandInReset) reset_ = nullptr;
    decltype(&MapiStandInSetClock) clock_ = nullptr;
    decltype(&MapiStandInCallLog) callLog_ = nullptr;
    decltype(&MapiStandInOutstandingBuffers) buffers_ = nullptr;
    decltype(&MapiStandInSetLogonDirectory) logonDir_ = nullptr;
};
