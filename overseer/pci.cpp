// The PCI transaction layer: opening and closing a transaction, the handshake, the stop request,
// the download loop with plain or compressed blocks, and the system-message check.
#include "overseer/pci.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "overseer/compress.h"
#include "overseer/pci_fields.h"
#include "platform/lnq/tran_defs.h"
#include "platform/os/os.h"
#include "utilbox/parse.h"

// Read once in each pass of the loop in PcisDownload, waiting passes included, so a stop takes
// effect between two blocks and never in the middle of one.
unsigned char OVERSEER_CANCEL = 0;

namespace {


using pci_fields::Field;
using pci_fields::kModule;
using pci_fields::FilePtr;
using pci_fields::Pad4;
using pci_fields::SetField;

// A file being received beside its destination: removed on every way out unless it was put in
// place (path cleared), so a transfer that fails leaves the destination as it was.
struct PartialFile {
    // Empty means there is nothing to remove. Copying is forbidden because two holders of one path
    // would both delete it.
    std::string path;
    PartialFile() = default;
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile() {
        if (!path.empty()) os::RemoveFile(path);
    }
};

// Runs body with rec as a catch point when `catches`, else plainly (failures pass through).
template <class Body, class Tidy>
int Guard(ElogRecord* rec, bool catches, Body&& body, Tidy&& tidy) {
    // Callers pass caller == nullptr as `catches`: a function called from outside the layer ends
    // the failure here and returns a code, while one called with a record lets it travel on to
    // that caller. tidy runs on failure in either case.
    if (catches) return ElogCatch(rec, body, tidy);
    try {
        return body();
    } catch (...) {
        tidy();
        throw;
    }
}

// A length or status field of a reply, refused unless it is a number within [low, high].
long CheckedNumber(ElogRecord* rec, PciTransaction* pci, const char* name, long low, long high) {
    // PciDecimal gives -1 for text that is not a number, and since low is never below 0 in this
    // file, one range test catches both kinds of bad field. For example "00A1" becomes -1, and the
    // message carries the field's name and the text "00A1".
    std::string text = Field(pci, name);
    long value = PciDecimal(text);
    if (value < low || value > high) {
        ElogRaiseMsg(rec, ELOG_FAILURE, QDCOM_BAD_LENGTH, {name, text});
        return -1;
    }
    return value;
}

// Brings the buffer back to a blank request. It must come before the request's own fields are set,
// because it wipes them all.
int S_ResetTransaction(PciTransaction* pci, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_ResetTransaction", kModule, "initializing Pci transaction buffer");
    return Guard(&rec, caller == nullptr, [&] {
        // Requests and replies share one buffer, so without the blanks parts of the last reply
        // would go out with the next request.
        std::string blanks(lnq::kPciSize, ' ');
        LnqSetData(pci->transaction, blanks.data(), blanks.size());
        SetField(pci, "DATA_LEN", "0000");
        SetField(pci, "TABLE_LEN", "0000");
        SetField(pci, "STATUS_CODE", "00");
        // The host transaction code is the one value carried over from the opening; the identity
        // fields stay blank until a request fills them.
        SetField(pci, "HOST_TRAN_CODE", pci->hostTranCode);
        SetField(pci, "QUOR_USER_ID", "    ");
        SetField(pci, "QUOR_PASSWORD", "    ");
        return 0;
    }, [] {});
}

// Returns 0 unless the last transaction received was named "SM##". In that case the message text
// is raised as a failure, with an empty text if the message can't be opened. The failure is caught
// here and handed back as a code.
int S_RlxsCheckForSystemMsg(QdSession* session, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_RlxsCheckForSystemMsg", kModule,
              "checking if system message was returned from host");
    LNQTRAN message = nullptr;
    auto closeMessage = [&] { LnqCloseTran(&message); };
    int result = ElogCatch(&rec, [&] {
        if (std::strcmp(LnqGetLastTranName(session->messaging), "SM##") != 0) return 0;
        char text[256];
        if (LnqOpenTranWithReceivedData(session->messaging, &message, &rec) != 0) text[0] = 0;
        else LnqGetNthField(message, 0, text, sizeof text);
        return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_SYSTEM_MSG, {text});
    }, closeMessage);
    closeMessage();
    return result;
}

