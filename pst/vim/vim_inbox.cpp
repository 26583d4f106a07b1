// PSTVIM's inbox: opening the container, reading workflow messages in batches or one at a time,
// finding the place again after the container changed, and counting new workflow mail without
// moving the inbox position.
#include "pst/vim/pstvim.h"
#include "pst/vim/vim_internal.h"

#include "pst/common/pstreport.h"
#include "pst/common/pstsubject.h"
#include "pst/common/psttext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace pstvim;

namespace {

// Reads workflow messages out of a VIM container and keeps the inbox's place in it across calls.
// Enumeration fills parallel columns of attributes, from which message objects are built after
// other mail has been filtered out by subject prefix. The inbox carries the shared state: the next
// position, the position before the last read, the last message examined and whether the end was
// reached. Once the end was reached, the next single read first checks that place and searches for
// it again if needed. Counting new mail works on copies of the position, so reading is not
// disturbed.
inline constexpr uint32_t kListSubjectSize = 104;
// The single read and the new mail count use this wider column. The 104 bytes above hold a full
// workflow subject of 59 + 44 = 103 characters and a terminator.
inline constexpr uint32_t kLongSubjectSize = 306;

// Columns of attribute values for a number of messages, in the layout VIM fills.
struct Columns {
    // Entry i of each vector belongs to message i. The product is formed in size_t so that it
    // cannot wrap in 32 bits, and the senders stay empty unless asked for.
    explicit Columns(uint32_t n, uint32_t subjectSize, bool withSender)
        : subjectSize(subjectSize), subjects(size_t{n} * subjectSize), references(n), unread(n), priorities(n),
          dates(n), senders(withSender ? size_t{n} * PST_SENDER_SIZE : 0) {}
    uint32_t subjectSize;
    std::vector<char> subjects;
    std::vector<VimReference> references;
    std::vector<uint16_t> unread;
    std::vector<uint16_t> priorities;
    std::vector<VimDateTime> dates;
    std::vector<char> senders;

    // The descriptions point straight into the vectors, so they hold only while this object lives
    // and no vector is resized. Without all, just subject and reference are requested.
    std::vector<VimAttributeDesc> Descriptions(bool all) {
        std::vector<VimAttributeDesc> d = {{VIM_SEL_SUBJECT, subjectSize, subjects.data()},
                                           {VIM_SEL_REFERENCE, sizeof(VimReference), references.data()}};
        if (!all) return d;
        d.push_back({VIM_SEL_UNREAD, 2, unread.data()});
        d.push_back({VIM_SEL_PRIORITY, 2, priorities.data()});
        d.push_back({VIM_SEL_DATE, sizeof(VimDateTime), dates.data()});
        if (!senders.empty()) d.push_back({VIM_SEL_SENDER, PST_SENDER_SIZE, senders.data()});
        return d;
    }
    // The length is capped at the column width, because a value that fills its column may have no
    // terminator and would run on into the next one. With width 104, message 2 starts at byte 208.
    std::string Subject(size_t i) const {
        const char* s = subjects.data() + i * subjectSize;
        return std::string(s, strnlen(s, subjectSize));
    }
    // May be called only on columns built with senders; otherwise the vector is empty.
    std::string Sender(size_t i) const {
        const char* s = senders.data() + i * PST_SENDER_SIZE;
        return std::string(s, strnlen(s, PST_SENDER_SIZE));
    }
};

// One enumeration step of at most count messages from position; the count returned.
uint32_t S_Enumerate(PstVimInbox& inbox, VimPosition& position, Columns& columns, bool all, uint32_t count,
                     uint16_t& more, ElogRecord* rec, bool warnOnly = false, VimStatus* failed = nullptr) {
    std::vector<VimAttributeDesc> d = columns.Descriptions(all);
    // Carries the wanted count in and the delivered count out.
    uint32_t n = count;
    more = 0;
    VimStatus status = VIMEnumerateMessages(inbox.container, &position, 1, static_cast<uint32_t>(d.size()), d.data(),
                                            &n, kEnumerateFilter, 0, 0, &more);
    // Stored before any failure handling, so the caller can tell a failed call from a container
    // with nothing more to give; the count is 0 in both cases.
    if (failed) *failed = status;
    if (StandardCode(status) != 0) {
        if (warnOnly) {
            S_VimWarning(inbox.session, status, kCallEnumerateMessages, rec);
        } else {
            S_VimFailure(inbox.session, status, kCallEnumerateMessages, rec);
        }
        // Ends the caller's loop, which runs for as long as more is set.
        more = 0;
        return 0;
    }
    return n;
}

bool S_Newer(VimReference ref, VimReference last) {
    return ref.low > last.low || ref.high > last.high;
}

bool S_AtOrBeyond(const VimPosition& p, const VimPosition& q) {
    return p.word[0] >= q.word[0] && p.word[1] >= q.word[1];
}

// Finds the inbox's place again after the container may have changed.
int S_CheckInboxIntegrity(PstVimInbox& inbox, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, "S_CheckInboxIntegrity", kModule, "Checking the VIM inbox position");
    Columns one(1, kListSubjectSize, false);
    uint16_t more = 0;
    // Works on a copy, so the remembered position survives the check. Reading one message from
    // there should give the last one examined again; if it does, the inbox's position still fits
    // and stays as it is.
    VimPosition probe = inbox.previous;
    VimStatus status = 0;
    // A failure here only means that the place is lost, so it is logged as a warning and the
    // search below takes over.
    uint32_t n = S_Enumerate(inbox, probe, one, false, 1, more, &rec, true, &status);
    if (StandardCode(status) == 0 && n == 1 && one.references[0].low == inbox.lastExamined.low &&
        one.references[0].high == inbox.lastExamined.high)
        return 0;

