// The WinCPIC binding (one shared set of entries per process, bound again by every configuration)
// and the CPI-C pipe's verbs on it: return codes into the last-code word, code names into the
// secondary error, and the portable code tables.
#include <atomic>
#include <cstring>
#include <mutex>

#include "comm/bedrock/zmxos.h"
#include "comm/ducts/zmxcpic.h"

namespace {

// Calls the WinCPIC library through a table of entry points shared by the process, and gives a
// pipe its conversation verbs on top of that table. A configuration runs the generic CPI-C step
// first and then bind(), which loads the library, fills the table and starts WinCPIC once per
// pipe. After that a ZMX verb goes through its lower-case wrapper to the table and hands the
// return code to verb(), which stores it and words a failure. Loading and unloading take one bind
// mutex, and the startup and cleanup counts let the process end what is still open.
struct CpicEntries {
    CMACCP_t CMACCP = nullptr;
    CMSRT_t CMSRT = nullptr;
    CMSPTR_t CMSPTR = nullptr;
    CMRCV_t CMRCV = nullptr;
    CMINIT_t CMINIT = nullptr;
    CMSCSP_t CMSCSP = nullptr;
    CMSCSU_t CMSCSU = nullptr;
    CMSCST_t CMSCST = nullptr;
    CMALLC_t CMALLC = nullptr;
    CMSEND_t CMSEND = nullptr;
    CMFLUS_t CMFLUS = nullptr;
    CMPTR_t CMPTR = nullptr;
    CMDEAL_t CMDEAL = nullptr;
    CMRTS_t CMRTS = nullptr;
    CMSLTP_t CMSLTP = nullptr;
    CMWAIT_t CMWAIT = nullptr;
    WinCPICStartup_t WinCPICStartup = nullptr;
    WinCPICCleanup_t WinCPICCleanup = nullptr;
};

CpicEntries s_cpicEntries;
std::atomic<uint32_t> s_startups{0};
std::atomic<uint32_t> s_cleanups{0};

std::mutex& CpicBindMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// getReturnCodeMessage() has a name for this code, so a call with no library bound shows as a
// named failure rather than as the 0 the verbs start from.
constexpr int32_t kUnbound = CM_PRODUCT_SPECIFIC_ERROR;  // a verb through an entry that is not bound

}  // namespace


// ---- binding -------------------------------------------------------------------------------

ZMXWINCPICDLLClass::ZMXWINCPICDLLClass(ZMXErrorStruct* errorStruct) : mulHolds(0) {
    setErrorStructPointer(errorStruct);
}

// Gives back each reference this object took, one per successful load: a pipe configured three
// times holds three. The shared table is cleared only when no other object keeps the library,
// since their calls still go through it.
ZMXWINCPICDLLClass::~ZMXWINCPICDLLClass() {
    std::lock_guard<std::mutex> lock(CpicBindMutex());
    for (; mulHolds > 0; --mulHolds) theDLL.unloadDLL();
    if (theDLL.getRefCount() == 0) s_cpicEntries = CpicEntries{};
}

// Loads the library and resolves every entry under the bind mutex. Each call adds a reference,
// even when the library is already there, and a nonzero return is the loader's code.
uint32_t ZMXWINCPICDLLClass::loadWINCPICDLL() {
    std::lock_guard<std::mutex> lock(CpicBindMutex());
    ZMXErrorStruct* record = getErrorStructPointer();
    if (uint32_t rc = theDLL.loadDLL("WINCPIC.DLL", record)) return rc;
    // The hold is counted before the entries are looked up, so a missing entry still leaves a
    // reference that the destructor gives back.
    ++mulHolds;
    // Entries are gathered in a local table and copied to the shared one after the last is found;
    // a failed lookup leaves the earlier binding as it was.
    CpicEntries e;
    struct Bind { void** slot; const char* name; } binds[] = {
        {reinterpret_cast<void**>(&e.CMACCP), "CMACCP"}, {reinterpret_cast<void**>(&e.CMSRT), "CMSRT"},
        {reinterpret_cast<void**>(&e.CMSPTR), "CMSPTR"}, {reinterpret_cast<void**>(&e.CMRCV), "CMRCV"},
        {reinterpret_cast<void**>(&e.CMINIT), "CMINIT"}, {reinterpret_cast<void**>(&e.CMSCSP), "CMSCSP"},
        {reinterpret_cast<void**>(&e.CMSCSU), "CMSCSU"}, {reinterpret_cast<void**>(&e.CMSCST), "CMSCST"},
        {reinterpret_cast<void**>(&e.CMALLC), "CMALLC"}, {reinterpret_cast<void**>(&e.CMSEND), "CMSEND"},
        {reinterpret_cast<void**>(&e.CMFLUS), "CMFLUS"}, {reinterpret_cast<void**>(&e.CMPTR), "CMPTR"},
        {reinterpret_cast<void**>(&e.CMDEAL), "CMDEAL"}, {reinterpret_cast<void**>(&e.CMRTS), "CMRTS"},
        {reinterpret_cast<void**>(&e.CMSLTP), "CMSLTP"}, {reinterpret_cast<void**>(&e.CMWAIT), "CMWAIT"},
        {reinterpret_cast<void**>(&e.WinCPICStartup), "WinCPICStartup"},
        {reinterpret_cast<void**>(&e.WinCPICCleanup), "WinCPICCleanup"},
    };
    for (const Bind& b : binds)
        if (uint32_t rc = theDLL.loadProcAddr(b.slot, b.name, record)) return rc;
    s_cpicEntries = e;
    return 0;
}

