// The VIM stand-in (libvim32.so): sessions of the mail store's users, outgoing messages delivered
// into the recipients' mailboxes, the user's mailbox as a container enumerated by position, opened
// messages whose body and attachments are items, and the stand-in's own status texts. Handles are
// checked before use, so a stale or foreign handle answers VIM_BAD_HANDLE instead of crashing.
#include "platform/mail/vim32/vim.h"

#include "platform/mail/store/mailstore.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// What a session handle points to. It keeps the store's root folder rather than an open store, so
// the calls that need mail build a mailstore::Store on root for themselves.
struct VimSessionRec {
    std::string root;
    // The id that Resolve found for the name given at opening, not the name as it was typed; it
    // selects the mailbox and becomes the sender address of sent mail.
    std::string userId;
    std::string displayName;
};

// One record serves both kinds of message, and outgoing tells which half of the fields counts. The
// setters and VIMSendMessage refuse a received message, and the item readers refuse an outgoing
// one, in both cases with VIM_BAD_HANDLE.
struct VimMessageRec {
    // Not owned: closing the message leaves the session alone, and closing the session leaves the
    // message in the set of open ones.
    VimSession session = nullptr;
    bool outgoing = true;
    // outgoing
    std::string subject;
    // Starts as 1, normal, so a message sent without a priority header goes out as normal.
    int priority = 1;
    // Filled by VIMSetMessageRecipient after the name has been resolved, so sending needs no
    // further lookup.
    std::vector<std::string> recipients;      // user ids
    bool hasBody = false;
    std::string body;
    // Just the path is kept here; the bytes are read when the message is sent, so the file must
    // stay in place until then.
    std::vector<std::pair<std::string, std::string>> files;  // item name, path
    // received
    mailstore::Message stored;
};

// Holds no listing. Each enumeration asks the store for the message ids again and finds its place
// from the caller's VimPosition.
struct VimContainerRec {
    VimSession session = nullptr;
};

