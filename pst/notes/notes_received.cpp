// PSTNOTES's received messages: the getters, the body read through a text file, attachments,
// deleting, marking as read in the user's unread list, and releasing list elements.
#include "pst/notes/notes_internal.h"
#include "pst/notes/pstnotes.h"

#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "pst/common/psttext.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

using namespace pstnotes;

namespace {

// Shared frame of the simple getters: it tests the message and the output pointer, and runs the
// getter only when both are there. out is taken as an untyped pointer because it is merely
// compared with null; the getter writes through its own typed copy.
template <class Getter>
int S_Get(PstHandle* ref, const void* out, Getter&& getter) {
    auto* m = S_Deref<PstNotesMessage>(ref);
    if (!m || !out) return PST_BAD_ARGUMENT;
    getter(*m);
    return PST_SUCCESS;
}

// The body file: named after "tempbody" in the current directory as the whole-file writer names
// its temporaries (this process's id and six characters of its own), made exclusively for this
// read, so readers running in one directory never share it, and locked while it is read, so one a
// kill left goes at a later start; removed on every way out. path is empty when it could not be made.
struct TempBody {
    std::string path;
    FILE* held = nullptr;
    TempBody() {
        char directory[4096];
        // Without a readable current directory the bare name is used, which is relative to that
        // same directory.
        held = os::OpenTemporaryFor(::getcwd(directory, sizeof directory) ? os::JoinPath(directory, "tempbody")
                                                                           : "tempbody",
                                    &path);
    }
    // Closes the stream before removing the file. Both steps are tested because creation may have
    // failed.
    ~TempBody() {
        if (held) std::fclose(held);
        if (!path.empty()) os::RemoveFile(path);
    }
    // A copy would close the same stream and remove the same file a second time.
    TempBody(const TempBody&) = delete;
    TempBody& operator=(const TempBody&) = delete;
};

// Takes the message out of the user's unread list in the mail file, then brings the records in
// memory into line. Both entry points for marking as read end here; inbox is null when the caller
// has none to name.
int S_MarkAsRead(PstNotesMessage& m, PstNotesInbox* inbox) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_SetMessageAsRead", kModule, "Setting read status of message");
    DbCloser db;
    if (int r = S_OpenMailFile(m.mailPath, db.db, &rec)) return r;
    char user[256] = "";
    if (int r = S_Check(NtUserName(user, sizeof user), kCallUserName, &rec)) return r;
    MemFreer unread, original;
    if (int r = S_Check(NtGetUnreadList(db.db, user, 1, &unread.handle), kCallUnreadList, &rec)) return r;
    // NtStoreUnreadList needs the list as fetched and the list as changed, so the copy must be
    // made before the update and the removal. If 5 and 9 were fetched and 9 is this message, with
    // no other change, it receives 5, 9 and 5.
    if (int r = S_Check(NtIdTableCopy(unread.handle, &original.handle), kCallUnreadList, &rec)) return r;
    if (int r = S_Check(NtUpdateUnreadList(db.db, unread.handle), kCallUnreadList, &rec)) return r;
    if (NtIdTableHas(unread.handle, m.noteId)) NtIdTableDelete(unread.handle, m.noteId);
    if (int r = S_Check(NtStoreUnreadList(db.db, user, original.handle, unread.handle), kCallUnreadList, &rec)) return r;
    // Reached only after the list has been stored, so a failed call leaves the count and the flag
    // alone. Since the flag is cleared below, marking the same message twice lowers the count
    // once.
    if (m.unread) {
        // The count of the inbox that listed the message, when it is still open.
        if (inbox) {
            --inbox->counts->unread;
        } else if (auto counts = m.inbox.lock()) {
            --counts->unread;
        }
    }
    m.unread = 0;
    return PST_SUCCESS;
}

}  // namespace

namespace pstnotes {

// The buffer needs room for 11 columns and the terminator.
int S_GetApplication(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstNotesMessage& m) { pst::CopyCut(buffer, m.application, 11); });
}

// Takes the handle itself and not its address, so the caller's copy is not cleared and must not be
// used again. A null handle is accepted.
int S_DestroyMsgListElement(PstHandle message) {
    S_DeleteMessage(static_cast<PstNotesMessage*>(message));
    return PST_SUCCESS;
}

// The form without an inbox argument; S_MarkAsRead then finds the count through the message's weak
// reference.
int S_SetMessageAsReadSlot(PstHandle* ref) {
    auto* m = S_Deref<PstNotesMessage>(ref);
    if (!m) return PST_BAD_ARGUMENT;
    return S_MarkAsRead(*m, nullptr);
}

}  // namespace pstnotes

extern "C" {

// For a listed message this is the user's part alone, since S_Match has already split off the
// fixed columns; hence the limit of 44.
int PST_GetSubject(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstNotesMessage& m) { pst::CopyCut(buffer, m.subject, 44); });
}

int PST_GetSender(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstNotesMessage& m) { pst::CopyCut(buffer, m.sender, PST_SENDER_SIZE - 1); });
}

int PST_GetWorker(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstNotesMessage& m) { pst::CopyCut(buffer, m.worker, 8); });
}

int PST_GetWorkerName(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstNotesMessage& m) { pst::CopyCut(buffer, m.workerName, 30); });
}

int PST_GetPriority(PstHandle* ref, int* priority) {
    return S_Get(ref, priority, [&](PstNotesMessage& m) { *priority = m.priority; });
}

