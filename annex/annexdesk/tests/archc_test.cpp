// The second phase of archiving against the attachments host program: a new ATSS file, the
// appending completion for an identifier that has one, the checks that send nothing, and a host
// failure while sending that keeps the identifier's ".ark" file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "annex/annexdesk/archc.h"
#include "annex/annexdesk/tests/arch_fixture.h"
#include "annex/annexqry/tests/host_process.h"
#include "platform/os/os.h"

namespace {

using annexdesk_test::List;
using annexdesk_test::Record;
using annexdesk_test::Records;
using annexqry_test::HostProcess;
using annexqry_test::Installation;

class SecondPhase : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inst_.Create("archc")); }
    void TearDown() override {
        ANXDSK_Terminate(&connection_);
        if (connection_.workFiles) HlLstDestroy(connection_.workFiles);
        if (bad_) HlLstDestroy(bad_);
        host_.Stop();
        inst_.Destroy();
    }
    void StartHost(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--journal", os::JoinPath(inst_.dir, "journal.txt")};
        args.insert(args.end(), extra.begin(), extra.end());
        ASSERT_TRUE(host_.Start(inst_.dir, args));
        ASSERT_TRUE(inst_.WriteIni("TCP", host_.port));
        ASSERT_EQ(ANXDSK_AnnexQryInit(&connection_, inst_.profile, "APP"), 0);
    }
    // Writes the identifier's ".ark" file with records of the given kinds (ids 00000001 on).
    void WriteArk(const std::string& identifier, const std::string& kinds, int first = 1) {
        std::vector<ArchiveRecord*> records;
        for (size_t i = 0; i < kinds.size(); ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "%08d", first + static_cast<int>(i));
            records.push_back(Record({"S" + std::to_string(first + i), "10", id, std::string(1, kinds[i]), "doc.txt",
                                      "2026-12-01", "a note", "CAT", "DB1", "FIN", ""}));
        }
        HlLst* list = List(records);
        char* path = ARCH_CreateArchiveFile(identifier.c_str(), ".ark", list);
        ASSERT_NE(path, nullptr);
        std::free(path);
        HlLstDestroy(list);
    }
    int Run(const std::string& identifier, int mode) {
        if (bad_) HlLstDestroy(bad_);
        bad_ = HlLstCreate();
        archived_ = retrieved_ = -1;
        return ARCHC_SecondPhaseArchive(identifier.c_str(), mode, &archived_, &retrieved_, bad_, &connection_);
    }
    // The identifier's ATSS file as stored on the host ("" when it has none).
    std::string StoredATSS(const std::string& identifier) {
        char id[16] = "00000000";
        if (ANXDSK_GetATSSFileId(&connection_, identifier.c_str(), id, nullptr) != 0 || std::string(id) == "00000000")
            return "";
        std::string path = os::JoinPath(inst_.dir, "fetched.txt");
        EXPECT_EQ(ANXDSK_GetATSSFile(&connection_, identifier.c_str(), id, path.c_str(), nullptr), 0);
        std::string text = inst_.Read("fetched.txt");
        os::RemoveFile(path);
        return text;
    }
    // Request codes from the journal (first blocks only).
    std::vector<std::string> Codes() {
        std::vector<std::string> lines, out;
        os::ReadLines(os::JoinPath(inst_.dir, "journal.txt"), lines);
        for (const auto& line : lines) {
            std::string h = line.substr(line.find('|', line.find('|') + 1) + 1);
            if (h.substr(72, 2) == "02" || h.substr(72, 2) == "99") continue;
            out.push_back(h.substr(44, 2));
        }
        return out;
    }
    // Names in the working directory with one of the work-file extensions.
    std::vector<std::string> WorkFilesLeft() {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(inst_.dir)) {
            std::string ext = entry.path().extension().string();
            if (ext == ".cpy" || ext == ".mov" || ext == ".log" || entry.path().filename().string().find(".ark.") != std::string::npos)
                out.push_back(entry.path().filename().string());
        }
        return out;
    }
    static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

    Installation inst_;
    HostProcess host_;
    AnnexConnection connection_{};
    HlLst* bad_ = nullptr;
    int archived_ = -1, retrieved_ = -1;
};

