// What the desktop program's save roads share: its sign-on, its launcher, and readers of the
// values its files hold.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <regex>

#include "tests/e2e/saves/roads.h"
#include "utilbox/parse.h"

namespace saves::desk {

inline const std::string kDeskSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";
// A wrong application password, then the server's sign-on: the credentials changed, so the
// desktop offers to save the profile.
inline const std::string kDeskChangedSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"wrongpw\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n"
    "type GATEIN_SERVER_SIGNON_1.USERID \"DEMO\"\ntype GATEIN_SERVER_SIGNON_1.PASSWORD \"demo1234\"\n"
    "press GATEIN_SERVER_SIGNON_1.OK\n"
    "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
    "press GATEIN_SECTION_SIGNON.OK\n";
inline const std::string kDeskOpenVendor =
    "node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\ntype Win1.VEND_NUM \"V100\"\nchoose Win1 1001\n";

// The desktop's exit as a person makes it: its frame closed, Yes to leaving.
inline const std::string kDeskExit = "close Win1\nanswer yes\n";

// hldesk signed on with the script, ended through its frame (Yes to leaving) unless the road's
// script ends it itself (exit empty: a save at exit whose questions and chooser follow the exit's,
// in the order a person answers them); args are its own (a document to open at start).
inline Launcher DeskLauncher(const std::string& signOn, const std::vector<std::string>& args = {},
                             const std::string& exit = kDeskExit) {
    return [signOn, args, exit](const Install& in, const std::string& script, const std::vector<std::string>& faults) {
        std::string scriptFile = os::JoinPath(in.dir, "script.txt");
        std::string text = signOn + script + exit;
        for (size_t at; (at = text.find("@DEMO@")) != std::string::npos;) text.replace(at, 6, in.demo);
        os::WriteWholeFile(scriptFile, text);
        std::vector<std::string> env = {"HL_PATH=" + in.demo + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
                                        "HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt"),
                                        "HL_HOSTDB=" + in.At("host.db"), "HL_DRIVES=" + os::JoinPath(in.dir, "drives"),
                                        "TZ=UTC"};
        env.insert(env.end(), faults.begin(), faults.end());
        std::vector<std::string> argv = {kBin + "/hldesk"};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, in.demo, env, in.dir);
    };
}

inline std::string DeskIniValue(const Install& in, const char* section, const char* key) {
    char value[256] = "";
    if (ParseGetVarValue(in.At("DEMO.INI").c_str(), section, key, value, nullptr) != 0) return "";
    return value;
}

// The highest "v<n>" among the texts.
inline std::string DeskLatest(const std::vector<std::string>& texts) {
    int best = 0;
    static const std::regex kToken("v([0-9]+)\\b");
    for (const std::string& text : texts)
        for (std::sregex_iterator it(text.begin(), text.end(), kToken), end; it != end; ++it)
            best = std::max(best, std::stoi((*it)[1]));
    return best ? "v" + std::to_string(best) : "";
}

// The records of a record file (none when there is no file); false when it cannot be read.
inline bool DeskRecords(const Install& in, const char* name, std::vector<std::string>* records) {
    std::string path = in.At(name);
    records->clear();
    if (!os::FileExists(path)) return true;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "select data from recs", -1, &st, nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(st) == SQLITE_ROW)
        records->emplace_back(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

// The latest "v<n>" of a record file's records, "torn" when it cannot be read.
inline std::string DeskRecordsLatest(const Install& in, const char* name) {
    std::vector<std::string> records;
    return DeskRecords(in, name, &records) ? DeskLatest(records) : "torn";
}

// A file's latest "v<n>", "torn" when it cannot be read or lacks its last line (the whole-file
// check of a text file).
inline std::string DeskTextFile(const Install& in, const std::string& name, const std::string& last = "") {
    std::string text;
    if (!os::FileExists(in.At(name))) return "";
    if (!os::ReadWholeFile(in.At(name), text) || !Has(text, last)) return "torn";
    return DeskLatest({text});
}

}  // namespace saves::desk