// Sends the buffer and receives the reply into the same one. Failures are always caught here, even
// with a caller's record, so this returns a code which the caller must test and raise itself.
int S_ExecuteTransaction(PciTransaction* pci, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_ExecuteTransaction", kModule,
              "executing a QD transaction against an YR database");
    return ElogCatch(&rec, [&] {
        QdSession* s = pci->session;
        LnqSetDestination(s->messaging, pci->destination);
        LnqSetHeaderField(s->messaging, "QUOR_APPLID", s->applId.c_str(), 0, &rec);
        int r = LnqSendAndRecv(s->messaging, pci->transaction, 1, pci->transaction, 1, &rec);
        if (r == LNQ_SYSTEM_MSG) {
            // The host's own message is recorded first, then the general host failure is raised.
            // The result is not needed, as this branch fails either way.
            S_RlxsCheckForSystemMsg(s, &rec);
            return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_HOST_FAILED, {});
        }
        if (r == LNQ_HOST_FAILURE) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_HOST_FAILED, {});
        // Other nonzero results are folded into one code and returned without being raised here.
        return r != 0 ? static_cast<int>(QDCOM_SEND_FAILED) : 0;
    }, [] {});
}

// Sets the fields the handshake and the stop share and runs the request; the reply's status goes
// through the handshake map.
int S_ServiceRequest(PciTransaction* pci, const char* function, const char* tableCode, ElogRecord* rec) {
    std::string user, password;
    // The identity is checked before the buffer is touched, so with no identity set nothing is
    // sent to the host.
    if (!PciServiceIdentity(user, password)) return ElogRaiseMsg(rec, ELOG_FAILURE, QDCOM_NO_IDENTITY, {});
    S_ResetTransaction(pci, rec);
    SetField(pci, "FUNCTION_CODE", function);
    SetField(pci, "TABLE_CODE", tableCode ? tableCode : "");
    SetField(pci, "QUOR_USER_ID", Pad4(user));
    SetField(pci, "QUOR_PASSWORD", Pad4(password));
    SetField(pci, "DATA_BUFFER", "9\\8\\");
    // Two failures are kept apart: r says the exchange itself did not work, while the status map
    // below judges a reply that did arrive.
    int r = S_ExecuteTransaction(pci, rec);
    if (r) return ElogRaiseMsg(rec, ELOG_FAILURE, r, {});
    int offset = PciHandshakeStatusOffset(Field(pci, "STATUS_CODE"));
    if (offset) return ElogRaiseMsg(rec, ELOG_FAILURE, offset, {});
    return 0;
}

void ShowDownloadProgress(PciTransaction* pci, const char* text) {
    if (pci->progress) pci->progress(text);
}

}  // namespace

int PciExecute(PciTransaction* pci, ElogRecord* rec) { return S_ExecuteTransaction(pci, rec); }
int PciResetTransaction(PciTransaction* pci, ElogRecord* rec) { return S_ResetTransaction(pci, rec); }

bool PciServiceIdentity(std::string& userId, std::string& password) {
    // Both buffers start as empty strings, and an empty value counts as not set. The two output
    // strings are filled even when the answer is false.
    char user[256] = {}, pass[256] = {};
    ParseGetVarValue("QDPE_2.INI", "COMMUNICATIONS", "ServiceUserId", user, nullptr);
    ParseGetVarValue("QDPE_2.INI", "COMMUNICATIONS", "ServicePassword", pass, nullptr);
    userId = user;
    password = pass;
    return !userId.empty() && !password.empty();
}

// On success the caller owns *out and gives it back through PciClosePciTransaction. The session is
// only borrowed and must outlive the transaction.
int PciOpenPciTransaction(PciTransaction** out, QdSession* session, const char* destination,
                          const char* hostTranCode, int16_t compression, PciProgressProc progress,
                          ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "PciOpenPciTransaction", kModule, "opening a Pci transaction record");
    PciTransaction* pci = nullptr;
    return ElogCatch(&rec, [&] {
        // Cleared before anything can fail, so the caller never keeps an old pointer after a
        // failed open.
        if (out) *out = nullptr;
        pci = new (std::nothrow) PciTransaction;
        // A null out or session is reported the same way as a failed allocation, and the tidy step
        // below frees a record that was already made.
        if (!pci || !out || !session) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_NO_MEMORY, {"PciTransactionPtr"});
        pci->session = session;
        if (LnqOpenTran(session->messaging, &pci->transaction, "PCI", 0, 1, &rec) != 0) {
            delete pci;
            // This path returns a code after deleting the record itself; the null keeps the tidy
            // step from closing it a second time.
            pci = nullptr;
            return static_cast<int>(QDCOM_SEND_FAILED);
        }
        // The precision cuts the text to what the host field holds: a destination of "ABCDEFGHIJ"
        // is kept as "ABCDEFGH". Null becomes an empty text.
        std::snprintf(pci->destination, sizeof pci->destination, "%.8s", destination ? destination : "");
        std::snprintf(pci->hostTranCode, sizeof pci->hostTranCode, "%.4s", hostTranCode ? hostTranCode : "");
        pci->compression = compression;
        pci->progress = progress;
        *out = pci;
        return 0;
    }, [&] {
        if (pci) PciClosePciTransaction(&pci);
        if (out) *out = nullptr;
    });
}

