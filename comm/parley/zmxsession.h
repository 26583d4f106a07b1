// The single message session: whole messages between two partner processes over one facade pipe
// chosen by a symbolic name, with an optional open handshake, and pipe failures turned into
// session errors 6001 to 6020.
#pragma once

#include <cstdint>

#include "comm/bedrock/prof.h"
#include "comm/bedrock/zmxini.h"
#include "comm/ducts/zmxcommpipe.h"
#include "platform/comm/zmxerror.h"
#include "platform/comm/zmxmsg.h"

class ZMXMultiSession;

// Session modes (the mode argument of openWithName).
enum : uint32_t {
    SESS_BLOCKING_MODE = 0,
    SESS_NON_BLOCKING_MODE = 1,
    SESS_TIMEOUT_MODE = 2,
    SESS_DEFERRED_REPLY_MODE = 3,  // blocking; the server's handshake reply waits for sendInitReply
    SESS_CONFIGURED_MODE = 4,
};

// The largest message a session accepts from its partner, header included.
constexpr uint32_t kZMXMaxSessionMessage = 64u * 1024u * 1024u;

// How long a server waits for a connected partner's open handshake when the session has no
// timeout of its own (non-blocking pipes; a blocking read waits in the system).
constexpr uint32_t kZMXHandshakeWaitMs = 5000;

class ZMXSingleSession : public ZMXINIUser, public ZMXErrorClass {
public:
    explicit ZMXSingleSession(ZMXErrorStruct* errorStruct);
    ~ZMXSingleSession() override;
    uint32_t assign(char* value, char* key) override;
    virtual uint32_t openWithName(const char* symbolicName, uint32_t mode, uint32_t timeout, uint32_t server);
    virtual uint32_t send(ZMXMessage* message);
    virtual uint32_t receive(ZMXMessage* message);
    virtual uint32_t close();
    virtual uint32_t setSessTimeOut(uint32_t timeout);
    virtual uint32_t getSessTimeOut(uint32_t* timeout);
    virtual uint32_t setINIFileName(const char* name);
    virtual void setProfileHandle(_ProfileRec* profile);
    virtual uint32_t setRecoveryRetries(uint32_t retries);
    virtual uint32_t getRecoveryRetries(uint32_t* retries);
    virtual uint32_t setHandshakeStatus(uint32_t status);
    virtual uint32_t getHandshakeStatus(uint32_t* status);
    virtual uint32_t tempClose();
    virtual uint32_t reOpen();
    virtual uint32_t returnToList();
    virtual uint32_t checkConnection();
    virtual uint32_t sendInitReply();

protected:
    // Records and returns the session error for a pipe code (or a session code as it is).
    uint32_t processError(uint32_t code, const char* text);

    // Reads the section's session keys and makes a fresh facade pipe configured from the name.
    uint32_t configureFromName(const char* symbolicName);
    uint32_t serverHandshake();
    uint32_t writeEmptyMessage();
    uint32_t notOpen();
    // Checks a partner's open handshake header and answers it (unless the reply is deferred).
    uint32_t acceptHandshakeHeader(const char* header);

    ZMXCommPipe* mpCommPipe;
    char mszServerName[128];
    ZMXMultiSession* mpMultiSession;  // set only by a chain session; not owned
    uint32_t mulSessionMode;
    uint32_t mulServer;
    uint32_t mulHandshake;

private:
    uint32_t setMsgChkVal(ZMXMessage* message, uint32_t value);
    uint32_t makeOrOpen();
    uint32_t clientHandshake();

    char* mpszINIFileName;
    uint32_t mulRecoveryRetries;
    uint32_t mulSessionTimeOut;
    uint32_t mulTempClosed;
    _ProfileRec* mpProfile;
};
