// The data-access library against the attachments host program over real TCP: the exact headers
// of file sends (checked by the host and compared here byte for byte from its journal), files
// coming back identical in blocks, return codes, the closing transaction, module loading
// failures and 50 transfers at once.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <thread>

#include "annex/annexqry/annexqry.h"
#include "annex/annexqry/tests/host_process.h"
#include "platform/os/os.h"

using namespace annexqry_test;

namespace {

// Drives the data-access library against a real host process and checks both ends: what the caller
// gets back, and what the host wrote into its journal. Each test gets a new installation from the
// fixture, starts the host with the switches it needs, opens a handle and runs transactions on it.
// The journal is emptied before a step whose requests are counted or compared. Failures raised
// inside the library arrive as codes through ElogCatch, with their text in the record.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Appends enough blanks for an empty text and then cuts to the width, so short text is filled and
// long text is truncated: "alice" at width 8 ends in three blanks.
std::string Pad(const std::string& text, size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

std::string Num(const char* format, unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A journal line of the host for a request: verdict, data length and the 88 header bytes.
std::string SendLine(const std::string& token, const std::string& code, size_t fileSize, size_t block,
                     const std::string& continuation, const std::string& marker) {
    // The widths add up to the header size: 8+8+8+20+2+8+12+6+2+9+1+4 = 88. The total length
    // counts header and block together, so the last block of a 40000-byte file has "00007320"
    // there, "000000040000" as file size and "007232" as block size.
    std::string header = Pad("ATTPROG", 8) + Pad("alice", 8) + Num("%08llu", 88 + block) + token + code + "00000000" +
                         Num("%012llu", fileSize) + Num("%06llu", block) + continuation + std::string(9, ' ') +
                         marker + "0000";
    return "OK|" + std::to_string(block) + "|" + header;
}

// RTLD_NOLOAD finds a library only if it is already in the process. A successful probe adds a
// reference, which dlclose gives back; otherwise the check itself would keep the module loaded.
bool IsLoaded(const char* file) {
    std::string path = os::JoinPath(os::LibraryDirectory(), file);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// Fixture with one installation and at most one host per test. The record is the root that the
// library calls report into, so after a failure its text can be checked.
struct Transfers : ::testing::Test {
    Installation inst;
    HostProcess host;
    ElogRecord top;
    std::string token;

    void SetUp() override {
        ASSERT_TRUE(inst.Create("annexqry_tcp"));
        ElogEnter(&top, nullptr, __FILE__, "test", "TEST", "testing");
        // Uses the same password and user that Create put into the profile and users.txt, so the
        // expected headers can be built without asking the library for its token.
        token = annexwire::DayToken("secret", "alice", annexwire::LocalDate());
    }
    void TearDown() override {
        // The host goes first, since its journal and user list lie in the directory that is
        // deleted next.
        host.Stop();
        inst.Destroy();
    }
    // Writes the INI file again with the port the host reported, so Open has to come after this
    // call. Extra switches follow the standard ones.
    void StartHost(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--users", os::JoinPath(inst.dir, "users.txt"), "--journal",
                                         os::JoinPath(inst.dir, "journal.txt")};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(host.Start(inst.dir, args));
        ASSERT_TRUE(inst.WriteIni("TCP", host.port));
    }
    // Returns null when initialization fails, and sets the two fields only on a real handle.
    // Callers check the handle before using it.
    AnnexQryHandle Open() {
        AnnexQryHandle h = AnnexQryInitialize(inst.profile, "APP_ATT_CONNECTION", "APP", &top);
        if (h) {
            AnnexQrySetFieldData(h, 0, "ATTPROG", &top);
            AnnexQrySetFieldData(h, 1, "00000000", &top);
        }
        return h;
    }
    // Runs one transaction; the failure code, 0 on success.
    int Run(AnnexQryHandle h, int code, const std::string& path, const std::string& field1 = "00000000",
            const std::string& field3 = "") {
        // ElogCatch turns a failure raised by any of these calls into its return value; the
        // remaining steps are then skipped. InitTran comes first, so that the code and fields set
        // after it belong to the new transaction.
        return ElogCatch(&top, [&] {
            AnnexQryInitTran(h, nullptr, nullptr, &top);
            AnnexQrySetFunctionCode(h, code, &top);
            AnnexQrySetFieldData(h, 1, field1.c_str(), &top);
            if (!field3.empty()) AnnexQrySetFieldData(h, 3, field3.c_str(), &top);
            AnnexQrySetFieldData(h, 4, path.c_str(), &top);
            return AnnexQryGetData(h, &top);
        });
    }
    std::string Field(AnnexQryHandle h, int index) {
        // Starts out empty, so a call that writes nothing yields an empty string.
        char buffer[257] = "";
        AnnexQryGetFieldData(h, index, buffer, &top);
        return buffer;
    }
    std::string Journal() { return inst.Read("journal.txt"); }
    void ClearJournal() { os::WriteWholeFile(os::JoinPath(inst.dir, "journal.txt"), ""); }
};

TEST_F(Transfers, FileSendsCarryExactHeadersAndComeBackIdentical) {
    StartHost();
    AnnexQryHandle h = Open();
    ASSERT_NE(h, nullptr) << inst.Read("ERROR.LOG");
    // Expected blocks as size, continuation and marker. A file that fits into one block, even an
    // empty one, goes as "00" with "B". Longer files start with "01" and "F", have "02" and a
    // blank in the middle, and end with "99" and "L": 40000 = 16384 + 16384 + 7232.
    struct Case {
        size_t size;
        std::vector<std::tuple<size_t, std::string, std::string>> blocks;
    } cases[] = {
        {0, {{0, "00", "B"}}},
        {16384, {{16384, "00", "B"}}},
        {16385, {{16384, "01", "F"}, {1, "99", "L"}}},
        {40000, {{16384, "01", "F"}, {16384, "02", " "}, {7232, "99", "L"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Seeding with the size gives each case its own content, so a file left over from the case
        // before cannot pass for the right one.
        std::string bytes = Bytes(c.size, static_cast<unsigned>(c.size));
        std::string in = os::JoinPath(inst.dir, "in.bin"), out = os::JoinPath(inst.dir, "out.bin");
        ASSERT_TRUE(os::WriteWholeFile(in, bytes));
        ClearJournal();
        ASSERT_EQ(Run(h, 4, in), 0) << top.text;
        std::vector<std::string> expected;
        for (const auto& [block, continuation, marker] : c.blocks)
            expected.push_back(SendLine(token, "04", c.size, block, continuation, marker));
        EXPECT_EQ(Lines(Journal()), expected);
        // The host's reply leaves the identifier of the stored file in field 1; the receive below
        // asks for the file by it.
        std::string id = Field(h, 1);
        EXPECT_EQ(id.size(), 8u);
        EXPECT_EQ(Field(h, 2), "0000");

        ClearJournal();
        ASSERT_EQ(Run(h, 5, out, id), 0) << top.text;
        std::string back;
        ASSERT_TRUE(os::ReadWholeFile(out, back));
        EXPECT_EQ(back, bytes);
        std::vector<std::string> requests = Lines(Journal());
        // Rounds up, one request per block: 16385 bytes give (16385 + 16383) / 16384 = 2. An empty
        // file still takes one request, which the formula alone would make 0.
        size_t blocks = c.size == 0 ? 1 : (c.size + 16383) / 16384;
        ASSERT_EQ(requests.size(), blocks);
        // The first request of a receive: no data, block size 16384, continuation "01", marker "B".
        std::string first = "OK|0|" + Pad("ATTPROG", 8) + Pad("alice", 8) + "00000088" + token + "05" + id +
                            std::string(12, ' ') + "016384" + "01" + std::string(9, ' ') + "B" + "0000";
        EXPECT_EQ(requests[0], first);
    }
    // The closing transaction keeps the block marker of the transaction before it.
    ClearJournal();
    EXPECT_EQ(ElogCatch(&top, [&] { AnnexQryTerminate(h, &top); return 0; }), 0);
    std::vector<std::string> closing = Lines(Journal());
    ASSERT_EQ(closing.size(), 1u);
    // "OK|0|" takes five characters, so 5 + 44 is the function code in the header and 5 + 83 the
    // block marker.
    EXPECT_EQ(closing[0].substr(5 + 44, 2), "17");
    EXPECT_EQ(closing[0].substr(5 + 83, 1), "B");
}

TEST_F(Transfers, ReturnCodesAndReplyDataFollowTheFunctionCode) {
    // Makes the host answer codes 4 and 9 with return code 22, to show that the library treats the
    // same answer differently.
    StartHost({"--force", "4=22", "--force", "9=22"});
    AnnexQryHandle h = Open();
    ASSERT_NE(h, nullptr);
    std::string in = os::JoinPath(inst.dir, "in.bin");
    ASSERT_TRUE(os::WriteWholeFile(in, Bytes(100)));
    // For code 4 the host's return code becomes the failure of the call.
    EXPECT_EQ(Run(h, 4, in), 22);
    EXPECT_NE(std::string(top.text).find("The attachments host reported an error"), std::string::npos);
    // For code 9 the call succeeds, and the host's code is seen only in field 2.
    EXPECT_EQ(Run(h, 9, in), 0);
    EXPECT_EQ(Field(h, 2), "0022");
    // Invalid codes fail with 54 and send nothing.
    ClearJournal();
    for (int code : {0, 3, 6, 8, 20}) EXPECT_EQ(Run(h, code, in), 54) << code;
    EXPECT_EQ(Journal(), "");
    ElogCatch(&top, [&] { AnnexQryTerminate(h, &top); return 0; });
}

// A receive never puts a plain file where a symbolic link, a device node or a folder is: it is
// refused with code 58 and the target stays what it was; a plain file is replaced.
TEST_F(Transfers, AReceiveReplacesOnlyAPlainFile) {
    StartHost();
    AnnexQryHandle h = Open();
    ASSERT_NE(h, nullptr);
    std::string in = os::JoinPath(inst.dir, "in.bin");
    ASSERT_TRUE(os::WriteWholeFile(in, Bytes(300, 3)));
    ASSERT_EQ(Run(h, 4, in), 0) << top.text;
    // An identifier from a send that worked means the refusals below are due to the target and not
    // to an unknown attachment.
    std::string id = Field(h, 1);
    std::string kept = os::JoinPath(inst.dir, "kept.txt"), link = os::JoinPath(inst.dir, "link.bin");
    std::string folder = os::JoinPath(inst.dir, "folder.bin");
    ASSERT_TRUE(os::WriteWholeFile(kept, "mine"));
    ASSERT_EQ(::symlink(kept.c_str(), link.c_str()), 0);
    ASSERT_TRUE(os::MakeDirectories(folder));
    // The link points at a plain file, so a check that followed links would let it through.
    for (const std::string& target : {link, std::string("/dev/null"), folder}) {
        SCOPED_TRACE(target);
        ClearJournal();
        EXPECT_EQ(Run(h, 5, target, id), 58);
        EXPECT_NE(std::string(top.text).find("not a plain file"), std::string::npos) << top.text;
        EXPECT_EQ(Journal(), "");   // nothing was asked of the host
    }
    struct stat info {};
    // lstat looks at the link itself; stat would report the file behind it and could not show that
    // the link survived.
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(inst.Read("kept.txt"), "mine");
    // The counterpart: the file the link pointed at is accepted when it is named directly, and its
    // content is replaced.
    ASSERT_EQ(Run(h, 5, kept, id), 0) << top.text;
    EXPECT_EQ(inst.Read("kept.txt"), Bytes(300, 3));
    ElogCatch(&top, [&] { AnnexQryTerminate(h, &top); return 0; });
}

// The file a receive writes before it replaces the target cannot be chosen by someone who can
// write into the target's folder: links planted at every name this process could foresee for it
// are never followed, the file they point at stays as it was, and the target ends a plain file.
TEST_F(Transfers, AReceiveFollowsNoLinkPlantedBesideItsTarget) {
    StartHost();
    AnnexQryHandle h = Open();
    ASSERT_NE(h, nullptr);
    std::string in = os::JoinPath(inst.dir, "in.bin");
    ASSERT_TRUE(os::WriteWholeFile(in, Bytes(500, 5)));
    ASSERT_EQ(Run(h, 4, in), 0) << top.text;
    std::string id = Field(h, 1);
    std::string target = os::JoinPath(inst.dir, "target.bin"), victim = os::JoinPath(inst.dir, "victim.txt");
    ASSERT_TRUE(os::WriteWholeFile(victim, "victim"));
    // The library runs inside this process, so getpid gives the same number it would see. The
    // links cover the counters 0 to 63 for names of the form target.part<pid>-<n>.
    for (int n = 0; n < 64; ++n) {
        std::string planted = target + ".part" + std::to_string(::getpid()) + "-" + std::to_string(n);
        ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);
    }
    ASSERT_EQ(Run(h, 5, target, id), 0) << top.text;
    // A write through any of the planted links would have changed this file.
    EXPECT_EQ(inst.Read("victim.txt"), "victim");
    struct stat info {};
    // Because lstat does not follow links, a regular file here means that the target itself is
    // one, not a link to one.
    ASSERT_EQ(::lstat(target.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(inst.Read("target.bin"), Bytes(500, 5));
    ElogCatch(&top, [&] { AnnexQryTerminate(h, &top); return 0; });
}

TEST_F(Transfers, ReplyDataOfCode9ReplaceTheLocalFile) {
    StartHost();
    AnnexQryHandle h = Open();
    ASSERT_NE(h, nullptr);
    std::string in = os::JoinPath(inst.dir, "ids.cpy");
    // 20000 bytes make two blocks, 16384 and 3616, hence the two journal lines expected below.
    std::string bytes = Bytes(20000, 7);
    ASSERT_TRUE(os::WriteWholeFile(in, bytes));
    ASSERT_EQ(Run(h, 9, in), 0) << top.text;
    std::string after;
    ASSERT_TRUE(os::ReadWholeFile(in, after));
    EXPECT_EQ(after, bytes);   // the host answers the last block with what it stored
    std::vector<std::string> lines = Lines(Journal());
    EXPECT_EQ(lines.size(), 2u);
    ElogCatch(&top, [&] { AnnexQryTerminate(h, &top); return 0; });
}

TEST_F(Transfers, DataInRepliesToAPlainSendAreOnlyAWarning) {
    // Has the host put data into its replies to code 4, where the library expects none.
    StartHost({"--data-on", "4"});
    AnnexQryHandle h = Open();
    ASSERT_NE(h, nullptr);
    std::string in = os::JoinPath(inst.dir, "in.bin");
    std::string bytes = Bytes(20000, 9);
    ASSERT_TRUE(os::WriteWholeFile(in, bytes));
    ASSERT_EQ(Run(h, 4, in), 0) << top.text;
    EXPECT_EQ(Lines(Journal()).size(), 2u);   // both blocks went although the first reply had data
    std::string after;
    ASSERT_TRUE(os::ReadWholeFile(in, after));
    // The reply data must not reach the local file, unlike with code 9, where they replace it.
    EXPECT_EQ(after, bytes);
    std::string log = inst.Read("ERROR.LOG");
    // The call returned 0, so the log is where the warning, number 62, can be seen. The text is
    // compared with its line break and indentation, so a change in the log layout fails here too.
    EXPECT_NE(log.find("WARNING: AnnexQrysInsertAttachment in annexqrys returned 62,\n"
                       "            Warning - the file portion of the communication contained data"),
              std::string::npos)
        << log;
    ElogCatch(&top, [&] { AnnexQryTerminate(h, &top); return 0; });
}

TEST_F(Transfers, TerminateSendsCode17AndUnloadsEvenWhenRefused) {
    StartHost({"--refuse-terminate"});
    AnnexQryHandle h = Open();
    ASSERT_NE(h, nullptr);
    // Shows that the module was loaded to begin with; without this the check after the termination
    // would prove nothing.
    EXPECT_TRUE(IsLoaded("libpxltcp.so"));
    ClearJournal();
    int code = ElogCatch(&top, [&] { AnnexQryTerminate(h, &top); return 0; });
    // The refusal reaches the caller as code 3, yet the module must be gone afterwards: cleaning
    // up may not depend on the host agreeing.
    EXPECT_EQ(code, 3);
    std::vector<std::string> lines = Lines(Journal());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(5 + 44, 2), "17");
    EXPECT_FALSE(IsLoaded("libpxltcp.so"));
    EXPECT_NE(inst.Read("ERROR.LOG").find("AnnexQryTerminate"), std::string::npos);
}

TEST_F(Transfers, ModuleWithoutReceiveEntryFailsWith52AndIsUnloaded) {
    // No host is started, because loading fails before the port matters.
    ASSERT_TRUE(inst.WriteIni("NORECV", 1));
    AnnexQryHandle h = nullptr;
    // The handle is declared outside the lambda because ElogCatch hands back only the code. A
    // failure leaves the assignment undone, so the handle stays null.
    int code = ElogCatch(&top, [&] {
        h = AnnexQryInitialize(inst.profile, "APP_ATT_CONNECTION", "APP", &top);
        return 0;
    });
    EXPECT_EQ(code, 52);
    EXPECT_EQ(h, nullptr);
    EXPECT_STREQ(top.text, "GetProcAddress failed on PxlReceive");
    // The library file itself opened, and the missing entry was noticed afterwards, so the failure
    // path has to release it again.
    EXPECT_FALSE(IsLoaded("libpxlnorecv.so"));
    std::string log = inst.Read("ERROR.LOG");
    EXPECT_NE(log.find("AnnexQrysLoadProtocolModule in annexqrys returned 52"), std::string::npos) << log;
    EXPECT_NE(log.find("while AnnexQryInitialize in annexqry Initializing attachments communications"),
              std::string::npos);
}

TEST_F(Transfers, MissingOrUnsafeModuleNamesAreRefused) {
    // An empty name, one with path separators and one of eleven letters. With no record passed,
    // the null handle is the only sign of failure checked.
    for (const char* module : {"", "../../x", "TOOLONGNAME"}) {
        ASSERT_TRUE(inst.WriteIni(module, 1));
        EXPECT_EQ(AnnexQryInitialize(inst.profile, "APP_ATT_CONNECTION", "APP", nullptr), nullptr) << module;
    }
    // An acceptable name without a library behind it gets as far as the loader, which gives code
    // 51.
    ASSERT_TRUE(inst.WriteIni("NOSUCH", 1));
    int code = ElogCatch(&top, [&] { AnnexQryInitialize(inst.profile, "APP_ATT_CONNECTION", "APP", &top); return 0; });
    // rfind with position 0 matches only at the start of the text; what follows the prefix is left
    // open because it depends on the system.
    EXPECT_EQ(code, 51);
    EXPECT_EQ(std::string(top.text).rfind("LoadPXLdll failed; error code = ", 0), 0u) << top.text;
    // No host listening: the module's own failure reaches the caller and the module is unloaded.
    ASSERT_TRUE(inst.WriteIni("TCP", 1));
    code = ElogCatch(&top, [&] { AnnexQryInitialize(inst.profile, "APP_ATT_CONNECTION", "APP", &top); return 0; });
    // The number belongs to the protocol module, so the test asks only for a failure and checks
    // the text.
    EXPECT_NE(code, 0);
    EXPECT_NE(std::string(top.text).find("cannot connect to the attachments host"), std::string::npos) << top.text;
    EXPECT_FALSE(IsLoaded("libpxltcp.so"));
    // Without the section there is no ProtocolModule entry, which has its own code, 53.
    code = ElogCatch(&top, [&] { AnnexQryInitialize(inst.profile, "OTHER_SECTION", "APP", &top); return 0; });
    EXPECT_EQ(code, 53);
    EXPECT_STREQ(top.text, "ProtocolModule variable not found in INI file");
}

TEST_F(Transfers, FiftyConcurrentTransfersLoseNothing) {
    StartHost();
    constexpr int kThreads = 50;
    std::atomic<int> good{0};
    // Sized before the threads start, and each thread writes only its own element, so no lock is
    // needed; the vector is read after the joins.
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // Profile, record and handle are separate for each thread. The threads share the host,
            // the INI file and the directory.
            _ProfileRec* profile = nullptr;
            ProfCreateProfile(&profile);
            ProfSetINIFile(profile, os::JoinPath(inst.dir, "alice.INI").c_str());
            ProfSetUserId(profile, "alice");
            ProfSetPassword(profile, "secret");
            ElogRecord rec;
            ElogEnter(&rec, nullptr, __FILE__, "worker", "TEST", "transferring");
            std::string in = os::JoinPath(inst.dir, "in" + std::to_string(i));
            std::string out = os::JoinPath(inst.dir, "out" + std::to_string(i));
            // Sizes run from 30000 to 79000 bytes, two to five blocks, and each thread has its own
            // seed, so content mixed up between transfers would show in the comparison.
            std::string bytes = Bytes(30000 + static_cast<size_t>(i) * 1000, static_cast<unsigned>(i + 100));
            os::WriteWholeFile(in, bytes);
            int code = ElogCatch(&rec, [&] {
                AnnexQryHandle h = AnnexQryInitialize(profile, "APP_ATT_CONNECTION", "APP", &rec);
                AnnexQrySetFieldData(h, 0, "ATTPROG", &rec);
                AnnexQryInitTran(h, nullptr, nullptr, &rec);
                AnnexQrySetFunctionCode(h, 4, &rec);
                AnnexQrySetFieldData(h, 1, "00000000", &rec);
                AnnexQrySetFieldData(h, 4, in.c_str(), &rec);
                AnnexQryGetData(h, &rec);
                // Room for the eight characters of the identifier and the ending NUL.
                char id[9];
                AnnexQryGetFieldData(h, 1, id, &rec);
                AnnexQryInitTran(h, nullptr, nullptr, &rec);
                AnnexQrySetFunctionCode(h, 5, &rec);
                AnnexQrySetFieldData(h, 4, out.c_str(), &rec);
                AnnexQryGetData(h, &rec);
                AnnexQryTerminate(h, &rec);
                return 0;
            });
            std::string back;
            // A thread counts as good only if no call failed and the file came back identical.
            // With code 0 in a failure text, the content was wrong or the file unreadable.
            if (code == 0 && os::ReadWholeFile(out, back) && back == bytes) ++good;
            else failures[static_cast<size_t>(i)] = std::to_string(code) + " " + rec.text;
            ProfDestroyProfile(&profile);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good.load(), kThreads);
    for (const auto& f : failures) EXPECT_EQ(f, "");
}

}  // namespace
