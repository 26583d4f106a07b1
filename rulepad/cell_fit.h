// Cell drawing of the rule designer's lists: a text fitted to its column's drawn width.
#pragma once

// Draws the text of the cell being drawn, shortened with "..." to the column's width less the
// margin (pixels) in the list's font; an empty or missing text draws as the empty text.
void RULE_DrawFittedText(void* lbox, int col, const char* text, int margin);
