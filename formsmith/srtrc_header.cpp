// Replace parameters of the table level, the header controls (text edits, checks, radio groups
// and buttons, combo boxes and items) and the receive window, with title-casing of labels.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "formsmith/srtrc.h"
#include "platform/os/utf8.h"

namespace {

bool S_Is(const char* name, const char* expected) { return std::strcmp(name, expected) == 0; }

// Font measures are widened to long long here so that width and height sums are done in 64 bits;
// they are narrowed by SRTRC_Int only where the model or the shared state takes an int.
long long H(motbkit::Font f) { return ATK_FontHeight(f); }
long long CW(motbkit::Font f) { return ATK_FontMetric(f); }
long long TW(const char* text, motbkit::Font f) { return ATK_TextWidth(SRTRC_Text(text), f); }

bool S_KeyControl(const BuildModel* m, int c) { return MDL_GetControlKey(m, c) == 1; }

// The data font of the control family: the key font only for a key control in the header section.
motbkit::Font S_ControlFont(AtkRecord* atk, const BuildModel* m, int c) {
    // Outside the header section a key control gets the data font here, which is where this
    // differs from S_KeyOrDataFont: that one looks at the key flag alone.
    if (SRTRC_State().section == kSectionHeader && S_KeyControl(m, c)) return ATK_GetKeyFont(atk);
    return ATK_GetDataFont(atk);
}

// The data font of checks and radio groups: the key font for any key control.
motbkit::Font S_KeyOrDataFont(AtkRecord* atk, const BuildModel* m, int c) {
    return S_KeyControl(m, c) ? ATK_GetKeyFont(atk) : ATK_GetDataFont(atk);
}

// A label that is not a key takes the default font, not the data font of the field beside it, so
// label and field widths have to be measured with different fonts.
motbkit::Font S_LabelFont(AtkRecord* atk, bool key) { return key ? ATK_GetKeyFont(atk) : ATK_GetDefFont(atk); }

// The justification as the text edit's hexadecimal style; an unknown code is an error.
void S_PutJustif(int just) {
    // Code 3 is also the one for which the REP_JUSTWIDTH branches write a width other than 0, so
    // the two have to change together. An unknown code writes no style and is counted as an error.
    switch (just) {
    case 2: SRTRC_Put("54"); break;
    case 3: SRTRC_Put("12"); break;
    case 4: SRTRC_Put("11"); break;
    default: SRTRC_CountError("Unrecognized Justification"); break;
    }
}

// Title-cases control c's label i in the model, so later uses see it too; returns it.
const char* S_TitleControlLabel(BuildModel* m, int c, int i) {
    // A missing label leaves the model untouched and gives nullptr. Otherwise the label is read
    // again after the write, because the pointer fetched first belongs to the text from before the
    // change.
    const char* label = MDL_GetControlLabelAt(m, c, i);
    if (!label) return nullptr;
    MDL_SetControlLabelAt(m, c, i, SRTRC_TitleCase(label).c_str());
    return MDL_GetControlLabelAt(m, c, i);
}

}  // namespace

// Tells whether one of the small words stands at position at, which must not lie past the end of
// text. A match counts only if white space or a written-out \n follows: "or" is found in "or more"
// but not in "order", and a small word that ends the text is not reported, so "log in" becomes
// "Log In". The comparison is case-sensitive.
bool SRTRC_IsSmallWord(const std::string& text, size_t at) {
    static const char* const kSmall[] = {"vs", "and", "or", "to", "from", "at", "of", "in", "per"};
    for (const char* word : kSmall) {
        size_t len = std::strlen(word);
        if (text.compare(at, len, word) != 0) continue;
        size_t after = at + len;
        if (after >= text.size()) continue;
        if (std::isspace(static_cast<unsigned char>(text[after]))) return true;
        if (text[after] == '\\' && after + 1 < text.size() && text[after + 1] == 'n') return true;
    }
    return false;
}

