// hldemosession: a program that starts as every desktop program does (the kit's start-up, error
// frames, library starts, SIGNON.DAT, a profile and the GATEIN sign-on), connects a logical
// application with panels as the desktop connects one, and, when asked, opens a table by the key
// typed into its header and stores one selected line the way the grid stores lines. Everything a
// user would type comes from the kit's interaction script; what happened is written to a report.
//   hldemosession <report> [application [table]]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/frl/frl.h"
#include "platform/gatein/gatein.h"
#include "platform/os/os.h"
#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"
#include "platform/routeview/routeview.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "platform/os/usage.h"

namespace {

FILE* g_report = nullptr;

void Report(const std::string& line) {
    std::fprintf(g_report, "%s\n", line.c_str());
    std::fflush(g_report);
}

std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

std::string IniValue(_ProfileRec* profile, const std::string& section, const char* variable) {
    char value[256] = "";
    ParseGetVarValue(ProfGetINIFile(profile), section.c_str(), variable, value, nullptr);
    return Trim(value);
}

std::string ProfileValue(_ProfileRec* profile, const std::string& section, const char* variable) {
    char* value = nullptr;
    return ProfGetVarValue(profile, section.c_str(), variable, &value) == PROF_DONE && value ? Trim(value) : "";
}

// ---- Connecting an application as the desktop does (host session, then the application's pair) --

bool OpenSession(_ProfileRec* profile, RLXHANDLE handle, QUORSESSION* session, const std::string& rlxSession,
                 const std::string& server, const std::string& name) {
    for (;;) {
        ProfUpdateVar(profile, "ZEPH_ERROR", "ErrorCode", "NE");
        ProfUpdateVar(profile, "ZEPH_ERROR", "ErrorMsg", "NMSG");
        int opened = ProfileValue(profile, server, "SERVERUID").empty()
                         ? 1
                         : RlxOpenQUORSession(handle, session, rlxSession.c_str(), nullptr);
        std::string code = ProfileValue(profile, "ZEPH_ERROR", "ErrorCode");
        std::string message = ProfileValue(profile, "ZEPH_ERROR", "ErrorMsg");
        if (opened == 0 && (code == "00" || code == "NE")) return true;
        Report("server sign-on refused: " + code + " " + message);
        if (code != "01" && code != "02" && code != "03" && code != "08") return false;
        if (code == "01") message += " - USE THE PASSWORD BUTTON ";
        ProfRemoveVar(profile, server.c_str(), "SERVERNPWD");
        if (!GATEIN_ProcessPanel("GATEIN_SERVER_SIGNON_1", profile, server.c_str(), message.c_str(), name.c_str(), 0, 0)) {
            Report("Server sign on aborted.");
            return false;
        }
    }
}

// The front-end phase: the front end is asked whether it knows the user; if not, the
// application's front-end pair is collected and logged on (status 0), else re-asked.
bool FrontEndLogon(_ProfileRec* profile, QUORSESSION session, const std::string& app, const std::string& name) {
    FETIHANDLE fe = nullptr;
    if (FetiOpenFrontendInterface(&fe, session, nullptr) != 0) return false;
    int status = -1;
    FetiSetRequest(fe, "01", nullptr);
    FetiExecute(fe, &status, nullptr);
    for (int attempt = 0; status != 0 && attempt < 3; ++attempt) {
        bool asked = attempt == 0 ? GATEIN_SectionSignon(profile, app.c_str(), 0, name.c_str(), 0, 1, 0, 0) != 0
                                  : GATEIN_ReSignon(profile, app.c_str(), name.c_str(), "Incorrect password. Please re-enter.") != 0;
        if (!asked) break;
        FetiSetRequest(fe, "02", nullptr);
        FetiSetUserid(fe, ProfileValue(profile, app, "FEUID").c_str(), nullptr);
        FetiSetPassword(fe, ProfileValue(profile, app, "FEPWD").c_str(), nullptr);
        FetiExecute(fe, &status, nullptr);
        Report("front-end logon status " + std::to_string(status));
    }
    FetiSetLoginStatus(fe, status == 0 ? "Y" : "N", nullptr);
    FetiCloseFrontendInterface(&fe);
    return status == 0;
}

bool Connect(_ProfileRec* profile, RLXHANDLE handle, const std::string& app, QUORSESSION* session) {
    std::string rlxSession = IniValue(profile, app, "RLXSession");
    std::string name = IniValue(profile, app, "Name");
    std::string communication = IniValue(profile, rlxSession, "CommunicationSession");
    std::string server = IniValue(profile, communication, "INISection");
    if (rlxSession.empty() || server.empty()) {
        Report("application " + app + " has no host session");
        return false;
    }
    if (!GATEIN_VerifyDesktop(profile, 0)) return false;
    ProfUpdateVar(profile, rlxSession.c_str(), "RLXUserid", "        ");
    ProfUpdateVar(profile, rlxSession.c_str(), "RLXPassword", "        ");
    ProfRemoveVar(profile, server.c_str(), "SERVERNPWD");
    if (!GATEIN_SectionSignon(profile, rlxSession.c_str(), 1, name.c_str(), 0, 1, 0, 0)) {
        Report("Connection attempt aborted.");
        return false;
    }
    if (!OpenSession(profile, handle, session, rlxSession, server, name)) {
        Report("Server sign on failed.");
        return false;
    }
    std::string frontend = IniValue(profile, app, "FrontendSecEnabled");
    if (frontend == "Y" || frontend == "y") {
        if (!FrontEndLogon(profile, *session, app, name)) {
            Report("Front-end sign-on failed.");
            return false;
        }
        Report(name + " connected successfully.");
        return true;
    }
    if (IniValue(profile, app, "TrustedServerAuthentication") == "Y") {
        Report("Connection failed! VKT currently requires FrontEnd Security to be enabled.");
        return false;
    }
    if (!GATEIN_SectionSignon(profile, app.c_str(), 0, name.c_str(), 0, 1, 0, 0)) {
        Report("Connection attempt aborted.");
        return false;
    }
    RlxSetUserId(*session, ProfileValue(profile, app, "STABUID").c_str());
    RlxSetPassword(*session, ProfileValue(profile, app, "STABPWD").c_str());
    Report(name + " connected successfully.");
    return true;
}

// ---- The table window: header key and one line typed by the user ---------------------------

int EndWithOk(void* button, int event) {
    if (event == KEV_PRESS) {
        WIN_EndModal(VOBJ_GetWindow(button), 1);
        return 1;
    }
    return BUT_DefNfy(button, event);
}

void* AddObject(void* window, CLASS_Rec* cls, const char* name) {
    void* object = CLASS_NewObject(cls);
    RES_SetName(object, name);
    PANEL_AddObject(window, object);
    return object;
}

// A window named after the table with the header key field, the new price of the line and OK.
bool AskTable(const std::string& table, std::string& key, std::string& price) {
    void* window = WIN_Create(("Table " + table).c_str());
    RES_SetName(window, table.c_str());
    void* keyField = AddObject(window, TED_Class(), "VEND_NUM");
    void* priceField = AddObject(window, TED_Class(), "PRICE");
    RES_SetNfy(AddObject(window, BUT_ClassB(), "OK"), EndWithOk);
    WIN_Init(window);
    int answer = WIN_RunModal(window);
    key = Trim(TED_GetText(keyField));
    price = Trim(TED_GetText(priceField));
    WIN_Close(window);
    return answer == 1 && !key.empty() && !price.empty();
}

const char* const kLineFields[] = {"ITEM", "DESCR", "PRICE"};

std::string Line(GTIVIEW view, int line) {
    std::string text;
    for (const char* field : kLineFields) {
        char buffer[256] = "";
        if (GtiGetLineField(view, field, line, buffer, nullptr) != 0) return "";
        text += (text.empty() ? "" : "|") + Trim(buffer);
    }
    return text == "||" ? "" : text;
}

int LineCount(GTIVIEW view) {
    int count = 0;
    char buffer[256];
    while (GtiGetLineField(view, "ITEM", count + 1, buffer, nullptr) == 0) ++count;
    return count;
}

void ReportLines(const std::string& what, GTIVIEW view) {
    for (int line = 1; line <= LineCount(view); ++line) {
        std::string text = Line(view, line);
        if (!text.empty()) Report(what + " line " + std::to_string(line) + ": " + text);
    }
}

int Execute(GTIVIEW view, int action) {
    GTIVIEW result = nullptr;
    GtiSetActionRequest(view, action);
    int answer = GtiExecute(view, view, &result, nullptr);
    if (result && result != view) GtiCloseTableView(&result, nullptr);
    return answer;
}

// Opens the table by name, reads it by the key typed into its header, changes the price of line 1,
// selects it, blanks every other line as the grid does before a storing action, and stores.
bool StoreOneLine(QUORSESSION session, const std::string& table) {
    std::string key, price;
    if (!AskTable(table, key, price)) {
        Report("table " + table + " not opened");
        return false;
    }
    GTIVIEW view = GtiCreateTableView(session, table.c_str(), 0, nullptr, 1000, nullptr);
    if (!view || GtiOpenTableView(view, session, nullptr) != 0) return false;
    GtiSetHeaderField(view, "VEND_NUM", key.c_str(), nullptr);
    Execute(view, 1001);
    ReportLines("read " + key, view);
    int lines = LineCount(view);
    GtiSetLineField(view, "PRICE", 1, price.c_str(), nullptr);
    GtiSetLineSelectStatus(view, 0, 'S');
    for (int line = 2; line <= lines; ++line)
        for (const char* field : kLineFields) GtiSetLineField(view, field, line, " ", nullptr);
    Report("store " + key + " -> " + std::to_string(Execute(view, 1011)));
    GtiCloseTableView(&view, nullptr);

    GTIVIEW again = GtiCreateTableView(session, table.c_str(), 0, nullptr, 1000, nullptr);
    if (!again || GtiOpenTableView(again, session, nullptr) != 0) return false;
    GtiSetHeaderField(again, "VEND_NUM", key.c_str(), nullptr);
    Execute(again, 1001);
    ReportLines("again " + key, again);
    GtiCloseTableView(&again, nullptr);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // 1. The kit's start-up entry hands over the argument vector.
    const char usage[] = "usage: hldemosession <report> [application [table]]\n";
    if (os::AnswerHelp(argc, argv, usage)) return 0;
    if (argc < 2) {
        std::fputs(usage, stderr);
        return 1;
    }
    g_report = std::fopen(argv[1], "w");
    if (!g_report) return 1;
    std::string app = argc > 2 ? argv[2] : "FIN";
    std::string table = argc > 3 ? argv[3] : "";
    // 2. The error-frame root and the kit's error handling, the auto-update library's environment,
    //    and the diagnostic files of an earlier run removed.
    ERR_Master();
    ERR_Init();
    if (char** environment = FRL_ReadEnvVars()) {
        ParseSetEnvVars(environment);
        FRL_FreeEnvArray(environment);
    }
    for (const char* file : {"zi.vez", "oit.dbg", "error.log"}) os::RemoveFile(file);
    // 3. HL_PATH, the libraries, the sign-on library's resources, a profile and the sign-on.
    const char* path = std::getenv("HL_PATH");
    if (!path || ParseIsStrSpaces(path)) {
        Report("HL_PATH is not set");
        return 1;
    }
    ROUTEVIEW_LibInit();
    GATEIN_LibInit();
    if (!RES_LoadModule("SIGNON", "SIGNON.DAT")) Report("SIGNON.DAT not found");
    _ProfileRec* profile = nullptr;
    ProfCreateProfile(&profile);
    if (!GATEIN_DesktopSignon(profile, nullptr, nullptr, "HALCYON Demo Sign-on")) {
        Report("not signed on");
        ProfDestroyProfile(&profile);
        return 2;
    }
    Report(std::string("signed on ") + ProfGetUserId(profile));

    RLXHANDLE handle = nullptr;
    QUORSESSION session = nullptr;
    int status = 3;
    if (RlxInitialize(&handle, profile, nullptr) == 0 && Connect(profile, handle, app, &session))
        status = table.empty() || StoreOneLine(session, table) ? 0 : 4;
    if (session) RlxCloseQUORSession(handle, &session, nullptr);
    if (handle) RlxTerminate(&handle, nullptr);
    ProfDestroyProfile(&profile);
    std::fclose(g_report);
    return status;
}
