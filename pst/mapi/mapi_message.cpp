// PSTMAPI's message record: creating one for sending, and releasing either kind of message.
#include "pst/mapi/mapi_internal.h"
#include "pst/mapi/pstmapi.h"

#include <cstdlib>
#include <new>

using pstmapi::OutgoingDescriptor, pstmapi::PstMapiSession, pstmapi::PstMessageListElement, pstmapi::S_Deref,
      pstmapi::S_NewElement, pstmapi::kModule, pstmapi::kSource;

// Creates and frees the record shared by outgoing and received messages. S_NewElement builds the
// common part with its two lists, and PST_CreateMessage adds the body and descriptor that only an
// outgoing message has. Both exported release functions end in S_ReleaseElement, where the lists
// free their texts through these callbacks and a received descriptor goes back to MAPI.
static void S_DestroyRecipLstData(void* item) {
    std::free(item);
}

static void S_DestroyAttchLstData(void* item) {
    std::free(item);
}

namespace pstmapi {

PstMessageListElement* S_NewElement(LHANDLE mapiSession) {
    auto* element = new (std::nothrow) PstMessageListElement;
    if (!element) return nullptr;
    element->mapiSession = mapiSession;
    element->recipients = HlLstCreate();
    element->attachments = HlLstCreate();
    if (!element->recipients || !element->attachments) {
        // No log record is needed: received is still null, so the release has no MAPI call to warn
        // about.
        S_ReleaseElement(element, nullptr);
        return nullptr;
    }
    HlLstSetDestroyFunc(element->recipients, S_DestroyRecipLstData);
    HlLstSetDestroyFunc(element->attachments, S_DestroyAttchLstData);
    return element;
}

void S_FreeMessage(MapiMessage* descriptor, ElogRecord* caller) {
    if (uint32_t status = Mapi().FreeBuffer(descriptor)) S_MapiWarning(status, kCallFreeBuffer, caller);
}

void S_ReleaseElement(PstMessageListElement* element, ElogRecord* caller) {
    if (!element) return;
    // An outgoing descriptor may still point at these texts, but it only borrows them and its own
    // destruction does not touch them.
    HlLstDestroy(element->recipients);
    HlLstDestroy(element->attachments);
    if (element->received) {
        uint32_t status = Mapi().FreeBuffer(element->received);
        if (status != SUCCESS_SUCCESS) S_MapiWarning(status, kCallFreeBuffer, caller);
    }
    delete element;
}

}  // namespace pstmapi

extern "C" {

int PST_CreateMessage(PstHandle* sessionRef, PstHandle* messageRef) {
    if (!sessionRef || !messageRef) return PST_BAD_ARGUMENT;
    auto* session = static_cast<PstMapiSession*>(*sessionRef);
    if (!session) return PST_NO_SESSION;
    PstMessageListElement* element = S_NewElement(session->mapiSession);
    if (!element) return PST_NO_MEMORY;
    // The buffer is zeroed, so a message without PST_SetText has an empty body.
    element->body.reset(new (std::nothrow) char[PST_TEXT_SIZE]());
    element->outgoing.reset(new (std::nothrow) OutgoingDescriptor);
    if (!element->body || !element->outgoing) {
        S_ReleaseElement(element, nullptr);
        return PST_NO_MEMORY;
    }
    *messageRef = element;
    return PST_SUCCESS;
}

int PST_FreeMessage(PstHandle* messageRef) {
    auto* element = S_Deref<PstMessageListElement>(messageRef);
    // Freeing clears the caller's handle, so a second call with the same reference ends here.
    if (!element) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_FreeMessage", kModule, "Freeing a message");
    S_ReleaseElement(element, &rec);
    *messageRef = nullptr;
    return PST_SUCCESS;
}

int PST_DestroyMsgListElement(PstHandle message) {
    // The handle comes by value and cannot be cleared for the caller, who must drop it afterwards.
    if (!message) return PST_SUCCESS;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_DestroyMsgListElement", kModule, "Freeing a received message");
    S_ReleaseElement(static_cast<PstMessageListElement*>(message), &rec);
    return PST_SUCCESS;
}

}  // extern "C"