TEST_F(SecondPhase, NewATSSFileThenReuseAppends) {
    StartHost();
    WriteArk("ID1", "CMCX");
    ASSERT_EQ(Run("ID1", 0), 0);
    EXPECT_EQ(retrieved_, 4);
    EXPECT_EQ(archived_, 4);   // the record of another kind is kept and counted
    EXPECT_EQ(HlLstGetCount(bad_), 0);
    EXPECT_FALSE(os::FileExists(os::JoinPath(inst_.dir, "ID1.ark")));
    EXPECT_TRUE(WorkFilesLeft().empty());
    std::string stored = StoredATSS("ID1");
    ASSERT_EQ(Lines(stored), 4);
    // Sent records lose their kind; the other one keeps it and the status "00000000".
    EXPECT_NE(stored.find("\"00000001\"\xB6\"\"\xB6\"doc.txt\""), std::string::npos);
    EXPECT_NE(stored.find("\"00000004\"\xB6\"X\"\xB6"), std::string::npos);
    EXPECT_NE(stored.find("\"FIN\"\xB6\"00000000\"\n"), std::string::npos);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"14", "09", "10", "15", "14", "13"}));

    // The identifier now has an ATSS file: mode 0 refuses before writing or sending anything.
    WriteArk("ID1", "MM", 10);
    std::string ark = inst_.Read("ID1.ark");
    EXPECT_EQ(Run("ID1", 0), ARCHC_ATSS_EXISTS);
    EXPECT_EQ(inst_.Read("ID1.ark"), ark);
    EXPECT_EQ(Codes().size(), 7u);
    // Mode 1 fetches it, appends, deletes the old one and stores the extended file.
    ASSERT_EQ(Run("ID1", 1), 0);
    EXPECT_EQ(archived_, 2);
    std::vector<std::string> codes = Codes();
    EXPECT_EQ(std::vector<std::string>(codes.begin() + 7, codes.end()),
              (std::vector<std::string>{"14", "13", "10", "16", "15"}));
    std::string extended = StoredATSS("ID1");
    EXPECT_EQ(Lines(extended), 6);
    EXPECT_EQ(extended.substr(0, stored.size()), stored);
    EXPECT_TRUE(WorkFilesLeft().empty());
    EXPECT_FALSE(os::FileExists(os::JoinPath(inst_.dir, "ID1.ark")));
}

TEST_F(SecondPhase, ChecksThatSendNothing) {
    StartHost();
    EXPECT_EQ(Run("NONE", 0), ARCHC_NO_RECORDS);            // no ".ark" file
    EXPECT_EQ(ARCHC_SecondPhaseArchive("ID2", 0, nullptr, nullptr, nullptr, nullptr), ARCH_INVALID);
    WriteArk("ID2", "XY");
    std::string ark = inst_.Read("ID2.ark");
    EXPECT_EQ(Run("ID2", 0), ARCHC_NOTHING_TO_ARCHIVE);     // no record of kind "C" or "M"
    EXPECT_EQ(Run("ID2", 1), ARCHC_NO_ATSS_FILE);           // mode 1 without an ATSS file
    EXPECT_EQ(inst_.Read("ID2.ark"), ark);
    EXPECT_TRUE(WorkFilesLeft().empty());
    EXPECT_EQ(Codes(), (std::vector<std::string>{"14", "14"}));
    std::string log = inst_.Read("ERROR.LOG");
    EXPECT_NE(log.find("No records for archiving."), std::string::npos);
    EXPECT_NE(log.find("ATSS archive file does not exist."), std::string::npos);
    EXPECT_NE(log.find("ARCHC_CompleteArchive"), std::string::npos);
}

TEST_F(SecondPhase, HostFailureWhileSendingKeepsTheArkFile) {
    StartHost({"--force", "10=20"});
    WriteArk("ID3", "CMC");
    std::string ark = inst_.Read("ID3.ark");
    EXPECT_EQ(Run("ID3", 0), 20);
    EXPECT_EQ(inst_.Read("ID3.ark"), ark);
    // The recovery file keeps the records that may already be on the attachments database.
    EXPECT_EQ(Lines(inst_.Read("ID3.log")), 3);
    EXPECT_NE(inst_.Read("ERROR.LOG").find("kept in ID3.log"), std::string::npos);
    os::RemoveFile(os::JoinPath(inst_.dir, "ID3.log"));
    EXPECT_TRUE(WorkFilesLeft().empty());
    EXPECT_EQ(StoredATSS("ID3"), "");
}

}  // namespace

