// The CPI-C pipe over the WinCPIC stand-in: configuration, chunked writes with one flush, reads
// that end with the partner's deallocation, non-blocking reads, the security check and a missing
// WinCPIC library.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "comm/bedrock/prof.h"
#include "comm/ducts/tests/commtest.h"
#include "comm/ducts/zmxcpic.h"
#include "platform/os/os.h"

namespace {

class CPICPipe : public ZMXWINCPICPipe {
public:
    explicit CPICPipe(ZMXErrorStruct* e) : ZMXAbstractCommPipe(e, 1024), ZMXWINCPICPipe(e, 1024) {}
    const char* systemName() const { return mszSystemName; }
    using ZMXWINCPICPipe::ZMXDeallocateConversation;
};

// The stand-in's calls since the last look whose lines begin with one of the prefixes.
std::string Calls(std::initializer_list<const char*> prefixes) {
    // Kept loaded: the stand-in keeps its log from the first look on, and an unload would forget it.
    static void* library = os::LoadLibrary("WINCPIC.DLL");
    auto log = reinterpret_cast<HLWinCPICCallLog_t>(os::GetProcAddress(library, "HLWinCPICCallLog"));
    // The first call has no buffer and only gives the length; the second fills the text and, with
    // its last argument 1, empties the log, so the next look sees newer calls alone. One byte is
    // added for the terminator.
    std::string text(log(nullptr, 0, 0) + 1, '\0');
    log(text.data(), text.size(), 1);
    // c_str() stops at the terminator, so the spare zero byte does not become part of the last
    // line.
    std::istringstream lines(text.c_str());
    std::string line, out;
    // An empty prefix list returns nothing, but the log has been emptied all the same.
    while (std::getline(lines, line))
        for (const char* prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) out += line + ";";
    return out;
}

// The stand-in's sends and flushes since the last call.
std::string SendsAndFlushes() {
    // Kept loaded: the stand-in keeps its log from the first look on, and an unload would forget it.
    static void* library = os::LoadLibrary("WINCPIC.DLL");
    auto log = reinterpret_cast<HLWinCPICCallLog_t>(os::GetProcAddress(library, "HLWinCPICCallLog"));
    std::string text(log(nullptr, 0, 0) + 1, '\0');
    log(text.data(), text.size(), 1);
    std::istringstream lines(text.c_str());
    std::string line, out;
    // CMSEND lines carry a length after the name, so they match by prefix; CMFLUS has none and
    // must match whole.
    while (std::getline(lines, line))
        if (line.rfind("CMSEND", 0) == 0 || line == "CMFLUS") out += line + ";";
    return out;
}

struct Fixture {
    int port = commtest::FreePort();
    explicit Fixture(const std::string& extraKeys = "", const std::string& sideExtra = "") {
        commtest::WritePipesIni(commtest::AnySection("CPIC", "PIPE_WIN31_WINCPIC_PROTOCOL", port, extraKeys) +
                                "[NOSYS]\nPIPE_PROTOCOL=PIPE_WIN31_WINCPIC_PROTOCOL\nLOCAL_TP_NAME=TP\n" +
                                "[SHORT]\nPIPE_PROTOCOL=PIPE_WIN31_WINCPIC_PROTOCOL\nSYSTEM_NAME=ABC\nLOCAL_TP_NAME=TP\n");
        commtest::WriteSideInfo({port}, sideExtra);
        Calls({});   // the stand-in keeps its call log from the first look on
    }
    // The variables belong to the process; left set, they would point the next test at this
    // fixture's files.
    ~Fixture() {
        ::unsetenv("ZMXPIPESINI");
        ::unsetenv("HL_WINCPIC_SIDEINFO");
    }
};

TEST(CPICPipe, ConfigurationAndModes) {
    Fixture fixture;
    ZMXErrorStruct error{};
    CPICPipe pipe(&error);
    EXPECT_EQ(pipe.configurePipeFromName("NOSYS"), 3027u);
    EXPECT_EQ(error.ulSecondaryCode, 2100u);
    EXPECT_EQ(std::string(error.szSecondaryMsg).rfind("The key (SYSTEM_NAME) was not found", 0), 0u);
    ASSERT_EQ(pipe.configurePipeFromName("SHORT"), 0u) << error.szPrimaryMsg;
    // The three letters are filled up with five blanks to a length of eight.
    EXPECT_STREQ(pipe.systemName(), "ABC     ");
    EXPECT_EQ(pipe.makePipe(PIPE_TIMEOUT_MODE), 3011u);
    EXPECT_EQ(pipe.getCommProtocol(), 10u);
    CPICPipeInfo info{0, 8, "SYS", "TP"};
    EXPECT_EQ(pipe.initializePipe(&info), 3010u);
}

TEST(CPICPipe, EveryStartupIsBalancedByTheOwnerPipe) {
    Fixture fixture;
    void* held = os::LoadLibrary("WINCPIC.DLL");  // keeps the stand-in's log after the pipes let go
    Calls({});
    {
        ZMXErrorStruct error{};
        CPICPipe first(&error), second(&error);
        ASSERT_EQ(first.configurePipeFromName("CPIC"), 0u);
        ASSERT_EQ(first.configurePipeFromName("CPIC"), 0u);  // configured again: no second start-up
        ASSERT_EQ(second.configurePipeFromName("CPIC"), 0u);
        // Three configurations but two start-ups: one for each pipe, none for the repeat.
        EXPECT_EQ(Calls({"WinCPIC"}), "WinCPICStartup;WinCPICStartup;");
    }
    // Both pipes are destroyed at the end of the block, and that is what makes the two clean-ups,
    // so the look has to come after it.
    EXPECT_EQ(Calls({"WinCPIC"}), "WinCPICCleanup;WinCPICCleanup;");
    os::FreeLibrary(held);
}

TEST(CPICPipe, MissingLibraryLeavesThePipeUninitialized) {
    Fixture fixture;
    std::string empty = os::MakeTempDirectory("nolib");
    ::setenv("HL_LIBDIR", empty.c_str(), 1);
    ZMXErrorStruct error{};
    CPICPipe pipe(&error);
    // EXPECT and not ASSERT: the test must go on to unset HL_LIBDIR, or later tests would look for
    // the library in the empty directory.
    EXPECT_EQ(pipe.configurePipeFromName("CPIC"), 3008u);
    ::unsetenv("HL_LIBDIR");
    EXPECT_EQ(error.ulSecondaryCode, 2700u);
    uint32_t count = 0;
    char byte = 0;
    EXPECT_EQ(pipe.openPipe(PIPE_BLOCKING_MODE), 3005u);
    EXPECT_EQ(pipe.readPipe(&byte, 1, &count), 3005u);
    EXPECT_EQ(pipe.writePipe(&byte, 1, &count), 3005u);
}

TEST(CPICPipe, BigWriteGoesOutInChunksWithOneFlushAndDeallocationFollowsTheData) {
    Fixture fixture;
    std::string sent(70000, '\0');
    // The pattern repeats every 256 bytes and a full chunk of 32747 is not a multiple of that, so
    // a chunk lost or out of place changes the bytes compared.
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7);
    std::string got(70000, '\0');
    // The starting values are ones the checks below reject, so a server that gives up early fails
    // the test. Plain variables are enough because they are read after the join.
    uint32_t firstRead = 1, secondRead = 0, gotCount = 0;
    ZMXErrorStruct serverError{};
    std::thread server([&] {
        CPICPipe pipe(&serverError);
        if (pipe.configurePipeFromName("CPIC") || pipe.makePipe(PIPE_BLOCKING_MODE) || pipe.connectPipe()) return;
        firstRead = pipe.readPipe(got.data(), 70000, &gotCount);
        char more[8];
        uint32_t count = 0;
        secondRead = pipe.readPipe(more, sizeof more, &count);
    });
    ZMXErrorStruct error{};
    CPICPipe client(&error);
    ASSERT_EQ(client.configurePipeFromName("CPIC"), 0u) << error.szPrimaryMsg;
    SendsAndFlushes();
    uint32_t written = 0, rc = 1;
    // Up to 100 tries, 20 ms apart, give the server thread about 2 seconds to get its end ready.
    for (int attempt = 0; attempt < 100 && rc != 0; ++attempt) {
        rc = client.openPipe(PIPE_BLOCKING_MODE);
        if (rc) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(rc, 0u) << error.szPrimaryMsg;
    ASSERT_EQ(client.writePipe(sent.data(), 70000, &written), 0u) << error.szPrimaryMsg << error.szSecondaryMsg;
    EXPECT_EQ(written, 70000u);
    // 32747 + 32747 + 4506 = 70000: two full chunks and the rest, then a single flush and not one
    // per chunk.
    EXPECT_EQ(SendsAndFlushes(), "CMSEND 32747;CMSEND 32747;CMSEND 4506;CMFLUS;");
    // The partner goes away right after its data: the data arrives whole, the next read breaks.
    EXPECT_EQ(client.ZMXDeallocateConversation(), 0);
    server.join();
    EXPECT_EQ(firstRead, 0u) << serverError.szPrimaryMsg << serverError.szSecondaryMsg;
    EXPECT_EQ(gotCount, 70000u);
    EXPECT_TRUE(got == sent);
    // The deallocation shows only once the data has been read: the first read answers 0 with all
    // 70000 bytes, this one 3018.
    EXPECT_EQ(secondRead, 3018u);
}

TEST(CPICPipe, NonBlockingReadWithNothingThereAnswers3017) {
    Fixture fixture;
    uint32_t emptyRead = 0, laterRead = 1;
    std::string got(5, '\0');
    // Orders the two ends: the client holds its write back, for up to 5 seconds, until the
    // server's first read has returned, so that read finds nothing and answers 3017.
    std::atomic<bool> readOnce{false};
    std::thread server([&] {
        ZMXErrorStruct error{};
        CPICPipe pipe(&error);
        if (pipe.configurePipeFromName("CPIC") || pipe.makePipe(PIPE_NON_BLOCKING_MODE) || pipe.connectPipe()) return;
        uint32_t count = 0;
        emptyRead = pipe.readPipe(got.data(), 5, &count);
        readOnce = true;
        for (int i = 0; i < 200 && laterRead != 0; ++i) {
            laterRead = pipe.readPipe(got.data(), 5, &count);
            if (laterRead) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    ZMXErrorStruct error{};
    CPICPipe client(&error);
    ASSERT_EQ(client.configurePipeFromName("CPIC"), 0u);
    uint32_t rc = 1, written = 0;
    for (int attempt = 0; attempt < 100 && rc != 0; ++attempt) {
        rc = client.openPipe(PIPE_BLOCKING_MODE);
        if (rc) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(rc, 0u);
    for (int i = 0; i < 500 && !readOnce; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(client.writePipe("hello", 5, &written), 0u);
    server.join();
    EXPECT_EQ(emptyRead, 3017u);
    EXPECT_EQ(laterRead, 0u);
    EXPECT_EQ(got, "hello");
}

TEST(CPICPipe, SecurityCheckTurnsAwayWrongCredentialsWithoutShowingThem) {
    Fixture fixture("UseSecurity=YES", "SECURITY=CLERK:OPENUP\n");
    std::atomic<uint32_t> served{1};
    std::thread server([&] {
        ZMXErrorStruct error{};
        CPICPipe pipe(&error);
        if (pipe.configurePipeFromName("CPIC") || pipe.makePipe(PIPE_BLOCKING_MODE)) return;
        // Called once although two clients come: the refused one must not use up this connect, or
        // the final check on served would fail.
        served = pipe.connectPipe();
        char buffer[2];
        uint32_t count = 0;
        if (served == 0) served = pipe.readPipe(buffer, 2, &count);
    });
    // The wrong password goes first, since the server thread ends after serving one client.
    for (const char* password : {"WRONGPW", "OPENUP"}) {
        _ProfileRec* profile = nullptr;
        ProfCreateProfile(&profile);
        ProfUpdateVar(profile, "CPIC", "SERVERUID", "CLERK");
        ProfUpdateVar(profile, "CPIC", "SERVERPWD", password);
        ZMXErrorStruct error{};
        CPICPipe client(&error);
        client.setProfileHandle(profile);
        ASSERT_EQ(client.configurePipeFromName("CPIC"), 0u) << error.szPrimaryMsg;
        uint32_t rc = 1, written = 0;
        for (int attempt = 0; attempt < 100 && rc != 0; ++attempt) {
            rc = client.openPipe(PIPE_BLOCKING_MODE);
            if (rc) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Opening succeeds even with the wrong password; the refusal appears at the first
        // writePipe.
        ASSERT_EQ(rc, 0u);
        rc = client.writePipe("ok", 2, &written);
        if (std::strcmp(password, "OPENUP") == 0) {
            EXPECT_EQ(rc, 0u);
        } else {
            EXPECT_EQ(rc, 3015u);
            EXPECT_EQ(error.ulSecondaryCode, 3043u);
            EXPECT_STREQ(error.szSecondaryMsg, "ZMXSend() CM_SECURITY_NOT_VALID\n");
        }
        EXPECT_EQ(std::string(error.szPrimaryMsg).find(password), std::string::npos);
        EXPECT_EQ(std::string(error.szSecondaryMsg).find(password), std::string::npos);
        ProfDestroyProfile(&profile);
    }
    server.join();
    EXPECT_EQ(served.load(), 0u);
}

}  // namespace
