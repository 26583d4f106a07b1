// ROUTEVIEW's mail side: the workflow mail settings of the desktop and the mail session through
// which the message server fetches workflow notifications into the in-box. A notification is news
// of work waiting: each open work unit is mailed once to the worker it waits for (again only when
// it goes to another worker), under the application whose workflow routes its work type; a
// delivery that fails is written to the server's log (once) and tried again at every poll. A unit is
// claimed in the host as "sending", under the reference its message carries, before it is sent,
// so passes running at once (in one program or several) never mail it twice. A claim left
// "sending" by a pass that was stopped is settled by a later pass: finished when its message is
// in the recipient's mailbox, else mailed again (docs/relay.md). A claim the host cannot write is
// logged (once) and the unit tried again at the next poll.
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/mail/store/mailstore.h"

#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "pst/pst.h"
#include "utilbox/hllst.h"
#include "utilbox/mslog.h"
#include "utilbox/prof.h"

#include "platform/rlx/internal.h"
#include "platform/routeview/claimant.h"
#include "platform/routeview/routeview.h"
#include "platform/routeview/routeview_internal.h"

namespace {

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

// The desktop's profile and its logical-application names, from the running program when it has
// the desktop (weak references, so the library links without it).
_ProfileRec* CWIN_GetProfile(void* window) __attribute__((weak));
void CWIN_ProvideLogicalAppNameList(void* window, HlLst* list) __attribute__((weak));

namespace {

// One open mail session: the mail library of the protocol, its function table and session.
struct MailLink {
    int number = 0;
    void* library = nullptr;
    PstFunctionTable table{};
    PstHandle session = nullptr;
    std::string sender;
    std::string protocol;   // upper case, as the settings name it
};

std::map<void*, MailLink>& MailLinks() {
    static std::map<void*, MailLink> links;
    return links;
}

const char* S_MailLibrary(const std::string& protocol) {
    std::string p = rlx::Upper(rlx::TrimRight(protocol));
    if (p == "MAPI") return "PSTMAPI.DLL";
    if (p == "VIM") return "PSTVIM.DLL";
    if (p == "NOTES") return "PSTNOTES.DLL";
    return nullptr;
}

std::string S_ProfileValue(void* mainWindow, const char* variable) {
    _ProfileRec* profile = CWIN_GetProfile ? CWIN_GetProfile(mainWindow) : nullptr;
    char* value = nullptr;
    if (!profile || ProfGetVarValue(profile, "WORKFLOW", variable, &value) != PROF_DONE || !value) return std::string();
    return value;
}

std::string S_AppName(void* mainWindow, int index) {
    std::string name;
    if (!CWIN_ProvideLogicalAppNameList) return name;
    HlLst* list = HlLstCreate();
    if (!list) return name;
    CWIN_ProvideLogicalAppNameList(mainWindow, list);
    int i = 0;
    for (HlLstElt* e = list->head; e; e = e->next, ++i)
        if (i == index) name = static_cast<const char*>(e->data);
    HlLstDestroy(list);   // the texts stay the desktop's
    return name;
}

void S_CloseLink(MailLink& link) {
    if (link.session && link.table.Terminate) link.table.Terminate(&link.session);
    link.session = nullptr;
    if (link.library) os::FreeLibrary(link.library);
    link.library = nullptr;
}

// A text for a subject column of the mail library whose buffer is `size` bytes: cut between
// graphemes to fit both its characters and its bytes (a notification's subject is a summary; the
// whole reference is in its text).
std::string S_MailColumn(const std::string& text, size_t size) { return os::Utf8Cut(text, size - 1, size - 1); }

// Mails one notification to the worker's mail user, its text ending in the claim's reference;
// true when the library sent it.
bool S_Send(MailLink& link, const std::string& app, const std::string& unit, const std::string& category,
            const std::string& worker, const std::string& mailUser, const std::string& reference) {
    PstHandle message = nullptr;
    if (link.table.CreateMessage(&link.session, &message) != PST_SUCCESS) return false;
    std::string subject = "Work unit " + unit;
    std::string text = "Work unit " + unit + " (" + category + ") of " + app + " is waiting for " + worker +
                       ". Reference " + reference + ".";
    bool sent = link.table.SetSubject(&message, S_MailColumn(subject, PST_USER_SUBJECT_SIZE).c_str(),
                                      S_MailColumn(worker, PST_WORKER_SIZE).c_str(),
                                      S_MailColumn(worker, PST_WORKER_NAME_SIZE).c_str(),
                                      S_MailColumn(app, PST_APPLICATION_SIZE).c_str()) == PST_SUCCESS &&
                link.table.SetPriority(&message, 1) == PST_SUCCESS &&
                link.table.SetText(&message, text.c_str()) == PST_SUCCESS &&
                link.table.AddRecipient(&message, mailUser.c_str()) == PST_SUCCESS &&
                link.table.SendMessage(&message) == PST_SUCCESS;
    if (message) link.table.FreeMessage(&message);
    return sent;
}

struct Unit {
    std::string unit, category, worker, mailUser;
};

// The application whose workflow routes a work unit: the one with a process of the work type in
// the unit's document key; a unit no process routes belongs to the first application.
bool S_BelongsTo(const std::string& docKey, const std::string& app, int appIndex) {
    // The stored key is its parts joined by "|"; the fourth is the document's transaction code.
    std::vector<std::string> parts(1);
    for (char c : docKey) {
        if (c == '|') parts.emplace_back();
        else parts.back() += c;
    }
    std::string type = parts.size() > 3 ? rlx::TrimRight(parts[3]) : std::string();
    rlx::Statement st(rlx::HostDb(), "SELECT DISTINCT logical_name FROM wf_processes WHERE rtrim(work_type) = ? AND ? <> ''");
    st.Bind(1, type).Bind(2, type);
    bool routed = false;
    while (st.Step()) {
        routed = true;
        if (rlx::Upper(st.Text(0)) == rlx::Upper(app)) return true;
    }
    return !routed && appIndex == 0;
}

// The application's open, assigned work units (of one worker, or of all) not yet mailed to the
// worker they wait for, with those whose claim for him is still "sending" or whose delivery failed. The count asked for limits deliveries, not candidates, so units that cannot
// be delivered never keep the others from going out.
std::vector<Unit> S_UnitsToMail(const std::string& app, int appIndex, const std::string& who) {
    std::lock_guard<std::recursive_mutex> hostLock(rlx::HostMutex());
    rlx::Statement st(rlx::HostDb(),
                      "SELECT w.work_unit, w.category, w.assigned_to, COALESCE(u.email_user, ''), w.doc_key FROM work_units w "
                      "LEFT JOIN users u ON u.user_id = w.assigned_to "
                      "LEFT JOIN work_unit_notices n ON n.work_unit = w.work_unit AND n.worker = w.assigned_to "
                      "WHERE w.status = 'OPEN' AND rtrim(w.assigned_to) <> '' AND (n.work_unit IS NULL OR n.state IN ('sending', 'failed')) "
                      "AND (? = '' OR w.assigned_to = ?) ORDER BY w.work_unit");
    st.Bind(1, who).Bind(2, who);
    std::vector<Unit> units;
    while (st.Step())
        if (S_BelongsTo(st.Text(4), app, appIndex)) units.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3)});
    return units;
}

