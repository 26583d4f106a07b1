// The interaction script's "notify" command, for the kit's own unit tests: an event delivered
// straight to a named object, optionally with a text as its data. No person's input sends an event
// this way, so a program's script cannot use it (kit::AllowKitTestVerbs).
#include <cstdint>
#include <string>

#include "platform/kit/scriptcmd.h"

namespace {

// "notify W.X code [text]": the object gets the event at once; the text (quoted words take the
// escapes \n, \t and \v) is the event's data for the duration of the call, else the data is null.
bool C_Notify(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!c.IsNumber(2)) return c.Fail("notify needs an event code: " + c.line);
    void* object = k->self;
    if (c.Need(4)) {
        std::string data = c.words[3];
        RES_NotifyData(object, c.Int(2), data.data());
    } else {
        RES_NotifyData(object, c.Int(2), nullptr);
    }
    return true;
}

const kitcore::ScriptCommandRegistrar kNotify("notify", &C_Notify, "notify W.X code [text]",
                                              kitcore::VerbUse::KitTests);

}  // namespace
