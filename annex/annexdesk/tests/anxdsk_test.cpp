// The console's transactions against the attachments host program over TCP: set-up and end of a
// connection, the function codes and fields of each transaction (from the host's journal), the
// walk over work files that stops at the first failure, and the host error texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "annex/annexdesk/anxdsk.h"
#include "annex/annexqry/tests/host_process.h"
#include "platform/kit/kitmem.h"
#include "platform/os/os.h"

namespace {

using annexqry_test::HostProcess;
using annexqry_test::Installation;

// A request as the host's journal shows it: function code, field 1, field 3 (trimmed).
struct Request {
    std::string code, field1, field3;
    bool operator==(const Request&) const = default;
};
// Being in the namespace of Request lets gtest find this operator and print a failed comparison as
// readable code/field1/field3 entries.
std::ostream& operator<<(std::ostream& out, const Request& r) {
    return out << r.code << "/" << r.field1 << "/" << r.field3;
}

// Drops trailing blanks only, so an all-blank field becomes the empty string; the request with
// code 17 is expected with such a field 3.
std::string Trim(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class Transactions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inst_.Create("anxdsk")); }
    // The order matters: the connection ends while the host can still answer, and the host stops
    // before the directory holding its journal is removed. A test that has already terminated its
    // connection is fine, since a null handle sends nothing.
    void TearDown() override {
        ANXDSK_Terminate(&connection_);
        if (connection_.workFiles) HlLstDestroy(connection_.workFiles);
        host_.Stop();
        inst_.Destroy();
    }
    // Starts the host before writing the INI file because the port is known only then, and
    // initialises the connection last because that step reads the INI file. Entries in extra
    // follow the journal option on the host's command line.
    void StartHost(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--journal", os::JoinPath(inst_.dir, "journal.txt")};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(host_.Start(inst_.dir, args));
        ASSERT_TRUE(inst_.WriteIni("TCP", host_.port));
        ASSERT_EQ(ANXDSK_AnnexQryInit(&connection_, inst_.profile, "APP"), 0);
    }
    // Rebuilds the requests from the journal in the order they were written, one entry per
    // transfer however many blocks it took. Set-up adds no entry, so a test sees its own
    // transactions only.
    std::vector<Request> Requests() {
        std::vector<std::string> lines;
        os::ReadLines(os::JoinPath(inst_.dir, "journal.txt"), lines);
        std::vector<Request> out;
        for (const auto& line : lines) {
            // Skips the first two bar-separated parts; the fixed columns used below count from the
            // character after the second bar. The rest must reach at least column 74, or substr
            // throws.
            std::string h = line.substr(line.find('|', line.find('|') + 1) + 1);
            if (h.substr(72, 2) == "02" || h.substr(72, 2) == "99") continue;   // later blocks of one transfer
            out.push_back({h.substr(44, 2), Trim(h.substr(46, 8)), Trim(h.substr(74, 9))});
        }
        return out;
    }
    // Each file holds the count 0001 followed by one eight-character id. The list owns strdup
    // copies of the paths, which is why free is its destroy function; TearDown destroys the list.
    void WorkFiles(const std::vector<std::string>& names) {
        connection_.workFiles = HlLstCreate();
        for (const auto& name : names) {
            std::string path = os::JoinPath(inst_.dir, name);
            ASSERT_TRUE(os::WriteWholeFile(path, "0001ABCDEFGH"));
            HlLstAdd(connection_.workFiles, strdup(path.c_str()));
        }
        HlLstSetDestroyFunc(connection_.workFiles, free);
    }
    Installation inst_;
    HostProcess host_;
    // Value-initialised so that handle and workFiles start out null, which TearDown relies on when
    // a test stops early or never makes a list.
    AnnexConnection connection_{};
};

TEST_F(Transactions, ATSSFileTransactionsCarryTheirCodesAndFields) {
    StartHost();
    std::string atss = os::JoinPath(inst_.dir, "ID1.log");
    ASSERT_TRUE(os::WriteWholeFile(atss, "records of ID1\n"));
    ASSERT_EQ(ANXDSK_ArchiveATSSFile(&connection_, "ID1", atss.c_str(), nullptr), 0);
    // Zeros go out as field 1 of the query, and the call overwrites them with the id found,
    // 00000001, which the fetch and the delete then send.
    char id[16] = "00000000";
    ASSERT_EQ(ANXDSK_GetATSSFileId(&connection_, "ID1", id, nullptr), 0);
    EXPECT_STREQ(id, "00000001");
    std::string back = os::JoinPath(inst_.dir, "back.log");
    ASSERT_EQ(ANXDSK_GetATSSFile(&connection_, "ID1", id, back.c_str(), nullptr), 0);
    EXPECT_EQ(inst_.Read("back.log"), "records of ID1\n");
    ASSERT_EQ(ANXDSK_DeleteATSSFile(&connection_, "ID1", id, nullptr), 0);
    // No ATSS file any more: the host's "nothing found" counts as success.
    char none[16] = "00000000";
    EXPECT_EQ(ANXDSK_GetATSSFileId(&connection_, "ID1", none, nullptr), 0);
    std::string ids = os::JoinPath(inst_.dir, "ids.ID");
    EXPECT_EQ(ANXDSK_QueryAttachmentIds(&connection_, ids.c_str(), nullptr), 1);   // the host has nothing to list
    EXPECT_EQ(Requests(), (std::vector<Request>{{"15", "00000000", "ID1"},
                                                {"14", "00000000", "ID1"},
                                                {"13", "00000001", "ID1"},
                                                {"16", "00000001", "ID1"},
                                                {"14", "00000000", "ID1"},
                                                {"19", "00000000", "00000000"}}));
    // Every request names the attachments program of the INI file.
    std::string journal = inst_.Read("journal.txt");
    // Both names are padded to eight columns, so the trailing blanks are part of the match.
    EXPECT_NE(journal.find("|ATTPROG alice   "), std::string::npos);
}

