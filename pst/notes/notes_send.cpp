// PSTNOTES's outgoing messages: creating, the setters, attachments and recipients, checking a
// recipient in the address book, and sending by depositing the message in the server's mail box.
#include "pst/notes/notes_internal.h"
#include "pst/notes/pstnotes.h"

#include "pst/common/psttext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace pstnotes;

namespace {

// Runs a body that may throw and turns an exception into a status, so that none leaves the extern
// "C" functions using it. The body must return int in each of its branches.
template <class Body>
int S_NoThrow(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return PST_NO_MEMORY;
    } catch (...) {
        return PST_FAILURE;
    }
}

// A field of the subject: the value cut to its columns on a whole grapheme, blanks after it.
void S_PutField(char* subject, size_t offset, const char* value, size_t width) {
    std::string cut = pst::Cut(value, width);
    std::memcpy(subject + offset, cut.data(), cut.size());
}

// Adds the recipients to the message as a send-to header and a recipients item. 0, 17 without a
// recipient, or the mapped status of a failed call.
int S_AddRecipient(NtHandle note, const std::string& recipients, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, "S_AddRecipient", kModule, "Adding recipient to Notes message");
    // Both lists are freed on each way out, whether or not they reached the note.
    MemFreer sendTo, all;
    if (NtStatus s = NtNameListAllocate(&sendTo.handle)) {
        PST_NotesFailure(s, kCallAllocateList, &rec);
        return S_ErrorRecord(&rec, "S_AddRecipient", PST_MapNotesStatus(s), "Allocating Notes send to list");
    }
    if (NtStatus s = NtNameListAllocate(&all.handle)) {
        PST_NotesFailure(s, kCallAllocateList, &rec);
        return S_ErrorRecord(&rec, "S_AddRecipient", PST_MapNotesStatus(s), "Allocating Notes recipient list");
    }
    int count = 0;
    std::string name;
    // Ends the current name. An empty one is ignored, which is what makes the two-character
    // separator work. The length includes the terminator and is capped to fit 16 bits. A name
    // counts only when both lists took it.
    auto flush = [&] {
        if (name.empty()) return;
        uint16_t length = static_cast<uint16_t>(std::min<size_t>(name.size() + 1, 0xFFFF));
        if (NtNameListAdd(sendTo.handle, name.c_str(), length) == 0 && NtNameListAdd(all.handle, name.c_str(), length) == 0)
            ++count;
        name.clear();
    };
    // Either character ends a name, so "KIM:,LEE" gives KIM at the colon, nothing at the comma,
    // and LEE from the flush after the loop. A name therefore cannot itself contain a colon or a
    // comma.
    for (char c : recipients) {
        if (c == ':' || c == ',') flush();
        else name += c;
    }
    flush();
    if (count == 0) return S_ErrorRecord(&rec, "S_AddRecipient", PST_NO_RECIPIENT, "Mail message has no recipients");
    if (NtStatus s = NtAddSendTo(note, sendTo.handle)) {
        PST_NotesFailure(s, kCallAddSendTo, &rec);
        return S_ErrorRecord(&rec, "S_AddRecipient", PST_MapNotesStatus(s), "Adding mail sent to list to message");
    }
    if (NtStatus s = NtAddRecipients(note, all.handle)) {
        PST_NotesFailure(s, kCallAddRecipients, &rec);
        return S_ErrorRecord(&rec, "S_AddRecipient", PST_MapNotesStatus(s), "Adding recipient list to message");
    }
    return 0;
}

