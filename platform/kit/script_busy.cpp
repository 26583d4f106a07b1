// Script commands for a program that is busy: "busy [when W.O "text"] <command>" waits for the
// program to poll for pending events during a long operation (EVT_IsPending, EVT_DispatchOne,
// EVT_Yield) and is run by that poll, one line at a time; the lines after it stay for the loops.
// With "when", the poll takes it only once W.O's text contains the text. A busy line that the
// loops reach instead (no poll took it) is an error and its command does not run.
#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"
#include "platform/kit/scriptcmd.h"

#include <cctype>

namespace {

bool g_fromPoll = false;   // the busy line being run was taken by a poll
std::string g_pollLine;    // and that line as written (the journal's echo may be masked)

// The word starting at or after i (quoted words as the script reads them); answers the position
// after it, or npos when the line holds no more words.
size_t S_NextWord(const std::string& line, size_t i, std::string* word) {
    word->clear();
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i >= line.size() || line[i] == '#') return std::string::npos;
    if (line[i] != '"') {
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) *word += line[i++];
        return i;
    }
    for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            char e = line[++i];
            *word += e == 'n' ? '\n' : e;
        } else {
            *word += line[i];
        }
    }
    return i < line.size() ? i + 1 : i;
}

// A busy line taken apart: the condition (object and text, empty without "when") and where its
// command starts.
struct S_BusyLine {
    bool ok = false;
    std::string object, text;
    size_t command = std::string::npos;
};

S_BusyLine S_Parse(const std::string& line) {
    S_BusyLine busy;
    std::string word;
    size_t at = S_NextWord(line, 0, &word);
    if (at == std::string::npos || !kitcore::EqualNoCase(word, "busy")) return busy;
    size_t next = S_NextWord(line, at, &word);
    if (next != std::string::npos && kitcore::EqualNoCase(word, "when")) {
        at = S_NextWord(line, next, &busy.object);
        if (at != std::string::npos) at = S_NextWord(line, at, &busy.text);
        if (at == std::string::npos) return busy;
    }
    size_t start = line.find_first_not_of(" \t", at);
    if (start == std::string::npos || line[start] == '#') return busy;
    busy.command = start;
    busy.ok = true;
    return busy;
}

bool S_ConditionHolds(const S_BusyLine& busy) {
    if (busy.object.empty()) return true;
    void* o = kit::Find(busy.object);
    return o && kitcore::K(o)->text.find(busy.text) != std::string::npos;
}

bool C_Busy(const kitcore::ScriptCall& c) {
    bool fromPoll = g_fromPoll;
    g_fromPoll = false;
    std::string line = fromPoll ? g_pollLine : c.line;
    S_BusyLine busy = S_Parse(line);
    if (!busy.ok) return c.Fail("busy needs a command: " + c.line);
    if (!fromPoll) return c.Fail("not taken while the program was busy: " + c.line);
    return kitcore::RunScriptCommand(line.substr(busy.command), c.error);
}

const kitcore::ScriptCommandRegistrar kBusy("busy", &C_Busy, "busy [when W.O \"text\"] command");

}  // namespace

namespace kitcore {

size_t BusyCommandStart(const std::string& line) { return S_Parse(line).command; }

bool ScriptBusyReady() {
    if (!ScriptNextIs("busy")) return false;
    S_BusyLine busy = S_Parse(ScriptPeekCommand());
    return busy.ok && S_ConditionHolds(busy);
}

bool ScriptRunBusy() {
    if (!ScriptBusyReady()) return false;
    g_pollLine = ScriptTakeCommand();
    Guarded("busy", [&] {
        g_fromPoll = true;
        RunScriptCommand(g_pollLine, nullptr);
    });
    g_fromPoll = false;
    return true;
}

}  // namespace kitcore