// Closes the LNQ transaction before the record that holds it is freed, and clears the caller's
// pointer, so a second call does nothing. The session stays open.
void PciClosePciTransaction(PciTransaction** transaction) {
    if (!transaction || !*transaction) return;
    if ((*transaction)->transaction) LnqCloseTran(&(*transaction)->transaction);
    delete *transaction;
    *transaction = nullptr;
}

int PcisHostHandshake(PciTransaction* pci, const char* tableCode, int* flag, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "PcisHostHandshake", kModule,
              "sending an initialization transaction to the host");
    return Guard(&rec, caller == nullptr, [&] {
        int r = S_ServiceRequest(pci, "07", tableCode, &rec);
        if (r) return r;
        // The flag decides whose identity the download sends: with 1, PcisDownload leaves the user
        // id and password blank; with 0, it fills them from the session.
        if (flag) *flag = Field(pci, "DATA_BUFFER")[0] == 'Y' ? 1 : 0;
        return 0;
    }, [] {});
}

// Uses the same buffer as the download, so the last reply is gone after this call and the loop
// must not read it any more.
int PcisStopDownload(PciTransaction* pci, const char* tableCode, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "PcisStopDownload", kModule, "terminating download at user's request");
    return Guard(&rec, caller == nullptr, [&] { return S_ServiceRequest(pci, "11", tableCode, &rec); }, [] {});
}

// Handshake and download in one call. The handshake names "TDEF" whatever table is asked for, and
// its flag is passed on to PcisDownload.
int PciDownload(PciTransaction* pci, const char* path, const char* tableCode, const char* fromKey,
                const char* toKey, int kind, long passed1, long passed2, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "PciDownload", kModule, "downloading data from the host");
    return Guard(&rec, caller == nullptr, [&] {
        int flag = 0;
        int r = PcisHostHandshake(pci, "TDEF", &flag, &rec);
        if (r) return r;
        if (pci->progress) {
            pci->progress("Handshake successful");
            // Asks again until the progress procedure answers 0, so the download doesn't begin
            // while it still reports itself busy.
            while (pci->progress(nullptr) != 0) {
            }
        }
        return PcisDownload(pci, path, tableCode, fromKey, toKey, kind, flag, passed1, passed2, &rec);
    }, [] {});
}

