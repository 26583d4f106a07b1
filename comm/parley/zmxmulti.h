// Sessions of a server that listens on several symbolic names at once: the chain session (one
// listener on behalf of its owner, made and connected in two calls), the multi-session that
// accepts partners as they come and receives from whichever has a message, and the broadcast
// session that also sends one message to every connected partner.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "comm/parley/zmxsession.h"
#include "platform/comm/zmxlist.h"

// How long a partner of a multi-session has for a message once it has begun it, plus one second
// for every kZMXChainBytesPerSecond bytes the header announces.
constexpr uint32_t kZMXChainMessageWaitMs = 5000;
constexpr uint32_t kZMXChainBytesPerSecond = 256u * 1024u;
// What the partners of one multi-session may hold of the server's memory together, in messages
// begun (counted whole, from their headers) and answers not yet taken: a message is read only
// once it fits, and a partner whose answers not taken push the total past it is dropped.
constexpr size_t kZMXMultiHeldLimit = 96u * 1024u * 1024u;
// What one visit of the multi-session reads of a partner's message, and writes of its answers, at
// most, so that a long message or answer moves in turns with the other partners.
constexpr uint32_t kZMXChainVisitBytes = 256u * 1024u;
// Buffers at least this long go back to the system a piece at a time, at most this much a visit
// (or a cycle, for a dropped partner's): freeing 64 MB at once takes milliseconds.
constexpr size_t kZMXChainReleaseBytes = 1024u * 1024u;
// A message begun counts against the limit whole only while its partner sends it at half the
// session's own rate at least (kZMXChainSlowBytes within every kZMXChainSlowMs): one that has
// not advanced that far within the last kZMXChainSlowMs gives back the room it has not filled, and
// only what has actually come of it counts then: it goes on reading only what fits beside the
// others. So a partner that stalls or trickles in a long message holds up no other. Once it
// advances at that pace again, it counts whole again when the rest of it fits. A message counted
// whole can always be finished, so two long messages never wait on each other for ever.
constexpr uint32_t kZMXChainSlowMs = 250;
constexpr uint32_t kZMXChainSlowBytes = kZMXChainBytesPerSecond / 2 * kZMXChainSlowMs / 1000;

class ZMXChainSession : public ZMXSingleSession {
public:
    ZMXChainSession(ZMXMultiSession* owner, ZMXErrorStruct* errorStruct);
    ~ZMXChainSession() override;
    using ZMXSingleSession::openWithName;
    uint32_t close() override;
    // Configures the pipe and, as server, makes it (mode 1: non-blocking); does not accept.
    virtual uint32_t openWithName(const char* symbolicName, uint32_t mode, uint32_t server);
    // Accepts (server) or opens (client) the pipe, then runs the open handshake. A server's
    // handshake is only begun: the partner's first message is taken by continueHandshake, so a
    // partner that stays silent holds up nobody else.
    uint32_t connect();
    const char* getServerName();
    // A server's pending handshake: 0 once it is done (or there is none), 6004 while the partner
    // has not sent its handshake yet, 6012 when it has not within kZMXHandshakeWaitMs, or the
    // error that ended it.
    uint32_t continueHandshake();
    bool isHandshakePending() const { return mboolHandshakePending; }
    // Takes what the partner has sent so far, without waiting and at most kZMXChainVisitBytes of
    // it: 0 with the message once it is whole, 6004 while it is not, 6012 when a message begun has
    // not been finished within its time (kZMXChainMessageWaitMs, and more for a long one), or the
    // error that ended it. A message longer than `room` bytes is left in the network after its
    // header until a call gives it room (its time starts then). A partner that sends slowly,
    // stalls or sends a long message thus holds up only itself.
    uint32_t receiveAvailable(ZMXMessage* message, size_t room = SIZE_MAX);
    // The last receiveAvailable (or flushOutgoing before it) stopped at its budget with more to
    // read (or write) now.
    bool hasMoreToDo() const { return mbMoreToRead || mbMoreToWrite; }
    // A server's answer is written as far as the partner takes it now; the rest is kept and
    // written by flushOutgoing as the partner makes room, so a partner that reads slowly holds up
    // nobody else. What is kept is the message's own network form, shared with it rather than
    // copied (the message copies it before it next changes it), so the caller may still change
    // or free the message as soon as send returns. A client's send is the single session's.
    uint32_t send(ZMXMessage* message) override;
    // 0 once nothing waits to be written, 6004 while bytes wait within their time, 3024 (as the
    // session reports it) when the partner has not taken them in time (kZMXChainMessageWaitMs and
    // a second more per kZMXChainBytesPerSecond), or the write's error.
    uint32_t flushOutgoing();
    // Bytes of this partner the server holds: a message begun (the whole of it, once its room is
    // made; only what has come of it while the partner is stalled) and answers not yet taken.
    size_t heldBytes() const {
        return (mbAdmitted ? (mbYielded ? mMessage.size() : mulExpected) : 0) + outgoingBytes();
    }
    size_t outgoingBytes() const { return mOutgoingBytes; }
    // A message begun that has not advanced kZMXChainSlowBytes within the last kZMXChainSlowMs
    // gives back the room it has not filled (see kZMXChainSlowMs).
    void yieldIfSlow(std::chrono::steady_clock::time_point now);

