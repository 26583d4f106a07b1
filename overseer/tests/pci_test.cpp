// The PCI layer against dicthost run as another process: downloads in both kinds, plain and
// compressed, byte for byte; cancel sends the stop; system messages, oversized lengths, empty
// tables and a missing service identity fail through the record chain with their texts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "overseer/compress.h"
#include "overseer/pci.h"
#include "platform/lnq/tests/dicthost_process.h"
#include "platform/os/os.h"

namespace {

// The received files still in dir under a temporary's name (".<name>.tmp<pid>-XXXXXX").
std::vector<std::string> Received(const std::string& dir) {
    std::vector<std::string> left;
    // Both conditions are needed: finished .seq files and host.log lie in the same directory, and
    // only the leading dot together with ".tmp" marks a partly received file.
    for (const std::string& name : os::ListDirectory(dir))
        if (name[0] == '.' && name.find(".tmp") != std::string::npos) left.push_back(name);
    return left;
}

// The outcome of the read is dropped, so an unreadable file is not reported here; it shows up when
// the caller compares or searches the text.
std::string ReadFile(const std::string& path) {
    std::string s;
    os::ReadWholeFile(path, s);
    return s;
}

// The fixture table as records of length L.
std::vector<std::string> Records(const std::string& code, size_t* L) {
    std::ifstream in(std::string(HL_TEST_DATA) + "/dict/" + code + ".tab");
    std::string line;
    // The first line of a .tab file is the record length in decimal, and the records follow one
    // per line. std::stoul throws if the file is missing or the line is not a number, which fails
    // the test here.
    std::getline(in, line);
    *L = std::stoul(line);
    std::vector<std::string> records;
    while (std::getline(in, line)) {
        // Brings each line to exactly L characters: shorter ones are filled with blanks, longer
        // ones cut. With L = 48 a line of 40 characters gains 8 blanks.
        line.resize(*L, ' ');
        records.push_back(line);
    }
    return records;
}

// Builds the text expected from a PCI_KIND_LINES download: padding blanks gone, CR LF after each
// record. The loop takes each record by value, so trimming leaves the caller's vector intact. A
// record of blanks alone becomes an empty line.
std::string AsLines(const std::vector<std::string>& records) {
    std::string out;
    for (std::string r : records) {
        while (!r.empty() && r.back() == ' ') r.pop_back();
        out += r + "\r\n";
    }
    return out;
}

// Counts the progress texts still to pass before the cancel. At the initial -1 the count moves
// away from zero, so the callback does not cancel until a test sets it.
int16_t g_cancelAfter = -1;
int16_t CancellingProgress(const char* text) {
    // The order of the conditions matters: a null text or the opening zero count stops the
    // evaluation before the decrement and does not use up the count. Starting from 1, the first
    // real text compares 1 and leaves 0, the second compares 0 and raises the flag, and later ones
    // see negative values.
    if (text && std::string(text) != "0 records downloaded" && g_cancelAfter-- == 0) OVERSEER_CANCEL = 1;
    return 0;
}

// Gives each test its own directory, host process and session, so a test may change the session or
// the INI file without touching the next. The working directory, HL_PATH and OVERSEER_CANCEL
// belong to the whole process, so SetUp sets them anew each time.
class PciTest : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = os::MakeTempDirectory("pci-test");
        tables_ = work_ + "/tables";
        os::MakeDirectories(tables_);
        for (const char* code : {"TBDR", "TABL", "INDC", "COLM"})
            os::WriteWholeFile(tables_ + "/" + code + ".tab", ReadFile(std::string(HL_TEST_DATA) + "/dict/" + code + ".tab"));
        std::ostringstream big;   // 2000 records of 100 characters: many blocks
        big << "100\n";
        // The lines are 94 to 97 characters long, below the declared 100.
        // ManyBlocksPlainAndCompressed builds its expected text with the same formula, so the two
        // must change together.
        for (int i = 0; i < 2000; ++i) big << "BIG" << std::string(90, 'x') << i << "\n";
        os::WriteWholeFile(tables_ + "/BIGT.tab", big.str());
        os::WriteWholeFile(tables_ + "/BRKT.tab", big.str());
        // A record length with no records after it: the table exists but is empty, which is the
        // case behind 3198.
        os::WriteWholeFile(tables_ + "/NONE.tab", "10\n");
        // Each line gives the host a special behaviour for one table code: a system message for
        // SMSG, a false length for HUGE, a break partway for BRKT. The other tables are served
        // normally.
        os::WriteWholeFile(tables_ + "/scenario", "sm SMSG Dictionary server restarts at 18:00\noversize HUGE\nbreakoff BRKT\n");
        os::WriteWholeFile(tables_ + "/HUGE.tab", "10\nA\n");
        os::WriteWholeFile(tables_ + "/SMSG.tab", "10\nA\n");
        // This identity must equal the one passed to the host with --identity.
        os::WriteWholeFile(work_ + "/QDPE_2.INI", "[COMMUNICATIONS]\nServiceUserId = 1234\nServicePassword = 5678\n");
        host_ = std::make_unique<DicthostProcess>(HL_BINARY_DIR "/bin/dicthost", work_,
            std::vector<std::string>{"--dir", tables_, "--identity", "1234:5678", "--log", work_ + "/host.log",
                                     "--script", tables_ + "/scenario", "--appl", "PAY1"});
        ASSERT_GT(host_->Port(), 0);
        oldDir_ = std::filesystem::current_path();
        // The tests place QDPE_2.INI and look for ERROR.LOG in work_, so the switch has to come
        // before a transaction is opened. The former directory is kept for TearDown.
        std::filesystem::current_path(work_);
        setenv("HL_PATH", HL_BINARY_DIR "/bin", 1);
        session_.messaging = LnqCreateMessaging(host_->Endpoint().c_str());
        // Must equal the host's --appl value; FailuresComeBackWithTheirTexts changes it to provoke
        // a refusal.
        session_.applId = "PAY1";
        session_.userId = "USR1";
        session_.password = "PW01";
        // The flag is global and the cancel test sets it, so without this reset a later test in
        // the same process would start out cancelled.
        OVERSEER_CANCEL = 0;
    }
    void TearDown() override {
        // Messaging is closed while the host still runs: host_ is a member and ends only when the
        // fixture is destroyed, after TearDown.
        LnqDestroyMessaging(&session_.messaging);
        std::filesystem::current_path(oldDir_);
    }

    // Downloads as the tool's outermost catcher does; the failure text lands in text_.
    int Download(const char* table, int kind, int16_t compression, PciProgressProc progress = nullptr) {
        ElogRecord outer;
        ElogEnter(&outer, nullptr, __FILE__, "CC_PerformDownload", "QDCOMTI", "downloading data");
        // Declared outside both lambdas because the failure handler must close what the body
        // opened. It is still null if the open itself fails.
        PciTransaction* pci = nullptr;
        std::string path = work_ + "/" + table + ".seq";
        // The results of the calls in the body are not looked at. With a record passed in, a
        // failure leaves the body before its return 0, the second lambda closes the transaction,
        // and ElogCatch hands back the error code.
        int r = ElogCatch(&outer, [&] {
            PciOpenPciTransaction(&pci, &session_, "QDPROG", "    ", compression, progress, &outer);
            PciDownload(pci, path.c_str(), table, std::string(20, ' ').c_str(), std::string(20, '9').c_str(),
                        kind, 0, 0, &outer);
            PciClosePciTransaction(&pci);
            return 0;
        }, [&] { PciClosePciTransaction(&pci); });
        // Copied because the record is local to this call; the tests read the text afterwards.
        text_ = outer.text;
        return r;
    }

    std::string work_, tables_, text_;
    std::filesystem::path oldDir_;
    std::unique_ptr<DicthostProcess> host_;
    QdSession session_;
};