namespace {

struct Injection {
    std::string call;
    VimStatus status;
    // Matching calls still to come until the status is answered, counting the one that answers it:
    // 1 means the very next.
    int remaining;
};

// The single state shared by all calls. Its fields are read and changed under lock, except while
// static initialisation fills the capabilities.
struct State {
    std::mutex lock;
    bool initialized = false;
    // The three sets own the open handles and also validate them: a handle is looked up by its
    // pointer value, so an unknown one is refused without being dereferenced.
    std::set<VimSession> sessions;
    std::set<VimMessage> messages;
    std::set<VimContainer> containers;
    std::vector<Injection> injections;
    std::map<uint32_t, uint32_t> capabilities;
    std::string defaultName;
    // Kept apart from defaultName so that a name set to empty text still counts as set and hides
    // $HL_VIM_USER.
    bool defaultNameSet = false;
    // Empty means that sent mail is stamped with the store's own current time.
    std::string clock;
    std::string callLog;
    bool keepLog = false;   // the call log is kept once a test resets the stand-in or reads the log
};

// A function-local static is built on first use, so the state already exists when
// s_capabilityStart reaches for it during static initialisation, whatever the order between source
// files.
State& S_State() {
    static State state;
    return state;
}

// Replaces the whole map, so capabilities added by VimStandInSetCapability disappear as well.
void S_ResetCapabilities(State& st) {
    st.capabilities = {{VIM_CAP_NAME_DEFAULT, 1}, {VIM_CAP_PATH_DEFAULT, 1}, {VIM_CAP_VERSION, 100}};
}

// Adds one line per call while the log is kept. VIM_ENTER records before it looks for an injected
// status, so a call that is made to fail still shows up in the log.
void S_Record(State& st, const char* call, const std::string& what = {}) {
    if (!st.keepLog) return;
    st.callLog += call;
    if (!what.empty()) st.callLog += " " + what;
    st.callLog += '\n';
}

// Finds a due injection for this call and uses it up. The caller must hold the lock, since the
// list is changed here.
VimStatus S_Injected(State& st, const char* call) {
    for (auto it = st.injections.begin(); it != st.injections.end(); ++it) {
        // The name is compared first, so other calls do not count down. An injection with count 3
        // goes to 2 and then 1 on the first two matching calls, which proceed as usual, and
        // reaches 0 on the third, which answers its status.
        if (it->call != call || --it->remaining > 0) continue;
        VimStatus status = it->status;
        // The status is copied out beforehand because erasing destroys the entry. Returning at
        // once also leaves later injections for the same call uncounted this time.
        st.injections.erase(it);
        return status;
    }
    // VIM_OK doubles as "nothing due": VIM_ENTER tests for a nonzero status, so an injected VIM_OK
    // is used up and the call then runs normally.
    return VIM_OK;
}

// Every call takes the lock, records itself and answers an injected status when one is due.
#define VIM_ENTER(call, what)                                \
    State& st = S_State();                                   \
    std::lock_guard<std::mutex> guard(st.lock);              \
    S_Record(st, call, what);                                \
    if (VimStatus injected = S_Injected(st, call)) return injected

// Turns null into empty text, because building a std::string from a null pointer is undefined.
std::string S_Text(const char* text) {
    return text ? text : "";
}

void S_CopyOut(char* out, uint32_t size, const std::string& text) { os::Utf8CopyTo(out, size, text); }

// Reads the environment each time, so a change of $HL_VIM_STORE applies to the next session opened
// without a path. Sessions already open keep their root.
std::string S_DefaultRoot() {
    const char* root = std::getenv("HL_VIM_STORE");
    return root ? root : "";
}

std::string S_DefaultName(const State& st) {
    if (st.defaultNameSet) return st.defaultName;
    const char* name = std::getenv("HL_VIM_USER");
    return name ? name : "";
}

// The message reference of a stored message: its id as a number in the low word.
VimReference S_Reference(const std::string& id) {
    // Leading zeros drop out in base 10: id "0000000012" becomes low 12, high 0. S_IdOf is the way
    // back.
    return VimReference{static_cast<uint32_t>(std::strtoul(id.c_str(), nullptr, 10)), 0};
}

std::string S_IdOf(VimReference reference) {
    char id[16];
    // Ten digits hold the largest 32-bit number, 4294967295, and fit the buffer with their
    // terminator. The zero padding makes text order equal number order, which the search in
    // VIMEnumerateMessages depends on.
    std::snprintf(id, sizeof id, "%010u", reference.low);
    return id;
}

// "YYYY/MM/DD HH:MM" or "YYYY/MM/DD" into the date and time words (-1 for what is missing).
VimDateTime S_DateTime(const std::string& text) {
    VimDateTime dt{VIM_LOCAL_ZONE, -1, -1};
    int y, mo, d, h, mi;
    // The count of converted fields decides which variables may be read; those beyond it were
    // never assigned.
    int n = std::sscanf(text.c_str(), "%d/%d/%d %d:%d", &y, &mo, &d, &h, &mi);
    // 2024/03/05 gives 2024 << 16, 3 << 8 and 5, together 0x07E80305.
    if (n >= 3) dt.date = (y << 16) | (mo << 8) | d;
    // Needs both hour and minute, so a date alone leaves the time at -1. 14:30 gives 14 << 24 and
    // 30 << 16, together 0x0E1E0000; the seconds byte stays 0.
    if (n == 5) dt.time = static_cast<int32_t>((static_cast<uint32_t>(h) << 24) | (static_cast<uint32_t>(mi) << 16));
    return dt;
}

// Writes one message's value into its slot of the caller's array, whose slots are a.size bytes
// apart. A null array skips the attribute.
void S_PutValue(const VimAttributeDesc& a, size_t index, const void* value, size_t size) {
    if (!a.values) return;
    char* slot = static_cast<char*>(a.values) + index * a.size;
    // Clearing first gives a slot wider than the value defined bytes behind it; a narrower slot
    // gets just the leading bytes. A VimReference asked for with size 4 therefore yields its low
    // word.
    std::memset(slot, 0, a.size);
    std::memcpy(slot, value, std::min<size_t>(size, a.size));
}

void S_PutText(const VimAttributeDesc& a, size_t index, const std::string& text) {
    // A slot of zero bytes has no room even for a terminator, so nothing is written.
    if (!a.values || a.size == 0) return;
    char* slot = static_cast<char*>(a.values) + index * a.size;
    S_CopyOut(slot, a.size, text);
}

const char* S_StatusText(uint32_t code) {
    switch (code) {
        case VIM_OK: return "Success";
        case VIM_POSITION_GONE: return "The position lies beyond the end of the container";
        case VIM_BAD_PARAMETER: return "A parameter is missing or not valid";
        case VIM_FILE_OPEN: return "The file could not be opened";
        case VIM_BAD_REFERENCE: return "There is no message with that reference";
        case VIM_BUFFER_TOO_SMALL: return "The buffer is too small for the data";
        case VIM_NO_MEMORY: return "Out of memory";
        case VIM_BAD_HANDLE: return "The handle is not open";
        case VIM_PASSWORD_REFUSED: return "The name or the password was refused";
        case VIM_BAD_RECIPIENT: return "The recipient is not known";
        case VIM_NOT_SUPPORTED: return "The request is not supported";
        case VIM_NO_ITEM: return "The message has no such item";
        case VIM_NAME_REQUIRED: return "A name is required";
        case VIM_STORE_FAILURE: return "The mail store could not be read or written";
        case VIM_MESSAGE_GONE: return "The message no longer exists";
        default: return "Unknown status";
    }
}

}  // namespace