int ZMXWINCPICDLLClass::WinCPICStartup(uint16_t version, WCPICDATA* data) {
    if (!s_cpicEntries.WinCPICStartup) return 2702;
    // Raised before the call, so failed startups count too; WinCPICDLLUnLoad() compares this
    // number with s_cleanups.
    ++s_startups;
    return s_cpicEntries.WinCPICStartup(version, data);
}

int ZMXWINCPICDLLClass::WinCPICCleanup() {
    if (!s_cpicEntries.WinCPICCleanup) return 0;
    ++s_cleanups;
    return s_cpicEntries.WinCPICCleanup();
}

// Calls the named entry or, if it is null, stores kUnbound in *rc. It needs a parameter called rc
// in the method that uses it, as the wrappers return nothing and report through that pointer
// alone. The do-while makes the expansion one statement, so the caller's semicolon fits.
#define HL_CPIC_CALL(entry, ...)                  \
    do {                                          \
        if (s_cpicEntries.entry) s_cpicEntries.entry(__VA_ARGS__); \
        else *rc = kUnbound;                      \
    } while (0)

void ZMXWINCPICDLLClass::cmaccp(unsigned char* c, CM_INT32* rc) { HL_CPIC_CALL(CMACCP, c, rc); }
void ZMXWINCPICDLLClass::cmsrt(unsigned char* c, CM_INT32* t, CM_INT32* rc) { HL_CPIC_CALL(CMSRT, c, t, rc); }
void ZMXWINCPICDLLClass::cmsptr(unsigned char* c, CM_INT32* t, CM_INT32* rc) { HL_CPIC_CALL(CMSPTR, c, t, rc); }
void ZMXWINCPICDLLClass::cmrcv(unsigned char* c, unsigned char* b, CM_INT32* q, CM_INT32* d, CM_INT32* r, CM_INT32* s,
                               CM_INT32* t, CM_INT32* rc) {
    HL_CPIC_CALL(CMRCV, c, b, q, d, r, s, t, rc);
}
void ZMXWINCPICDLLClass::cminit(unsigned char* c, unsigned char* d, CM_INT32* rc) { HL_CPIC_CALL(CMINIT, c, d, rc); }
void ZMXWINCPICDLLClass::cmscsp(unsigned char* c, unsigned char* p, CM_INT32* l, CM_INT32* rc) {
    HL_CPIC_CALL(CMSCSP, c, p, l, rc);
}
void ZMXWINCPICDLLClass::cmscsu(unsigned char* c, unsigned char* u, CM_INT32* l, CM_INT32* rc) {
    HL_CPIC_CALL(CMSCSU, c, u, l, rc);
}
void ZMXWINCPICDLLClass::cmscst(unsigned char* c, CM_INT32* t, CM_INT32* rc) { HL_CPIC_CALL(CMSCST, c, t, rc); }
void ZMXWINCPICDLLClass::cmallc(unsigned char* c, CM_INT32* rc) { HL_CPIC_CALL(CMALLC, c, rc); }
void ZMXWINCPICDLLClass::cmsend(unsigned char* c, unsigned char* b, CM_INT32* l, CM_INT32* t, CM_INT32* rc) {
    HL_CPIC_CALL(CMSEND, c, b, l, t, rc);
}
void ZMXWINCPICDLLClass::cmflus(unsigned char* c, CM_INT32* rc) { HL_CPIC_CALL(CMFLUS, c, rc); }
void ZMXWINCPICDLLClass::cmptr(unsigned char* c, CM_INT32* rc) { HL_CPIC_CALL(CMPTR, c, rc); }
void ZMXWINCPICDLLClass::cmdeal(unsigned char* c, CM_INT32* rc) { HL_CPIC_CALL(CMDEAL, c, rc); }
void ZMXWINCPICDLLClass::cmrts(unsigned char* c, CM_INT32* rc) { HL_CPIC_CALL(CMRTS, c, rc); }
void ZMXWINCPICDLLClass::cmsltp(unsigned char* c, unsigned char* n, CM_INT32* l, CM_INT32* rc) {
    HL_CPIC_CALL(CMSLTP, c, n, l, rc);
}
void ZMXWINCPICDLLClass::cmwait(unsigned char* c, CM_INT32* r, CM_INT32* rc) { HL_CPIC_CALL(CMWAIT, c, r, rc); }
#undef HL_CPIC_CALL

