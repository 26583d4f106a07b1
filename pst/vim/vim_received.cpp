// PSTVIM's received messages: the getters, the date, the body and the attachments read from the
// opened VIM message, marking as read, deleting and releasing list elements.
#include "pst/vim/pstvim.h"
#include "pst/vim/vim_internal.h"

#include "pst/common/pstreport.h"
#include "pst/common/pstsubject.h"
#include "pst/common/psttext.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace pstvim;

namespace {

// Shared frame of the plain getters. The reference, the handle it holds and the output pointer are
// checked before the callback runs, so a getter may use the record and the buffer without tests of
// its own. No VIM call is made, which is why no error record is entered here.
template <class Getter>
int S_Get(PstHandle* ref, void* out, Getter&& getter) {
    auto* message = S_Deref<PstVimMessage>(ref);
    if (!message || !out) return PST_BAD_ARGUMENT;
    getter(*message);
    return PST_SUCCESS;
}

// Opens the message behind a received record; closes it again on every way out.
struct OpenedMessage {
    PstVimMessage& record;
    ElogRecord* rec;
    VimMessage handle = nullptr;
    // Needs a catch point in the rec chain, so it is built inside a pst::Guard body: on a failed
    // open S_VimFailure jumps there and the code after the construction does not run. The record's
    // container and reference must still name the message, since the open works from those two.
    OpenedMessage(PstVimMessage& record, ElogRecord* rec) : record(record), rec(rec) {
        VimStatus status = VIMOpenMessage(record.container, record.reference, 0, &handle);
        if (StandardCode(status) != 0) S_VimFailure(record.session, status, kCallOpenMessage, rec);
    }
    // A failed close is reported as a warning because S_VimWarning always returns. The result of
    // the read stays as it was, and no jump leaves the destructor.
    ~OpenedMessage() {
        if (!handle) return;
        VimStatus status = VIMCloseMessage(handle);
        if (StandardCode(status) != 0) S_VimWarning(record.session, status, kCallCloseMessage, rec);
    }
    OpenedMessage(const OpenedMessage&) = delete;
    OpenedMessage& operator=(const OpenedMessage&) = delete;

    // The next item of the class from position, or false when there is none.
    bool NextItem(VimPosition& position, uint32_t itemClass, VimItem& item, uint16_t& more) {
        // Goes in as the number of items wanted and comes back as the number found. Zero marks the
        // end of the items and is no error. The caller must pass the same position to successive
        // calls, because it carries the place in the enumeration.
        uint32_t count = 1;
        more = 0;
        VimStatus status = VIMEnumerateMessageItems(handle, &position, 1, &count, &item, kItemNameSize, &itemClass, &more);
        if (StandardCode(status) != 0) S_VimFailure(record.session, status, kCallEnumerateItems, rec);
        return count == 1;
    }
};

}  // namespace

namespace pstvim {

// The buffer must have room for kWorkerWidth characters and the terminator; the other two text
// getters below follow the same rule with their own widths.
int S_GetWorker(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstVimMessage& m) { pst::CopyCut(buffer, m.worker, pst::kWorkerWidth); });
}

int S_GetWorkerName(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstVimMessage& m) { pst::CopyCut(buffer, m.workerName, pst::kWorkerNameWidth); });
}

int S_GetApplication(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstVimMessage& m) { pst::CopyCut(buffer, m.application, pst::kApplicationWidth); });
}

// Takes the handle by value, so the caller's own copy still points to the freed record afterwards
// and must be dropped. The message in the mailbox is not touched.
int S_DestroyMsgListElement(PstHandle message) {
    S_DeleteRecord(static_cast<PstVimMessage*>(message));
    return PST_SUCCESS;
}

}  // namespace pstvim

extern "C" {

int PST_GetSubject(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstVimMessage& m) {
        pst::CopyCut(buffer, m.subject.value_or(""), PST_USER_SUBJECT_SIZE - 1);
    });
}

int PST_GetSender(PstHandle* ref, char* buffer) {
    return S_Get(ref, buffer, [&](PstVimMessage& m) {
        // Blanks are trimmed before the test, so a sender made up of blanks gets the replacement
        // name just like a missing one.
        std::string sender = pst::TrimBlanks(m.sender.value_or(""));
        pst::CopyCut(buffer, sender.empty() ? "workflow" : sender, PST_SENDER_SIZE - 1);
    });
}

