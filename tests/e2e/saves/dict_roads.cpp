// The dictionary tool's save roads (overseermain, in the demo's working folder "overseer" with its
// registered application FIN): the registration list and an application's appl.cfg, the download
// of the host's tables, the dictionary build, ghost ledgers and their printed list, and effective
// dates, each run under the fault shim on a copy of the demo installation.
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>

#include "platform/lnq/tests/dicthost_process.h"
#include "tests/e2e/saves/bound_windows.h"
#include "tests/e2e/saves/roads.h"

namespace {

using namespace saves;

const std::string kDictSignOn =
    "type GATEIN_DESKTOP_1.USERID \"DEMO\"\ntype GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\npress GATEIN_DESKTOP_1.OK\n";
const std::string kSeqData = std::string(HL_SOURCE_DIR) + "/overseer/tests/data/dictbuild/";
const char* const kCodes[] = {"TBDR", "TABL", "INDC", "COLM"};
const char* const kDictFiles[] = {"tables.btf", "ledgers.btf", "fields.btf", "kfields.btf"};

std::string Work(const Install& in) { return in.At("overseer"); }
std::string App(const Install& in, const std::string& name = "") { return os::JoinPath(Work(in), "FIN/" + name); }

// Runs the tool in its working folder with the script between the sign-on and the closing of
// the windows the road leaves open (tail). "@ARMLT@" in the script arms the fault shim as the
// table, RunRoad's "@ARM@" does with the window Win1: by a picture of the ledger table name window.
Launcher DictLauncher(const std::string& tail) {
    return [tail](const Install& in, const std::string& script, const std::vector<std::string>& faults) {
        std::string text = kDictSignOn + script + tail + "press Shell.CLOSE\n";
        for (size_t at; (at = text.find("@ARMLT@")) != std::string::npos;)
            text.replace(at, 7, "snap LedgerTableNameWin " + os::JoinPath(in.dir, "armed.png"));
        std::string scriptFile = os::JoinPath(in.dir, "script.txt");
        os::WriteWholeFile(scriptFile, text);
        std::vector<std::string> env = {"HL_HOSTDB=" + in.At("host.db"), "HL_PATH=" + in.demo + ";" + kBin,
                                        "HL_KIT_SCRIPT=" + scriptFile, "HL_KIT_JOURNAL=" + os::JoinPath(in.dir, "journal.txt")};
        env.insert(env.end(), faults.begin(), faults.end());
        return RunProgram({kBin + "/overseermain"}, Work(in), env, in.dir);
    };
}

// The application's downloaded tables, as a build reads them.
void PutTables(const Install& in) {
    for (const char* code : kCodes) {
        std::string lower = code;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        os::WriteWholeFile(App(in, std::string(code) + ".seq"), ReadText(kSeqData + lower + ".seq"));
    }
}

const std::string kBuild = "press Shell.BUILD\npress Win1.OK\npress DictBuild.START\npress LedgerTableNameWin.CLOSE\n"
                           "dump DictBuild\npress DictBuild.CLOSE\n";

// The tables and a dictionary built from them, for the roads that change a dictionary: built by
// the tool once, then copied.
void PutDictionary(const Install& in) {
    static std::map<std::string, std::string> built;
    PutTables(in);
    if (built.empty()) {
        DictLauncher("")(in, kBuild, {});
        for (const char* name : kDictFiles) built[name] = ReadText(App(in, name));
        return;
    }
    for (const auto& [name, bytes] : built) os::WriteWholeFile(App(in, name), bytes);
}

// A record file's lines as btrvtool prints them; "torn" when it cannot be read.
std::string Dump(const Install& in, const std::string& file) {
    if (RunProgram({kBin + "/btrvtool", "dump", file}, in.dir, {}, in.dir).status != 0) return "torn";
    return ReadText(os::JoinPath(in.dir, "output.txt"));
}

// Line n (from 0) of a text file, "" when it has fewer.
std::string Line(const std::string& text, int n) {
    std::istringstream in(text);
    std::string line;
    for (int i = 0; i <= n; ++i)
        if (!std::getline(in, line)) return "";
    return line;
}

// The value a name "Fin vN" carries, "" for the demo's own name, "torn" for anything else.
std::string NameValue(const std::string& name) {
    if (name == "Financials") return "";
    return name.rfind("Fin v", 0) == 0 ? name.substr(4) : "torn";
}

std::string EditName(const std::string& v) {
    return "press Shell.REGISTER\npress AppReg.EDIT\ntype DictEdit.NAME \"Fin " + v + "\"\npress DictEdit.OK\n";
}

TEST(SaveRoads, DictionaryRegistration) {
    // The edit window's OK writes the application's appl.cfg; a failure keeps the window open.
    RunRoad({"overseer: Registration > Edit, OK", DictLauncher("press AppReg.CLOSE\n"), "*appl.cfg*", EditName,
             Script("press DictEdit.OK\n"), "cannot be written",
             [](const Install& in) { return NameValue(Line(ReadText(App(in, "appl.cfg")), 1)); }});
    // Closing the registration window writes the list; a failure keeps the window open unless the
    // user closes it without the changes.
    RunRoad({"overseer: Registration closed, list saved", DictLauncher(""), "*applist.cfg*",
             [](const std::string& v) { return EditName(v) + "press AppReg.CLOSE\nanswer no\n"; },
             Script("press AppReg.CLOSE\n"), "The registration list could not be written",
             [](const Install& in) {
                 std::string line = Line(ReadText(os::JoinPath(Work(in), "applist.cfg")), 0);
                 if (line.rfind("FIN,", 0) != 0) return std::string("torn");
                 return NameValue(line.substr(4, line.find(',', 4) - 4));
             }});
}

// An application's name (34 characters) in the registration list; the second run's edit window
// shows it.
TEST(BoundFields, DictionaryRegistration) {
    ExpectBoundFieldKeeps({"overseer: Registration > Edit, the application's name", DictLauncher(""), 34,
                           [](const std::string& v) {
                               return "press Shell.REGISTER\npress AppReg.EDIT\ntype DictEdit.NAME \"" + v +
                                      "\"\npress DictEdit.OK\npress AppReg.CLOSE\nanswer yes\n";
                           },
                           [](const Install& in) {
                               std::string line = Line(ReadText(os::JoinPath(Work(in), "applist.cfg")), 0);
                               return line.rfind("FIN,", 0) == 0 ? line.substr(4, line.find(',', 4) - 4) : std::string("torn");
                           },
                           "press Shell.REGISTER\npress AppReg.EDIT\ndump DictEdit\npress DictEdit.CANCEL\npress AppReg.CLOSE\n"});
}

// Every bound text field of the registration's edit window, stored by OK and the list's close;
// fields too long together are refused whole, and the longest that fit together are kept.
TEST(BoundFields, DictionaryRegistrationWindow) {
    ExpectBoundWindowsKeep({"overseer", DictLauncher(""),
                            {{"DictEdit", "press Shell.REGISTER\npress AppReg.EDIT\n", "press DictEdit.OK\n", "press AppReg.CLOSE\nanswer yes\n",
                              "press DictEdit.CANCEL\npress AppReg.CLOSE\n", {},
                              // The four share a line of 499 bytes with their three commas: the name's 34
                              // characters, and 130 bytes for each of the others.
                              [](const std::string& field) { return field == "NAME" ? std::string::npos : size_t{130}; },
                              "a line of 499 bytes, and a character other than a plain letter, digit or sign takes 2 to 4 of them"}}});
}

// The host's table as the download writes it: its records without trailing blanks, each ended
// by CR LF.
std::string Downloaded(const Install& in, const char* code) {
    std::ifstream in_(in.At(std::string("dictionary/") + code + ".tab"));
    std::string line, out;
    std::getline(in_, line);
    while (std::getline(in_, line)) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\r\n";
    }
    return out;
}

