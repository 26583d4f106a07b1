// The transaction selection window through hldesk on a copy of the demo installation, each run a
// process answered by an interaction script: the value of a state box switched to codes, a check
// button and the box's name/code choice saved in one run are loaded in the next, and its search
// lists only the chosen state.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hldesk/tests/text_pattern.h"
#include "platform/os/os.h"
#include "platform/os/tests/run_program.h"

namespace {

namespace fs = std::filesystem;

const std::string kData = std::string(HL_SOURCE_DIR) + "/hldesk/tests/data/";
const std::string kBin = std::string(HL_BINARY_DIR) + "/bin";

std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

class TranSelection : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("hldesk_transel");
        ASSERT_FALSE(dir_.empty());
        demo_ = os::JoinPath(dir_, "demo");
        fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo_, fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string Prefs() const { return os::JoinPath(demo_, "DEMO.wfl"); }

    // The sign-on answers, then the scenario (comment lines dropped, @PREFS@ the preference
    // file); the desktop's journal without the script's echo.
    std::string Run(const std::string& scenario) {
        std::string script = Read(kData + "document-signon.txt");
        std::string text = Read(kData + scenario);
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? text.size() : end + 1;
            if (line.rfind("#", 0) != 0) script += hldesk_test::ReplaceText(line, "@PREFS@", Prefs()) + "\n";
        }
        std::string scriptFile = os::JoinPath(dir_, "script.txt"), journal = os::JoinPath(dir_, "journal.txt");
        os::WriteWholeFile(scriptFile, script);
        os::RemoveFile(journal);
        std::vector<std::string> env = {
            "HL_PATH=" + demo_ + ":" + std::string(HL_BINARY_DIR) + "/catalogues", "HL_KIT_SCRIPT=" + scriptFile,
            "HL_KIT_JOURNAL=" + journal, "HL_HOSTDB=" + os::JoinPath(demo_, "host.db"),
            "HL_DRIVES=" + os::JoinPath(dir_, "drives"), "TZ=UTC"};
        EXPECT_EQ(ostest::RunProgramTo({kBin + "/hldesk"}, demo_, env, "", ""), 0);
        std::string out, all = Read(journal);
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('\n', at);
            std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? all.size() : end + 1;
            if (line.rfind("> ", 0) != 0) out += line + "\n";
        }
        return out;
    }

    // The journal from "note <name>" to the next note.
    static std::string Step(const std::string& journal, const std::string& name) {
        size_t from = journal.find("note " + name + "\n");
        if (from == std::string::npos) return "";
        size_t to = journal.find("\nnote ", from + 1);
        return journal.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }

    std::string dir_, demo_;
};

TEST_F(TranSelection, SavedStateCodeAndCheckAreLoadedAndSearched) {
    std::string saved = Run("transel-save.txt");
    std::string prefs = Read(Prefs());
    EXPECT_NE(prefs.find("TRAN_CAT_VTRN=FIN_TSEL_VTRN\n"), std::string::npos) << prefs << saved;
    size_t section = prefs.find("[FIN_TSEL_VTRN]\n");
    ASSERT_NE(section, std::string::npos) << prefs;
    std::string values = prefs.substr(section);
    for (const char* entry : {"STATE=NY\n", "SWCBPANEL_STATE=CODE\n", "HELD=A\n", "VEND_NUM=\n"})
        EXPECT_NE(values.find(entry), std::string::npos) << entry << "\n" << prefs;
    EXPECT_FALSE(os::FileExists(Prefs() + ".tmp"));

    std::string journal = Run("transel-load.txt");
    std::string loaded = Step(journal, "loaded");
    EXPECT_NE(loaded.find("\"NY\""), std::string::npos) << loaded;
    std::string shown = Step(journal, "selected");
    EXPECT_NE(shown.find("row 1: \"VEND\" focus | \"000000000002\" | \"V200\" | \"NY\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\"CA\""), std::string::npos) << shown;
}

}  // namespace