TEST_F(PciTest, FourTablesArriveByteIdenticalPlainAndCompressed) {
    // Both passes write the same .seq names, so the compressed pass also has to replace files that
    // already exist.
    for (int16_t compression : {0, 1}) {
        for (const char* code : {"TBDR", "TABL", "INDC", "COLM"}) {
            size_t L = 0;
            auto records = Records(code, &L);
            ASSERT_EQ(Download(code, PCI_KIND_LINES, compression), 0) << text_;
            EXPECT_EQ(ReadFile(work_ + "/" + code + ".seq"), AsLines(records)) << code << " " << compression;
        }
    }
    // One host serves all eight downloads, so its log covers both passes and the checks below hold
    // if either one produced the entry.
    std::string log = ReadFile(work_ + "/host.log");
    EXPECT_NE(log.find("07 TDEF"), std::string::npos);
    EXPECT_NE(log.find("21 COLM"), std::string::npos);
    // The handshake answered "Y", so the download carried no user credentials.
    EXPECT_NE(log.find("01 TBDR 00 no-credentials dest=QDPROG"), std::string::npos);
}

TEST_F(PciTest, KindTwoWritesTheHeaderAndTheRecordsAsServed) {
    size_t L = 0;
    auto records = Records("COLM", &L);
    ASSERT_EQ(Download("COLM", PCI_KIND_RECORDS, 1), 0) << text_;
    // The header is the table code twice and the record length in four digits, 12 characters in
    // all. The records follow at full length, with padding and without line ends, even though the
    // transfer itself was compressed.
    std::string expected = "COLMCOLM0048";
    for (auto& r : records) expected += r;
    EXPECT_EQ(ReadFile(work_ + "/COLM.seq"), expected);
}