// A unit's notice row: the worker it was last claimed for, "sending", "sent" or "failed" (a
// delivery that failed, tried again at every poll), and the reference of its message.
struct Notice {
    bool found = false;
    std::string worker, state, reference;
};

Notice S_ReadNotice(const std::string& unit) {
    Notice n;
    rlx::Statement st(rlx::HostDb(), "SELECT worker, state, message_id FROM work_unit_notices WHERE work_unit = ?");
    st.Bind(1, unit);
    if (st.Step()) n = {true, st.Text(0), st.Text(1), st.Text(2)};
    return n;
}

void S_WriteNotice(const std::string& unit, const Notice& n) {
    rlx::Statement st(rlx::HostDb(),
                      "INSERT OR REPLACE INTO work_unit_notices(work_unit, worker, state, message_id) VALUES(?, ?, ?, ?)");
    st.Bind(1, unit).Bind(2, n.worker).Bind(3, n.state).Bind(4, n.reference).Run();
}

// The references of the messages this process is sending now.
std::set<std::string>& InFlight() {
    static std::set<std::string> references;
    return references;
}

// Whether the process that made a reference may still be sending its message.
bool S_ClaimantRunning(const std::string& reference) {
    if (routeview::ReferenceProcess(reference) == ::getpid()) return InFlight().count(reference) > 0;
    return routeview::ReferenceProcessRuns(reference);
}

