// Host code lookups shared by the lookup, Find Code and field-details services: the key built
// from a window's fields (with the default key and the year rules), status-bar warnings and the
// texts for the reference-data service's return codes.
#pragma once

#include <optional>
#include <string>

#include "platform/os/utf8.h"
#include "dkl/datawin/bind.h"
#include "utilbox/parse.h"

// The resource module of a window: its table view's table, its free-form view's table, or its
// document's type (the key's text from its start when the type is blank). Empty for none.
std::string LKUP_WindowModule(void* window);
// Fetches a field's value from the window into the record (event 10001); the value is emptied first.
void LKUP_FetchField(void* window, FieldValueRec& rec);
// The key from the window's fields of the specifications given by `spec(i)`, i = 0..n-1, or
// nothing when the first of several is blank.
template <typename SpecAt>
std::optional<std::string> LKUP_BuildKey(void* window, int n, SpecAt spec);
// Shows warning n of the desktop's "Warnings" list highlighted in the status bar.
void LKUP_Warn(int n);
// The default-key and year rules applied to one key field just fetched from the window.
void LKUP_ApplyDefaultKey(void* window, FieldValueRec& rec);

void LKUP_InferredDataLookup(void* lookup, void* window);
void LKUP_ReferenceCodeLookup(void* lookup, void* window);
char* LKUP_GetFieldValueGivenKey(const char* field, const char* table, const char* key, void* window);
// The lookup table's window opened on the key built from the calling window (lkup_details.cpp).
void LKUP_ShowFieldDetails(void* lookup, void* window);

template <typename SpecAt>
std::optional<std::string> LKUP_BuildKey(void* window, int n, SpecAt spec) {
    std::string key;
    for (int i = 0; i < n; ++i) {
        FieldValueRec rec {spec(i), ""};
        LKUP_FetchField(window, rec);
        LKUP_ApplyDefaultKey(window, rec);
        if (i == 0 && n > 1 && ParseIsStrSpaces(rec.value)) return std::nullopt;
        key += rec.value;
        if (key.size() > 256) key = os::Utf8Cut(key, key.size(), 256);
    }
    return key;
}

// Document text (lkup_doctext.cpp): the text window of a document key over the text lookup
// (its Lkup resource); the text flag is borrowed.
void LKUP_ShowDocTextWin(const char* docKey, void* lookup, void* window, char* textFlag);

// Find Code (lkup_find.cpp).
void LKUP_CreateFindCodeTBar();
void LKUP_DestroyFindCodeTBar();
int LKUP_IsWinFindCode(void* window);
void LKUP_ChooseCode(void* lookup, void* widget, int row);
void LKUP_ChooseValue(void* window);