// Raises the first character of each word and leaves the others as they are, so "ORDER no" gives
// "ORDER No". Everything from the first '{' on is copied unchanged. Small words stay as written
// even at the start: "from stock of parts" gives "from Stock of Parts".
std::string SRTRC_TitleCase(std::string text) {
    bool wordStart = true;
    for (size_t i = 0; i < text.size() && text[i] != '{';) {
        // The line break is two characters here, a backslash and an n. Both are stepped over
        // together; taken as ordinary characters they would count as part of a word, and the word
        // after the break would keep its lower case.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            wordStart = true;
            i += 2;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            wordStart = true;
            ++i;
            continue;
        }
        // The word's first character, of any script, in upper case (the grapheme whole).
        size_t next = os::Utf8NextGrapheme(text, i);
        if (wordStart && !SRTRC_IsSmallWord(text, i)) {
            std::string upper = os::Utf8Upper(std::string_view(text).substr(i, next - i));
            text.replace(i, next - i, upper);
            // The upper-case form may take a different number of bytes than the original, so the
            // next position is counted from the replacement and not from the old grapheme's end.
            next = i + upper.size();
        }
        wordStart = false;
        i = next;
    }
    return text;
}

// Last stop for names that the control handlers do not know: they pass them to
// SRTRC_ReplaceControl, which passes them here, and a name unknown here too is counted as an
// error. Several branches do more than write, either using up a counter or filling the shared
// state for later names.
void SRTRC_ReplaceTable(AtkRecord* atk, BuildModel* m, const char* name, int) {
    SrtrcState& st = SRTRC_State();
    if (S_Is(name, "REP_LIBRARY")) {
        SRTRC_Put(SRTRC_FileNamePart(MDL_GetLibrary(m)).c_str());
    } else if (S_Is(name, "REP_APPLTKITLIB")) {
        SRTRC_Put(SRTRC_FileNamePart(ATK_GetLibName(atk)).c_str());
    } else if (S_Is(name, "REP_MODULE") || S_Is(name, "REP_TABLE")) {
        SRTRC_Put(MDL_GetName(m));
    } else if (S_Is(name, "REP_LABEL")) {
        // The same name stands for three different labels; the section being generated decides, so
        // st.section must be set before the label is asked for.
        switch (st.section) {
        case kSectionTable: SRTRC_Put(MDL_GetTableLabel(m)); break;
        case kSectionHeader: SRTRC_Put(MDL_GetHeaderLabel(m)); break;
        case kSectionLine: SRTRC_Put(MDL_GetLineLabel(m)); break;
        default:
            motbkit::Trace("Internal ERROR - Unknown Section in Code Generation");
            SRTRC_CountFailure("Internal ERROR - Unknown Section in Resource File Generation");
            break;
        }
    } else if (S_Is(name, "REP_MENU")) {
        const char* menu = SRTRC_Text(MDL_GetMenu(m));
        // For the menu "NONE" nothing is written, not even the keyword, so the whole entry
        // including its trailing space is produced here.
        if (std::strcmp(menu, "NONE") != 0) {
            SRTRC_Put("MenuBar: \"");
            SRTRC_Put(menu);
            SRTRC_Put("\" ");
        }
    } else if (S_Is(name, "REP_TEXT")) {
        SRTRC_Put(MDL_GetText(m));
    } else if (S_Is(name, "REP_NUMCOLS")) {
        SRTRC_PutNumber(MDL_ColumnCount(m));
    } else if (S_Is(name, "REP_NUMROWS")) {
        SRTRC_PutNumber(SRTRC_ListRows(m));
    } else if (S_Is(name, "REP_RECVWINWIDTH")) {
        // The call also stores labelX, buttonBaseX and widestLabel in the state. The receive
        // fields and buttons take their positions from these, so the window's width has to be
        // resolved before them.
        SRTRC_PutNumber(SRTRC_RecvWinWidth(atk, m));
    } else if (S_Is(name, "REP_RECVWINHEIGHT")) {
        // This stores recvHeight as well, from which SRTRC_ReplaceRecvButton works out the
        // buttons' row.
        SRTRC_PutNumber(SRTRC_RecvWinHeight(atk, m));
    } else if (S_Is(name, "REP_INDEXCOUNT")) {
        // Writing the index uses it up: a second request for the same object would get the next
        // number.
        SRTRC_PutNumber(st.tableIndex++);
    } else if (S_Is(name, "REP_COLSPECS")) {
        char line[400];
        for (int i = 1; i <= MDL_ColumnCount(m); ++i) {
            // Columns count from 1 and are padded to four digits, so column 3 of a module named
            // ORD gives "ORD.Colsp0003".
            std::snprintf(line, sizeof line, "ColSpecs:\t\"%s.%s%04d\"\n        ", SRTRC_Text(MDL_GetName(m)), "Colsp", i);
            SRTRC_Put(line);
        }
    } else if (S_Is(name, "REP_WINHEIGHT") || S_Is(name, "REP_WINWIDTH") || S_Is(name, "REP_SPANLHEIGHT") ||
               S_Is(name, "REP_SPANLWIDTH")) {
        bool height = S_Is(name, "REP_WINHEIGHT"), width = S_Is(name, "REP_WINWIDTH");
        bool panelHeight = S_Is(name, "REP_SPANLHEIGHT");
        // The sizes depend on the whole layout: they are resolved in the second pass. Without
        // positioning the window keeps its standard size unless the layout needs more.
        if (st.firstPass) {
            // The first pass leaves a marker such as @REP_WINWIDTH| in the output in place of the
            // number, since controls still to come can make the layout grow.
            SRTRC_PutChar('@');
            SRTRC_Put(name);
            SRTRC_PutChar('|');
        } else {
            int fitted = height        ? SRTRC_WindowHeight(m)
                         : width       ? SRTRC_WindowWidth(m)
                         : panelHeight ? SRTRC_PanelHeight()
                                       : SRTRC_PanelWidth();
            int standard = height ? 400 : width ? 620 : panelHeight ? 380 : 600;
            // With positioning the fitted size is written even when it is small. Without it the
            // standard size is the lower limit: a layout needing 300 pixels of window height gets
            // 400, one needing 450 gets 450.
            SRTRC_PutNumber(st.positioning ? fitted : std::max(fitted, standard));
        }
    } else {
        SRTRC_CountError("Unrecognized Replace Parameter : %s", name);
    }
}