int PST_GetPriority(PstHandle* ref, int* priority) {
    // VIM's scale runs opposite to the PST one: 0 gives 2, 2 gives 0 and any other value gives 1.
    // PST_SetPriority applies the same swap on the way out, so both must be changed together.
    return S_Get(ref, priority, [&](PstVimMessage& m) { *priority = m.priority == 0 ? 2 : m.priority == 2 ? 0 : 1; });
}

int PST_GetReadStatus(PstHandle* ref, int* unread) {
    // Despite the function's name, 1 means unread and 0 means read.
    return S_Get(ref, unread, [&](PstVimMessage& m) { *unread = m.unread != 0 ? 1 : 0; });
}

int PST_GetDateTime(PstHandle* ref, PstDateTime* out) {
    auto* message = S_Deref<PstVimMessage>(ref);
    if (!message || !out) return PST_BAD_ARGUMENT;
    // A record without a date leaves the caller's structure unwritten.
    if (message->date == -1) return PST_NO_DATE;
    // A foreign time zone is logged but not converted: the date and time below are returned as VIM
    // gave them, and the result stays a success.
    if (message->timeZone != VIM_LOCAL_ZONE) {
        ElogRecord rec;
        ElogEnter(&rec, nullptr, kSource, "PST_GetDateTime", kModule, "Reading a VIM date");
        S_WriteRecord(&rec, "PST_GetDateTime", ELOG_WARNING, 6, "VIM returned a time value for a non local time zone");
    }
    // The year is in the upper 16 bits, then one byte each for month and day. For example
    // 0x07CD030E holds 1997, 3 and 14, and the year is returned as 97. The cast to unsigned keeps
    // the shifts free of sign extension.
    uint32_t date = static_cast<uint32_t>(message->date);
    out->year = static_cast<int>((date >> 16) % 100);
    out->month = static_cast<int>((date >> 8) & 0xFF);
    out->day = static_cast<int>(date & 0xFF);
    // With a date but no time, only half is set, to 0; hour, minute and second are not written and
    // must not be read by the caller.
    if (message->time == -1) {
        out->half = 0;
        return PST_SUCCESS;
    }
    // From the top byte down: hour, minute, second. 0x0E1E0500 gives minute 30 and second 5, and
    // hour 14 goes to the helper, which fills hour and half for the twelve-hour clock.
    uint32_t time = static_cast<uint32_t>(message->time);
    out->minute = static_cast<int>((time >> 16) & 0xFF);
    out->second = static_cast<int>((time >> 8) & 0xFF);
    pst::ToTwelveHourClock(static_cast<int>(time >> 24), out->hour, out->half);
    return PST_SUCCESS;
}

int PST_GetText(PstHandle* ref, char* buffer) {
    auto* message = S_Deref<PstVimMessage>(ref);
    if (!message || !buffer) return PST_BAD_ARGUMENT;
    // Emptied first, so a message without a note item gives success with an empty text.
    buffer[0] = '\0';
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetText", kModule, "Reading a VIM message body");
    return pst::Guard(
        &rec,
        [&] {
            OpenedMessage opened(*message, &rec);
            VimPosition position{};
            VimItem item{};
            uint16_t more = 0;
            if (!opened.NextItem(position, VIM_CLASS_NOTE, item, more)) return PST_SUCCESS;
            std::vector<char> body;
            // The reported size is only a first guess, raised to at least 1 so that the vector has
            // storage to hand over.
            size_t size = std::max<size_t>(item.size, 1);
            VimStatus status;
            // Status 6 asks for another try with 500 bytes more: a reported size of 1200 is
            // followed by 1700, then 2200. Any other status, good or bad, ends the loop and is
            // judged after it. The buffer is zeroed again on each try, so nothing of a shorter
            // attempt remains.
            for (;;) {
                body.assign(size, '\0');
                VimBufferDesc data{static_cast<uint32_t>(body.size()), body.data(), 0, nullptr};
                status = VIMGetMessageItem(opened.handle, &item, "VIM_TEXT", 0, &data);
                if (StandardCode(status) != 6) break;
                size += 500;
            }
            if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallGetItem, &rec);
            pst::CopyCut(buffer, body.data(), std::min(body.size(), size_t{PST_TEXT_SIZE - 1}));
            // Replacing instead of removing keeps the length, so a CR LF pair becomes a blank and
            // a line feed.
            std::replace(buffer, buffer + std::strlen(buffer), '\r', ' ');
            return PST_SUCCESS;
        },
        [&](int code) {
            // The failure may come after part of the work, so the caller gets an empty text with
            // the mapped code. In the table, status 8 becomes 2 and 24 becomes 14, while an
            // unlisted one becomes 11.
            buffer[0] = '\0';
            return MapStatus(code, {{8, 2}, {10, 9}, {24, 14}, {27, 14}});
        });
}