TEST(SaveRoads, DictionaryDownload) {
    // One dictionary host serves every run of the road.
    std::unique_ptr<DicthostProcess> host;
    std::string endpoint;
    auto prepare = [&](const Install& in) {
        host = std::make_unique<DicthostProcess>(kBin + "/dicthost", in.dir,
                                                 std::vector<std::string>{"--dir", in.At("dictionary"), "--identity", "1234:5678"});
        ASSERT_GT(host->Port(), 0);
        std::string ini = ReadText(in.At("DEMO.INI"));
        size_t at = ini.find("LnqHost=127.0.0.1:7401");
        ASSERT_NE(at, std::string::npos);
        ini.replace(at, 22, "LnqHost=" + host->Endpoint());
        os::WriteWholeFile(in.At("DEMO.INI"), ini);
    };
    const std::string panel = "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                              "press GATEIN_SECTION_SIGNON.OK\n";
    const std::string download = "press Shell.DOWNLOAD\npress Win1.OK\npress TableSelect.OK\n" + panel + panel;
    // "whole" when the four tables are there as the host sent them, "" before any download.
    auto stored = [](const Install& in) {
        int whole = 0, present = 0;
        for (const char* code : kCodes) {
            std::string file = App(in, std::string(code) + ".seq");
            if (!os::FileExists(file)) continue;
            ++present;
            whole += ReadText(file) == Downloaded(in, code) ? 1 : 0;
        }
        return present == 0 ? "" : whole == 4 ? "whole" : "torn";
    };
    RunRoad({"overseer: Download", DictLauncher(""), "*.seq*", Script(download), Script(download),
             "The table could not be downloaded", stored, {}, "whole", prepare});
}

