// The host-exchange pipe over the HOSTXD7 and HOSTDLG stand-ins: configuration keys, the framing
// of messages into blocks, buffered replies, the shared terminal, a failed connect and logon, and
// that passwords reach neither the screen dumps nor the traces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "comm/bedrock/prof.h"
#include "comm/ducts/tests/commtest.h"
#include "comm/ducts/zmxhostx.h"
#include "platform/os/os.h"

namespace {

// The abstract pipe is a virtual base, so this most derived class has to construct it itself; both
// initializers get the same peek unit.
class HostXPipe : public ZMXWin31HOSTXPipe {
public:
    explicit HostXPipe(ZMXErrorStruct* e) : ZMXAbstractCommPipe(e, 1024), ZMXWin31HOSTXPipe(e, 1024) {}
};

// The stand-in's calls since the last look. The stand-in keeps its log from the first look on, so
// the library stays loaded for the tests (an unload would forget that they asked).
std::string CallLog() {
    static void* library = os::LoadLibrary("HOSTXD7.DLL");
    auto log = reinterpret_cast<HLHostXCallLog_t>(os::GetProcAddress(library, "HLHostXCallLog"));
    // The first call, without a buffer, only asks for the length; one more byte makes room for the
    // terminator. The second call copies the text and, with its last argument 1, starts the log
    // afresh for the next look.
    std::string text(log(nullptr, 0, 0) + 1, '\0');
    log(text.data(), text.size(), 1);
    // Going through c_str() drops the zero padding at the end. Lines "X 31" and "H 5" come back as
    // "X 31;H 5;", which a test can compare in one go.
    std::istringstream lines(text.c_str());
    std::string line, out;
    while (std::getline(lines, line)) out += line + ";";
    return out;
}

// A working directory of its own (for "ERROR.LOG"), the pipes INI file, the host's transactions
// and the dialog scripts.
struct HostxFixture {
    std::string dir = os::MakeTempDirectory("hostx");
    std::string previous;
    // The extra keys are appended to the HX section only, because they are placed before the next
    // section header. A test that needs a key in another section must set it in the profile.
    explicit HostxFixture(const std::string& keys = "") {
        char cwd[4096];
        previous = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
        EXPECT_EQ(::chdir(dir.c_str()), 0);
        // HX is complete. NODEV lacks its device number and fails while being configured; NOTRAN
        // is well formed but names a transaction that the hosts file does not know, so it fails
        // only when opened.
        commtest::WritePipesIni("[HX]\nPIPE_PROTOCOL=PIPE_WIN31_HOSTX_PROTOCOL\nTranCode=ECHO\nDeviceNumber=3\n" + keys +
                                "\n[NODEV]\nPIPE_PROTOCOL=PIPE_WIN31_HOSTX_PROTOCOL\nTranCode=ECHO\n" +
                                "[NOTRAN]\nPIPE_PROTOCOL=PIPE_WIN31_HOSTX_PROTOCOL\nTranCode=NOSUCH\nDeviceNumber=3\n");
        os::WriteWholeFile(os::JoinPath(dir, "hosts"), "ECHO=echo\n");
        ::setenv("HL_HOSTX_HOSTS", os::JoinPath(dir, "hosts").c_str(), 1);
        ::setenv("HL_HOSTDLG_DIR", dir.c_str(), 1);
        ::setenv("HL_HOSTDLG_TRACE", os::JoinPath(dir, "dialog.trace").c_str(), 1);
        ::setenv("HL_HOSTX_TRACE", os::JoinPath(dir, "hostx.trace").c_str(), 1);
        CallLog();
    }
    // The working directory and the environment belong to the whole process, so both are put back
    // or the next test would inherit this one's files.
    ~HostxFixture() {
        EXPECT_EQ(::chdir(previous.c_str()), 0);
        for (const char* name : {"ZMXPIPESINI", "HL_HOSTX_HOSTS", "HL_HOSTDLG_DIR", "HL_HOSTDLG_TRACE", "HL_HOSTX_TRACE"})
            ::unsetenv(name);
    }
    // The result of the file read is ignored, so a test that wants some text to be absent should
    // also check that the file holds something.
    std::string read(const char* name) {
        std::string text;
        os::ReadWholeFile(os::JoinPath(dir, name), text);
        return text;
    }
};

TEST(HostXPipe, ConfigurationKeys) {
    HostxFixture fixture;
    ZMXErrorStruct error{};
    HostXPipe pipe(&error);
    EXPECT_EQ(pipe.configurePipeFromName("NODEV"), 3007u);
    EXPECT_STREQ(error.szSecondaryMsg, "invalid or missing device number");
    // assign takes the value first and the key second, both as writable text, hence the arrays
    // instead of literals. A refusal is -1 seen as an unsigned number.
    char abc[] = "ABC", seven[] = "7", timeout[] = "Timeout", host[] = "Host";
    EXPECT_EQ(pipe.assign(abc, timeout), static_cast<uint32_t>(-1));
    EXPECT_EQ(pipe.assign(seven, host), static_cast<uint32_t>(-1));
    // The failed configuration above left the pipe unconfigured, so making and opening it are
    // refused, each with a code of its own.
    EXPECT_EQ(pipe.makePipe(PIPE_BLOCKING_MODE), 3032u);
    EXPECT_EQ(pipe.openPipe(PIPE_BLOCKING_MODE), 3005u);
    unsigned char record[8] = {8, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_EQ(pipe.initializePipe(record), 3010u);
}

TEST(HostXPipe, MessagesGoOutFramedInBlocks) {
    HostxFixture fixture;
    ZMXErrorStruct error{};
    HostXPipe pipe(&error);
    ASSERT_EQ(pipe.configurePipeFromName("HX"), 0u) << error.szPrimaryMsg << " / " << error.szSecondaryMsg;
    ASSERT_EQ(pipe.openPipe(PIPE_BLOCKING_MODE), 0u) << error.szPrimaryMsg << " / " << error.szSecondaryMsg;
    // Drops the calls made by configuring and opening, so that the first case compares only what
    // its own write caused.
    CallLog();
    // Each message is sent as a piece of 8 bytes followed by the data in pieces of at most 32000:
    // 70000 gives 32000, 32000 and 6000. The 8 bytes and 10 of data go without an "H 4" between
    // them, but 8 + 31992 reaches exactly 32000 and the "H 4" appears.
    struct Case { uint32_t length; const char* calls; } cases[] = {
        {10, "X 31;H 2 8;H 2 10;H 5;"},
        {31992, "X 31;H 2 8;H 4;H 2 31992;H 5;"},
        {70000, "X 31;H 2 8;H 4;H 2 32000;H 4;H 2 32000;H 4;H 2 6000;H 5;"},
    };
    for (const Case& c : cases) {
        std::string data(c.length, 'x');
        uint32_t written = 0;
        ASSERT_EQ(pipe.writePipe(data.data(), c.length, &written), 0u) << error.szSecondaryMsg;
        EXPECT_EQ(written, c.length);
        EXPECT_EQ(CallLog(), c.calls) << c.length;
        // The echo comes back whole.
        std::string back(c.length, '\0');
        uint32_t got = 0;
        ASSERT_EQ(pipe.readPipe(back.data(), c.length, &got), 0u) << error.szPrimaryMsg;
        EXPECT_EQ(back, data);
        // The calls of the read are thrown away too, or they would stand in front of the next
        // case's write.
        CallLog();
    }
    EXPECT_EQ(pipe.closePipe(), 0u);
}

TEST(HostXPipe, ReplyIsDeliveredAcrossReads) {
    HostxFixture fixture;
    ZMXErrorStruct error{};
    HostXPipe pipe(&error);
    ASSERT_EQ(pipe.configurePipeFromName("HX"), 0u);
    ASSERT_EQ(pipe.openPipe(PIPE_BLOCKING_MODE), 0u);
    std::string data;
    // The letters repeat every 26 bytes, which does not divide the 40-byte reads, so a part
    // delivered twice or skipped would change the text.
    for (int i = 0; i < 100; ++i) data += static_cast<char>('A' + i % 26);
    uint32_t count = 0;
    ASSERT_EQ(pipe.writePipe(data.data(), 100, &count), 0u);
    std::string got;
    // The three reads add up to exactly the 100 bytes written, so the pipe has to keep the
    // undelivered rest of the reply from one call to the next.
    for (uint32_t length : {40u, 40u, 20u}) {
        char part[40];
        ASSERT_EQ(pipe.readPipe(part, length, &count), 0u);
        got.append(part, count);
    }
    EXPECT_EQ(got, data);
    char more[4];
    EXPECT_EQ(pipe.readPipe(more, 4, &count), 3018u);  // nothing further: the reply was used up
}

TEST(HostXPipe, PipesSharingAProfileShareTheTerminal) {
    HostxFixture fixture;
    _ProfileRec* profile = nullptr;
    ProfCreateProfile(&profile);
    ZMXErrorStruct error{};
    {
        // The pipes live in an inner scope because they hold the profile's handle and must be gone
        // before the profile is destroyed.
        HostXPipe first(&error), second(&error);
        for (HostXPipe* pipe : {&first, &second}) {
            pipe->setProfileHandle(profile);
            ASSERT_EQ(pipe->configurePipeFromName("HX"), 0u);
        }
        ASSERT_EQ(first.openPipe(PIPE_BLOCKING_MODE), 0u);
        ASSERT_EQ(second.openPipe(PIPE_BLOCKING_MODE), 0u);
        std::string log = CallLog();
        // The first and the last position are equal when the text occurs once, but also when it
        // does not occur at all; the next check rules out the second case.
        EXPECT_EQ(log.find("X 1024;"), log.rfind("X 1024;"));  // started once
        EXPECT_NE(log.find("X 1024;"), std::string::npos);
        EXPECT_EQ(second.closePipe(), 0u);
        // Closing one of two users must leave the terminal running. Only the close of the last one
        // may log "X 1025".
        EXPECT_EQ(CallLog().find("X 1025;"), std::string::npos);
        EXPECT_EQ(first.closePipe(), 0u);
        EXPECT_NE(CallLog().find("X 1025;"), std::string::npos);
    }
    char* value = nullptr;
    // ProfGetVarValue answers 1 for a variable it finds, so any other answer shows that the shared
    // usage count did not outlive the last pipe.
    EXPECT_NE(ProfGetVarValue(profile, "SWITCHES", "UsageCount", &value), 1);
    ProfDestroyProfile(&profile);
}

TEST(HostXPipe, FailedConnectAndLogonDumpTheScreenButNeverThePassword) {
    HostxFixture fixture("UseScripts=YES\nTrace=Y\n");
    os::WriteWholeFile(os::JoinPath(fixture.dir, "LOGON.scr"), "SEND &UserId&\nSEND &Password&\n");
    // The failing script sends the password before it gives up, so the failure path too has a
    // password that it could leak.
    os::WriteWholeFile(os::JoinPath(fixture.dir, "BADLOGON.scr"), "SEND &Password&\nFAIL logon refused\n");
    _ProfileRec* profile = nullptr;
    ProfCreateProfile(&profile);
    ProfUpdateVar(profile, "HX", "UserId", "CLERK");
    ProfUpdateVar(profile, "HX", "Password", "SECRET42");
    ProfUpdateVar(profile, "NOTRAN", "Password", "SECRET42");
    // The fixture's extra keys reach only HX, so scripts are switched on for NOTRAN through the
    // profile.
    ProfUpdateVar(profile, "NOTRAN", "UseScripts", "YES");
    {
        ZMXErrorStruct error{};
        HostXPipe pipe(&error);
        pipe.setProfileHandle(profile);
        ASSERT_EQ(pipe.configurePipeFromName("HX"), 0u);
        ASSERT_EQ(pipe.openPipe(PIPE_BLOCKING_MODE), 0u) << error.szSecondaryMsg;
        uint32_t count = 0;
        // This gives the exchange trace some content; the reply is not read, as only the trace
        // matters here.
        ASSERT_EQ(pipe.writePipe("hello", 5, &count), 0u);
        EXPECT_EQ(pipe.closePipe(), 0u);
    }
    {
        ZMXErrorStruct error{};
        HostXPipe pipe(&error);
        pipe.setProfileHandle(profile);
        ASSERT_EQ(pipe.configurePipeFromName("NOTRAN"), 0u);
        EXPECT_EQ(pipe.openPipe(PIPE_BLOCKING_MODE), 12u);  // the wrapper's answer for an unknown transaction
        pipe.closePipe();
    }
    {
        // Without this variable the first pipe ran LOGON.scr. The profile value replaces that
        // choice for the pipe configured next, so it must be set before the configuration.
        ProfUpdateVar(profile, "HX", "LogonScript", "BADLOGON");
        ZMXErrorStruct error{};
        HostXPipe pipe(&error);
        pipe.setProfileHandle(profile);
        ASSERT_EQ(pipe.configurePipeFromName("HX"), 0u);
        EXPECT_EQ(pipe.openPipe(PIPE_BLOCKING_MODE), 3014u);
        EXPECT_STREQ(error.szPrimaryMsg, "logon script failure");
        // The primary code says that the open failed; the secondary code and text carry the
        // reason, here the words after FAIL in the script.
        EXPECT_EQ(error.ulSecondaryCode, 3043u);
        EXPECT_STREQ(error.szSecondaryMsg, "logon refused");
    }
    // The relative name ERROR.LOG lands in the fixture's directory because the fixture made that
    // the working directory. The files are read after all three pipes are gone.
    std::string errors = fixture.read("ERROR.LOG"), dialog = fixture.read("dialog.trace"),
                exchange = fixture.read("hostx.trace");
    EXPECT_NE(errors.find("[HOSTX]"), std::string::npos);  // the screen of the failed connect
    EXPECT_NE(dialog.find("SEND CLERK"), std::string::npos);
    // The masked line proves that the password step ran and was traced. Without it, the search for
    // the password below could succeed on a trace that never had the chance to show it.
    EXPECT_NE(dialog.find("SEND ********"), std::string::npos);
    EXPECT_FALSE(exchange.empty());
    for (const std::string* text : {&errors, &dialog, &exchange}) EXPECT_EQ(text->find("SECRET42"), std::string::npos);
    ProfDestroyProfile(&profile);
}

TEST(ProtocolFactory, KnowsOnlyTheHostExchangePipe) {
    EXPECT_EQ(StringToProtocol("PIPE_WIN31_HOSTX_PROTOCOL"), 13u);
    EXPECT_EQ(StringToProtocol("PIPE_WIN31_WINSOCK_PROTOCOL"), 0u);
    ZMXErrorStruct error{};
    // A recognisable non-null value that is never dereferenced. It must come back unchanged, which
    // shows that a refused protocol does not touch the caller's pointer.
    ZMXAbstractCommPipe* untouched = reinterpret_cast<ZMXAbstractCommPipe*>(&error);
    EXPECT_EQ(CreateCommPipe(8, &untouched, &error, 1024), 0u);
    EXPECT_EQ(untouched, reinterpret_cast<ZMXAbstractCommPipe*>(&error));
    ZMXAbstractCommPipe* made = nullptr;
    // The factory answers 1 for success and 0 for refusal, the reverse of the pipe methods, where
    // 0 is success. The caller owns the new pipe and deletes it.
    ASSERT_EQ(CreateCommPipe(13, &made, &error, 1024), 1u);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<ZMXWin31HOSTXPipe*>(made), nullptr);
    delete made;
}

}  // namespace