// Cleanup comes before the unload because the entry lies inside the library. The result tells
// whether a reference was held on entry, which is what lets WinCPICDLLUnLoad() stop.
bool ZMXWINCPICDLLClass::unLoadDLL() {
    std::lock_guard<std::mutex> lock(CpicBindMutex());
    if (s_cpicEntries.WinCPICCleanup) {
        ++s_cleanups;
        s_cpicEntries.WinCPICCleanup();
    }
    bool released = theDLL.getRefCount() > 0;
    theDLL.unloadDLL();
    if (theDLL.getRefCount() == 0) s_cpicEntries = CpicEntries{};
    return released;
}

// Ends what is still started. With three startups and one cleanup it makes up to two more
// cleanups, but stops early once no library reference is left, since the count could then no
// longer rise and the loop would not end.
void WinCPICDLLUnLoad() {
    while (s_cleanups < s_startups)
        if (!ZMXWINCPICDLLClass::unLoadDLL()) break;
}

// ---- pipe ----------------------------------------------------------------------------------

ZMXWINCPICPipe::ZMXWINCPICPipe(ZMXErrorStruct* errorStruct, uint32_t defaultPeekSize)
    : ZMXAbstractCommPipe(errorStruct, defaultPeekSize), ZMXGenericCPICPipe(errorStruct, defaultPeekSize),
      ZMXWINCPICDLLClass(errorStruct), mStarted(false) {}

// The body runs before the base class releases the library, so the cleanup entry is still bound
// here. Only a pipe whose own startup succeeded cleans up.
ZMXWINCPICPipe::~ZMXWINCPICPipe() {
    if (mStarted) WinCPICCleanup();
}

// Turns the codes 2700 and 2701 into 3023 with its own text, dropping the format and arguments
// given; other codes pass through.
uint32_t ZMXWINCPICPipe::setPrimaryError(uint32_t code, const char* format, const char* arg1, const char* arg2,
                                         const char* arg3) {
    if (code == 2700 || code == 2701)
        return ZMXErrorClass::setPrimaryError(3023, "Protocol support software is missing or not loaded!");
    return ZMXErrorClass::setPrimaryError(code, format, arg1, arg2, arg3);
}

// Loads the library, starts WinCPIC if this pipe has not done so, and only then marks the pipe
// initialized. A repeated configuration loads again, which renews the table, but mStarted keeps it
// from a second startup, so the single cleanup in the destructor matches.
uint32_t ZMXWINCPICPipe::bind() {
    mboolIsInitialized = 0;
    if (loadWINCPICDLL() != 0) {
        ZMXErrorStruct* record = getErrorStructPointer();
        // The record's primary code and text go to the secondary error before 3008 overwrites
        // them.
        setSecondaryError(record->ulPrimaryCode, "%s", record->szPrimaryMsg);
        return ZMXErrorClass::setPrimaryError(3008, "An error occured while configuring the Comm Pipe!");
    }
    if (!mStarted) {
        WCPICDATA data{};
        int started = WinCPICStartup(1, &data);
        if (started != 0) {
            mlLastReturnCode = started;
            setSecondaryError(static_cast<uint32_t>(started), "WinCPICStartup()");
            return ZMXErrorClass::setPrimaryError(3008, "Error initializing WINCPIC.DLL!");
        }
        mStarted = true;
    }
    mboolIsInitialized = 1;
    return 0;
}

