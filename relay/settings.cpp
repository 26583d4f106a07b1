// The message server's settings: read from the signed-on user's run-time INI file into the records
// at start, written back to "<user>.INI" on request (server section, workflow mail settings, one
// section per logical application).
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/routeview/routeview.h"
#include "relay/outside.h"
#include "relay/relay.h"
#include "relay/relay_internal.h"
#include "utilbox/elog.h"
#include "utilbox/mslog.h"
#include "utilbox/parse.h"
#include "wkres/wkres_access.h"

namespace {

constexpr int kMaxCheckTime = INT_MAX / 1000;

int S_Clamp(long value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return static_cast<int>(value);
}

void S_ParseError(const char* function, const char* doing, const char* name) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "relay", function, "RELAYSUB", doing);
    rec.severity = ELOG_FAILURE;
    rec.code = 118;
    std::snprintf(rec.text, sizeof rec.text, "Parse Error : Unrecognized varible %s", name ? name : "");
    ElogReport(&rec);
}

// The value's token: 0 word, 1 number, -1 skipped (empty, comment), -2 anything else.
int S_Token(char* cursor, std::string* text) {
    char token[256] = "";
    int kind = ParseGetToken(&cursor, token, sizeof token);
    *text = token;
    if (kind == PARSE_TOKEN_WORD) return 0;
    if (kind == PARSE_TOKEN_NUMBER) return 1;
    if (kind == PARSE_TOKEN_END) return -1;
    return -2;
}

bool S_Is(const char* name, const char* key) { return name && std::strcmp(name, key) == 0; }

const char* S_YesNo(int flag) { return flag ? "Y" : "N"; }

// A character of a plain word: one the value reader keeps in a word that is not quoted.
bool S_IsPlainChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isalnum(u) || std::ispunct(u)) && c != '=' && c != '"' && c != ';';
}

// A text written so that S_TextValue reads back the same text: a plain word as it is, anything
// else between double quotes, which the reader takes from the first to the last on the line.
// Quotes inside need no escape, and the workflow library's reader of the mail keys (the whole
// value, one enclosing pair of quotes removed) reads the same text.
std::string S_IniText(const std::string& text) {
    bool plain = !text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '&');
    for (char c : text)
        if (!S_IsPlainChar(c)) plain = false;
    return plain || text.empty() ? text : "\"" + text + "\"";
}

// A text value: a quoted text is everything between the first double quote and the last one of
// the line (the whole rest of the line when it has no closing quote); anything else is a token,
// with S_Token's answer.
int S_TextValue(const char* cursor, std::string* text) {
    const char* p = cursor ? cursor : "";
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != '"') return S_Token(const_cast<char*>(p), text);
    std::string rest = ++p;
    size_t end = rest.find_first_of("\r\n");
    if (end != std::string::npos) rest.resize(end);
    size_t closing = rest.rfind('"');
    if (closing == std::string::npos) {
        closing = rest.find_last_not_of(" \t");
        closing = closing == std::string::npos ? 0 : closing + 1;
    }
    *text = rest.substr(0, closing);
    return 0;
}

}  // namespace

int RELAY_AssignMsgVars(char* valueCursor, char* name, void* user) {
    auto* s = static_cast<RelayServerSettings*>(user);
    std::string value;
    int kind = S_Is(name, "ServerName") ? S_TextValue(valueCursor, &value) : S_Token(valueCursor, &value);
    if (kind == -1) return 0;
    if (kind == -2) {
        S_ParseError("RELAY_AssignMsgVars", "reading Relayd section variables", name);
        return 0;
    }
    long number = kind == 1 ? std::strtol(value.c_str(), nullptr, 10) : 0;
    if (kind == 0) {
        if (S_Is(name, "ServerName")) s->serverName = value;
        else if (S_Is(name, "LogFileDayTrimEnabled")) s->dayTrimEnabled = value == "Y";
        else if (S_Is(name, "SaveSettingsOnExit")) s->saveOnExit = value == "Y";
        else if (S_Is(name, "ContinuousConnection")) s->continuous = value == "Y";
    } else {
        if (S_Is(name, "LogFileSize")) s->logFileSize = S_Clamp(number, 0, 10);
        else if (S_Is(name, "LogFileDayTrimAfter")) s->dayTrimAfter = S_Clamp(number, 0, 365);
        else if (S_Is(name, "LogOptions")) {
            s->logOptions = S_Clamp(number, 0, INT_MAX);
            s->logOptionsSet = true;
        }
    }
    return 0;
}

int RELAY_AssignAppVars(char* valueCursor, char* name, void* user) {
    auto* a = static_cast<RelayAppSettings*>(user);
    std::string value;
    int kind = S_Is(name, "Worker") ? S_TextValue(valueCursor, &value) : S_Token(valueCursor, &value);
    if (kind == -1) return 0;
    if (kind == -2) {
        S_ParseError("RELAY_AssignAppVars", "reading Relayd App variables", name);
        return 0;
    }
    if (kind == 0) {
        if (S_Is(name, "Worker")) a->worker = value;
        else if (S_Is(name, "ConfigForWorker")) a->configForWorker = value == "Y";
    } else {
        long number = std::strtol(value.c_str(), nullptr, 10);
        if (S_Is(name, "ServerNfyCheckTime")) a->checkTime = S_Clamp(number, 1, kMaxCheckTime);
        else if (S_Is(name, "NumNotifications")) a->numNotifications = S_Clamp(number, 0, 1000);
    }
    return 0;
}