namespace {

using annexdesk_test::List;
using annexdesk_test::Record;

class RestoreAndPurge : public SecondPhase {};

TEST_F(RestoreAndPurge, RestoreTheArchivedIdentifierThenItIsGone) {
    StartHost();
    WriteArk("ID4", "CM");
    ASSERT_EQ(Run("ID4", 0), 0);
    HlLst* bad = HlLstCreate();
    int restored = -1, read = -1;
    EXPECT_EQ(ARCHC_RestoreOracleAttchts("ID4", &restored, &read, bad, &connection_), 0);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(HlLstGetCount(bad), 0);
    EXPECT_EQ(Lines(inst_.Read("ID4.rst")), 2);
    EXPECT_TRUE(WorkFilesLeft().empty());
    EXPECT_EQ(StoredATSS("ID4"), "");
    // Its ATSS file was deleted: a second restore, or deleting the identifier, finds none.
    EXPECT_EQ(ARCHC_RestoreOracleAttchts("ID4", &restored, &read, bad, &connection_), ARCHC_ATSS_EXISTS);
    EXPECT_EQ(ARCH_DeleteArchiveIdentifier("ID4", &connection_), ARCHC_ATSS_EXISTS);
    EXPECT_EQ(ARCHC_RestoreOracleAttchts(nullptr, &restored, &read, bad, &connection_), ARCH_INVALID);
    HlLstDestroy(bad);
    std::vector<std::string> codes = Codes();
    EXPECT_EQ(std::vector<std::string>(codes.begin() + 4, codes.begin() + 8),
              (std::vector<std::string>{"14", "13", "11", "16"}));
    EXPECT_NE(inst_.Read("ERROR.LOG").find("ARCHC_RestoreOracleAttchts"), std::string::npos);

    WriteArk("ID5", "C", 7);
    ASSERT_EQ(Run("ID5", 0), 0);
    EXPECT_EQ(ARCH_DeleteArchiveIdentifier("ID5", &connection_), 0);
    EXPECT_EQ(StoredATSS("ID5"), "");
}

TEST_F(RestoreAndPurge, PurgeFileKeepsWhatWasNotPurged) {
    StartHost();
    std::string path = os::JoinPath(inst_.dir, "old.prg");
    HlLst* list = List({Record({"S1", "1", "00000011", "P"}), Record({"S2", "1", "00000012", "X"})});
    ASSERT_EQ(ARCH_CreatePurgeFile(path.c_str(), list, nullptr), 0);
    HlLstDestroy(list);
    std::string before = inst_.Read("old.prg");
    HlLst* bad = HlLstCreate();
    int read = -1;
    // The host has no file 00000011: it answers an error code for it and nothing counts as purged.
    EXPECT_EQ(ARCHC_PurgeAttchts(&connection_, &read, path.c_str(), bad), ARCH_RENAMED);
    EXPECT_EQ(read, 2);
    EXPECT_EQ(Lines(inst_.Read("old.prg")), 2);
    EXPECT_TRUE(WorkFilesLeft().empty());
    // No record of kind "P": nothing is sent and the file stays as it was.
    list = List({Record({"S2", "1", "00000012", "X"})});
    ASSERT_EQ(ARCH_CreatePurgeFile(path.c_str(), list, nullptr), 0);
    HlLstDestroy(list);
    before = inst_.Read("old.prg");
    EXPECT_NE(ARCHC_PurgeAttchts(&connection_, &read, path.c_str(), bad), 0);
    EXPECT_EQ(inst_.Read("old.prg"), before);
    EXPECT_EQ(ARCHC_PurgeAttchts(&connection_, &read, "missing.prg", bad), ARCH_NO_FILE_READ);
    HlLstDestroy(bad);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"18"}));
}

TEST_F(RestoreAndPurge, FailedQueriesLeaveNoAnswerFile) {
    StartHost();
    EXPECT_EQ(ARCHC_GetAttachmentIDs(&connection_), nullptr);   // the host has nothing to list
    for (const auto& entry : std::filesystem::directory_iterator(inst_.dir)) {
        std::string ext = entry.path().extension().string();
        EXPECT_NE(ext, ".ID") << entry.path();
    }
}

}  // namespace