// The generic part comes first; if it refuses the configuration, its code is returned and the
// library is not touched.
uint32_t ZMXWINCPICPipe::configurePipeFromName(const char* symbolicName) {
    if (uint32_t rc = ZMXGenericCPICPipe::configurePipeFromName(symbolicName)) return rc;
    return bind();
}

uint32_t ZMXWINCPICPipe::configurePipe(const char* path) {
    if (uint32_t rc = ZMXGenericCPICPipe::configurePipe(path)) return rc;
    return bind();
}

uint32_t ZMXWINCPICPipe::initializePipe(void* record) {
    if (uint32_t rc = ZMXGenericCPICPipe::initializePipe(record)) return rc;
    return bind();
}

uint32_t ZMXWINCPICPipe::getCommProtocol() { return PIPE_WIN31_WINCPIC_PROTOCOL; }

uint32_t ZMXWINCPICPipe::isValidProtocolStr(const char* name) {
    return name && std::strcmp(name, "PIPE_WIN31_WINCPIC_PROTOCOL") == 0 ? 1 : 0;
}

uint32_t ZMXWINCPICPipe::calculateMaxBufferSize(const void*, uint32_t length) { return length; }

// Keeps the code; a failure names the code in the secondary error (under recordAs when given).
int32_t ZMXWINCPICPipe::verb(int32_t rc, const char* line, uint32_t recordAs) {
    mlLastReturnCode = rc;
    if (rc != 0) {
        // The text comes from rc even when recordAs replaces the number: code 6 from ZMXSend() is
        // recorded as 3043 with the name CM_SECURITY_NOT_VALID.
        setSecondaryError(recordAs ? recordAs : static_cast<uint32_t>(rc), line, getReturnCodeMessage(rc));
        mlLastPortableCode = mapReturnCode(rc);
    }
    return rc;
}

int32_t ZMXWINCPICPipe::ZMXAcceptConversation() {
    CM_INT32 rc = 0;
    cmaccp(mConversationId, &rc);
    return verb(rc, "ZMXAcceptConversation() %s\n");
}

int32_t ZMXWINCPICPipe::ZMXSetReceiveType() {
    // With this type a receive returns at once, giving CM_UNSUCCESSFUL when nothing has arrived,
    // instead of blocking; the polling in ZMXRequestToSend() counts on it.
    CM_INT32 rc = 0, type = CM_RECEIVE_IMMEDIATE;
    cmsrt(mConversationId, &type, &rc);
    return verb(rc, "ZMXSetReceiveType() %s\n");
}

int32_t ZMXWINCPICPipe::ZMXSetPrepareToReceive() {
    CM_INT32 rc = 0, type = CM_PREP_TO_RECEIVE_FLUSH;
    cmsptr(mConversationId, &type, &rc);
    return verb(rc, "ZMXSetPrepareToReceive() %s\n");
}

int32_t ZMXWINCPICPipe::ZMXReceive(char* buffer, int32_t requested, int32_t* dataReceived, int32_t* received,
                                   int32_t* statusReceived, int32_t* rtsReceived) {
    CM_INT32 rc = 0, want = requested;
    cmrcv(mConversationId, reinterpret_cast<unsigned char*>(buffer), &want, dataReceived, received, statusReceived,
          rtsReceived, &rc);
    return verb(rc, "ZMXReceive() %s\n");
}

// Creates the conversation for the symbolic destination and, if mulUseSecurity is set, adds the
// security type, password and user id. These must be in place before ZMXAllocateConversation(), as
// CPI-C takes them only on an unallocated conversation. The first security step that fails returns
// its own code and the rest are skipped.
int32_t ZMXWINCPICPipe::ZMXInitiateConversation() {
    CM_INT32 rc = 0;
    unsigned char destination[9];
    std::memcpy(destination, mszSystemName, sizeof destination);
    cminit(mConversationId, destination, &rc);
    verb(rc, "ZMXInitiateConversation() %s\n");
    if (!mulUseSecurity) return rc;
    // The type goes first: CPI-C accepts a password or user id only when the security type is
    // CM_SECURITY_PROGRAM.
    CM_INT32 type = CM_SECURITY_PROGRAM, step = 0;
    cmscst(mConversationId, &type, &step);
    if (verb(step, "ZMXInitiateConversation() -cmscst- %s\n")) return step;
    CM_INT32 length = static_cast<CM_INT32>(std::strlen(mszServerPassword));
    cmscsp(mConversationId, reinterpret_cast<unsigned char*>(mszServerPassword), &length, &step);
    if (verb(step, "ZMXInitiateConversation() -cmscsp- %s\n")) return step;
    length = static_cast<CM_INT32>(std::strlen(mszServerUserId));
    cmscsu(mConversationId, reinterpret_cast<unsigned char*>(mszServerUserId), &length, &step);
    if (verb(step, "ZMXInitiateConversation() -cmscsu- %s\n")) return step;
    return rc;
}

