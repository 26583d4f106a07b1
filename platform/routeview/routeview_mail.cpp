// ROUTEVIEW's mail side: the workflow mail settings of the desktop and the mail session through
// which the message server fetches workflow notifications into the in-box.
#include <map>

#include "platform/rlx/internal.h"
#include "platform/routeview/routeview.h"
#include "platform/routeview/routeview_internal.h"

namespace {

std::map<void*, int>& MailSessions() {
    static std::map<void*, int> sessions;
    return sessions;
}

std::string* S_Attribute(RouteviewGlobalInfoRec* info, int attribute) {
    if (!info) return nullptr;
    switch (attribute) {
    case 0: return &info->emailProtocol;
    case 1: return &info->emailPostOffice;
    case 2: return &info->emailInboxName;
    default: return nullptr;
    }
}

}  // namespace

const char* ROUTEVIEW_GetEmailAttribute(void* mainWindow, int attribute) {
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    std::string* value = S_Attribute(routeview::CurrentGlobal(mainWindow), attribute);
    return value ? value->c_str() : "";
}

void ROUTEVIEW_SetEmailAttribute(void* mainWindow, const char* text, int attribute) {
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    if (std::string* value = S_Attribute(routeview::CurrentGlobal(mainWindow), attribute)) *value = text ? text : "";
}

int ROUTEVIEW_GetEmailProtocolInfo(void* mainWindow) {
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    RouteviewGlobalInfoRec* info = routeview::CurrentGlobal(mainWindow);
    return info && !rlx::TrimRight(info->emailProtocol).empty() ? 1 : 0;
}

void ROUTEVIEW_SetEmailProtocolInfo(void* mainWindow, int mailSession) {
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    if (RouteviewGlobalInfoRec* info = routeview::CurrentGlobal(mainWindow)) info->mailSession = mailSession;
}

int PSTTI_InitializeMailSession(void* mainWindow) {
    static int lastSession = 0;
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    RouteviewGlobalInfoRec* info = routeview::CurrentGlobal(mainWindow);
    if (!info || rlx::TrimRight(info->emailProtocol).empty()) {
        routeview::S_Journal("mail session not opened: no mail protocol");
        return 0;
    }
    int& session = MailSessions()[mainWindow];
    if (!session) session = ++lastSession;
    routeview::S_Journal("mail session " + std::to_string(session) + " opened (" + rlx::TrimRight(info->emailProtocol) + ")");
    return session;
}

int PSTTI_GetNotifications(void* mainWindow, int appIndex, int request, const char* worker, int count, int) {
    {
        std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
        auto it = MailSessions().find(mainWindow);
        if (it == MailSessions().end()) return -1;
    }
    if (count <= 0 || (request != 21 && request != 22)) return 0;
    std::string who = request == 22 && worker ? rlx::Upper(rlx::TrimRight(worker)) : std::string();
    try {
        std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
        rlx::Statement st(rlx::HostDb(),
                          "SELECT work_unit, category, assigned_to FROM work_units WHERE status = 'OPEN' "
                          "AND (? = '' OR assigned_to = ?) ORDER BY work_unit LIMIT ?");
        st.Bind(1, who).Bind(2, who).Bind(3, static_cast<long long>(count));
        int delivered = 0;
        while (st.Step()) {
            routeview::S_Journal("in-box of application " + std::to_string(appIndex) + ": work unit " + st.Text(0) + " (" +
                                 st.Text(1) + ") for " + st.Text(2));
            ++delivered;
        }
        return delivered;
    } catch (const std::exception&) {
        return 0;
    }
}

void PSTTI_TerminateMailSession(void* mainWindow) {
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    auto it = MailSessions().find(mainWindow);
    if (it == MailSessions().end()) return;
    routeview::S_Journal("mail session " + std::to_string(it->second) + " closed");
    MailSessions().erase(it);
}
