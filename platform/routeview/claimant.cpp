// Telling the process that made a claim from a later process given the same id: the id is kept
// beside the boot and the moment the process started, both read from the process table.
#include "platform/routeview/claimant.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/os/os.h"

namespace routeview {

namespace {

// The start time of a process, in clock ticks since boot (field 22 of its stat line, counted after
// the command name, which may itself hold blanks and parentheses).
std::string S_StartTicks(pid_t pid) {
    std::string stat;
    if (!os::ReadWholeFile("/proc/" + std::to_string(pid) + "/stat", stat)) return std::string();
    size_t at = stat.rfind(')');
    if (at == std::string::npos) return std::string();
    size_t field = 2;   // the state follows the name
    size_t pos = at + 1;
    while (pos < stat.size()) {
        while (pos < stat.size() && stat[pos] == ' ') ++pos;
        size_t end = stat.find(' ', pos);
        if (end == std::string::npos) end = stat.size();
        ++field;
        if (field == 22) {
            std::string ticks = stat.substr(pos, end - pos);
            return ticks.find_first_not_of("0123456789") == std::string::npos ? ticks : std::string();
        }
        pos = end;
    }
    return std::string();
}

std::string S_BootId() {
    static const std::string id = [] {
        std::string text;
        if (!os::ReadWholeFile("/proc/sys/kernel/random/boot_id", text)) return std::string();
        std::string digits;
        for (char c : text)
            if (std::isxdigit(static_cast<unsigned char>(c)) && digits.size() < 8) digits += c;
        return digits;
    }();
    return id;
}

// The mark a reference carries: the text between its first and its second "-", "" without one.
std::string S_MarkOf(const std::string& reference) {
    size_t first = reference.find('-');
    if (first == std::string::npos) return std::string();
    size_t second = reference.find('-', first + 1);
    if (second == std::string::npos) return std::string();
    return reference.substr(first + 1, second - first - 1);
}

}  // namespace

std::string ProcessMark(pid_t pid) {
    std::string ticks = S_StartTicks(pid), boot = S_BootId();
    if (ticks.empty() || boot.empty()) return std::string();
    return ticks + "b" + boot;
}

std::string NewReference() {
    static std::mt19937_64 random{std::random_device{}()};
    static const std::string mark = ProcessMark(::getpid());
    char digits[24];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
    std::string reference = std::to_string(static_cast<long>(::getpid())) + "-";
    if (!mark.empty()) reference += mark + "-";
    return reference + digits;
}

long ReferenceProcess(const std::string& reference) {
    long pid = std::atol(reference.c_str());
    return pid > 0 ? pid : 0;
}

bool ReferenceProcessRuns(const std::string& reference) {
    long pid = ReferenceProcess(reference);
    if (pid <= 0) return false;
    bool alive = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
    if (!alive) return false;
    std::string mark = S_MarkOf(reference);
    if (mark.empty()) return true;   // an older pass's claim: its id is all it says
    std::string now = ProcessMark(static_cast<pid_t>(pid));
    return now.empty() || now == mark;   // a table that cannot be read leaves the claim to its maker
}

}  // namespace routeview
