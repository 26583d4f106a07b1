// Cell drawing of the rule designer's lists: a text fitted to its column's drawn width.
#include "rulepad/cell_fit.h"

#include "dkl/datawin/oicom.h"
#include "platform/kit/kit.h"

void RULE_DrawFittedText(void* lbox, int col, const char* text, int margin) {
    if (!text || !*text) return LBOX_DrawText(lbox, "");
    char* fitted = OICOM_TruncateString(text, LBOX_GetDrawnColWidth(lbox, col) - margin, VOBJ_GetFont(lbox));
    LBOX_DrawText(lbox, fitted ? fitted : text);
    if (fitted) PTR_Dispose(fitted);
}