    // Scan from the beginning in steps of ten for the step holding the first newer message.
    VimPosition previous{}, position{};
    Columns ten(kScanStep, kListSubjectSize, false);
    more = 1;
    for (VimPosition at{}; more;) {
        VimPosition start = at;
        n = S_Enumerate(inbox, at, ten, false, kScanStep, more, &rec);
        if (n == 0) break;
        // Tested before previous moves on: if a step opens with a newer message, the last one
        // examined lies in the step before. With references 1 to 25 in steps of ten and 10
        // examined last, the second step opens with 11, so the scan below starts at 1.
        if (S_Newer(ten.references[0], inbox.lastExamined)) break;
        previous = start;
        bool newer = false;
        // With 14 examined last, the step 11 to 20 opens with an older message but contains 15, so
        // the search stops here with previous at the start of that step.
        for (uint32_t i = 1; i < n && !newer; ++i) newer = S_Newer(ten.references[i], inbox.lastExamined);
        if (newer) break;
    }
    // From there one at a time: every message not newer than the last one examined moves the
    // place to just after it.
    position = previous;
    more = 1;
    // Runs to the end of the container without stopping at a newer message, so the last message
    // that is not newer decides. With 14 examined last, the place ends up just after 14 and
    // inbox.previous just before it.
    for (VimPosition at = previous; more;) {
        VimPosition start = at;
        n = S_Enumerate(inbox, at, one, false, 1, more, &rec);
        if (n == 0) break;
        if (!S_Newer(one.references[0], inbox.lastExamined)) {
            inbox.previous = start;
            position = at;
        }
    }
    inbox.position = position;
    return 0;
}