// Common ground of the control handlers: each deals with its own names first and sends the others
// here. It works on the model's current control, so that has to be selected beforehand.
void SRTRC_ReplaceControl(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    SrtrcState& st = SRTRC_State();
    int c = MDL_GetCurControl(m);
    bool keyInHeader = st.section == kSectionHeader && S_KeyControl(m, c);
    if (S_Is(name, "REP_FONT")) {
        SRTRC_Put(SRTRC_FontName(S_ControlFont(atk, m, c)).c_str());
    } else if (S_Is(name, "REP_FGCOLR")) {
        SRTRC_Put(keyInHeader ? "KeyData" : "ResultData");
    } else if (S_Is(name, "REP_BGCOLR")) {
        SRTRC_Put("DataBg");
    } else if (S_Is(name, "REP_FIELD")) {
        SRTRC_Put(MDL_GetControlField(m, c));
    } else if (S_Is(name, "REP_LABEL")) {
        SRTRC_Put(S_TitleControlLabel(m, c, 0));
    } else if (S_Is(name, "REP_INDEXCOUNT")) {
        SRTRC_PutNumber(st.controlIndex++);
    } else if (S_Is(name, "REP_WGTHEIGHT")) {
        SRTRC_PutNumber(H(S_ControlFont(atk, m, c)));
    } else if (S_Is(name, "REP_XCOORD")) {
        // Asking for X is what reserves the space on the grid, so it may happen once per control.
        // The grid reads the item's width and height from the model's PosX and PosY, which the
        // size branches store, so those must have been resolved first.
        SRTRC_PutNumber(SRTRC_PlaceControl(m, c));
    } else if (S_Is(name, "REP_YCOORD")) {
        // Placing can move the control to a lower row, so Y is right only after X has been
        // resolved.
        SRTRC_PutNumber(SRTRC_ControlRow(m, c));
    } else {
        SRTRC_ReplaceTable(atk, m, name, v);
    }
}

