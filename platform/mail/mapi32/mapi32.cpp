// The Simple MAPI stand-in (libmapi32.so, loaded as "MAPI32.DLL"): logon against the mail store's
// credentials, sending into the recipients' mailboxes, finding, reading, marking and deleting
// messages of the logged-on user, name resolution from the address book, and buffers that the
// caller gives back with MAPIFreeBuffer. Every entry point can be made to fail on demand.
#include "platform/mail/mapi32/simplemapi.h"

#include "platform/mail/store/mailstore.h"
#include "platform/os/os.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// MAPILogon stores one of these under a fresh handle, and later calls look it up to learn which
// store and mailbox they work on. The root is copied at logon, so a change of HL_MAPI_STORE
// reaches only sessions opened afterwards.
struct Session {
    std::string root;
    std::string userId;
    std::string displayName;
    // The mailbox's ids as the walk of MAPIFindNext began it (with no seed): each step goes on from
    // here, and only a walk that reaches its end lists the folder again for what came meanwhile.
    mutable std::vector<std::string> listing;
};

// A block handed to the caller; freeing it frees everything it points to.
struct Buffer {
    // State owns blocks through Buffer pointers, so the destructor must be virtual for the vectors
    // of the derived types to be released too.
    virtual ~Buffer() = default;
    std::deque<std::string> texts;  // a deque keeps the addresses of earlier texts stable
    // Copies the text and returns a writable C string that lives as long as the block. A short
    // std::string may hold its characters inside the object itself, so the element must not move
    // once its address has been given out.
    char* Keep(const std::string& text) { return texts.emplace_back(text).data(); }
};

// The message points at the originator, the vectors and the kept texts of its own block, so a
// filled block must stay where it is; MAPIReadMail therefore creates it on the heap and passes
// only the pointer on.
struct MessageBuffer : Buffer {
    MapiMessage message{};
    MapiRecipDesc originator{};
    std::vector<MapiRecipDesc> recips;
    std::vector<MapiFileDesc> files;
};

struct RecipBuffer : Buffer {
    MapiRecipDesc recip{};
};

struct Injection {
    std::string entry;
    MapiStatus status;
    // Matching calls still to come, counting the one that is answered with the status.
    int remaining;
};

// Everything the entry points share, guarded by the one lock. The S_ helpers that take a State
// expect the caller to hold it already; the mutex is not recursive, so an entry point that called
// another would lock it twice.
struct State {
    std::mutex lock;
    std::map<LHANDLE, Session> sessions;
    // Handles start at 1 and count upwards, so 0 is not given out for a session and a logged-off
    // handle does not come back to life for a later logon.
    LHANDLE nextHandle = 1;
    // Keyed by the address the caller received, so MAPIFreeBuffer can tell a block of ours from a
    // foreign or already freed pointer without dereferencing it.
    std::map<const void*, std::unique_ptr<Buffer>> buffers;
    std::vector<Injection> injections;
    std::string callLog;
    bool keepLog = false;   // the call log is kept once a test resets the stand-in or reads the log
    std::string logonDirectory;
    std::string clock;
    unsigned long long tempCounter = 0;
};

State& S_State() {
    static State state;
    return state;
}

// Adds one line such as "MAPIReadMail 0x80 0000000001". Only the entry name and flags go through
// the fixed array; the caller's text is appended separately, so its length is not limited by the
// 64 bytes.
void S_Record(State& st, const char* entry, uint32_t flags, const char* what) {
    if (!st.keepLog) return;
    char line[64];
    std::snprintf(line, sizeof line, "%s 0x%X ", entry, static_cast<unsigned>(flags));
    st.callLog += line;
    st.callLog += what ? what : "";
    st.callLog += '\n';
}

// The status an injection makes this call answer, or SUCCESS_SUCCESS when none is due.
MapiStatus S_Injected(State& st, const char* entry) {
    for (auto it = st.injections.begin(); it != st.injections.end(); ++it) {
        if (it->entry != entry) continue;
        // Every waiting injection for this entry counts the call down until one falls due; those
        // behind it in the list are not counted for that call. With counts 2 and 1 queued, the
        // first call fires the second injection and the next call fires the first. With 1 and 1,
        // they fire on successive calls in the order queued.
        if (--it->remaining > 0) continue;
        MapiStatus status = it->status;
        st.injections.erase(it);
        return status;
    }
    return SUCCESS_SUCCESS;
}

// The pointer is good only while the lock is held, since a logoff on another thread may erase the
// session.
const Session* S_Session(State& st, LHANDLE handle) {
    auto it = st.sessions.find(handle);
    return it == st.sessions.end() ? nullptr : &it->second;
}

