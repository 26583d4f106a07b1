// The settings editor's questions and notices to the user, and the small text helpers its menu
// and sign-on files share.
#include <strings.h>
#include <unistd.h>

#include <cctype>

#include "platform/kit/kitevt.h"
#include "platform/os/utf8.h"
#include "prefkit/internal.h"

int PK_Alert(ALRTW_Alert* alert, const char* text) {
    int answer = ALRTW_Process(alert, text);
    ALRTW_Release(alert);
    return answer;
}

int PK_Inform(const char* text) { return PK_Alert(ALRTW_DefInfoAlrtW(text), text); }

bool PK_AskYes(const std::string& text) {
    return PK_Alert(ALRTW_DefQuestionAlrtW(text.c_str()), text.c_str()) == ALRTW_YES;
}

std::string PK_Upper(std::string text) { return os::Utf8Upper(text); }

std::string PK_AsciiUpper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string PK_Cwd() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

bool PK_IsHL(const char* userId) { return userId && strcasecmp(userId, "HL") == 0; }
