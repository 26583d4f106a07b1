// Reading an application's attachment-server addresses from the INI file and handing them out
// in turn under the list's lock.
#include "annex/annexd/ldbal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "utilbox/elog.h"
#include "utilbox/parse.h"

namespace {

// Numbered host and port pairs become heap-allocated text records in a linked list, which a
// counted wrapper then owns. The reader fills the wrapper once, and after that the rotation
// changes only nextIndex. Callers get pointers into the list, not copies, so the wrapper must
// outlive every address taken from it.
constexpr const char* kLdbalLogSource = "LDBAL";

// Also takes a half-built record: calloc leaves unset texts null, and free ignores null.
void S_FreeAddress(void* item) {
    auto* address = static_cast<AttachmentServerAddress*>(item);
    if (!address) return;
    std::free(address->portText);
    std::free(address->hostText);
    std::free(address);
}

// An empty string counts as blank too, since the loop never runs.
bool S_IsBlank(const char* text) {
    for (; *text; ++text) {
        if (*text != ' ' && *text != '\t') return false;
    }
    return true;
}

// The port text read as a decimal integer, as the C library reads it (leading blanks, sign).
long S_PortNumber(const char* text) { return std::strtol(text, nullptr, 10); }

// Reads the numbered pairs of the section; null when there is no list (entries written).
HlLst* S_ReadAddresses(const char* iniFile, const char* section) {
    if (!iniFile || !*iniFile) {
        ErrorLog(0, kLdbalLogSource, "INI File not found");
        return nullptr;
    }
    HlLst* list = HlLstCreate();
    if (!list) {
        ErrorLog(0, kLdbalLogSource, "List creation error");
        return nullptr;
    }
    HlLstSetDestroyFunc(list, S_FreeAddress);
    // The first number lacking either key ends the list: with pairs 1, 2 and 4, pair 4 is never
    // read. An invalid pair is only skipped, so the numbers after it still count.
    for (int n = 1;; ++n) {
        char hostKey[32], portKey[32], host[256], port[256];
        std::snprintf(hostKey, sizeof hostKey, "HOST_ADDRESS_%d", n);
        std::snprintf(portKey, sizeof portKey, "SERVER_PORT_%d", n);
        if (ParseGetVarValue(iniFile, section, hostKey, host, nullptr) != 0) break;
        if (ParseGetVarValue(iniFile, section, portKey, port, nullptr) != 0) break;
        if (S_IsBlank(host) || S_IsBlank(port) || S_PortNumber(port) <= 0) {
            ErrorLog(0, kLdbalLogSource, "Attachments Server %d Invalid - Server: %s Port: %s", n, host, port);
            continue;
        }
        auto* address = static_cast<AttachmentServerAddress*>(std::calloc(1, sizeof(AttachmentServerAddress)));
        if (address) {
            address->portText = strdup(port);
            address->hostText = strdup(host);
        }
        // A record that failed to be added is not yet the list's, so it is freed here, apart from
        // the list.
        if (!address || !address->portText || !address->hostText || !HlLstAdd(list, address)) {
            S_FreeAddress(address);
            ErrorLog(0, kLdbalLogSource, "Unable to allocate memory");
            return HlLstDestroy(list);
        }
    }
    return list;
}

}  // namespace

AttachmentServerList* LDBAL_ReadServerList(const char* iniFile, const char* section) {
    auto* list = new (std::nothrow) AttachmentServerList();
    if (!list) {
        ErrorLog(0, kLdbalLogSource, "Memory allocation error");
        return nullptr;
    }
    list->addresses = S_ReadAddresses(iniFile, section);
    if (!list->addresses) {
        delete list;
        ErrorLog(0, kLdbalLogSource, "Unable to read Attachment Server list");
        return nullptr;
    }
    // May be 0 when no pair was usable; that still counts as a successful read, and
    // LDBAL_GetNextServer reports it.
    list->count = HlLstGetCount(list->addresses);
    list->nextIndex = 0;
    return list;
}

AttachmentServerAddress* LDBAL_GetNextServer(AttachmentServerList* list) {
    if (!list || !list->addresses) {
        ErrorLog(0, kLdbalLogSource, "List of attachment servers not present");
        return nullptr;
    }
    // Must come before the modulo below, which would otherwise divide by zero.
    if (list->count == 0) {
        ErrorLog(0, kLdbalLogSource, "List contains no attachment servers");
        return nullptr;
    }
    HlLstElt* node = nullptr;
    {
        std::lock_guard<std::mutex> guard(list->lock);
        // With count 3, a stored 3 wraps to position 0 and 1 is stored next. The stored value
        // never exceeds count, so it cannot overflow.
        int32_t position = list->nextIndex % list->count;
        node = list->addresses->head;   // walked by its links: the list's cursor is not shared state
        for (int32_t i = 0; node && i < position; ++i) node = node->next;
        list->nextIndex = position + 1;
    }
    if (!node) {
        ErrorLog(0, kLdbalLogSource, "Unable to get the next server");
        return nullptr;
    }
    // The address stays the list's: the caller must not free it.
    return static_cast<AttachmentServerAddress*>(HlLstGetElementData(node));
}

// No thread may still be in LDBAL_GetNextServer or using an address from it, as the lock and the
// texts go too.
void LDBAL_FreeServerList(AttachmentServerList* list) {
    if (!list) return;
    HlLstDestroy(list->addresses);
    delete list;
}
