// PSTMAPI's received messages: the fields parsed from the subject, the body and attachments read
// from MAPI on demand, the date, and marking and deleting a message.
#include "pst/mapi/mapi_internal.h"
#include "pst/mapi/pstmapi.h"

#include "platform/os/os.h"
#include "pst/common/pstreport.h"
#include "pst/common/pstsubject.h"
#include "pst/common/psttext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using pstmapi::Mapi, pstmapi::PstMessageListElement, pstmapi::S_CurrentDirectory, pstmapi::S_Deref,
      pstmapi::S_FreeMessage, pstmapi::S_JoinWithBackslash, pstmapi::kAttachmentFlags, pstmapi::kBodyFlags,
      pstmapi::kCallDeleteMail, pstmapi::kCallReadMail, pstmapi::kMarkReadFlags, pstmapi::kModule, pstmapi::kPathMax,
      pstmapi::kSource;

namespace {

// Reads the message again with the given flags; a failure raises to rec's catch point.
MapiMessage* S_ReadAgain(const PstMessageListElement& m, uint32_t flags, ElogRecord* rec) {
    MapiMessage* descriptor = nullptr;
    uint32_t status = Mapi().ReadMail(m.mapiSession, 0, m.messageId.get(), flags, 0, &descriptor);
    // Callers use the descriptor without a null test, so an empty success is raised as a failure
    // too.
    if (status == SUCCESS_SUCCESS && !descriptor) status = MAPI_E_FAILURE;
    if (status != SUCCESS_SUCCESS) S_MapiFailure(status, kCallReadMail, rec);
    return descriptor;
}

// Deletes the temporary files MAPI wrote for the attachments of a read.
void S_RemoveTemporaryFiles(const MapiMessage& full) {
    // The paths live in MAPI's buffer, so this must run before the descriptor is freed. Entries
    // without a path are passed over.
    for (uint32_t i = 0; full.files && i < full.fileCount; ++i)
        if (full.files[i].pathName) os::RemoveFile(full.files[i].pathName);
}

// Copies attachment index of a full read to the destination below the current directory.
int S_CopyAttachment(const MapiMessage& full, const char* destination, int index) {
    // The index is checked again because this is a fresh read, whose count need not match the
    // envelope that PST_GetAttachment tested.
    if (!full.files || static_cast<uint32_t>(index) >= full.fileCount) return PST_FAILURE;
    const MapiFileDesc& file = full.files[index];
    // OLE objects are refused, as are entries lacking a path or a file name.
    if ((file.flags & (MAPI_OLE | MAPI_OLE_STATIC)) || !file.pathName || !file.fileName) return PST_FILE_ERROR;
    // A path of 268 characters is still accepted; one of 269 is refused.
    if (std::strlen(file.pathName) > kPathMax) return PST_FILE_ERROR;
    std::string directory, target, bytes;
    // The destination is joined to the current directory, so "C:\work" and "a.txt" give
    // "C:\work\a.txt". A result that is too long fails instead of being cut.
    if (!S_CurrentDirectory(directory, kPathMax) || !S_JoinWithBackslash(directory, destination, target))
        return PST_FILE_ERROR;
    // The source is read completely before the target is written, so a failed read leaves an
    // existing target as it was.
    if (!os::ReadWholeFile(file.pathName, bytes) || !os::WriteWholeFile(target, bytes)) return PST_FILE_ERROR;
    return PST_SUCCESS;
}

}  // namespace

extern "C" {

int PST_GetSubject(PstHandle* messageRef, char* buffer) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !buffer) return PST_BAD_ARGUMENT;
    pst::CopyCut(buffer, m->userSubject, pst::kUserSubjectWidth);
    return PST_SUCCESS;
}

int PST_GetSender(PstHandle* messageRef, char* buffer) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !buffer) return PST_BAD_ARGUMENT;
    std::string sender = pst::TrimLeadingBlanksNewlinesTrailingBlanks(m->sender);
    // A sender that is empty or all blanks is reported as "workflow"; the record itself keeps its
    // value.
    if (pst::TrimBlanks(sender).empty()) sender = "workflow";
    pst::CopyCut(buffer, sender, PST_SENDER_SIZE - 1);
    return PST_SUCCESS;
}

int PST_GetWorker(PstHandle* messageRef, char* buffer) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !buffer) return PST_BAD_ARGUMENT;
    pst::CopyCut(buffer, m->worker, pst::kWorkerWidth);
    return PST_SUCCESS;
}

int PST_GetWorkerName(PstHandle* messageRef, char* buffer) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !buffer) return PST_BAD_ARGUMENT;
    pst::CopyCut(buffer, m->workerName, pst::kWorkerNameWidth);
    return PST_SUCCESS;
}

int PST_GetApplication(PstHandle* messageRef, char* buffer) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !buffer) return PST_BAD_ARGUMENT;
    pst::CopyCut(buffer, m->application, pst::kApplicationWidth);
    return PST_SUCCESS;
}

// The value is clamped on the way out because S_RecogniseMessage stores the parsed priority as it
// came, whereas PST_SetPriority clamps before storing.
int PST_GetPriority(PstHandle* messageRef, int* priority) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !priority) return PST_BAD_ARGUMENT;
    *priority = pst::ClampPriority(m->priority);
    return PST_SUCCESS;
}

int PST_GetReadStatus(PstHandle* messageRef, int* unread) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    // The result is 1 for unread and 0 for read. A message that was never received keeps the
    // initial 1.
    if (!m || !unread) return PST_BAD_ARGUMENT;
    *unread = m->unread ? 1 : 0;
    return PST_SUCCESS;
}