void SRTRC_ReplaceLabeledControl(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    SrtrcState& st = SRTRC_State();
    int c = MDL_GetCurControl(m);
    bool key = S_KeyControl(m, c);
    motbkit::Font labelFont = S_LabelFont(atk, key);
    long long width = MDL_GetControlWidth(m, c);
    long long labelWidth = TW(MDL_GetControlLabel(m, c), labelFont);
    // In labeled mode the label is part of the widget. With a 60 pixel label and 10 characters
    // that makes 60 + 5 + 80 + 8 = 153 pixels, against 88 without the label. The width counts 8
    // pixels a character whatever the font.
    long long wanted = st.labeledMode ? labelWidth + 5 + width * 8 + 8 : width * 8 + 8;
    // This runs for every name the function is called with, so it uses the fit without a warning;
    // the warning is given once, in the REP_WGTWIDTH branch.
    long long editWidth = SRTRC_FitRow(wanted);   // a wider field scrolls its text
    if (S_Is(name, "REP_EDITWIDTH")) {
        SRTRC_PutNumber(width);
    } else if (S_Is(name, "REP_JUSTWIDTH")) {
        SRTRC_PutNumber(MDL_GetControlJust(m, c) == 3 ? width * CW(ATK_GetDataFont(atk)) : 0);
    } else if (S_Is(name, "REP_JUSTIF")) {
        S_PutJustif(MDL_GetControlJust(m, c));
    } else if (S_Is(name, "REP_WGTWIDTH")) {
        long long w = SRTRC_FitRowWarned(SRTRC_Text(MDL_GetControlField(m, c)), wanted);
        MDL_SetPosX(m, c, SRTRC_Int(w));
        SRTRC_PutNumber(w);
    } else if (S_Is(name, "REP_LHPWIDTH")) {
        // PosX holds the label's width for the moment, and REP_WGTWIDTH later overwrites it with
        // the field's. The label's X must therefore be resolved between the two, because
        // SRTRC_PlaceLabel reads its width from there.
        MDL_SetPosX(m, c, SRTRC_Int(labelWidth + 5));
        SRTRC_PutNumber(labelWidth + 5);
    } else if (S_Is(name, "REP_LHPXCOORD")) {
        // The field's width goes along so that the row chosen has room for both; only the label's
        // own width is taken here, and the field takes its share when it is placed.
        SRTRC_PutNumber(SRTRC_PlaceLabel(m, c, editWidth));
    } else if (S_Is(name, "REP_LABELSEP")) {
        SRTRC_PutNumber(labelWidth + 4);
    } else if (S_Is(name, "REP_WGTHEIGHT")) {
        SRTRC_PutNumber(H(ATK_GetDataFont(atk)));
    } else if (S_Is(name, "REP_LABELFGCOLR")) {
        SRTRC_Put(key ? "KeyLabel" : "FieldLabel");
    } else if (S_Is(name, "REP_LABELBGCOLR")) {
        SRTRC_Put("LabelBg");
    } else if (S_Is(name, "REP_LABELFONT")) {
        SRTRC_Put(SRTRC_FontName(labelFont).c_str());
    } else {
        SRTRC_ReplaceControl(atk, m, name, v);
    }
}

void SRTRC_ReplaceCheck(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    int c = MDL_GetCurControl(m);
    motbkit::Font f = S_KeyOrDataFont(atk, m, c);
    if (S_Is(name, "REP_CHECKON")) {
        // Value 0 is the checked state and value 1 the unchecked one.
        SRTRC_Put(MDL_GetControlValueAt(m, c, 0));
    } else if (S_Is(name, "REP_CHECKOFF")) {
        SRTRC_Put(MDL_GetControlValueAt(m, c, 1));
    } else if (S_Is(name, "REP_WGTWIDTH")) {
        long long w = SRTRC_FitRowWarned(SRTRC_Text(MDL_GetControlField(m, c)), TW(MDL_GetControlLabel(m, c), f) + 25);
        MDL_SetPosX(m, c, SRTRC_Int(w));
        SRTRC_PutNumber(w);
    } else if (S_Is(name, "REP_WGTHEIGHT")) {
        SRTRC_PutNumber(H(f));
    } else {
        SRTRC_ReplaceControl(atk, m, name, v);
    }
}