// GetFirstMessage and GetNextMessage: the next message in the long subject form.
int S_RetrieveOne(PstVimInbox& inbox, PstHandle* messageRef, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, "S_RetrieveMessage", kModule, "Retrieving one VIM message");
    *messageRef = nullptr;
    // Owned here until a message is found, so it is freed when the loop ends without one or an
    // exception passes through.
    auto message = std::make_unique<PstVimMessage>();
    // Only a read that follows a reached end pays for this check. It has to come before the loop,
    // since it may move inbox.position.
    if (inbox.endReached) S_CheckInboxIntegrity(inbox, &rec);
    Columns one(1, kLongSubjectSize, false);
    uint16_t more = 1;
    while (more) {
        // The enumeration advances inbox.position, so the old value must be taken first.
        VimPosition remembered = inbox.position;
        uint32_t n = S_Enumerate(inbox, inbox.position, one, true, 1, more, &rec);
        if (n == 0) break;
        inbox.previous = remembered;
        // Recorded before the subject is tested, so skipped messages count as examined too and the
        // later check compares against the message really read last.
        inbox.lastExamined = one.references[0];
        std::string subject = one.Subject(0);
        // The continue tests more again, so a skipped last message ends the loop and gives
        // PST_NO_MESSAGE.
        if (!pst::IsWorkflowSubject(subject.c_str())) continue;
        // substr throws if its offset lies beyond the end, so shorter subjects are skipped with a
        // warning; one that ends exactly at the offset gives an empty user subject.
        if (subject.size() < kLongUserSubjectOffset) {
            S_WriteRecord(&rec, "S_RetrieveMessage", ELOG_WARNING, 8, "unexpected subject format - message skipped");
            continue;
        }
        inbox.endReached = false;
        message->subject = subject.substr(kLongUserSubjectOffset, pst::kUserSubjectWidth);
        // One byte of the sender size is kept for the terminator. Worker, worker name and
        // application are not filled on this path.
        message->sender = pst::TrimTrailingBlanks(subject.substr(kLongSenderOffset, PST_SENDER_SIZE - 1));
        message->reference = one.references[0];
        message->unread = one.unread[0];
        message->priority = one.priorities[0];
        message->timeZone = one.dates[0].zone;
        message->date = one.dates[0].date;
        message->time = one.dates[0].time;
        // This is the inbox's own container handle, not a second one, so closing the inbox closes
        // it for the message as well.
        message->container = inbox.container;
        message->session = inbox.session;
        *messageRef = message.release();
        return PST_SUCCESS;
    }
    // Makes the next call to PST_GetNextMessage check the place before it reads on.
    inbox.endReached = true;
    return PST_NO_MESSAGE;
}

// GetHLMessages: every workflow message from the inbox position, appended to the list.
int S_RetrieveAll(PstVimInbox& inbox, HlLst* list, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, kSource, "S_RetrieveMessage", kModule, "Retrieving the VIM inbox");
    // One set of columns serves all steps and is overwritten by each, so values must be copied
    // into the message before the next enumeration.
    Columns columns(kListStep, kListSubjectSize, true);
    uint16_t more = 1;
    while (more) {
        VimPosition remembered = inbox.position;
        uint32_t n = S_Enumerate(inbox, inbox.position, columns, true, kListStep, more, &rec);
        // A step without messages gives PST_NO_MESSAGE, even if earlier steps added some. If the
        // last step delivers messages and clears more, the result is PST_SUCCESS, whether or not
        // workflow messages were among them.
        if (n == 0) {
            inbox.endReached = true;
            return PST_NO_MESSAGE;
        }
        inbox.previous = remembered;
        for (uint32_t i = 0; i < n; ++i) {
            std::string subject = columns.Subject(i);
            // Has to run before the stars are replaced, because the prefix itself ends in a star.
            if (!pst::IsWorkflowSubject(subject.c_str())) continue;
            auto message = std::make_unique<PstVimMessage>();
            inbox.endReached = false;
            // The minimum keeps resize from lengthening a short subject with zero bytes.
            subject.resize(std::min(subject.size(), pst::kSubjectLength));
            std::replace(subject.begin(), subject.end(), '*', ' ');
            pst::WorkflowFields fields;
            // A subject with the prefix but the wrong layout costs just this message; the rest of
            // the step is still read.
            if (pst::ParseWorkflowSubject(subject, fields) != PST_SUCCESS) {
                ErrorLog(8, kModule, "'%s' is an invalid subject format; message ignored", subject.c_str());
                continue;
            }
            message->subject = fields.userSubject;
            message->sender = pst::TrimTrailingBlanks(pst::Cut(columns.Sender(i).c_str(), PST_SENDER_SIZE - 1));
            pst::CopyCut(message->worker, fields.worker, pst::kWorkerWidth);
            pst::CopyCut(message->workerName, fields.workerName, pst::kWorkerNameWidth);
            pst::CopyCut(message->application, fields.application, pst::kApplicationWidth);
            message->container = inbox.container;
            message->session = inbox.session;
            message->reference = columns.references[i];
            message->unread = columns.unread[i];
            message->priority = columns.priorities[i];
            message->timeZone = columns.dates[i].zone;
            message->date = columns.dates[i].date;
            message->time = columns.dates[i].time;
            // The list takes the raw pointer, so ownership is given up only after the add worked.
            // If it fails, the unique_ptr still frees the message while the exception travels to
            // the Guard of the calling operation.
            if (!HlLstAdd(list, message.get())) throw std::bad_alloc();
            message.release();
        }
    }
    return PST_SUCCESS;
}