int PST_GetDateTime(PstHandle* messageRef, PstDateTime* dateTime) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !dateTime) return PST_BAD_ARGUMENT;
    // "YYYY/MM/DD HH:MM" split at "/", ":" and blanks into five numbers.
    int parts[5];
    int n = 0;
    const char* p = m->dateReceived;
    // "2024/03/09 14:05" gives 2024, 3, 9, 14 and 5. Base 10 matters in strtol, since a leading
    // zero as in "09" must not select octal.
    while (*p && n < 5) {
        if (std::strchr("/: ", *p)) {
            ++p;
            continue;
        }
        char* end = nullptr;
        long value = std::strtol(p, &end, 10);
        // Text that is no number stops the scan; without this the pointer would never advance.
        if (end == p) break;
        parts[n++] = static_cast<int>(value);
        p = end;
    }
    // The test comes before the first store, so dateTime is untouched when the date is missing or
    // incomplete, as in an outgoing message.
    if (n < 5) return PST_NO_DATE;
    dateTime->year = parts[0];
    dateTime->month = parts[1];
    dateTime->day = parts[2];
    // The parsed hour is on the 24-hour clock and is split here into a twelve-hour value and its
    // half of the day.
    pst::ToTwelveHourClock(parts[3], dateTime->hour, dateTime->half);
    dateTime->minute = parts[4];
    // MAPI's date text stops at the minute.
    dateTime->second = 0;
    return PST_SUCCESS;
}

int PST_GetText(PstHandle* messageRef, char* buffer) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !buffer) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetText", kModule, "Reading the message text");
    return pst::Guard(
        &rec,
        [&] {
            // The body is fetched anew on each call, since the stored descriptor came from an
            // envelope-only read. MAPI_PEEK in kBodyFlags leaves the message unread.
            MapiMessage* full = S_ReadAgain(*m, kBodyFlags, &rec);
            std::string text = full->noteText ? std::string(full->noteText, strnlen(full->noteText, PST_TEXT_SIZE - 1))
                                              : std::string(" ");
            // Each "\r\n" becomes " \n". The length does not change, so the limit applied above
            // still holds.
            std::replace(text.begin(), text.end(), '\r', ' ');
            pst::CopyCut(buffer, pst::TrimLeadingBlanksNewlinesTrailingBlanks(text), PST_TEXT_SIZE - 1);
            S_FreeMessage(full, &rec);
            return PST_SUCCESS;
        },
        [](int) { return PST_FAILURE; });
}

int PST_GetNumAttachments(PstHandle* messageRef, int* count) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !count) return PST_BAD_ARGUMENT;
    // A received descriptor takes precedence, then the outgoing one; a record with neither reports
    // 0.
    const MapiMessage* descriptor = m->received ? m->received : m->outgoing ? &m->outgoing->message : nullptr;
    *count = descriptor ? static_cast<int>(descriptor->fileCount) : 0;
    return PST_SUCCESS;
}

int PST_GetAttachment(PstHandle* messageRef, const char* destination, int index) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    // Indexes start at 0, so with two attachments 0 and 1 pass. The negative test must come before
    // the cast, and outgoing messages are refused.
    if (!m || !destination || !m->received || index < 0 || static_cast<uint32_t>(index) >= m->received->fileCount)
        return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetAttachment", kModule, "Copying an attachment");
    return pst::Guard(
        &rec,
        [&] {
            // kAttachmentFlags leaves out MAPI_SUPPRESS_ATTACH, so this read makes MAPI write the
            // attachments to temporary files.
            MapiMessage* full = S_ReadAgain(*m, kAttachmentFlags, &rec);
            int result = S_CopyAttachment(*full, destination, index);
            // The temporary copies go on every path, the copy failed or not.
            S_RemoveTemporaryFiles(*full);
            S_FreeMessage(full, &rec);
            return result;
        },
        [](int) { return PST_FAILURE; });
}

int PST_DeleteMessage(PstHandle* messageRef) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_DeleteMessage", kModule, "Deleting a message");
    return pst::Guard(
        &rec,
        [&] {
            // This removes the message from the mailbox only. The record and its handle stay, and
            // the caller still has to free them.
            uint32_t status = Mapi().DeleteMail(m->mapiSession, 0, m->messageId.get(), 0, 0);
            if (status != SUCCESS_SUCCESS) S_MapiFailure(status, kCallDeleteMail, &rec);
            return PST_SUCCESS;
        },
        [](int status) {
            // A stale message id and a dead session both count as a bad argument, because both
            // values come from the caller's handle.
            switch (status) {
                case MAPI_E_INSUFFICIENT_MEMORY: return PST_NO_MEMORY;
                case MAPI_E_INVALID_MESSAGE:
                case MAPI_E_INVALID_SESSION: return PST_BAD_ARGUMENT;
                default: return PST_FAILURE;
            }
        });
}

int PST_SetMessageAsRead(PstHandle* messageRef) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_SetMessageAsRead", kModule, "Marking a message read");
    return pst::Guard(
        &rec,
        [&] {
            // kMarkReadFlags has no MAPI_PEEK, so the read itself marks the message. The envelope
            // is not needed and goes straight back.
            S_FreeMessage(S_ReadAgain(*m, kMarkReadFlags, &rec), &rec);
            // A failed read jumps past this line, so the record stays unread when the mailbox was
            // not changed.
            m->unread = 0;
            return PST_SUCCESS;
        },
        [](int) { return PST_FAILURE; });
}

}  // extern "C"
