// The QUOR session as the dictionary tool's transfer layer reads it: its LNQ messaging handle,
// application identifier, QUOR user id and password.
#include <map>
#include <mutex>

#include "platform/lnq/lnq.h"
#include "platform/rlx/internal.h"
#include "utilbox/parse.h"

namespace {

struct SessionExtras {
    std::string rlxSession;   // to tell a reused address from the session the handle was made for
    LNQHANDLE messaging = nullptr;
    std::string applicationId, userId, password;
};

std::mutex g_mutex;
std::map<QUORSESSION, SessionExtras> g_extras;

std::string SessionSetting(QuorSessionRec* s, const char* variable) {
    char value[256] = "";
    const char* ini = s->owner && s->owner->profile ? ProfGetINIFile(s->owner->profile) : nullptr;
    if (ini) ParseGetVarValue(ini, s->rlxSession.c_str(), variable, value, nullptr);
    return rlx::TrimRight(value);
}

// The extras of a live session, made anew when the address now belongs to another session.
SessionExtras* Extras(QUORSESSION session) {
    if (!session || !rlx::IsLiveHandle(session, rlx::HandleKind::Session)) return nullptr;
    SessionExtras& e = g_extras[session];
    if (e.rlxSession != session->rlxSession) {
        LnqDestroyMessaging(&e.messaging);
        e = SessionExtras{};
        e.rlxSession = session->rlxSession;
    }
    return &e;
}

}  // namespace

LNQHANDLE RlxGetMessagingHandle(QUORSESSION session) {
    std::lock_guard<std::mutex> lock(g_mutex);
    SessionExtras* e = Extras(session);
    if (!e) return nullptr;
    if (!e->messaging) {
        std::string endpoint = SessionSetting(session, "LnqHost");
        e->messaging = LnqCreateMessaging(endpoint.empty() ? nullptr : endpoint.c_str());
    }
    return e->messaging;
}

void RlxReleaseMessagingHandle(QUORSESSION session) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_extras.find(session);
    if (it == g_extras.end()) return;
    LnqDestroyMessaging(&it->second.messaging);
    g_extras.erase(it);
}

const char* RlxGetApplicationId(QUORSESSION session) {
    std::lock_guard<std::mutex> lock(g_mutex);
    SessionExtras* e = Extras(session);
    if (!e) return "";
    e->applicationId = SessionSetting(session, "ApplicationId");
    if (e->applicationId.empty()) e->applicationId = session->rlxSession;
    return e->applicationId.c_str();
}

const char* RlxGetQuorUserId(QUORSESSION session) {
    std::lock_guard<std::mutex> lock(g_mutex);
    SessionExtras* e = Extras(session);
    if (!e) return "";
    e->userId = session->sessionUserId;
    return e->userId.c_str();
}

const char* RlxGetQuorPassword(QUORSESSION session) {
    std::lock_guard<std::mutex> lock(g_mutex);
    SessionExtras* e = Extras(session);
    if (!e) return "";
    e->password = session->frontendLoggedOn && session->frontendUser.size() > 4
                      ? session->frontendUser.substr(4, 4)
                      : std::string("    ");
    return e->password.c_str();
}