int32_t ZMXWINCPICPipe::ZMXAllocateConversation() {
    CM_INT32 rc = 0;
    cmallc(mConversationId, &rc);
    return verb(rc, "ZMXAllocateConversation() %s\n");
}

int32_t ZMXWINCPICPipe::ZMXSend(const char* buffer, int32_t length, int32_t* rtsReceived) {
    CM_INT32 rc = 0, size = length;
    cmsend(mConversationId, reinterpret_cast<unsigned char*>(const_cast<char*>(buffer)), &size, rtsReceived, &rc);
    return verb(rc, "ZMXSend() %s\n", rc == CM_SECURITY_NOT_VALID ? 3043 : 0);
}

int32_t ZMXWINCPICPipe::ZMXFlush() {
    CM_INT32 rc = 0;
    cmflus(mConversationId, &rc);
    return verb(rc, "ZMXFlush() %s\n");
}

int32_t ZMXWINCPICPipe::ZMXPrepareToReceive() {
    CM_INT32 rc = 0;
    cmptr(mConversationId, &rc);
    return verb(rc, "ZMXPrepareToReceive() %s\n");
}

int32_t ZMXWINCPICPipe::ZMXDeallocateConversation() {
    CM_INT32 rc = 0;
    cmdeal(mConversationId, &rc);
    return verb(rc, "ZMXDeallocateConversation() %s\n");
}

// Asks the partner for the turn, then polls with empty receives until a status arrives, the call
// fails or the rounds run out. A return of 0 alone does not mean the turn came:
// musConversationState is set to CPIC_STATE_SEND only on CM_SEND_RECEIVED.
int32_t ZMXWINCPICPipe::ZMXRequestToSend() {
    static constexpr int kMaxRounds = 600;  // a minute of 100 ms waits for the partner's turn
    CM_INT32 rc = 0;
    cmrts(mConversationId, &rc);
    if (verb(rc, "ZMXRequestToSend() %s\n")) return rc;
    CM_INT32 data = 0, received = 0, status = CM_NO_STATUS_RECEIVED, rts = 0;
    for (int round = 0; round < kMaxRounds; ++round) {
        ZMXSleep(100);
        CM_INT32 none = 0;
        // A receive of zero bytes picks up status without taking data, so no buffer is needed.
        cmrcv(mConversationId, nullptr, &none, &data, &received, &status, &rts, &rc);
        // CM_UNSUCCESSFUL means nothing has come yet, and CM_OK without a status is no answer
        // either; both go another round.
        if (rc != CM_UNSUCCESSFUL && status != CM_NO_STATUS_RECEIVED) break;
        if (rc != CM_UNSUCCESSFUL && rc != CM_OK) break;
    }
    mlLastReturnCode = rc;
    if (rc != 0) return verb(rc, "ZMXRequestToSend() %s\n");
    if (status == CM_SEND_RECEIVED) {
        musConversationState = CPIC_STATE_SEND;
    } else {
        setSecondaryError(static_cast<uint32_t>(status), "ZMXRequestToSend %s\n", "");
    }
    return rc;
}

int32_t ZMXWINCPICPipe::ZMXWaitForConversation() {
    CM_INT32 rc = 0, conversationRc = 0;
    cmwait(mConversationId, &conversationRc, &rc);
    return verb(rc, "ZMXWaitForConversation() %s\n");
}

int32_t ZMXWINCPICPipe::ZMXSetLocalTPName() {
    CM_INT32 rc = 0, length = static_cast<CM_INT32>(std::strlen(mszLocalTPName));
    unsigned char name[9];
    std::memcpy(name, mszLocalTPName, sizeof name);
    cmsltp(mConversationId, name, &length, &rc);
    return verb(rc, "ZMXSetLocalTPName() %s\n");
}

