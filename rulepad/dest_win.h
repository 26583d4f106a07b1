// The destination window's records and the host lookups that fill its categories.
#pragma once

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"
#include "rulepad/dest_rows.h"

struct DestWinRec {
    int changed = 0;
    void* callerWindow = nullptr;
    WFTIINSTANCE instance = nullptr;
    void* callerField = nullptr;
    void* collapsed = nullptr;
    void* expanded = nullptr;
    int kind = -1;
};

// One category of the category box: its rows as last retrieved, its type (0 to 5), whether the
// host has more rows for the last lookup, and the last workgroup filter sent.
struct DestCategoryRec {
    std::vector<rulepad::DestCandidateRow> rows;
    int type = 0;
    int more = 0;
    std::string lastWorkgroupFilter;
};

void DEST_UpdateDestButtons(void* window);
// Writes rows (and the children of expanded groups) into a candidate list from row `firstRow`;
// answers the row after the last written.
int DEST_FillCandidateRows(void* list, std::vector<rulepad::DestCandidateRow>* rows, int firstRow, int type);
void* DEST_CategoryPicture(int codeOrType);

void DEST_LookupUsers(void* window, DestCategoryRec* category, int more);
void DEST_LookupWorkgroups(void* window, DestCategoryRec* category, int more);
void DEST_LookupWorkItems(void* window, DestCategoryRec* category, int kind, int code, int subFunction,
                          const char* component, int more);
void DEST_LoadWorkFieldRows(void* criteria, DestCategoryRec* category, const std::string& workCategory);
void DEST_LoadSystemVariableRows(void* criteria, DestCategoryRec* category);
void DEST_FreeCandidateRows(std::vector<rulepad::DestCandidateRow>* rows);