// Opens the inbox's container: without a name first, with the inbox name when VIM asks for one.
void S_OpenContainer(VimSession session, const char* inboxName, VimContainer& container, ElogRecord* rec) {
    // Status 16 is the one answer that leads to a second try with the name. Any other failure, or
    // a failure of that second try, is reported below.
    VimStatus status = VIMOpenMessageContainer(session, nullptr, &container);
    if (StandardCode(status) == 16) status = VIMOpenMessageContainer(session, inboxName, &container);
    if (StandardCode(status) != 0) S_VimFailure(session, status, kCallOpenContainer, rec);
}

}  // namespace

namespace pstvim {

int S_GetHLMessages(PstHandle* inboxRef, HlLst** list) {
    auto* inbox = S_Deref<PstVimInbox>(inboxRef);
    // The list itself must exist, not just the pointer to it, because messages are appended and no
    // list is created here.
    if (!inbox || !list || !*list) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetHLMessages", kModule, "Retrieving the VIM inbox");
    return pst::Guard(
        &rec,
        [&] {
            inbox->endReached = false;
            // The list's content decides where reading starts: a caller that passes its earlier
            // list again gets what follows the current position, while an emptied list is filled
            // from the beginning.
            if (HlLstGetCount(*list) == 0) inbox->position = VimPosition{};
            return S_RetrieveAll(*inbox, *list, &rec);
        },
        [](int) { return PST_FAILURE; });
}

}  // namespace pstvim

extern "C" {

int PST_OpenInbox(PstHandle* sessionRef, PstHandle* inboxRef, const char* inboxName) {
    if (!sessionRef || !*sessionRef || !inboxRef) return PST_BAD_ARGUMENT;
    auto session = static_cast<VimSession>(*sessionRef);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_OpenInbox", kModule, "Opening the VIM inbox");
    // The caller's handle is written only after the container was opened, and until then the
    // unique_ptr owns the inbox. On failure, codes 8, 10 and 16 are mapped to 2, 9 and 3.
    return pst::Guard(
        &rec,
        [&] {
            auto inbox = std::make_unique<PstVimInbox>();
            S_OpenContainer(session, inboxName, inbox->container, &rec);
            inbox->session = session;
            *inboxRef = inbox.release();
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{8, 2}, {10, 9}, {16, 3}}); });
}

int PST_GetFirstMessage(PstHandle* inboxRef, PstHandle* messageRef) {
    auto* inbox = S_Deref<PstVimInbox>(inboxRef);
    if (!inbox || !messageRef) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetFirstMessage", kModule, "Retrieving the first VIM message");
    return pst::Guard(
        &rec,
        [&] {
            // Must be cleared along with the position: if it were still set, S_RetrieveOne would
            // run its place check, which could move the position away from the beginning again.
            inbox->endReached = false;
            inbox->position = VimPosition{};
            return S_RetrieveOne(*inbox, messageRef, &rec);
        },
        [](int) { return PST_FAILURE; });
}

int PST_GetNextMessage(PstHandle* inboxRef, PstHandle* messageRef) {
    auto* inbox = S_Deref<PstVimInbox>(inboxRef);
    if (!inbox || !messageRef) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_GetNextMessage", kModule, "Retrieving the next VIM message");
    // Neither the position nor endReached is touched here, so the read goes on where the last one
    // stopped.
    return pst::Guard(
        &rec, [&] { return S_RetrieveOne(*inbox, messageRef, &rec); }, [](int) { return PST_FAILURE; });
}