// Accepts both separators, so "/tmp/a/report.txt" and "C:\a\report.txt" both give "report.txt". A
// path ending in a separator gives an empty name.
std::string S_BaseName(const std::string& path) {
    size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string S_TempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// Writes one attachment to a fresh file below the temporary folder; empty on failure.
std::string S_WriteTempFile(State& st, const mailstore::Attachment& a) {
    // The stored name comes from the message, so one that does not pass as a plain file name is
    // replaced here; the caller still sees the original in fileName.
    std::string name = os::IsSafeName(a.fileName, 200) ? a.fileName : "attachment";
    for (int tries = 0; tries < 100; ++tries) {
        // The process id separates processes sharing the folder, and the counter separates files
        // within one process, even when attachments have the same name.
        std::string path = os::JoinPath(S_TempRoot(), "hlmapi" + std::to_string(::getpid()) + "-" +
                                                          std::to_string(++st.tempCounter) + "-" + name);
        // An earlier process with the same id may have left files behind, so taken names are
        // skipped, for at most 100 tries. A failed write is not retried.
        if (os::FileExists(path)) continue;
        return os::WriteWholeFile(path, a.bytes) ? path : std::string();
    }
    return {};
}

// Turns a stored message into the caller's record, with all text copied into b. Envelope-only
// leaves noteText null but still lists recipients and attachment names. On failure b is incomplete
// and must be dropped, and the temporary files written so far have been removed.
MapiStatus S_FillMessage(State& st, MessageBuffer& b, const mailstore::Message& m, uint32_t flags) {
    MapiMessage& out = b.message;
    out.subject = b.Keep(m.subject);
    if (!(flags & MAPI_ENVELOPE_ONLY) && m.hasBody) out.noteText = b.Keep(m.body);
    if (!m.dateReceived.empty()) out.dateReceived = b.Keep(m.dateReceived);
    // This is the state before the read, since MAPIReadMail clears the mark in the store only
    // after filling the record.
    out.flags = m.unread ? uint32_t{MAPI_UNREAD} : uint32_t{0};
    b.originator.recipClass = MAPI_ORIG;
    b.originator.name = b.Keep(m.senderName);
    b.originator.address = b.Keep(m.senderAddress);
    out.originator = &b.originator;
    for (const auto& r : m.recipients) {
        MapiRecipDesc d{};
        // The store keeps a plain list of user ids without their class, so a recipient addressed
        // as CC or BCC comes back as MAPI_TO, with the id as both name and address.
        d.recipClass = MAPI_TO;
        d.name = b.Keep(r);
        d.address = b.Keep(r);
        b.recips.push_back(d);
    }
    bool writeFiles = !(flags & (MAPI_ENVELOPE_ONLY | MAPI_SUPPRESS_ATTACH));
    for (const auto& a : m.attachments) {
        MapiFileDesc d{};
        d.position = 0xFFFFFFFFu;
        d.fileName = b.Keep(a.fileName);
        if (writeFiles) {
            std::string path = S_WriteTempFile(st, a);
            if (path.empty()) {
                // The caller gets no record on failure and so could not find these files; they are
                // removed while their paths are still known.
                for (const auto& f : b.files)
                    if (f.pathName) os::RemoveFile(f.pathName);
                return MAPI_E_ATTACHMENT_WRITE_FAILURE;
            }
            d.pathName = b.Keep(path);
        }
        b.files.push_back(d);
    }
    out.recipCount = static_cast<uint32_t>(b.recips.size());
    // The array addresses are taken only after the last push_back, because a growing vector may
    // move its elements.
    out.recips = b.recips.empty() ? nullptr : b.recips.data();
    out.fileCount = static_cast<uint32_t>(b.files.size());
    out.files = b.files.empty() ? nullptr : b.files.data();
    return SUCCESS_SUCCESS;
}

// Checks and resolves the recipients of an outgoing message into user ids.
MapiStatus S_ResolveRecipients(const mailstore::Store& store, const MapiMessage& m, std::vector<std::string>& ids) {
    if (m.recipCount == 0 || !m.recips) return MAPI_E_INVALID_RECIPS;
    for (uint32_t i = 0; i < m.recipCount; ++i) {
        const MapiRecipDesc& r = m.recips[i];
        // Classes 1 to 3 pass; MAPI_ORIG (0) is refused, as the originator is not a recipient.
        if (r.recipClass < MAPI_TO || r.recipClass > MAPI_BCC) return MAPI_E_BAD_RECIPTYPE;
        // The address wins over the name when it is not empty. Either may hold a user id or a
        // display name, since Resolve compares both.
        const char* name = r.address && *r.address ? r.address : r.name;
        if (!name) return MAPI_E_INVALID_RECIPS;
        mailstore::AddressEntry e;
        switch (store.Resolve(name, e)) {
            case mailstore::Resolution::kUnknown: return MAPI_E_UNKNOWN_RECIPIENT;
            case mailstore::Resolution::kAmbiguous: return MAPI_E_AMBIGUOUS_RECIPIENT;
            case mailstore::Resolution::kUnique: break;
        }
        bool seen = false;
        // Two entries naming the same user, for example once by id and once by display name, yield
        // one id, in the order first met.
        for (const auto& id : ids) seen = seen || id == e.userId;
        if (!seen) ids.push_back(e.userId);
    }
    return SUCCESS_SUCCESS;
}

// Loads the files completely into memory before anything is delivered, so a missing or unreadable
// file stops the whole message instead of leaving some recipients with a partial one.
MapiStatus S_ReadAttachments(const MapiMessage& m, std::vector<mailstore::Attachment>& out) {
    if (m.fileCount > 0 && !m.files) return MAPI_E_ATTACHMENT_NOT_FOUND;
    for (uint32_t i = 0; i < m.fileCount; ++i) {
        const MapiFileDesc& f = m.files[i];
        if (!f.pathName || !*f.pathName || !os::FileExists(f.pathName) || os::IsDirectory(f.pathName))
            return MAPI_E_ATTACHMENT_NOT_FOUND;
        mailstore::Attachment a;
        // A name given by the caller is what the recipient sees; otherwise the last part of the
        // path serves.
        a.fileName = f.fileName && *f.fileName ? f.fileName : S_BaseName(f.pathName);
        if (!os::ReadWholeFile(f.pathName, a.bytes)) return MAPI_E_ATTACHMENT_OPEN_FAILURE;
        out.push_back(std::move(a));
    }
    return SUCCESS_SUCCESS;
}

}  // namespace

