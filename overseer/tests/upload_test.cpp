// The extract upload against dicthost as a process: the host rejects some records, the extract is
// replaced by the error records turned into lines, and the viewer lists them; the conversion alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "overseer/extract.h"
#include "overseer/tool.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/lnq/lnq.h"
#include "platform/lnq/tests/dicthost_process.h"
#include "platform/os/os.h"

namespace {

std::string ReadUpload(const std::string& path) {
    std::string s;
    os::ReadWholeFile(path, s);
    return s;
}

// Searches for a part of a line, so whatever else the journal puts around the text does not
// matter.
bool JournalHas(const std::string& text) {
    for (const std::string& line : kit::Journal())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

TEST(ExtractUpload, PartlyRejectedUploadShowsTheErrorFile) {
    std::string work = os::MakeTempDirectory("upload-test");
    std::string tables = work + "/tables";
    os::MakeDirectories(tables);
    // Makes the host reject three of the EPIT records, which yields the three error records
    // expected below.
    os::WriteWholeFile(tables + "/scenario", "reject EPIT 3\n");
    os::WriteWholeFile(work + "/QDPE_2.INI", "[COMMUNICATIONS]\nServiceUserId = 1234\nServicePassword = 5678\n");
    auto host = std::make_unique<DicthostProcess>(HL_BINARY_DIR "/bin/dicthost", work,
        std::vector<std::string>{"--dir", tables, "--identity", "1234:5678", "--script", tables + "/scenario"});
    ASSERT_GT(host->Port(), 0);
    auto old = std::filesystem::current_path();
    std::filesystem::current_path(work);
    setenv("HL_PATH", HL_BINARY_DIR "/bin", 1);
    kit::Reset();
    RES_LoadModule("MESSAGES", "ovmsgs.dat");
    RES_LoadModule("ViewFile", "viewfile.dat");
    std::string records;
    // 48 letters, a digit and a blank make the 50 characters announced as 0050 in the header.
    for (int i = 0; i < 5; ++i) records += std::string(48, 'a' + i) + std::to_string(i) + " ";
    os::WriteWholeFile(work + "/EPIT.UPL", "EPITEPIT0050" + records);

    QdSession session;
    session.messaging = LnqCreateMessaging(host->Endpoint().c_str());
    session.applId = "FIN";
    // The script has to be in place before Upload_Run, which goes through the question and the
    // viewer before it returns. The dump puts the viewer's contents into the journal, where the
    // last check looks for them.
    kit::SetScript("answer yes\ndump ViewFile\npress ViewFile.CLOSE\n");
    // Rejected records do not make the run fail: it returns 0 and reports them through the error
    // file.
    EXPECT_EQ(0, Upload_Run(&session, (work + "/EPIT.UPL").c_str()));
    LnqDestroyMessaging(&session.messaging);
    EXPECT_FALSE(ReadUpload(tables + "/EPIT.upl.received").empty());   // coded blocks as received
    std::string lines;
    // Each error record is 45 characters: 9 for the code and number, 29 for the text, 7 blanks.
    // The blanks are kept when the record becomes a line.
    for (int i = 1; i <= 3; ++i) lines += "EPIT0000" + std::to_string(i) + " RECORD REJECTED: INVALID KEY" + std::string(7, ' ') + "\n";
    EXPECT_EQ(lines + "\n", ReadUpload(work + "/EPIT.UPL"));
    EXPECT_FALSE(os::FileExists(work + "/qdtemp.err"));
    EXPECT_TRUE(JournalHas("Upload errors are detected. Do you want to view the error file?"));
    EXPECT_TRUE(JournalHas("EPIT00003 RECORD REJECTED: INVALID KEY")) << [] {
        std::string all;
        for (auto& l : kit::Journal()) all += l + "\n";
        return all;
    }();
    // The process must leave the directory before it is removed.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(work);
}

TEST(ExtractUpload, ErrorFileBecomesLines) {
    std::string work = os::MakeTempDirectory("errfile-test");
    // Two records of 45 characters with nothing between them, so the conversion can split them
    // only by length. It rewrites the same file: 90 bytes become 93, with a line end after each
    // record and one more at the end.
    os::WriteWholeFile(work + "/E.UPL", std::string(45, 'x') + std::string(45, 'y'));
    ASSERT_EQ(0, ErrorFile_ToLines((work + "/E.UPL").c_str()));
    EXPECT_EQ(std::string(45, 'x') + "\n" + std::string(45, 'y') + "\n\n", ReadUpload(work + "/E.UPL"));
    std::filesystem::remove_all(work);
}

}  // namespace
