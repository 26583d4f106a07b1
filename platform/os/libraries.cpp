// Run-time loading of the suite's libraries by their Windows names, from the installation's
// library directory only (never the current directory or a search path).
#include "platform/os/os.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace os {

static thread_local std::string t_lastError;

std::string LibraryDirectory() {
    if (const char* dir = std::getenv("HL_LIBDIR"); dir && *dir) return dir;
    // Where this library was loaded from does not change while the process runs: the loader is
    // asked once (it takes a lock of the whole process).
    static const std::string loaded = [] {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&LibraryDirectory), &info) && info.dli_fname)
            return DirName(std::string(info.dli_fname));
        return std::string();
    }();
    return loaded;
}

std::string LibraryFileName(std::string_view name) {
    std::string base = BaseName(name);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    for (char& c : base) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "lib" + base + ".so";
}

void* LoadLibrary(std::string_view name) {
    std::string dir = LibraryDirectory();
    if (dir.empty() || name.empty()) {
        t_lastError = "no library directory";
        return nullptr;
    }
    std::string path = JoinPath(dir, LibraryFileName(name));
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = ::dlerror();
        t_lastError = error ? error : "cannot load " + path;
    }
    return handle;
}

void* GetProcAddress(void* library, const char* entry) {
    if (!library || !entry) return nullptr;
    ::dlerror();
    void* symbol = ::dlsym(library, entry);
    if (!symbol) {
        const char* error = ::dlerror();
        t_lastError = error ? error : std::string("no entry ") + entry;
    }
    return symbol;
}

void FreeLibrary(void* library) {
    if (library) ::dlclose(library);
}

std::string LastLibraryError() { return t_lastError; }

}  // namespace os