extern "C" {

MapiStatus MAPILogon(LHANDLE, const char* profileName, const char* password, uint32_t flags, uint32_t,
                     LHANDLE* session) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPILogon", flags, profileName);
    // The directory change comes before the injection check, so a logon made to fail still moves
    // the process. If the change itself fails, the call returns without counting down an
    // injection.
    if (!st.logonDirectory.empty() && ::chdir(st.logonDirectory.c_str()) != 0) return MAPI_E_FAILURE;
    if (MapiStatus injected = S_Injected(st, "MAPILogon")) return injected;
    if (!session) return MAPI_E_FAILURE;
    const char* root = std::getenv("HL_MAPI_STORE");
    if (!root || !*root) return MAPI_E_FAILURE;
    mailstore::Store store(root);
    if (!store.IsOpenable()) return MAPI_E_FAILURE;
    mailstore::AddressEntry user;
    // The profile name may be a user id or a display name but must match exactly one user. Unknown
    // user, ambiguous name and wrong password all give the same status, and a null password is
    // checked as an empty one.
    if (!profileName || store.Resolve(profileName, user) != mailstore::Resolution::kUnique ||
        !store.CheckPassword(user.userId, password ? password : ""))
        return MAPI_E_LOGIN_FAILURE;
    LHANDLE handle = st.nextHandle++;
    st.sessions[handle] = Session{root, user.userId, user.displayName, {}};
    *session = handle;
    return SUCCESS_SUCCESS;
}

MapiStatus MAPILogoff(LHANDLE session, LHANDLE, uint32_t flags, uint32_t) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPILogoff", flags, nullptr);
    if (MapiStatus injected = S_Injected(st, "MAPILogoff")) return injected;
    // Buffers are not tied to a session, so those read before the logoff stay valid and must still
    // be given back.
    return st.sessions.erase(session) ? SUCCESS_SUCCESS : MAPI_E_INVALID_SESSION;
}

