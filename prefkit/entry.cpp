// The library's start-up entry (which also tunes how freed memory is kept), the command-line scan
// with its "/" option scanner, and the loading of the settings editor's resource library.
#include <malloc.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "utilbox/elog.h"

char* SETUP_OptArg = nullptr;
int SETUP_OptInd = 0;

namespace {

TryFrame** g_root = nullptr;

// Scanner state besides the two exported words.
const char* g_next = nullptr;   // rest of the current group of option letters
int g_firstSkipped = -1;        // the block of skipped non-option words
int g_lastSkipped = -1;
std::string g_iniFile;          // the INI file named by /I, as opened
enum class Ordering { Permute, RequireOrder, ReturnInOrder };
Ordering g_ordering = Ordering::Permute;

// Moves the skipped block [g_firstSkipped, g_lastSkipped) behind the options scanned after it
// [g_lastSkipped, SETUP_OptInd).
void S_ExchangeArgs(char** argv) {
    std::vector<char*> skipped(argv + g_firstSkipped, argv + g_lastSkipped);
    std::vector<char*> options(argv + g_lastSkipped, argv + SETUP_OptInd);
    int at = g_firstSkipped;
    for (char* w : options) argv[at++] = w;
    for (char* w : skipped) argv[at++] = w;
    g_firstSkipped += static_cast<int>(options.size());
    g_lastSkipped = SETUP_OptInd;
}

bool IsNonOption(const char* word) { return word[0] != '/' || word[1] == '\0'; }

int S_GetOptInternal(int argc, char** argv, const char* optstring) {
    SETUP_OptArg = nullptr;
    if (SETUP_OptInd == 0) {
        SETUP_OptInd = 1;
        g_firstSkipped = g_lastSkipped = 1;
        g_next = nullptr;
        if (optstring[0] == '/') {
            g_ordering = Ordering::ReturnInOrder;
            ++optstring;
        } else if (optstring[0] == '+') {
            g_ordering = Ordering::RequireOrder;
            ++optstring;
        } else {
            g_ordering = Ordering::Permute;
        }
    } else if (optstring[0] == '/' || optstring[0] == '+') {
        ++optstring;
    }
    if (!g_next || !*g_next) {
        if (g_ordering == Ordering::Permute) {
            if (g_lastSkipped != g_firstSkipped && g_lastSkipped != SETUP_OptInd) S_ExchangeArgs(argv);
            else if (g_lastSkipped != SETUP_OptInd) g_firstSkipped = SETUP_OptInd;
            while (SETUP_OptInd < argc && IsNonOption(argv[SETUP_OptInd])) ++SETUP_OptInd;
            g_lastSkipped = SETUP_OptInd;
        }
        if (SETUP_OptInd != argc && std::strcmp(argv[SETUP_OptInd], "//") == 0) {
            ++SETUP_OptInd;
            if (g_firstSkipped != g_lastSkipped && g_lastSkipped != SETUP_OptInd) S_ExchangeArgs(argv);
            else if (g_firstSkipped == g_lastSkipped) g_firstSkipped = SETUP_OptInd;
            g_lastSkipped = argc;
            SETUP_OptInd = argc;
        }
        if (SETUP_OptInd == argc) {
            if (g_firstSkipped != g_lastSkipped) SETUP_OptInd = g_firstSkipped;
            return -1;
        }
        if (IsNonOption(argv[SETUP_OptInd])) {
            if (g_ordering == Ordering::RequireOrder) return -1;
            SETUP_OptArg = argv[SETUP_OptInd++];
            return 1;
        }
        g_next = argv[SETUP_OptInd] + 1;
    }
    char c = *g_next++;
    const char* entry = std::strchr(optstring, c);
    if (!*g_next) ++SETUP_OptInd;
    if (!entry || c == ':' || c == '\0') {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < ' ' || u > '~') std::fprintf(stderr, "%s: UNRECOGNIZED OPTION, CHARACTER CODE 0%o\n", argv[0], u);
        else std::fprintf(stderr, "%s: UNRECOGNIZED OPTION `/%c'\n", argv[0], c);
        return '?';
    }
    if (entry[1] == ':') {
        if (entry[2] == ':') {
            if (*g_next) {
                SETUP_OptArg = const_cast<char*>(g_next);
                ++SETUP_OptInd;
            }
        } else if (*g_next) {
            SETUP_OptArg = const_cast<char*>(g_next);
            ++SETUP_OptInd;
        } else if (SETUP_OptInd == argc) {
            std::fprintf(stderr, "%s: OPTION `/%c' REQUIRES AN ARGUMENT\n", argv[0], c);
            c = '?';
        } else {
            SETUP_OptArg = argv[SETUP_OptInd++];
        }
        g_next = nullptr;
    }
    return c;
}

