// PSTMAPI's inbox: finding the workflow messages in delivery order, one at a time or all at
// once, counting new ones without moving the inbox position, and building received messages.
#include "pst/mapi/mapi_internal.h"
#include "pst/mapi/pstmapi.h"

#include "pst/common/pstreport.h"
#include "pst/common/pstsubject.h"
#include "pst/common/psttext.h"

#include <algorithm>
#include <cstring>
#include <new>

using pstmapi::Mapi, pstmapi::MapiEntries, pstmapi::PstMapiInbox, pstmapi::PstMapiSession,
      pstmapi::PstMessageListElement, pstmapi::S_Deref, pstmapi::S_FreeMessage, pstmapi::S_NewElement,
      pstmapi::kCallFindNext, pstmapi::kCallReadMail, pstmapi::kEnvelopeFlags, pstmapi::kFindFlags,
      pstmapi::kMessageIdMax, pstmapi::kModule, pstmapi::kSource;

namespace {

// Walks a mailbox with MAPIFindNext and turns the messages whose subject is a workflow one into
// PstMessageListElement records. The id held in the inbox record's position seeds each search: the
// retrieval calls move it, while PST_NewMail searches from a copy. S_RecogniseMessage reads one
// envelope and sorts the message into one of these three results, and its callers decide whether
// to stop or go on. A failed read leaves through S_MapiFailure, which jumps to the pst::Guard of
// the exported function, where the status becomes a PST code.
enum class Recognised { kWorkflow, kNotWorkflow, kInvalid };

// Reads the envelope of message id and, when it is a workflow message with a valid subject,
// builds the received message into out.
Recognised S_RecogniseMessage(PstMapiInbox& inbox, const char* id, PstMessageListElement*& out, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, "S_RecogniseMessage", kModule, "Reading a message envelope");
    out = nullptr;
    MapiMessage* descriptor = nullptr;
    // kEnvelopeFlags contains MAPI_PEEK, so looking at a message here does not mark it read.
    uint32_t status = Mapi().ReadMail(inbox.mapiSession, 0, id, kEnvelopeFlags, 0, &descriptor);
    // Success without a descriptor counts as a failure, because the subject is dereferenced right
    // below.
    if (status == SUCCESS_SUCCESS && !descriptor) status = MAPI_E_FAILURE;
    if (status != SUCCESS_SUCCESS) S_MapiFailure(status, kCallReadMail, &rec);
    if (!pst::IsWorkflowSubject(descriptor->subject)) {
        S_FreeMessage(descriptor, &rec);
        return Recognised::kNotWorkflow;
    }
    // The first 103 characters read with "*" as blanks, in the descriptor's own text.
    char* subject = descriptor->subject;
    // This runs after the workflow test, which sees the subject unchanged, and before the parse,
    // which sees blanks. A shorter subject ends the loop at its terminator.
    for (size_t i = 0; i < pst::kSubjectLength && subject[i]; ++i)
        if (subject[i] == '*') subject[i] = ' ';

    PstMessageListElement* element = S_NewElement(inbox.mapiSession);
    size_t idLength = std::strlen(id);
    if (element) element->messageId.reset(new (std::nothrow) char[idLength + 1]);
    // Both allocations are nothrow so that the element and MAPI's buffer can be given back before
    // the exception leaves. element->received is still null here, so releasing both frees the
    // descriptor once.
    if (!element || !element->messageId) {
        S_ReleaseElement(element, &rec);
        S_FreeMessage(descriptor, &rec);
        throw std::bad_alloc();
    }
    pst::WorkflowFields fields;
    if (pst::ParseWorkflowSubject(subject, fields) != PST_SUCCESS) {
        ErrorLog(1, "PSTMAPI", "\"%s\" is an invalid subject format; message skipped.", subject);
        S_ReleaseElement(element, &rec);
        S_FreeMessage(descriptor, &rec);
        return Recognised::kInvalid;
    }
    const char* originator = descriptor->originator && descriptor->originator->name ? descriptor->originator->name : "";
    // At most PST_SENDER_SIZE - 1 characters are read, and trimming comes after that cut, so
    // leading blanks use up part of the limit.
    std::string sender(originator, strnlen(originator, PST_SENDER_SIZE - 1));
    pst::CopyCut(element->sender, pst::TrimBlanks(sender), PST_SENDER_SIZE - 1);
    pst::CopyCut(element->worker, pst::TrimBlanks(fields.worker), pst::kWorkerWidth);
    pst::CopyCut(element->workerName, pst::TrimBlanks(fields.workerName), pst::kWorkerNameWidth);
    pst::CopyCut(element->application, fields.application, pst::kApplicationWidth);
    pst::CopyCut(element->userSubject, pst::TrimBlanks(fields.userSubject), pst::kUserSubjectWidth);
    element->priority = fields.priority;
    std::memcpy(element->messageId.get(), id, idLength + 1);
    // From here the element owns the descriptor and S_ReleaseElement returns it to MAPI, so this
    // path must not call S_FreeMessage.
    element->received = descriptor;
    element->unread = (descriptor->flags & MAPI_UNREAD) ? 1 : 0;
    // The limit is 16 characters, exactly the length of "YYYY/MM/DD HH:MM".
    pst::CopyCut(element->dateReceived, descriptor->dateReceived, sizeof element->dateReceived - 1);
    out = element;
    return Recognised::kWorkflow;
}