extern "C" {

VimStatus VIMInitialize(void) {
    VIM_ENTER("VIMInitialize", "");
    // VIMOpenSession is the call that looks at this flag and answers VIM_BAD_HANDLE while it is
    // not set.
    st.initialized = true;
    return VIM_OK;
}

VimStatus VIMQueryCapability(uint32_t capability, uint32_t size, void* value) {
    VIM_ENTER("VIMQueryCapability", std::to_string(capability) + " " + std::to_string(size));
    // The caller chooses the width, 2 or 4 bytes, whichever capability it asks for.
    if (!value || (size != 2 && size != 4)) return VIM_BAD_PARAMETER;
    auto it = st.capabilities.find(capability);
    if (it == st.capabilities.end()) return VIM_NOT_SUPPORTED;
    if (size == 2) {
        // Two bytes carry the low 16 bits of the stored value: 100 stays 100, while 65537 would
        // read as 1.
        uint16_t v = static_cast<uint16_t>(it->second);
        // Copied bytewise, since value comes without a promise of alignment.
        std::memcpy(value, &v, 2);
    } else {
        std::memcpy(value, &it->second, 4);
    }
    return VIM_OK;
}

VimStatus VIMGetDefaultSessionInfo(uint32_t pathSize, char* pathSpec, uint32_t nameSize, char* name) {
    VIM_ENTER("VIMGetDefaultSessionInfo", std::to_string(pathSize) + " " + std::to_string(nameSize));
    // Both buffers are required, even from a caller that wants just one of the two texts.
    if (!pathSpec || !name) return VIM_BAD_PARAMETER;
    S_CopyOut(pathSpec, pathSize, S_DefaultRoot());
    S_CopyOut(name, nameSize, S_DefaultName(st));
    return VIM_OK;
}

// Picks store and user, checks the password and registers the handle. Version and charset go into
// the log and have no influence on the result.
VimStatus VIMOpenSession(const char* pathSpec, const char* name, const char* password, uint32_t version,
                         uint32_t charset, VimSession* session) {
    VIM_ENTER("VIMOpenSession", "path=" + S_Text(pathSpec) + " name=" + S_Text(name) + " version=" +
                                    std::to_string(version) + " charset=" + std::to_string(charset) +
                                    (pathSpec ? "" : " nopath") + (name ? "" : " noname"));
    if (!st.initialized) return VIM_BAD_HANDLE;
    if (!session) return VIM_BAD_PARAMETER;
    // Null and empty both select the default; the log tells them apart through the "nopath" and
    // "noname" marks.
    std::string root = pathSpec && *pathSpec ? pathSpec : S_DefaultRoot();
    std::string user = name && *name ? name : S_DefaultName(st);
    // Checked before the store is touched, so a missing name is reported as such even when the
    // store is unusable too.
    if (user.empty()) return VIM_NAME_REQUIRED;
    mailstore::Store store(root);
    if (root.empty() || !store.IsOpenable()) return VIM_STORE_FAILURE;
    mailstore::AddressEntry entry;
    // A name that does not resolve to exactly one user gets the same answer as a wrong password,
    // so the caller cannot tell the cases apart. The password is checked against the resolved id,
    // not the typed name.
    if (store.Resolve(user, entry) != mailstore::Resolution::kUnique ||
        !store.CheckPassword(entry.userId, password ? password : ""))
        return VIM_PASSWORD_REFUSED;
    auto* s = new VimSessionRec{root, entry.userId, entry.displayName};
    st.sessions.insert(s);
    *session = s;
    return VIM_OK;
}

VimStatus VIMPrepareRecipient(VimSession session, uint32_t* prepared) {
    VIM_ENTER("VIMPrepareRecipient", "");
    if (!st.sessions.count(session)) return VIM_BAD_HANDLE;
    if (!prepared) return VIM_BAD_PARAMETER;
    *prepared = 1;
    return VIM_OK;
}

VimStatus VIMCloseSession(VimSession session) {
    VIM_ENTER("VIMCloseSession", "");
    // Erasing doubles as the validity check: it reports 0 for a handle that is not in the set, so
    // the same session cannot be deleted twice.
    if (!st.sessions.erase(session)) return VIM_BAD_HANDLE;
    delete session;
    return VIM_OK;
}

VimStatus VIMTerminate(void) {
    VIM_ENTER("VIMTerminate", "");
    // Clears the flag and nothing else. Open sessions, messages and containers stay in their sets,
    // and further calls on them are still answered.
    st.initialized = false;
    return VIM_OK;
}

VimStatus VIMStatusText(VimSession session, VimStatus status, uint32_t textSize, char* text, uint32_t extendedSize,
                        char* extendedText) {
    VIM_ENTER("VIMStatusText", std::to_string(status));
    // A null session is accepted, so the text for a failed VIMOpenSession can be fetched when
    // there is no session yet.
    if (session && !st.sessions.count(session)) return VIM_BAD_HANDLE;
    if (!text || !extendedText) return VIM_BAD_PARAMETER;
    // The low half picks the text and the high half decides about the extended one. 0x00050018
    // gives code 24, the store failure text, plus the extended text; a plain 24 leaves the
    // extended text empty.
    S_CopyOut(text, textSize, S_StatusText(status & 0xFFFFu));
    S_CopyOut(extendedText, extendedSize, (status >> 16) ? "Extended status of the mail store" : "");
    return VIM_OK;
}

VimStatus VIMCreateMessage(VimSession session, const char* type, VimMessage* message) {
    VIM_ENTER("VIMCreateMessage", S_Text(type));
    if (!st.sessions.count(session)) return VIM_BAD_HANDLE;
    // "VIM_MAIL" is the one message type accepted.
    if (!message || !type || std::strcmp(type, "VIM_MAIL") != 0) return VIM_BAD_PARAMETER;
    auto* m = new VimMessageRec;
    m->session = session;
    st.messages.insert(m);
    *message = m;
    return VIM_OK;
}

VimStatus VIMSetMessageHeader(VimMessage message, uint32_t selector, uint32_t size, const void* value) {
    // Built ahead of VIM_ENTER because its parts depend on the arguments. A two-byte value is also
    // logged as a number.
    std::string what = std::to_string(selector) + " " + std::to_string(size);
    if (value && selector == VIM_SEL_SUBJECT) what += " " + std::string(static_cast<const char*>(value), size);
    if (value && size == 2) {
        uint16_t v;
        std::memcpy(&v, value, 2);
        what += " " + std::to_string(v);
    }
    VIM_ENTER("VIMSetMessageHeader", what);
    if (!st.messages.count(message) || !message->outgoing) return VIM_BAD_HANDLE;
    if (!value) return VIM_BAD_PARAMETER;
    if (selector == VIM_SEL_SUBJECT) {
        // Stops at the first zero byte or after size bytes, whichever comes first, so the subject
        // may come with or without a terminator.
        message->subject.assign(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), size));
    } else if (selector == VIM_SEL_PRIORITY || selector == VIM_SEL_RECEIPT) {
        if (size != 2) return VIM_BAD_PARAMETER;
        uint16_t v;
        std::memcpy(&v, value, 2);
        if (selector == VIM_SEL_PRIORITY) {
            // The accepted range is 0 high, 1 normal, 2 low; a refused value leaves the earlier
            // priority in place.
            if (v > 2) return VIM_BAD_PARAMETER;
            message->priority = v;
        }
    } else {
        return VIM_NOT_SUPPORTED;
    }
    return VIM_OK;
}

