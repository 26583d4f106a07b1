// The PCI transaction layer: whole host tables moved between the dictionary server and local
// files over LNQ, with a handshake, a stop request on cancel and optional compressed blocks.
// Failures go through the ElogRecord chain with the catalogue of module "QDCOM".
#pragma once

#include <cstdint>
#include <string>

#include "platform/lnq/lnq.h"
#include "utilbox/elog.h"

// What the layer reads of the QUOR session that sign-on opened: its messaging handle, its
// application identifier and the QUOR user id and password.
struct QdSession {
    LNQHANDLE messaging = nullptr;
    std::string applId;
    std::string userId;
    std::string password;
};

// Receives progress texts (null: "are you still busy?"); a nonzero answer makes the layer wait.
typedef int16_t (*PciProgressProc)(const char* text);

struct PciTransaction {
    QdSession* session = nullptr;
    LNQTRAN transaction = nullptr;
    char destination[9] = {};
    char hostTranCode[5] = {};
    int16_t compression = 0;
    PciProgressProc progress = nullptr;
};

// Set to 1 by the cancel box; the download loop reads it.
extern unsigned char OVERSEER_CANCEL;

// Download kinds: 1 text lines (trailing blanks removed, CR LF), 2 a 12-character header and the
// records as they came.
enum { PCI_KIND_LINES = 1, PCI_KIND_RECORDS = 2 };

// Catalogue offsets of "QDCOM" that the layer raises beyond the status maps.
enum {
    QDCOM_SEND_FAILED = 36,
    QDCOM_NO_MEMORY = 72,
    QDCOM_HOST_FAILED = 129,
    QDCOM_SYSTEM_MSG = 165,
    QDCOM_UPLOAD_HEADER = 1827,
    QDCOM_UPLOAD_RECLEN = 1861,
    QDCOM_UPLOAD_OPEN = 1970,
    QDCOM_UPLOAD_ERRFILE = 2446,
    QDCOM_UPLOAD_ERRWRITE = 2493,
    QDCOM_NO_DATA = 3198,
    QDCOM_WRITE_FAILED = 3227,
    QDCOM_CREATE_FAILED = 3388,
    QDCOM_BAD_LENGTH = 3600,        // a length field from the host that cannot be trusted
    QDCOM_NO_IDENTITY = 3680,       // the service identity is not set
    QDCOM_BAD_BLOCK = 3760,         // a compressed block that does not decode
    QDCOM_UPLOAD_ERRORS = 2400,     // result of an upload the host rejected in part
};

int PciOpenPciTransaction(PciTransaction** out, QdSession* session, const char* destination,
                          const char* hostTranCode, int16_t compression, PciProgressProc progress,
                          ElogRecord* caller);
void PciClosePciTransaction(PciTransaction** transaction);
int PciDownload(PciTransaction* pci, const char* path, const char* tableCode, const char* fromKey,
                const char* toKey, int kind, long passed1, long passed2, ElogRecord* caller);
int PciUpload(PciTransaction* pci, const char* path, ElogRecord* caller);
int PcisHostHandshake(PciTransaction* pci, const char* tableCode, int* flag, ElogRecord* caller);
int PcisStopDownload(PciTransaction* pci, const char* tableCode, ElogRecord* caller);
int PcisDownload(PciTransaction* pci, const char* path, const char* tableCode, const char* fromKey,
                 const char* toKey, int kind, int handshakeFlag, long passed1, long passed2, ElogRecord* caller);
int PcisUpload(PciTransaction* pci, const char* path, int handshakeFlag, ElogRecord* caller);

// The reset and execute steps every operation shares (the upload's file also uses them).
int PciResetTransaction(PciTransaction* pci, ElogRecord* caller);
int PciExecute(PciTransaction* pci, ElogRecord* caller);

// The reply status maps: 0 for no failure, else the catalogue offset to raise.
int PciHandshakeStatusOffset(const std::string& status);
int PciFirstDownloadStatusOffset(int status, long dataLen);
int PciUploadStatusOffset(int status);

// Strict reading of a decimal field from the host: all digits (blanks around allowed), else -1.
long PciDecimal(const std::string& field);

// The service identity sent with the handshake and the stop: [COMMUNICATIONS] "ServiceUserId" and
// "ServicePassword" of "QDPE_2.INI". Both must be set; there is no built-in value.
bool PciServiceIdentity(std::string& userId, std::string& password);
