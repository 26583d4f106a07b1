// PSTNOTES's inbox: opening the Inbox folder, finding workflow messages with a formula search
// over the whole mail file, the user's unread list, counting new workflow mail, and closing.
#include "pst/notes/notes_internal.h"
#include "pst/notes/pstnotes.h"

#include "pst/common/psttext.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace pstnotes;

namespace {

// Selects notes whose subject starts with the workflow marker, except those that have a PostedDate
// but no DeliveredDate. A note with neither date still passes, because the second half of the
// bracket is then false. The marker must stay the same as the one S_FillMessage writes and
// PST_NewMail compares.
inline constexpr char kFormula[] = "@Begins(Subject;\"HLMAIL:*\") & !(DeliveredDate=\"\" & PostedDate!=\"\")";

// Travels through the search as its untyped parameter. It borrows the inbox and the list, and
// outOfMemory carries the reason for a stopped search back to S_GetHLMessages.
struct SearchContext {
    PstNotesInbox* inbox;
    HlLst* list;
    bool outOfMemory = false;
};

// Builds the value byte by byte, low byte first, so p needs no alignment: 0x34, 0x12 gives 0x1234.
uint16_t S_Read16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before its shift; a top byte of 0x80 or more shifted by 24 as
// an int would reach the sign bit.
uint32_t S_Read32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool S_IsDateItem(const std::string& name) {
    for (const char* n : {"Subject", "From", "Importance", "DeliveredDate", "PostedDate", "ComposedDate", "$FILE"})
        if (name == n) return true;
    return false;
}

// Reads the summary buffer into the message: subject, sender, priority, date and attachments.
// The buffer is read within its length whatever its counts claim.
std::string S_ReadSummary(PstNotesMessage& m, const unsigned char* summary, uint32_t length) {
    // The buffer holds a 16-bit item count, then a pair of 16-bit lengths (name, value) per item,
    // then the names and values packed in the same order. With 2 items the table takes bytes 2 to
    // 9 and the data starts at 10. The subject is returned raw because S_Match still has to take
    // it apart; the other fields go straight into m.
    std::string subject;
    if (!summary || length < 2) return subject;
    uint16_t count = S_Read16(summary);
    size_t table = 2, data = 2 + size_t{count} * 4;
    // The whole length table must fit before any entry of it is read.
    if (data > length) return subject;
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t nameLength = S_Read16(summary + table + i * 4);
        uint16_t valueLength = S_Read16(summary + table + i * 4 + 2);
        // An item running past the end stops the loop, and what was read before it is kept.
        if (data + nameLength + valueLength > length) break;
        std::string name(reinterpret_cast<const char*>(summary + data), nameLength);
        const unsigned char* value = summary + data + nameLength;
        // Moved on before the tests below, so an item skipped by continue does not put the next
        // one out of step.
        data += nameLength + valueLength;
        if (valueLength < 2) continue;
        uint16_t type = S_Read16(value);
        std::string text(reinterpret_cast<const char*>(value + 2), valueLength - 2);
        if (type == NT_TYPE_TIME && S_IsDateItem(name)) {
            // Two bytes of type and eight of time are needed.
            if (valueLength < 10) continue;
            NtTimeDate t{S_Read32(value + 2), S_Read32(value + 6)};
            NtLocalTime local{};
            if (NtTimeToLocal(&t, &local) != 0) continue;
            // The hour and the half of the day start as 0 and are filled in by the next call from
            // the 24-hour value.
            PstDateTime d{local.year, local.month, local.day, 0, local.minute, local.second, 0};
            pst::ToTwelveHourClock(local.hour, d.hour, d.half);
            // A later time item replaces an earlier one, so the last usable one in the buffer sets
            // the date.
            m.date = d;
        } else if (name == "$FILE") {
            ++m.attachmentCount;
        } else if (type == NT_TYPE_TEXT && name == "Subject") {
            subject = text;
        } else if (type == NT_TYPE_TEXT && name == "From") {
            pst::CopyCut(m.sender, text, PST_SENDER_SIZE - 1);
        } else if (type == NT_TYPE_TEXT && name == "Importance") {
            // The reverse of the mapping in S_FillMessage: "1" is 0, "3" is 2, and other text is
            // 1, which is also what S_Match sets beforehand for a note without the item.
            m.priority = text == "1" ? 0 : text == "3" ? 2 : 1;
        }
    }
    return subject;
}

