// Alerts: info, warning, question, caution and ask alerts, answered from the interaction script
// (an answer, or a person's keys: alert_keys.cpp), at the display or by their default answer, and
// journaled with their text and answer.
#include "platform/kit/display.h"
#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"
#include "platform/os/folder_lock.h"
#include "platform/kit/person.h"

#include <cctype>
#include <vector>

struct ALRTW_Alert {
    int kind = ALRTW_INFO;
    std::string text;
    int defaultAnswer = ALRTW_OK;
    bool custom = false;               // answers and labels from ALRTW_SetSpec
    std::vector<int> answers;
    std::vector<std::string> labels;
    intptr_t callerWords[2] = {0, 0};
    int x = 0, y = 0;
    std::string title;                 // empty: the kind's title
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

// The title of an alert of the kind that was given none: "Info", "Question", ...
std::string S_KindTitle(int kind) {
    std::string title = S_KindName(kind);
    title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
    return title;
}

int S_Default(int kind) {
    return (kind == ALRTW_QUESTION || kind == ALRTW_ASK) ? ALRTW_YES : ALRTW_OK;
}

}  // namespace

ALRTW_Alert* ALRTW_CreateAlrtW(int kind, const char* text) {
    if (kind < ALRTW_INFO || kind > ALRTW_WARNING) kind = ALRTW_INFO;
    auto* alert = new ALRTW_Alert();
    alert->kind = kind;
    alert->text = text ? text : "";
    alert->defaultAnswer = S_Default(kind);
    return alert;
}

void ALRTW_SetSpec(ALRTW_Alert* alert, const ALRTW_Spec* spec) {
    if (!alert || !spec) return;
    alert->custom = true;
    alert->answers.clear();
    alert->labels.clear();
    for (int i = 0; i < 3; ++i) {
        const char* label = spec->labels[i];
        if (!label || !*label || spec->answers[i] < ALRTW_NO || spec->answers[i] > ALRTW_OK) continue;
        alert->answers.push_back(spec->answers[i]);
        alert->labels.push_back(label);
    }
    alert->callerWords[0] = spec->callerWords[0];
    alert->callerWords[1] = spec->callerWords[1];
    bool offered = false;
    for (int a : alert->answers) offered = offered || a == spec->defaultAnswer;
    alert->defaultAnswer = offered ? spec->defaultAnswer : (alert->answers.empty() ? ALRTW_OK : alert->answers.front());
}

void ALRTW_SetOrigin(ALRTW_Alert* alert, int x, int y) {
    if (!alert) return;
    alert->x = x;
    alert->y = y;
}

void ALRTW_SetTitle(ALRTW_Alert* alert, const char* title) {
    if (alert) alert->title = title ? title : "";
}

ALRTW_Alert* ALRTW_DefInfoAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_INFO, text); }
ALRTW_Alert* ALRTW_DefWarningAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_WARNING, text); }
ALRTW_Alert* ALRTW_DefQuestionAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_QUESTION, text); }
ALRTW_Alert* ALRTW_DefCautionAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_CAUTION, text); }
ALRTW_Alert* ALRTW_DefAskAlrtW(const char* text) { return ALRTW_CreateAlrtW(ALRTW_ASK, text); }

namespace {

bool S_AlertOffers(const ALRTW_Alert* alert, int answer) {
    if (!alert || !alert->custom) return S_Offers(alert ? alert->kind : ALRTW_INFO, answer);
    for (int a : alert->answers)
        if (a == answer) return true;
    return alert->answers.empty() && answer == ALRTW_OK;
}

// A custom alert shows the label of the answer: "Keep (no)".
std::string S_AnswerText(const ALRTW_Alert* alert, int answer) {
    if (alert && alert->custom)
        for (size_t i = 0; i < alert->answers.size(); ++i)
            if (alert->answers[i] == answer) return alert->labels[i] + " (" + S_AnswerName(answer) + ")";
    return S_AnswerName(answer);
}

}  // namespace

