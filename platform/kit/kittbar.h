// Toolbars: class "TBar", a row (or rows) of buttons laid out side by side, each with an
// information record (kind, texts, pictures, label), a look, a size, a flag, a data word and an
// enabled state; a cursor that names the button the calls and events are about.
#pragma once

#include "platform/kit/kitobj.h"
#include "platform/kit/kitwin.h"

#include <cstdint>

// Button kinds the kit lays out specially when a button is added or changed through the calls
// below: 2 a separator, 3 a row break; other kinds are plain buttons. A toolbar resource says what
// each entry is by its word instead ("button", "separator", "break"), so a resource "button" of
// kind 2 or 3 is a plain button that can be pressed; its owner reads the kind as its own.
enum { TBAR_KIND_BUTTON = 0, TBAR_KIND_SEPARATOR = 2, TBAR_KIND_ROWBREAK = 3 };

// A button's information record. The texts and pictures given to TBAR_SetButInfo are copied
// (texts) or referred to (pictures); the record TBAR_GetButInfo fills points at the kit's copies,
// valid until the button changes.
struct TBAR_ButInfo {
    int kind;                // what the button stands for (the toolbar's owner decides)
    intptr_t word;           // kept for the owner
    const char* textA;       // texts of the three display states
    void* image1;            // pictures of the three display states
    const char* label;       // help caption (tool tip, status line)
    const char* textB;
    void* image2;
    const char* textC;
    void* image3;
};

// A button's look: colour, pattern and font per display state (plain, raised, pressed). Fonts
// given are copied into fonts the button owns; TBAR_GetButLook gives the button's own fonts, so
// FONT_SetSize on them changes that button only once the look is set back.
struct TBAR_LookState {
    void* colour;
    void* pattern;
    void* font;
};
struct TBAR_ButLook {
    TBAR_LookState state[3];
};

// The toolbar's layout record: twelve 16-bit values.
struct TBAR_Info {
    int16_t originX;         // first button's origin
    int16_t originY;
    int16_t buttonCount;
    int16_t leftMargin;
    int16_t rightMargin;
    int16_t separatorWidth;
    int16_t rows;
    int16_t spacing;         // between buttons
    int16_t buttonWidth;     // default size of a new button
    int16_t buttonHeight;
    int16_t width;           // the toolbar's width and height
    int16_t height;
};

CLASS_Rec* TBAR_Class();
// The toolbar's default procedure: 0 lays out; 104 on an enabled button (not a separator or row
// break) sends 221 with the cursor on it; 109 and 111 lay out again; 121 / 122 enable / disable
// every button; 223 / 224 give the button at the cursor its raised / plain look state.
int TBAR_DefNfy(void* toolbar, int event);

int TBAR_GetNButtons(const void* toolbar);
// Adds a button after the last (cursor on it) or before the cursor; the toolbar gets 223 (a
// button was added) when it is created. Index of the new button.
int TBAR_AddButton(void* toolbar, const TBAR_ButInfo* info);
int TBAR_InsertButton(void* toolbar, const TBAR_ButInfo* info);
// Deletes the button at the cursor (the cursor then stands on the one that followed, or the
// last); 0 when there was none.
int TBAR_DeleteButton(void* toolbar);

// The cursor: -1 when the toolbar has no buttons.
int TBAR_GetCurIndex(const void* toolbar);
int TBAR_GoTo(void* toolbar, int index);           // 1 when the index exists
int TBAR_GoLast(void* toolbar);                    // 1 when there is a button
int TBAR_SetCursorToKind(void* toolbar, int kind); // first button of the kind; 1 when found

// The button at the cursor.
int TBAR_GetButInfo(const void* toolbar, TBAR_ButInfo* info);
int TBAR_SetButInfo(void* toolbar, const TBAR_ButInfo* info);
void* TBAR_GetButData(const void* toolbar);
void TBAR_SetButData(void* toolbar, void* data);
int TBAR_GetButLook(const void* toolbar, TBAR_ButLook* look);
int TBAR_SetButLook(void* toolbar, const TBAR_ButLook* look);
int TBAR_GetButLookState(const void* toolbar);     // 0 plain, 1 raised (pointer over it)
void TBAR_GetButRect(const void* toolbar, VOBJ_Rect* rect);
// Where the current button's right edge is drawn, from the left of the toolbar's strip: the kit
// draws a button as wide as its text or label needs, whatever size it was given.
int TBAR_GetButDrawnRight(const void* toolbar);
int TBAR_GetButX(const void* toolbar);
int TBAR_GetButY(const void* toolbar);
void TBAR_SetButSize(void* toolbar, int width, int height);
void TBAR_SetButFlag(void* toolbar, int flag);
int TBAR_GetButFlag(const void* toolbar);
void TBAR_EnableButton(void* toolbar, int on);
int TBAR_IsButtonEnabled(const void* toolbar);

void TBAR_GetInfo(const void* toolbar, TBAR_Info* info);
// Lays the buttons out again (side by side with the spacing; a row break starts a new row).
void TBAR_Relayout(void* toolbar);

// Events of a toolbar (sent to the toolbar; the cursor stands on the button concerned).
enum {
    TBAR_EV_ENABLE_ALL = 121,   // every button enabled (to the default)
    TBAR_EV_DISABLE_ALL = 122,  // every button disabled (to the default)
    TBAR_EV_PRESSED = 221,      // a button was pressed
    TBAR_EV_ENTER = 223,        // a button was added; the pointer entered a button
    TBAR_EV_LEAVE = 224,        // the pointer left a button
};
