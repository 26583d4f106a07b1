// The mail store's files: "users" (one line per user: id, display name, salt and PBKDF2 hash,
// separated by tabs), and below "mailboxes/<user>/" one file per message named by its id, with a
// counter file "next" that keeps ids growing after deletions. Every change to a mailbox is made
// under an exclusive lock on its file ".lock", so processes sharing the store never pick the same
// id nor write back a message another process removed; the users file is rewritten under the
// store's own ".lock" the same way.
#include "platform/crypt/pbkdf2.h"
#include "platform/mail/store/mailstore.h"

#include "platform/os/os.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace mailstore {

static constexpr int kHashIterations = 20000;
static constexpr size_t kSaltBytes = 16;
static constexpr size_t kHashBytes = 32;

struct UserLine {
    AddressEntry entry;
    std::string saltHex;
    std::string hashHex;
};

static std::string S_Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

static std::string S_HashPassword(const std::string& password, const std::string& saltHex) {
    unsigned char hash[kHashBytes];
    if (!crypto::Pbkdf2Sha256(password, saltHex, kHashIterations, hash, sizeof hash))
        return {};
    std::string hex = S_Hex(hash, sizeof hash);
    OPENSSL_cleanse(hash, sizeof hash);
    return hex;
}

static std::vector<std::string> S_Split(const std::string& line, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = line.find(sep, start);
        parts.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

static std::vector<UserLine> S_ReadUsers(const std::string& root, bool* readable = nullptr) {
    std::vector<std::string> lines;
    bool ok = os::ReadLines(os::JoinPath(root, "users"), lines);
    if (readable) *readable = ok;
    std::vector<UserLine> users;
    for (const auto& line : lines) {
        auto parts = S_Split(line, '\t');
        if (parts.size() != 4 || parts[0].empty()) continue;
        users.push_back({{parts[0], parts[1]}, parts[2], parts[3]});
    }
    return users;
}

// Holds the exclusive lock of one folder (its file ".lock": a mailbox's, or the store's own for the
// users file) while it lives; Held() is false when the lock file could not be opened or locked.
class MailboxLock {
public:
    explicit MailboxLock(const std::string& dir) {
        // Read-only is enough for the lock, so every user who shares the store can take it.
        fd_ = ::open(os::JoinPath(dir, ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) return;
        int rc;
        do rc = ::flock(fd_, LOCK_EX);
        while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~MailboxLock() {
        if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
    }
    MailboxLock(const MailboxLock&) = delete;
    MailboxLock& operator=(const MailboxLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool Store::IsOpenable() const {
    bool readable = false;
    S_ReadUsers(root_, &readable);
    return readable;
}

bool Store::AddUser(const std::string& userId, const std::string& displayName, const std::string& password) {
    if (!os::IsSafeName(userId, 64) || userId.find_first_of("\t\n\r") != std::string::npos ||
        displayName.find_first_of("\t\n\r") != std::string::npos)
        return false;
    unsigned char salt[kSaltBytes];
    if (RAND_bytes(salt, sizeof salt) != 1) return false;
    UserLine added{{userId, displayName}, S_Hex(salt, sizeof salt), {}};
    added.hashHex = S_HashPassword(password, added.saltHex);
    if (added.hashHex.empty()) return false;

    // The users file is read and rewritten under the store's lock, so users added by processes at
    // once are all kept.
    if (!os::MakeDirectories(root_)) return false;
    MailboxLock lock(root_);
    if (!lock.Held()) return false;
    std::string text;
    for (const auto& u : S_ReadUsers(root_))
        if (u.entry.userId != userId)
            text += u.entry.userId + "\t" + u.entry.displayName + "\t" + u.saltHex + "\t" + u.hashHex + "\n";
    text += userId + "\t" + displayName + "\t" + added.saltHex + "\t" + added.hashHex + "\n";
    return os::WriteWholeFile(os::JoinPath(root_, "users"), text);
}

bool Store::CheckPassword(const std::string& userId, const std::string& password) const {
    for (const auto& u : S_ReadUsers(root_)) {
        if (u.entry.userId != userId) continue;
        std::string hash = S_HashPassword(password, u.saltHex);
        return !hash.empty() && hash.size() == u.hashHex.size() &&
               CRYPTO_memcmp(hash.data(), u.hashHex.data(), hash.size()) == 0;
    }
    return false;
}

std::vector<AddressEntry> Store::AddressBook() const {
    std::vector<AddressEntry> book;
    for (const auto& u : S_ReadUsers(root_)) book.push_back(u.entry);
    return book;
}

Resolution Store::Resolve(const std::string& name, AddressEntry& found) const {
    int matches = 0;
    for (const auto& e : AddressBook()) {
        if (::strcasecmp(e.userId.c_str(), name.c_str()) == 0 || ::strcasecmp(e.displayName.c_str(), name.c_str()) == 0) {
            found = e;
            ++matches;
        }
    }
    return matches == 0 ? Resolution::kUnknown : matches == 1 ? Resolution::kUnique : Resolution::kAmbiguous;
}

std::string Store::MailboxDir(const std::string& userId) const {
    return os::JoinPath(os::JoinPath(root_, "mailboxes"), userId);
}

std::string Store::MessagePath(const std::string& userId, const std::string& id) const {
    return os::JoinPath(MailboxDir(userId), id + ".msg");
}

std::string Store::Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    char text[32] = "";
    if (localtime_r(&t, &tm)) std::strftime(text, sizeof text, "%Y/%m/%d %H:%M", &tm);
    return text;
}

// Ids are the only outside text that becomes a file name here: ten decimal digits.
static bool S_IsMessageId(const std::string& id) {
    if (id.size() != 10) return false;
    for (char c : id)
        if (c < '0' || c > '9') return false;
    return true;
}

bool Store::Deliver(const std::string& userId, Message& message) {
    if (!os::IsSafeName(userId, 64)) return false;
    std::string dir = MailboxDir(userId);
    if (!os::MakeDirectories(dir)) return false;
    MailboxLock lock(dir);
    if (!lock.Held()) return false;
    std::string counter;
    long long next = 1;
    if (os::ReadWholeFile(os::JoinPath(dir, "next"), counter)) next = std::atoll(counter.c_str());
    if (next < 1) next = 1;
    // Never reuse the id of a message that is still there (a counter lost or written back).
    char id[24];
    for (;; ++next) {
        std::snprintf(id, sizeof id, "%010lld", next);
        if (!os::FileExists(MessagePath(userId, id))) break;
    }
    if (!os::WriteWholeFile(os::JoinPath(dir, "next"), std::to_string(next + 1) + "\n")) return false;
    message.id = id;
    return Write(userId, message);
}

bool Store::CanDeliver(const std::string& userId) const {
    if (!os::IsSafeName(userId, 64)) return false;
    std::string dir = MailboxDir(userId);
    return os::MakeDirectories(dir) && os::IsDirectory(dir) && MailboxLock(dir).Held();
}

bool Store::DeliverToAll(const std::vector<std::string>& userIds, const Message& message) {
    std::vector<std::string> unique;  // one copy per user, however often the user was named
    for (const auto& id : userIds)
        if (std::find(unique.begin(), unique.end(), id) == unique.end()) unique.push_back(id);
    for (const auto& id : unique)
        if (!CanDeliver(id)) return false;
    std::vector<std::string> delivered, failed;
    for (const auto& id : unique) {
        Message copy = message;
        (Deliver(id, copy) ? delivered : failed).push_back(id);
    }
    if (failed.empty()) return true;
    if (!delivered.empty() && !message.senderAddress.empty()) {
        Message report;
        report.senderName = "Mail store";
        report.senderAddress = message.senderAddress;
        report.recipients = {message.senderAddress};
        report.subject = "Undeliverable: " + message.subject;
        report.hasBody = true;
        report.body = "Your message was delivered to some of its recipients only.\r\nDelivered to:";
        for (const auto& id : delivered) report.body += " " + id;
        report.body += "\r\nNot delivered to:";
        for (const auto& id : failed) report.body += " " + id;
        report.dateReceived = message.dateReceived;
        Deliver(message.senderAddress, report);
    }
    return false;
}

bool Store::Write(const std::string& userId, const Message& message) {
    return os::WriteWholeFile(MessagePath(userId, message.id), EncodeMessage(message));
}

std::vector<std::string> Store::MessageIds(const std::string& userId) const {
    std::vector<std::string> ids;
    if (!os::IsSafeName(userId, 64)) return ids;
    for (const auto& name : os::ListDirectory(MailboxDir(userId))) {
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".msg") == 0) {
            std::string id = name.substr(0, name.size() - 4);
            if (S_IsMessageId(id)) ids.push_back(id);
        }
    }
    return ids;  // the listing is sorted and ids are zero-padded, so this is delivery order
}

bool Store::Has(const std::string& userId, const std::string& id) const {
    return os::IsSafeName(userId, 64) && S_IsMessageId(id) && os::FileExists(MessagePath(userId, id));
}

bool Store::Read(const std::string& userId, const std::string& id, Message& out) const {
    if (!os::IsSafeName(userId, 64) || !S_IsMessageId(id)) return false;
    std::string bytes;
    return os::ReadWholeFile(MessagePath(userId, id), bytes) && DecodeMessage(bytes, out) && (out.id = id, true);
}

bool Store::SetUnread(const std::string& userId, const std::string& id, bool unread) {
    if (!os::IsSafeName(userId, 64) || !os::IsDirectory(MailboxDir(userId))) return false;
    MailboxLock lock(MailboxDir(userId));
    if (!lock.Held()) return false;
    Message m;  // read under the lock, so a message removed meanwhile is not written back
    if (!Read(userId, id, m)) return false;
    if (m.unread == unread) return true;
    m.unread = unread;
    return Write(userId, m);
}

bool Store::Remove(const std::string& userId, const std::string& id) {
    if (!os::IsSafeName(userId, 64) || !S_IsMessageId(id) || !os::FileExists(MessagePath(userId, id))) return false;
    MailboxLock lock(MailboxDir(userId));
    if (!lock.Held()) return false;
    return os::RemoveFile(MessagePath(userId, id));
}

}  // namespace mailstore
