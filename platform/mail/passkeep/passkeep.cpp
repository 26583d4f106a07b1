// The password store stand-in: one password kept in locked process memory, wiped on replace,
// clear and unload.
#include "platform/mail/passkeep/passkeep.h"

#include <openssl/crypto.h>

#include <cstring>
#include <mutex>

namespace {

// The one password slot of the process, shared by both sides and guarded by its lock.
struct Kept {
    std::mutex lock;
    // Room for 256 characters and the terminator.
    char password[257] = "";
    // Tells a kept empty password from none at all.
    bool set = false;
    int count = 0;
    ~Kept() { OPENSSL_cleanse(password, sizeof password); }
};

Kept& S_Kept() {
    static Kept kept;
    return kept;
}

}  // namespace

extern "C" {

int SetPwd(const char* password, int length) {
    // The scan stops at 257, so an over-long text or one with an inner NUL cannot match the
    // length.
    if (!password || length < 0 || length > 256 || strnlen(password, 257) != static_cast<size_t>(length)) return 1;
    Kept& k = S_Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    // Wiping first keeps the tail of a longer old password from surviving behind a shorter new
    // one.
    OPENSSL_cleanse(k.password, sizeof k.password);
    std::memcpy(k.password, password, static_cast<size_t>(length));
    k.password[length] = '\0';
    k.set = true;
    ++k.count;
    return 0;
}

int GetPwd(char* buffer, int size) {
    if (!buffer || size < 1) return 1;
    buffer[0] = '\0';
    Kept& k = S_Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    size_t n = std::strlen(k.password);
    // The terminator counts, so an 8-character password needs a size of 9.
    if (!k.set || n + 1 > static_cast<size_t>(size)) return 1;
    std::memcpy(buffer, k.password, n + 1);
    return 0;
}

void PassKeepStandInClear(void) {
    Kept& k = S_Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    OPENSSL_cleanse(k.password, sizeof k.password);
    k.set = false;
    k.count = 0;
}

int PassKeepStandInCount(void) {
    Kept& k = S_Kept();
    std::lock_guard<std::mutex> guard(k.lock);
    return k.count;
}

}  // extern "C"
