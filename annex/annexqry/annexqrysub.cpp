// The lower half of the data-access library: loading the protocol module, one exchange of a
// request and its reply, and files sent to and received from the host in blocks.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "annex/annexqry/internal.h"
#include "platform/os/os.h"

namespace annexqry {

namespace {

// A reply larger than this is refused instead of being allocated.
constexpr uint32_t kMaxMessage = 64u << 20;
// A file receive ends in failure after this many requests without a last block (4 GB in
// blocks of 16384 bytes), so a host that never sends the last block cannot fill the disk.
constexpr uint64_t kMaxReceiveRequests = 1u << 18;

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

int S_SendBuffer(AnnexQryHandle handle, std::string_view data, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_SendBuffer", kSubModule, "Preparing and sending the attachments buffer");
    return ElogCatch(&rec, [&] {
        AnnexQryTransaction* t = handle->tran;
        std::snprintf(t->totalLength, sizeof t->totalLength, "%08u",
                      static_cast<unsigned>(annexwire::kHeaderSize + data.size()));
        std::string message = annexwire::Pack(*t, data);
        PxlModule* m = handle->module;
        if (m->pxlSend(m->context, message.data(), static_cast<uint32_t>(message.size()), &rec) != PXL_OK)
            return Fail(&rec, ANNEXQRY_SEND_FAILED, "Error sending transaction to attachments host");
        return 0;
    });
}

int S_ReceiveBuffer(AnnexQryHandle handle, std::string* replyData, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "S_ReceiveBuffer", kSubModule, "Receiving and reformatting the attachments buffer");
    return ElogCatch(&rec, [&] {
        PxlModule* m = handle->module;
        std::vector<char> buffer(annexwire::kHeaderSize);
        uint32_t size = static_cast<uint32_t>(buffer.size());
        int rc = m->pxlReceive(m->context, buffer.data(), &size, &rec);
        if (rc == PXL_MORE_DATA && size > buffer.size() && size <= kMaxMessage) {
            buffer.resize(size);
            rc = m->pxlReceive(m->context, buffer.data(), &size, &rec);
        } else if (rc == PXL_MORE_DATA) {
            rc = -1;
        }
        if (rc != PXL_OK || size < annexwire::kHeaderSize || size > buffer.size())
            return Fail(&rec, ANNEXQRY_RECEIVE_FAILED, "Error receiving transaction from attachments host");
        std::string_view message(buffer.data(), size);
        annexwire::Unpack(message, *handle->tran);
        if (replyData) replyData->assign(message.substr(annexwire::kHeaderSize));
        return 0;
    });
}

bool S_Accepted(int code, bool replyData) {
    if (code == 0) return true;
    return replyData && (code == 22 || code == 23 || code == 24 || code == 100);
}

std::string S_Number(const char* format, unsigned long long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The file a receive writes, created beside its target under a name nobody can foresee: made
// new here (never an existing file, never through a link planted at that name), readable by the
// owner alone, and named and locked as the whole-file writer's temporaries, so that one a kill
// left goes at a later start. Null when it could not be made; *part names it otherwise.
FILE* S_CreatePart(const std::string& path, std::string* part) {
    FILE* file = os::OpenTemporaryFor(path, part);
    if (file && ::fchmod(fileno(file), 0600) != 0) {
        std::fclose(file);
        os::RemoveFile(*part);
        return nullptr;
    }
    return file;
}

}  // namespace

int LoadProtocolModule(PxlModule* module, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "AnnexQrysLoadProtocolModule", kSubModule, "loading designated PXL module");
    return ElogCatch(
        &rec,
        [&] {
            std::string name = std::string("PXL") + module->name + ".dll";
            errno = 0;
            module->library = os::LoadLibrary(name);
            if (!module->library) {
                int error = errno ? errno : ENOENT;
                return Fail(&rec, ANNEXQRY_LOAD_FAILED, "LoadPXLdll failed; error code = " + std::to_string(error));
            }
            struct Entry {
                const char* name;
                void** slot;
            } entries[] = {
                {"PxlInitialize", reinterpret_cast<void**>(&module->pxlInitialize)},
                {"PxlSend", reinterpret_cast<void**>(&module->pxlSend)},
                {"PxlReceive", reinterpret_cast<void**>(&module->pxlReceive)},
                {"PxlTerminate", reinterpret_cast<void**>(&module->pxlTerminate)},
            };
            for (const Entry& e : entries) {
                *e.slot = os::GetProcAddress(module->library, e.name);
                if (!*e.slot) return Fail(&rec, ANNEXQRY_NO_ENTRY, std::string("GetProcAddress failed on ") + e.name);
            }
            return 0;
        },
        [&] { UnloadProtocolModule(module); });
}

void UnloadProtocolModule(PxlModule* module) {
    if (!module) return;
    os::FreeLibrary(module->library);
    module->library = nullptr;
    module->pxlInitialize = nullptr;
    module->pxlSend = nullptr;
    module->pxlReceive = nullptr;
    module->pxlTerminate = nullptr;
}

int SendReceive(AnnexQryHandle handle, std::string_view data, std::string* replyData, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "AnnexQrysSendReceive", kSubModule, "Sending and receiving a transaction");
    return ElogCatch(&rec, [&] {
        S_SendBuffer(handle, data, &rec);
        S_ReceiveBuffer(handle, replyData, &rec);
        uint64_t code = 0;
        if (!annexwire::FieldNumber(handle->tran->returnCode, &code))
            return Fail(&rec, ANNEXQRY_RECEIVE_FAILED, "Error receiving transaction from attachments host");
        if (!S_Accepted(static_cast<int>(code), handle->tran->replyData != 0))
            return Fail(&rec, static_cast<int>(code), "The attachments host reported an error");
        return 0;
    });
}