// The dictionary as the next start of the build window leaves it: the files of a build folder
// still marked "publishing" go into place, those of one marked "restoring" go back. Each file is
// named by its inode, so that a file of the old dictionary and one of the new are told apart.
std::map<std::string, ino_t> DictionaryNextStart(const Install& in, int* folders) {
    std::string staging, mark;
    *folders = 0;
    for (const os::DirectoryEntry& e : os::ListDirectoryEntries(App(in)))
        if (e.directory && e.name.rfind("dictbuild.", 0) == 0) {
            ++*folders;
            staging = App(in, e.name);
            for (const char* m : {"publishing", "restoring"})
                if (os::FileExists(os::JoinPath(staging, m))) mark = m;
        }
    std::map<std::string, ino_t> files;
    for (const char* name : kDictFiles) {
        std::string path = App(in, name);
        if (mark == "publishing" && os::FileExists(os::JoinPath(staging, name))) path = os::JoinPath(staging, name);
        if (mark == "restoring") {
            std::string kept = os::JoinPath(staging, std::string("old.") + name);
            if (os::FileExists(kept)) path = kept;
            else if (("\n" + ReadText(os::JoinPath(staging, mark))).find("\n" + std::string(name) + "\n") == std::string::npos)
                continue;
        }
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) files[name] = info.st_ino;
    }
    return files;
}

// "" when the dictionary the next start finds is the one recorded before the run, "new" when
// every file of it is another (a new build), else "torn": a mix, a file missing, or a build folder
// left from an earlier run.
std::function<std::string(const Install&)> DictionaryGeneration(std::shared_ptr<std::map<std::string, ino_t>> before) {
    return [before](const Install& in) {
        int folders = 0;
        std::map<std::string, ino_t> now = DictionaryNextStart(in, &folders);
        if (folders > 1 || now.size() != std::size(kDictFiles)) return std::string("torn");
        size_t same = 0;
        for (auto& [name, inode] : now) same += before->count(name) && before->at(name) == inode ? 1 : 0;
        return same == now.size() ? std::string("") : same == 0 ? std::string("new") : std::string("torn");
    };
}

TEST(SaveRoads, DictionaryBuild) {
    auto before = std::make_shared<std::map<std::string, ino_t>>();
    auto record = [before](const Install& in) {
        int folders = 0;
        *before = DictionaryNextStart(in, &folders);
    };
    RunRoad({"overseer: Build", DictLauncher(""), "*.btf|*publishing*|*restoring*", Script(kBuild), Script(kBuild),
             "Build failed", DictionaryGeneration(before), {}, "new", PutDictionary, false, false, record});
}

// The code "P<n>" given to an uncoded table in the build's ledger table name window, as "vN" in
// the dictionary ("" when none).
std::string NamedTable(const Install& in) {
    std::string found;
    for (const char* file : {"tables.btf", "ledgers.btf"}) {
        std::string dump = Dump(in, App(in, file));
        if (dump == "torn") return "torn";
        std::istringstream lines(dump);
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 2 && line[0] == 'P' && std::isdigit(static_cast<unsigned char>(line[1]))) found = "v" + line.substr(1, 1);
    }
    return found;
}

TEST(SaveRoads, DictionaryBuildTableNames) {
    // A code that cannot be stored keeps the window open with it, to assign again. The code field
    // assigns as it is entered.
    RunRoad({"overseer: Build, Ledger Table Names Assign", DictLauncher("press LedgerTableNameWin.CLOSE\npress DictBuild.CLOSE\n"),
             "*.btf",
             [](const std::string& v) {
                 return "press Shell.BUILD\npress Win1.OK\npress DictBuild.START\n@ARMLT@\ntype LedgerTableNameWin.CODE \"p" +
                        v.substr(1) + "\"\nenter LedgerTableNameWin.CODE\n";
             },
             Script("press LedgerTableNameWin.ASSIGN\n"), "The record could not be inserted.", NamedTable, {}, "", PutDictionary,
             true, true});
}