enum class Claim { kSkip, kClaimed, kLeftOver, kHeld };

// Claims the unit for its worker in the host, as "sending" under the reference: kClaimed when
// this pass is the one to mail it. kLeftOver when a stopped pass's claim of it is still
// "sending"; the caller settles that one. kHeld when the pass that claimed it still runs. The
// notice as it was is kept in previous.
Claim S_Claim(const Unit& u, const std::string& reference, Notice& previous) {
    rlx::WriteTransaction tx;
    previous = S_ReadNotice(u.unit);
    rlx::Statement open(rlx::HostDb(), "SELECT 1 FROM work_units WHERE work_unit = ? AND status = 'OPEN' AND assigned_to = ?");
    open.Bind(1, u.unit).Bind(2, u.worker);
    if (!open.Step()) return Claim::kSkip;   // the unit moved on
    open.Run();
    if (previous.found && previous.worker == u.worker && previous.state != "failed") {
        if (previous.state != "sending") return Claim::kSkip;   // mailed
        return S_ClaimantRunning(previous.reference) ? Claim::kHeld : Claim::kLeftOver;
    }
    S_WriteNotice(u.unit, {true, u.worker, "sending", reference});
    tx.Commit();
    return Claim::kClaimed;
}

// Takes over a stopped pass's claim whose message never arrived: true when it was still there.
bool S_TakeOver(const Unit& u, const Notice& left, const std::string& reference) {
    rlx::WriteTransaction tx;
    Notice now = S_ReadNotice(u.unit);
    if (!now.found || now.worker != left.worker || now.state != "sending" || now.reference != left.reference) return false;
    S_WriteNotice(u.unit, {true, u.worker, "sending", reference});
    tx.Commit();
    return true;
}

// Marks the unit's claim under the reference as sent.
void S_Finish(const Unit& u, const std::string& reference) {
    rlx::WriteTransaction tx;
    rlx::Statement st(rlx::HostDb(), "UPDATE work_unit_notices SET state = 'sent' WHERE work_unit = ? AND message_id = ?");
    st.Bind(1, u.unit).Bind(2, reference).Run();
    tx.Commit();
}

// Notes a failed delivery in place of the claim, so that the unit is tried again at the next poll
// and its failure is logged once, not at every poll.
void S_NoteFailure(const Unit& u, const std::string& reference) {
    rlx::WriteTransaction tx;
    Notice now = S_ReadNotice(u.unit);
    if (!now.found || now.reference != reference) return;   // not ours any more
    S_WriteNotice(u.unit, {true, u.worker, "failed", ""});
    tx.Commit();
}

enum class InStore { kYes, kNo, kUnknown };