VimStatus VIMSetMessageRecipient(VimMessage message, uint32_t recipientClass, const VimRecipient* recipient) {
    // Length-limited because the name field may be filled to its last byte without a terminator.
    std::string name = recipient ? std::string(recipient->name, strnlen(recipient->name, sizeof recipient->name)) : "";
    VIM_ENTER("VIMSetMessageRecipient", std::to_string(recipientClass) + " " +
                                            (recipient ? std::to_string(recipient->type) + " " +
                                                             std::to_string(recipient->prepared) : "") + " " + name);
    if (!st.messages.count(message) || !message->outgoing) return VIM_BAD_HANDLE;
    if (!recipient || recipientClass != VIM_RECIPIENT_TO || recipient->type != VIM_ADDRESS_ENTITY) return VIM_BAD_PARAMETER;
    mailstore::AddressEntry entry;
    // Resolved now instead of at sending, so an unknown or ambiguous name fails at the call that
    // named it. The name field is what counts; address and extra are not read.
    if (mailstore::Store(message->session->root).Resolve(name, entry) != mailstore::Resolution::kUnique)
        return VIM_BAD_RECIPIENT;
    message->recipients.push_back(entry.userId);
    return VIM_OK;
}

VimStatus VIMSetMessageItem(VimMessage message, uint32_t itemClass, const char* itemType, uint32_t flags,
                            const char* itemName, const VimBufferDesc* buffer) {
    VIM_ENTER("VIMSetMessageItem", std::to_string(itemClass) + " " + (itemType ? itemType : "-") + " " +
                                       std::to_string(flags) + " " + S_Text(itemName) + " " +
                                       (buffer && buffer->path ? buffer->path : "") +
                                       (buffer && buffer->data ? " size=" + std::to_string(buffer->size) : ""));
    if (!st.messages.count(message) || !message->outgoing) return VIM_BAD_HANDLE;
    if (!buffer) return VIM_BAD_PARAMETER;
    if (itemClass == VIM_CLASS_NOTE) {
        // Null data with size 0 passes and sets an empty body, which is different from having no
        // body at all.
        if (!buffer->data && buffer->size) return VIM_BAD_PARAMETER;
        message->hasBody = true;
        // Takes size bytes as they are, with no search for a terminator. A second note replaces
        // the first, whereas attachments add up.
        message->body.assign(static_cast<const char*>(buffer->data), buffer->size);
        return VIM_OK;
    }
    if (itemClass == VIM_CLASS_ATTACHMENT) {
        if (!buffer->path || !itemName) return VIM_BAD_PARAMETER;
        // Reports a missing file or a folder while the caller is still composing. VIMSendMessage
        // can still answer VIM_FILE_OPEN if the file cannot be read by then.
        if (!os::FileExists(buffer->path) || os::IsDirectory(buffer->path)) return VIM_FILE_OPEN;
        message->files.emplace_back(itemName, buffer->path);
        return VIM_OK;
    }
    return VIM_NOT_SUPPORTED;
}

