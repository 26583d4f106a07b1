// PSTVIM's outgoing messages: creating a VIM message, the setters, recipients and attachments,
// sending with the workflow subject, and releasing a message.
#include "pst/vim/pstvim.h"
#include "pst/vim/vim_internal.h"

#include "pst/common/pstreport.h"
#include "pst/common/pstsubject.h"
#include "pst/common/psttext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <cstdlib>

using namespace pstvim;

namespace {

// Runs a setter that only copies texts: running out of memory gives 2.
template <class Body>
int S_Copying(Body&& body) noexcept {
    // These setters are called through C functions, so no exception may leave here. They make no
    // VIM call and therefore need neither an error record nor a catch point.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return PST_NO_MEMORY;
    } catch (...) {
        return PST_FAILURE;
    }
}

// Overwrites exactly as many characters as the cut value has and leaves the blanks behind it, so
// later fields keep their columns. The text must already reach the offset, otherwise replace
// throws.
void S_Put(std::string& out, size_t offset, const char* value, size_t width) {
    std::string v = pst::Cut(value, width);
    out.replace(offset, v.size(), v);
}

// Closes the VIM message (when there is one), frees the record and clears the caller's variable.
void S_Release(PstHandle* ref, PstVimMessage* message, ElogRecord* rec) {
    if (message->vimMessage) {
        VimStatus status = VIMCloseMessage(message->vimMessage);
        // Cleared before the warning is written. S_VimWarning always returns, so the record is
        // freed even when the close fails.
        message->vimMessage = nullptr;
        if (StandardCode(status) != 0) S_VimWarning(message->session, status, kCallCloseMessage, rec);
    }
    S_DeleteRecord(message);
    *ref = nullptr;
}

}  // namespace

extern "C" {

int PST_CreateMessage(PstHandle* sessionRef, PstHandle* messageRef) {
    if (!sessionRef || !messageRef) return PST_BAD_ARGUMENT;
    auto session = static_cast<VimSession>(*sessionRef);
    if (!session) return PST_NO_SESSION;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_CreateMessage", kModule, "Creating a VIM message");
    // Declared outside the guarded body so that the failure branch can see how far the creation
    // got.
    PstVimMessage* message = nullptr;
    return pst::Guard(
        &rec,
        [&] {
            message = new PstVimMessage;
            VimStatus status = VIMCreateMessage(session, "VIM_MAIL", &message->vimMessage);
            if (StandardCode(status) != 0) S_VimFailure(session, status, kCallCreateMessage, &rec);
            // The later calls on this message take their session from the record for their error
            // reports. The caller's variable is set last, so it stays unchanged when the creation
            // fails.
            message->session = session;
            *messageRef = message;
            return PST_SUCCESS;
        },
        [&](int code) {
            // Undoes what was done: an open VIM message is closed first, then the record is
            // deleted. The status of this close is ignored, as the first failure is the one to
            // report.
            if (message && message->vimMessage) VIMCloseMessage(message->vimMessage);
            delete message;
            return MapStatus(code, {{8, 2}, {10, 1}});
        });
}

int PST_SetSubject(PstHandle* messageRef, const char* userSubject, const char* worker, const char* workerName,
                   const char* application) {
    auto* message = S_Deref<PstVimMessage>(messageRef);
    if (!message || !userSubject) return PST_BAD_ARGUMENT;
    return S_Copying([&] {
        // Starts as blanks so that short fields stay padded: worker at 0, worker name at 8,
        // application at 38 and the user subject at 49. Anyone moving an offset must keep each
        // field's width within the gap to the next one.
        std::string text(kSetSubjectLength, ' ');
        S_Put(text, 0, worker, pst::kWorkerWidth);
        S_Put(text, 8, workerName, pst::kWorkerNameWidth);
        S_Put(text, 38, application, pst::kApplicationWidth);
        std::string user = pst::Cut(userSubject, pst::kUserSubjectWidth);
        text.replace(49, user.size(), user);
        // Drops the padding after the user subject: "Invoice" has 7 characters, so the text ends
        // at length 56. The blanks between the earlier fields remain.
        text.resize(49 + user.size());
        // Assigned last, so a failed allocation above leaves the previous subject in place. VIM
        // gets it only in PST_SendMessage.
        message->subject = std::move(text);
        return PST_SUCCESS;
    });
}

int PST_SetPriority(PstHandle* messageRef, int priority) {
    auto* message = S_Deref<PstVimMessage>(messageRef);
    if (!message) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_SetPriority", kModule, "Setting the VIM priority");
    return pst::Guard(
        &rec,
        [&] {
            // The record keeps the PST value, because PST_SendMessage writes it as digits into the
            // subject, while the header gets VIM's reversed value. Priority 2 thus goes out as
            // header value 0 and as "02" in the subject. It is stored before the VIM call and
            // stays changed if that call fails.
            message->priority = static_cast<uint16_t>(pst::ClampPriority(priority));
            uint16_t vimPriority = message->priority == 0 ? 2 : message->priority == 2 ? 0 : 1;
            VimStatus status = VIMSetMessageHeader(message->vimMessage, VIM_SEL_PRIORITY, 2, &vimPriority);
            if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallSetHeader, &rec);
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{8, 2}, {10, 9}, {16, 12}}); });
}