int PcisDownload(PciTransaction* pci, const char* path, const char* tableCode, const char* fromKey,
                 const char* toKey, int kind, int handshakeFlag, long, long, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "PcisDownload", kModule, "executing a QD download transaction");
    PartialFile partial;   // declared before the stream, so the stream is closed before it goes
    FilePtr file;
    return ElogCatch(&rec, [&] {
        const std::string table = tableCode ? tableCode : "";
        S_ResetTransaction(pci, &rec);
        // The function code tells the host which block form to send, and the loop below tests the
        // same compression value to decide how to read it; the two must agree.
        SetField(pci, "FUNCTION_CODE", pci->compression == 1 ? "21" : "01");
        if (handshakeFlag == 0) {
            SetField(pci, "QUOR_USER_ID", Pad4(pci->session->userId));
            SetField(pci, "QUOR_PASSWORD", Pad4(pci->session->password));
        }
        SetField(pci, "TABLE_CODE", table);
        SetField(pci, "DATA_BUFFER", std::string(fromKey ? fromKey : "") + "\\" + (toKey ? toKey : "") + "\\");
        int r = S_ExecuteTransaction(pci, &rec);
        if (r) return ElogRaiseMsg(&rec, ELOG_FAILURE, r, {});

        // The first reply: the lengths are checked before anything is sized by them.
        const std::string replyCode = Field(pci, "TABLE_CODE");
        // Code and length are kept as text for the file header, because later replies overwrite
        // the buffer.
        const std::string replyLen = Field(pci, "TABLE_LEN");
        long status = CheckedNumber(&rec, pci, "STATUS_CODE", 0, 99);
        long dataLen = CheckedNumber(&rec, pci, "DATA_LEN", 0, static_cast<long>(lnq::kPciDataWidth));
        int offset = PciFirstDownloadStatusOffset(static_cast<int>(status), dataLen);
        if (offset) return ElogRaiseMsg(&rec, ELOG_FAILURE, offset, {});
        // Read after the status map, so a reply that reports a failure is judged by its status
        // first. The lower limit is 1 because L divides the block length further down.
        long L = CheckedNumber(&rec, pci, "TABLE_LEN", 1, static_cast<long>(lnq::kPciDataWidth));

        // The table is received beside its file and put in place at the end, so a transfer that
        // fails leaves the file as it was.
        file.reset(os::OpenTemporaryFor(path ? path : "", &partial.path));
        if (!file) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_CREATE_FAILED, {path ? path : ""});
        if (kind == PCI_KIND_RECORDS) {
            // The code asked for, the code the host answered with and the record length as the
            // host wrote it; together they must come to 12 characters.
            std::string header = Pad4(table) + Pad4(replyCode) + Pad4(replyLen);
            if (std::fwrite(header.data(), 1, header.size(), file.get()) != 12)
                return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_WRITE_FAILED, {});
        }

        overseer::BlockDecoder decoder(static_cast<size_t>(L));
        // Takes its record by value because text lines are changed before writing: "AB" with two
        // trailing blanks is written as "AB" and CR LF, and a blank record as a bare line end.
        // Records of the other kind are written as they came.
        auto writeRecord = [&](std::string record) {
            if (kind == PCI_KIND_LINES) {
                while (!record.empty() && record.back() == ' ') record.pop_back();
                record += "\r\n";
            }
            if (std::fwrite(record.data(), 1, record.size(), file.get()) != record.size())
                ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_WRITE_FAILED, {});
        };
        long count = 0;
        bool cancelled = false;
        char progress[64] = "0 records downloaded";
        // Status 0 means that another block follows the one in the buffer, 1 that this is the
        // last. The loop itself sets 2 to end.
        while (status == 0 || status == 1) {
            // While the progress procedure asks to wait, the block stays in the buffer untouched
            // and the next pass tries again.
            bool wait = pci->progress && pci->progress(progress) != 0;
            if (!wait) {
                // Only the first DATA_LEN characters of the field belong to this block.
                std::string block = Field(pci, "DATA_BUFFER").substr(0, static_cast<size_t>(dataLen));
                if (pci->compression == 1) {
                    decoder.Reset(block);
                    std::string record;
                    for (;;) {
                        auto result = decoder.DecodeRecord(record);
                        if (result == overseer::BlockDecoder::Malformed)
                            return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_BAD_BLOCK, {table});
                        if (result == overseer::BlockDecoder::EndOfBlock) break;
                        writeRecord(record);
                        ++count;
                    }
                } else {
                    // Plain blocks hold records of L characters end to end: a block of 240 with L
                    // of 80 gives 3 records, taken from positions 0, 80 and 160.
                    long records = dataLen / L;
                    for (long k = 0; k < records; ++k) writeRecord(block.substr(static_cast<size_t>(k * L), static_cast<size_t>(L)));
                    count += records;
                }
                std::snprintf(progress, sizeof progress, "%ld records downloaded", count);
                if (status == 1) {
                    status = 2;
                } else {
                    // The buffer goes back just as the last reply left it, with no field set in
                    // between, and the next block arrives in its place.
                    r = S_ExecuteTransaction(pci, &rec);
                    if (r) return ElogRaiseMsg(&rec, ELOG_FAILURE, r, {});
                    status = CheckedNumber(&rec, pci, "STATUS_CODE", 0, 99);
                    // Checked again for each reply, since this length cuts the next block.
                    dataLen = CheckedNumber(&rec, pci, "DATA_LEN", 0, static_cast<long>(lnq::kPciDataWidth));
                }
            }
            if (OVERSEER_CANCEL == 1) {
                // A block fetched just before the stop is dropped unwritten. The cancelled mark
                // later makes the function return 0 with partial.path still set, so the part
                // received so far is deleted.
                status = 2;
                cancelled = true;
                PcisStopDownload(pci, table.c_str(), &rec);
            }
        }
        // The loop shows the count before it handles a block, so the final total appears only
        // through this call.
        ShowDownloadProgress(pci, progress);
        // Taken out of its holder because the result of the close matters: data still buffered can
        // fail to be written at that point.
        FILE* f = file.release();
        // On the disk before it replaces the earlier file, so a crash leaves one of the two whole.
        bool synced = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
        // The close stands first in the test, so the file is closed even when the flush or fsync
        // failed.
        if (std::fclose(f) != 0 || !synced) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_WRITE_FAILED, {});
        // A table the user stopped is only part of one: the earlier file stays in its place.
        if (cancelled) return 0;
        if (!os::RenameFile(partial.path, path)) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_WRITE_FAILED, {});
        // From here the received file is the destination itself; with the path cleared,
        // PartialFile has nothing left to remove.
        partial.path.clear();
        return 0;
    }, [&] { file.reset(); });
}