// The match procedure of the search: one received message per matching note.
NtStatus S_Match(void* param, const NtSearchMatch* match, const unsigned char* summary, uint32_t length) {
    auto* context = static_cast<SearchContext*>(param);
    if (!match || !(match->flags & 1)) return 0;
    auto* m = new (std::nothrow) PstNotesMessage;
    if (!m) {
        context->outOfMemory = true;
        return NT_NO_MEMORY;
    }
    // The path is copied so that the message can open the mail file by itself, even after the
    // inbox is closed.
    std::memcpy(m->mailPath, context->inbox->mailPath, sizeof m->mailPath);
    m->noteId = match->noteId;
    // A weak reference: the message does not keep the counts alive, and it can tell when the inbox
    // has gone.
    m->inbox = context->inbox->counts;
    if (NtIdTableHas(context->inbox->unreadCopy, match->noteId)) {
        m->unread = 1;
        ++context->inbox->counts->unread;
    }
    m->attachmentCount = 0;
    m->priority = 1;
    std::string subject = S_ReadSummary(*m, summary, length);
    // The fields are found by column, so tabs must go before anything is counted; one left inside
    // would shift the fields after it.
    subject.erase(std::remove(subject.begin(), subject.end(), '\t'), subject.end());
    // S_FillMessage sends blanks as asterisks; this turns them back within the 103 columns. An
    // asterisk the user typed there becomes a blank as well.
    std::replace(subject.begin(), subject.begin() + std::min<size_t>(subject.size(), 103), '*', ' ');
    // The fixed part is 8 columns of marker, 2 of digits, 8 of worker, 30 of worker name and 11 of
    // application: 59 in all. A shorter subject would make the substr calls below read missing
    // fields or throw, so the note is logged and passed over while the search continues.
    if (subject.size() < 59) {
        ErrorLog(1, "PSTNOTES", "'%s' is an invalid subject format; message ignored", subject.c_str());
        S_DeleteMessage(m);
        return 0;
    }
    pst::CopyCut(m->worker, subject.substr(10, 8), 8);
    pst::CopyCut(m->workerName, subject.substr(18, 30), 30);
    pst::CopyCut(m->application, subject.substr(48, 11), 11);
    // With exactly 59 columns there is no user subject, so a placeholder is stored. Otherwise up
    // to 44 columns are kept, the room left of 103.
    pst::CopyCut(m->subject, subject.size() == 59 ? std::string("<No subject>") : subject.substr(59), 44);
    S_TrimStr(m->sender);
    S_TrimStr(m->worker);
    S_TrimStr(m->workerName);
    S_TrimStr(m->subject);
    // Once added, the message belongs to the list and is later released through
    // S_DestroyMsgListElement; if the add fails it must be freed here.
    if (!HlLstAdd(context->list, m)) {
        S_DeleteMessage(m);
        context->outOfMemory = true;
        return NT_NO_MEMORY;
    }
    return 0;
}

}  // namespace

namespace pstnotes {

// Appends the workflow messages of the mail file to *list, which the caller must have created. The
// unread list is fetched and stored first because S_Match looks up each note in it. The stored
// copy also serves PST_NewMail as the point of comparison.
int S_GetHLMessages(PstHandle* inboxRef, HlLst** list) {
    auto* inbox = S_Deref<PstNotesInbox>(inboxRef);
    if (!inbox || !list || !*list) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetHLMessages", kModule, "Retrieving Notes inbox");
    NtRefreshCollection(inbox->collection);
    char user[256] = "";
    if (int r = S_Check(NtUserName(user, sizeof user), kCallUserName, &rec)) return r;
    // DbCloser and MemFreer release on each early return below, in reverse order of declaration,
    // so the unread list is freed before the database closes.
    DbCloser db;
    if (int r = S_OpenMailFile(inbox->mailPath, db.db, &rec)) return r;
    MemFreer unread;
    if (int r = S_Check(NtGetUnreadList(db.db, user, 1, &unread.handle), kCallUnreadList, &rec)) return r;
    if (int r = S_Check(NtUpdateUnreadList(db.db, unread.handle), kCallUnreadList, &rec)) return r;
    if (inbox->unreadCopy) NtIdTableDestroy(inbox->unreadCopy);
    // Zeroed at once, so that a failure before the new copy exists leaves no destroyed handle for
    // PST_CloseInbox or the next retrieval to destroy again.
    inbox->unreadCopy = 0;
    inbox->counts->unread = 0;
    if (NtStatus s = NtIdTableCopy(unread.handle, &inbox->unreadCopy)) {
        inbox->unreadCopy = 0;
        return S_Check(s, kCallDestroyTable, &rec);
    }
    MemFreer formula;
    if (int r = S_Check(NSFFormulaCompile(kFormula, static_cast<uint16_t>(std::strlen(kFormula)), &formula.handle),
                        kCallFormulaCompile, &rec))
        return r;
    SearchContext context{inbox, *list};
    NtStatus s = NSFSearch(db.db, formula.handle, nullptr, 2, 1, nullptr, S_Match, &context);
    // Tested before the search's own status, so that memory running out in S_Match is reported as
    // PST_NO_MEMORY whatever the search returned.
    if (context.outOfMemory) return PST_NO_MEMORY;
    return S_Check(s, kCallSearch, &rec);
}

}  // namespace pstnotes

