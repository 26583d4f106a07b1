// The desktop open all day, in this process: hldesk started as its main starts it (signed on as
// DEMO on a copy of the demo installation), each command then run as its event loop runs the
// next one. The desktop's benchmark and its memory test drive it with a person's cycles, and read
// the heap in use between them.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "hldesk/startup.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitjournal.h"
#include "platform/kit/kittest.h"
#include "platform/os/memory_use.h"
#include "wkres/wkres.h"


namespace hldesk_day {

// The bytes the program holds on the heap now.
inline double HeapInUse() { return static_cast<double>(memory_use::HeapInUse()); }

// Cycles a person makes all day, each a list of commands (menu ids of hldesk's main menu).
// Navigator, then Window > Close all: two menu commands, no window opened.
inline const std::vector<std::string> kMenuCycle = {"choose Win1 65527", "choose Win1 3001"};
// The navigator's detail list filled for one area of the demo's hierarchy, then for the Go To
// activity's.
inline const std::vector<std::string> kAreaCycle = {"choose Win1 65527", "node Win1.Tree \"Purchasing\"",
                                                    "node Win1.Tree \" Go To \""};
// A business function's windows opened from the navigator's tree, then all closed.
inline const std::vector<std::string> kFunctionCycle = {"choose Win1 65527", "node Win1.Tree \"Purchasing\"",
                                                        "dclick Win1.Tree \"Vendors\" icon", "choose Win1 3001"};
// Tools > Scratch pad setup and the To-do list, each opened and closed by its Close button.
inline const std::vector<std::string> kToolsCycle = {"choose Win1 7006", "click Win1.Close", "choose Win1 7002",
                                                     "click Win1.Close"};
// Go To "vitm", vendor V100 read, the items window closed.
inline const std::vector<std::string> kItemsCycle = {
    "node Win1.Tree \" Go To \"", "type Win1.Code \"vitm\"", "enter Win1.Code",
    "type Win1.Header.VEND_NUM \"V100\"", "choose Win1 1001", "close Win1.Panel.Win1#2"};

class Desktop {
public:
    Desktop() {
        char pattern[] = "/tmp/hldesk-day-XXXXXX";
        if (!mkdtemp(pattern)) {
            problem_ = "no temporary folder";
            return;
        }
        dir_ = pattern;
        std::string demo = dir_ + "/demo";
        std::filesystem::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo, std::filesystem::copy_options::recursive);
        std::ofstream(dir_ + "/signon.txt") << "type GATEIN_DESKTOP_1.USERID \"DEMO\"\n"
                                               "type GATEIN_DESKTOP_1.PASSWORD \"demo1234\"\n"
                                               "press GATEIN_DESKTOP_1.OK\n"
                                               "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\n"
                                               "type GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                                               "press GATEIN_SECTION_SIGNON.OK\n"
                                               "type GATEIN_SECTION_SIGNON.USERID \"DEMO\"\n"
                                               "type GATEIN_SECTION_SIGNON.PASSWORD \"demo1234\"\n"
                                               "press GATEIN_SECTION_SIGNON.OK\n";
        for (const char* name : {"HL_PATH", "HL_KIT_SCRIPT", "HL_HOSTDB", "HL_DRIVES", "TZ", "HL_CLOCK_ORIGIN", "HL_KIT_JOURNAL"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
        }
        setenv("HL_PATH", (demo + ":" + std::string(HL_BINARY_DIR) + "/catalogues").c_str(), 1);
        setenv("HL_KIT_SCRIPT", (dir_ + "/signon.txt").c_str(), 1);
        setenv("HL_HOSTDB", (demo + "/host.db").c_str(), 1);
        setenv("HL_DRIVES", (dir_ + "/drives").c_str(), 1);
        setenv("TZ", "UTC", 1);
        setenv("HL_CLOCK_ORIGIN", "1797465590", 1);
        unsetenv("HL_KIT_JOURNAL");
        char here[4096] = {};
        if (getcwd(here, sizeof here)) cwd_ = here;
        if (chdir(demo.c_str()) != 0) {
            problem_ = "cannot enter " + demo;
            return;
        }
        Start();
    }

    ~Desktop() {
        if (main_) {
            kit::AnswerNextAlert(ALRTW_YES);   // "Do you really want to exit ...?"
            kit::RunCommand("close Win1");
            hldesk::EndOpenDesktop(WMGR_GetMainWin());
            hldesk::ReleaseLibraries();
        }
        if (!cwd_.empty() && chdir(cwd_.c_str()) != 0) cwd_.clear();
        for (const auto& [name, value] : saved_)
            if (value.has_value()) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool Ready() const { return main_ != nullptr; }
    const std::string& Problem() const { return problem_; }

    // The commands of one cycle, each as the event loop runs it; false (with the reason) when one
    // failed or left an error in the journal's diagnostics.
    bool Cycle(const std::vector<std::string>& commands) {
        for (const std::string& line : commands) {
            std::string error;
            if (!kit::RunCommandInLoop(line, &error)) {
                problem_ = line + ": " + error;
                return false;
            }
        }
        return true;
    }

private:
    // The start of hldesk's main, up to its event loop.
    void Start() {
        kit::KeepJournal(false);   // as in the program: its journal is not kept in memory
        hldesk::StartRoutine();
        if (!hldesk::PrepareLibraries()) return void(problem_ = "libraries: " + kit::DiagnosticText());
        _ProfileRec* profile = nullptr;
        if (ProfCreateProfile(&profile) != PROF_DONE) return void(problem_ = "no profile");
        if (!hldesk::SignOn(profile)) return void(problem_ = "sign-on failed: " + kit::DiagnosticText());
        void* mainWin = CWIN_DesktopInitialize(profile, "DESKTOP", "MAIN");
        if (!mainWin) return void(problem_ = "no desktop: " + kit::DiagnosticText());
        hldesk::ShowDesktop(mainWin, profile);
        kit::RunScript();
        main_ = mainWin;
    }

    std::string dir_, cwd_, problem_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    void* main_ = nullptr;
};

}  // namespace hldesk_day
