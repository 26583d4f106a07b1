// The interaction script's "clipboard" command: text put on the clipboard as another program would
// leave it there, so that a script can paste it with the program's own menu commands.
#include <string>

#include "platform/kit/kitext.h"
#include "platform/kit/scriptcmd.h"

namespace {

// "clipboard text": quoted words take the escapes \n, \t and \v; no text empties the clipboard.
bool C_Clipboard(const kitcore::ScriptCall& c) {
    CLIP_PutText(c.Need(2) ? c.words[1].c_str() : "");
    return true;
}

const kitcore::ScriptCommandRegistrar kClipboard("clipboard", &C_Clipboard, "clipboard [text]");

}  // namespace