// Whether the recipient's mailbox holds the message of a reference. The local store of the MAPI
// and VIM libraries is looked into; another mail system's store cannot be.
InStore S_MessageInStore(const std::string& protocol, const std::string& mailUser, const std::string& reference) {
    const char* root = protocol == "MAPI" ? std::getenv("HL_MAPI_STORE") : protocol == "VIM" ? std::getenv("HL_VIM_STORE") : nullptr;
    if (!root || !*root) return InStore::kUnknown;
    mailstore::Store store(root);
    if (!store.IsOpenable()) return InStore::kUnknown;
    mailstore::AddressEntry user;
    if (store.Resolve(mailUser, user) != mailstore::Resolution::kUnique) return InStore::kNo;
    std::vector<std::string> ids = store.MessageIds(user.userId);
    std::string mark = "Reference " + reference + ".";
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {   // a recent message, most likely
        mailstore::Message m;
        if (store.Read(user.userId, *id, m) && m.body.find(mark) != std::string::npos) return InStore::kYes;
    }
    return InStore::kNo;
}

// The units left to another pass that still runs, with the reference it claimed them under, each
// logged once while that claim lasts.
std::map<std::string, std::string>& HeldUnits() {
    static std::map<std::string, std::string> units;
    return units;
}

// Logs that a unit is left to the running pass that claimed it, once for that claim.
void S_NoteHeldClaim(const std::string& app, const Unit& u, const std::string& reference) {
    auto [at, added] = HeldUnits().emplace(u.unit, reference);
    if (!added && at->second == reference) return;   // logged before
    at->second = reference;
    long pid = routeview::ReferenceProcess(reference);
    routeview::S_Journal("work unit " + u.unit + " for " + u.worker + " left to process " + std::to_string(pid));
    MSLogMessage(MS_WARN, app.c_str(),
                 "Work unit %s is being mailed to %s by the message server process %ld; it is left to that process.",
                 u.unit.c_str(), u.worker.c_str(), pid);
}

// Claims the unit; a stopped pass's claim is finished when its message arrived, else taken over.
// True when this pass is to send the unit's message under the reference.
bool S_ClaimToSend(const MailLink& link, const std::string& app, const Unit& u, const std::string& mailUser,
                   const std::string& reference, Notice& previous) {
    Claim claim = S_Claim(u, reference, previous);
    if (claim == Claim::kHeld) S_NoteHeldClaim(app, u, previous.reference);
    else HeldUnits().erase(u.unit);
    if (claim != Claim::kLeftOver) return claim == Claim::kClaimed;
    if (S_MessageInStore(link.protocol, mailUser, previous.reference) == InStore::kYes) {
        S_Finish(u, previous.reference);
        routeview::S_Journal("work unit " + u.unit + " for " + u.worker + ": the stopped pass's message is in the in-box");
        return false;
    }
    return S_TakeOver(u, previous, reference);
}

// The units whose claim the host refused to write, with the worker they waited for, each logged
// once until a claim of it is written again.
std::map<std::string, std::string>& UnclaimedUnits() {
    static std::map<std::string, std::string> units;
    return units;
}

// Logs that a unit could not be claimed (the host busy, full or gone), once while it lasts.
void S_NoteClaimFailure(const std::string& app, const Unit& u, const std::string& why) {
    auto [at, added] = UnclaimedUnits().emplace(u.unit, u.worker);
    if (!added && at->second == u.worker) return;   // logged before
    at->second = u.worker;
    routeview::S_Journal("work unit " + u.unit + " for " + u.worker + " not claimed: " + why);
    MSLogMessage(MS_ERROR, app.c_str(), "Work unit %s could not be claimed for %s (%s); it is tried again at the next poll.",
                 u.unit.c_str(), u.worker.c_str(), why.c_str());
}

}  // namespace

