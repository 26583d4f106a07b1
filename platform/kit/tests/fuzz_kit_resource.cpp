// Fuzz target: resource library bytes and resource script text must be refused or read, never
// crash; whatever is read writes back to the same content, and the kit instantiates every
// resource of it (windows with toolbars, fonts, cursors, patterns, scripts, ...) and releases it.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Loads the library into the kit and makes (and destroys) an instance of each resource.
void S_Instantiate(const kitres::Library& library) {
    static const std::string path = "/tmp/fuzz_kit_resource_" + std::to_string(::getpid()) + ".dat";
    if (library.module.empty() || !os::WriteWholeFile(path, kitres::WriteLibrary(library))) return;
    kit::Reset();
    if (RES_LoadFile(path.c_str()) != 1) return;
    for (const kitres::Node& node : library.resources) {
        void* object = RES_Load(library.module.c_str(), node.name.c_str());
        if (object) RES_Destroy(object);
        RES_GetHandle(library.module.c_str(), node.name.c_str());
        RES_Exists(library.module.c_str(), node.name.c_str(), RES_Class());
    }
    kit::Reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string error;
    kitres::Library library;
    if (kitres::ReadLibrary(input, library, error)) {
        if (kitres::WriteLibrary(library) != input) std::abort();
        S_Instantiate(library);
    }
    kitres::Library parsed;
    if (kitres::ParseScript(input, parsed, error)) {
        kitres::Library again;
        if (!kitres::ParseScript(kitres::WriteScript(parsed), again, error) || !kitres::EqualContent(parsed, again))
            std::abort();
        S_Instantiate(parsed);
    }
    // The input as the body of each resource kind of the later families and of a window's toolbar,
    // so that their attributes and entries are reached from any corpus.
    static const char* const kWrappers[][2] = {
        {"module F\nfont R {", "}"},    {"module F\ncursor R {", "}"}, {"module F\npattern R {", "}"},
        {"module F\nscript R {", "}"},  {"module F\ntoolbar R {", "}"},
        {"module F\nwindow R { TBar T {", "} }"},
    };
    if (size < 4096) {
        for (const auto& wrapper : kWrappers) {
            kitres::Library wrapped;
            if (kitres::ParseScript(std::string(wrapper[0]) + input + wrapper[1], wrapped, error)) S_Instantiate(wrapped);
        }
    }
    return 0;
}
