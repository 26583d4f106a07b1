// An application's attachment database catalog as the request server uses it: freeing, the deep
// copies that every started server and every accepted connection work on, and the lookup by
// database id. (The records themselves are the Notes store's, platform/nsfstore/nsfstore.h.)
#pragma once

#include "platform/nsfstore/nsfstore.h"

// Destroys the entry list (every entry freed) and frees the list record; null is ignored.
void ATDBCOM_FreeDbList(AttachmentDbList* list);

// A deep copy: a new record and, when count is not 0, a new entry list with a copy of each of the
// first count entries. Null for a null source or when memory runs out (nothing is left behind).
AttachmentDbList* ATMAIN_CopyDBList(AttachmentDbList* source);

// The first entry whose database id equals dbmsId exactly, or null. Walks the list by its links,
// so the list's own cursor does not move.
AttachmentDbEntry* ATDBCOM_FindDb(AttachmentDbList* list, const char* dbmsId);

// A new, empty list (count 0) with an entry list that frees its entries; null when memory runs out.
AttachmentDbList* ATDBCOM_NewDbList();
// Appends a copy of the entry; 0 on success, 1 when memory runs out.
int ATDBCOM_AddDbEntry(AttachmentDbList* list, const AttachmentDbEntry* entry);
