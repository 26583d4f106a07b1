// The application host's attachment index rows through the workflow transaction interface: ATSS
// rows marked for archival and ATIX rows marked for purging read into ArchiveRecord lists and
// deleted once their list file is safe, restored records put back into ATSS, and new attachment
// databases added to the catalog DBCT. Every request is workflow data code 27, table "SUSF".
#pragma once

#include "annex/annexdesk/arch.h"
#include "platform/rlx/rlx.h"
#include "utilbox/hllst.h"

// Sub-function codes of the attachment requests.
enum ArchwftiFunction {
    ARCHWFTI_RESTORE_ATSS = 4,
    ARCHWFTI_DELETE_ATSS = 5,
    ARCHWFTI_READ_ATSS = 6,
    ARCHWFTI_ADD_DBCT = 10,
    ARCHWFTI_READ_ATIX = 11,
    ARCHWFTI_DELETE_ATIX = 12,
};

// Every marked ATSS row, page after page, as records (freed by the list through
// S_FreeAttchtInfo); `database` is looked up in the database list (AttachmentDbEntry items, or
// none). None when the session is missing or any page cannot be read.
HlLst* S_GetAttchtsForArchival(QUORSESSION session, HlLst* dbList);
// 1 when the host deleted the ATSS rows marked for archival, else 0.
int S_SendDeleteMsgToServer(QUORSESSION session);
// What became of a request that deletes the marked rows. Unknown: the host failed while it
// refused the delete and could not make the refusal last, so the rows may be gone all the same.
enum class ArchwftiDelete { Deleted, Refused, Unknown };
// The host's deletion of the ATSS rows marked for archival (as S_SendDeleteMsgToServer), told apart.
ArchwftiDelete ARCHWFTI_DeleteMarkedForArchival(QUORSESSION session);
// The host's deletion of the ATIX rows marked for purging (as S_SendIndexDeleteMsgToServer), told apart.
ArchwftiDelete ARCHWFTI_DeleteMarkedForPurge(QUORSESSION session);
// 1 when the host took the records back into ATSS, else 0. Once the request was begun, a failure
// destroys the record list (HlLstDestroy): the caller must not use it any more.
int ARCHWFTI_SendAttchtsForRestore(HlLst* records, QUORSESSION session);
// 1 when the host added the databases of the list (AttachmentDbEntry items) to DBCT, else 0.
int ARCHWFTI_UpdateHostDBList(HlLst* dbList, QUORSESSION session);
// Every marked ATIX row as records (TABLE_ID in SUSPENSE_ID), as S_GetAttchtsForArchival.
HlLst* S_GetAttchtsForPurge(QUORSESSION session, HlLst* dbList);
// 1 when the host deleted the ATIX rows marked for purging, else 0.
int S_SendIndexDeleteMsgToServer(QUORSESSION session);
// The request on an instance whose records are made: 0 for success, the host's answer, or -1.
int S_SendAttachWFData(WFTIINSTANCE instance, int subFunction, const char* table, const char* key,
                       const char* component, int count, const char* action, ElogRecord* caller);
// The network path of the first entry whose database id equals the id, or none.
char* S_FindDatabasePath(HlLst* dbList, const char* dbmsId);
// Frees a record built from host rows.
void S_FreeAttchtInfo(void* record);