// Steps 3 to 9 of sending: everything that goes into the new note.
int S_FillMessage(PstNotesMessage& m, NtHandle note, ElogRecord* rec) {
    if (int r = S_Check(NtAddHeaderText(note, NT_HEADER_FROM, m.sender, static_cast<uint16_t>(std::strlen(m.sender) + 1)),
                        kCallAddHeader, rec))
        return r;
    // A message that never got a recipient passes an empty text here and fails with
    // PST_NO_RECIPIENT before any body is built.
    if (int r = S_AddRecipient(note, m.recipients.value_or(""), rec)) return r;
    // Until the body has been added to the message, a failed step must still free it, which
    // MemFreer does.
    MemFreer body;
    if (int r = S_Check(NtBodyCreate(&body.handle), kCallCreateBody, rec)) return r;
    if (int r = S_Check(NtBodyAppendLine(body.handle, m.body, static_cast<uint16_t>(std::strlen(m.body))), kCallAppendBody, rec))
        return r;
    if (int r = S_Check(NtBodyAddToMessage(note, body.handle), kCallAddBody, rec)) return r;
    body.handle = 0;   // the message owns it now
    // The two vectors are meant to run in pairs. Going to the longer one's end means that an entry
    // without its partner is logged and left out while the message still goes.
    for (size_t i = 0; i < std::max(m.attachmentPaths.size(), m.attachmentNames.size()); ++i) {
        if (i >= m.attachmentPaths.size() || i >= m.attachmentNames.size()) {
            ErrorLog(16, "PSTNotes", "Could not add attachment #%d to message", static_cast<int>(i));
            continue;
        }
        if (int r = S_Check(NSFNoteAttachFile(note, "$FILE", m.attachmentPaths[i].c_str(), m.attachmentNames[i].c_str()),
                            kCallAttachFile, rec))
            return r;
    }
    // Priorities other than 0 and 2 are sent as "2", so a 5 comes back as 1 when S_ReadSummary
    // reads it.
    const char* importance = m.priority == 0 ? "1" : m.priority == 2 ? "3" : "2";
    if (int r = S_Check(NSFItemSetText(note, "Importance", importance, 1), kCallSetImportance, rec)) return r;
    // The priority takes exactly the two columns 8 and 9; values without two digits send "01".
    char digits[3] = "01";
    // The range test also keeps the text within the three bytes of digits: 2 gives "02", while -1
    // and 100 leave "01".
    if (m.priority >= 0 && m.priority <= 99) std::snprintf(digits, sizeof digits, "%02d", m.priority);
    char subject[104];
    // Works on a copy, so the message keeps its blanks and could be sent again with another
    // priority.
    std::memcpy(subject, m.subject, sizeof subject);
    // PST_SetSubject leaves the first 8 columns alone, and they start out as zeros, so marker and
    // digits must be in place before strlen. Without a call to PST_SetSubject the result is just
    // these 10 columns, which S_Match rejects as shorter than 59.
    std::memcpy(subject, "HLMAIL:*", 8);
    std::memcpy(subject + 8, digits, 2);
    subject[103] = '\0';
    size_t length = std::strlen(subject);
    // Blanks travel as asterisks, so the padding that holds the columns apart is carried by
    // visible characters: "SMITH" in its 8 columns is sent as "SMITH***". S_Match turns them back.
    for (size_t i = 0; i < length; ++i)
        if (subject[i] == ' ') subject[i] = '*';
    return S_Check(NtAddHeaderText(note, NT_HEADER_SUBJECT, subject, static_cast<uint16_t>(length)), kCallAddHeader, rec);
}

}  // namespace

namespace pstnotes {

// The common release for messages from PST_CreateMessage and from the list; null is harmless.
void S_DeleteMessage(PstNotesMessage* message) {
    delete message;
}

}  // namespace pstnotes