TEST_F(Transactions, WorkFilesAreSentInOrderUntilOneFails) {
    // Each option makes the host answer one function code with return code 20: code 10 for the
    // second work file below, code 18 for the purge.
    StartHost({"--force", "10=20", "--force", "18=20"});
    WorkFiles({"a.cpy", "b.mov", "c.cpy"});
    // The extension selects the code: a.cpy goes out as 09 and succeeds, b.mov as 10 and fails, so
    // c.cpy is never sent and the journal holds two requests. Without a caller record the result
    // is the plain 1, not the host's 20.
    EXPECT_EQ(ANXDSK_ArchiveAttachments(&connection_, nullptr), 1);
    std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, "09");
    EXPECT_EQ(sent[1].code, "10");
    std::string log = inst_.Read("ERROR.LOG");
    EXPECT_NE(log.find("FAILURE: ANXDSK_ArchiveAttachments in ANXDSK returned 1"), std::string::npos);
    EXPECT_NE(log.find("Error while archiving records."), std::string::npos);

    // With a catch point in the chain, the host's return code reaches it.
    ElogRecord caller;
    ElogEnter(&caller, nullptr, "test", "Test", "TEST", "testing");
    // The purge reuses the work file list made above. Passing the caller's record links the call
    // to the catch point, so ElogCatch yields 20 where a direct call would return 1.
    EXPECT_EQ(ElogCatch(&caller, [&] { return ANXDSK_PurgeAttachments(&connection_, &caller); }), 20);
}

TEST_F(Transactions, MissingInputsSendNothing) {
    StartHost();
    EXPECT_EQ(ANXDSK_RestoreAttachments(&connection_, nullptr), 1);   // no work file list
    connection_.workFiles = HlLstCreate();
    EXPECT_EQ(ANXDSK_PurgeAttachments(&connection_, nullptr), 1);     // an empty one
    EXPECT_EQ(ANXDSK_ArchiveATSSFile(&connection_, nullptr, "x", nullptr), 1);
    EXPECT_TRUE(Requests().empty());
    EXPECT_NE(inst_.Read("ERROR.LOG").find("Parameter passed is invalid."), std::string::npos);
    // The number in the log is the internal error, 5, while the callers above receive 1.
    EXPECT_NE(inst_.Read("ERROR.LOG").find("returned 5"), std::string::npos);
}

// The first call sends code 17 and clears the handle; the cleared handle is what makes a repeated
// call succeed without a second request.
TEST_F(Transactions, SetUpAndEndOfAConnection) {
    StartHost();
    EXPECT_EQ(ANXDSK_Terminate(&connection_), 0);
    EXPECT_EQ(connection_.handle, nullptr);
    EXPECT_EQ(ANXDSK_Terminate(&connection_), 0);   // no handle: nothing sent
    EXPECT_EQ(Requests(), (std::vector<Request>{{"17", "00000000", ""}}));
    // A section without "AttachmentsProgram" sets nothing up.
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(inst_.dir, "alice.INI"), "[APP_ATT_CONNECTION]\nProtocolModule = TCP\n"));
    AnnexConnection other{};
    // As with the transactions, the caller gets 1 while the log records the specific number, here
    // 2. The handle stays null, so this connection needs no termination.
    EXPECT_EQ(ANXDSK_AnnexQryInit(&other, inst_.profile, "APP"), 1);
    EXPECT_EQ(other.handle, nullptr);
    std::string log = inst_.Read("ERROR.LOG");
    EXPECT_NE(log.find("FAILURE: ANXDSK_AnnexQryInit in ANXDSK returned 2"), std::string::npos);
}

// Different statuses may share a text: 8 and 9 both give the bind failure, and a bare E without
// digits gives the undetermined one.
TEST(HostErrorText, StatusNumbersGiveTheirTexts) {
    struct Case {
        const char* status;
        const char* text;
    } cases[] = {{"E0000001", "< Host error: Invalid function code >"}, {"E0000008", "< Host error: Bind failure >"},
                 {"E0000009", "< Host error: Bind failure >"},         {"E0000021", "< Host error: Getting more rows failure >"},
                 {"E0000022", "< Host error: Undetermined failure >"}, {"E0000100", "< Host error: Fetch nothing >"},
                 {"E0001000", "< Host error: Rollback failure >"},     {"E", "< Host error: Undetermined failure >"}};
    for (const Case& c : cases) {
        char* text = S_GetHostErrorText(c.status);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text) << c.status;
        // The caller owns the returned text and must release it, once per call.
        PTR_Dispose(text);
    }
}

}  // namespace
