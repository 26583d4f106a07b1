// The column specifications of the rule page's condition and action lists: each column names the
// node field it shows, its header and its width in characters.
#pragma once

// 1 when every column of both lists has a specification (one not yet made gets its create event);
// otherwise shows the information alert that says so and answers 0 (the caller closes the window).
int RULE_CheckListColumns(void* window);

// The field a column of a list shows and its width in characters (null and 0 without a
// specification).
const char* RULE_ListColumnField(void* lbox, int col);
int RULE_ListColumnWidth(void* lbox, int col);

// Gives the condition list's columns widths that share the list's width, so that every column
// (the And/Or join included) is drawn inside it: lists do not scroll sideways, and the widths the
// ColSp character counts give would run past the list.
void RULE_FitConditionColumns(void* window);

// Puts each column's header into row 0 of the list.
void RULE_SetListHeaders(void* lbox);

// The default of a list's destroy event: a grid list box frees what its class made at creation.
int RULE_ListDestroyDefault(void* lbox);