// Makes id the seed of the next search. An empty id puts the inbox before its first message.
void S_SetPosition(PstMapiInbox& inbox, const char* id) {
    pst::CopyCut(inbox.position.get(), id, kMessageIdMax);
}

// The next valid workflow message after the inbox position, into out (null at the end).
int S_RetrieveMessage(PstMapiInbox& inbox, PstMessageListElement*& out, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, "S_RetrieveMessage", kModule, "Finding the next workflow message");
    out = nullptr;
    char found[MAPI_LONG_MSGID_BUFFER];
    bool passedOver = false;
    for (;;) {
        found[0] = '\0';
        uint32_t status = Mapi().FindNext(inbox.mapiSession, 0, nullptr, inbox.position.get(), kFindFlags, 0, found);
        if (status != SUCCESS_SUCCESS) {
            // Running out after passing over other mail is the normal end and is not logged. With
            // two ordinary messages, the third search gives MAPI_E_NO_MESSAGES and the call
            // returns PST_SUCCESS with out null, silently; an end met on the first search is
            // logged.
            if (!(status == MAPI_E_NO_MESSAGES && passedOver)) S_MapiWarning(status, kCallFindNext, &rec);
            // An empty or exhausted inbox is not an error; any other failed search is.
            return status == MAPI_E_NO_MESSAGES ? PST_SUCCESS : PST_FAILURE;
        }
        // The position moves before the message is read, so a message that cannot be read or
        // parsed is not met again by the next call.
        S_SetPosition(inbox, found);
        switch (S_RecogniseMessage(inbox, found, out, &rec)) {
            case Recognised::kWorkflow: return PST_SUCCESS;
            // A malformed workflow subject ends this call instead of being skipped; the next call
            // goes on behind it.
            case Recognised::kInvalid: return PST_NOT_WORKFLOW;
            case Recognised::kNotWorkflow: passedOver = true; break;
        }
    }
}

// Appends every valid workflow message of the inbox to list.
int S_RetrieveAllMessages(PstMapiInbox& inbox, HlLst* list, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, "S_RetrieveAllMessages", kModule, "Listing the workflow messages");
    // The listing starts at the beginning wherever the inbox stood, and leaves the position on the
    // last message found.
    S_SetPosition(inbox, "");
    char found[MAPI_LONG_MSGID_BUFFER] = "";
    uint32_t status = Mapi().FindNext(inbox.mapiSession, 0, nullptr, inbox.position.get(), kFindFlags, 0, found);
    // Only a first search that finds nothing gives PST_NO_MESSAGE. An inbox holding just ordinary
    // mail gives PST_SUCCESS and adds nothing to the list.
    if (status != SUCCESS_SUCCESS) {
        S_MapiWarning(status, kCallFindNext, &rec);
        return status == MAPI_E_NO_MESSAGES ? PST_NO_MESSAGE : PST_FAILURE;
    }
    while (status == SUCCESS_SUCCESS) {
        S_SetPosition(inbox, found);
        PstMessageListElement* element = nullptr;
        // A successful HlLstAdd hands the element to the list. If it fails, the element is
        // released here and those added earlier stay in the list.
        if (S_RecogniseMessage(inbox, found, element, &rec) == Recognised::kWorkflow && !HlLstAdd(list, element)) {
            S_ReleaseElement(element, &rec);
            return PST_NO_MEMORY;
        }
        status = Mapi().FindNext(inbox.mapiSession, 0, nullptr, inbox.position.get(), kFindFlags, 0, found);
        // A search that fails midway is logged, but the call still returns PST_SUCCESS with the
        // messages gathered so far.
        if (status != SUCCESS_SUCCESS && status != MAPI_E_NO_MESSAGES) S_MapiWarning(status, kCallFindNext, &rec);
    }
    return PST_SUCCESS;
}

int S_Retrieve(PstHandle* inboxRef, PstHandle* messageRef, bool fromStart, const char* function) {
    auto* inbox = S_Deref<PstMapiInbox>(inboxRef);
    if (!inbox || !messageRef) return PST_BAD_ARGUMENT;
    *messageRef = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, function, kModule, "Retrieving a workflow message");
    return pst::Guard(
        &rec,
        [&] {
            if (fromStart) S_SetPosition(*inbox, "");
            PstMessageListElement* element = nullptr;
            // When nothing is found or the subject is invalid, element stays null, so callers must
            // test the handle as well as the result.
            int result = S_RetrieveMessage(*inbox, element, &rec);
            *messageRef = element;
            return result;
        },
        [](int) { return PST_FAILURE; });
}

}  // namespace

