// The front-end interface (Feti): requests "01" start, "02" logon and "03" change password,
// answered with the front end's numeric statuses from the host's users.
#include "platform/rlx/internal.h"

using rlx::Arg, rlx::CheckUserPassword, rlx::Fail, rlx::ForgetHandle, rlx::Guarded, rlx::HandleKind, rlx::LiveSession,
      rlx::PasswordExpiresInDays, rlx::ScriptedResult, rlx::SetUserPassword, rlx::SignonCheck, rlx::TrimRight,
      rlx::Upper;

struct FetiRec {
    QuorSessionRec* session = nullptr;
    std::string request, userId, password, newPassword;
};

namespace {

FetiRec* S_Fe(FetiRec* fe) { return Live(fe, HandleKind::Frontend, "front-end interface"); }

// The empty fields are tested before the users are consulted: a password without a user gives 3, a
// user without a password gives 1. Any refusal returns at once, so the days left are asked for
// only after SignonCheck::Ok.
int S_LogonStatus(const std::string& userId, const std::string& password) {
    if (userId.empty()) return password.empty() ? 1 : 3;
    if (password.empty()) return 1;
    switch (CheckUserPassword(userId, password)) {
    case SignonCheck::UnknownUser: return 6;
    case SignonCheck::WrongPassword: return 8;
    case SignonCheck::Locked: return 5;
    case SignonCheck::Expired: return 7;
    case SignonCheck::Ok: break;
    }
    int days = PasswordExpiresInDays(userId);
    // One to three days left become 87 to 89: 2 days give 86 + 2 = 88. With 0 days, or 4 and more,
    // the answer is a plain 0.
    return days >= 1 && days <= 3 ? 86 + days : 0;
}

int S_ChangeStatus(const FetiRec* fe) {
    int logon = S_LogonStatus(fe->userId, fe->password);
    // An expired password (7) and the expiry warnings (87 to 89) let the change go on, since a new
    // password is what these users need; any other status but 0 ends it here.
    if (logon != 0 && logon != 7 && (logon < 87 || logon > 89)) return logon;
    // The first test that fits decides: an unchanged password of three characters gives 48, not
    // 40. SetUserPassword comes after the last test, so a refused value changes nothing.
    if (fe->newPassword.size() < 4) return 48;
    if (fe->newPassword == fe->password) return 40;
    if (fe->newPassword.size() > 8 || fe->newPassword.find(' ') != std::string::npos) return 50;
    SetUserPassword(fe->userId, fe->newPassword);
    return 0;
}

int S_SetText(const char* call, FETIHANDLE fe, const char* text, ElogRecord* rec, std::string FetiRec::*member) {
    return Guarded(call, rec, 1, [&] {
        // Any length is kept: the front end answers an unfit value with a status (6, 8 or 50)
        // that lets the user enter it again, where a failure here would end the sign-on.
        S_Fe(fe)->*member = TrimRight(Arg(text));
        return 0;
    });
}

}  // namespace

int FetiOpenFrontendInterface(FETIHANDLE* fe, QUORSESSION session, ElogRecord* rec) {
    return Guarded("FetiOpenFrontendInterface", rec, 1, [&] {
        if (!fe) Fail("FetiOpenFrontendInterface: no place for the handle");
        QuorSessionRec* live = LiveSession(session);   // checked first: a bad session leaks nothing
        auto* f = new FetiRec;
        f->session = live;
        RegisterHandle(f, HandleKind::Frontend);
        *fe = f;
        return 0;
    });
}

int FetiCloseFrontendInterface(FETIHANDLE* fe) {
    return Guarded("FetiCloseFrontendInterface", nullptr, 1, [&] {
        if (!fe) Fail("FetiCloseFrontendInterface: no handle");
        FetiRec* f = S_Fe(*fe);
        // The handle is forgotten while the record still exists, and the caller's variable is
        // cleared last, so that neither is left pointing to freed memory.
        ForgetHandle(f);
        delete f;
        *fe = nullptr;
        return 0;
    });
}

int FetiSetRequest(FETIHANDLE fe, const char* request, ElogRecord* rec) {
    return Guarded("FetiSetRequest", rec, 1, [&] {
        std::string code = Arg(request);
        if (code != "01" && code != "02" && code != "03") Fail("front-end request " + code + " is not known");
        S_Fe(fe)->request = code;
        return 0;
    });
}

int FetiExecute(FETIHANDLE fe, int* status, ElogRecord* rec) {
    return Guarded("FetiExecute", rec, 1, [&] {
        FetiRec* f = S_Fe(fe);
        QuorSessionRec* s = LiveSession(f->session);
        // Tested before the request runs: a change of password must not take effect with no place
        // to report its status.
        if (!status) Fail("FetiExecute: no place for the status");
        int answer = 0;
        if (f->request == "01")
            answer = s->frontendLoggedOn ? 0 : 1;
        else if (f->request == "02")
            answer = S_LogonStatus(f->userId, f->password);
        else if (f->request == "03")
            answer = S_ChangeStatus(f);
        else
            Fail("FetiExecute: no request was set");
        // A scripted answer replaces the status after the request has run, so a password change
        // has already been made. It also decides whether the next line records the user.
        if (auto scripted = ScriptedResult("FetiExecute")) answer = *scripted;
        // A logon with an expiry warning still records the user, an expired password (7) does not.
        // frontendLoggedOn is not touched here: request "01" depends on what FetiSetLoginStatus
        // was given.
        if (f->request == "02" && (answer == 0 || (answer >= 87 && answer <= 89))) s->frontendUser = Upper(f->userId);
        *status = answer;
        return 0;
    });
}

int FetiSetUserid(FETIHANDLE fe, const char* userId, ElogRecord* rec) {
    return S_SetText("FetiSetUserid", fe, userId, rec, &FetiRec::userId);
}

int FetiSetPassword(FETIHANDLE fe, const char* password, ElogRecord* rec) {
    return S_SetText("FetiSetPassword", fe, password, rec, &FetiRec::password);
}

int FetiSetNewPassword(FETIHANDLE fe, const char* password, ElogRecord* rec) {
    return S_SetText("FetiSetNewPassword", fe, password, rec, &FetiRec::newPassword);
}

const char* FetiGetUserid(FETIHANDLE fe) {
    return Guarded("FetiGetUserid", nullptr, static_cast<const char*>(""), [&] {
        FetiRec* f = S_Fe(fe);
        QuorSessionRec* s = LiveSession(f->session);
        // The pointer leads into the session's or the record's own string, so it holds only until
        // that string is changed or its owner goes. The recorded user wins over the typed one.
        return (s->frontendUser.empty() ? f->userId : s->frontendUser).c_str();
    });
}

int FetiSetLoginStatus(FETIHANDLE fe, const char* status, ElogRecord* rec) {
    return Guarded("FetiSetLoginStatus", rec, 1, [&] {
        FetiRec* f = S_Fe(fe);
        QuorSessionRec* s = LiveSession(f->session);
        std::string value = Arg(status);
        if (value != "Y" && value != "N") Fail("the logon status must be \"Y\" or \"N\"");
        s->frontendLoggedOn = value == "Y";
        // With "N" the recorded user goes as well, and FetiGetUserid falls back to the id typed
        // into the record.
        if (!s->frontendLoggedOn) s->frontendUser.clear();
        return 0;
    });
}