void SRTRC_ReplaceRadioGroup(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    int c = MDL_GetCurControl(m);
    motbkit::Font f = S_KeyOrDataFont(atk, m, c);
    int buttons = MDL_GetControlLabelCount(m, c);
    if (S_Is(name, "REP_LABEL")) {
        const char* group = MDL_GetRadioName(m, c);
        if (group) {
            // The title-cased name goes back into the model, so a width measured afterwards fits
            // the text as written. A group without a name writes nothing.
            MDL_SetControlName(m, c, SRTRC_TitleCase(group).c_str());
            SRTRC_Put(MDL_GetRadioName(m, c));
        }
    } else if (S_Is(name, "REP_WGTHEIGHT")) {
        // One 20 pixel step per button and one for the frame's title: three buttons give 80, with
        // the buttons at 20, 40 and 60 as SRTRC_ReplaceRadioButton places them. The height is
        // stored for the grid, which keeps the rows below free for it.
        long long h = static_cast<long long>(buttons) * 20 + 20;
        MDL_SetPosY(m, c, SRTRC_Int(h));
        SRTRC_PutNumber(h);
    } else if (S_Is(name, "REP_WGTWIDTH")) {
        long long w = TW(MDL_GetRadioName(m, c), f) + 10;
        // A button starts at X 25 and is its label plus 25 wide, so it ends 50 pixels beyond the
        // label's width; the group must be at least that wide for its longest label.
        for (int i = 0; i < buttons; ++i) w = std::max(w, TW(MDL_GetControlLabelAt(m, c, i), f) + 50);
        w = SRTRC_FitRowWarned(SRTRC_Text(MDL_GetControlField(m, c)), w);
        MDL_SetPosX(m, c, SRTRC_Int(w));
        SRTRC_PutNumber(w);
    } else {
        SRTRC_ReplaceControl(atk, m, name, v);
    }
}

// Here v is the button's index within the group, counted from 0, and positions are relative to the
// group, not to the panel, so the buttons take no space on the grid.
void SRTRC_ReplaceRadioButton(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    SrtrcState& st = SRTRC_State();
    int c = MDL_GetCurControl(m);
    motbkit::Font f = S_KeyOrDataFont(atk, m, c);
    if (S_Is(name, "REP_RADIOVALUE")) {
        SRTRC_Put(MDL_GetControlValueAt(m, c, v));
    } else if (S_Is(name, "REP_LABEL")) {
        SRTRC_Put(S_TitleControlLabel(m, c, v));
    } else if (S_Is(name, "REP_INDEXCOUNT")) {
        // This counter is shared with the receive fields, so the order in which buttons and fields
        // are generated decides their numbers.
        SRTRC_PutNumber(st.receiveIndex++);
    } else if (S_Is(name, "REP_WGTWIDTH")) {
        SRTRC_PutNumber(TW(MDL_GetControlLabelAt(m, c, v), f) + 25);
    } else if (S_Is(name, "REP_XCOORD")) {
        SRTRC_PutNumber(25);
    } else if (S_Is(name, "REP_YCOORD")) {
        SRTRC_PutNumber(static_cast<long long>(v) * 20 + 20);
    } else {
        SRTRC_ReplaceControl(atk, m, name, v);
    }
}

namespace {

// A combo box is as many characters wide as its longest item (its labels after the first).
void S_WidenComboToItems(BuildModel* m, int c) {
    // Label 0 is the combo's own label and is left out. The width only grows, so running this
    // again changes nothing: a width of 8 with items of 5 and 12 bytes becomes 12 and stays so.
    for (int i = 1; i < MDL_GetControlLabelCount(m, c); ++i) {
        const char* label = MDL_GetControlLabelAt(m, c, i);
        int length = label ? static_cast<int>(std::strlen(label)) : 0;
        if (length > MDL_GetControlWidth(m, c)) MDL_SetControlWidth(m, c, length);
    }
}

// The closed box's width, as a row holds it.
long long S_ComboWidth(BuildModel* m, int c, motbkit::Font f) {
    // Must remain the same sum as in the REP_WGTWIDTH branch of SRTRC_ReplaceCombo, or the row
    // picked for the label would not match the box that follows it.
    return SRTRC_FitRow(TW(MDL_GetControlLabel(m, c), f) + static_cast<long long>(MDL_GetControlWidth(m, c)) * CW(f) + 8);
}

}  // namespace

