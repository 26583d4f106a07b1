// What a process holds: the heap in use and the resident pages (for the journal's heap notes, tests and benchmarks).
#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HL_MEMORY_USE_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HL_MEMORY_USE_SANITIZED 1
#endif
#ifdef HL_MEMORY_USE_SANITIZED
#include <sanitizer/allocator_interface.h>
#endif

namespace memory_use {

// The bytes the process holds on the heap now, mapped blocks included (the sanitizers' allocator
// keeps its own count).
inline size_t HeapInUse() {
#ifdef HL_MEMORY_USE_SANITIZED
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;   // large blocks are mapped apart
#endif
}

// The process's resident set in megabytes (0 when /proc cannot be read).
inline double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

}  // namespace memory_use
