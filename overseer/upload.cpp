// The PCI upload: a file of a 12-character header and fixed-length records sent in blocks (plain,
// or every record after the first coded against the previous one), and the host's error records
// of a partly rejected upload written back into the same path.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <memory>

#include "overseer/compress.h"
#include "overseer/pci.h"
#include "overseer/pci_fields.h"
#include "platform/lnq/tran_defs.h"
#include "platform/os/os.h"

namespace {

// Opens and checks the file, fills one transaction's fields block by block, and executes each
// block before building the next. PciUpload does the handshake and hands its flag to PcisUpload,
// which runs the whole transfer. The same PciTransaction carries requests and replies, so a field
// read after an execute belongs to the host's answer. When the last answer still has data, those
// are error records, and the upload file must be closed before they overwrite it.
constexpr size_t kErrorRecord = 45;

using pci_fields::Field;
using pci_fields::kModule;
using pci_fields::FilePtr;
using pci_fields::Pad4;
using pci_fields::SetField;

// Shows text, waiting while the progress window asks to hold on.
void ShowUploadProgress(PciTransaction* pci, const char* text) {
    if (!pci->progress) return;
    while (pci->progress(text) != 0) {
    }
}

// What S_OpenUploadFile learns from the file: the raw 12 header bytes, the record length in bytes
// and the number of whole records. On return the file is positioned at the first record.
struct UploadFile {
    FilePtr file;
    std::string header;
    long recordLength = 0;
    long total = 0;
};

// Fills upload and leaves its file open for the caller. The cleanup function closes the file when
// a check fails after the opening.
int S_OpenUploadFile(const char* path, UploadFile& upload, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_OpenUploadFile", kModule, "opening a file for upload");
    return ElogCatch(&rec, [&] {
        upload.file.reset(os::OpenFile(path ? path : "", "rb"));
        long long size = os::FileSize(path ? path : "");
        if (!upload.file || size < 0) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_UPLOAD_OPEN, {path ? path : ""});
        char header[12];
        if (std::fread(header, 1, 12, upload.file.get()) != 12) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_UPLOAD_HEADER, {});
        upload.header.assign(header, 12);
        // Header characters 0 to 3 are the table code and 8 to 11 the record length in decimal, so
        // "0120" gives records of 120 bytes.
        upload.recordLength = PciDecimal(upload.header.substr(8, 4));
        if (upload.recordLength < 1 || upload.recordLength > static_cast<long>(lnq::kPciDataWidth))
            return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_UPLOAD_RECLEN, {upload.header.substr(8, 4)});
        // Whole records only: a size of 1012 with a record length of 300 gives 1000 / 300 = 3, and
        // the last 100 bytes are not counted.
        upload.total = static_cast<long>((size - 12) / upload.recordLength);
        return 0;
    }, [&] { upload.file.reset(); });
}

// Sends the block now in the fields. A failed execution is raised with its own result, and an
// executed block the host refused is raised with the message number that its STATUS_CODE maps to.
int S_ExecuteUploadBlock(PciTransaction* pci, ElogRecord* rec) {
    int r = PciExecute(pci, rec);
    if (r) return ElogRaiseMsg(rec, ELOG_FAILURE, r, {});
    long status = PciDecimal(Field(pci, "STATUS_CODE"));
    int offset = PciUploadStatusOffset(static_cast<int>(status));
    if (offset) return ElogRaiseMsg(rec, ELOG_FAILURE, offset, {});
    return 0;
}

// Expects the first block of error records to be in the fields already, from the answer to the
// last upload block. It therefore writes before it executes, and asks for a further block only
// while the status is 0.
int S_DownloadErrorsFromUpload(PciTransaction* pci, const char* path, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_DownloadErrorsFromUpload", kModule, "downloading QD upload errors from the host");
    FilePtr file;
    return ElogCatch(&rec, [&] {
        file.reset(os::OpenFile(path, "wb"));
        if (!file) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_UPLOAD_ERRFILE, {});
        long errors = 0;
        long status = 0;
        char text[64] = "0 errors downloaded";
        for (;;) {
            long dataLen = PciDecimal(Field(pci, "DATA_LEN"));
            if (dataLen < 0 || dataLen > static_cast<long>(lnq::kPciDataWidth))
                return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_BAD_LENGTH, {"DATA_LEN", Field(pci, "DATA_LEN")});
            // status belongs to the block written in the previous pass. A nonzero one ends the
            // transfer, so this pass only shows the final count and closes the file.
            if (status != 0) {
                ShowUploadProgress(pci, text);
                FILE* f = file.release();
                std::fclose(f);
                return 0;
            }
            ShowUploadProgress(pci, text);
            std::string block = Field(pci, "DATA_BUFFER").substr(0, static_cast<size_t>(dataLen));
            if (std::fwrite(block.data(), 1, block.size(), file.get()) != block.size())
                return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_UPLOAD_ERRWRITE, {});
            // Counted block by block: a DATA_LEN of 90 adds 90 / 45 = 2 errors.
            errors += dataLen / static_cast<long>(kErrorRecord);
            std::snprintf(text, sizeof text, "%ld errors downloaded", errors);
            status = PciDecimal(Field(pci, "STATUS_CODE"));
            if (status < 0) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_BAD_LENGTH, {"STATUS_CODE", Field(pci, "STATUS_CODE")});
            if (status == 0) {
                int r = PciExecute(pci, &rec);
                if (r) return ElogRaiseMsg(&rec, ELOG_FAILURE, r, {});
            }
        }
    }, [&] { file.reset(); });
}

}  // namespace