// A build whose new files cannot all be put in place, nor the old ones all put back (every
// rename into the dictionary after the first fails), leaves its folder for the next start of the build window, which
// puts the old dictionary back whole.
TEST(SaveRoads, DictionaryBuildPutBackCutShort) {
    if (const char* only = std::getenv("HL_SAVE_ROADS"); only && *only && !Has("overseer: Build, put back", only)) return;
    Install in;
    PutDictionary(in);
    auto before = std::make_shared<std::map<std::string, ino_t>>();
    int folders = 0;
    *before = DictionaryNextStart(in, &folders);
    std::string log = os::JoinPath(in.dir, "faults.log");
    Outcome run = DictLauncher("")(in, kBuild, {"LD_PRELOAD=" + kShim, "HL_FAULT_MATCH=*FIN/[tlfk]*.btf", "HL_FAULT_LOG=" + log,
                                                "HL_FAULT_CALL=rename", "HL_FAULT_ERRNO=EIO", "HL_FAULT_AFTER=1"});
    EXPECT_EQ(run.status, 0) << run.output << run.journal;
    EXPECT_TRUE(Has(run.faults, "fail rename")) << run.faults;
    EXPECT_TRUE(Has(run.journal, "Build failed")) << run.journal;
    EXPECT_EQ(DictionaryGeneration(before)(in), "") << run.journal;
    // The next start of the build window finishes the put-back.
    run = DictLauncher("")(in, "press Shell.BUILD\npress Win1.OK\npress DictBuild.CLOSE\n", {});
    EXPECT_EQ(DictionaryGeneration(before)(in), "") << run.journal;
    EXPECT_FALSE(Has(Dump(in, App(in, "tables.btf")), "torn"));
    for (const os::DirectoryEntry& e : os::ListDirectoryEntries(App(in))) EXPECT_NE(e.name.rfind("dictbuild.", 0), 0u) << e.name;
}

// A build killed between its publishing renames (tables.btf new, the other three old) is
// finished by the next reader of the dictionary before it reads, here the Ghost Ledgers window:
// it never reads the mix, and the build window need not be opened first.
TEST(SaveRoads, DictionaryBuildKilledMidPublicationIsFinishedByItsNextReader) {
    if (const char* only = std::getenv("HL_SAVE_ROADS"); only && *only && !Has("overseer: Build, killed", only)) return;
    Install in;
    PutDictionary(in);
    auto before = std::make_shared<std::map<std::string, ino_t>>();
    int folders = 0;
    *before = DictionaryNextStart(in, &folders);
    std::string log = os::JoinPath(in.dir, "faults.log");
    Outcome run = DictLauncher("")(in, kBuild, {"LD_PRELOAD=" + kShim, "HL_FAULT_MATCH=*FIN/ledgers.btf",
                                                "HL_FAULT_LOG=" + log, "HL_FAULT_CALL=kill"});
    ASSERT_TRUE(Has(run.faults, "kill rename")) << run.faults;
    struct stat info {};
    ASSERT_EQ(::stat(App(in, "tables.btf").c_str(), &info), 0);
    ASSERT_NE(info.st_ino, before->at("tables.btf")) << "the kill came after the first rename";
    run = DictLauncher("")(in, "press Shell.GHOST\npress Win1.OK\npress GhostLedger.CLOSE\n", {});
    EXPECT_TRUE(Has(run.journal, "open GhostLedger")) << run.journal;
    for (const char* name : kDictFiles) {
        ASSERT_EQ(::stat(App(in, name).c_str(), &info), 0) << name;
        EXPECT_NE(info.st_ino, before->at(name)) << name << " is still the old file";
    }
    for (const os::DirectoryEntry& e : os::ListDirectoryEntries(App(in))) EXPECT_NE(e.name.rfind("dictbuild.", 0), 0u) << e.name;
}

// The ghost ledgers "GLn" added by the road's runs: the highest n as "vn", "" when none.
std::string GhostValue(const Install& in) {
    std::string dump = Dump(in, App(in, "ledgers.btf"));
    if (dump == "torn" || !Has(dump, "GLACGENERAL LEDGER")) return "torn";
    int highest = 0;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("GL", 0) == 0 && std::isdigit(static_cast<unsigned char>(line[2]))) highest = std::max(highest, line[2] - '0');
    return highest ? "v" + std::to_string(highest) : "";
}

const std::string kGhostOpen = "press Shell.GHOST\npress Win1.OK\n";

