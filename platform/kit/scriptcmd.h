// The interaction script's commands as a table: each family registers the verbs it answers from
// its own file, with a ScriptCommandRegistrar at namespace scope, e.g.
//     const kitcore::ScriptCommandRegistrar kPress("toolbar", &ToolbarCommand, "toolbar W.T id");
// The dispatcher echoes every command to the journal ("> <command>") before it runs it.
#pragma once

#include "platform/kit/internal.h"

#include <string>
#include <vector>

namespace kitcore {

// One command being run: its words (words[0] is the verb) and where a failure is reported.
struct ScriptCall {
    const std::string& line;
    const std::vector<std::string>& words;
    std::string* error;

    bool Need(size_t n) const { return words.size() >= n; }
    bool IsNumber(size_t index) const;
    int Int(size_t index) const;                 // 0 when missing or not a number
    // Journals "error <message>", stores it in *error and answers false.
    bool Fail(const std::string& message) const;
    // The live object that words[index] names (dotted: window, then children); fails with
    // "no object <name> for: <line>" when missing (check with `if (!k) return false;`).
    KitObject* Object(size_t index = 1) const;
};

using ScriptHandler = bool (*)(const ScriptCall& call);

// Who may use a verb: a person's input (every script), or an event no person's keys or clicks
// make, for the kit's own unit tests alone (refused unless kit::AllowKitTestVerbs is on).
enum class VerbUse { Person, KitTests };

// Adds a verb (case-insensitive) to the table; a later registration of the same verb replaces
// the earlier one. usage is shown in the error for a verb used wrongly and in the list of verbs.
void RegisterScriptCommand(const char* verb, ScriptHandler handler, const char* usage = "",
                           VerbUse use = VerbUse::Person);
std::vector<std::string> ScriptCommandUsages();

struct ScriptCommandRegistrar {
    ScriptCommandRegistrar(const char* verb, ScriptHandler handler, const char* usage = "",
                           VerbUse use = VerbUse::Person) {
        RegisterScriptCommand(verb, handler, usage, use);
    }
};

// Helpers the handlers share.
KitObject* ScriptFindWindow(const std::string& name);
bool ScriptIsNumber(const std::string& word);

}  // namespace kitcore
