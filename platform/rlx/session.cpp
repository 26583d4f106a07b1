// RLX sessions: starting and ending the interface, opening a QUOR session against the host's
// users (with the [ZEPH_ERROR] answer in the profile), closing it, the last-communication time,
// the keep-alive and the session's own user id and password.
#include <algorithm>

#include "platform/rlx/internal.h"

using rlx::Arg, rlx::CheckUserPassword, rlx::Fail, rlx::ForgetHandle, rlx::Guarded, rlx::HandleKind, rlx::HostDb,
      rlx::HostMessageText, rlx::IniValue, rlx::LiveSession, rlx::NowSeconds, rlx::ProfileValue, rlx::ServerSectionOf,
      rlx::SetProfileValue, rlx::SetUserPassword, rlx::SignonCheck, rlx::Statement, rlx::TrimRight, rlx::Upper;

namespace {

// The outcome of S_SignOn. RlxOpenQUORSession writes both parts to the profile's ZEPH_ERROR
// section before it looks at the code, so a success is reported there as well as a refusal.
struct SignonAnswer {
    std::string code;      // "00" success, otherwise the refusal
    std::string message;   // "NMSG" when the host has none
};

// A name with no row gives an empty string, just as a stored empty value does. Callers cannot tell
// the two apart and treat both as "not set".
std::string S_Setting(const char* name) {
    Statement st(HostDb(), "SELECT value FROM settings WHERE name = ?");
    st.Bind(1, std::string(name));
    return st.Step() ? st.Text(0) : std::string();
}

// The host's own text for the code wins. The fallback keeps a refusal from reaching the profile
// with an empty message when the host has no text for it.
std::string S_MessageOr(const char* code, const char* fallback) {
    std::string text = HostMessageText(code);
    return text.empty() ? std::string(fallback) : text;
}

// A new password the host accepts: 1 to 8 characters, no blanks, not the old one.
bool S_AcceptableNewPassword(const std::string& oldPassword, const std::string& newPassword) {
    // The comparison with the old password respects case, so "secret1" to "SECRET1" passes. Eight
    // characters pass and nine fail.
    return !newPassword.empty() && newPassword.size() <= 8 && newPassword.find(' ') == std::string::npos &&
           newPassword != oldPassword;
}

// The host's access rule: when applications use this session name, the user needs one of them.
bool S_UserMayUseSession(const std::string& userId, const std::string& rlxSession) {
    // The rule binds a session only once an application names it. If two applications share a
    // session, a grant for either one is enough.
    Statement any(HostDb(), "SELECT COUNT(*) FROM applications WHERE upper(rlx_session) = ?");
    any.Bind(1, Upper(rlxSession));
    // No application names this session, so there is no grant to look for and the user may go on.
    if (!any.Step() || any.Int(0) == 0) return true;
    Statement mine(HostDb(),
                   "SELECT 1 FROM applications a JOIN user_applications u ON u.logical_name = a.logical_name "
                   "WHERE upper(a.rlx_session) = ? AND u.user_id = ?");
    // Session names are folded on both sides, the user id only on the caller's side: "alice" is
    // looked up as "ALICE", the form in which the CLAIMS test helper inserts its grant.
    mine.Bind(1, Upper(rlxSession)).Bind(2, Upper(userId));
    return mine.Step();
}

// The checks run in a fixed order and the first refusal decides the code: user and password, then
// expiry, then the new password, then the right to the session.
SignonAnswer S_SignOn(const std::string& userId, const std::string& password, const std::string& newPassword,
                      const std::string& rlxSession) {
    // An id is empty here when neither the server section nor the session section names a user. It
    // gets the same answer as an unknown id.
    if (userId.empty()) return {"02", S_MessageOr("SIGN02", "USER ID NOT KNOWN TO THE HOST")};
    SignonCheck check = CheckUserPassword(userId, password);
    switch (check) {
    case SignonCheck::UnknownUser: return {"02", S_MessageOr("SIGN02", "USER ID NOT KNOWN TO THE HOST")};
    case SignonCheck::WrongPassword: return {"01", S_MessageOr("SIGN01", "INVALID PASSWORD")};
    case SignonCheck::Locked: return {"04", S_MessageOr("SIGN04", "USER ID IS LOCKED")};
    case SignonCheck::Expired:
        // Expiry is final only without a new password. With one, control leaves the switch and the
        // step below replaces the old password.
        if (newPassword.empty()) return {"03", S_MessageOr("SIGN03", "PASSWORD EXPIRED - ENTER A NEW PASSWORD")};
        break;
    case SignonCheck::Ok: break;
    }
    // This also runs for a password that has not expired, so a user can change it early. The old
    // password has been checked by now, because a wrong one returned 01 above.
    if (!newPassword.empty()) {
        if (!S_AcceptableNewPassword(password, newPassword))
            return {"08", S_MessageOr("SIGN08", "NEW PASSWORD NOT ACCEPTED")};
        SetUserPassword(userId, newPassword);
    }
    if (!S_UserMayUseSession(userId, rlxSession))
        return {"05", S_MessageOr("SIGN05", "USER NOT AUTHORIZED FOR THIS SESSION")};
    std::string logon = S_Setting("LogonMessage");
    return {"00", logon.empty() ? std::string("NMSG") : logon};
}

// The RLXSession section a caller names: the name itself when the user's INI file has it as a
// session section; otherwise, for a logical application's name, that application's session.
std::string S_SessionName(_ProfileRec* profile, const std::string& name) {
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    // A non-empty CommunicationSession marks a session section. With [CLMSESS]
    // CommunicationSession=CLMCOMM in the INI file, "CLMSESS" comes back unchanged. Without a
    // profile or an INI file the name is taken as given.
    if (!ini || !IniValue(ini, name, "CommunicationSession").empty()) return name;
    Statement st(HostDb(), "SELECT rlx_session FROM applications WHERE upper(logical_name) = ?");
    // Blanks and case are evened out for the lookup only. If no application matches, the name goes
    // back exactly as the caller gave it.
    st.Bind(1, Upper(TrimRight(name)));
    return st.Step() ? st.Text(0) : name;
}

}  // namespace