int PST_SetText(PstHandle* messageRef, const char* text) {
    auto* message = S_Deref<PstVimMessage>(messageRef);
    if (!message || !text) return PST_BAD_ARGUMENT;
    return S_Copying([&] {
        // Held in the record until the send; a second call replaces the text, and anything beyond
        // PST_TEXT_SIZE - 1 characters is cut off.
        message->body = pst::Cut(text, PST_TEXT_SIZE - 1);
        return PST_SUCCESS;
    });
}

int PST_SetSender(PstHandle* messageRef, const char* sender) {
    auto* message = S_Deref<PstVimMessage>(messageRef);
    if (!message || !sender) return PST_BAD_ARGUMENT;
    return S_Copying([&] {
        message->sender = pst::Cut(sender, PST_SENDER_SIZE - 1);
        return PST_SUCCESS;
    });
}

int PST_SetAttachment(PstHandle* messageRef, const char* fileName) {
    auto* message = S_Deref<PstVimMessage>(messageRef);
    if (!message || !fileName) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_SetAttachment", kModule, "Attaching a file to a VIM message");
    return pst::Guard(
        &rec,
        [&] {
            // A bare name is resolved against the directory current at this moment: "a.txt" in
            // C:\WORK gives C:\WORK\a.txt. VIM gets that path as the source and the name as the
            // caller wrote it as the item's name. Unlike the text, the attachment goes to VIM at
            // once, not at the send.
            std::string path = S_FilePath(fileName);
            VimBufferDesc file{0, nullptr, 0, path.c_str()};
            VimStatus status =
                VIMSetMessageItem(message->vimMessage, VIM_CLASS_ATTACHMENT, nullptr, kAttachmentFlags, fileName, &file);
            if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallSetItem, &rec);
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{4, 15}, {8, 2}, {10, 9}, {22, 14}, {24, 14}, {27, 14}}); });
}

int PST_AddRecipient(PstHandle* messageRef, const char* recipientName) {
    auto* message = S_Deref<PstVimMessage>(messageRef);
    if (!message || !recipientName) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_AddRecipient", kModule, "Adding a VIM recipient");
    return pst::Guard(
        &rec,
        [&] {
            auto recipient = std::make_unique<VimRecipient>();
            // Every field not set below must reach VIM as zero, and the name keeps a terminator
            // behind its last copied character.
            std::memset(recipient.get(), 0, sizeof *recipient);
            recipient->type = VIM_ADDRESS_ENTITY;
            VimStatus status = VIMPrepareRecipient(message->session, &recipient->prepared);
            // A failed preparation is only a warning, and the recipient is still added by name.
            // Whether the address is accepted is decided by the next call, whose failure does end
            // the operation.
            if (StandardCode(status) != 0) S_VimWarning(message->session, status, kCallPrepareRecipient, &rec);
            pst::CopyCut(recipient->name, recipientName, sizeof recipient->name - 1);
            status = VIMSetMessageRecipient(message->vimMessage, VIM_RECIPIENT_TO, recipient.get());
            if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallSetRecipient, &rec);
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{8, 2}, {10, 9}, {15, 13}, {27, 14}}); });
}

