// Document import from a fixed-width document file (see ffdoc_reader.h for the file's lines).
#pragma once

#include "platform/rlx/rlx.h"

// Imports the file into a new document and shows it in its window; answers the window, or null
// when nothing was imported (the reason shown in an alert; a file that cannot be read is ignored).
// The file is deleted only after its document window opened.
void* ImportDocumentFile(const char* path);
// A new document of the key, created and opened on the application's session, or null.
DTIDOC OpenNewDocumentWin(const char* docKey, const char* logicalName);
// The document's window, loaded, keyed, filled and shown; null when none could be loaded.
void* LoadDocument(const char* docKey, DTIDOC doc, const char* logicalName);
