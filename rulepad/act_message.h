// The subject and text of a workflow action: where their words are (typed text kept on the host,
// a message template, a work variable), fetching them from the host once into the action's
// message nodes, storing the fields back into those nodes, saving a text as a new template, and
// the field texts and status line the action page shows.
#pragma once

#include <string>

#include "platform/rlx/rlx.h"

namespace rulepad {

enum { kSubjectKind = 10, kTextKind = 11 };
// Templates are saved with at most this many characters.
constexpr size_t kTemplateRoom = 555;

// What a fetch did: whether the host was asked, and its complaint when it returned nothing.
struct MessageFetch {
    bool asked = false;
    std::string status;
};

// The subject (kind 10) or text (kind 11) of the action at `element` of the rule: read from the
// attached message node when there is one; otherwise the node is made and attached and, for
// typed text ("T") and templates ("V"), the words are asked of the host on the instance and kept
// in it; a work variable ("W") is its identifier. At most 1000 characters, trailing blanks removed.
std::string GetActionMessage(WFTIINSTANCE instance, WFTINODE rule, HlLstElt* element, int kind, MessageFetch* fetch);

// Writes the source indicator and id of the subject ('S') or text ('T') into the action at
// `element` and into each further destination that follows it.
void SetMessageSource(WFTINODE rule, HlLstElt* element, char which, const std::string& indicator, const std::string& id);

// Stores a subject (type 8) or text (type 9) field into the action's message nodes, as the field
// holds it: `actionKind` the action's kind (3 to 6 carry no message), `indicator` and `id` the
// field's source, `text` its words.
void StoreActionMessage(WFTINODE rule, HlLstElt* element, int type, int actionKind, const std::string& indicator,
                        const std::string& id, const std::string& text);

// The words saved as a template: line feeds become blanks, at most 555 characters, trailing blanks
// removed; `cut` tells whether characters were dropped.
std::string TemplateText(const std::string& text, bool* cut);
// Saves the words as a new message template of the work category and type on the host session:
// 1 with the host's MESSAGE_ID in `id`, 0 when nothing was saved.
int SaveMessageTemplate(QUORSESSION session, const std::string& category, const std::string& type,
                        const std::string& text, std::string* id);

// The field text after a work variable was inserted at the cursor.
std::string InsertVariableText(const std::string& text, size_t cursor, const std::string& variable);
// The status of a subject or text field: 1 normal text, 0 work variable, 2 no text.
int MessageStatusIndex(int actionKind, const std::string& indicator);
// Its tip, for the subject field or the text field.
const char* MessageStatusTip(int index, bool subject);

}  // namespace rulepad