// Builds the stored message, delivers it to the recipients' mailboxes and, on success, frees the
// handle. After a failure the message stays open, so the caller can send it again or must close
// it.
VimStatus VIMSendMessage(VimMessage message, void* callback, uint32_t flags) {
    VIM_ENTER("VIMSendMessage", std::to_string(callback != nullptr) + " " + std::to_string(flags));
    if (!st.messages.count(message) || !message->outgoing) return VIM_BAD_HANDLE;
    if (message->recipients.empty()) return VIM_BAD_RECIPIENT;
    const VimSessionRec& s = *message->session;
    if (!st.sessions.count(message->session)) return VIM_BAD_HANDLE;
    mailstore::Message m;
    // Attachments are all read into memory before delivery starts, so an unreadable file stops the
    // sending before a mailbox is touched.
    for (const auto& [name, path] : message->files) {
        mailstore::Attachment a;
        a.fileName = name;
        if (!os::ReadWholeFile(path, a.bytes)) return VIM_FILE_OPEN;
        m.attachments.push_back(std::move(a));
    }
    m.senderName = s.displayName;   // the sender is the session's user, whatever the message says
    m.senderAddress = s.userId;
    m.recipients = message->recipients;
    m.subject = message->subject;
    m.hasBody = message->hasBody;
    m.body = message->body;
    m.priority = message->priority;
    m.dateReceived = st.clock.empty() ? mailstore::Store::Now() : st.clock;
    mailstore::Store store(s.root);
    if (!store.DeliverToAll(message->recipients, m)) return VIM_STORE_FAILURE;
    // After success the handle must not be used again; VIMCloseMessage on it answers
    // VIM_BAD_HANDLE.
    st.messages.erase(message);   // a sent message is gone
    delete message;
    return VIM_OK;
}

// Closes outgoing messages that were not sent as well as received ones.
VimStatus VIMCloseMessage(VimMessage message) {
    VIM_ENTER("VIMCloseMessage", "");
    if (!st.messages.erase(message)) return VIM_BAD_HANDLE;
    delete message;
    return VIM_OK;
}