void SRTRC_ReplaceCombo(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    int c = MDL_GetCurControl(m);
    motbkit::Font f = S_ControlFont(atk, m, c);
    motbkit::Font labelFont = S_LabelFont(atk, S_KeyControl(m, c));
    if (S_Is(name, "REP_LHPWIDTH")) {
        // A label object left of the box, placed on a row with room for the box too.
        long long w = TW(MDL_GetControlLabel(m, c), labelFont) + 5;
        MDL_SetPosX(m, c, SRTRC_Int(w));
        SRTRC_PutNumber(w);
    } else if (S_Is(name, "REP_LHPXCOORD")) {
        // The row must take the box as wide as its longest item will make it.
        S_WidenComboToItems(m, c);
        SRTRC_PutNumber(SRTRC_PlaceLabel(m, c, S_ComboWidth(m, c, f)));
    } else if (S_Is(name, "REP_LABELFONT")) {
        SRTRC_Put(SRTRC_FontName(labelFont).c_str());
    } else if (S_Is(name, "REP_FIELDHEIGHT")) {
        SRTRC_PutNumber(H(f));   // the closed box: one line of its font
    } else if (S_Is(name, "REP_WGTHEIGHT")) {
        // The height covers the opened list: four values in a font 15 pixels high need (15 + 10) *
        // 4 = 100. Stored in PosY, it makes the grid keep the rows under the box free.
        long long h = (H(f) + 10) * MDL_GetControlValueCount(m, c);
        MDL_SetPosY(m, c, SRTRC_Int(h));
        SRTRC_PutNumber(h);
    } else if (S_Is(name, "REP_WGTWIDTH")) {
        long long w = SRTRC_FitRowWarned(SRTRC_Text(MDL_GetControlField(m, c)),
                                         TW(MDL_GetControlLabel(m, c), f) + static_cast<long long>(MDL_GetControlWidth(m, c)) * CW(f) + 8);
        MDL_SetPosX(m, c, SRTRC_Int(w));
        SRTRC_PutNumber(w);
    } else {
        SRTRC_ReplaceControl(atk, m, name, v);
    }
}

// Item v has its value at v but its label at v + 1, since label 0 belongs to the combo box itself.
void SRTRC_ReplaceComboItem(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    int c = MDL_GetCurControl(m);
    if (S_Is(name, "REP_CURRCITEM")) {
        SRTRC_PutNumber(c);
        SRTRC_PutNumber(v);
        const char* label = MDL_GetControlLabelAt(m, c, v + 1);
        int length = label ? static_cast<int>(std::strlen(label)) : 0;
        // Widens the combo item by item, as S_WidenComboToItems does in one go, so a width asked
        // for after the items includes the longest.
        if (length > MDL_GetControlWidth(m, c)) MDL_SetControlWidth(m, c, length);
    } else if (S_Is(name, "REP_ITEMSEP")) {
        // Items written as one list: a comma before each item but the first.
        if (v > 0) SRTRC_Put(", ");
    } else if (S_Is(name, "REP_LABEL")) {
        const char* value = MDL_GetControlValueAt(m, c, v);
        // The value is title-cased and the label is not: value "open orders" with label "O" is
        // written as {Open Orders}O.
        if (value) MDL_SetControlValueAt(m, c, v, SRTRC_TitleCase(value).c_str());
        SRTRC_Put("{");
        SRTRC_Put(MDL_GetControlValueAt(m, c, v));
        SRTRC_Put("}");
        SRTRC_Put(MDL_GetControlLabelAt(m, c, v + 1));
    } else {
        SRTRC_ReplaceControl(atk, m, name, v);
    }
}

