// The entry of every test program: runs its tests with a temporary folder of its own (TMPDIR),
// removed with everything in it when the tests end, so that no test program, nor a program it
// starts, leaves files in the machine's temporary folder run after run. A test program that uses the
// GUI kit keeps the kit's journal in memory as well, for its cases to read (a program does not).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// TMPDIR for the run: a fresh folder inside the one the run was given (or /tmp), removed at the end.
class RunTemporaryFolder {
public:
    explicit RunTemporaryFolder(const char* program) {
        const char* outer = std::getenv("TMPDIR");
        std::string name = std::filesystem::path(program ? program : "test").filename().string();
        std::string pattern = std::string(outer && *outer ? outer : "/tmp") + "/hl-" + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) && setenv("TMPDIR", pattern.c_str(), 1) == 0) path_ = pattern;
    }
    ~RunTemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    RunTemporaryFolder(const RunTemporaryFolder&) = delete;
    RunTemporaryFolder& operator=(const RunTemporaryFolder&) = delete;

private:
    std::string path_;
};

}  // namespace

// Bound only in test programs that link the kit.
namespace kit {
[[gnu::weak]] void KeepJournalByDefault(bool keep);
}  // namespace kit

int main(int argc, char** argv) {
    RunTemporaryFolder temporaries(argc > 0 ? argv[0] : nullptr);
    if (kit::KeepJournalByDefault) kit::KeepJournalByDefault(true);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
