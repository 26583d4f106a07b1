// The update program's save roads: an update run bringing a changed network file into the local
// tree and taking the stamp, and a run taking only the stamp, each under the fault shim, with the
// installation's copy as the local tree and a network tree beside it. What ferrule's user has is
// its log (TIDEMARK.LOG) and its exit status; the launcher puts both into the journal. A run that
// failed is followed by another (the update run again), which must bring the tree in step.
// Besides the table's conditions the launcher checks what a power cut would show: a stamp is
// never taken over copies that no sync has put on the disk.
#include <sys/stat.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "tests/e2e/saves/roads.h"

namespace {

using namespace saves;

const std::string kFerruleKept = "TIDEMARK.STP was left as it was, so the next run tries again.";

std::string FerruleNetwork(const Install& in) { return os::JoinPath(in.dir, "network"); }

// The serial of a value "vN".
int FerruleSerial(const std::string& value) { return std::atoi(value.c_str() + 1); }

// The network stamp of a value: a day of its own.
std::string FerruleStamp(const std::string& value) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "01/%02d/2030  00:00:00", 1 + FerruleSerial(value));
    return stamp;
}

// Puts a new network copy of the data file (each one later than the last) and its stamp.
void FerrulePublishFile(const Install& in, const std::string& value) {
    const std::string file = os::JoinPath(FerruleNetwork(in), "LIB/PRICE.DAT");
    ASSERT_TRUE(os::WriteWholeFile(file, value));
    const struct timespec times[2] = {{1800000000 + 60 * FerruleSerial(value), 0}, {1800000000 + 60 * FerruleSerial(value), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(FerruleNetwork(in), "SYSTEM/TIDEMARK.STP"), FerruleStamp(value)));
}

void FerrulePublishStamp(const Install& in, const std::string& value) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(FerruleNetwork(in), "SYSTEM/TIDEMARK.STP"), FerruleStamp(value)));
}

bool FerruleInStep(const Install& in) {
    return ReadText(in.At("SYSTEM/TIDEMARK.STP")) == ReadText(os::JoinPath(FerruleNetwork(in), "SYSTEM/TIDEMARK.STP"));
}

// Marks, in files beside the installation, copies made but not yet written to the disk, and a
// stamp taken over such copies.
const char* const kUnsynced = "unsynced-copies";
const char* const kStampedUnsynced = "stamped-over-unsynced-copies";

// One run of ferrule; the log it wrote and its exit status go into the journal. With `watched`
// the run's syncs are logged by the shim (letting every call through), so the launcher can tell
// whether a stamp it takes follows a sync of copies an earlier run made.
Outcome FerruleRunOnce(const Install& in, std::vector<std::string> env, bool watched) {
    const std::string cwd = os::JoinPath(in.dir, "run");
    os::MakeDirectories(cwd);
    const std::string syncs = os::JoinPath(in.dir, "syncs.log");
    if (watched)
        env = {"LD_PRELOAD=" + kShim, "HL_FAULT_MATCH=demo", "HL_FAULT_CALL=fsync", "HL_FAULT_AFTER=1000000",
               "HL_FAULT_LOG=" + syncs};
    const char* path = std::getenv("PATH");
    env.insert(env.end(), {"HL_LHOME=" + in.demo, "HL_RHOME=" + FerruleNetwork(in), "HL_CACHE=YES",
                           "HL_FRL_HOME=" + os::JoinPath(in.dir, "frl"), "HL_APPFRAME_HEADLESS=1",
                           "PATH=" + os::JoinPath(in.dir, "apps") + ":" + (path ? path : "/usr/bin:/bin")});
    const bool stampedBefore = FerruleInStep(in);
    Outcome run = RunProgram({kBin + "/ferrule", "MAIN"}, cwd, env, in.dir);
    run.journal = ReadText(os::JoinPath(cwd, "TIDEMARK.LOG")) + "exit " + std::to_string(run.status) + "\n";
    // Copies that landed but were not known to be on the disk when the run ended.
    const bool copied = Has(run.journal, "Successful.");
    const bool stamped = !stampedBefore && FerruleInStep(in);
    if (watched && stamped && os::FileExists(os::JoinPath(in.dir, kUnsynced)) && !Has(run.faults, "pass fsync"))
        os::WriteWholeFile(os::JoinPath(in.dir, kStampedUnsynced), run.journal);
    if (stamped) os::RemoveFile(os::JoinPath(in.dir, kUnsynced));
    else if (copied) os::WriteWholeFile(os::JoinPath(in.dir, kUnsynced), "");
    return run;
}

