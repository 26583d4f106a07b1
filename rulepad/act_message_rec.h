// The record behind a subject or text field of the action page: its text flag, its source
// indicator ("T" typed, "V" template, "W" work variable, empty: no text) and its message id.
#pragma once

#include <string>

struct MessageFieldRec {
    int textFlag = 1;
    std::string source = "T";
    std::string id;
};

// The field's record; null when it has none.
MessageFieldRec* ACT_MessageRec(void* field);
// The field's record, made when the field has none yet (a field created before its procedure
// was installed never saw its create event).
MessageFieldRec* ACT_MakeMessageRec(void* field);