TEST(SaveRoads, DictionaryGhostLedgers) {
    // Add keeps the typed ledger when its record cannot be stored.
    RunRoad({"overseer: Ghost Ledgers, Add", DictLauncher("press GhostLedger.CLOSE\n"), "*ledgers.btf*",
             [](const std::string& v) {
                 return kGhostOpen + "click GhostLedger.LIST 1 2\ntype GhostLedger.CODE \"gl" + v.substr(1) +
                        "\"\ntype GhostLedger.NAME \"ghost " + v + "\"\npress GhostLedger.ADD\n";
             },
             Script("press GhostLedger.ADD\n"), "The record could not be inserted.", GhostValue, {}, "", PutDictionary, true});
    // The printed list of the ghost ledgers.
    RunRoad({"overseer: Ghost Ledgers, Print", DictLauncher("press GhostLedger.CLOSE\n"), "*emldlst.txt*",
             Script(kGhostOpen + "press GhostLedger.PRINT\n"), Script("press GhostLedger.PRINT\n"),
             "The ghost-ledger list file could not be written",
             [](const Install& in) {
                 if (!os::FileExists(App(in, "emldlst.txt"))) return std::string("");
                 std::string text = ReadText(App(in, "emldlst.txt"));
                 return text == "List of Files.\n--------------\nGLAC 0001           GENERAL LEDGER      \n" ? std::string("whole")
                                                                                                      : std::string("torn");
             },
             {"has been written"}, "whole", PutDictionary});
}

// Delete takes the first ghost ledger of the list each run, from five made before: the value is
// how many are gone ("vN"; "" none).
void PutGhostLedgers(const Install& in) {
    PutDictionary(in);
    std::string adds;
    for (int n = 1; n <= 5; ++n)
        adds += "click GhostLedger.LIST 1 2\ntype GhostLedger.CODE \"gl" + std::to_string(n) + "\"\ntype GhostLedger.NAME \"ghost " +
                std::to_string(n) + "\"\npress GhostLedger.ADD\n";
    DictLauncher("press GhostLedger.CLOSE\n")(in, kGhostOpen + adds, {});
}

std::string GhostsDeleted(const Install& in) {
    std::string dump = Dump(in, App(in, "ledgers.btf"));
    if (dump == "torn" || !Has(dump, "GLACGENERAL LEDGER")) return "torn";
    int left = 0;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) left += line.rfind("GL", 0) == 0 && std::isdigit(static_cast<unsigned char>(line[2]));
    return left == 5 ? "" : "v" + std::to_string(5 - left);
}

TEST(SaveRoads, DictionaryGhostLedgerDelete) {
    RunRoad({"overseer: Ghost Ledgers, Delete", DictLauncher("press GhostLedger.CLOSE\n"), "*ledgers.btf*",
             Script(kGhostOpen + "click GhostLedger.LIST 2 1\npress GhostLedger.DELETE\n"), Script("press GhostLedger.DELETE\n"),
             "The record could not be deleted.", GhostsDeleted, {}, "", PutGhostLedgers, true});
}

// The effective-date mark of the pay table's EFFECTIVE-YMD-R-DATE: "marked" or "" (its type EA
// or AN), "torn" when fields.btf cannot be read.
std::string EffectiveValue(const Install& in) {
    std::string dump = Dump(in, App(in, "fields.btf"));
    size_t at = dump.find("EFFECTIVE-YMD-R-DATE");
    if (dump == "torn" || at == std::string::npos) return "torn";
    std::string type = dump.substr(at + 30, 2);
    return type == "EA" ? "marked" : type == "AN" ? "" : "torn";
}

TEST(SaveRoads, DictionaryEffectiveDates) {
    // Each run starts from the unmarked field: the dictionary as built is kept aside once.
    auto prepare = [](const Install& in) {
        PutDictionary(in);
        fs::copy_file(App(in, "fields.btf"), os::JoinPath(in.dir, "fields.btf"));
    };
    auto unmark = [](const Install& in) {
        fs::copy_file(os::JoinPath(in.dir, "fields.btf"), App(in, "fields.btf"), fs::copy_options::overwrite_existing);
    };
    const std::string mark = "click EffectiveDate.LIST 1 2\npress EffectiveDate.CHANGE\n";
    RunRoad({"overseer: Effective Dates, Change", DictLauncher("press EffectiveDate.CLOSE\n"), "*fields.btf*",
             Script("press Shell.EFFDATE\npress Win1.OK\ntype EffectiveDate.EFFPREFIX \"effective-ymd-r\"\n"
                    "type EffectiveDate.EXPPREFIX \"expiration-ymd-r\"\nenter EffectiveDate.EXPPREFIX\n" + mark),
             Script(mark), "fields.btf", EffectiveValue, {}, "marked", prepare, true, false, unmark});
}

}  // namespace
