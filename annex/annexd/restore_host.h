// The host side of a restore, on a given catalog: which databases of the restored records the
// host does not know yet and their registration, the records' database ids, and the records whose
// database is local (the host cannot reach those).
#pragma once

#include "annex/annexdesk/arch.h"
#include "annex/annexdesk/archwfti.h"
#include "platform/nsfstore/nsfstore.h"

// 1 when the net path names no server (a database of the local data directory).
int IsLocalNetPath(const char* netPath);

// A new list (nodes only) of the same AttachmentDbEntry items ordered by serverName ignoring case
// (stable); null when memory runs out.
HlLst* DbEntryListSortByServer(HlLst* entries, int count);

// Removes and releases the records whose database is local; the others keep their order.
void RestoreDropLocalRecords(HlLst* records);

// 1 when the record's database is in the catalog (AttachmentDbEntry items; net paths compared
// ignoring case): its DBMS_ID is then the catalog's id. 0 otherwise.
int RestoreFindDbIdIn(ArchiveRecord* record, HlLst* catalog);

// The databases of the records that the catalog does not know and that lie on a server, once each
// in record order (items freed with PTR_Dispose by the list's destroy function); null when memory
// runs out. Records whose database the catalog knows get its id.
HlLst* RestoreNewDbEntries(HlLst* records, HlLst* catalog);

// Registers the new databases of the records with the host: 1 when there are none or the host
// accepted them, 0 on failure or for a missing or empty list.
int RestoreUpdateHostDbListIn(HlLst* records, HlLst* catalog, QUORSESSION session);

// Gives every record whose database is in the catalog the catalog's id when it differs.
void RestoreSetDbIds(HlLst* records, HlLst* catalog);
