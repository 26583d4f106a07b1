// The CPI-C entries of "WINCPIC.DLL" as the pipes library calls them: every argument by address,
// the return code last. Conversations are carried over TCP on loopback; a side-information file
// (named by HL_WINCPIC_SIDEINFO) maps each symbolic destination name and each local TP name to a
// loopback port ("NAME=PORT" lines) and may hold the credentials that accepting programs demand
// ("SECURITY=USER:PASSWORD").
#pragma once

#include <cstddef>
#include <cstdint>

using CM_INT32 = int32_t;

enum : CM_INT32 {
    CM_OK = 0,
    CM_ALLOCATE_FAILURE_NO_RETRY = 1,
    CM_ALLOCATE_FAILURE_RETRY = 2,
    CM_SECURITY_NOT_VALID = 6,
    CM_DEALLOCATED_ABEND = 17,
    CM_DEALLOCATED_NORMAL = 18,
    CM_PARAMETER_ERROR = 19,
    CM_PRODUCT_SPECIFIC_ERROR = 20,
    CM_PROGRAM_ERROR_NO_TRUNC = 21,
    CM_PROGRAM_PARAMETER_CHECK = 24,
    CM_PROGRAM_STATE_CHECK = 25,
    CM_RESOURCE_FAILURE_NO_RETRY = 26,
    CM_RESOURCE_FAILURE_RETRY = 27,
    CM_UNSUCCESSFUL = 28,
    CM_OPERATION_INCOMPLETE = 35,
};

enum : CM_INT32 { CM_NO_DATA_RECEIVED = 0, CM_DATA_RECEIVED = 1, CM_COMPLETE_DATA_RECEIVED = 2, CM_INCOMPLETE_DATA_RECEIVED = 3 };
enum : CM_INT32 { CM_NO_STATUS_RECEIVED = 0, CM_SEND_RECEIVED = 1 };
enum : CM_INT32 { CM_RECEIVE_AND_WAIT = 0, CM_RECEIVE_IMMEDIATE = 1 };
enum : CM_INT32 { CM_PREP_TO_RECEIVE_FLUSH = 1 };
enum : CM_INT32 { CM_SECURITY_NONE = 0, CM_SECURITY_PROGRAM = 2 };
constexpr CM_INT32 kCMMaxSendLength = 32767;

struct WCPICDATA {
    uint16_t wVersion;
    char szDescription[128];
};

extern "C" {
using CMACCP_t = void (*)(unsigned char* conversation, CM_INT32* rc);
using CMSRT_t = void (*)(unsigned char* conversation, CM_INT32* receiveType, CM_INT32* rc);
using CMSPTR_t = void (*)(unsigned char* conversation, CM_INT32* prepareType, CM_INT32* rc);
using CMRCV_t = void (*)(unsigned char* conversation, unsigned char* buffer, CM_INT32* requested, CM_INT32* dataReceived,
                         CM_INT32* received, CM_INT32* statusReceived, CM_INT32* rtsReceived, CM_INT32* rc);
using CMINIT_t = void (*)(unsigned char* conversation, unsigned char* destination, CM_INT32* rc);
using CMSCSP_t = void (*)(unsigned char* conversation, unsigned char* password, CM_INT32* length, CM_INT32* rc);
using CMSCSU_t = void (*)(unsigned char* conversation, unsigned char* userId, CM_INT32* length, CM_INT32* rc);
using CMSCST_t = void (*)(unsigned char* conversation, CM_INT32* securityType, CM_INT32* rc);
using CMALLC_t = void (*)(unsigned char* conversation, CM_INT32* rc);
using CMSEND_t = void (*)(unsigned char* conversation, unsigned char* buffer, CM_INT32* length, CM_INT32* rtsReceived,
                          CM_INT32* rc);
using CMFLUS_t = void (*)(unsigned char* conversation, CM_INT32* rc);
using CMPTR_t = void (*)(unsigned char* conversation, CM_INT32* rc);
using CMDEAL_t = void (*)(unsigned char* conversation, CM_INT32* rc);
using CMRTS_t = void (*)(unsigned char* conversation, CM_INT32* rc);
using CMSLTP_t = void (*)(unsigned char* conversation, unsigned char* tpName, CM_INT32* length, CM_INT32* rc);
using CMWAIT_t = void (*)(unsigned char* conversation, CM_INT32* conversationRc, CM_INT32* rc);
using WinCPICStartup_t = int (*)(uint16_t version, WCPICDATA* data);
using WinCPICCleanup_t = int (*)();
// The stand-in's call log for tests: "VERB length" lines for sends and receives, "VERB" for the
// rest. Copies at most size-1 bytes and answers the whole log's length; clear empties it.
using HLWinCPICCallLog_t = size_t (*)(char* out, size_t size, int clear);
}
