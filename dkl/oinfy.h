// Name/code combo boxes: a combo box whose items are "name{code}" shows the names or the codes of
// the document types or tables, and answers the code of its selection; a "ViewPanel" of two radio
// buttons ("NAME", "CODE") switches it.
#pragma once

// Splits every item of the combo into its name and code, keeps the pairs and shows the names.
void OINFY_InitNameCodeCBox(void* cbox);
// Refills the combo with the names (0) or the codes (1); the item whose code is the first or the
// second code becomes current and selected; with no code given, the selected item's code is used.
void OINFY_SwitchNameCodeDisplay(void* cbox, int codes, const char* first, const char* second);
// The code of the selected item, or null.
const char* OINFY_GetSelectedValue(void* cbox);
void OINFY_SetClientData(void* record, void* widget);
int OINFY_NameCodeCBoxNfy(void* cbox, int event);
int OINFY_ViewButtonNfy(void* button, int event);
