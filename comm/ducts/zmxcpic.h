// The CPI-C pipe: the byte stream of a pipe carried over an APPC conversation. The generic pipe
// holds the conversation logic (send turns, chunking, deallocation) and calls the CPI-C verbs
// through pure operations and portable return codes; the WinCPIC pipe implements them on the
// run-time bound "WINCPIC.DLL".
#pragma once

#include <cstdint>

#include "comm/bedrock/zmxdll.h"
#include "comm/bedrock/zmxini.h"
#include "comm/ducts/zmxpipe.h"
#include "platform/comm/wincpic/wincpic.h"

// Carries a pipe's bytes over a CPI-C conversation in three layers. ZMXGenericCPICPipe works with
// pure verb methods and portable codes, ZMXWINCPICPipe implements the verbs and translates the
// codes, and ZMXWINCPICDLLClass supplies the library entries beneath them. Pipes share one library
// object, theDLL, while conversation id, state and transfer buffer belong to each pipe.
constexpr uint32_t kZMXCPICBufferSize = 32747;

// The configuration record initializePipe takes (28 bytes).
struct CPICPipeInfo {
    uint32_t ulReserved;
    // Must stay at offset 4, where ZMXCommPipe::initializePipe reads it before any transport has
    // been chosen.
    uint32_t ulProtocol;
    char szSystemName[9];
    char szLocalTPName[11];
};
// The fields add up to 4 + 4 + 9 + 11 = 28 without padding; resizing an array would break the
// layout callers fill in.
static_assert(sizeof(CPICPipeInfo) == 28);

// Conversation states.
enum : uint16_t { CPIC_STATE_RESET = 1, CPIC_STATE_SEND = 2, CPIC_STATE_RECEIVE = 3 };

class ZMXGenericCPICPipe : public virtual ZMXAbstractCommPipe, public ZMXINIUser {
public:
    ZMXGenericCPICPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    // The derived part is already destroyed when this runs and the verbs are pure at this level,
    // so an open conversation has to be ended earlier, by the derived class.
    ~ZMXGenericCPICPipe() override;
    uint32_t assign(char* value, char* key) override;