int InsertAttachment(AnnexQryHandle handle, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "AnnexQrysInsertAttachment", kSubModule, "Sending an attachment to the database");
    FilePtr file;
    return ElogCatch(
        &rec,
        [&] {
            AnnexQryTransaction* t = handle->tran;
            std::string path = t->path;
            file.reset(os::OpenFile(path, "rb"));
            struct stat info {};
            if (!file || ::fstat(::fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
                ErrorLog(ANNEXQRY_FILE_ERROR, "AnnexQrysub", "Error accessing file.  File may be in use");
                return Fail(&rec, ANNEXQRY_FILE_ERROR, "Error opening attachment file");
            }
            const uint64_t size = static_cast<uint64_t>(info.st_size);
            const uint64_t blocks = size / annexwire::kMaxBlock + ((size % annexwire::kMaxBlock || size == 0) ? 1 : 0);
            std::vector<char> block(annexwire::kMaxBlock);
            uint64_t sent = 0;
            for (uint64_t n = 1; n <= blocks; ++n) {
                size_t want = static_cast<size_t>(std::min<uint64_t>(annexwire::kMaxBlock, size - sent));
                size_t got = 0;
                while (got < want) {
                    size_t r = std::fread(block.data() + got, 1, want - got, file.get());
                    if (r == 0) break;
                    got += r;
                }
                // A file that cannot be read to its end is not reported as sent.
                if (got < want) return Fail(&rec, ANNEXQRY_FILE_ERROR, "Error opening attachment file");
                annexwire::SetText(t->fileSize, sizeof t->fileSize, S_Number("%012llu", size));
                annexwire::SetText(t->blockSize, sizeof t->blockSize, S_Number("%06llu", got));
                const char* continuation = blocks == 1 ? "00" : n == 1 ? "01" : n == blocks ? "99" : "02";
                const char* marker = blocks == 1 ? "B" : n == 1 ? "F" : n == blocks ? "L" : " ";
                annexwire::SetText(t->continuation, sizeof t->continuation, continuation);
                annexwire::SetText(t->blockMarker, sizeof t->blockMarker, marker);
                std::string reply;
                SendReceive(handle, std::string_view(block.data(), got), &reply, &rec);
                if (!reply.empty() && t->replyData) {
                    file.reset();
                    if (!os::WriteWholeFile(path, reply))
                        return Fail(&rec, ANNEXQRY_FILE_ERROR, "Error creating temporary attachment file");
                    return 0;
                }
                if (!reply.empty())
                    Warn(&rec, ANNEXQRY_REPLY_HAD_DATA, "Warning - the file portion of the communication contained data");
                sent += got;
            }
            file.reset();
            return 0;
        },
        [&] { file.reset(); });
}

int GetAttachment(AnnexQryHandle handle, ElogRecord* caller) {
    ElogRecord rec;
    ElogEnter(&rec, caller, __FILE__, "AnnexQrysGetAttachment", kSubModule, "Getting an attachment from the database");
    FilePtr file;
    std::string part;
    return ElogCatch(
        &rec,
        [&] {
            AnnexQryTransaction* t = handle->tran;
            std::string path = t->path;
            // Only a plain file is replaced: a symbolic link, a device node or any other kind of
            // file at the target is refused before anything is asked of the host.
            struct stat target {};
            if (!path.empty() && ::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
                return Fail(&rec, ANNEXQRY_FILE_ERROR, "The attachment's target is not a plain file: " + path);
            // The file is received beside its target and renamed over it when complete, so a
            // failed receive leaves an earlier file of that name as it was.
            file.reset(path.empty() ? nullptr : S_CreatePart(path, &part));
            if (!file) return Fail(&rec, ANNEXQRY_FILE_ERROR, "Error creating temporary attachment file");
            for (uint64_t request = 0;; ++request) {
                if (request == kMaxReceiveRequests)
                    return Fail(&rec, ANNEXQRY_RECEIVE_FAILED, "Error receiving transaction from attachments host");
                annexwire::SetText(t->blockMarker, sizeof t->blockMarker, "B");
                annexwire::SetText(t->blockSize, sizeof t->blockSize, S_Number("%06llu", annexwire::kMaxBlock));
                if (request == 0) annexwire::SetText(t->continuation, sizeof t->continuation, "01");
                std::string reply;
                SendReceive(handle, {}, &reply, &rec);
                uint64_t continuation = 0;
                bool last = !annexwire::FieldNumber(t->continuation, &continuation) || continuation == 99 ||
                            continuation == 0;
                if (!reply.empty() && std::fwrite(reply.data(), 1, reply.size(), file.get()) != reply.size())
                    return Fail(&rec, ANNEXQRY_FILE_ERROR, "Error creating temporary attachment file");
                if (last) break;
            }
            bool closed = std::fclose(file.release()) == 0;
            if (!closed || !os::RenameFile(part, path))
                return Fail(&rec, ANNEXQRY_FILE_ERROR, "Error creating temporary attachment file");
            return 0;
        },
        [&] {
            file.reset();
            if (!part.empty()) os::RemoveFile(part);
        });
}

}  // namespace annexqry
