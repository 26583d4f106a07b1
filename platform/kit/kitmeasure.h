// The width a text takes on screen as the renderer draws it in the kit's face, for a program that
// fits a text to a field's pixels (a status line that keeps a path's end in view).
#pragma once

extern "C" {

// Pixels the text (one line) takes in the kit's proportional face, as drawn: wide characters (CJK,
// emoji) take their real width, combining marks none.
int KIT_DrawnTextWidth(const char* text);

}