int PST_GetNumAttachments(PstHandle* ref, int* count) {
    auto* message = S_Deref<PstVimMessage>(ref);
    if (!message || !count) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetNumAttachments", kModule, "Counting VIM attachments");
    return pst::Guard(
        &rec,
        [&] {
            OpenedMessage opened(*message, &rec);
            VimPosition position{};
            VimItem item{};
            // Starts at 1 only to enter the loop; NextItem then sets it for each step. With two
            // attachments the first step leaves it nonzero and the second clears it, giving 2
            // without a third call. With none, NextItem returns false and the count is 0. The
            // caller's variable is written only after the loop has finished.
            uint16_t more = 1;
            int n = 0;
            while (more && opened.NextItem(position, VIM_CLASS_ATTACHMENT, item, more)) ++n;
            *count = n;
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{8, 2}, {10, 9}, {24, 14}, {27, 14}}); });
}

int PST_GetAttachment(PstHandle* ref, const char* destination, int index) {
    auto* message = S_Deref<PstVimMessage>(ref);
    if (!message || !destination || index < 0) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetAttachment", kModule, "Reading a VIM attachment");
    return pst::Guard(
        &rec,
        [&] {
            std::string path = S_FilePath(destination);
            OpenedMessage opened(*message, &rec);
            VimPosition position{};
            VimItem item{};
            uint16_t more = 0;
            // The index counts from 0, so index 2 takes three steps, and item then describes the
            // third attachment.
            for (int i = 0; i <= index; ++i) {
                if (!opened.NextItem(position, VIM_CLASS_ATTACHMENT, item, more)) {
                    S_WriteRecord(&rec, "PST_GetAttachment", ELOG_FAILURE, 7, "Message had no attachment");
                    // Returned directly instead of raised: the table below has no entry for 7 and
                    // would turn it into 11.
                    return 7;
                }
            }
            // No memory buffer is given, only a path, so VIM writes the attachment to that file.
            // The string behind the path must live until the call returns.
            VimBufferDesc file{0, nullptr, 0, path.c_str()};
            VimStatus status = VIMGetMessageItem(opened.handle, &item, nullptr, kAttachmentFlags, &file);
            if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallGetItem, &rec);
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{8, 2}, {10, 9}, {24, 14}, {27, 14}}); });
}

int PST_DeleteMessage(PstHandle* ref) {
    auto* message = S_Deref<PstVimMessage>(ref);
    if (!message) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_DeleteMessage", kModule, "Deleting a VIM message");
    return pst::Guard(
        &rec,
        [&] {
            // A record with a container is removed from it by its reference. One without a
            // container, such as a message from PST_CreateMessage, has only an open handle, which
            // is closed and cleared so that it is not closed again later. The record itself is not
            // freed in either case.
            if (message->container) {
                VimStatus status = VIMRemoveMessage(message->container, message->reference);
                if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallRemoveMessage, &rec);
            } else {
                VimStatus status = VIMCloseMessage(message->vimMessage);
                if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallCloseMessage, &rec);
                message->vimMessage = nullptr;
            }
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{5, 9}, {10, 9}, {8, 2}, {27, 14}}); });
}

int PST_SetMessageAsRead(PstHandle* ref) {
    auto* message = S_Deref<PstVimMessage>(ref);
    if (!message) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_SetMessageAsRead", kModule, "Marking a VIM message as read");
    return pst::Guard(
        &rec,
        [&] {
            VimStatus status = VIMMarkMessageAsRead(message->container, message->reference);
            if (StandardCode(status) != 0) S_VimFailure(message->session, status, kCallMarkAsRead, &rec);
            // Changed only after VIM has accepted the call, so PST_GetReadStatus keeps reporting
            // unread after a failure.
            message->unread = 0;
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{5, 9}, {10, 9}, {8, 2}, {27, 14}}); });
}

}  // extern "C"
