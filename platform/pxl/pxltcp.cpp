// The protocol module "TCP" (libpxltcp.so, loaded as "PXLTCP.dll"): carries each attachments
// message to the attachments host over one TCP connection per module context, framed by a
// 4-byte length. Settings from the INI section the library passes: "AttachmentsHost" (default
// 127.0.0.1), "AttachmentsPort" (required) and "TimeoutSeconds" (default 120).
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "annex/annexqry/pxl.h"
#include "platform/pxl/framing.h"
#include "utilbox/parse.h"

namespace {

// Carries messages over one TCP socket per module context. PxlInitialize reads the settings,
// connects, and hands the caller a heap-allocated Connection as an integer; PxlSend and PxlReceive
// cast it back, and PxlTerminate closes the socket and frees it. A received message stays in the
// Connection until a buffer large enough takes it. Nothing here locks a Connection, so calls on
// one context must not overlap.
struct Connection {
    int fd = -1;
    bool pending = false;            // a message too large for the last buffer waits here
    std::vector<char> message;
};

struct Settings {
    std::string host = "127.0.0.1";
    std::string port;
    int timeout = 120;
};

// The user pointer must be the Settings that PxlInitialize passes along. An empty host or a
// timeout that atoi does not read as positive leaves the default: "TimeoutSeconds" of "abc" gives
// 0 and keeps 120. An empty port is stored as it is, for PxlInitialize to refuse.
int S_Assign(char* cursor, char* name, void* user) {
    auto* settings = static_cast<Settings*>(user);
    char value[256] = "";
    ParseGetCompleteValue(cursor, value);
    if (std::strcmp(name, "AttachmentsHost") == 0 && value[0]) settings->host = value;
    else if (std::strcmp(name, "AttachmentsPort") == 0) settings->port = value;
    else if (std::strcmp(name, "TimeoutSeconds") == 0 && std::atoi(value) > 0) settings->timeout = std::atoi(value);
    return 0;
}

int S_Fail(ElogRecord* rec, int code, const std::string& text) {
    return ElogRaise(rec, ELOG_FAILURE, code, text.c_str());
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int PxlInitialize(uintptr_t* context, _ProfileRec* profile,
                                                         const char* iniSection, ElogRecord* err) {
    ElogRecord rec;
    ElogEnter(&rec, err, __FILE__, "PxlInitialize", "PXLTCP", "connecting to the attachments host");
    if (!context) return S_Fail(&rec, 1, "no module context");
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    Settings settings;
    // With no profile or no section the defaults stay, and since the port has none, the check
    // below ends the call.
    if (ini && iniSection) ParseAssignVariables(ini, iniSection, &settings, S_Assign, &rec);
    const std::string& host = settings.host;
    const std::string& port = settings.port;
    int timeout = settings.timeout;
    if (port.empty()) return S_Fail(&rec, 2, "AttachmentsPort not set in the INI section");
    int fd = pxl::Connect(host, port, timeout > 0 ? timeout : 120);
    if (fd < 0) return S_Fail(&rec, 3, "cannot connect to the attachments host " + host + " port " + port);
    // The nothrow form turns a lack of memory into an error return instead of an exception leaving
    // a C function; the open socket is then closed, as no Connection owns it.
    auto* c = new (std::nothrow) Connection;
    if (!c) {
        ::close(fd);
        return S_Fail(&rec, 4, "memory allocation error");
    }
    c->fd = fd;
    *context = reinterpret_cast<uintptr_t>(c);
    return 0;
}

__attribute__((visibility("default"))) int PxlSend(uintptr_t context, const char* message, uint32_t length,
                                                   ElogRecord*) {
    auto* c = reinterpret_cast<Connection*>(context);
    if (!c || c->fd < 0 || (!message && length)) return 1;
    return pxl::SendFrame(c->fd, std::string(message, length)) ? 0 : 1;
}

__attribute__((visibility("default"))) int PxlReceive(uintptr_t context, char* buffer, uint32_t* size,
                                                      ElogRecord*) {
    auto* c = reinterpret_cast<Connection*>(context);
    if (!c || c->fd < 0 || !size || (!buffer && *size)) return 1;
    // A message still waiting is served without touching the socket. With a 4096-byte buffer and a
    // 5000-byte message, the first call sets the size to 5000 and returns PXL_MORE_DATA; the next,
    // with 5000 bytes, copies the same message.
    if (!c->pending) {
        uint32_t length = 0;
        if (!pxl::ReadFrameLength(c->fd, &length)) return 2;
        c->message.resize(length);
        if (length && !pxl::ReadAll(c->fd, c->message.data(), length)) return 2;
        c->pending = true;
    }
    if (c->message.size() > *size) {
        *size = static_cast<uint32_t>(c->message.size());
        return PXL_MORE_DATA;
    }
    // An empty message may come with a null buffer of size 0, which memcpy must not be given.
    if (!c->message.empty()) std::memcpy(buffer, c->message.data(), c->message.size());
    *size = static_cast<uint32_t>(c->message.size());
    c->pending = false;
    c->message.clear();
    if (c->message.capacity() > (1u << 20)) c->message.shrink_to_fit();   // keep block-sized buffers
    return 0;
}

__attribute__((visibility("default"))) int PxlTerminate(uintptr_t* context, ElogRecord*) {
    // The context is zeroed after the delete, so a second call with the same variable ends here
    // with 0.
    if (!context || !*context) return 0;
    auto* c = reinterpret_cast<Connection*>(*context);
    if (c->fd >= 0) ::close(c->fd);
    delete c;
    *context = 0;
    return 0;
}

}  // extern "C"