// Recipients and attachments are checked in full before the store is touched, so an error in
// either delivers nothing.
MapiStatus MAPISendMail(LHANDLE session, LHANDLE, MapiMessage* message, uint32_t flags, uint32_t) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPISendMail", flags, message && message->subject ? message->subject : nullptr);
    if (MapiStatus injected = S_Injected(st, "MAPISendMail")) return injected;
    const Session* s = S_Session(st, session);
    if (!s) return MAPI_E_INVALID_SESSION;
    if (!message) return MAPI_E_FAILURE;
    mailstore::Store store(s->root);
    std::vector<std::string> ids;
    if (MapiStatus status = S_ResolveRecipients(store, *message, ids)) return status;
    mailstore::Message m;
    if (MapiStatus status = S_ReadAttachments(*message, m.attachments)) return status;
    // The originator is the logged-on user, whatever the message claims.
    m.senderName = s->displayName;
    // The store also sends its report about a partly failed delivery to this address, so it has to
    // be a user id, which names a mailbox.
    m.senderAddress = s->userId;
    m.recipients = ids;
    m.subject = message->subject ? message->subject : "";
    // Keeps a null text apart from an empty one, so that reading the message gives null or ""
    // accordingly.
    m.hasBody = message->noteText != nullptr;
    m.body = m.hasBody ? message->noteText : "";
    m.dateReceived = st.clock.empty() ? mailstore::Store::Now() : st.clock;
    // A failure status does not prove that nobody got the message: DeliverToAll returns false as
    // soon as one mailbox fails, even when others were written.
    return store.DeliverToAll(ids, m) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

MapiStatus MAPISendDocuments(LHANDLE, const char*, const char*, const char*, uint32_t) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPISendDocuments", 0, nullptr);
    return MAPI_E_NOT_SUPPORTED;
}

// Without a seed the walk starts at the oldest message; with one it returns the next higher id.
// The flags are recorded but do not filter the result.
MapiStatus MAPIFindNext(LHANDLE session, LHANDLE, const char* messageType, const char* seedId, uint32_t flags,
                        uint32_t, char* foundId) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPIFindNext", flags, seedId);
    if (MapiStatus injected = S_Injected(st, "MAPIFindNext")) return injected;
    const Session* s = S_Session(st, session);
    if (!s) return MAPI_E_INVALID_SESSION;
    if (!foundId) return MAPI_E_FAILURE;
    if (messageType && *messageType) return MAPI_E_NO_MESSAGES;  // the store holds only ordinary mail
    std::string seed = seedId ? seedId : "";
    mailstore::Store store(s->root);
    // At most two passes: the first uses the kept listing, the second a fresh one. If the listing
    // holds 1 and 2 and the seed is 2, the first pass finds nothing, the folder is listed again,
    // and a message 3 delivered meanwhile is returned.
    for (bool listed = false;; listed = true) {
        if (seed.empty() || listed || s->listing.empty()) s->listing = store.MessageIds(s->userId);
        // The search needs sorted ids, which the zero-padded listing provides. It looks for the
        // first id above the seed, so the walk goes on even when the caller has deleted the seed
        // message.
        auto next = seed.empty() ? s->listing.begin() : std::upper_bound(s->listing.begin(), s->listing.end(), seed);
        while (next != s->listing.end() && !store.Has(s->userId, *next)) ++next;   // deleted since
        if (next != s->listing.end()) {
            // The caller's buffer must have room for MAPI_LONG_MSGID_BUFFER characters, as its
            // real size is not passed in.
            std::snprintf(foundId, MAPI_LONG_MSGID_BUFFER, "%s", next->c_str());
            return SUCCESS_SUCCESS;
        }
        if (seed.empty() || listed) break;
    }
    // An empty listing makes the next seeded call list the folder again rather than trust ids from
    // a finished walk.
    s->listing.clear();
    s->listing.shrink_to_fit();
    return MAPI_E_NO_MESSAGES;
}

MapiStatus MAPIReadMail(LHANDLE session, LHANDLE, const char* messageId, uint32_t flags, uint32_t,
                        MapiMessage** message) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPIReadMail", flags, messageId);
    if (MapiStatus injected = S_Injected(st, "MAPIReadMail")) return injected;
    const Session* s = S_Session(st, session);
    if (!s) return MAPI_E_INVALID_SESSION;
    if (!message) return MAPI_E_FAILURE;
    mailstore::Store store(s->root);
    mailstore::Message m;
    if (!messageId || !store.Read(s->userId, messageId, m)) return MAPI_E_INVALID_MESSAGE;
    auto buffer = std::make_unique<MessageBuffer>();
    if (MapiStatus status = S_FillMessage(st, *buffer, m, flags)) return status;
    // Marking as read comes last, so a message whose attachments could not be written stays
    // unread. Without MAPI_PEEK even an envelope-only read clears the mark.
    if (!(flags & MAPI_PEEK) && m.unread && !store.SetUnread(s->userId, m.id, false)) {
        for (const auto& f : buffer->files)
            if (f.pathName) os::RemoveFile(f.pathName);
        return MAPI_E_FAILURE;
    }
    *message = &buffer->message;
    // From here State owns the block until MAPIFreeBuffer or a reset. Freeing it releases memory
    // only; the temporary attachment files remain on disk.
    st.buffers[&buffer->message] = std::move(buffer);
    return SUCCESS_SUCCESS;
}

