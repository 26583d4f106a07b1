// Fuzz target: loading a profile file whose plain image is the input (enciphered here by the crypt
// service, with the current algorithm or, when the first byte is odd, the older one).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/cipheraid/cipheraid.h"
#include "platform/os/os.h"
#include "utilbox/prof.h"

// Enciphers each input with the crypt library under a fixed password, writes the result to
// FUZZ.PRO and loads it as a profile, so changed input bytes reach the loader through its normal
// deciphering. LLVMFuzzerInitialize has to run first: it moves the process into a temporary
// directory, where the relative file name lands, and fills g_crypt, which the runs share.
static HlCryptEntry g_crypt;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static std::string dir = os::MakeTempDirectory("fuzz-profile-");
    if (dir.empty() || chdir(dir.c_str()) != 0) abort();
    atexit([] { std::system(("rm -rf '" + dir + "'").c_str()); });
    setenv("HL_PATH", dir.c_str(), 1);
    void* library = os::LoadLibrary(HL_CRYPT_LIBRARY);
    if (!library) abort();
    g_crypt = reinterpret_cast<HlCryptEntry>(os::GetProcAddress(library, HL_CRYPT_ENTRY));
    if (!g_crypt) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 1 || size > 40000) return 0;
    // Byte 0 only picks the operation, so an input of 1 byte gives an empty file.
    std::string file(size - 1, '\0');
    HlCryptRequest request {};
    request.operation = (data[0] & 1) ? 'o' : 'e';
    memcpy(request.key, "FUZZPW", 6);
    request.input = data + 1;
    request.output = reinterpret_cast<unsigned char*>(file.data());
    request.length = static_cast<int32_t>(size - 1);
    if (g_crypt(&request) != 0) abort();
    if (!os::WriteWholeFile("FUZZ.PRO", file)) abort();

    _ProfileRec* prof = nullptr;
    if (ProfCreateProfile(&prof) != PROF_DONE) return 0;
    ProfSetUserId(prof, "FUZZ");
    ProfSetPassword(prof, "FUZZPW");
    ProfSetEncryptEnable(prof, 1);
    ProfUpdateVar(prof, "KEEP", "me", "1");
    int result = ProfLoadProfileFile(prof);
    // A damaged image may be refused with either code; another result aborts, which the fuzzer
    // records as a crash.
    if (result != PROF_DONE && result != PROF_BAD_FILE && result != PROF_NO_MEMORY) abort();
    ProfDestroyProfile(&prof);
    return 0;
}
