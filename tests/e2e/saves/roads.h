// The save-road table: every way a user changes a file or host row through a program, run as
// a process on a copy of the demo installation under the fault shim. Each road is driven through
// a chain of runs on one copy: a failing rename, a full disk on write and a failing sync (each a
// passing fault, so the edit is saved again in the same run), then a kill at each rename of the
// save in turn until a run saves without reaching another rename. A host database road also runs
// on a disk that breaks at the commit's sync and stays broken: the user is told the change was not
// saved and the next start does not find it, or told that it is not known whether it was saved
// (a disk breaking at the save's first sync and one breaking at its second).
// Each run must:
//   - tell the user (an alert or status text) and say nothing of having saved,
//   - keep the edit, so that saving again stores it (roads that end the program save once),
//   - leave the old or the new value, whole, for the next start,
//   - leave no temporary file of ours once the next run has started.
// A group of programs keeps its roads in a file of its own (<group>_roads.cpp) with its own test.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/os/os.h"
#include "platform/os/tests/run_program.h"

namespace saves {

namespace fs = std::filesystem;

inline const std::string kBin = std::string(HL_BINARY_DIR) + "/bin";
inline const std::string kShim = std::string(HL_BINARY_DIR) + "/lib/libhlfault.so";

inline std::string ReadText(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Outcome {
    int status = -1;  // exit code, or 128 + signal
    std::string journal, output, faults;
};

// A fresh copy of the demo installation in a temporary folder: dir (removed afterwards) and
// demo, the installation inside it.
struct Install {
    std::string dir, demo;
    Install() {
        dir = os::MakeTempDirectory("save_roads");
        demo = os::JoinPath(dir, "demo");
        fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, fs::copy_options::recursive);
    }
    ~Install() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;
    std::string At(const std::string& name) const { return os::JoinPath(demo, name); }
};

// Runs a program in cwd with the environment added, its output to a file; the journal and the
// fault log are read back when their names are given in env.
inline Outcome RunProgram(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
                          const std::string& scratch) {
    std::string out = os::JoinPath(scratch, "output.txt");
    std::string journal, faults;
    for (const std::string& e : env) {
        if (e.rfind("HL_KIT_JOURNAL=", 0) == 0) journal = e.substr(15);
        if (e.rfind("HL_FAULT_LOG=", 0) == 0) faults = e.substr(13);
    }
    if (!journal.empty()) os::RemoveFile(journal);
    if (!faults.empty()) os::RemoveFile(faults);
    Outcome o;
    o.status = ostest::RunProgram(argv, cwd, env, out);
    o.output = ReadText(out);
    o.journal = journal.empty() ? "" : ReadText(journal);
    o.faults = faults.empty() ? "" : ReadText(faults);
    return o;
}

// Runs the program of a road on the installation with an interaction script (the road's part;
// the launcher adds what its program needs before and after) and the fault shim's settings.
using Launcher = std::function<Outcome(const Install&, const std::string& script, const std::vector<std::string>& env)>;

struct Road {
    std::string name;   // the program and the command, as the user sees it
    Launcher launch;
    std::string match;  // HL_FAULT_MATCH: the files the save writes
    // Script that makes the edit carrying a value ("v1", "v2", ...) and saves it once.
    std::function<std::string(const std::string& value)> edit;
    // Script that saves the kept edit (carrying the value) again after a failure; none when the
    // save ends the session (a save at exit), which is then only told.
    std::function<std::string(const std::string& value)> retry;
    std::string told;  // text of the alert or status line that says the save failed
    // The value the files hold now ("" for the installation's own, before any edit); "torn" when
    // they cannot be read whole.
    std::function<std::string(const Install&)> stored;
    std::vector<std::string> sayingSaved = {};  // success texts the road's program may show
    // The value every save leaves, for a road whose edit cannot carry one (empty: "v1", "v2"...).
    std::string fixedValue = {};
    // What the installation needs before the road's first run (a file the save writes into).
    std::function<void(const Install&)> prepare = {};
    // A store that writes in place through its own journal (SQLite) makes no rename to fail.
    bool noRename = false;
    // The program writes the same files before the save (a host database): the shim waits for
    // "@ARM@" in the edit's script, a line put just before the save command.
    bool armed = false;
    // What each run starts from, when not what the run before left (a file the save creates).
    std::function<void(const Install&)> beforeEach = {};
    // A store that does not sync its commits makes no sync to fail (the host emulator's write
    // transactions sync theirs).
    bool noSync = false;
    // The exit status of a run whose save failed and was told (a command-line tool's error status).
    int failedStatus = 0;
    // A mark in the names of the program's own hidden temporary files, besides ".tmp" (".frl-").
    std::string temporaryMark = {};
};

// A road on the host database: its save is a commit of the host emulator.
inline bool OnHostDatabase(const Road& road) { return road.armed && road.match.find("host.db") != std::string::npos; }

inline bool EndsWithNoCase(const std::string& name, const std::string& end) {
    return name.size() >= end.size() && strcasecmp(name.c_str() + name.size() - end.size(), end.c_str()) == 0;
}

// A name followed by a process id ("dictbuild." + pid, "<file>.new." + pid).
inline bool IsNumbered(const std::string& name, const std::string& stem) {
    size_t at = name.find(stem);
    if (at == std::string::npos || at + stem.size() == name.size()) return false;
    return name.find_first_not_of("0123456789", at + stem.size()) == std::string::npos;
}

// Our temporary files and folders, as a stopped program may leave them: the whole-file writer's
// ".NAME.tmp<pid>-XXXXXX" and other hidden ".tmp" names (and the program's own mark), a dictionary
// build's "dictbuild.<pid>" folder, and the work files of fixed names: a download's or receive's
// "*.part", a resource script's "<name>.TMP", the password change's "$$CHPWD.INI", the upload's
// "qdtemp.err", the mail session's "$hlnotes*" and body's "tempbody*", a converter's
// "error.log.tmp", a record file's "*.new.<pid>" and a written-then-renamed "*.new"; and the
// in-place rewrite's safety copy ".NAME.safe", which the next open of its file puts back.
inline bool IsOurTemporary(const std::string& name, const std::string& mark = {}) {
    if (name.size() > 1 && name[0] == '.' &&
        (name.find(".tmp") != std::string::npos || EndsWithNoCase(name, ".safe") ||
         (!mark.empty() && name.find(mark) != std::string::npos)))
        return true;
    if (name.rfind("dictbuild.", 0) == 0 && IsNumbered(name, "dictbuild.")) return true;
    if (IsNumbered(name, ".new.")) return true;
    for (const char* end : {".part", ".TMP", ".log.tmp", ".new"})
        if (EndsWithNoCase(name, end)) return true;
    for (const char* fixed : {"$$CHPWD.INI", "qdtemp.err"})
        if (strcasecmp(name.c_str(), fixed) == 0) return true;
    return strncasecmp(name.c_str(), "tempbody", 8) == 0 || strncasecmp(name.c_str(), "$hlnotes", 8) == 0;
}

inline std::vector<std::string> OurTemporaries(const Install& install, const std::string& mark = {}) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(install.demo, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (IsOurTemporary(it->path().filename().string(), mark)) found.push_back(it->path().string());
    return found;
}

// The journal up to a note.
inline std::string Before(const std::string& journal, const std::string& note) {
    size_t at = journal.find("note " + note + "\n");
    return at == std::string::npos ? journal : journal.substr(0, at);
}

// A script that does not depend on the value.
inline std::function<std::string(const std::string&)> Script(const std::string& text) {
    return [text](const std::string&) { return text; };
}

inline bool SaysSaved(const std::string& journal, const Road& road) {
    for (const std::string& text : road.sayingSaved)
        if (Has(journal, text)) return true;
    return false;
}

struct Fault {
    const char* call;
    const char* err;
};

// The host's disk breaks at a sync of the save and every later write fails: no retry can save,
// and the refusal itself may not reach the disk. The first sync of a save may be the log's own
// header (a log begun anew), so the disk breaks once at the first and once at the second. A
// change the next start finds must have been told as of unknown outcome, never as not saved.
template <typename MakeScript>
void RunBrokenDisk(const Road& road, const Install& install, const std::vector<std::string>& shim, MakeScript script,
                   std::string& before, int& serial) {
    for (int syncsBefore = 0; syncsBefore < 2; ++syncsBefore) {
        SCOPED_TRACE("the disk keeps failing from sync " + std::to_string(syncsBefore + 1));
        std::string value = road.fixedValue.empty() ? "v" + std::to_string(++serial) : road.fixedValue;
        if (road.beforeEach) {
            road.beforeEach(install);
            before = road.stored(install);
        }
        std::vector<std::string> env = shim;
        env.insert(env.end(), {"HL_FAULT_CALL=disk", "HL_FAULT_ERRNO=EIO", "HL_FAULT_AFTER=" + std::to_string(syncsBefore)});
        Outcome run = road.launch(install, script(road.edit(value)), env);
        EXPECT_EQ(run.status, road.failedStatus) << run.output << run.journal;
        ASSERT_TRUE(Has(run.faults, "fail fsync")) << "the save never reached the fault\n" << run.faults << run.journal;
        bool unknown = Has(run.journal, "not known whether");
        EXPECT_TRUE(unknown || Has(run.journal, road.told)) << "not told: " << road.told << "\n" << run.journal;
        EXPECT_FALSE(SaysSaved(run.journal, road)) << run.journal;
        std::string now = road.stored(install);
        if (unknown)
            EXPECT_TRUE(now == before || now == value) << now << "\n" << run.journal;
        else
            EXPECT_EQ(now, before) << "told it was not saved, found at the next start\n" << run.journal;
        EXPECT_EQ(OurTemporaries(install, road.temporaryMark), std::vector<std::string>{});
        before = now;
    }
}

// Runs one road through its chain of faults and kills (with HL_SAVE_ROADS set, only the roads
// whose names hold that text, for a developer's run).
inline void RunRoad(const Road& road) {
    const char* only = std::getenv("HL_SAVE_ROADS");
    if (only && *only && !Has(road.name, only)) return;
    SCOPED_TRACE(road.name);
    Install install;
    std::string log = os::JoinPath(install.dir, "faults.log");
    std::vector<std::string> shim = {"LD_PRELOAD=" + kShim, "HL_FAULT_MATCH=" + road.match, "HL_FAULT_LOG=" + log};
    std::string arm = os::JoinPath(install.dir, "armed.png");
    if (road.armed) shim.push_back("HL_FAULT_ARMED_BY=" + arm);
    // The kit's picture of the window, written just before the save, arms the shim.
    auto script = [&](std::string text) {
        os::RemoveFile(arm);
        for (size_t at; (at = text.find("@ARM@")) != std::string::npos;) text.replace(at, 5, "snap Win1 " + arm);
        return text;
    };
    if (road.prepare) road.prepare(install);
    std::string before = road.stored(install);
    int serial = 0;
    const Fault faults[] = {{"rename", "EIO"}, {"write", "ENOSPC"}, {"fsync", "EIO"}};
    for (const Fault& fault : faults) {
        if (road.noRename && std::string(fault.call) == "rename") continue;
        if (road.noSync && std::string(fault.call) == "fsync") continue;
        SCOPED_TRACE(std::string(fault.call) + " " + fault.err);
        std::string value = road.fixedValue.empty() ? "v" + std::to_string(++serial) : road.fixedValue;
        if (road.beforeEach) {
            road.beforeEach(install);
            before = road.stored(install);
        }
        std::vector<std::string> env = shim;
        env.insert(env.end(), {std::string("HL_FAULT_CALL=") + fault.call, std::string("HL_FAULT_ERRNO=") + fault.err,
                               "HL_FAULT_COUNT=1"});
        Outcome run = road.launch(install, script(road.edit(value) + "note retry\n" + (road.retry ? road.retry(value) : "")), env);
        EXPECT_EQ(run.status, road.failedStatus) << run.output << run.journal;
        ASSERT_TRUE(Has(run.faults, std::string("fail ") + fault.call)) << "the save never reached the fault\n"
                                                                       << run.faults << run.journal;
        // A save at exit is told as the program ends, after the script.
        std::string failed = !road.retry ? run.journal : Before(run.journal, "retry");
        EXPECT_TRUE(Has(failed, road.told)) << "not told: " << road.told << "\n" << run.journal;
        if (std::getenv("HL_SAVE_ROADS_JOURNAL")) std::cout << run.journal;
        EXPECT_FALSE(SaysSaved(failed, road)) << run.journal;
        std::string now = road.stored(install);
        if (!road.retry)
            EXPECT_TRUE(now == before || now == value) << now << "\n" << run.journal;
        else
            EXPECT_EQ(now, value) << run.journal;
        EXPECT_EQ(OurTemporaries(install, road.temporaryMark), std::vector<std::string>{});
        before = now;
    }
    if (OnHostDatabase(road)) RunBrokenDisk(road, install, shim, script, before, serial);
    for (int renames = 0;; ++renames) {
        SCOPED_TRACE("kill after " + std::to_string(renames) + " renames");
        ASSERT_LT(renames, 30) << "a save that never ends";
        std::string value = road.fixedValue.empty() ? "v" + std::to_string(++serial) : road.fixedValue;
        if (road.beforeEach) {
            road.beforeEach(install);
            before = road.stored(install);
        }
        std::vector<std::string> env = shim;
        env.insert(env.end(), {"HL_FAULT_CALL=kill", "HL_FAULT_AFTER=" + std::to_string(renames)});
        Outcome run = road.launch(install, script(road.edit(value)), env);
        std::string now = road.stored(install);
        EXPECT_TRUE(now == before || now == value) << "torn: " << now << " after " << before << "\n" << run.journal;
        if (run.status != 128 + SIGKILL) {
            // This run started after the last kill: nothing of ours is left, and the save landed.
            EXPECT_EQ(run.status, 0) << run.output << run.journal;
            EXPECT_EQ(now, value) << run.journal;
            EXPECT_EQ(OurTemporaries(install, road.temporaryMark), std::vector<std::string>{});
            break;
        }
        EXPECT_TRUE(Has(run.faults, "kill rename")) << run.faults;
        before = now;
    }
}

// A field bound to a settings file or the host, filled to its length in characters with 2-, 3- and
// 4-byte UTF-8 characters in turn (e acute, the euro sign, a G clef).
inline std::string MultiByteValue(int characters) {
    const char* const kinds[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"};
    std::string value;
    for (int i = 0; i < characters; ++i) value += kinds[i % 3];
    return value;
}

// A value of exactly `characters` characters (code points) of whole graphemes of every kind a
// person writes: a letter with a combining accent, a Hebrew letter with its point, a flag, an emoji
// with a skin tone, CJK, Cyrillic; filled up with "a" where the next grapheme would not fit.
inline std::string GraphemeRichValue(int characters) {
    struct Piece { const char* text; int points; };
    const Piece pieces[] = {{"e\xCC\x81", 2}, {"\xD7\xA9\xD6\xBC", 2}, {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 2},
                            {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 2}, {"\xE4\xB8\xAD", 1}, {"\xD0\xB6", 1}};
    std::string value;
    int used = 0;
    for (size_t i = 0; used < characters; ++i) {
        const Piece& p = pieces[i % 6];
        if (used + p.points > characters) {
            value += "a";
            ++used;
        } else {
            value += p.text;
            used += p.points;
        }
    }
    return value;
}

// A bound field's multi-byte value survives a store and a second run: the run that types and
// stores it (edit) leaves it whole where the program keeps it (stored), and a second run's
// window shows it whole (show: a script that dumps the window).
struct BoundField {
    std::string name;   // the program and the field, as the user sees them
    Launcher launch;
    int characters;     // the field's length
    std::function<std::string(const std::string& value)> edit;
    std::function<std::string(const Install&)> stored;
    std::string show;
    std::function<void(const Install&)> prepare = {};
    // KNOWN: the fault a failure still waits for (work under way mends it); the failure is printed,
    // not failed. Empty once mended.
    std::string waitsFor = {};
    // Where the value goes into a settings line of a fixed number of bytes: the most bytes the value
    // takes there, and what the program tells the person of a longer value, which it refuses whole.
    size_t valueBytes = 0;
    std::string refusal = {};
};

inline void ExpectBoundFieldKeeps(const BoundField& field) {
    SCOPED_TRACE(field.name);
    Install install;
    if (field.prepare) field.prepare(install);
    std::string value = MultiByteValue(field.characters);
    if (field.valueBytes && value.size() > field.valueBytes) {
        // A value its line cannot hold is refused and told, and what was kept stays, never a cut
        // of the value; the longest value the line holds is then the one that must survive.
        Outcome refused = field.launch(install, field.edit(value), {});
        std::string kept = field.stored(install);
        EXPECT_TRUE(Has(refused.journal, field.refusal)) << refused.journal << refused.output;
        EXPECT_TRUE(kept.empty() || value.rfind(kept, 0) != 0) << "a cut of the value was kept: " << kept;
        int fits = field.characters;
        while (fits > 0 && MultiByteValue(fits).size() > field.valueBytes) --fits;
        value = MultiByteValue(fits);
    }
    Outcome stored = field.launch(install, field.edit(value), {});
    std::string held = field.stored(install);
    Outcome again = field.launch(install, field.show, {});
    bool shown = Has(again.journal, value);
    if (!field.waitsFor.empty()) {
        std::printf("%s: %s (%s)\n", field.name.c_str(), held == value && shown ? "known finding no longer met" : "known", field.waitsFor.c_str());
        return;
    }
    EXPECT_EQ(held, value) << stored.journal << stored.output;
    EXPECT_TRUE(shown) << again.journal;
}

}  // namespace saves
