// The record behind a subject or text field and its accessors; nothing happens without a record.
#include "rulepad/act_message_rec.h"

#include "platform/kit/kit.h"
#include "rulepad/act_message_win.h"

// Keeps a MessageFieldRec in the field's client pointer and reaches it through ACT_MessageRec in
// each accessor, so a null field or one without a record is passed over. The record made here is
// deleted by ACT_MessageFieldNfy when the field is destroyed.
MessageFieldRec* ACT_MessageRec(void* field) { return field ? static_cast<MessageFieldRec*>(RES_GetClient(field)) : nullptr; }

MessageFieldRec* ACT_MakeMessageRec(void* field) {
    if (!field) return nullptr;
    if (!ACT_MessageRec(field)) RES_SetClient(field, new MessageFieldRec);
    return ACT_MessageRec(field);
}

void ACT_SetMessageTextFlag(void* field, int flag) {
    if (MessageFieldRec* rec = ACT_MessageRec(field)) rec->textFlag = flag;
}
void ACT_SetMessageSource(void* field, const char* source) {
    if (MessageFieldRec* rec = ACT_MessageRec(field)) rec->source = source ? source : "";
}
void ACT_SetMessageId(void* field, const char* id) {
    if (MessageFieldRec* rec = ACT_MessageRec(field)) rec->id = id ? id : "";
}
const char* ACT_GetMessageSource(void* field) {
    MessageFieldRec* rec = ACT_MessageRec(field);
    // Points into the record, so it holds until the source is set again or the field is destroyed.
    return rec ? rec->source.c_str() : nullptr;
}
const char* ACT_GetMessageId(void* field) {
    MessageFieldRec* rec = ACT_MessageRec(field);
    return rec ? rec->id.c_str() : nullptr;
}
