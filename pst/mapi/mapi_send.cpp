// PSTMAPI's outgoing mail: the setters, recipients and attachments of a message, checking a name
// against the address book, and sending through MAPISendMail with the workflow subject.
#include "pst/mapi/mapi_internal.h"
#include "pst/mapi/pstmapi.h"

#include "pst/common/pstreport.h"
#include "pst/common/pstsubject.h"
#include "pst/common/psttext.h"

#include <cstdlib>
#include <cstring>

using pstmapi::Mapi, pstmapi::MapiEntries, pstmapi::OutgoingDescriptor, pstmapi::PstMapiSession,
      pstmapi::PstMessageListElement, pstmapi::S_CurrentDirectory, pstmapi::S_Deref, pstmapi::S_JoinWithBackslash,
      pstmapi::kCallFreeBuffer, pstmapi::kCallResolveName, pstmapi::kCallSendMail, pstmapi::kModule,
      pstmapi::kPathMax, pstmapi::kSource;

// Puts the recipient list into the descriptor; 17 when the list is empty.
static int S_FormatRecips(PstMessageListElement& m) {
    OutgoingDescriptor& d = *m.outgoing;
    // The descriptor outlives a send, so without clearing, a message with two recipients would
    // list four the second time.
    d.recips.clear();
    for (void* item = HlLstGetFirst(m.recipients); item; item = HlLstGetNext(m.recipients)) {
        MapiRecipDesc r{};
        r.recipClass = MAPI_TO;
        // The name is borrowed from the recipient list, which must stay unchanged until
        // MAPISendMail returns.
        r.name = static_cast<char*>(item);
        d.recips.push_back(r);
    }
    d.message.recipCount = static_cast<uint32_t>(d.recips.size());
    // The address is taken only after the loop, because push_back may move the vector's storage.
    d.message.recips = d.recips.empty() ? nullptr : d.recips.data();
    return d.recips.empty() ? PST_NO_RECIPIENT : PST_SUCCESS;
}

static void S_FormatAttachments(PstMessageListElement& m) {
    OutgoingDescriptor& d = *m.outgoing;
    d.files.clear();
    for (void* item = HlLstGetFirst(m.attachments); item; item = HlLstGetNext(m.attachments)) {
        MapiFileDesc f{};
        // This value tells MAPI that the attachment has no particular place in the message text.
        f.position = 0xFFFFFFFFu;
        f.pathName = static_cast<char*>(item);
        d.files.push_back(f);
    }
    d.message.fileCount = static_cast<uint32_t>(d.files.size());
    d.message.files = d.files.empty() ? nullptr : d.files.data();
}

// Appends a copy of text to a message list: 0, or 2 when memory runs out.
static int S_AppendCopy(HlLst* list, const char* text) {
    // strdup allocates with malloc, which matches the std::free in the lists' destroy functions.
    char* copy = strdup(text);
    if (!copy) return PST_NO_MEMORY;
    // A list that could not take the text does not own it, so the copy is freed here.
    if (!HlLstAdd(list, copy)) {
        std::free(copy);
        return PST_NO_MEMORY;
    }
    return PST_SUCCESS;
}

extern "C" {

int PST_SetSubject(PstHandle* messageRef, const char* userSubject, const char* worker, const char* workerName,
                   const char* application) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !userSubject) return PST_BAD_ARGUMENT;
    pst::CopyCut(m->userSubject, userSubject, pst::kUserSubjectWidth);
    // The last three texts are optional: null keeps the value already stored, while an empty
    // string replaces it.
    if (worker) pst::CopyCut(m->worker, worker, pst::kWorkerWidth);
    if (workerName) pst::CopyCut(m->workerName, workerName, pst::kWorkerNameWidth);
    if (application) pst::CopyCut(m->application, application, pst::kApplicationWidth);
    return PST_SUCCESS;
}

int PST_SetSender(PstHandle* messageRef, const char* sender) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !sender) return PST_BAD_ARGUMENT;
    pst::CopyCut(m->sender, sender, PST_SENDER_SIZE - 1);
    return PST_SUCCESS;
}

int PST_SetPriority(PstHandle* messageRef, int priority) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m) return PST_BAD_ARGUMENT;
    // A priority out of range is pulled into range and still answered with PST_SUCCESS.
    m->priority = pst::ClampPriority(priority);
    return PST_SUCCESS;
}