MapiStatus MAPISaveMail(LHANDLE, LHANDLE, MapiMessage*, uint32_t flags, uint32_t, char*) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPISaveMail", flags, nullptr);
    return MAPI_E_NOT_SUPPORTED;
}

MapiStatus MAPIDeleteMail(LHANDLE session, LHANDLE, const char* messageId, uint32_t flags, uint32_t) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPIDeleteMail", flags, messageId);
    if (MapiStatus injected = S_Injected(st, "MAPIDeleteMail")) return injected;
    const Session* s = S_Session(st, session);
    if (!s) return MAPI_E_INVALID_SESSION;
    // A null id, an unknown message and a failed removal are all reported as an invalid message.
    if (!messageId || !mailstore::Store(s->root).Remove(s->userId, messageId)) return MAPI_E_INVALID_MESSAGE;
    return SUCCESS_SUCCESS;
}

MapiStatus MAPIFreeBuffer(void* buffer) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPIFreeBuffer", 0, nullptr);
    if (MapiStatus injected = S_Injected(st, "MAPIFreeBuffer")) return injected;
    if (!buffer) return SUCCESS_SUCCESS;
    // Expects exactly the pointer that was handed out, not one found inside the record. A second
    // free of the same block finds no entry and returns a failure.
    return st.buffers.erase(buffer) ? SUCCESS_SUCCESS : MAPI_E_FAILURE;
}

MapiStatus MAPIAddress(LHANDLE, LHANDLE, const char*, uint32_t, const char*, uint32_t, MapiRecipDesc*, uint32_t flags,
                       uint32_t, uint32_t*, MapiRecipDesc**) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPIAddress", flags, nullptr);
    return MAPI_E_NOT_SUPPORTED;
}

MapiStatus MAPIDetails(LHANDLE, LHANDLE, MapiRecipDesc*, uint32_t flags, uint32_t) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPIDetails", flags, nullptr);
    return MAPI_E_NOT_SUPPORTED;
}

#ifndef MAPI32_LEAVE_OUT_RESOLVENAME
MapiStatus MAPIResolveName(LHANDLE session, LHANDLE, const char* name, uint32_t flags, uint32_t,
                           MapiRecipDesc** recip) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    S_Record(st, "MAPIResolveName", flags, name);
    if (MapiStatus injected = S_Injected(st, "MAPIResolveName")) return injected;
    const Session* s = S_Session(st, session);
    if (!s) return MAPI_E_INVALID_SESSION;
    if (!name || !recip) return MAPI_E_FAILURE;
    mailstore::AddressEntry e;
    switch (mailstore::Store(s->root).Resolve(name, e)) {
        case mailstore::Resolution::kUnknown: return MAPI_E_UNKNOWN_RECIPIENT;
        case mailstore::Resolution::kAmbiguous: return MAPI_E_AMBIGUOUS_RECIPIENT;
        case mailstore::Resolution::kUnique: break;
    }
    auto buffer = std::make_unique<RecipBuffer>();
    buffer->recip.recipClass = MAPI_TO;
    // A user without a display name is shown by id, so the name is not left blank.
    buffer->recip.name = buffer->Keep(e.displayName.empty() ? e.userId : e.displayName);
    buffer->recip.address = buffer->Keep(e.userId);
    *recip = &buffer->recip;
    st.buffers[&buffer->recip] = std::move(buffer);
    return SUCCESS_SUCCESS;
}
#endif

void MapiStandInInject(const char* entry, MapiStatus status, int count) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    // Counts below 1 are raised to 1, meaning the very next call; a null entry name is ignored.
    if (entry) st.injections.push_back({entry, status, count < 1 ? 1 : count});
}

void MapiStandInSetLogonDirectory(const char* dir) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.logonDirectory = dir ? dir : "";
}

void MapiStandInSetClock(const char* dateReceived) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.clock = dateReceived ? dateReceived : "";
}

const char* MapiStandInCallLog(void) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    // Logging starts with this call if no reset came before, so the first answer may be empty. The
    // returned text belongs to State and can change or move with the next recorded call or reset.
    st.keepLog = true;
    return st.callLog.c_str();
}

int MapiStandInOutstandingBuffers(void) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    return static_cast<int>(st.buffers.size());
}

// Sessions, the handle counter and the temporary file counter survive, so handles obtained earlier
// keep working. Pointers to buffers not given back become invalid.
void MapiStandInReset(void) {
    State& st = S_State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.injections.clear();
    st.callLog.clear();
    st.keepLog = true;
    st.logonDirectory.clear();
    st.clock.clear();
    st.buffers.clear();
}

}  // extern "C"
