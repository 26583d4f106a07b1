// btrvtool: looks at and fills record files through BTRV, for tests and by hand.
//   btrvtool dump <file> [key]          every record in the key's order, one line each; bytes
//                                       outside printable ASCII as \xNN
//   btrvtool create <file> <reclen> <pos:len:flags>...   a new file, one segment per argument
//   btrvtool insert <file> <record>...  inserts the records (shorter ones are blank-padded)
//   btrvtool hold <file> <key0> <ms> <flag>  locks the record of that key-0 value (a multiple-record
//                                       lock), creates the flag file, holds the lock for ms and closes
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

#include "platform/btrieve/btrieve.h"
#include "platform/os/os.h"
#include "platform/os/usage.h"

namespace {

void PutU16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

int Dump(const char* file, int key) {
    char pos[kBtrvPositionBlockSize];
    char keyBuffer[256];
    std::snprintf(keyBuffer, sizeof keyBuffer, "%s", file);
    int16_t st = BTRV(B_OPEN, pos, nullptr, nullptr, keyBuffer, B_MODE_READ_ONLY);
    if (st != B_OK && os::FileExists(std::string(file) + "-journal")) {
        // A write that was killed left its journal: a read-only open cannot roll it back, so the
        // file is opened for writing once (which rolls the unfinished write back, as the
        // programs' own opens do) and then read.
        if (BTRV(B_OPEN, pos, nullptr, nullptr, keyBuffer, B_MODE_NORMAL) == B_OK)
            BTRV(B_CLOSE, pos, nullptr, nullptr, nullptr, 0);
        st = BTRV(B_OPEN, pos, nullptr, nullptr, keyBuffer, B_MODE_READ_ONLY);
    }
    if (st != B_OK) {
        std::fprintf(stderr, "btrvtool: cannot open %s (status %d)\n", file, st);
        return 1;
    }
    std::vector<unsigned char> data(65535);
    int op = B_GET_FIRST;
    for (;;) {
        uint16_t len = static_cast<uint16_t>(data.size());
        st = BTRV(op, pos, data.data(), &len, keyBuffer, key);
        if (st != B_OK) break;
        for (uint16_t i = 0; i < len; ++i) {
            unsigned char c = data[i];
            if (c >= 0x20 && c < 0x7F && c != '\\')
                std::putchar(c);
            else
                std::printf("\\x%02X", c);
        }
        std::putchar('\n');
        op = B_GET_NEXT;
    }
    BTRV(B_CLOSE, pos, nullptr, nullptr, nullptr, 0);
    return st == B_END_OF_FILE ? 0 : 1;
}

int Create(const char* file, int reclen, int argc, char** argv) {
    std::vector<unsigned char> spec(16 + 16 * argc, 0);
    PutU16(&spec[0], reclen);
    PutU16(&spec[2], 3584);
    int keys = 0;
    for (int i = 0; i < argc; ++i) {
        unsigned p = 0, l = 0, f = 0;
        if (std::sscanf(argv[i], "%u:%u:%u", &p, &l, &f) != 3) return 2;
        PutU16(&spec[16 + 16 * i], p);
        PutU16(&spec[18 + 16 * i], l);
        PutU16(&spec[20 + 16 * i], f);
        if (!(f & B_KEY_SEGMENTED)) ++keys;
    }
    PutU16(&spec[4], keys);
    char pos[kBtrvPositionBlockSize];
    char keyBuffer[256];
    std::snprintf(keyBuffer, sizeof keyBuffer, "%s", file);
    uint16_t len = static_cast<uint16_t>(spec.size());
    int16_t st = BTRV(B_CREATE, pos, spec.data(), &len, keyBuffer, 0);
    if (st != B_OK) std::fprintf(stderr, "btrvtool: create failed (status %d)\n", st);
    return st == B_OK ? 0 : 1;
}

int Insert(const char* file, int argc, char** argv) {
    char pos[kBtrvPositionBlockSize];
    char keyBuffer[256];
    std::snprintf(keyBuffer, sizeof keyBuffer, "%s", file);
    if (BTRV(B_OPEN, pos, nullptr, nullptr, keyBuffer, B_MODE_NORMAL) != B_OK) return 1;
    int rc = 0;
    for (int i = 0; i < argc; ++i) {
        std::string rec = argv[i];
        rec.resize(std::max<size_t>(rec.size(), 255), ' ');
        uint16_t len = static_cast<uint16_t>(rec.size());
        int16_t st = BTRV(B_INSERT, pos, rec.data(), &len, keyBuffer, 0);
        if (st != B_OK) {
            std::fprintf(stderr, "btrvtool: insert %d: status %d\n", i, st);
            rc = 1;
        }
    }
    BTRV(B_CLOSE, pos, nullptr, nullptr, nullptr, 0);
    return rc;
}

int Hold(const char* file, const char* keyValue, int ms, const char* flag) {
    char pos[kBtrvPositionBlockSize];
    char keyBuffer[256];
    std::snprintf(keyBuffer, sizeof keyBuffer, "%s", file);
    if (BTRV(B_OPEN, pos, nullptr, nullptr, keyBuffer, B_MODE_NORMAL) != B_OK) return 1;
    std::memset(keyBuffer, 0, sizeof keyBuffer);
    std::memcpy(keyBuffer, keyValue, std::min<size_t>(std::strlen(keyValue), 255));
    std::vector<unsigned char> data(65535);
    uint16_t len = static_cast<uint16_t>(data.size());
    int16_t st = BTRV(int{B_GET_EQUAL} + B_LOCK_BIAS_MULTI_WAIT, pos, data.data(), &len, keyBuffer, 0);
    if (st == B_OK) {
        if (FILE* f = std::fopen(flag, "w")) std::fclose(f);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
        std::fprintf(stderr, "btrvtool: lock failed (status %d)\n", st);
    }
    BTRV(B_CLOSE, pos, nullptr, nullptr, nullptr, 0);
    return st == B_OK ? 0 : 1;
}


const char kUsage[] = "usage: btrvtool dump <file> [key] | create <file> <reclen> <pos:len:flags>... | "
                       "insert <file> <record>... | hold <file> <key0> <ms> <flag>\n";

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    if (argc >= 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2], argc > 3 ? std::atoi(argv[3]) : 0);
    if (argc >= 5 && std::strcmp(argv[1], "create") == 0)
        return Create(argv[2], std::atoi(argv[3]), argc - 4, argv + 4);
    if (argc >= 3 && std::strcmp(argv[1], "insert") == 0) return Insert(argv[2], argc - 3, argv + 3);
    if (argc >= 6 && std::strcmp(argv[1], "hold") == 0) return Hold(argv[2], argv[3], std::atoi(argv[4]), argv[5]);
    std::fputs(kUsage, stderr);
    return 2;
}
