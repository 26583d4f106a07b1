// Memory blocks, terminated-text helpers (STR_), growable strings (VStr) and dynamic arrays of
// pointer-sized items (DynArray) of the GUI kit.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---- Memory ------------------------------------------------------------------------------------
// A new block of the given size, zero-filled. Raises ERR_CODE_MEMORY when it cannot be had.
void* PTR_New(size_t bytes);
// Frees a block of PTR_New (null is accepted and ignored).
void PTR_Dispose(void* block);
// Resizes a block, keeping its content; the new tail is zero-filled. Returns the block.
void* PTR_SetSize(void* block, size_t bytes);
size_t PTR_GetSize(const void* block);

// ---- Terminated texts --------------------------------------------------------------------------
char* STR_Copy(char* target, const char* source);
char* STR_Cat(char* target, const char* source);
// Copies at most n characters and always terminates (target holds n + 1 bytes).
char* STR_NCopy(char* target, const char* source, int n);
char* STR_NCat(char* target, const char* source, int n);
int STR_Len(const char* text);                       // 0 for null
// A new copy of the first n characters (n < 0: all), freed with STR_Dispose or PTR_Dispose.
char* STR_Dup(const char* text, int n);
void STR_Dispose(char* text);
int STR_Sprintf(char* target, const char* format, ...) __attribute__((format(printf, 2, 3)));
int STR_VSprintf(char* target, const char* format, va_list args);
int STR_Equal(const char* a, const char* b);          // nonzero when equal
int STR_NEqual(const char* a, const char* b, int n);  // nonzero when the first n are equal
int STR_Compare(const char* a, const char* b);        // -1, 0, 1
int STR_CompareNoCase(const char* a, const char* b);  // 0 when equal ignoring case
// Compares over the length of the shorter text, ignoring case; 0 when that much is equal.
int STR_NCompareNoCase(const char* a, const char* b);
int STR_Index(const char* text, const char* part);     // position of the first part, -1 if absent
int STR_IndexChar(const char* text, int character);   // position of the character, -1 if absent
// Reads a decimal number (leading blanks and sign allowed) into *value; 1 when one was read.
// Reads a decimal number (with sign, decimals and exponent; blanks around allowed); 1 and the value
// when the whole text is one, else 0 and value untouched.
int STR_ScanValue(const char* text, double* value);
int STR_ScanLong(const char* text, long* value);
// Reads a number in decimal, or hex with "0x", into *flags; 1 when one was read.
int STR_ScanFlags(const char* text, unsigned long* flags);
int STR_ToDouble(const char* text, double* value);
char* STR_FromDouble(char* target, double value, int decimals);
// Reads "YYYY-MM-DD[ HH:MM[:SS]]" or "YYYYMMDD" into seconds since 1970 (UTC); 1 when valid.
int STR_ToTime(const char* text, int64_t* seconds);
// The kit's diagnostic output: kept for tests (kit::DiagnosticText) and written to stderr.
int STR_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Selects the trace output's mode; 0, the diagnostic output above, is the only one: another mode is
// refused with -1. Returns the mode before.
int STR_SetPrintMode(int mode);
// A text resource of a module (see RES_GetString), null when absent.
const char* STR_Load(const char* module, const char* name, int flags = 0);   // flags: kept for callers
// Copies the n-th text (from 0) of a string list resource into target (when not null) and
// returns the text; null when the list or the entry is absent.
const char* STR_LoadNth(const char* module, const char* list, int n, char* target);

// ---- Growable strings --------------------------------------------------------------------------
struct VStr;
VStr* VSTR_New();
VStr* VSTR_NewFromStr(const char* text);
VStr* VSTR_NewCopy(const VStr* other);
const char* VSTR_GetStr(const VStr* s);               // "" for null
int VSTR_GetLen(const VStr* s);
void VSTR_SetStr(VStr* s, const char* text);
void VSTR_Cat(VStr* s, const char* text);
void VSTR_Dispose(VStr* s);

// ---- Dynamic arrays ----------------------------------------------------------------------------
// A growable array of pointer-sized items. The count is the first word. The item block is the
// array's storage; positions run from 0 to count - 1. Items are void* wide whatever item size the
// caller names (4 in the suite's 32-bit layout).
struct DynArray {
    int32_t count;
    int32_t capacity;
    void** items;
};
DynArray* ARR_New();
DynArray* ARR_NewSized(int capacity);
// Appends an empty item; returns its index in the item block.
int ARR_Append(DynArray* array, int itemSize);
// Inserts an empty item before position (position == count appends); returns its index.
int ARR_Insert(DynArray* array, int position);
// Index into the item block of a position; raises ERR_CODE_RANGE when out of range.
int ARR_Index(const DynArray* array, int position);
void* ARR_Get(const DynArray* array, int position);   // the item (range-checked)
void ARR_Set(DynArray* array, int position, void* item);
void** ARR_Items(DynArray* array);                    // the item block
int ARR_Count(const DynArray* array);                 // 0 for null
void ARR_Delete(DynArray* array, int position);
int ARR_Find(const DynArray* array, const void* item); // position, -1 when absent
// Inserts the item at its place by compare (a, b) (stable: after equal items); returns position.
int ARR_InsertSorted(DynArray* array, void* item, int (*compare)(const void* a, const void* b));
DynArray* ARR_Copy(const DynArray* array);            // shallow copy of the items
// Release sequence after the owner freed the items: frees the item block, empties the array and
// sets its item size, frees the array. Each accepts null.
void ARR_DisposeItems(DynArray* array);
void ARR_Reset(DynArray* array, int itemSize);
void ARR_Dispose(DynArray* array);

// Arrays of VStr: a deep copy and disposal of the strings with the array.
DynArray* VSTR_ArrayCopy(const DynArray* strings);
void VSTR_ArrayDispose(DynArray* strings);
