// Alerts: info, warning, question, caution and ask alerts, answered from the interaction script
// or by their default answer, and journaled with their text and answer.
#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"

struct ALRTW_Alert {
    int kind;
    std::string text;
    int defaultAnswer;
};

namespace {

const char* S_KindName(int kind) {
    switch (kind) {
        case ALRTW_INFO: return "info";
        case ALRTW_QUESTION: return "question";
        case ALRTW_CAUTION: return "caution";
        case ALRTW_ASK: return "ask";
        case ALRTW_WARNING: return "warning";
        default: return "alert";
    }
}

const char* S_AnswerName(int answer) {
    switch (answer) {
        case ALRTW_NO: return "no";
        case ALRTW_YES: return "yes";
        case ALRTW_CANCEL: return "cancel";
        case ALRTW_OK: return "ok";
        default: return "?";
    }
}

// Whether the alert has a button for the answer.
bool S_Offers(int kind, int answer) {
    switch (kind) {
        case ALRTW_QUESTION: return answer == ALRTW_YES || answer == ALRTW_NO;
        case ALRTW_CAUTION:
        case ALRTW_WARNING: return answer == ALRTW_OK || answer == ALRTW_CANCEL;
        case ALRTW_ASK: return answer == ALRTW_YES || answer == ALRTW_NO || answer == ALRTW_CANCEL;
        default: return answer == ALRTW_OK;
    }
}

int S_Default(int kind) {
    return (kind == ALRTW_QUESTION || kind == ALRTW_ASK) ? ALRTW_YES : ALRTW_OK;
}

}  // namespace

ALRTW_Alert* ALRTW_CreateAlrtW(int kind, const char* text) {
    if (kind < ALRTW_INFO || kind > ALRTW_WARNING) kind = ALRTW_INFO;
    return new ALRTW_Alert{kind, text ? text : "", S_Default(kind)};
}

ALRTW_Alert* ALRTW_DefInfoAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_INFO, text); }
ALRTW_Alert* ALRTW_DefWarningAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_WARNING, text); }
ALRTW_Alert* ALRTW_DefQuestionAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_QUESTION, text); }
ALRTW_Alert* ALRTW_DefCautionAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_CAUTION, text); }
ALRTW_Alert* ALRTW_DefAskAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_ASK, text); }

void ALRTW_SetDefault(ALRTW_Alert* alert, int answer) {
    if (alert && S_Offers(alert->kind, answer)) alert->defaultAnswer = answer;
}

int ALRTW_Process(ALRTW_Alert* alert, const char* text) {
    int kind = alert ? alert->kind : ALRTW_INFO;
    std::string shown = text ? text : (alert ? alert->text : std::string());
    int answer = kitcore::TakeQueuedAnswer();
    bool byDefault = answer == 0 || !S_Offers(kind, answer);
    if (answer && byDefault)
        kit::JournalLine(std::string("alert answer ") + S_AnswerName(answer) + " not offered by " + S_KindName(kind));
    if (byDefault) answer = alert ? alert->defaultAnswer : ALRTW_OK;
    kit::JournalLine(std::string("alert ") + S_KindName(kind) + " " + kitcore::Quote(shown) + " -> " +
                     S_AnswerName(answer) + (byDefault ? " (default)" : ""));
    return answer;
}

void ALRTW_Release(ALRTW_Alert* alert) { delete alert; }