    // A buffer the session holds: an answer not yet taken by the partner (its network form,
    // written up to `sent`), or, once the partner is dropped, what had come of a message begun;
    // given back to the system up to `released` (see releaseWritten).
    struct Buffer {
        std::shared_ptr<const std::vector<unsigned char>> bytes;
        size_t sent = 0;
        size_t released = 0;
    };
    // Gives back to the system the whole pages of `buffer` before `sent` not given back yet, at
    // most kZMXChainReleaseBytes of them, when the buffer is that long and nobody else holds it.
    static void releaseWritten(Buffer& buffer);
    // The buffers of a partner that is being dropped, none of them to be written or read any more
    // (`sent` is their whole length): the session keeps none.
    std::deque<Buffer> takeBuffers();

private:
    uint32_t chainClientHandshake();
    std::chrono::milliseconds messageTime(uint32_t length) const;
    uint32_t receiveHeader();
    bool admitMessage(size_t room);
    bool readmitMessage(size_t room);

    char mHeader[kZMXMsgHeaderSize] = {};  // the header of the message begun
    uint32_t mulHeaderHave = 0;
    uint32_t mulExpected = 0;            // its length once the header is in; 0 before
    std::vector<unsigned char> mMessage;  // what has come of it, header first, in the room reserved
    bool mbAdmitted = false;              // its room is made (reserved whole)
    bool mbWaitingForRoom = false;
    bool mbYielded = false;               // stalled: the room not filled was given back
    std::chrono::steady_clock::time_point mLastProgress{};  // when the message last advanced kZMXChainSlowBytes
    size_t mProgressSize = 0;                               // how much of it had come then
    bool mbMoreToRead = false, mbMoreToWrite = false;
    std::chrono::steady_clock::time_point mMessageDeadline{};

    std::deque<Buffer> mOutgoing;  // answers not yet taken, oldest first
    size_t mOutgoingBytes = 0;     // what is left of them to write
    std::chrono::steady_clock::time_point mSendDeadline{};

    bool mboolHandshakePending = false;
    std::chrono::steady_clock::time_point mHandshakeDeadline{};

    uint32_t mulChainServer;
    uint32_t mulChainMode;
};

class ZMXMultiSession : public ZMXErrorClass {
public:
    explicit ZMXMultiSession(ZMXErrorStruct* errorStruct);
    ~ZMXMultiSession() override;
    // names: blank-separated symbolic names; mode 0 blocking receive, 1 polling receive.
    virtual uint32_t openWithNames(const char* names, uint32_t mode, uint32_t server);
    // The next message of any connected partner; *session is the one that delivered it, held
    // back from later receives and broadcasts until returnToList.
    virtual uint32_t receive(ZMXMessage* message, ZMXChainSession** session);
    virtual uint32_t returnToList(ZMXChainSession* session);
    virtual uint32_t close();
    virtual uint32_t setINIFileName(const char* name);
    virtual uint32_t setMode(uint32_t mode);

protected:
    uint32_t acceptPartners(uint32_t* cycleResult);
    uint32_t receiveOnce(ZMXMessage* message, ZMXChainSession** session, uint32_t* cycleResult);
    ZMXChainSession* newListener(const char* name, uint32_t* rc);
    void destroy(ZMXList& list, ZMXChainSession* session);
    // Drops a partner: its session goes at once, its long buffers a piece every cycle
    // (releaseDropped), so no cycle frees many megabytes at once.
    void drop(ZMXChainSession* session);
    void releaseDropped();
    size_t droppedBytes() const;

    char* mpszINIFileName;
    ZMXList mWaitingList;
    ZMXList mConnectedList;
    uint32_t mulMode;
    std::vector<ZMXChainSession*> mLent;  // handed out by receive, locked until returnToList
    bool mbMoreToDo = false;              // a partner's visit ended at its budget: no pause
    std::deque<ZMXChainSession::Buffer> mDropped;  // buffers of dropped partners, oldest first
};

class ZMXBroadcastSession : public ZMXMultiSession {
public:
    using ZMXMultiSession::ZMXMultiSession;
    // Sends the message to every connected partner; partners found gone are dropped. Returns 0.
    virtual uint32_t broadcast(ZMXMessage* message);
};
