// A person's keys in an alert: Tab, Shift+Tab and the arrow keys move the focus between its
// buttons (the default button has it as the alert opens), Space and Enter press the focused
// button, Escape answers Cancel (also on a Yes/No question: neither), and a button's mnemonic letter, with or without Alt,
// answers it. Without a display the script's `keys alert ...` gives the keys of the alert that
// is up; at the display each key is journaled the same way.
#include "platform/kit/display.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"

#include <cctype>

namespace {

// The alert waiting for an answer from the script's keys, and where its focus is.
kitcore::AlertShown* g_up = nullptr;
int g_answer = 0;

// The letter that answers a button: the one after '&', else the first letter of its label.
char S_AnswerMnemonic(const std::string& label) {
    for (size_t i = 0; i + 1 < label.size(); ++i)
        if (label[i] == '&') {
            if (label[i + 1] != '&') return static_cast<char>(std::tolower(static_cast<unsigned char>(label[i + 1])));
            ++i;
        }
    for (char c : label)
        if (std::isalnum(static_cast<unsigned char>(c))) return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return 0;
}

// A letter pressed: one button of that mnemonic answers; several take the focus in turn.
int S_Letter(kitcore::AlertShown& alert, char letter) {
    int n = static_cast<int>(alert.labels.size());
    std::vector<int> matches;
    for (int i = 0; i < n; ++i)
        if (S_AnswerMnemonic(alert.labels[static_cast<size_t>(i)]) == letter) matches.push_back(i);
    if (matches.size() == 1) return alert.answers[static_cast<size_t>(matches.front())];
    for (int i : matches)
        if (i > alert.focused) {
            alert.focused = i;
            return 0;
        }
    if (!matches.empty()) alert.focused = matches.front();
    return 0;
}

}  // namespace

namespace kitcore {

int AlertFirstFocus(const AlertShown& alert) {
    for (size_t i = 0; i < alert.answers.size(); ++i)
        if (alert.answers[i] == alert.defaultAnswer) return static_cast<int>(i);
    return alert.answers.empty() ? -1 : 0;
}

int AlertKey(AlertShown& alert, int code, const std::string& character, unsigned mods) {
    int n = static_cast<int>(alert.answers.size());
    if (n == 0) return 0;
    if (alert.focused < 0 || alert.focused >= n) alert.focused = AlertFirstFocus(alert);
    bool back = (code == KEY_CODE_TAB && (mods & EVT_MOD_SHIFT)) || code == KEY_CODE_LEFT || code == KEY_CODE_UP;
    bool forth = (code == KEY_CODE_TAB && !(mods & EVT_MOD_SHIFT)) || code == KEY_CODE_RIGHT || code == KEY_CODE_DOWN;
    if (back || forth) {
        alert.focused = (alert.focused + (back ? n - 1 : 1)) % n;
        return 0;
    }
    if (kitcore::IsEnterKey(code) || (code == KEY_CODE_CHAR && character == " "))
        return alert.answers[static_cast<size_t>(alert.focused)];
    // Escape backs out: Cancel, also where the alert offers only Yes and No (whose No may throw a
    // person's work away); the asker takes Cancel as neither answer and leaves things as they were.
    // An alert with a single button (OK) is answered by it.
    if (code == KEY_CODE_ESCAPE) {
        if (n == 1) return alert.answers.front();
        return ALRTW_CANCEL;
    }
    bool letter = (code == KEY_CODE_CHAR && !(mods & EVT_MOD_CTRL)) || (code == KEY_CODE_CTRL_CHAR && (mods & EVT_MOD_ALT));
    if (letter && character.size() == 1 && std::isalnum(static_cast<unsigned char>(character[0])))
        return S_Letter(alert, static_cast<char>(std::tolower(static_cast<unsigned char>(character[0]))));
    return 0;
}

std::string AlertKeyWord(int code, const std::string& character, unsigned mods) {
    static const std::pair<int, const char*> kNames[] = {
        {KEY_CODE_ENTER, "Enter"}, {KEY_CODE_ENTER_PAD, "Enter"}, {KEY_CODE_TAB, "Tab"}, {KEY_CODE_ESCAPE, "Escape"},
        {KEY_CODE_LEFT, "Left"},   {KEY_CODE_RIGHT, "Right"},     {KEY_CODE_UP, "Up"},   {KEY_CODE_DOWN, "Down"},
        {KEY_CODE_HOME, "Home"},   {KEY_CODE_END, "End"}};
    std::string prefix = std::string((mods & EVT_MOD_SHIFT) ? "Shift+" : "") + ((mods & EVT_MOD_CTRL) ? "Ctrl+" : "") +
                         ((mods & EVT_MOD_ALT) ? "Alt+" : "");
    for (const auto& [c, name] : kNames)
        if (c == code) return "{" + prefix + name + "}";
    if (code == KEY_CODE_CHAR && character == " ") return "{Space}";
    if (code == KEY_CODE_CTRL_CHAR) return "{" + prefix + character + "}";
    if (code == KEY_CODE_CHAR && !character.empty() && character != "\"" && character != "{") return character;
    return "{" + prefix + std::to_string(code) + "}";
}

int ScriptAlertKeys(AlertShown& alert) {
    AlertShown* outer = g_up;
    int outerAnswer = g_answer;
    g_up = &alert;
    g_answer = 0;
    while (!g_answer && (ScriptNextIs("keys") || ScriptNextIs("await"))) {
        std::string line = ScriptPeekCommand();
        // A person may take a while to answer: the script waits with the alert up.
        if (ScriptNextIs("await")) {
            RunScriptCommand(ScriptTakeCommand(), nullptr);
            continue;
        }
        size_t at = line.find_first_not_of(" \t", line.find_first_of(" \t"));
        if (at == std::string::npos || line.compare(at, 5, "alert") != 0 || (line.size() > at + 5 && !std::isspace(static_cast<unsigned char>(line[at + 5]))))
            break;
        RunScriptCommand(ScriptTakeCommand(), nullptr);
    }
    int answer = g_answer;
    g_up = outer;
    g_answer = outerAnswer;
    return answer;
}

bool AlertTakesKeys() { return g_up != nullptr; }

void AlertScriptKey(int code, const std::string& character, unsigned mods) {
    if (g_up && !g_answer) g_answer = AlertKey(*g_up, code, character, mods);
}

}  // namespace kitcore