int PST_NewMail(PstHandle* sessionRef, PstHandle* inboxRef, const char* inboxName, int* newMail, int* count) {
    // The inbox handle is left out of this test on purpose of the call: without one, the function
    // opens a container itself.
    if (!sessionRef || !*sessionRef || !newMail || !count) return PST_BAD_ARGUMENT;
    *newMail = 0;
    *count = 0;
    auto session = static_cast<VimSession>(*sessionRef);
    PstVimInbox* given = S_Deref<PstVimInbox>(inboxRef);
    PstVimInbox own;
    own.session = session;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_NewMail", kModule, "Checking for new VIM mail");
    // Called on both the success and the failure path. It leaves a given inbox alone, and clearing
    // the handle makes a second call do nothing. A failed close is only a warning, so it does not
    // spoil a finished count.
    auto closeOwn = [&] {
        if (given || !own.container) return;
        VimStatus status = VIMCloseMessageContainer(own.container);
        own.container = nullptr;
        if (StandardCode(status) != 0) S_VimWarning(session, status, kCallCloseContainer, &rec);
    };
    return pst::Guard(
        &rec,
        [&] {
            if (!given) S_OpenContainer(session, inboxName, own.container, &rec);
            PstVimInbox& inbox = given ? *given : own;
            Columns columns(kListStep, kLongSubjectSize, false);
            uint16_t more = 0;
            VimPosition start{};
            if (given) {
                VimPosition first{};
                S_Enumerate(inbox, first, columns, false, 1, more, &rec);
                // A copy, so that counting does not move the place from which the caller reads
                // next.
                start = inbox.position;
            }
            more = 1;
            VimPosition at = start;
            while (more) {
                std::vector<VimAttributeDesc> d = columns.Descriptions(false);
                // Has to be set again for each step, because the call replaces it with the number
                // delivered.
                uint32_t n = kListStep;
                more = 0;
                // Called directly instead of through S_Enumerate, so that status 1 can be handled
                // before it is reported as a failure.
                VimStatus status = VIMEnumerateMessages(inbox.container, &at, 1, static_cast<uint32_t>(d.size()),
                                                        d.data(), &n, kEnumerateFilter, 0, 1, &more);
                if (StandardCode(status) == 1 && given) {
                    // The position no longer fits the container: count from the beginning,
                    // keeping only the messages at or beyond the inbox position.
                    *newMail = *count = 0;
                    // Reading one message at a time gives a position for each message, which a
                    // step of several would not.
                    Columns one(1, kLongSubjectSize, false);
                    VimPosition step{};
                    for (more = 1; more;) {
                        uint32_t got = S_Enumerate(inbox, step, one, false, 1, more, &rec);
                        if (got == 0) break;
                        if (pst::IsWorkflowSubject(one.Subject(0).c_str()) && S_AtOrBeyond(step, inbox.position)) {
                            *newMail = 1;
                            ++*count;
                        }
                    }
                    // Leaves the outer loop as well, since the recount has already gone through
                    // the whole container.
                    break;
                }
                if (StandardCode(status) != 0) S_VimFailure(session, status, kCallEnumerateMessages, &rec);
                for (uint32_t i = 0; i < n; ++i) {
                    if (pst::IsWorkflowSubject(columns.Subject(i).c_str())) {
                        *newMail = 1;
                        ++*count;
                    }
                }
                // Ends the loop even if more is still set, which would otherwise repeat without
                // progress.
                if (n == 0) break;
            }
            closeOwn();
            if (*newMail == 0) *count = 0;
            return PST_SUCCESS;
        },
        [&](int code) {
            // The failure may have come after the container was opened, so it is closed here
            // before the code is mapped.
            closeOwn();
            return MapStatus(code, {{8, 2}, {10, 9}, {16, 3}, {24, 14}});
        });
}

int PST_CloseInbox(PstHandle* inboxRef) {
    auto* inbox = S_Deref<PstVimInbox>(inboxRef);
    if (!inbox) return PST_BAD_ARGUMENT;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, kSource, "PST_CloseInbox", kModule, "Closing the VIM inbox");
    int result = pst::Guard(
        &rec,
        [&] {
            VimStatus status = VIMCloseMessageContainer(inbox->container);
            if (StandardCode(status) != 0) S_VimFailure(inbox->session, status, kCallCloseContainer, &rec);
            return PST_SUCCESS;
        },
        [](int code) { return MapStatus(code, {{10, 9}}); });
    // A failed close leaves the inbox and the caller's handle as they were; the object is deleted
    // and the handle cleared only after VIM has closed the container.
    if (result != PST_SUCCESS) return result;
    delete inbox;
    *inboxRef = nullptr;
    return PST_SUCCESS;
}

}  // extern "C"
