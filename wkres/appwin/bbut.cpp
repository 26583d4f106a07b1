// Toolbar buttons: the command a button stands for, the text it sends, its place on the toolbar
// and its kit information record (kind, texts, pictures, label).
#include <cstdlib>
#include <cstring>

#include "wkres/appwin/hltbr.h"

namespace {

// Creates, fills, copies and frees toolbar buttons. A button owns its information record, the two
// texts in that record and its notify text, while callbacks and pictures are plain pointers that
// are never released here. Setters of texts free the old text and store a duplicate, so callers
// keep their own strings, and null stays null.
char* S_Dup(const char* text) { return text ? STR_Dup(text, -1) : nullptr; }

// The pointers are nulled after freeing because the record lives on in BBUT_CopyButtonInfo, which
// fills it again.
void S_FreeInfoTexts(TBAR_ButInfo* info) {
    PTR_Dispose(const_cast<char*>(info->textA));
    PTR_Dispose(const_cast<char*>(info->label));
    info->textA = info->label = nullptr;
}

}  // namespace

TBarButton* BBUT_Create() {
    auto* button = static_cast<TBarButton*>(std::calloc(1, sizeof(TBarButton)));
    button->info = static_cast<TBAR_ButInfo*>(std::calloc(1, sizeof(TBAR_ButInfo)));
    return button;
}

void BBUT_Terminate(TBarButton* button) {
    if (!button) return;
    if (button->info) {
        S_FreeInfoTexts(button->info);
        std::free(button->info);
    }
    PTR_Dispose(button->nfyData);
    std::free(button);
}

void BBUT_SetActionType(TBarButton* button, uint32_t value) { button->actionType = value; }
uint32_t BBUT_GetActionType(const TBarButton* button) { return button->actionType; }
void BBUT_SetActionId(TBarButton* button, uint16_t id) { button->actionId = id; }
uint16_t BBUT_GetActionId(const TBarButton* button) { return button->actionId; }
// Stores the pointer without freeing the former record. The button then owns the new one:
// BBUT_Terminate frees it with std::free and its texts with PTR_Dispose.
void BBUT_SetButtonInfo(TBarButton* button, TBAR_ButInfo* info) { button->info = info; }
void BBUT_SetNfyData(TBarButton* button, const char* text) {
    PTR_Dispose(button->nfyData);
    button->nfyData = S_Dup(text);
}
const char* BBUT_GetNfyData(const TBarButton* button) { return button->nfyData; }
void BBUT_SetActiveWinFlag(TBarButton* button, int16_t flag) { button->activeWin = flag; }
int16_t BBUT_GetActiveWinFlag(const TBarButton* button) { return button->activeWin; }
void BBUT_SetCallbackProc(TBarButton* button, void* proc) { button->callback = proc; }
void* BBUT_GetCallbackProc(const TBarButton* button) { return button->callback; }

int BBUT_IsEnabled(void* toolbar, const TBarButton* button) {
    // The toolbar answers for its current button, so it is moved to this one first and is not
    // moved back. The button's own enabled field is not consulted.
    if (!TBAR_GoTo(toolbar, button->index)) return 0;
    return TBAR_IsButtonEnabled(toolbar);
}

void BBUT_SetIndex(TBarButton* button, int16_t index) { button->index = index; }
int16_t BBUT_GetIndex(const TBarButton* button) { return button->index; }
void BBUT_SetEnabledFlag(TBarButton* button, int32_t flag) { button->enabled = flag; }
void BBUT_SetEventsMask(TBarButton* button, uint32_t mask) { button->eventsMask = mask; }
uint32_t BBUT_GetEventsMask(const TBarButton* button) { return button->eventsMask; }

// The records must be two different ones, since the target's texts are freed before the source's
// are read. Pictures are shared by pointer.
void BBUT_CopyButtonInfo(TBAR_ButInfo* to, const TBAR_ButInfo* from) {
    S_FreeInfoTexts(to);
    to->kind = from->kind;
    to->textA = S_Dup(from->textA);
    to->label = S_Dup(from->label);
    to->image1 = from->image1;
    to->image2 = from->image2;
    to->image3 = from->image3;
}

void BBUT_SetLabel(TBarButton* button, const char* label) {
    PTR_Dispose(const_cast<char*>(button->info->label));
    button->info->label = S_Dup(label);
}

void BBUT_SetTextA(TBarButton* button, const char* text) {
    PTR_Dispose(const_cast<char*>(button->info->textA));
    button->info->textA = S_Dup(text);
}

void BBUT_SetPictures(TBarButton* button, void* picture) {
    button->info->image1 = button->info->image2 = button->info->image3 = picture;
}

TBarButton* BBUT_Clone(const TBarButton* button) {
    TBarButton* copy = BBUT_Create();
    // The fresh record is remembered because the whole-structure copy overwrites it with the
    // original's pointer. Without putting it back, both buttons would free the same record.
    TBAR_ButInfo* info = copy->info;
    *copy = *button;
    copy->info = info;
    copy->nfyData = S_Dup(button->nfyData);
    BBUT_CopyButtonInfo(copy->info, button->info);
    return copy;
}