extern "C" {

// Starts an empty outgoing message, which the caller releases with PST_FreeMessage. A missing
// pointer is PST_BAD_ARGUMENT, a session handle that is null is PST_NO_SESSION. Path, server and
// send mode are copied, so sending does not go back to the session.
int PST_CreateMessage(PstHandle* sessionRef, PstHandle* messageRef) {
    if (!sessionRef || !messageRef) return PST_BAD_ARGUMENT;
    auto* session = static_cast<PstNotesSession*>(*sessionRef);
    if (!session) return PST_NO_SESSION;
    return S_NoThrow([&] {
        auto* m = new PstNotesMessage;
        std::memcpy(m->mailPath, session->mailPath, sizeof m->mailPath);
        m->mailServer = session->mailServer;
        m->sendMode = session->sendMode;
        *messageRef = m;
        return PST_SUCCESS;
    });
}

// Lays out the fixed columns S_Match later reads back: digits at 8, worker at 10, worker name at
// 18, application at 48 and the user's subject from 59. The first 8 are filled at sending time.
int PST_SetSubject(PstHandle* messageRef, const char* userSubject, const char* worker, const char* workerName,
                   const char* application) {
    auto* m = S_Deref<PstNotesMessage>(messageRef);
    if (!m || !userSubject) return PST_BAD_ARGUMENT;
    // Blanks columns 8 to 58, which pads the short fields and clears what an earlier call left.
    std::memset(m->subject + 8, ' ', 51);
    // A stand-by value; S_FillMessage writes the digits for the priority over it.
    std::memcpy(m->subject + 8, "01", 2);
    S_PutField(m->subject, 10, worker, 8);
    S_PutField(m->subject, 18, workerName, 30);
    S_PutField(m->subject, 48, application, 11);
    // The user subject takes at most the 44 columns left, so the subject stays within its field.
    std::string user = pst::Cut(userSubject, 44);
    // 59 and at most 44 make 103, so the terminator lands at the latest on the last of the 104
    // bytes. A subject of 5 characters ends at 64.
    std::memcpy(m->subject + 59, user.data(), user.size());
    m->subject[59 + user.size()] = '\0';
    return PST_SUCCESS;
}

int PST_SetSender(PstHandle* messageRef, const char* sender) {
    auto* m = S_Deref<PstNotesMessage>(messageRef);
    if (!m || !sender) return PST_BAD_ARGUMENT;
    pst::CopyCut(m->sender, sender, PST_SENDER_SIZE - 1);
    return PST_SUCCESS;
}

int PST_SetText(PstHandle* messageRef, const char* text) {
    auto* m = S_Deref<PstNotesMessage>(messageRef);
    if (!m || !text) return PST_BAD_ARGUMENT;
    pst::CopyCut(m->body, text, PST_TEXT_SIZE - 1);
    return PST_SUCCESS;
}

// Any number is stored; S_FillMessage deals with values outside its range.
int PST_SetPriority(PstHandle* messageRef, int priority) {
    auto* m = S_Deref<PstNotesMessage>(messageRef);
    if (!m) return PST_BAD_ARGUMENT;
    m->priority = priority;
    return PST_SUCCESS;
}

// The full path is worked out now, so a later change of the current directory does not affect it.
// The file is not looked at until the message is sent, and the name shown for it is the text
// exactly as given.
int PST_SetAttachment(PstHandle* messageRef, const char* file) {
    auto* m = S_Deref<PstNotesMessage>(messageRef);
    if (!m || !file) return PST_BAD_ARGUMENT;
    return S_NoThrow([&] {
        m->attachmentPaths.push_back(S_FullPath(file));
        m->attachmentNames.push_back(file);
        return PST_SUCCESS;
    });
}

// Collects the names in one string: "KIM" and then "LEE" become "KIM:,LEE", which S_AddRecipient
// splits again. Names are not checked here; PST_VerifyRecipient does that separately.
int PST_AddRecipient(PstHandle* messageRef, const char* recipient) {
    auto* m = S_Deref<PstNotesMessage>(messageRef);
    if (!m || !recipient) return PST_BAD_ARGUMENT;
    return S_NoThrow([&] {
        m->recipients = m->recipients ? *m->recipients + ":," + recipient : std::string(recipient);
        return PST_SUCCESS;
    });
}

// Adds to list the full names the address book finds for name. Finding nothing is still
// PST_SUCCESS if the lookup itself succeeded, so the caller has to look at the list.
int PST_VerifyRecipient(PstHandle* sessionRef, const char* name, HlLst* list) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_VerifyRecipient", kModule, "Verifying mail recipient");
    auto* session = S_Deref<PstNotesSession>(sessionRef);
    if (!session || !name || !list)
        return S_ErrorRecord(&rec, "PST_VerifyRecipient", PST_BAD_ARGUMENT, "Verifying recipient - NULL parameters");
    // Adds one text unless the list already has it. Trimming comes before the comparison, so
    // blanks around a name do not make it a second entry. The list receives a strdup copy, to be
    // released with free.
    auto add = [&](const char* text) {
        char trimmed[257];
        pst::CopyCut(trimmed, text, 256);
        S_TrimStr(trimmed);
        for (void* item = HlLstGetFirst(list); item; item = HlLstGetNext(list))
            if (std::strcmp(static_cast<char*>(item), trimmed) == 0) return PST_SUCCESS;
        char* copy = strdup(trimmed);
        if (!copy || !HlLstAdd(list, copy)) {
            std::free(copy);
            return PST_NO_MEMORY;
        }
        return PST_SUCCESS;
    };
    // A name with an @ is taken as a complete address and added without a lookup.
    if (std::strchr(name, '@')) return add(name);
    const char* items[] = {"MailAddress", "FullName"};
    MemFreer buffer;
    if (NtStatus s = NtNameLookup(session->mailServer, 0x20, "$Users", name, items, 2, &buffer.handle)) {
        PST_NotesFailure(s, kCallLookupName, &rec);
        return S_ErrorRecord(&rec, "PST_VerifyRecipient", PST_FAILURE, "Looking up recipient in address book");
    }
    const void* locked = NtLock(buffer.handle);
    int result = PST_SUCCESS;
    // Both loops also stop at the first failed add, so that its status is the one returned.
    for (const void* entry = NtNameNext(locked, nullptr); entry && result == PST_SUCCESS; entry = NtNameNext(locked, entry))
        for (const void* match = NtMatchNext(entry, nullptr); match && result == PST_SUCCESS; match = NtMatchNext(entry, match)) {
            char full[257] = "";
            if (NtMatchText(match, "FullName", 0, full, sizeof full)) result = add(full);
        }
    // entry and match are walked within the locked buffer, so it is unlocked only after the loops
    // and before MemFreer frees it.
    NtUnlock(buffer.handle);
    return result;
}

