// Notifiers: arrays of client records {data, procedure} called in order with the notifier's data.
#include "platform/kit/internal.h"

#include <map>
#include <set>

namespace {

std::map<DynArray*, int> g_notifying;   // notifiers being walked, with their nesting depth
std::set<DynArray*> g_disposeLater;     // disposed while being walked: freed when the walk ends
// Clients removed while their notifier is walked: freed when the walk ends, so that a client
// added meanwhile never takes the address of one the walk still has to skip.
std::map<DynArray*, std::vector<NFIER_Client*>> g_removedLater;

void S_FreeRemoved(DynArray* notifier) {
    auto it = g_removedLater.find(notifier);
    if (it == g_removedLater.end()) return;
    for (NFIER_Client* client : it->second) delete client;
    g_removedLater.erase(it);
}

void S_FreeNotifier(DynArray* notifier) {
    S_FreeRemoved(notifier);
    for (int i = 0; i < notifier->count; ++i) delete static_cast<NFIER_Client*>(notifier->items[i]);
    ARR_Dispose(notifier);
}

}  // namespace

DynArray* NFIER_New() { return ARR_New(); }

void NFIER_Dispose(DynArray* notifier) {
    if (!notifier) return;
    // A client may dispose of the notifier that is calling it: the walk ends, then it is freed.
    if (g_notifying.count(notifier)) {
        g_disposeLater.insert(notifier);
        return;
    }
    S_FreeNotifier(notifier);
}

NFIER_Client* NFIER_AddClient(DynArray* notifier, NFIER_Proc proc) {
    if (!notifier) return nullptr;
    auto* client = new NFIER_Client{nullptr, proc};
    ARR_Set(notifier, ARR_Append(notifier, 4), client);
    return client;
}

void NFIER_SetClientData(NFIER_Client* client, void* data) {
    if (client) client->data = data;
}

void NFIER_RemoveClient(DynArray* notifier, NFIER_Client* client) {
    int at = ARR_Find(notifier, client);
    if (at < 0) return;
    ARR_Delete(notifier, at);
    if (g_notifying.count(notifier)) g_removedLater[notifier].push_back(client);
    else delete client;
}

void NFIER_Notify(DynArray* notifier, void* data) {
    if (!notifier || g_disposeLater.count(notifier)) return;
    struct Walk {
        DynArray* notifier;
        explicit Walk(DynArray* n) : notifier(n) { ++g_notifying[n]; }
        ~Walk() {
            if (--g_notifying[notifier] > 0) return;
            g_notifying.erase(notifier);
            if (g_disposeLater.erase(notifier)) S_FreeNotifier(notifier);
            else S_FreeRemoved(notifier);
        }
    } walk(notifier);
    // A client may remove itself while it is called: walk a copy and skip removed clients.
    std::vector<void*> clients(notifier->items, notifier->items + notifier->count);
    for (void* c : clients) {
        if (g_disposeLater.count(notifier)) return;
        if (ARR_Find(notifier, c) < 0) continue;
        auto* client = static_cast<NFIER_Client*>(c);
        if (client->proc) client->proc(client, data);
    }
}