RelayAppSettings* RELAY_InitAppInfo(const char* file, const char* name) {
    auto* a = new (std::nothrow) RelayAppSettings;
    if (!a) {
        ElogRecord rec;
        ElogEnter(&rec, nullptr, "relay", "RELAY_InitAppInfo", "RELAYSUB", "Initializing MS Application Info");
        rec.severity = ELOG_FAILURE;
        rec.code = 1;
        std::snprintf(rec.text, sizeof rec.text, "An allocation of memory failed");
        ElogReport(&rec);
        return nullptr;
    }
    a->name = name ? name : "";
    if (file && *file && name) ParseAssignVariables(file, name, a, RELAY_AssignAppVars, nullptr);
    return a;
}

void RELAY_FreeAppInfo(RelayAppSettings* app) { delete app; }

void RELAY_FreeSettings(RelayServerSettings* settings) { delete settings; }

void RELAY_ReadSettings(void* window) {
    _ProfileRec* profile = window ? CWIN_GetProfile(window) : nullptr;
    if (!profile) return;
    relay::SetMainWindow(window);
    auto s = std::make_unique<RelayServerSettings>();
    const char* ini = ProfGetINIFile(profile);
    if (ini && *ini) ParseAssignVariables(ini, "MESSAGESERVER", s.get(), RELAY_AssignMsgVars, nullptr);
    if (s->serverName.empty()) s->serverName = "<Default>";
    HlLst* names = HlLstCreate();
    if (names) {
        RELAY_Outside().appNames(window, names);
        for (HlLstElt* e = names->head; e; e = e->next)
            if (RelayAppSettings* a = RELAY_InitAppInfo(ini, static_cast<const char*>(e->data)))
                s->applications.emplace_back(a);
        HlLstDestroy(names);
    }
    if (!s->applications.empty()) s->selectedApp = s->applications.front()->name;
    RelayServerSettings* record = s.release();
    if (RelayServerSettings* old = RELAY_GetSettings(window)) delete old;
    RELAY_SetSettings(window, record);
    if (ROUTEVIEW_GetEmailProtocolInfo(window) == 0 && !record->applications.empty())
        record->applications.front()->status = "Failed to initialize mail session.";
}

bool relay::TextSettingFits(int kind, const char* text) {
    const char* key = kind == RELAY_ATTR_SERVERNAME   ? "ServerName"
                      : kind == RELAY_ATTR_POSTOFFICE ? "EmailPostOffice"
                      : kind == RELAY_ATTR_WORKER     ? "Worker"
                                                      : nullptr;
    return !key || ParseLineFits(key, S_IniText(text ? text : "").c_str());
}

std::string relay::SettingsFileForSaving(const char* userId) {
    std::string name = std::string(userId ? userId : "") + ".INI";
    if (!userId || !os::IsSafeName(name)) return std::string();
    std::string found = os::FindFile(name, os::SearchPath("HL_PATH"));
    if (!found.empty()) return found;
    std::string hl = os::FindFile("hl.ini", os::SearchPath("HL_PATH"));
    std::vector<std::string> candidates;
    if (!hl.empty()) candidates.push_back(os::JoinPath(os::DirName(hl), name));
    candidates.push_back(os::JoinPath(".", name));
    for (const std::string& path : candidates) {
        if (FILE* f = os::OpenFile(path, "ab")) {
            std::fclose(f);
            return path;
        }
    }
    return std::string();
}

bool RELAY_SaveSettings(void* window) {
    bool credentials = relay::StoreCredentials(window) >= 0;
    RelayServerSettings* s = RELAY_GetSettings(window);
    _ProfileRec* profile = window ? CWIN_GetProfile(window) : nullptr;
    if (!window || !profile || !s) return false;
    std::string file = relay::SettingsFileForSaving(ProfGetUserId(profile));
    if (file.empty()) {
        MSLogMessage(MS_ERROR, nullptr, "Unable to save settings");
        return false;
    }
    const char* f = file.c_str();
    // Every key goes into one replacement of the file: all of them are kept, or none. Each
    // write failure is reported to the error log by the toolkit.
    ParseFileBatch batch(f);
    bool written = true;
    auto put = [&](const char* section, const char* key, const std::string& value) {
        if (ParseWriteValueNoFail(f, section, key, value.c_str(), nullptr) != 0) written = false;
    };
    {
        put("MESSAGESERVER", "ServerName", S_IniText(s->serverName));
        put("MESSAGESERVER", "LogFileSize", std::to_string(s->logFileSize));
        put("MESSAGESERVER", "LogFileDayTrimEnabled", S_YesNo(s->dayTrimEnabled));
        put("MESSAGESERVER", "SaveSettingsOnExit", S_YesNo(s->saveOnExit));
        put("MESSAGESERVER", "ContinuousConnection", S_YesNo(s->continuous == 1));
        put("MESSAGESERVER", "LogFileDayTrimAfter", std::to_string(s->dayTrimAfter));
        put("WORKFLOW", "EmailPostOffice", S_IniText(ROUTEVIEW_GetEmailAttribute(window, 1)));
        put("WORKFLOW", "EmailInboxName", S_IniText(ROUTEVIEW_GetEmailAttribute(window, 2)));
        put("WORKFLOW", "EmailProtocol", S_IniText(ROUTEVIEW_GetEmailAttribute(window, 0)));
        for (auto& a : s->applications) {
            put(a->name.c_str(), "ServerNfyCheckTime", std::to_string(a->checkTime));
            put(a->name.c_str(), "NumNotifications", std::to_string(a->numNotifications));
            put(a->name.c_str(), "Worker", S_IniText(a->worker));
            put(a->name.c_str(), "ConfigForWorker", S_YesNo(a->configForWorker));
        }
    }
    if (!written || !batch.Commit()) {
        MSLogMessage(MS_ERROR, nullptr, "Unable to save settings");
        return false;
    }
    return credentials;
}