TEST_F(PciTest, ManyBlocksPlainAndCompressed) {
    std::string expected;
    for (int i = 0; i < 2000; ++i) expected += "BIG" + std::string(90, 'x') + std::to_string(i) + "\r\n";
    ASSERT_EQ(Download("BIGT", PCI_KIND_LINES, 0), 0) << text_;
    EXPECT_EQ(ReadFile(work_ + "/BIGT.seq"), expected);
    ASSERT_EQ(Download("BIGT", PCI_KIND_LINES, 1), 0) << text_;
    EXPECT_EQ(ReadFile(work_ + "/BIGT.seq"), expected);
}

TEST_F(PciTest, CancelSendsTheStopAndEndsTheTable) {
    // With 1, the second progress text that reports received records raises the cancel, so the
    // transfer is already under way when it stops.
    g_cancelAfter = 1;
    os::WriteWholeFile(work_ + "/BIGT.seq", "the table as downloaded before\r\n");
    // A cancelled download counts as success and returns 0; only the host's log and the untouched
    // file show that it was stopped.
    ASSERT_EQ(Download("BIGT", PCI_KIND_LINES, 0, CancellingProgress), 0) << text_;
    std::string log = ReadFile(work_ + "/host.log");
    EXPECT_NE(log.find("11 BIGT"), std::string::npos) << log;
    // The part received before the stop never replaces the earlier file.
    EXPECT_EQ(ReadFile(work_ + "/BIGT.seq"), "the table as downloaded before\r\n");
    EXPECT_EQ(Received(work_), std::vector<std::string>{});
}

TEST_F(PciTest, ATableThatFailsPartWayLeavesTheEarlierFileWhole) {
    os::WriteWholeFile(work_ + "/BRKT.seq", "the table as downloaded before\r\n");
    // Only a nonzero result is required here; the test is about the files, not about which error
    // is reported.
    EXPECT_NE(Download("BRKT", PCI_KIND_LINES, 0), 0);
    EXPECT_EQ(ReadFile(work_ + "/BRKT.seq"), "the table as downloaded before\r\n");
    EXPECT_EQ(Received(work_), std::vector<std::string>{});
}

// The order of the steps matters: the changed applId and the rewritten INI file stay in force to
// the end of the test, so the downloads that need a valid session come first.
TEST_F(PciTest, FailuresComeBackWithTheirTexts) {
    EXPECT_EQ(Download("SMSG", PCI_KIND_LINES, 1), QDCOM_SYSTEM_MSG);
    EXPECT_EQ(text_, "Host system message: Dictionary server restarts at 18:00");

    EXPECT_EQ(Download("HUGE", PCI_KIND_LINES, 0), QDCOM_BAD_LENGTH);
    // 9999 is the length the host claims for HUGE, whose table declares 10. The refusal must come
    // before a HUGE.seq is put in place.
    EXPECT_EQ(text_, "The host sent an invalid DATA_LEN (9999); the transfer was refused.");
    EXPECT_FALSE(os::FileExists(work_ + "/HUGE.seq"));

    EXPECT_EQ(Download("NONE", PCI_KIND_LINES, 0), 3198);
    EXPECT_EQ(text_, "No data on host for table.");
    // No NOPE.tab was written, so this is an unknown table, reported differently from the empty
    // one above.
    EXPECT_EQ(Download("NOPE", PCI_KIND_LINES, 0), 3103);

    session_.applId = "XXXX";   // the host knows only its own application
    EXPECT_EQ(Download("TBDR", PCI_KIND_LINES, 0), QDCOM_HOST_FAILED);

    // The new file has no service user or password. The applId is still the refused one, yet the
    // result is QDCOM_NO_IDENTITY, so the missing identity is found before the host can turn the
    // application down. It also shows that the INI file is read again for a later transaction.
    os::WriteWholeFile(work_ + "/QDPE_2.INI", "[COMMUNICATIONS]\nCompression = 1\n");
    EXPECT_EQ(Download("TBDR", PCI_KIND_LINES, 0), QDCOM_NO_IDENTITY);
    EXPECT_NE(ReadFile(work_ + "/ERROR.LOG").find("PcisHostHandshake in QDCOM"), std::string::npos);
}

