// The product information window: the user line from the profile, OK ends it; three right clicks
// on OK with Shift held show the developer list read from its enciphered file, which then
// scrolls line by line every 700 ms and disappears; a left click in between starts the count anew.
#include <string>

#include "dkl/shell/chelp.h"
#include "dkl/shell/dkl.h"
#include "platform/cipheraid/cipheraid.h"
#include "wkres/testing/desk_fixture.h"

namespace {

class ProductInfo : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/AABOUT.DAT"), 1) << "build target dkl_desk_resources";
        ProfUpdateVar(profile_, "DESKTOP", "USERID", "DEMO");
        unsetenv("HL_DEVLIST_FILE");
        unsetenv("HL_DEVLIST_KEY");
    }
    void WriteList(const std::string& plain) {
        void* library = os::LoadLibrary(HL_CRYPT_LIBRARY);
        ASSERT_NE(library, nullptr);
        auto entry = reinterpret_cast<HlCryptEntry>(os::GetProcAddress(library, HL_CRYPT_ENTRY));
        std::string bytes = plain;
        HlCryptRequest request{};
        request.operation = 'e';
        std::memcpy(request.key, "HLDEVKEY", 8);
        request.input = reinterpret_cast<const unsigned char*>(plain.data());
        request.output = reinterpret_cast<unsigned char*>(bytes.data());
        request.length = static_cast<int32_t>(plain.size());
        ASSERT_EQ(0, entry(&request));
        std::string file;
        file.push_back(static_cast<char>(plain.size() & 0xFF));
        file.push_back(static_cast<char>(plain.size() >> 8));
        ASSERT_TRUE(os::WriteWholeFile("devlist.dat", file + bytes));
    }
    // Each "dump" of the journal with the widget lines that follow it.
    static std::vector<std::string> Dumps() {
        std::vector<std::string> out;
        for (const std::string& line : kit::Journal()) {
            if (line.rfind("dump", 0) == 0) out.push_back(line);
            else if (!out.empty() && line.rfind("  ", 0) == 0) out.back() += "\n" + line;
            else if (!out.empty() && line.rfind("  ", 0) != 0) out.push_back("");
        }
        std::erase(out, std::string());
        return out;
    }
};

TEST_F(ProductInfo, ShowsTheUserAndHidesTheDeveloperList) {
    WriteList("Ann\nBob\nCy");
    // Right clicks with Shift held: the third shows the list; the dumps follow its scrolling.
    kit::SetScript("rclick Win1.OK 8\nrclick Win1.OK 8\nrclick Win1.OK 8\ndump Win1\n"
                   "advance 700\ndump Win1\nadvance 700\ndump Win1\nadvance 700\ndump Win1\npress Win1.OK\n");
    WMGR_ShowProductInfoWin(main_, nullptr);
    std::vector<std::string> eggs = Dumps();
    ASSERT_EQ(4u, eggs.size());
    EXPECT_NE(std::string::npos, eggs[0].find("UserID:  DEMO"));
    EXPECT_NE(std::string::npos, eggs[0].find("Ann\\nBob\\nCy"));
    EXPECT_NE(std::string::npos, eggs[1].find("Bob\\nCy"));
    EXPECT_EQ(std::string::npos, eggs[1].find("Ann"));
    EXPECT_NE(std::string::npos, eggs[2].find("Cy"));
    EXPECT_EQ(std::string::npos, eggs[2].find("Bob"));
    EXPECT_NE(std::string::npos, eggs[3].find("Win1.Egg TextEdit \"Cy\" hidden")) << "after the last line the field hides";
}

TEST_F(ProductInfo, AnotherClickStartsTheCountAgainAndAMissingFileSaysSo) {
    // Two counted clicks, then a right click without the modifier: the count starts again.
    kit::SetScript("rclick Win1.OK 8\nrclick Win1.OK 8\nrclick Win1.OK\npress Win1.OK\n");
    WMGR_ShowProductInfoWin(main_, " ");
    kit::SetScript("rclick Win1.OK 8\nrclick Win1.OK 8\ndump Win1\nrclick Win1.OK 8\ndump Win1\npress Win1.OK\n");
    kit::ClearJournal();
    WMGR_ShowProductInfoWin(main_, nullptr);
    std::vector<std::string> dumps = Dumps();
    ASSERT_EQ(2u, dumps.size());
    EXPECT_EQ(std::string::npos, dumps[0].find("Sorry"));
    EXPECT_NE(std::string::npos, dumps[1].find("Sorry, could not find developer list"));
}

}  // namespace