// Works on the current column and relies on labelX and widestLabel from SRTRC_RecvWinWidth. Names
// it does not know go to the column handler rather than to the control handlers, because no
// control is involved.
void SRTRC_ReplaceRecvField(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    SrtrcState& st = SRTRC_State();
    int col = MDL_GetCurColumn(m);
    bool key = MDL_GetColumnKey(m, col) == 1;
    motbkit::Font data = ATK_GetDataFont(atk);
    long long width = MDL_GetColumnWidth(m, col);
    long long e = width * CW(data);
    if (S_Is(name, "REP_FONT")) {
        SRTRC_Put(SRTRC_FontName(data).c_str());
    } else if (S_Is(name, "REP_FGCOLR")) {
        SRTRC_Put(key ? "KeyData" : "ResultData");
    } else if (S_Is(name, "REP_BGCOLR")) {
        SRTRC_Put("DataBg");
    } else if (S_Is(name, "REP_LABELFGCOLR")) {
        SRTRC_Put(key ? "KeyLabel" : "FieldLabel");
    } else if (S_Is(name, "REP_LABELBGCOLR")) {
        SRTRC_Put("LabelBg");
    } else if (S_Is(name, "REP_LABELFONT")) {
        SRTRC_Put(SRTRC_FontName(S_LabelFont(atk, key)).c_str());
    } else if (S_Is(name, "REP_EDITWIDTH")) {
        SRTRC_PutNumber(width);
    } else if (S_Is(name, "REP_JUSTWIDTH")) {
        SRTRC_PutNumber(MDL_GetColumnJust(m, col) == 3 ? e : 0);
    } else if (S_Is(name, "REP_JUSTIF")) {
        S_PutJustif(MDL_GetColumnJust(m, col));
    } else if (S_Is(name, "REP_LABEL")) {
        const char* label = MDL_GetColumnLabel(m, col);
        if (label) MDL_SetColumnLabelAt(m, col, 0, SRTRC_TitleCase(label).c_str());
        SRTRC_Put(MDL_GetColumnLabel(m, col));
    } else if (S_Is(name, "REP_WGTWIDTH")) {
        SRTRC_PutNumber(st.labeledMode ? e + st.widestLabel + 8 : e + 8);
    } else if (S_Is(name, "REP_WGTXPOS")) {
        // In labeled mode the widget starts at the label; otherwise it starts where the widest
        // label ends, so the fields line up. With labels of 90 and edits of 88 pixels the window
        // is 260 wide and labelX is 41, so a field stands at 41 or at 131.
        SRTRC_PutNumber(st.labeledMode ? st.labelX : static_cast<long long>(st.labelX) + st.widestLabel);
    } else if (S_Is(name, "REP_LABELSEP")) {
        SRTRC_PutNumber(st.widestLabel);
    } else if (S_Is(name, "REP_WGTHEIGHT")) {
        SRTRC_PutNumber(H(data));
    } else if (S_Is(name, "REP_WGTYPOS")) {
        SRTRC_PutNumber(st.recvY);
        // Writing the position moves on to the next row, so this name may be resolved once per
        // field. REP_YCOORD only reads recvY and has to come before it to give the same row.
        st.recvY = SRTRC_Int(st.recvY + H(data));
    } else if (S_Is(name, "REP_XCOORD")) {
        SRTRC_PutNumber(st.labelX);
    } else if (S_Is(name, "REP_YCOORD")) {
        SRTRC_PutNumber(st.recvY);
    } else if (S_Is(name, "REP_INDEXCOUNT")) {
        SRTRC_PutNumber(st.receiveIndex++);
    } else {
        SRTRC_ReplaceColumnLook(atk, m, name, v);
    }
}

void SRTRC_ReplaceRecvButton(AtkRecord* atk, BuildModel* m, const char* name, int v) {
    SrtrcState& st = SRTRC_State();
    if (S_Is(name, "REP_WGTWIDTH")) {
        SRTRC_PutNumber(70);
    } else if (S_Is(name, "REP_WGTHEIGHT")) {
        SRTRC_PutNumber(25);
    } else if (S_Is(name, "REP_WGTXPOS")) {
        // Buttons are 70 wide and 80 apart. Three of them span the 230 pixels that
        // SRTRC_RecvWinWidth centres: in a window 260 wide the base is 15 and they stand at 15, 95
        // and 175. The count goes up with each request, so X is asked for once per button.
        SRTRC_PutNumber(static_cast<long long>(st.buttonCount) * 80 + st.buttonBaseX);
        ++st.buttonCount;
    } else if (S_Is(name, "REP_WGTYPOS")) {
        // A button 25 high placed here ends 10 pixels above the window's lower edge; recvHeight
        // must already have been worked out by SRTRC_RecvWinHeight.
        SRTRC_PutNumber(static_cast<long long>(st.recvHeight) - 35);
    } else {
        SRTRC_ReplaceControl(atk, m, name, v);
    }
}
