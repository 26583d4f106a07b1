// Per-widget data: the two-word record (logical application name, user client data) that widgets
// and windows of the desktop keep in the kit's client slot, and document default fields saved
// per document type in "<type>DFT.INI".
#pragma once

struct DKLData {
    const char* logicalAppName;   // kept, not copied or freed
    void* userClientData;         // kept, not freed
};

// The record of a panel of a document window: the DKLData words, then the component and the line
// the panel shows (transaction-interface handles, or null).
struct DocPanelRec {
    DKLData dkl;
    void* component;
    void* line;
};

void HLWGT_InitDKLData(void* object);
// Allocates a record of `bytes` (at least a DKLData) into the client slot, zero-filled.
void* HLWGT_InitDKLDataSized(void* object, unsigned bytes);
void HLWGT_TerminateDKLData(void* object);
void HLWGT_SetLogicalAppName(void* object, const char* name);
const char* HLWGT_GetLogicalAppName(void* object);
void HLWGT_SetUserClientData(void* object, void* data);
void* HLWGT_GetUserClientData(void* object);
int HLWGT_DocSaveDefaultField(void* widget, const char* field, const char* value);
int HLWGT_DocLoadDefaultField(void* widget, const char* field, char* value);
int HLWGT_KeyFieldLevelHelp();