    uint32_t configurePipeFromName(const char* symbolicName) override;
    uint32_t configurePipe(const char* path) override;
    uint32_t initializePipe(void* record) override;
    uint32_t makePipe(uint32_t mode) override;
    uint32_t connectPipe() override;
    uint32_t disconnectPipe() override;
    uint32_t openPipe(uint32_t mode) override;
    uint32_t writePipe(const void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t readPipe(void* buffer, uint32_t length, uint32_t* count) override;
    uint32_t closePipe() override;
    virtual uint32_t transactPipe(const void* request, uint32_t requestLength, void* reply, uint32_t replyLength,
                                  uint32_t* count);
    virtual uint32_t getCommProtocol() = 0;
    virtual uint32_t isValidProtocolStr(const char* name) = 0;
    virtual uint32_t calculateMaxBufferSize(const void* buffer, uint32_t length) = 0;
    // The verbs answer the CPI-C return code and leave it in the pipe's last-code word.
    virtual int32_t ZMXAcceptConversation() = 0;
    virtual int32_t ZMXSetReceiveType() = 0;
    virtual int32_t ZMXSetPrepareToReceive() = 0;
    // Data and a change of turn can arrive in one call, so both the data and the status output
    // need a look; the received length counts only when data was reported.
    virtual int32_t ZMXReceive(char* buffer, int32_t requested, int32_t* dataReceived, int32_t* received,
                               int32_t* statusReceived, int32_t* rtsReceived) = 0;
    // Comes before allocation, because it yields the conversation id that the later verbs name.
    virtual int32_t ZMXInitiateConversation() = 0;
    virtual int32_t ZMXAllocateConversation() = 0;
    virtual int32_t ZMXSend(const char* buffer, int32_t length, int32_t* rtsReceived) = 0;
    // CPI-C may hold sent bytes in a local buffer; a flush pushes them out without giving up the
    // turn.
    virtual int32_t ZMXFlush() = 0;
    virtual int32_t ZMXPrepareToReceive() = 0;
    virtual int32_t ZMXDeallocateConversation() = 0;
    // Only asks for the turn. The partner learns of it through its own request-to-send output and
    // remains the sender until it passes the turn.
    virtual int32_t ZMXRequestToSend() = 0;
    virtual int32_t ZMXWaitForConversation() = 0;
    // Has to precede the accept, since the name determines which incoming conversations this
    // program can take.
    virtual int32_t ZMXSetLocalTPName() = 0;
    // The stored portable code as a pipe error (3018 broken, 3017 nothing yet), else 0.
    virtual uint32_t setErrorValues();
    virtual const char* getReturnCodeMessage(int32_t code) = 0;
    // The unmap methods turn portable values into CPI-C ones and the map methods do the reverse,
    // so each pair has to be kept in step.
    virtual int32_t unmapReturnCode(int32_t portable) = 0;
    virtual int32_t unmapRqstToSendRcvd(int32_t portable) = 0;
    virtual int32_t unmapStatusRcvd(int32_t portable) = 0;
    virtual int32_t unmapDataRcvd(int32_t portable) = 0;
    virtual int32_t mapReturnCode(int32_t code) = 0;
    virtual int32_t mapRqstToSendRcvd(int32_t value) = 0;
    virtual int32_t mapStatusRcvd(int32_t value) = 0;
    virtual int32_t mapDataRcvd(int32_t value) = 0;

protected:
    uint32_t requestSendState();
    uint32_t notInitialized();
    uint32_t failWith(uint32_t code, const char* text);  // setErrorValues' code, else code with text

    // Eight raw bytes without a terminator, so it must not be handled as a string.
    unsigned char mConversationId[8];
    uint32_t mulProtocol;
    char mszSystemName[9];
    char mszLocalTPName[9];
    int32_t mlLastPortableCode;
    char mszServerPassword[9];
    char mszServerUserId[11];
    uint32_t mulUseSecurity;
    // Holds a CPIC_STATE value. The conversation is half-duplex, so data may be sent only while
    // this side has the turn.
    uint16_t musConversationState;
    uint32_t mulDeallocatePending;
    int32_t mlLastReturnCode;  // the CPI-C code of the last verb
    // Being part of the object, it makes each pipe larger than 32,000 bytes, which is a reason to
    // create pipes on the heap. Its size stays below the 32767 bytes one CPI-C send can carry.
    char mTransferBuffer[kZMXCPICBufferSize];
};

class ZMXWINCPICDLLClass : public virtual ZMXErrorClass {
public:
    explicit ZMXWINCPICDLLClass(ZMXErrorStruct* errorStruct);
    ~ZMXWINCPICDLLClass() override;
    // Loads the library (one more hold) and binds every entry; 0, 2700 or 2701.
    virtual uint32_t loadWINCPICDLL();
    int WinCPICStartup(uint16_t version, WCPICDATA* data);  // 2702 when unbound
    int WinCPICCleanup();
    // The verbs take their arguments by pointer, lengths included, and give the outcome through
    // the last one instead of a function result.
    void cmaccp(unsigned char* c, CM_INT32* rc);
    void cmsrt(unsigned char* c, CM_INT32* type, CM_INT32* rc);
    void cmsptr(unsigned char* c, CM_INT32* type, CM_INT32* rc);
    void cmrcv(unsigned char* c, unsigned char* buffer, CM_INT32* requested, CM_INT32* dataReceived, CM_INT32* received,
               CM_INT32* status, CM_INT32* rts, CM_INT32* rc);
    void cminit(unsigned char* c, unsigned char* destination, CM_INT32* rc);
    void cmscsp(unsigned char* c, unsigned char* password, CM_INT32* length, CM_INT32* rc);
    void cmscsu(unsigned char* c, unsigned char* userId, CM_INT32* length, CM_INT32* rc);
    void cmscst(unsigned char* c, CM_INT32* type, CM_INT32* rc);
    void cmallc(unsigned char* c, CM_INT32* rc);
    void cmsend(unsigned char* c, unsigned char* buffer, CM_INT32* length, CM_INT32* rts, CM_INT32* rc);
    void cmflus(unsigned char* c, CM_INT32* rc);
    void cmptr(unsigned char* c, CM_INT32* rc);
    void cmdeal(unsigned char* c, CM_INT32* rc);
    void cmrts(unsigned char* c, CM_INT32* rc);
    void cmsltp(unsigned char* c, unsigned char* tpName, CM_INT32* length, CM_INT32* rc);
    // Two codes come back: conversationRc belongs to the operation that finished, rc to the wait
    // itself, and the first has meaning only if the wait succeeded.
    void cmwait(unsigned char* c, CM_INT32* conversationRc, CM_INT32* rc);
    static bool unLoadDLL();
    static ZMXDLLClass theDLL;

private:
    // Kept per object although theDLL is shared, so one pipe's holds can be told from those of the
    // others.
    uint32_t mulHolds;
};

// As the most derived class, it constructs the virtual bases itself, whatever the generic pipe's
// constructor passes to them. Bases are destroyed in reverse order, so the library part goes
// before the generic pipe, and verbs must be finished by then.
class ZMXWINCPICPipe : public ZMXGenericCPICPipe, public ZMXWINCPICDLLClass {
public:
    ZMXWINCPICPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize);
    ~ZMXWINCPICPipe() override;
    uint32_t configurePipeFromName(const char* symbolicName) override;
    uint32_t configurePipe(const char* path) override;
    uint32_t initializePipe(void* record) override;
    uint32_t getCommProtocol() override;
    uint32_t isValidProtocolStr(const char* name) override;
    uint32_t calculateMaxBufferSize(const void* buffer, uint32_t length) override;
    int32_t ZMXAcceptConversation() override;
    int32_t ZMXSetReceiveType() override;
    int32_t ZMXSetPrepareToReceive() override;
    int32_t ZMXReceive(char* buffer, int32_t requested, int32_t* dataReceived, int32_t* received,
                       int32_t* statusReceived, int32_t* rtsReceived) override;
    int32_t ZMXInitiateConversation() override;
    int32_t ZMXAllocateConversation() override;
    int32_t ZMXSend(const char* buffer, int32_t length, int32_t* rtsReceived) override;
    int32_t ZMXFlush() override;
    int32_t ZMXPrepareToReceive() override;
    int32_t ZMXDeallocateConversation() override;
    int32_t ZMXRequestToSend() override;
    int32_t ZMXWaitForConversation() override;
    int32_t ZMXSetLocalTPName() override;
    const char* getReturnCodeMessage(int32_t code) override;
    int32_t unmapReturnCode(int32_t portable) override;
    int32_t unmapRqstToSendRcvd(int32_t portable) override;
    int32_t unmapStatusRcvd(int32_t portable) override;
    int32_t unmapDataRcvd(int32_t portable) override;
    int32_t mapReturnCode(int32_t code) override;
    int32_t mapRqstToSendRcvd(int32_t value) override;
    int32_t mapStatusRcvd(int32_t value) override;
    int32_t mapDataRcvd(int32_t value) override;
    // The loader's codes for a missing library (2700) or entry (2701) are recorded as 3023.
    uint32_t setPrimaryError(uint32_t code, const char* format, const char* arg1 = nullptr,
                             const char* arg2 = nullptr, const char* arg3 = nullptr) override;

private:
    uint32_t bind();
    int32_t verb(int32_t rc, const char* line, uint32_t recordAs = 0);
    bool mStarted;
};

// Balances every WinCPIC start-up not yet cleaned up and releases the library; run when the last
// user of the pipes library goes.
void WinCPICDLLUnLoad();
