// The asynchronous single session: a session over the asynchronous facade pipe whose client side
// never blocks. The open handshake and all later traffic are driven by the pipe's events, which
// the socket monitor delivers through a callback on its own thread.
#pragma once

#include <atomic>
#include <vector>

#include <cstdint>

#include "comm/ducts/zmxasynccommpipe.h"
#include "comm/parley/zmxsession.h"  // the session modes
#include "platform/comm/zmxerror.h"
#include "platform/comm/zmxmsg.h"

class ZMXAsyncSingleSession;

// Events the session hands its user: the pipe's, plus 5 when the session is open.
enum : uint32_t {
    SESS_EVENT_READ = 1,
    SESS_EVENT_WRITE = 2,
    SESS_EVENT_OPEN = 5,
    SESS_EVENT_CLOSE = 6,
    SESS_EVENT_NOTIFY = 7,
};

using ZMXSessionCallBack = void (*)(void* userData, uint32_t event, ZMXAsyncSingleSession* session);

// Handshake states.
enum : uint32_t {
    SESS_HS_IDLE = 0,
    SESS_HS_SENT = 1,
    SESS_HS_CONNECTED = 2,
    SESS_HS_REFUSED = 4,
};

struct ZMXSessionCallBackBlock {
    ZMXAsyncSingleSession* session;
    ZMXSessionCallBack callBack;
    void* userData;
};

// The callback registered with the pipe: datum is the session's callback block.
void SessionCallBack(void* userData, uint32_t event);

class ZMXAsyncSingleSession : public ZMXErrorClass {
public:
    explicit ZMXAsyncSingleSession(ZMXErrorStruct* errorStruct);
    ~ZMXAsyncSingleSession() override;
    virtual uint32_t openWithName(const char* symbolicName, uint32_t mode, uint32_t timeout, uint32_t server);
    virtual uint32_t send(ZMXMessage* message);
    virtual uint32_t receive(ZMXMessage* message);
    virtual uint32_t close();
    virtual uint32_t setSessTimeOut(uint32_t timeout);
    virtual uint32_t getSessTimeOut(uint32_t* timeout);
    virtual uint32_t setINIFileName(const char* name);
    virtual uint32_t registerCallBack(ZMXSessionCallBack callBack, void* userData);
    virtual uint32_t registerUserData(void* userData);
    virtual void sessionCallBack(ZMXSessionCallBackBlock* block, uint32_t event);
    virtual uint32_t returnToList();

    uint32_t getHandshakeState() const { return mulHandshakeState; }

protected:
    uint32_t processError(uint32_t code, const char* text);
    ZMXAsyncCommPipe* mpCommPipe;

private:
    uint32_t setMsgChkVal(ZMXMessage* message, uint32_t value);
    uint32_t serverHandshake(uint32_t mode);
    uint32_t writeEmptyMessage();

    char mszServerName[128];
    char* mpszINIFileName;
    std::atomic<uint32_t> mulHandshakeState;  // set on the monitor's thread, read on the user's
    std::vector<char> mPartial;  // the message being received, kept across receives until whole
    uint32_t mulExpected = 0;    // its length
    ZMXSessionCallBackBlock mCallBack;
    uint32_t mulCallBackRegistered;
};