// Gives the name back unchanged as a list entry without asking VIM, so success does not tell
// whether such a recipient exists.
int PST_VerifyRecipient(PstHandle* sessionRef, const char* name, HlLst* list) {
    if (!sessionRef || !*sessionRef || !name || !list) return PST_BAD_ARGUMENT;
    char* copy = strdup(name);
    if (!copy) return PST_NO_MEMORY;
    // Once added, the copy belongs to the list; if adding fails it is still owned here and must be
    // freed.
    if (!HlLstAdd(list, copy)) {
        std::free(copy);
        return PST_NO_MEMORY;
    }
    return PST_SUCCESS;
}

// Uses up the message whatever the outcome: the record is freed and the caller's variable cleared,
// so a failed send cannot be repeated with the same handle.
int PST_SendMessage(PstHandle* messageRef) {
    auto* message = S_Deref<PstVimMessage>(messageRef);
    if (!message) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_SendMessage", kModule, "Sending a VIM message");
    int result = pst::Guard(
        &rec,
        [&] {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(message->priority));
            // Prefix, two-digit priority, then the columns from PST_SetSubject. Without a call to
            // PST_SetPriority the digits are "00".
            std::string subject = std::string(pst::kWorkflowPrefix) + digits + message->subject.value_or("");
            // Covers the padding and the user's own words alike: "New order" travels as
            // "New*order", and a star typed by the user can no longer be told from a blank.
            std::replace(subject.begin(), subject.end(), ' ', '*');
            VimStatus status = VIMSetMessageHeader(message->vimMessage, VIM_SEL_SUBJECT,
                                                   static_cast<uint32_t>(subject.size()), subject.c_str());
            if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallSetHeader, &rec);
            // Without PST_SetText no note item is created, which PST_GetText on the receiving side
            // reads as an empty text.
            if (message->body) {
                VimBufferDesc data{static_cast<uint32_t>(message->body->size()), message->body->data(), 0, nullptr};
                status = VIMSetMessageItem(message->vimMessage, VIM_CLASS_NOTE, "VIM_UNWRAPPED_TEXT", 0, "Note", &data);
                if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallSetItem, &rec);
            }
            // Sets the receipt header to 0. A failure here is only a warning, so the message is
            // still sent.
            uint16_t receipt = 0;
            status = VIMSetMessageHeader(message->vimMessage, VIM_SEL_RECEIPT, 2, &receipt);
            if (StandardCode(status) != 0) S_VimWarning(message->session, status, kCallSetHeader, &rec);
            status = VIMSendMessage(message->vimMessage, nullptr, 0);
            if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallSendMessage, &rec);
            message->vimMessage = nullptr;   // VIM released it with the send
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{8, 2}, {10, 9}, {15, 13}, {22, 14}, {24, 14}, {27, 14}}); });
    // Runs after success and failure alike. After a send the VIM handle is already null and only
    // the record is freed; after a failure the handle is still set and gets closed. The result was
    // taken before, so a failed close does not change it.
    S_Release(messageRef, message, &rec);
    return result;
}

int PST_FreeMessage(PstHandle* messageRef) {
    auto* message = S_Deref<PstVimMessage>(messageRef);
    if (!message) return PST_BAD_ARGUMENT;
    int result = PST_SUCCESS;
    // Without an open VIM message there is nothing to close, and freeing the record alone counts
    // as success.
    if (message->vimMessage) {
        ElogRecord rec;
        ElogEnter(&rec, nullptr, kSource, "PST_FreeMessage", kModule, "Closing a VIM message");
        result = pst::Guard(
            &rec,
            [&] {
                VimStatus status = VIMCloseMessage(message->vimMessage);
                if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallCloseMessage, &rec);
                return PST_SUCCESS;
            },
            [](int code) { return MapStatus(code, {{10, 9}}); });
        // Stands after the guard so that it also runs when the close failed. The record is then
        // freed regardless, and the caller gets the mapped code but no handle to try again with;
        // another call with the cleared variable gives PST_BAD_ARGUMENT.
        message->vimMessage = nullptr;
    }
    S_DeleteRecord(message);
    *messageRef = nullptr;
    return result;
}

}  // extern "C"