TEST_F(PciTest, UploadSendsTheRecordsInBlocks) {
    std::string records;
    // 45 letters, 2 blanks, a digit and 2 blanks make 50 characters, the length given as 0050 in
    // the upload file's header.
    for (int i = 0; i < 5; ++i) records += std::string(45, 'a' + i) + "  " + std::to_string(i) + "  ";
    os::WriteWholeFile(work_ + "/colm.upl", "COLMCOLM0050" + records);
    for (int16_t compression : {0, 1}) {
        PciTransaction* pci = nullptr;
        // No error record is passed here, unlike in Download, so failures arrive as return values
        // and are checked call by call.
        ASSERT_EQ(PciOpenPciTransaction(&pci, &session_, "QDPROG", "    ", compression, nullptr, nullptr), 0);
        EXPECT_EQ(PciUpload(pci, (work_ + "/colm.upl").c_str(), nullptr), 0);
        PciClosePciTransaction(&pci);
        std::string received = ReadFile(tables_ + "/COLM.upl.received");
        if (compression == 0) {
            // The host receives the bare records; the 12-character header of the upload file is
            // not part of them.
            EXPECT_EQ(received, records);
        } else {   // the host side decodes the coded records back
            // The decoder needs the record length up front, the same 50 as in the header. Records
            // are taken until the result is no longer Complete, then joined for the comparison.
            overseer::BlockDecoder decoder(50);
            decoder.Reset(received);
            std::string all, record;
            while (decoder.DecodeRecord(record) == overseer::BlockDecoder::Complete) all += record;
            EXPECT_EQ(all, records);
        }
    }
    EXPECT_NE(ReadFile(work_ + "/host.log").find("23 COLM"), std::string::npos);

    // A record length of zero cannot divide the data into records, so the upload must be refused
    // with its own code.
    os::WriteWholeFile(work_ + "/bad.upl", "COLMCOLM0000" + records);
    PciTransaction* pci = nullptr;
    PciOpenPciTransaction(&pci, &session_, "QDPROG", "    ", 0, nullptr, nullptr);
    EXPECT_EQ(PciUpload(pci, (work_ + "/bad.upl").c_str(), nullptr), QDCOM_UPLOAD_RECLEN);
    PciClosePciTransaction(&pci);
}

TEST(PciStatusMaps, HandshakeFirstReplyAndUpload) {
    struct { const char* status; int offset; } handshake[] = {
        {"00", 2875}, {"01", 0}, {"15", 0}, {"02", 2846}, {"05", 2792}, {"21", 2935}, {"22", 2334}, {"07", 3493}};
    for (auto& c : handshake) EXPECT_EQ(PciHandshakeStatusOffset(c.status), c.offset) << c.status;
    // For status 1 the second argument decides: 0 gives 3198, the code the empty table NONE ends
    // with, while 10 gives 0. Status 3 gives 3103, the code seen for the unknown table NOPE.
    EXPECT_EQ(PciFirstDownloadStatusOffset(1, 0), 3198);
    EXPECT_EQ(PciFirstDownloadStatusOffset(1, 10), 0);
    EXPECT_EQ(PciFirstDownloadStatusOffset(3, 10), 3103);
    EXPECT_EQ(PciFirstDownloadStatusOffset(15, 10), 3275);
    EXPECT_EQ(PciFirstDownloadStatusOffset(2, 10), 0);
    EXPECT_EQ(PciUploadStatusOffset(28), 885);
    EXPECT_EQ(PciUploadStatusOffset(32), 7500);
    EXPECT_EQ(PciUploadStatusOffset(7), 0);
    EXPECT_EQ(PciDecimal("0042"), 42);
    // One character that is not a digit spoils the whole field, and a blank field gives -1 too, so
    // neither can be mistaken for a number such as 4 or 0.
    EXPECT_EQ(PciDecimal("4x00"), -1);
    EXPECT_EQ(PciDecimal("    "), -1);
}

}  // namespace