const char* ZMXWINCPICPipe::getReturnCodeMessage(int32_t code) {
    struct Name { int32_t code; const char* name; };
    static const Name names[] = {
        {0, "CM_OK"}, {1, "CM_ALLOCATE_FAILURE_NO_RETRY"}, {2, "CM_ALLOCATE_FAILURE_RETRY"},
        {3, "CM_CONVERSATION_TYPE_MISMATCH"}, {5, "CM_PIP_NOT_SPECIFIED_CORRECTLY"}, {6, "CM_SECURITY_NOT_VALID"},
        {10, "CM_TP_NOT_AVAILABLE_NO_RETRY"}, {11, "CM_TP_NOT_AVAILABLE_RETRY"}, {17, "CM_DEALLOCATED_ABEND"},
        {18, "CM_DEALLOCATED_NORMAL"}, {19, "CM_PARAMETER_ERROR"}, {20, "CM_PRODUCT_SPECIFIC_ERROR"},
        {21, "CM_PROGRAM_ERROR_NO_TRUNC"}, {22, "CM_PROGRAM_ERROR_PURGING"}, {23, "CM_PROGRAM_ERROR_TRUNC"},
        {24, "CM_PROGRAM_PARAMETER_CHECK"}, {25, "CM_PROGRAM_STATE_CHECK"}, {26, "CM_RESOURCE_FAILURE_NO_RETRY"},
        {27, "CM_RESOURCE_FAILURE_RETRY"}, {28, "CM_UNSUCCESSFUL"}, {30, "CM_DEALLOCATED_ABEND_SVC"},
        {31, "CM_DEALLOCATED_ABEND_TIMER"}, {32, "CM_SVC_ERROR_NO_TRUNC"}, {33, "CM_SVC_ERROR_PURGING"},
        {34, "CM_SVC_ERROR_TRUNC"}, {35, "CM_OPERATION_INCOMPLETE"}, {36, "CM_SYSTEM_EVENT"},
        {37, "CM_OPERATION_NOT_ACCEPTED"},
    };
    for (const Name& n : names)
        if (n.code == code) return n.name;
    return "";
}

// Closes gaps in the CPI-C numbers: 10 becomes 9, 25 becomes 19 and 35 becomes 28. Codes without a
// place, 4 or 29 for example, become 31.
int32_t ZMXWINCPICPipe::mapReturnCode(int32_t code) {
    if (code >= 0 && code <= 3) return code;
    if (code == 5) return 4;
    if (code == 6) return 5;
    if (code == 10 || code == 11) return code - 1;
    if (code >= 17 && code <= 28) return code - 6;
    if (code >= 30 && code <= 37) return code - 7;
    return 31;
}

// The inverse of mapReturnCode() for mapped codes: 19 gives 25 again. The unused 6 to 8, and 31,
// become 38, which mapReturnCode() turns back into 31.
int32_t ZMXWINCPICPipe::unmapReturnCode(int32_t portable) {
    if (portable >= 0 && portable <= 3) return portable;
    if (portable == 4) return 5;
    if (portable == 5) return 6;
    if (portable == 9 || portable == 10) return portable + 1;
    if (portable >= 11 && portable <= 22) return portable + 6;
    if (portable >= 23 && portable <= 30) return portable + 7;
    return 38;
}

// The maps of the receive results keep known values and fold the rest, negatives included, into
// the next number: here 7 becomes 4, for the status it becomes 5 and for the request-to-send flag
// 2.
int32_t ZMXWINCPICPipe::mapDataRcvd(int32_t value) { return value >= 0 && value <= 3 ? value : 4; }
int32_t ZMXWINCPICPipe::unmapDataRcvd(int32_t portable) { return portable >= 0 && portable <= 3 ? portable : 4; }
int32_t ZMXWINCPICPipe::mapStatusRcvd(int32_t value) { return value >= 0 && value <= 4 ? value : 5; }
int32_t ZMXWINCPICPipe::unmapStatusRcvd(int32_t portable) { return portable >= 0 && portable <= 4 ? portable : 5; }
int32_t ZMXWINCPICPipe::mapRqstToSendRcvd(int32_t value) { return value >= 0 && value <= 1 ? value : 2; }
int32_t ZMXWINCPICPipe::unmapRqstToSendRcvd(int32_t portable) { return portable >= 0 && portable <= 1 ? portable : 2; }