bool HasDirectory(const std::string& path) {
    return path.find('/') != std::string::npos || path.find('\\') != std::string::npos ||
           (path.size() > 1 && path[1] == ':');
}

// The editor reads, merges and writes files of many thousands of lines again and again. By
// default the C library hands the freed heap back to the system after each such pass and maps
// blocks of a few megabytes afresh, so the next pass faults every page in again: for a large
// settings file that costs more than the work. Freed memory is kept for reuse instead (up to
// 64 MB above the heap in use; only blocks over 32 MB are mapped on their own).
void KeepFreedHeap() {
#if defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
}

}  // namespace

int SETUP_GetOpt(int argc, char** argv, const char* optstring) {
    if (argc < 1 || !argv || !optstring) return -1;
    return S_GetOptInternal(argc, argv, optstring);
}

void SETUP_ResetGetOpt() {
    SETUP_OptInd = 0;
    SETUP_OptArg = nullptr;
    g_next = nullptr;
}

int SETUP_LibInit() {
    if (g_root) return 1;
    KeepFreedHeap();
    // What an editor stopped midway left in the folder it worked in goes at the next start.
    PK_RemoveLeftChangeFile(".");
    g_root = ERR_Master();
    return ERR_Init();
}

const char* SETUP_CommandLineIniFile() { return g_iniFile.c_str(); }

int SETUP_RLibLoadInit(const char* resourceFile) {
    if (!resourceFile) return RES_LoadModule("SETUP", "vuzavuv.dat");
    std::string file = resourceFile;
    std::string base = os::BaseName(file);
    for (char& c : base)
        if (c == '\\') c = '/';
    base = os::BaseName(base);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos) file += ".dat";
    std::string module = dot == std::string::npos ? base : base.substr(0, dot);
    return RES_LoadModule(module.c_str(), file.c_str());
}

IR* SETUP_ParseCommandLine(int argc, char** argv, int* flag) {
    TryFrame frame("Setup");
    try {
        const char* resourceFile = nullptr;
        const char* iniFile = nullptr;
        int errors = 0;
        int c;
        while (errors == 0 && (c = SETUP_GetOpt(argc, argv, "D:I:LAX")) != -1) {
            switch (c) {
            case 'D': resourceFile = SETUP_OptArg; break;
            case 'I': iniFile = SETUP_OptArg; break;
            case 'A': resourceFile = "SETUP"; break;
            case 'X': if (flag) *flag = 1; break;
            case '?':
            case ':': ++errors; break;
            default: break;
            }
        }
        for (int i = SETUP_OptInd; i < argc; ++i) ErrorLog(0, "[SETUP]", "Options skipped : %s", argv[i]);
        if (errors) ErrorLog(0, "[SETUP]", "Usage : setup [-I <inifile>] [-D <datfile>]");
        SETUP_RLibLoadInit(resourceFile);
        g_iniFile.clear();
        if (!iniFile) return IR_Open(nullptr);
        std::string path = iniFile;
        if (!HasDirectory(path)) {
            char cwd[4096];
            path = os::JoinPath(getcwd(cwd, sizeof cwd) ? cwd : ".", path);
        }
        g_iniFile = path;
        return IR_Open(path.c_str());
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return nullptr;
    }
}