int PSTTI_InitializeMailSession(void* mainWindow) {
    static int lastSession = 0;
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    RouteviewGlobalInfoRec* info = routeview::CurrentGlobal(mainWindow);
    if (!info || rlx::TrimRight(info->emailProtocol).empty()) {
        routeview::S_Journal("mail session not opened: no mail protocol");
        return 0;
    }
    auto found = MailLinks().find(mainWindow);
    if (found != MailLinks().end()) return found->second.number;
    const char* libraryName = S_MailLibrary(info->emailProtocol);
    MailLink link;
    link.library = libraryName ? os::LoadLibrary(libraryName) : nullptr;
    auto init = link.library ? reinterpret_cast<PstInitFunctionsFn>(os::GetProcAddress(link.library, "PST_InitFunctions"))
                             : nullptr;
    std::string user = S_ProfileValue(mainWindow, "EmailUserID");
    std::string password = S_ProfileValue(mainWindow, "EmailPassword");
    int status = init ? init(&link.table) : PST_FAILURE;
    if (status == PST_SUCCESS)
        status = link.table.Init(&link.session, rlx::TrimRight(info->emailPostOffice).c_str(), user.c_str(), user.c_str(),
                                 password.c_str());
    if (status != PST_SUCCESS) {
        routeview::S_Journal("mail session not opened: " + rlx::TrimRight(info->emailProtocol) + " status " +
                             std::to_string(status));
        S_CloseLink(link);
        return 0;
    }
    link.number = ++lastSession;
    link.sender = user;
    link.protocol = rlx::Upper(rlx::TrimRight(info->emailProtocol));
    routeview::S_Journal("mail session " + std::to_string(link.number) + " opened (" + rlx::TrimRight(info->emailProtocol) +
                         ") for " + user);
    MailLinks()[mainWindow] = link;
    return link.number;
}

int PSTTI_GetNotifications(void* mainWindow, int appIndex, int request, const char* worker, int count, int) {
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    auto it = MailLinks().find(mainWindow);
    if (it == MailLinks().end()) return -1;
    if (count <= 0) count = 1000;   // no limit set: the most a poll may fetch
    if (request != 21 && request != 22) return 0;
    std::string who = request == 22 && worker ? rlx::Upper(rlx::TrimRight(worker)) : std::string();
    std::string app = S_AppName(mainWindow, appIndex);
    std::vector<Unit> units;
    try {
        units = S_UnitsToMail(app, appIndex, who);
    } catch (const std::exception&) {
        return 0;
    }
    int delivered = 0;
    for (const Unit& u : units) {
        if (delivered >= count) break;
        std::string mailUser = u.mailUser.empty() ? u.worker : u.mailUser;
        std::string reference = routeview::NewReference();
        Notice previous;
        bool claimed = false;
        try {
            claimed = S_ClaimToSend(it->second, app, u, mailUser, reference, previous);
        } catch (const std::exception& error) {
            S_NoteClaimFailure(app, u, error.what());   // the unit waits for the next poll
            continue;
        }
        UnclaimedUnits().erase(u.unit);
        if (!claimed) continue;
        InFlight().insert(reference);
        bool sent = S_Send(it->second, app, u.unit, u.category, u.worker, mailUser, reference);
        routeview::S_Journal("in-box of application " + std::to_string(appIndex) + ": work unit " + u.unit + " (" +
                             u.category + ") for " + u.worker + (sent ? " mailed to " + mailUser : " not mailed"));
        try {
            if (sent) S_Finish(u, reference);
            else S_NoteFailure(u, reference);
        } catch (const std::exception&) {
            // The claim stays "sending": a later pass finds the message in the in-box, or sends it.
        }
        InFlight().erase(reference);
        if (sent) {
            ++delivered;
            continue;
        }
        if (previous.found && previous.worker == u.worker && previous.state == "failed") continue;   // logged before
        MSLogMessage(MS_ERROR, app.c_str(), "Work unit %s could not be mailed to %s; it is tried again at the next poll.",
                     u.unit.c_str(), mailUser.c_str());
    }
    return delivered;
}

void PSTTI_TerminateMailSession(void* mainWindow) {
    std::lock_guard<std::recursive_mutex> lock(routeview::GlobalMutex());
    auto it = MailLinks().find(mainWindow);
    if (it == MailLinks().end()) return;
    routeview::S_Journal("mail session " + std::to_string(it->second.number) + " closed");
    S_CloseLink(it->second);
    MailLinks().erase(it);
}