extern "C" {

// Opens the Inbox folder's collection and gives the caller a new inbox. unreadCopy stays 0 until
// S_GetHLMessages runs, so PST_NewMail refuses an inbox that has not been listed yet.
int PST_OpenInbox(PstHandle* sessionRef, PstHandle* inboxRef, const char*) {
    auto* inbox = new (std::nothrow) PstNotesInbox;
    if (!inbox) return PST_NO_MEMORY;
    auto* session = S_Deref<PstNotesSession>(sessionRef);
    if (!session || !inboxRef) {
        delete inbox;
        return PST_BAD_ARGUMENT;
    }
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_OpenInbox", kModule, "Opening Notes inbox");
    DbCloser db;
    // The steps share r: the first failure skips the rest and reaches the one clean-up below.
    int r = S_OpenMailFile(session->mailPath, db.db, &rec);
    NtNoteId folder = 0;
    if (!r) r = S_Check(NtFindFolder(db.db, "$Inbox", &folder), kCallFindInbox, &rec);
    if (!r) r = S_Check(NtOpenCollection(db.db, folder, &inbox->collection), kCallOpenCollection, &rec);
    if (r) {
        delete inbox;
        return r;
    }
    std::memcpy(inbox->mailPath, session->mailPath, sizeof inbox->mailPath);
    inbox->position = 1;
    *inboxRef = inbox;
    return PST_SUCCESS;
}

int PST_GetFirstMessage(PstHandle*, PstHandle*) {
    return PST_FAILURE;
}

int PST_GetNextMessage(PstHandle*, PstHandle*) {
    return PST_FAILURE;
}

// Counts workflow messages that are unread now but were not in the unread list at the last
// retrieval. With 10 and 14 in the copy and 10, 14 and 22 unread now, only 22 is opened, and it
// counts if its subject has the marker. The copy is left as it was, so a repeated call reports the
// same messages until the inbox is listed again.
int PST_NewMail(PstHandle*, PstHandle* inboxRef, const char*, int* newMail, int* count) {
    auto* inbox = S_Deref<PstNotesInbox>(inboxRef);
    if (!inbox || !inbox->unreadCopy || !newMail || !count) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_NewMail", kModule, "Checking for new mail");
    DbCloser db;
    if (int r = S_OpenMailFile(inbox->mailPath, db.db, &rec)) return r;
    char user[256] = "";
    if (int r = S_Check(NtUserName(user, sizeof user), kCallUserName, &rec)) return r;
    MemFreer unread;
    if (int r = S_Check(NtGetUnreadList(db.db, user, 0, &unread.handle), kCallUnreadList, &rec)) return r;
    if (int r = S_Check(NtUpdateUnreadList(db.db, unread.handle), kCallUnreadList, &rec)) return r;
    *newMail = 0;
    *count = 0;
    NtNoteId id = 0;
    // The last argument is 1 to start the scan and 0 to go on from id.
    for (int more = NtIdTableNext(unread.handle, &id, 1); more; more = NtIdTableNext(unread.handle, &id, 0)) {
        if (NtIdTableHas(inbox->unreadCopy, id)) continue;
        // Declared inside the loop so that each note is closed before the next one is opened.
        NoteCloser note;
        if (int r = S_Check(NSFNoteOpen(db.db, id, 0, &note.note), kCallNoteOpen, &rec)) return r;
        char subject[104] = "";
        NSFItemGetText(note.note, "Subject", subject, sizeof subject);
        if (std::strncmp(subject, "HLMAIL:*", 8) == 0) {
            *newMail = 1;
            ++*count;
        }
    }
    return PST_SUCCESS;
}

// Releases the Notes handles first and the record last; a failed call returns before the delete,
// leaving the inbox and the caller's handle in place.
int PST_CloseInbox(PstHandle* inboxRef) {
    auto* inbox = S_Deref<PstNotesInbox>(inboxRef);
    if (!inbox) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_CloseInbox", kModule, "Closing Notes inbox");
    if (int r = S_Check(NtCloseCollection(inbox->collection), kCallCloseCollection, &rec)) return r;
    inbox->collection = 0;
    if (inbox->unreadCopy) {
        if (int r = S_Check(NtIdTableDestroy(inbox->unreadCopy), kCallDestroyTable, &rec)) return r;
        inbox->unreadCopy = 0;
    }
    // This also drops the inbox's hold on its counts, so messages still in the caller's hands find
    // their weak reference expired and leave the count alone.
    delete inbox;
    *inboxRef = nullptr;
    return PST_SUCCESS;
}

}  // extern "C"