// The script's lines: "file vN" and "stamp vN" publish on the network tree, "run" runs ferrule
// under the road's faults, "again" runs it once more without them, "note retry" marks the journal.
Outcome FerruleRun(const Install& in, const std::string& script, const std::vector<std::string>& faults) {
    Outcome all;
    bool first = true;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("file ", 0) == 0) FerrulePublishFile(in, line.substr(5));
        if (line.rfind("stamp ", 0) == 0) FerrulePublishStamp(in, line.substr(6));
        if (line == "note retry") all.journal += "note retry\n";
        if (line != "run" && line != "again") continue;
        Outcome run = FerruleRunOnce(in, line == "run" ? faults : std::vector<std::string>{}, line == "again");
        all.journal += run.journal;
        all.output += run.output;
        if (first) {
            all.status = run.status;
            all.faults = run.faults;
        }
        first = false;
    }
    return all;
}

// The value the local tree holds: the data file's, or the stamp's for the road of the stamp;
// "torn" for a file that is not a whole value, and a stamp that says the tree is in step while a
// copy is stale or was never written to the disk is named as such.
std::string FerruleStored(const Install& in, bool byStamp) {
    if (os::FileExists(os::JoinPath(in.dir, kStampedUnsynced))) return "stamp taken over copies not on the disk";
    const std::string local = ReadText(in.At("LIB/PRICE.DAT"));
    if (!std::regex_match(local, std::regex("v[0-9]+"))) return "torn: " + local;
    if (FerruleInStep(in) && local != ReadText(os::JoinPath(FerruleNetwork(in), "LIB/PRICE.DAT")))
        return "stamp taken over a stale copy";
    if (!byStamp) return local;
    const std::string stamp = ReadText(in.At("SYSTEM/TIDEMARK.STP"));
    int month = 0, day = 0;
    if (stamp.size() != 20 || std::sscanf(stamp.c_str(), "%d/%d/2030", &month, &day) != 2 || month != 1)
        return "torn stamp: " + stamp;
    return "v" + std::to_string(day - 1);
}

// The network tree with the data file and settings, the application ferrule starts, and a first
// update run that brings the local tree in step with "v0".
void FerrulePrepare(const Install& in) {
    const std::string network = FerruleNetwork(in);
    os::MakeDirectories(os::JoinPath(network, "LIB"));
    os::MakeDirectories(os::JoinPath(network, "SYSTEM"));
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(network, "SYSTEM/TIDEMARK.INI"),
                                   "[MAIN]\nApplicationName=Main\n[LIB]\nINCLUDE=*.*\n"));
    os::MakeDirectories(os::JoinPath(in.dir, "apps"));
    ASSERT_EQ(::symlink("/bin/true", os::JoinPath(in.dir, "apps/main").c_str()), 0);
    FerrulePublishFile(in, "v0");
    Outcome first = FerruleRunOnce(in, {}, false);
    ASSERT_EQ(first.status, 0) << first.output << first.journal;
    ASSERT_EQ(ReadText(in.At("LIB/PRICE.DAT")), "v0") << first.journal;
    ASSERT_TRUE(FerruleInStep(in)) << first.journal;
}

TEST(SaveRoads, Ferrule) {
    Road copies{"ferrule: an update run copying a changed network file", FerruleRun, "*PRICE.DAT*|demo",
                [](const std::string& v) { return "file " + v + "\nrun\n"; }, Script("again\n"), kFerruleKept,
                [](const Install& in) { return FerruleStored(in, false); }};
    copies.prepare = FerrulePrepare;
    copies.temporaryMark = ".frl-";
    RunRoad(copies);

    // The stamp is written apart from the copies (it needs no sync: a stamp lost to a power cut
    // only makes the next run compare the files again).
    Road stamp{"ferrule: an update run taking the stamp", FerruleRun, "*TIDEMARK.STP*",
               [](const std::string& v) { return "stamp " + v + "\nrun\n"; }, Script("again\n"),
               "TIDEMARK.STP could not be written (", [](const Install& in) { return FerruleStored(in, true); }};
    stamp.prepare = FerrulePrepare;
    stamp.temporaryMark = ".frl-";
    stamp.noSync = true;
    RunRoad(stamp);
}

}  // namespace
