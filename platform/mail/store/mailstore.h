// A local mail store in a directory, shared by the mail-system stand-ins: users with salted
// password hashes and display names (the address book), and one mailbox per user whose messages
// keep their delivery order, recipients, subject, body, attachments and read flag.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mailstore {

struct Attachment {
    std::string fileName;  // the name the sender gave the file, without a directory
    std::string bytes;
};

struct Message {
    std::string id;                        // set by Deliver; ids only grow within a mailbox
    std::string senderName;                // the originator's display name
    std::string senderAddress;             // the originator's user id
    std::vector<std::string> recipients;   // user ids of the To: recipients
    std::string subject;
    bool hasBody = false;
    std::string body;
    std::string dateReceived;              // "YYYY/MM/DD HH:MM"; empty when the message has none
    bool unread = true;
    int priority = -1;                     // the mail system's own priority; -1 when it set none
    std::vector<Attachment> attachments;
};

struct AddressEntry {
    std::string userId;
    std::string displayName;
};

// What a lookup in the address book found.
enum class Resolution { kUnique, kUnknown, kAmbiguous };

class Store {
public:
    explicit Store(std::string root) : root_(std::move(root)) {}
    const std::string& Root() const { return root_; }

    // The store exists: its directory and its users file can be read.
    bool IsOpenable() const;

    // Adds or replaces a user; the password is kept only as a salted hash. False for a user id
    // that cannot be a file name or when the users file cannot be written.
    bool AddUser(const std::string& userId, const std::string& displayName, const std::string& password);
    // True when the user exists and the password matches its stored hash.
    bool CheckPassword(const std::string& userId, const std::string& password) const;
    std::vector<AddressEntry> AddressBook() const;
    // Finds a name as a user id or display name, without regard to letter case.
    Resolution Resolve(const std::string& name, AddressEntry& found) const;

    // Files a copy of the message in the user's mailbox under a fresh id (stored into message.id).
    // The date is kept as given. False when the mailbox cannot be written.
    bool Deliver(const std::string& userId, Message& message);
    // Files a copy for each user, after making sure every mailbox can take one, so a mailbox
    // that cannot be written stops the whole delivery before anyone gets a copy. Should a copy
    // still fail after others went, a report in the sender's own mailbox (message.senderAddress)
    // names who got the message and who did not. False when any copy was not filed.
    bool DeliverToAll(const std::vector<std::string>& userIds, const Message& message);
    // Ids of the user's messages in delivery order.
    std::vector<std::string> MessageIds(const std::string& userId) const;
    bool Read(const std::string& userId, const std::string& id, Message& out) const;
    // Whether the message is (still) in the user's mailbox.
    bool Has(const std::string& userId, const std::string& id) const;
    bool SetUnread(const std::string& userId, const std::string& id, bool unread);
    bool Remove(const std::string& userId, const std::string& id);

    // The local time as "YYYY/MM/DD HH:MM".
    static std::string Now();

private:
    std::string MailboxDir(const std::string& userId) const;
    std::string MessagePath(const std::string& userId, const std::string& id) const;
    bool CanDeliver(const std::string& userId) const;
    bool Write(const std::string& userId, const Message& message);

    std::string root_;
};

// Serialised form of one message (the bytes of its file), and the way back.
std::string EncodeMessage(const Message& message);
bool DecodeMessage(const std::string& bytes, Message& out);

}  // namespace mailstore
