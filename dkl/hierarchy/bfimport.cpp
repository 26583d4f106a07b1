// Importing business functions: the file check, the chosen list and its unique labels, the
// flashing status message.
#include "dkl/hierarchy/bfimport.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace {

// Builds a list of business-function copies out of a tree read from a file. Reading starts with a
// check of the file's first line, then fills one BFImportData with the tree, a selected area and
// function, and an empty chosen list. Adding clones functions from the tree into that list under
// labels not yet taken there, and removing frees the clones. The record owns both tree and list
// until it is released, unless the list is taken out first.
constexpr const char* kNotSelected = "Business Function/Area not selected";
constexpr int kMaxLabel = 30;

BARec* S_Area(const BFImportData* d) { return d && d->area >= 0 ? BHIR_GetBA(d->tree, static_cast<int16_t>(d->area)) : nullptr; }

// Labels are compared exactly, case included. A chosen record marked left out does not reserve its
// label, and a null label never counts as taken.
bool S_Taken(const DynArray* chosen, const char* label) {
    for (int i = 0; i < ARR_Count(chosen); ++i) {
        auto* f = static_cast<BFRec*>(ARR_Get(chosen, i));
        if (f->state != BHIR_STATE_LEFT_OUT && f->label && label && std::strcmp(f->label, label) == 0) return true;
    }
    return false;
}

// A copy of the business function with a label no chosen one has; true when it was changed.
BFRec* S_UniqueCopy(const BFImportData* d, const BFRec* function, bool* renamed) {
    BFRec* copy = BHIR_CloneBFRec(function);
    *renamed = false;
    // Repeats because the next label may be taken too: with "Pay" and "Pay(1)" chosen, another
    // "Pay" becomes "Pay(1)", then "Pay(2)".
    while (S_Taken(d->chosen, copy->label)) {
        char* next = BFIMP_NextLabel(copy->label);
        BHIR_SetBFLabel(copy, next);
        PTR_Dispose(next);
        *renamed = true;
    }
    return copy;
}

void S_Append(DynArray* list, void* item) { ARR_Set(list, ARR_Append(list, sizeof(void*)), item); }

}  // namespace

int BFIMP_CheckFile(const char* path) {
    FILE* file = path ? fopen(path, "r") : nullptr;
    if (!file) {
        BFIMP_FlashMessage("File cannot be read or does not exist.");
        return 0;
    }
    // Room for the 19-character header, its line end and the terminator. A longer first line is
    // read only in part and fails the comparison, as does an empty file.
    char line[25] = "";
    if (!fgets(line, sizeof line, file)) line[0] = '\0';
    fclose(file);
    line[strcspn(line, "\r\n")] = '\0';
    if (std::strcmp(line, "[BusinessHierarchy]") != 0) {
        BFIMP_FlashMessage("Selected file is not a Business Function File");
        return 0;
    }
    BFIMP_FlashMessage("Loading Business Function File...");
    EVT_Flush();
    return 1;
}

void BFIMP_FlashMessage(const char* text) {
    STBAR_SetMessage1(text);
    // Two rounds, each ending highlighted, so the message stays highlighted until
    // BFIMP_ClearMessage.
    for (int i = 0; i < 2; ++i) {
        STBAR_UnHighLightMsg();
        EVT_Flush();
        STBAR_HighLightMsg();
        EVT_Flush();
    }
}

void BFIMP_ClearMessage() {
    STBAR_SetMessage1(" ");
    STBAR_UnHighLightMsg();
    EVT_Flush();
}

// Counts up the number in the last parentheses, or adds "(1)" where there are none. Text after the
// closing parenthesis is dropped and non-digits inside count as nothing: "Pay(2)" gives "Pay(3)",
// "Pay(EU)" gives "Pay(1)".
char* BFIMP_NextLabel(const char* label) {
    std::string text = label ? label : "";
    size_t open = text.rfind('(');
    std::string stem = text;
    long n = 1;
    if (open != std::string::npos) {
        stem = text.substr(0, open);
        long value = 0;
        // The limit stops the value at nine digits, so neither it nor the added 1 can overflow a
        // 32-bit long.
        for (size_t i = open + 1; i < text.size() && text[i] != ')'; ++i)
            if (text[i] >= '0' && text[i] <= '9' && value < 100000000) value = value * 10 + (text[i] - '0');
        n = value + 1;
    }
    std::string suffix = "(" + std::to_string(n) + ")";
    // The stem gives way, not the number: a 30-character label without parentheses keeps 27
    // characters before "(1)".
    if (os::Utf8Count(stem) + suffix.size() > static_cast<size_t>(kMaxLabel))   // a label's characters
        stem.resize(os::Utf8Prefix(stem, kMaxLabel > static_cast<int>(suffix.size()) ? kMaxLabel - suffix.size() : 0));
    return STR_Dup((stem + suffix).c_str(), -1);
}

void BFIMP_SwapArrayItems(DynArray* array, int a, int b) {
    if (!array || a < 0 || b < 0 || a >= ARR_Count(array) || b >= ARR_Count(array)) return;
    void* item = ARR_Get(array, a);
    ARR_Set(array, a, ARR_Get(array, b));
    ARR_Set(array, b, item);
}