// The value is 1 while the message is still unread and 0 once it has been read, the opposite of
// what the name may suggest.
int PST_GetReadStatus(PstHandle* ref, int* unread) {
    return S_Get(ref, unread, [&](PstNotesMessage& m) { *unread = m.unread ? 1 : 0; });
}

// A listed message has no date when its summary held no usable time item; the call then fails and
// leaves *out unchanged.
int PST_GetDateTime(PstHandle* ref, PstDateTime* out) {
    auto* m = S_Deref<PstNotesMessage>(ref);
    if (!m || !out) return PST_BAD_ARGUMENT;
    if (!m->date) return PST_FAILURE;
    *out = *m->date;
    return PST_SUCCESS;
}

// The number of $FILE items S_ReadSummary counted when the message was listed; the note is not
// opened again.
int PST_GetNumAttachments(PstHandle* ref, int* count) {
    return S_Get(ref, count, [&](PstNotesMessage& m) { *count = m.attachmentCount; });
}

// Has Notes write the body to a temporary file and reads that back into buffer, which must hold
// PST_TEXT_SIZE bytes. The buffer is emptied first, so a failure to open the mail file or the note
// leaves an empty string. A note without a body, or a temporary file that cannot be made, leaves a
// single blank along with the error.
int PST_GetText(PstHandle* ref, char* buffer) {
    auto* m = S_Deref<PstNotesMessage>(ref);
    if (!m || !buffer) return PST_BAD_ARGUMENT;
    buffer[0] = '\0';
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetText", kModule, "Reading a Notes message body");
    DbCloser db;
    if (int r = S_OpenMailFile(m->mailPath, db.db, &rec)) return r;
    NoteCloser note;
    if (int r = S_Check(NSFNoteOpen(db.db, m->noteId, 0, &note.note), kCallNoteOpen, &rec)) return r;
    if (NSFItemInfo(note.note, "Body") != 0) {
        std::strcpy(buffer, " ");
        return PST_FAILURE;
    }
    TempBody file;
    if (file.path.empty()) {
        std::strcpy(buffer, " ");
        return S_ErrorRecord(&rec, "PST_GetText", PST_FAILURE, "Making a temporary file for the message body");
    }
    // The Notes status goes to the log; the caller gets plain PST_FAILURE, unlike the calls
    // checked through S_Check.
    if (NtStatus s = NtBodyToFile(note.note, "Body", file.path.c_str(), 80, " ", 1)) {
        PST_NotesFailure(s, kCallBodyToFile, &rec);
        return PST_FAILURE;
    }
    // A second stream, opened by name after Notes has written the file; the one in TempBody merely
    // holds it.
    FILE* in = os::OpenFile(file.path, "r");
    if (!in) return PST_FAILURE;
    std::string text;
    // fgets takes up to 256 characters at a time, so a longer line arrives in pieces and is joined
    // again unchanged. The last piece may carry text past PST_TEXT_SIZE; the copy below cuts it.
    char line[257];
    while (text.size() < PST_TEXT_SIZE && std::fgets(line, sizeof line, in)) text += line;
    os::Utf8CopyTo(buffer, PST_TEXT_SIZE, text);  // a longer body ends on a whole character
    std::fclose(in);
    return PST_SUCCESS;
}

// Extracts one attachment to a file. S_FullPath places a name without a backslash in the current
// directory. Both a note without $FILE and an index that finds nothing return kNoAttachment.
int PST_GetAttachment(PstHandle* ref, const char* file, int index) {
    auto* m = S_Deref<PstNotesMessage>(ref);
    // The index is cut to 16 bits below; without the upper limit 65536 would turn into 0 and fetch
    // a different attachment.
    if (!m || !file || index < 0 || index > 0xFFFF) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetAttachment", kModule, "Getting a message attachment");
    std::string target = S_FullPath(file);
    DbCloser db;
    if (int r = S_OpenMailFile(m->mailPath, db.db, &rec)) return r;
    NoteCloser note;
    if (int r = S_Check(NSFNoteOpen(db.db, m->noteId, 0, &note.note), kCallNoteOpen, &rec)) return r;
    if (NSFItemInfo(note.note, "$FILE") != 0) return kNoAttachment;
    uint32_t attachment = 0;
    if (NtFindAttachment(note.note, static_cast<uint16_t>(index), &attachment) != 0) return kNoAttachment;
    return S_Check(NtExtractAttachment(note.note, attachment, target.c_str()), kCallExtractAttachment, &rec);
}

// Deletes the note from the mail file. The record in memory stays, and the caller must still
// release it.
int PST_DeleteMessage(PstHandle* ref) {
    auto* m = S_Deref<PstNotesMessage>(ref);
    if (!m) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_DeleteMessage", kModule, "Deleting a Notes message");
    DbCloser db;
    if (int r = S_OpenMailFile(m->mailPath, db.db, &rec)) return r;
    return S_Check(NSFNoteDelete(db.db, m->noteId, 0), kCallNoteDelete, &rec);
}

// inboxRef may be null or hold null; the message's own reference to its inbox is then used for the
// count.
int PST_SetMessageAsRead(PstHandle* ref, PstHandle* inboxRef) {
    auto* m = S_Deref<PstNotesMessage>(ref);
    if (!m) return PST_BAD_ARGUMENT;
    return S_MarkAsRead(*m, S_Deref<PstNotesInbox>(inboxRef));
}

}  // extern "C"