// The handle is handed over last, so a failure leaves the caller's variable untouched. The
// interface keeps a bare pointer to the profile and reads it at each session opening, so the
// profile has to outlive that use. RlxTerminate frees the record.
int RlxInitialize(RLXHANDLE* handle, _ProfileRec* profile, ElogRecord* rec) {
    return Guarded("RlxInitialize", rec, 1, [&] {
        if (!handle) Fail("RlxInitialize: no place for the handle");
        HostDb();   // the host must be reachable
        auto* iface = new RlxInterfaceRec;
        iface->profile = profile;
        RegisterHandle(iface, HandleKind::Interface);
        *handle = iface;
        return 0;
    });
}

// Ends the interface together with the sessions still open on it, so session handles the caller
// still holds are dead afterwards.
int RlxTerminate(RLXHANDLE* handle, ElogRecord* rec) {
    return Guarded("RlxTerminate", rec, 1, [&] {
        if (!handle) Fail("RlxTerminate: no handle");
        RlxInterfaceRec* iface = Live(*handle, HandleKind::Interface, "transaction interface");
        // Sessions are deleted here directly. RlxCloseQUORSession erases from this same list,
        // which would upset the loop walking it.
        for (QuorSessionRec* session : iface->sessions) {
            ForgetHandle(session);
            delete session;
        }
        ForgetHandle(iface);
        delete iface;
        *handle = nullptr;
        return 0;
    });
}

// Resolves the session name, gathers the credentials, signs on and only then makes the session
// record. A refusal returns 1, leaves *session as it was and gives its reason in ZEPH_ERROR.
int RlxOpenQUORSession(RLXHANDLE handle, QUORSESSION* session, const char* rlxSession, ElogRecord* rec) {
    return Guarded("RlxOpenQUORSession", rec, 1, [&] {
        RlxInterfaceRec* iface = Live(handle, HandleKind::Interface, "transaction interface");
        if (!session) Fail("RlxOpenQUORSession: no place for the session");
        // The resolved name is used from here on: for the server section, the fallback
        // credentials, the access rule and the session record.
        std::string name = S_SessionName(iface->profile, Arg(rlxSession));
        _ProfileRec* profile = iface->profile;
        std::string server = ServerSectionOf(profile, name);
        std::string userId, password, newPassword;
        bool fromServer = false;
        if (!server.empty()) {
            fromServer = true;
            userId = TrimRight(ProfileValue(profile, server.c_str(), "SERVERUID"));
            password = TrimRight(ProfileValue(profile, server.c_str(), "SERVERPWD"));
            newPassword = TrimRight(ProfileValue(profile, server.c_str(), "SERVERNPWD"));
        }
        // A server section without a user id does not count. Id and password are then both taken
        // from the session section, so a SERVERPWD without a SERVERUID is never paired with
        // RLXUserid.
        if (userId.empty()) {
            fromServer = false;
            userId = TrimRight(ProfileValue(profile, name.c_str(), "RLXUserid"));
            password = TrimRight(ProfileValue(profile, name.c_str(), "RLXPassword"));
        }
        SignonAnswer answer = S_SignOn(userId, password, newPassword, name);
        SetProfileValue(profile, "ZEPH_ERROR", "ErrorCode", answer.code);
        SetProfileValue(profile, "ZEPH_ERROR", "ErrorMsg", answer.message);
        if (answer.code != "00") return 1;
        if (!newPassword.empty()) {   // the accepted new password is the password from now on
            if (fromServer) {
                SetProfileValue(profile, server.c_str(), "SERVERPWD", newPassword);
                // With SERVERPWD "old1" and SERVERNPWD "new1", the profile now holds "new1" as
                // SERVERPWD. If SERVERNPWD stayed, the next opening would offer "new1" as a
                // replacement for itself and be refused with 08.
                ProfRemoveVar(profile, server.c_str(), "SERVERNPWD");
            }
        }
        auto* s = new QuorSessionRec;
        s->owner = iface;
        s->rlxSession = name;
        s->hostUser = Upper(userId);
        // Starts the idle time, so the first keep-alive measures from the opening.
        s->lastCommTime = NowSeconds();
        // RlxTerminate finds the sessions it must free through this list.
        iface->sessions.push_back(s);
        RegisterHandle(s, HandleKind::Session);
        *session = s;
        return 0;
    });
}