extern "C" {

int PST_OpenInbox(PstHandle* sessionRef, PstHandle* inboxRef, const char*) {
    auto* session = S_Deref<PstMapiSession>(sessionRef);
    if (!session || !inboxRef) return PST_BAD_ARGUMENT;
    auto* inbox = new (std::nothrow) PstMapiInbox;
    // The trailing parentheses zero the buffer, so a new inbox starts before its first message and
    // PST_GetNextMessage then acts like PST_GetFirstMessage.
    if (inbox) inbox->position.reset(new (std::nothrow) char[MAPI_LONG_MSGID_BUFFER]());
    if (!inbox || !inbox->position) {
        delete inbox;
        return PST_NO_MEMORY;
    }
    inbox->mapiSession = session->mapiSession;
    *inboxRef = inbox;
    return PST_SUCCESS;
}

int PST_GetFirstMessage(PstHandle* inboxRef, PstHandle* messageRef) {
    return S_Retrieve(inboxRef, messageRef, true, "PST_GetFirstMessage");
}

int PST_GetNextMessage(PstHandle* inboxRef, PstHandle* messageRef) {
    return S_Retrieve(inboxRef, messageRef, false, "PST_GetNextMessage");
}

// The caller supplies an existing list; it is appended to, not replaced.
int PST_GetHLMessages(PstHandle* inboxRef, HlLst** list) {
    auto* inbox = S_Deref<PstMapiInbox>(inboxRef);
    if (!inbox || !list || !*list) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetHLMessages", kModule, "Retrieving the workflow messages");
    return pst::Guard(&rec, [&] { return S_RetrieveAllMessages(*inbox, *list, &rec); }, [](int) { return PST_FAILURE; });
}

int PST_NewMail(PstHandle* sessionRef, PstHandle* inboxRef, const char*, int* newMail, int* count) {
    if (newMail) *newMail = 0;
    if (count) *count = 0;
    auto* inbox = S_Deref<PstMapiInbox>(inboxRef);
    if (!S_Deref<PstMapiSession>(sessionRef) || !inbox || !newMail || !count) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_NewMail", kModule, "Counting new workflow messages");
    int found = 0;
    int result = pst::Guard(
        &rec,
        [&] {
            MapiEntries mapi = Mapi();
            char position[MAPI_LONG_MSGID_BUFFER];
            // Searching from a copy keeps the inbox position, so PST_GetNextMessage still
            // continues where it was.
            pst::CopyCut(position, inbox->position.get(), kMessageIdMax);
            char next[MAPI_LONG_MSGID_BUFFER];
            for (;;) {
                next[0] = '\0';
                uint32_t status = mapi.FindNext(inbox->mapiSession, 0, nullptr, position, kFindFlags, 0, next);
                // Every failed search ends the count with PST_SUCCESS, whether the inbox is
                // exhausted or the call went wrong; the log tells which.
                if (status != SUCCESS_SUCCESS) {
                    S_MapiWarning(status, kCallFindNext, &rec);
                    return PST_SUCCESS;
                }
                std::memcpy(position, next, sizeof position);
                MapiMessage* descriptor = nullptr;
                status = mapi.ReadMail(inbox->mapiSession, 0, position, kEnvelopeFlags, 0, &descriptor);
                if (status == SUCCESS_SUCCESS && !descriptor) status = MAPI_E_FAILURE;
                if (status != SUCCESS_SUCCESS) S_MapiFailure(status, kCallReadMail, &rec);
                // Messages behind the position count whether read or unread. The subject is not
                // parsed, so a malformed one that retrieval answers with PST_NOT_WORKFLOW counts
                // too.
                if (pst::IsWorkflowSubject(descriptor->subject)) ++found;
                S_FreeMessage(descriptor, &rec);
            }
        },
        [](int status) {
            switch (status) {
                case MAPI_E_INSUFFICIENT_MEMORY: return PST_NO_MEMORY;
                case MAPI_E_INVALID_MESSAGE: return PST_BAD_ARGUMENT;
                default: return PST_FAILURE;
            }
        });
    // The outputs stay 0 when a read fails, even if some messages were already counted.
    if (result == PST_SUCCESS && found > 0) {
        *newMail = 1;
        *count = found;
    }
    return result;
}

int PST_CloseInbox(PstHandle* inboxRef) {
    auto* inbox = S_Deref<PstMapiInbox>(inboxRef);
    if (!inbox) return PST_BAD_ARGUMENT;
    // Only the inbox record goes. Messages taken from it carry their own session handle and are
    // freed separately.
    delete inbox;
    *inboxRef = nullptr;
    return PST_SUCCESS;
}

}  // extern "C"
