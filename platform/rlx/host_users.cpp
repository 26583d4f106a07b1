// Host users: passwords are kept only as salted PBKDF2-HMAC-SHA256 hashes; checking a sign-on
// counts failed attempts and locks a user after five in a row.
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdio>

#include "platform/crypt/pbkdf2.h"
#include "platform/rlx/internal.h"

namespace rlx {

namespace {

// Stores passwords in the users table as salted hashes and decides sign-ons against them. Storing
// draws a fresh salt, hashes with the current g_iterations and saves salt, hash and iteration
// count together. A check reads those three back and repeats the hash with them, so a changed
// g_iterations affects later hashes only and older ones still match. The functions that use the
// database hold HostMutex throughout; it is recursive, so HostDb and WriteTransaction can lock it
// again on the same thread.
int g_iterations = 100000;
// May change without harm to stored users, since each salt is read back at its own length.
constexpr int kSaltBytes = 16;
// A stored hash of another length never matches in CheckUserPassword, so changing this makes every
// existing password fail.
constexpr int kHashBytes = 32;
constexpr int kLockAfterFailures = 5;

// The same password, salt and count give the same bytes, which is what lets a check recompute a
// stored hash. A failure throws, so a zero-filled buffer is never taken for a hash.
std::vector<unsigned char> S_Hash(const std::string& password, const std::vector<unsigned char>& salt, int iterations) {
    std::vector<unsigned char> hash(kHashBytes);
    // The view borrows the salt's bytes and carries their length, so zero bytes inside a salt
    // count like the others.
    std::string_view saltBytes(reinterpret_cast<const char*>(salt.data()), salt.size());
    if (!crypto::Pbkdf2Sha256(password, saltBytes, iterations, hash.data(), hash.size()))
        throw HostError("password hashing failed");
    return hash;
}

std::vector<unsigned char> S_NewSalt() {
    std::vector<unsigned char> salt(kSaltBytes);
    // RAND_bytes reports success only with 1; going on after a failure could store a predictable
    // salt.
    if (RAND_bytes(salt.data(), kSaltBytes) != 1) throw HostError("no random salt available");
    return salt;
}

// Gives two digits for each byte, padded with a zero, so bytes 10 and 255 become "0aff". An SQL
// blob literal needs that even number of digits.
std::string S_Hex(const std::vector<unsigned char>& bytes) {
    std::string out;
    // Two digits and the terminating zero that snprintf writes.
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

}  // namespace

void SetPasswordHashIterations(int iterations) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    // Counts below 1000 are raised to it: 500 becomes 1000, while 20000 stays.
    g_iterations = iterations < 1000 ? 1000 : iterations;
}

// Creates the user or replaces the password of an existing one. An update clears the expiry and
// the failure count but does not touch locked, so a locked user stays locked. An id that breaks
// the table's length check makes the insert throw.
void SetUserPassword(const std::string& userId, const std::string& password) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    auto salt = S_NewSalt();
    auto hash = S_Hash(password, salt, g_iterations);
    Statement st(HostDb(),
                 "INSERT INTO users(user_id, password_salt, password_hash, iterations) VALUES(?, ?, ?, ?) "
                 "ON CONFLICT(user_id) DO UPDATE SET password_salt = excluded.password_salt, "
                 "password_hash = excluded.password_hash, iterations = excluded.iterations, "
                 "expired = 0, failed_logons = 0");
    st.Bind(1, Upper(userId)).Bind(2, salt).Bind(3, hash).Bind(4, static_cast<long long>(g_iterations));
    // If Run throws, the destructor rolls the change back. The statement prepared above has not
    // been stepped yet, so it does not count as an open read when the transaction begins.
    WriteTransaction tx;
    st.Run();
    tx.Commit();
}

// The text fits into a VALUES list for password_salt, password_hash and iterations, in that order:
// X'...', X'...', 100000. Each call draws a new salt, so the same password gives different text
// each time.
std::string HashPasswordForFixture(const std::string& password) {
    auto salt = S_NewSalt();
    return "X'" + S_Hex(salt) + "', X'" + S_Hex(S_Hash(password, salt, g_iterations)) + "', " + std::to_string(g_iterations);
}

// The order of the tests decides the answer: unknown user, locked, wrong password, then expired. A
// locked user is turned away before any hashing, so even the right password does not help and the
// attempt is not counted. Expiry is reported only to someone who gave the right password.
SignonCheck CheckUserPassword(const std::string& userId, const std::string& password) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    std::string id = Upper(TrimRight(userId));
    std::vector<unsigned char> salt, stored;
    int iterations = 0;
    bool locked = false, expired = false;
    {   // the read is finished before any write, so another program's writer cannot strand it
        Statement st(HostDb(), "SELECT password_salt, password_hash, iterations, locked, expired FROM users WHERE user_id = ?");
        st.Bind(1, id);
        // A blank id is answered without running the query.
        if (id.empty() || !st.Step()) return SignonCheck::UnknownUser;
        salt = st.Blob(0);
        stored = st.Blob(1);
        iterations = static_cast<int>(st.Int(2));
        locked = st.Int(3) != 0;
        expired = st.Int(4) != 0;
    }
    if (locked) return SignonCheck::Locked;
    auto computed = S_Hash(TrimRight(password), salt, iterations);
    // The sizes must be compared first, because CRYPTO_memcmp reads stored.size() bytes from both
    // buffers. Its running time does not depend on where the bytes differ, unlike an ordinary
    // comparison.
    bool match = stored.size() == computed.size() && CRYPTO_memcmp(stored.data(), computed.data(), stored.size()) == 0;
    if (!match) {
        // Both expressions see the count from before the update: with 4 stored, 4 + 1 reaches 5
        // and locks the user, while 3 only becomes 4. Counting inside one UPDATE keeps two
        // programs from losing each other's attempts. The attempt that locks still returns
        // WrongPassword; the next one returns Locked.
        Statement fail(HostDb(),
                       "UPDATE users SET failed_logons = failed_logons + 1, "
                       "locked = CASE WHEN failed_logons + 1 >= ? THEN 1 ELSE locked END WHERE user_id = ?");
        fail.Bind(1, static_cast<long long>(kLockAfterFailures)).Bind(2, id);
        fail.Run();
        return SignonCheck::WrongPassword;
    }
    // Four failures followed by a success start again from 0. This also happens for an expired
    // user, since the password was right.
    Statement ok(HostDb(), "UPDATE users SET failed_logons = 0 WHERE user_id = ?");
    ok.Bind(1, id);
    ok.Run();
    return expired ? SignonCheck::Expired : SignonCheck::Ok;
}

// An unknown user gives 99, the same as the column's default, so the result does not show whether
// the user exists.
int PasswordExpiresInDays(const std::string& userId) {
    std::lock_guard<std::recursive_mutex> lock(HostMutex());
    Statement st(HostDb(), "SELECT expires_in_days FROM users WHERE user_id = ?");
    st.Bind(1, Upper(TrimRight(userId)));
    return st.Step() ? static_cast<int>(st.Int(0)) : 99;
}

}  // namespace rlx