int PST_SetText(PstHandle* messageRef, const char* text) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    // Only PST_CreateMessage allocates a body, so a received message is refused here.
    if (!m || !text || !m->body) return PST_BAD_ARGUMENT;
    pst::CopyCut(m->body.get(), text, PST_TEXT_SIZE - 1);
    return PST_SUCCESS;
}

int PST_SetAttachment(PstHandle* messageRef, const char* fileName) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !fileName) return PST_BAD_ARGUMENT;
    if (!m->attachments) return PST_FAILURE;
    std::string directory, path;
    // The full path is fixed now, so a later change of the current directory does not redirect the
    // attachment. Whether the file exists is not checked at this point.
    if (!S_CurrentDirectory(directory, kPathMax) || !S_JoinWithBackslash(directory, fileName, path))
        return PST_FILE_ERROR;
    return S_AppendCopy(m->attachments, path.c_str());
}

int PST_AddRecipient(PstHandle* messageRef, const char* recipient) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !recipient) return PST_BAD_ARGUMENT;
    if (!m->recipients) return PST_FAILURE;
    // The name is stored as given, without asking the address book, and a repeated name is added
    // again.
    return S_AppendCopy(m->recipients, recipient);
}

int PST_VerifyRecipient(PstHandle* sessionRef, const char* name, HlLst* list) {
    auto* session = S_Deref<PstMapiSession>(sessionRef);
    if (!session || !name || !list) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_VerifyRecipient", kModule, "Resolving a recipient");
    return pst::Guard(
        &rec,
        [&] {
            MapiEntries mapi = Mapi();
            MapiRecipDesc* recip = nullptr;
            uint32_t status = mapi.ResolveName(session->mapiSession, 0, name, 0, 0, &recip);
            // A name that is unknown or matches several entries is not an error. The call succeeds
            // and adds nothing, so callers must look at the list to learn whether the name
            // resolved.
            if (status == MAPI_E_UNKNOWN_RECIPIENT || status == MAPI_E_AMBIGUOUS_RECIPIENT) return PST_SUCCESS;
            if (status != SUCCESS_SUCCESS) S_MapiFailure(status, kCallResolveName, &rec);
            // The name is copied out before the buffer is freed. A result without a name adds an
            // empty text.
            std::string resolved = pst::TrimLeadingBlanksNewlinesTrailingBlanks(recip && recip->name ? recip->name : "");
            int result = S_AppendCopy(list, resolved.c_str());
            // The answer is already settled, so a failure to free the buffer is only logged.
            if (uint32_t freed = mapi.FreeBuffer(recip)) S_MapiWarning(freed, kCallFreeBuffer, &rec);
            return result;
        },
        [](int) { return PST_FAILURE; });
}

int PST_SendMessage(PstHandle* messageRef) {
    auto* m = S_Deref<PstMessageListElement>(messageRef);
    if (!m || !m->outgoing) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_SendMessage", kModule, "Sending a message");
    return pst::Guard(
        &rec,
        [&] {
            OutgoingDescriptor& d = *m->outgoing;
            // The subject is kept in the descriptor, not in a local, because message.subject
            // points into it during the send.
            d.subject = pst::BuildWorkflowSubject(m->priority, m->worker, m->workerName, m->application, m->userSubject);
            // The message is reset on each send, so this must come before the fields, recipients
            // and attachments are filled in.
            d.message = MapiMessage{};
            d.message.subject = d.subject.data();
            // An empty body is passed as null, meaning no message text.
            d.message.noteText = m->body && m->body[0] ? m->body.get() : nullptr;
            d.originator = MapiRecipDesc{};
            d.originator.recipClass = MAPI_ORIG;
            d.originator.name = m->sender;
            d.message.originator = &d.originator;
            // Without recipients the call ends before MAPI is reached, and the message can be
            // completed and sent again.
            if (S_FormatRecips(*m) != PST_SUCCESS) return PST_NO_RECIPIENT;
            S_FormatAttachments(*m);
            // Zero flags ask for no dialog, so the message goes out without user interaction.
            uint32_t status = Mapi().SendMail(m->mapiSession, 0, &d.message, 0, 0);
            // The record is kept whether the send works or fails; the caller can retry with it and
            // must free it.
            if (status != SUCCESS_SUCCESS) S_MapiFailure(status, kCallSendMail, &rec);
            return PST_SUCCESS;
        },
        [](int) { return PST_FAILURE; });
}

}  // extern "C"