// Returns 0 when the host accepted everything and QDCOM_UPLOAD_ERRORS when its error records have
// replaced the contents of path. The second is a plain result and is not raised.
int PcisUpload(PciTransaction* pci, const char* path, int handshakeFlag, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "PcisUpload", kModule, "uploading a file to the host");
    UploadFile upload;
    return ElogCatch(&rec, [&] {
        S_OpenUploadFile(path, upload, &rec);
        const size_t L = static_cast<size_t>(upload.recordLength);
        PciResetTransaction(pci, &rec);
        SetField(pci, "FUNCTION_CODE", pci->compression == 1 ? "23" : "03");
        SetField(pci, "TABLE_CODE", upload.header.substr(0, 4));
        SetField(pci, "TABLE_LEN", upload.header.substr(8, 4));
        // The user's sign-on fields are sent only when the handshake returned flag 0.
        if (handshakeFlag == 0) {
            SetField(pci, "QUOR_USER_ID", Pad4(pci->session->userId));
            SetField(pci, "QUOR_PASSWORD", Pad4(pci->session->password));
        }
        long sent = 0;
        bool first = true;
        std::string previous, pending;   // pending: a coded record that did not fit the last block
        char text[64] = "0 records uploaded";
        std::string record(L, ' ');
        while (sent < upload.total) {
            ShowUploadProgress(pci, text);
            std::string block;
            // The held record opens the new block. It is counted only now, which kept sent below
            // total and the outer loop running: with 3 records and the third held back, sent stays
            // 2 until this step.
            if (!pending.empty()) {
                block = std::move(pending);
                pending.clear();
                ++sent;
            }
            // A record is read only while more than L bytes are free, so a raw record fits. A
            // coded one may still be too long and is tested below.
            while (sent < upload.total && block.size() < lnq::kPciDataWidth - L) {
                if (std::fread(record.data(), 1, L, upload.file.get()) != L) break;
                // A coded record can be longer than the raw one: it is appended only when it fits.
                std::string piece = pci->compression == 1 && !first ? overseer::RunEncode(overseer::DiffEncode(record, previous))
                                                                     : record;
                // The record just read becomes the base for the next one even when its coded form
                // is held back. previous and first carry over from block to block, so the coding
                // runs unbroken through the file.
                previous = record;
                first = false;
                // A piece longer than a whole block would not fit the next one either, so holding
                // it back cannot help.
                if (piece.size() > lnq::kPciDataWidth) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_BAD_BLOCK, {upload.header.substr(0, 4)});
                if (block.size() + piece.size() > lnq::kPciDataWidth) {
                    pending = std::move(piece);
                    break;
                }
                block += piece;
                ++sent;
            }
            if (block.empty() && pending.empty()) break;   // the file ended early
            // Status "01" marks the last block. A held record postpones it, because one more block
            // must follow.
            if (sent >= upload.total && pending.empty()) SetField(pci, "STATUS_CODE", "01");
            char len[8];
            std::snprintf(len, sizeof len, "%04zu", block.size());
            SetField(pci, "DATA_LEN", len);
            SetField(pci, "DATA_BUFFER", block);
            std::snprintf(text, sizeof text, "%ld records uploaded", sent);
            S_ExecuteUploadBlock(pci, &rec);
        }
        ShowUploadProgress(pci, text);
        upload.file.reset();
        long dataLen = PciDecimal(Field(pci, "DATA_LEN"));
        if (dataLen == 0) return 0;
        // The error records overwrite the file, so only a path containing ".UPL", in capitals, is
        // accepted for that.
        if (!path || !std::strstr(path, ".UPL")) return ElogRaiseMsg(&rec, ELOG_FAILURE, QDCOM_UPLOAD_ERRFILE, {});
        S_DownloadErrorsFromUpload(pci, path, &rec);
        return static_cast<int>(QDCOM_UPLOAD_ERRORS);
    }, [&] { upload.file.reset(); });
}

int PciUpload(PciTransaction* pci, const char* path, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "PciUpload", kModule, "uploading a table to the host");
    auto body = [&] {
        int flag = 0;
        int r = PcisHostHandshake(pci, "TDEF", &flag, &rec);
        if (r) return r;
        if (pci->progress) {
            pci->progress("Handshake successful");
            while (pci->progress(nullptr) != 0) {
            }
        }
        return PcisUpload(pci, path, flag, &rec);
    };
    // Without a caller's record this is the outermost level and errors are caught here. With one,
    // the body runs without a catch of its own at this level.
    if (caller == nullptr) return ElogCatch(&rec, body);
    return body();
}
