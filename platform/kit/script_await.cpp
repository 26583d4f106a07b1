// The interaction script's "await" command: a scripted run of a program that serves other
// processes (sockets, files) holds its script until a file appears, so a test can do its work
// against the running program and then let the script go on.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/kit/scriptcmd.h"
#include "platform/os/os.h"

namespace {

constexpr int kDefaultWaitMs = 10000;
constexpr int kPollMs = 10;

// await PATH [ms]: waits on the wall clock (whatever clock the kit's timers run on) until PATH
// exists, at most ms milliseconds (10000 when not given); an error line when it never came.
bool C_Await(const kitcore::ScriptCall& c) {
    if (!c.Need(2)) return c.Fail("bad await: " + c.line);
    if (c.words.size() > 2 && !c.IsNumber(2)) return c.Fail("bad await: " + c.line);
    int limitMs = c.words.size() > 2 ? c.Int(2) : kDefaultWaitMs;
    const std::string& path = c.words[1];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!os::FileExists(path)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return c.Fail("await: " + path + " did not appear within " + std::to_string(limitMs) + " ms");
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return true;
}

const kitcore::ScriptCommandRegistrar kAwait("await", &C_Await, "await path [ms]");

}  // namespace