VimStatus VIMOpenMessageContainer(VimSession session, const char* name, VimContainer* container) {
    VIM_ENTER("VIMOpenMessageContainer", name ? name : "(none)");
    if (!st.sessions.count(session)) return VIM_BAD_HANDLE;
    if (!container) return VIM_BAD_PARAMETER;
    // The container stands for the session user's mailbox whatever name was given. The mailbox
    // itself is not read until a later call needs it.
    auto* c = new VimContainerRec{session};
    st.containers.insert(c);
    *container = c;
    return VIM_OK;
}

VimStatus VIMEnumerateMessages(VimContainer container, VimPosition* position, int32_t direction,
                               uint32_t attributeCount, const VimAttributeDesc* attributes, uint32_t* count,
                               uint32_t filter, uint32_t reserved, uint32_t newOnly, uint16_t* more) {
    VIM_ENTER("VIMEnumerateMessages", (position ? std::to_string(position->word[0]) : "-") + " " +
                                          std::to_string(direction) + " " + std::to_string(attributeCount) + " " +
                                          (count ? std::to_string(*count) : "-") + " " + std::to_string(filter) + " " +
                                          std::to_string(reserved) + " " + std::to_string(newOnly));
    // The session is looked up as well, because a container can outlive it and would then hold a
    // pointer to a deleted record.
    if (!st.containers.count(container) || !st.sessions.count(container->session)) return VIM_BAD_HANDLE;
    if (!position || !count || !more || direction != 1 || (attributeCount && !attributes)) return VIM_BAD_PARAMETER;
    const VimSessionRec& s = *container->session;
    mailstore::Store store(s.root);
    std::vector<std::string> ids = store.MessageIds(s.userId);
    // A position is the reference of the last message handed out (zero: none yet), so removing
    // messages, by this session or another process, never moves the place of those still to come.
    if (position->word[1] != 0) return VIM_POSITION_GONE;
    // Finds the first id greater than the last one handed out, which needs ids in ascending order.
    // With position 7 and ids ending in 3, 7 and 12 it lands on 12, and it does so too when 7 has
    // been removed meanwhile. Position 0 becomes ten zeros and sorts before id 1.
    auto next = std::upper_bound(ids.begin(), ids.end(), S_IdOf(VimReference{position->word[0], 0}));
    uint32_t n = 0;
    // next moves on for each id looked at, but n just for messages delivered, so a skipped id
    // leaves no gap in the caller's arrays.
    for (; n < *count && next != ids.end(); ++next) {
        mailstore::Message m;
        if (!store.Read(s.userId, *next, m)) {
            // Tells the two reasons for a failed read apart: if the message's file still exists,
            // the store has a real problem and the call fails instead of silently dropping mail.
            if (os::FileExists(os::JoinPath(os::JoinPath(os::JoinPath(s.root, "mailboxes"), s.userId), *next + ".msg")))
                return VIM_STORE_FAILURE;
            continue;  // removed since the listing: it is simply no longer there
        }
        VimReference ref = S_Reference(m.id);
        VimDateTime dt = S_DateTime(m.dateReceived);
        uint16_t unread = m.unread ? 1 : 0;
        // A negative priority in the store is reported as 1, normal.
        uint16_t priority = static_cast<uint16_t>(m.priority < 0 ? 1 : m.priority);
        // Attribute arrays run in parallel: slot n of each array belongs to the same message.
        for (uint32_t a = 0; a < attributeCount; ++a) {
            const VimAttributeDesc& d = attributes[a];
            switch (d.selector) {
                case VIM_SEL_SUBJECT: S_PutText(d, n, m.subject); break;
                case VIM_SEL_SENDER: S_PutText(d, n, m.senderName); break;
                case VIM_SEL_REFERENCE: S_PutValue(d, n, &ref, sizeof ref); break;
                case VIM_SEL_UNREAD: S_PutValue(d, n, &unread, sizeof unread); break;
                case VIM_SEL_PRIORITY: S_PutValue(d, n, &priority, sizeof priority); break;
                case VIM_SEL_DATE: S_PutValue(d, n, &dt, sizeof dt); break;
                // Found out per message, so an unknown selector is not reported when there is no
                // message to deliver.
                default: return VIM_NOT_SUPPORTED;
            }
        }
        // Advances with each delivered message, so the next call resumes after it.
        position->word[0] = ref.low;
        ++n;
    }
    *count = n;
    *more = next != ids.end() ? 1 : 0;
    return VIM_OK;
}

