// The chart specification ChtSp: a resource-only class that says how a chart is drawn and where
// its numbers come from: the cells of a grid list box of the same window, or one widget of the
// window per data point. Chart buttons and the chart window load one, bind it to their window
// (event 100) and read it through the accessors.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"

struct ChtSpRec {
    RES_Part kit;
    int16_t defaultWin;
    char* winName;
    char* chartLabel;
    int16_t type;
    int16_t style;
    char* source;
    int16_t chartRows;
    int16_t chartCols;
    int16_t rowLabelChoice;       // -3 prefix and number, -2 the label list, >= 0 a grid row or column
    int16_t colLabelChoice;
    char* rowLabelPrefix;
    char* colLabelPrefix;
    DynArray* rowLabels;          // of VStr*
    DynArray* colLabels;          // of VStr*
    uint16_t lboxDataFlags;       // bits 0-3 row/column mapping, bits 4-7 predefined grid part
    DynArray* eltSource;          // of VStr*: ChartRows x ChartCols widget names
    char* lboxRows;               // "1,2,5"
    char* lboxCols;
    // Run time.
    void* winPtr;
    void* sourcePtr;
    DynArray* eltSourcePtrs;
    int16_t numLBoxRows;
    int16_t numLBoxCols;
    int16_t* lboxRowsArr;
    int16_t* lboxColsArr;
};

int CHTSP_Install();
CLASS_Rec* CHTSP_Class();
void* CHTSP_Create();
int CHTSP_LoadInit();
// 0: created (grid part set-up); 100: bound to the window given as the event's data.
int CHTSP_DefNfy(void* spec, int event);

int CHTSP_IsDefaultWin(void* spec);
void* CHTSP_SetDefaultWinFlag(void* spec, int value);
const char* CHTSP_GetWinName(void* spec);
void* CHTSP_SetWinName(void* spec, const char* value);
const char* CHTSP_GetChartLabel(void* spec);
void* CHTSP_SetChartLabel(void* spec, const char* value);
int CHTSP_GetChartType(void* spec);
void* CHTSP_SetChartType(void* spec, int value);
int CHTSP_GetChartStyle(void* spec);
void* CHTSP_SetChartStyle(void* spec, int value);
const char* CHTSP_GetSource(void* spec);
void* CHTSP_SetSource(void* spec, const char* value);
int CHTSP_IsLBoxSource(void* spec);
int CHTSP_GetChartRows(void* spec);
void* CHTSP_SetChartRows(void* spec, int value);
int CHTSP_GetChartCols(void* spec);
void* CHTSP_SetChartCols(void* spec, int value);
int CHTSP_GetChartRowLabelChoice(void* spec);
void* CHTSP_SetChartRowLabelChoice(void* spec, int value);
int CHTSP_GetChartColLabelChoice(void* spec);
void* CHTSP_SetChartColLabelChoice(void* spec, int value);
const char* CHTSP_GetChartRowLabelPrefix(void* spec);
void* CHTSP_SetChartRowLabelPrefix(void* spec, const char* value);
const char* CHTSP_GetChartColLabelPrefix(void* spec);
void* CHTSP_SetChartColLabelPrefix(void* spec, const char* value);
DynArray* CHTSP_GetChartRowLabels(void* spec);
void* CHTSP_SetChartRowLabels(void* spec, DynArray* value);
void CHTSP_RetrieveChartRowLabels(void* spec, DynArray** list);   // a deep copy into *list
void CHTSP_FillChartRowLabels(void* spec, DynArray* list);        // the chart specification keeps a deep copy
int CHTSP_GetNumChartRowLabels(void* spec);
const char* CHTSP_GetChartRowLabel(void* spec, int n);
DynArray* CHTSP_GetChartColLabels(void* spec);
void* CHTSP_SetChartColLabels(void* spec, DynArray* value);
void CHTSP_RetrieveChartColLabels(void* spec, DynArray** list);
void CHTSP_FillChartColLabels(void* spec, DynArray* list);
int CHTSP_GetNumChartColLabels(void* spec);
const char* CHTSP_GetChartColLabel(void* spec, int n);
int CHTSP_GetRowColMapping(void* spec);
void* CHTSP_SetRowColMapping(void* spec, int value);
int CHTSP_GetPredefinedLBoxPart(void* spec);
void* CHTSP_SetPredefinedLBoxPart(void* spec, int value);
DynArray* CHTSP_GetEltSource(void* spec);
void* CHTSP_SetEltSource(void* spec, DynArray* value);
void CHTSP_RetrieveEltSource(void* spec, DynArray** list);
void CHTSP_FillEltSource(void* spec, DynArray* list);
const char* CHTSP_GetEltSourceIndex(void* spec, int n);
const char* CHTSP_GetLBoxRows(void* spec);
void* CHTSP_SetLBoxRows(void* spec, const char* value);
const char* CHTSP_GetLBoxCols(void* spec);
void* CHTSP_SetLBoxCols(void* spec, const char* value);
void* CHTSP_GetWinPtr(void* spec);
void* CHTSP_SetWinPtr(void* spec, void* value);
void* CHTSP_GetSourcePtr(void* spec);
void* CHTSP_SetSourcePtr(void* spec, void* value);
DynArray* CHTSP_GetEltSourcePtrs(void* spec);
void* CHTSP_SetEltSourcePtrs(void* spec, DynArray* value);
void* CHTSP_GetEltSourcePtrIndex(void* spec, int n);
int CHTSP_GetNumLBoxRows(void* spec);
void* CHTSP_SetNumLBoxRows(void* spec, int value);
int CHTSP_GetNumLBoxCols(void* spec);
void* CHTSP_SetNumLBoxCols(void* spec, int value);
int16_t* CHTSP_GetLBoxRowsArr(void* spec);
void* CHTSP_SetLBoxRowsArr(void* spec, int16_t* value);
int16_t* CHTSP_GetLBoxColsArr(void* spec);
void* CHTSP_SetLBoxColsArr(void* spec, int16_t* value);
