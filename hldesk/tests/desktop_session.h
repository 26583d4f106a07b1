// The desktop's session fixture for process tests: a copy of the demo installation with the vendor
// notes' window and extra Go To items, hldesk run signed on as DEMO with a script on the kit's
// virtual clock, and the host database read and changed between runs.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hldesk/tests/demo_fixture.h"
#include "platform/os/os.h"
#include "platform/os/tests/run_program.h"
#include "platform/rlx/host.h"

namespace hldesk_test {

namespace fs = std::filesystem;

using ostest::RunProgram;

// Integers of the first column of a query on the host database.
inline std::vector<long long> HostNumbers(const std::string& db, const std::string& sql) {
    std::vector<long long> out;
    rlx::SetHostDatabasePath(db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(rlx::HostDb(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    rlx::CloseHostDb();
    return out;
}

// Texts of the first column of a query on the host database.
inline std::vector<std::string> HostStrings(const std::string& db, const std::string& sql) {
    std::vector<std::string> out;
    rlx::SetHostDatabasePath(db);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(rlx::HostDb(), sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    sqlite3_finalize(st);
    rlx::CloseHostDb();
    return out;
}

inline void HostRun(const std::string& db, const std::string& sql) {
    rlx::SetHostDatabasePath(db);
    rlx::RunHostScript(sql);
    rlx::CloseHostDb();
}

struct Result {
    int status = -1;
    std::string journal, output;
};

class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("hldesk_session");
        ASSERT_FALSE(dir_.empty());
        demo_ = os::JoinPath(dir_, "demo");
        fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo_, fs::copy_options::recursive);
        db_ = os::JoinPath(demo_, "host.db");
        // The vendor notes' window and the extra Go To items.
        ASSERT_EQ(RunProgram({kBin + "/panelcc", kData + "NOTE.rc", "-o", os::JoinPath(demo_, "NOTE.DAT")}, dir_, {},
                      os::JoinPath(dir_, "panelcc.txt")), 0);
        std::string gotoText = Read(std::string(HL_SOURCE_DIR) + "/demo/desktop/goto.txt");
        const std::string first = "entry All items\n";
        gotoText.insert(gotoText.find(first) + first.size(), Read(kData + "session-goto.txt"));
        std::string gotoFile = os::JoinPath(dir_, "goto.txt");
        os::WriteWholeFile(gotoFile, gotoText);
        ASSERT_EQ(RunProgram({kBin + "/gotomake", gotoFile, os::JoinPath(demo_, "hl-goto.bin")}, dir_, {},
                      os::JoinPath(dir_, "gotomake.txt")), 0);
        EditIni("Subsystems=VEND;VITM;VENDLIST", "Subsystems=VEND;VITM;VENDLIST;NOTE");
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    void EditIni(const std::string& from, const std::string& to) {
        std::string ini = Read(os::JoinPath(demo_, "DEMO.INI"));
        size_t at = ini.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        ini.replace(at, from.size(), to);
        os::WriteWholeFile(os::JoinPath(demo_, "DEMO.INI"), ini);
    }

    // The desktop signed on as DEMO, then the step's script (a file of the test data).
    Result Desktop(const std::string& step) { return DesktopText(Read(kData + step)); }

    // The desktop signed on as DEMO, then the script's text; args go to the program.
    Result DesktopText(const std::string& text, const std::vector<std::string>& args = {}) {
        return DesktopScript(Read(kData + "session-signon.txt") + text, args);
    }

    // The desktop run with the whole script, its sign-on included.
    Result DesktopScript(const std::string& text, const std::vector<std::string>& args = {}) {
        std::string script = os::JoinPath(dir_, "script.txt");
        os::WriteWholeFile(script, text);
        std::string journal = os::JoinPath(dir_, "journal.txt");
        os::RemoveFile(journal);
        std::vector<std::string> env = {
            "HL_PATH=" + demo_ + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
            "HL_KIT_SCRIPT=" + script,
            "HL_KIT_JOURNAL=" + journal,
            "HL_HOSTDB=" + db_,
            "TZ=UTC",
            "HL_CLOCK_ORIGIN=1797465590",
        };
        Result r;
        std::string out = os::JoinPath(dir_, "output.txt");
        std::vector<std::string> argv = {kBin + "/hldesk"};
        argv.insert(argv.end(), args.begin(), args.end());
        r.status = RunProgram(argv, demo_, env, out);
        r.output = Read(out);
        std::istringstream lines(Read(journal));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("> ", 0) != 0) r.journal += line + "\n";
        return r;
    }

    // The journal from "note <from>" to the next note.
    static std::string Step(const std::string& journal, const std::string& from) {
        size_t start = journal.find("note " + from + "\n");
        if (start == std::string::npos) return "";
        size_t end = journal.find("note ", start + 1);
        return journal.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    // A run that ended well: exit status 0, no sanitizer report, no script line refused.
    static void ExpectCleanRun(const Result& r) {
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
        EXPECT_EQ(r.journal.find("\nerror "), std::string::npos) << r.journal;
    }

    // The script's text alone: it signs on itself.
    Result SignedOnBy(const std::string& text) { return DesktopScript(text); }

    std::string dir_, demo_, db_;
};

}  // namespace hldesk_test