VimStatus VIMRemoveMessage(VimContainer container, VimReference reference) {
    VIM_ENTER("VIMRemoveMessage", std::to_string(reference.low));
    if (!st.containers.count(container) || !st.sessions.count(container->session)) return VIM_BAD_HANDLE;
    const VimSessionRec& s = *container->session;
    // The store's failure is not broken down further: whatever the reason, the caller sees
    // VIM_MESSAGE_GONE. Just the low word of the reference is used.
    if (!mailstore::Store(s.root).Remove(s.userId, S_IdOf(reference))) return VIM_MESSAGE_GONE;
    return VIM_OK;
}

VimStatus VIMCloseMessageContainer(VimContainer container) {
    VIM_ENTER("VIMCloseMessageContainer", "");
    if (!st.containers.erase(container)) return VIM_BAD_HANDLE;
    delete container;
    return VIM_OK;
}

VimStatus VIMOpenMessage(VimContainer container, VimReference reference, uint32_t flags, VimMessage* message) {
    VIM_ENTER("VIMOpenMessage", std::to_string(reference.low) + " " + std::to_string(flags));
    if (!st.containers.count(container) || !st.sessions.count(container->session)) return VIM_BAD_HANDLE;
    if (!message) return VIM_BAD_PARAMETER;
    const VimSessionRec& s = *container->session;
    auto m = std::make_unique<VimMessageRec>();
    // Reads the whole message into the record, so its items stay available even if the message is
    // removed from the mailbox afterwards. On failure the unique_ptr frees the record.
    if (!mailstore::Store(s.root).Read(s.userId, S_IdOf(reference), m->stored)) return VIM_MESSAGE_GONE;
    m->session = container->session;
    m->outgoing = false;
    *message = m.get();
    // Ownership passes to the set here, and VIMCloseMessage ends it.
    st.messages.insert(m.release());
    return VIM_OK;
}

VimStatus VIMMarkMessageAsRead(VimContainer container, VimReference reference) {
    VIM_ENTER("VIMMarkMessageAsRead", std::to_string(reference.low));
    if (!st.containers.count(container) || !st.sessions.count(container->session)) return VIM_BAD_HANDLE;
    const VimSessionRec& s = *container->session;
    // Marking as read is a step of its own; VIMOpenMessage does not ask the store to change the
    // unread state.
    if (!mailstore::Store(s.root).SetUnread(s.userId, S_IdOf(reference), false)) return VIM_MESSAGE_GONE;
    return VIM_OK;
}

// Items of a received message: the body (index 0, when it has one), then the attachments.
VimStatus VIMEnumerateMessageItems(VimMessage message, VimPosition* position, int32_t direction, uint32_t* count,
                                   VimItem* items, uint32_t nameSize, const uint32_t* itemClass, uint16_t* more) {
    VIM_ENTER("VIMEnumerateMessageItems", (position ? std::to_string(position->word[0]) : "-") + " " +
                                              std::to_string(direction) + " " + std::to_string(nameSize) + " " +
                                              (itemClass ? std::to_string(*itemClass) : "-"));
    if (!st.messages.count(message) || message->outgoing) return VIM_BAD_HANDLE;
    if (!position || !count || !items || !itemClass || !more || direction != 1) return VIM_BAD_PARAMETER;
    // Lists the items of the requested class alone; a class other than note or attachment gives an
    // empty list, not an error.
    std::vector<VimItem> all;
    const mailstore::Message& m = message->stored;
    if (*itemClass == VIM_CLASS_NOTE && m.hasBody) {
        VimItem item{VIM_CLASS_NOTE, static_cast<uint32_t>(m.body.size()), 0, "Note"};
        all.push_back(item);
    } else if (*itemClass == VIM_CLASS_ATTACHMENT) {
        for (size_t i = 0; i < m.attachments.size(); ++i) {
            VimItem item{VIM_CLASS_ATTACHMENT, static_cast<uint32_t>(m.attachments[i].bytes.size()),
                         static_cast<uint32_t>(i + 1), ""};
            S_CopyOut(item.name, sizeof item.name, m.attachments[i].fileName);
            all.push_back(item);
        }
    }
    // Here the position is a plain offset into the filtered list, unlike the message reference in
    // VIMEnumerateMessages. That works because an opened message is a copy whose items do not
    // change.
    size_t start = position->word[0];
    // A start equal to the size is still valid and yields zero items; it is where a finished
    // enumeration stands. With three attachments and room for two, the calls return 2 with more
    // set, then 1 without it, then 0.
    if (start > all.size()) return VIM_POSITION_GONE;
    size_t n = std::min<size_t>(*count, all.size() - start);
    for (size_t i = 0; i < n; ++i) items[i] = all[start + i];
    *count = static_cast<uint32_t>(n);
    position->word[0] = static_cast<uint32_t>(start + n);
    *more = start + n < all.size() ? 1 : 0;
    return VIM_OK;
}