BFImportData* BFIMP_Read(const char* path) {
    if (!BFIMP_CheckFile(path)) return nullptr;
    MSW_SetWaitCursor(1);
    auto* data = static_cast<BFImportData*>(PTR_New(sizeof(BFImportData)));
    // The searches below run only while these are negative, and -1 remains when nothing qualifies.
    data->area = -1;
    data->function = -1;
    data->reserved2 = -1;
    data->tree = BHIR_FormHierIR(path);
    data->chosen = ARR_New();
    // The first area (not left out) and its first business function are selected.
    for (int16_t a = 0; a < BHIR_GetBACount(data->tree) && data->area < 0; ++a)
        if (BHIR_GetBAState(BHIR_GetBA(data->tree, a)) != BHIR_STATE_LEFT_OUT) data->area = a;
    for (int16_t f = 0; f < BHIR_GetBFCount(S_Area(data)) && data->function < 0; ++f)
        if (BHIR_GetBFState(BHIR_GetBF(S_Area(data), f)) != BHIR_STATE_LEFT_OUT) data->function = f;
    BFIMP_FlashMessage("Business Function File loaded.");
    MSW_SetWaitCursor(0);
    return data;
}

BFImportData* BFIMP_SelectAndRead(char* chosenPath, int size) {
    void* mainWin = WMGR_GetMainWin();
    char cwd[4096] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
    const char* dir = CWIN_GetFileSelectDir(mainWin);
    if (chosenPath && size > 0) chosenPath[0] = '\0';
    if (dir && *dir && chdir(dir) != 0) { /* the chooser starts where it can */ }
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, "BF Files (*.bf)", "*.bf");
    FSELW_AddType(types, "All Files (*.*)", "*.*");
    char path[1024] = "";
    int chosen = FSELW_SelectFile("Select Business Function File to Import", "*.bf", types, path, sizeof path);
    FSELW_DisposeTypeList(types);
    // The chooser's directory is remembered before the working directory is put back.
    if (chosen) CWIN_SetFileSelectDir(mainWin, FSELW_GetCurDir());
    if (*cwd && chdir(cwd) != 0) { /* stays where the chooser left it */ }
    if (!chosen) return nullptr;
    // Filled before the file is checked, so a refused file still leaves its path here, while a
    // cancelled chooser leaves it empty.
    if (chosenPath && size > 0) snprintf(chosenPath, static_cast<size_t>(size), "%s", path);
    return BFIMP_Read(path);
}

void BFIMP_RemoveAll(BFImportData* data) {
    if (!data) return;
    // Backwards, so a deletion does not shift the entries still to be visited.
    for (int i = ARR_Count(data->chosen) - 1; i >= 0; --i) {
        BHIR_FreeBFRec(static_cast<BFRec*>(ARR_Get(data->chosen, i)));
        ARR_Delete(data->chosen, i);
    }
}

void BFIMP_Release(BFImportData* data) {
    if (!data) return;
    // The list holds only pointers, so the copies are freed before it is disposed.
    BFIMP_RemoveAll(data);
    ARR_Dispose(data->chosen);
    BHIR_FreeHierIR(data->tree);
    PTR_Dispose(data);
}

DynArray* BFIMP_TakeChosen(BFImportData* data) {
    if (!data) return nullptr;
    DynArray* chosen = data->chosen;
    // A fresh empty list keeps the record usable, and a later release does not touch the copies
    // handed out.
    data->chosen = ARR_New();
    return chosen;
}

void BFIMP_AddOne(BFImportData* data) {
    BFIMP_ClearMessage();
    BFRec* function = data && data->function >= 0 ? BHIR_GetBF(S_Area(data), static_cast<int16_t>(data->function)) : nullptr;
    if (!function) {
        BFIMP_FlashMessage(kNotSelected);
        return;
    }
    bool renamed = false;
    BFRec* copy = S_UniqueCopy(data, function, &renamed);
    S_Append(data->chosen, copy);
    if (renamed) {
        char text[300];
        snprintf(text, sizeof text, "B Func \"%s\" changed to \"%s\" ", function->label ? function->label : "",
                 copy->label ? copy->label : "");
        BFIMP_FlashMessage(text);
    }
}

void BFIMP_AddAll(BFImportData* data) {
    BFIMP_ClearMessage();
    BARec* area = S_Area(data);
    if (!area) {
        BFIMP_FlashMessage(kNotSelected);
        return;
    }
    for (int16_t f = 0; f < BHIR_GetBFCount(area); ++f) {
        BFRec* function = BHIR_GetBF(area, f);
        if (function->state == BHIR_STATE_LEFT_OUT) continue;
        bool renamed = false;
        // Each copy is appended before the next is named, so equal labels within the area are told
        // apart too. Unlike BFIMP_AddOne, renames are not reported.
        S_Append(data->chosen, S_UniqueCopy(data, function, &renamed));
    }
}

void BFIMP_Remove(BFImportData* data, int row) {
    BFIMP_ClearMessage();
    if (!data || row < 1 || row > ARR_Count(data->chosen)) return;
    BHIR_FreeBFRec(static_cast<BFRec*>(ARR_Get(data->chosen, row - 1)));
    ARR_Delete(data->chosen, row - 1);
}