int RlxCloseQUORSession(RLXHANDLE handle, QUORSESSION* session, ElogRecord* rec) {
    return Guarded("RlxCloseQUORSession", rec, 1, [&] {
        RlxInterfaceRec* iface = Live(handle, HandleKind::Interface, "transaction interface");
        if (!session) Fail("RlxCloseQUORSession: no session");
        QuorSessionRec* s = LiveSession(*session);
        // Checked before anything changes: the session is listed with its owner, so another
        // interface could not take it off the right list.
        if (s->owner != iface) Fail("RlxCloseQUORSession: the session belongs to another interface");
        // The session must leave the list before it is deleted, or RlxTerminate would delete it a
        // second time.
        iface->sessions.erase(std::remove(iface->sessions.begin(), iface->sessions.end(), s), iface->sessions.end());
        ForgetHandle(s);
        delete s;
        *session = nullptr;
        return 0;
    });
}

// The value is stored as given. It should come from the same clock as NowSeconds, because
// RlxSendDummyTran subtracts it from that.
int RlxSetLastCommTime(QUORSESSION session, long seconds) {
    return Guarded("RlxSetLastCommTime", nullptr, 1, [&] {
        LiveSession(session)->lastCommTime = seconds;
        return 0;
    });
}

long RlxGetLastCommTime(QUORSESSION session) {
    return Guarded("RlxGetLastCommTime", nullptr, 0L, [&] { return LiveSession(session)->lastCommTime; });
}

// Logs a keep-alive with the idle time and then restarts that time. With the last communication at
// 940 and now at 1000, the row gets 60 idle seconds and the next count starts at 1000.
int RlxSendDummyTran(RLXHANDLE handle, QUORSESSION* session, ElogRecord* rec) {
    return Guarded("RlxSendDummyTran", rec, 1, [&] {
        Live(handle, HandleKind::Interface, "transaction interface");
        if (!session) Fail("RlxSendDummyTran: no session");
        QuorSessionRec* s = LiveSession(*session);
        s->dummyTransactions++;
        // Read once, so the logged time and the new last-communication time are the same.
        const long now = NowSeconds();
        Statement log(HostDb(), "INSERT INTO host_calls(host_user, call, at_seconds, idle_seconds) VALUES(?, ?, ?, ?)");
        log.Bind(1, s->hostUser).Bind(2, "dummy").Bind(3, static_cast<long long>(now)).Bind(4, static_cast<long long>(now - s->lastCommTime));
        log.Run();
        s->lastCommTime = now;
        return 0;
    });
}

// Sets the session's own id, which RlxGetQuorUserId returns. The user who signed on stays in
// hostUser and is not checked again.
int RlxSetUserId(QUORSESSION session, const char* userId) {
    return Guarded("RlxSetUserId", nullptr, 1, [&] {
        LiveSession(session)->sessionUserId = TrimRight(Arg(userId));
        return 0;
    });
}

int RlxSetPassword(QUORSESSION session, const char* password) {
    return Guarded("RlxSetPassword", nullptr, 1, [&] {
        // The password itself is not kept: the host checked the user when the session opened.
        LiveSession(session)->sessionPasswordSet = password != nullptr;
        return 0;
    });
}

// The text is kept in the session record so that the returned pointer outlives this call. It holds
// until the next call for the same session or until the session is closed.
const char* RlxGetDocTextProgName(QUORSESSION session) {
    return Guarded("RlxGetDocTextProgName", nullptr, static_cast<const char*>(""), [&] {
        QuorSessionRec* s = LiveSession(session);
        s->docTextProgram = S_Setting("DocTextProgram");
        return s->docTextProgram.c_str();
    });
}