VimStatus VIMGetMessageItem(VimMessage message, const VimItem* item, const char* itemType, uint32_t flags,
                            VimBufferDesc* buffer) {
    VIM_ENTER("VIMGetMessageItem", (item ? std::to_string(item->itemClass) + " " + std::to_string(item->index) : "-") +
                                       " " + (itemType ? itemType : "-") + " " + std::to_string(flags) + " " +
                                       (buffer && buffer->path ? buffer->path : ""));
    if (!st.messages.count(message) || message->outgoing) return VIM_BAD_HANDLE;
    if (!item || !buffer) return VIM_BAD_PARAMETER;
    const mailstore::Message& m = message->stored;
    if (item->itemClass == VIM_CLASS_NOTE) {
        if (!m.hasBody) return VIM_NO_ITEM;
        if (!buffer->data) return VIM_BAD_PARAMETER;
        // The extra byte is for the terminator, which the size from VIMEnumerateMessageItems does
        // not include: a 5-byte body needs a buffer of 6.
        if (buffer->size < m.body.size() + 1) return VIM_BUFFER_TOO_SMALL;
        std::memcpy(buffer->data, m.body.data(), m.body.size());
        static_cast<char*>(buffer->data)[m.body.size()] = '\0';
        return VIM_OK;
    }
    // Attachment indexes start at 1 even when the message has no body, since 0 is reserved for the
    // note. Checking the lower bound also keeps index - 1 from wrapping below zero.
    if (item->itemClass != VIM_CLASS_ATTACHMENT || item->index < 1 || item->index > m.attachments.size())
        return VIM_NO_ITEM;
    if (!buffer->path) return VIM_BAD_PARAMETER;
    // Attachments are handed over as a file at the caller's path, not in memory, and a failed
    // write answers VIM_STORE_FAILURE.
    return os::WriteWholeFile(buffer->path, m.attachments[item->index - 1].bytes) ? VIM_OK : VIM_STORE_FAILURE;
}

void VimStandInInject(const char* call, VimStatus status, int count) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    // A count below 1 is taken as 1, the very next call. Several injections may wait for the same
    // call, and each keeps its own count.
    if (call) st.injections.push_back({call, status, count < 1 ? 1 : count});
}

void VimStandInSetCapability(uint32_t capability, uint32_t value) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    // Fills in the start values before the first change, so that setting one capability does not
    // leave it as the only one known.
    if (st.capabilities.empty()) S_ResetCapabilities(st);
    st.capabilities[capability] = value;
}

void VimStandInSetDefaultName(const char* name) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.defaultNameSet = name != nullptr;
    st.defaultName = name ? name : "";
}

void VimStandInSetClock(const char* dateReceived) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.clock = dateReceived ? dateReceived : "";
}

const char* VimStandInCallLog(void) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    // Reading switches the log on, so a first read without an earlier VimStandInReset returns
    // empty text and recording begins from there.
    st.keepLog = true;
    // Points into the live log, so the text must be copied before the next recorded call or reset
    // changes it.
    return st.callLog.c_str();
}

int VimStandInOpenHandles(void) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    return static_cast<int>(st.sessions.size() + st.messages.size() + st.containers.size());
}

// Leaves open handles and the initialized flag as they are, so VimStandInOpenHandles still counts
// what was opened before the reset.
void VimStandInReset(void) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.injections.clear();
    st.callLog.clear();
    st.keepLog = true;
    S_ResetCapabilities(st);
    st.defaultNameSet = false;
    st.defaultName.clear();
    st.clock.clear();
}

}  // extern "C"

namespace {
// Capabilities start as a fresh installation answers them.
struct CapabilityStart {
    // Runs without the lock, during static initialisation of the library.
    CapabilityStart() { S_ResetCapabilities(S_State()); }
} s_capabilityStart;
}  // namespace