void ALRTW_SetDefault(ALRTW_Alert* alert, int answer) {
    if (alert && S_AlertOffers(alert, answer)) alert->defaultAnswer = answer;
}

namespace {

// The alert as a person sees it: its text and its buttons in their order, with the labels.
kitcore::AlertShown S_AlertShown(const ALRTW_Alert* alert, int kind, const std::string& text) {
    kitcore::AlertShown out;
    out.kind = S_KindName(kind);
    out.title = alert && !alert->title.empty() ? alert->title : S_KindTitle(kind);
    out.text = text;
    out.defaultAnswer = alert ? alert->defaultAnswer : ALRTW_OK;
    if (alert && alert->custom && !alert->answers.empty()) {
        out.labels = alert->labels;
        out.answers = alert->answers;
        return out;
    }
    static const std::pair<int, const char*> kButtons[] = {
        {ALRTW_YES, "Yes"}, {ALRTW_NO, "No"}, {ALRTW_OK, "OK"}, {ALRTW_CANCEL, "Cancel"}};
    for (const auto& [answer, label] : kButtons)
        if (S_Offers(kind, answer)) {
            out.answers.push_back(answer);
            out.labels.push_back(label);
        }
    return out;
}

}  // namespace

int ALRTW_Process(ALRTW_Alert* alert, const char* text) {
    os::FolderLocksLetGo letGo;   // no writer elsewhere waits while the person reads the alert
    int kind = alert ? alert->kind : ALRTW_INFO;
    std::string shown = text ? text : (alert ? alert->text : std::string());
    int answer = kitcore::TakeQueuedAnswer();
    kitcore::AlertShown seen = S_AlertShown(alert, kind, shown);
    seen.focused = kitcore::AlertFirstFocus(seen);
    kitcore::PicturesAlert(seen);
    bool keyed = false;   // answered by a person's keys (the script's or the display's)
    if (answer == 0) keyed = (answer = kitcore::ScriptAlertKeys(seen)) != 0;
    if (answer == 0) keyed = (answer = kitcore::DisplayAlert(seen)) != 0;
    // Escape on a question that offers no Cancel answers neither: the asker gets Cancel.
    bool backedOut = keyed && answer == ALRTW_CANCEL;
    bool byDefault = answer == 0 || (!S_AlertOffers(alert, answer) && !backedOut);
    const char* kindName = alert && alert->custom ? "custom" : S_KindName(kind);
    if (answer && byDefault)
        kit::JournalLine(std::string("alert answer ") + S_AnswerName(answer) + " not offered by " + kindName);
    if (byDefault && answer == 0 && kitcore::EscapingQuestions() && seen.answers.size() > 1) {
        answer = ALRTW_CANCEL;   // the crawl's Escape on a closing window's question
        byDefault = false;
        kitcore::NoteEscapedQuestion(shown);
    }
    if (byDefault && answer == 0 && kitcore::Crawling() != kitcore::CrawlPhase::None) {
        auto offers = [](const void* a, int choice) { return S_AlertOffers(static_cast<const ALRTW_Alert*>(a), choice); };
        if (int crawlAnswer = kitcore::CrawlAnswer(offers, alert)) {
            answer = crawlAnswer;
            byDefault = false;
        }
    }
    if (byDefault) answer = alert ? alert->defaultAnswer : ALRTW_OK;
    // A title of the program's own is journaled after the answer, so the line begins as before.
    const std::string titled = alert && !alert->title.empty() ? " titled " + kitcore::Quote(alert->title) : "";
    kit::JournalLine(std::string("alert ") + kindName + " " + kitcore::Quote(shown) + " -> " + S_AnswerText(alert, answer) +
                     (byDefault ? " (default)" : "") + titled);
    return answer;
}

void ALRTW_Release(ALRTW_Alert* alert) { delete alert; }