// Creates the note in the server's mail box, fills it, and deposits it with NSFNoteUpdate as the
// last step, so an earlier failure returns before that update. The record survives sending and
// must still be freed.
int PST_SendMessage(PstHandle* messageRef) {
    auto* m = S_Deref<PstNotesMessage>(messageRef);
    if (!m) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_SendMessage", kModule, "Making a Notes call");
    return S_NoThrow([&] {
        // The server and the file are joined by "!!": MAIL1 gives "MAIL1!!mail.box".
        std::string boxPath = m->mailServer + "!!mail.box";
        DbCloser box;
        if (NtStatus s = NSFDbOpen(boxPath.c_str(), &box.db)) {
            PST_NotesFailure(s, kCallOpenMailBox, &rec);
            // Cleared so that DbCloser does not close a handle from a failed open. The failure is
            // logged, and the caller gets kNoHandle instead of the mapped status.
            box.db = 0;
        }
        if (!box.db) return kNoHandle;
        // Declared after box, so the note is closed before its database.
        NoteCloser note;
        if (int r = S_Check(NtCreateMessage(box.db, &note.note), kCallCreateMessage, &rec)) return r;
        // Any failure below closes the note and the mail box on the way out.
        if (int r = S_FillMessage(*m, note.note, &rec)) return r;
        return S_Check(NSFNoteUpdate(note.note, 0), kCallNoteUpdate, &rec);
    });
}

// Clearing the caller's handle makes a second call return PST_BAD_ARGUMENT instead of freeing the
// record twice.
int PST_FreeMessage(PstHandle* messageRef) {
    auto* m = S_Deref<PstNotesMessage>(messageRef);
    if (!m) return PST_BAD_ARGUMENT;
    S_DeleteMessage(m);
    *messageRef = nullptr;
    return PST_SUCCESS;
}

}  // extern "C"
