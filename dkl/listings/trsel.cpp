// The transaction selection window: one category button a transaction category, the chosen
// category's field panel shown and the others hidden; OK gathers the shown panel's fields into
// name/value items and opens the Transaction Listing with them. The values of each category are
// saved to and loaded from the preference file ("<application>_TSEL" names each category's
// section).
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/datawin/oicom.h"
#include "wkres/widgets/widgets.h"
#include "dkl/listings/listing.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "platform/os/utf8.h"

namespace listing {
namespace {

// Runs a modal window whose record in g_tranSelRecs, keyed by window, is what the button handlers
// work on. TRSEL_OpenTranSelWin registers the record, S_InstallTranSel then keeps the combo texts
// and attaches the handlers, and only after that does the modal run start. A category button shows
// its panel and loads its values. OK sends S_GatherTranSel over the shown panel and hands the
// items to the listing, whose pointer ends the modal run and becomes the return value. Saving,
// loading and clearing share one recursive walk, S_WalkTranSel, told apart by event number.
constexpr int kMaxSavedTrans = 253;

struct TranSelRec {
    // Stays null when no text field lies directly in the window. The gathering and the walk both
    // skip this object, so a message is not taken for a field's value.
    void* statusArea = nullptr;
    std::string app;
    std::string category;   // given by the caller, else the category button that is on
    bool fixed = false;     // the caller gave the category
    // Set when a search stops at the seek limit and passed to the next opening of the listing;
    // while empty, a null key is passed instead.
    std::string savedKey;
    // The file of the last successful load or save, PrefFile() at the opening. It is also the
    // starting choice in the file dialogs.
    std::string prefPath;
    // Owned by the record: null until S_AddItem adds the first item, and null again after
    // S_FreeItems.
    DynArray* items = nullptr;   // the shown panel's gathered items
};

std::map<void*, std::unique_ptr<TranSelRec>> g_tranSelRecs;

bool S_TranSelIsA(void* obj, CLASS_Rec* cls) { return obj && cls && CLASS_IsSubclass(RES_GetClass(obj), cls); }
bool S_Prefix(const char* name, const char* prefix) { return strncasecmp(name, prefix, std::strlen(prefix)) == 0; }

void S_TranSelStatus(TranSelRec* rec, const char* text) {
    if (rec->statusArea) TED_SetText(rec->statusArea, text);
}

// Panel kinds: 1 category buttons (the window's first object), 5 complex field, 6 group,
// 2 a category's field panel (directly in the window), 3 a radio group.
int S_PanelKind(void* window, void* panel) {
    // The order of the tests matters: the first object is the button panel whatever its name, and
    // the name prefixes win over the position in the window. Kind 3 is simply what remains, a
    // nested panel without a known prefix.
    if (RES_GetChild(window, 0) == panel) return 1;
    const char* name = RES_GetName(panel);
    if (S_Prefix(name, "CPLXPANEL_")) return 5;
    if (S_Prefix(name, "GRPPANEL_")) return 6;
    // Kind 4 holds the NAME and CODE buttons that switch a combo box's display; it is a display
    // choice and gives no item to the search.
    if (S_Prefix(name, "SWCBPANEL_")) return 4;
    if (RES_GetParent(panel) == window) return 2;
    return 3;
}

void S_FreeItems(TranSelRec* rec) {
    for (int i = 0; i < ARR_Count(rec->items); ++i) {
        auto* item = static_cast<TranSelItem*>(ARR_Get(rec->items, i));
        // The value comes from strdup and the item from new in S_AddItem, so each needs its own
        // way of freeing.
        std::free(item->value);
        delete item;
    }
    ARR_Dispose(rec->items);
    rec->items = nullptr;
}

void S_AddItem(TranSelRec* rec, const std::string& name, const std::string& value, void* icon) {
    auto* item = new TranSelItem{};
    os::Utf8CopyTo(item->name, sizeof item->name, name);
    item->value = strdup(value.c_str());
    // With a select icon, the icon alone decides: on leaves the item out, off includes it even
    // when blank. Without one, a value counts only if it has a non-blank character, so "  " gives
    // 0 and " A" gives 1.
    item->include = icon ? (BUT_IsOn(icon) ? 0 : 1) : (value.find_first_not_of(' ') != std::string::npos ? 1 : 0);
    if (!rec->items) rec->items = ARR_New();
    ARR_Insert(rec->items, ARR_Count(rec->items));
    ARR_Set(rec->items, ARR_Count(rec->items) - 1, item);
}

void* S_SelectIcon(void* obj) {
    // A field named "ACCT" has its icon under "ACCT_S" in the same parent. An object of that name
    // that is not an icon button counts as no icon.
    std::string name = std::string(RES_GetName(obj)) + "_S";
    void* icon = NamedObject(RES_GetParent(obj), name.c_str());
    return S_TranSelIsA(icon, IBUT_Class()) ? icon : nullptr;
}

// The on-value of a combo box's selected item ("" when the item has none).
std::string S_SelectedOnValue(void* box) {
    // CCBOX_GetItemOnValue takes only the box, so the selected item must first be made the current
    // one. Callers check CBOX_HasSel before coming here.
    CBOX_GoToIndex(box, CBOX_GetSelIndex(box));
    const VStr* value = CCBOX_GetItemOnValue(box);
    return value ? VSTR_GetStr(value) : "";
}

// A combo box's item texts as loaded (its names) and its items' on-values (its codes, "All"
// for a blank one), kept from the opening so the box can switch between them.
struct ComboLists {
    std::vector<std::string> names, codes;
};
std::map<void*, ComboLists> g_combos;

// Must run before the first switch to codes, since the texts in the box at this moment are what is
// kept as names. Both lists follow the item order, so one index fits names, codes and box.
void S_KeepComboLists(void* box) {
    ComboLists lists;
    for (int i = 0; i < CBOX_GetCount(box); ++i) {
        CBOX_GoToIndex(box, i);
        lists.names.emplace_back(CBOX_GetCurText(box));
        const VStr* code = CCBOX_GetItemOnValue(box);
        std::string text = code ? VSTR_GetStr(code) : "";
        lists.codes.push_back(text.find_first_not_of(' ') == std::string::npos ? "All" : text);
    }
    g_combos[box] = std::move(lists);
}

// The combo box a "SWCBPANEL_" panel switches: named by the rest of its name, beside the panel.
void* S_SwitchedCombo(void* panel) {
    // For "SWCBPANEL_BRANCH" the name looked up is "BRANCH", in the panel's own parent.
    void* box = NamedObject(RES_GetParent(panel), RES_GetName(panel) + std::strlen("SWCBPANEL_"));
    return S_TranSelIsA(box, CBOX_Class()) ? box : nullptr;
}

// "NAME" or "CODE" of a "SWCBPANEL_" panel: its combo box shows its names or its codes.
void S_ShowNamesOrCodes(void* radio) {
    void* box = S_SwitchedCombo(RES_GetParent(radio));
    // Covers a null box too: only real boxes are put into the map, so a panel without its combo
    // box changes nothing.
    auto it = g_combos.find(box);
    if (it == g_combos.end()) return;
    bool codes = STR_CompareNoCase(RES_GetName(radio), "CODE") == 0;
    if (!codes && STR_CompareNoCase(RES_GetName(radio), "NAME") != 0) return;
    const std::vector<std::string>& texts = codes ? it->second.codes : it->second.names;
    for (int i = 0; i < CBOX_GetCount(box) && i < static_cast<int>(texts.size()); ++i) {
        CBOX_GoToIndex(box, i);
        CBOX_SetCurText(box, texts[static_cast<size_t>(i)].c_str());
    }
    // Rewriting the items leaves the last one current and does not set the box's own text, so the
    // selected item is made current again and its new text copied into the box.
    if (CBOX_HasSel(box)) {
        CBOX_GoToIndex(box, CBOX_GetSelIndex(box));
        CBOX_SetText(box, CBOX_GetCurText(box));
    }
}

// Gathers the fields of a panel: complex panels join their fields into one value, group panels
// count as their surrounding panel, radio groups give the name of the button that is on.
void S_GatherTranSel(void* window, TranSelRec* rec, void* panel, std::string* complex) {
    for (int i = 0; i < RES_GetChildCount(panel); ++i) {
        void* obj = RES_GetChild(panel, i);
        if (obj == rec->statusArea) continue;
        if (S_TranSelIsA(obj, TED_Class())) {
            std::string text = TED_GetText(obj);
            if (complex) {
                int width = TED_GetMaxLen(obj);
                // Fields in a joined value keep a fixed width so that later parts stay in their
                // positions: "AB" in a field of width 5 adds "AB" and three blanks. Without a
                // width the text goes in as it is, or as one blank if empty.
                if (width > 0) text = os::Utf8PadRight(os::Utf8Cut(text, static_cast<size_t>(width)), static_cast<size_t>(width));
                *complex += text.empty() ? " " : text;
            } else {
                S_AddItem(rec, RES_GetName(obj), text, S_SelectIcon(obj));
            }
        } else if (S_TranSelIsA(obj, CBUT_Class())) {
            // A check button without bound values adds nothing to a joined value and gives an
            // empty one of its own (left out of the request unless its select icon says otherwise).
            const char* bound = S_TranSelIsA(obj, CCBUT_Class()) ? (BUT_IsOn(obj) ? CCBUT_GetOnValue(obj) : CCBUT_GetOffValue(obj)) : nullptr;
            std::string value = bound ? bound : "";
            if (complex) *complex += value;
            else S_AddItem(rec, RES_GetName(obj), value, S_SelectIcon(obj));
        } else if (S_TranSelIsA(obj, CBOX_Class())) {
            // A combo box without a selection gives no item at all, and adds nothing to a joined
            // value.
            if (!CBOX_HasSel(obj)) continue;
            std::string value = S_SelectedOnValue(obj);
            if (complex) *complex += value;
            else S_AddItem(rec, RES_GetName(obj), value, S_SelectIcon(obj));
        } else if (S_TranSelIsA(obj, PANEL_Class())) {
            int kind = S_PanelKind(window, obj);
            if (kind == 5) {
                std::string value;
                // A complex panel starts a fresh string, and its fields append to it in child
                // order. The item gets the name after the prefix, and its value is cut to 40.
                S_GatherTranSel(window, rec, obj, &value);
                S_AddItem(rec, RES_GetName(obj) + std::strlen("CPLXPANEL_"), os::Utf8Cut(value, 40), S_SelectIcon(obj));
            } else if (kind == 6) {
                // Passing the same string on makes a group inside a complex panel add to that
                // panel's value, while a group elsewhere gives separate items.
                S_GatherTranSel(window, rec, obj, complex);
            } else if (kind == 3) {
                for (int b = 0; b < RES_GetChildCount(obj); ++b) {
                    void* button = RES_GetChild(obj, b);
                    // The item carries the panel's name and the button's name as value: button
                    // "BUY" on in panel "SIDE" gives SIDE = BUY. It is an item of its own even
                    // inside a complex panel.
                    if (S_TranSelIsA(button, RBUT_Class()) && BUT_IsOn(button)) S_AddItem(rec, RES_GetName(obj), RES_GetName(button), S_SelectIcon(obj));
                }
            }
        }
    }
}

void* S_ShownPanel(void* window) {
    // Starts at 1 because child 0 is the category button panel, which is visible too and would
    // otherwise be returned first.
    for (int i = 1; i < RES_GetChildCount(window); ++i) {
        void* obj = RES_GetChild(window, i);
        if (S_TranSelIsA(obj, PANEL_Class()) && !VOBJ_IsHidden(obj)) return obj;
    }
    return nullptr;
}

// A category's field panel: the panel placed directly in the window under the category's name
// (the category's button, in the first panel, has the same name).
void* S_CategoryPanel(void* window, const std::string& category) {
    for (int i = 1; i < RES_GetChildCount(window); ++i) {
        void* obj = RES_GetChild(window, i);
        if (S_TranSelIsA(obj, PANEL_Class()) && STR_CompareNoCase(RES_GetName(obj), category.c_str()) == 0) return obj;
    }
    return nullptr;
}

// Shows the panel of the category named and hides the other categories' panels.
void S_ShowCategory(void* window, const std::string& category) {
    void* buttons = RES_GetChild(window, 0);
    // Driven by the buttons, so a panel in the window that has no button of its name is left as it
    // is.
    for (int i = 0; buttons && i < RES_GetChildCount(buttons); ++i) {
        const char* name = RES_GetName(RES_GetChild(buttons, i));
        void* panel = S_CategoryPanel(window, name);
        if (!panel) continue;
        if (STR_CompareNoCase(name, category.c_str()) == 0) VOBJ_Show(panel);
        else VOBJ_Hide(panel);
    }
}

std::string S_FirstSection(const TranSelRec* rec) { return rec->app + "_TSEL"; }
// With app "ORD" and category "FX" the first section is "ORD_TSEL" and this one "ORD_TSEL_FX".
std::string S_CategorySection(const TranSelRec* rec) { return S_FirstSection(rec) + "_" + rec->category; }

// A combo box saves "All" or its selected item's on-value, loads by the on-value (case counts;
// "All" keeps the selection) and clears to its first item.
void S_WalkCombo(void* box, int event, Entries* saved, const std::string* loaded) {
    if (event == 10043 && CBOX_HasSel(box)) {
        CBOX_GoToIndex(box, CBOX_GetSelIndex(box));
        std::string value = S_SelectedOnValue(box);
        // An item counts as "All" by its text or by a blank on-value, so the result is the same
        // whether the box shows names or codes.
        bool all = STR_CompareNoCase(CBOX_GetCurText(box), "All") == 0 || value.find_first_not_of(' ') == std::string::npos;
        saved->emplace_back(RES_GetName(box), all ? "All" : value);
    } else if (event == 10044 && loaded && STR_CompareNoCase(loaded->c_str(), "All") != 0) {
        if (CBOX_HasSel(box)) CBOX_Unselect(box);
        for (int i = 0; i < CBOX_GetCount(box); ++i) {
            CBOX_GoToIndex(box, i);
            const VStr* code = CCBOX_GetItemOnValue(box);
            if (code && *loaded == VSTR_GetStr(code)) {
                CBOX_SelectCur(box);
                CBOX_SetText(box, CBOX_GetCurText(box));
                break;
            }
        }
        // Runs S_TranCBoxNfy with the change event, which pops the select icon out so that the
        // loaded value takes part in the search.
        RES_Notify(box, 172);
    } else if (event == 10004 && CBOX_GetCount(box) > 0) {
        if (CBOX_HasSel(box)) CBOX_Unselect(box);
        CBOX_GoToIndex(box, 0);
        CBOX_SelectCur(box);
        CBOX_SetText(box, CBOX_GetCurText(box));
        if (void* icon = S_SelectIcon(box)) BUT_SetChecked(icon, 0);
    }
}

// Event 10004 clears, 10043 appends to saved and 10044 sets the fields from loaded. The list an
// event does not use is passed as null.
void S_WalkTranSel(void* parent, TranSelRec* rec, int event, Entries* saved, const Entries* loaded) {
    for (int i = 0; i < RES_GetChildCount(parent); ++i) {
        void* obj = RES_GetChild(parent, i);
        if (obj == rec->statusArea) continue;
        const char* name = RES_GetName(obj);
        // Reads through loaded, so it may be called only for event 10044; the other events pass
        // null there.
        auto stored = [&]() -> const std::string* {
            for (const auto& [n, v] : *loaded)
                if (n == name) return &v;
            return nullptr;
        };
        // A name missing from the section reads as empty, so loading blanks such a text field and
        // sets such a check button off. Combo boxes and radio groups test stored() itself and stay
        // as they are.
        auto value = [&]() -> std::string { return stored() ? *stored() : ""; };
        if (S_TranSelIsA(obj, TED_Class())) {
            if (event == 10004) TED_SetText(obj, "");
            if (event == 10043) {
                std::string text = TED_GetText(obj);
                // The limit counts bytes: 253 are kept whole, while a longer text is shortened at
                // a character boundary. The save still goes on, with a message in the status area.
                if (text.size() > kMaxSavedTrans) {
                    text.resize(os::Utf8Boundary(text, kMaxSavedTrans));
                    S_TranSelStatus(rec, "Value is too long to save - truncated while saving");
                }
                saved->emplace_back(name, text);
            }
            if (event == 10044) {
                TED_SetText(obj, value().c_str());
                // An icon left on would keep the loaded value out of the search, so a non-empty
                // value pops it out.
                if (void* icon = S_SelectIcon(obj); icon && !value().empty()) BUT_SetChecked(icon, 0);
            }
        } else if (S_TranSelIsA(obj, CBUT_Class())) {
            // Saves the state as "A" for on or "Z" for off, not the button's bound values; on
            // loading, whatever is not "A" in either case means off.
            if (event == 10043) saved->emplace_back(name, BUT_IsOn(obj) ? "A" : "Z");
            if (event == 10044) BUT_SetChecked(obj, STR_CompareNoCase(value().c_str(), "A") == 0);
        } else if (S_TranSelIsA(obj, CBOX_Class())) {
            S_WalkCombo(obj, event, saved, event == 10044 ? stored() : nullptr);
        } else if (S_TranSelIsA(obj, PANEL_Class()) && S_PanelKind(VOBJ_GetWindow(obj), obj) != 1) {
            int kind = S_PanelKind(VOBJ_GetWindow(obj), obj);
            bool radios = kind == 3 || kind == 4;
            // Clearing resets values only; whether the combo box shows names or codes is left
            // alone.
            if (kind == 4 && event == 10004) continue;
            if (radios && event == 10043) {
                for (int b = 0; b < RES_GetChildCount(obj); ++b)
                    if (S_TranSelIsA(RES_GetChild(obj, b), RBUT_Class()) && BUT_IsOn(RES_GetChild(obj, b)))
                        saved->emplace_back(name, RES_GetName(RES_GetChild(obj, b)));
            } else if (radios && event == 10044) {
                for (int b = 0; b < RES_GetChildCount(obj); ++b)
                    if (stored() && STR_CompareNoCase(RES_GetName(RES_GetChild(obj, b)), value().c_str()) == 0) {
                        BUT_SetOn(RES_GetChild(obj, b));
                        // Setting the button on is followed by an explicit switch, so the texts in
                        // the combo box match the button just restored.
                        if (kind == 4) S_ShowNamesOrCodes(RES_GetChild(obj, b));
                    }
            } else if (radios && event == 10004) {
                // The first button of a group is its cleared state.
                if (RES_GetChildCount(obj) > 0) BUT_SetOn(RES_GetChild(obj, 0));
            } else {
                S_WalkTranSel(obj, rec, event, saved, loaded);
            }
        }
    }
}

void S_LoadCategory(void* window, TranSelRec* rec, const std::string& path) {
    Entries entries;
    if (rec->category.empty() || !ReadPrefSection(path, S_CategorySection(rec), entries)) {
        S_TranSelStatus(rec, "Unable to Load Transaction Selections");
        return;
    }
    // Remembered only after the section has been read, so a failed load leaves the previous file
    // as the current one.
    rec->prefPath = path;
    void* panel = S_CategoryPanel(window, rec->category);
    if (panel) S_WalkTranSel(panel, rec, 10044, nullptr, &entries);
}

void S_SaveCategory(void* window, TranSelRec* rec) {
    S_TranSelStatus(rec, "");
    char* path = DPREF_SelectPrefFile(rec->prefPath.c_str(), "Select File to Save to", 0);
    // No path means no file was chosen, and the save ends without a message.
    if (!path) return;
    std::string chosen = path;
    STR_Dispose(path);
    if (rec->category.empty()) {
        S_TranSelStatus(rec, "Unable to Save Transaction Selections");
        return;
    }
    Entries first, values;
    // The first section is read back so that the entries of other categories are written again
    // with it. For "FX" in "ORD" it gains or updates TRAN_CAT_FX = ORD_TSEL_FX. The result of the
    // read is not needed, as the entry is added when it is not found.
    ReadPrefSection(chosen, S_FirstSection(rec), first);
    std::string key = "TRAN_CAT_" + rec->category;
    bool found = false;
    for (auto& [n, v] : first)
        if (n == key) v = S_CategorySection(rec), found = true;
    if (!found) first.emplace_back(key, S_CategorySection(rec));
    void* panel = S_CategoryPanel(window, rec->category);
    if (panel) S_WalkTranSel(panel, rec, 10043, &values, nullptr);
    if (!WritePrefSections(chosen, {{S_FirstSection(rec), first}, {S_CategorySection(rec), values}})) {
        S_TranSelStatus(rec, "Unable to Save Transaction Selections");
        return;
    }
    rec->prefPath = chosen;
    void* main = WMGR_GetMainWin();
    // The old name is fetched before it is replaced and freed only after the new one is set.
    char* before = CWIN_GetDocPrefFileName(main);
    CWIN_SetDocPrefFileName(main, strdup(chosen.c_str()));
    std::free(before);
}

// Opens the listing with the gathered items; 1 with entries, 2 stopped at the seek limit, 0 none.
int S_OpenTranListing(void* window, TranSelRec* rec, int useSeekLimit, void** listing) {
    void* panel = S_ShownPanel(window);
    S_FreeItems(rec);
    if (panel) S_GatherTranSel(window, rec, panel, nullptr);
    const char* key = rec->savedKey.empty() ? nullptr : rec->savedKey.c_str();
    *listing = panel ? TLIST_OpenTransactionListWin(RES_GetName(panel), rec->app.c_str(), WMGR_GetMainWin(), rec->items, key,
                                                    useSeekLimit)
                     : nullptr;
    if (!*listing) {
        S_FreeItems(rec);
        ShowHighlighted("Trans Selection/Listing window could not be loaded");
        return -1;
    }
    STIHANDLE h = StiGetStiHandle(TLIST_GetStiView(*listing));
    if (StiGetNumRecs(h) > 0) return 1;
    bool limit = (StiGetReturnFlags(h) & 4) != 0;
    // The flags and the key are read before WIN_Close, since the handle belongs to the listing's
    // view; the assignment makes the record's own copy of the key.
    if (limit) rec->savedKey = StiGetSaveTranKey(h) ? StiGetSaveTranKey(h) : "";
    else S_TranSelStatus(rec, "No Entries Match Selection");
    WIN_Close(*listing);
    *listing = nullptr;
    S_FreeItems(rec);
    return limit ? 2 : 0;
}

void S_SearchTransactions(void* window, TranSelRec* rec) {
    void* listing = nullptr;
    int found = S_OpenTranListing(window, rec, 1, &listing);
    // Each round gathers the fields again and passes the key saved at the last stop. Cancel
    // returns with the selection window still open.
    while (found == 2) {
        const char* text = CWIN_StrLoadNthStr(window, nullptr, "msgs", "Warnings", 11);
        int answer = OICOM_CustomAlertWin(1, 0, 2, 1, 3, "&Continue Search", "Search &All", "Cancel",
                                          text && *text ? text : "The search stopped at the seek limit.");
        if (answer == 3) return;
        found = S_OpenTranListing(window, rec, answer == 2 ? 1 : 0, &listing);
        if (found == 2) S_TranSelStatus(rec, "No Entries Match Selection");
    }
    // With a listing, its pointer becomes the result of WIN_RunModal; a failed opening ends the
    // run with 0. When nothing matched, neither line applies and the window stays open for another
    // try.
    if (found == 1) WIN_EndModal(window, reinterpret_cast<intptr_t>(listing));
    if (found < 0) WIN_EndModal(window, 0);
}

int S_TranButtonNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    // Other events get only the default handling, which has already run at this point.
    if (event != 150) return result;
    void* window = VOBJ_GetWindow(button);
    auto it = g_tranSelRecs.find(window);
    if (it == g_tranSelRecs.end()) return result;
    TranSelRec* rec = it->second.get();
    const char* name = RES_GetName(button);
    void* parent = RES_GetParent(button);
    if (parent == RES_GetChild(window, 0)) {
        S_ShowCategory(window, name);
        // Pressing the button of the current category again only shows its panel. Loading then
        // would overwrite what the user has typed.
        if (STR_CompareNoCase(rec->category.c_str(), name) != 0) {
            rec->category = name;
            S_LoadCategory(window, rec, rec->prefPath.empty() ? PrefFile() : rec->prefPath);
        }
    } else if (S_TranSelIsA(parent, PANEL_Class()) && S_PanelKind(window, parent) == 4) {
        S_ShowNamesOrCodes(button);
    } else if (STR_CompareNoCase(name, "OK") == 0) {
        S_SearchTransactions(window, rec);
    } else if (STR_CompareNoCase(name, "CANCEL") == 0) {
        WIN_EndModal(window, 0);
    } else if (STR_CompareNoCase(name, "Load") == 0) {
        char* path = DPREF_SelectPrefFile(rec->prefPath.c_str(), "Select File to Load from", 1);
        if (path) {
            S_TranSelStatus(rec, "");
            S_LoadCategory(window, rec, path);
            STR_Dispose(path);
        }
    } else if (STR_CompareNoCase(name, "Save") == 0) {
        S_SaveCategory(window, rec);
    } else if (STR_CompareNoCase(name, "Clear") == 0) {
        // Starts at the window, so the hidden categories' panels are cleared as well; saving and
        // loading start at one category's panel.
        S_WalkTranSel(window, rec, 10004, nullptr, nullptr);
    }
    return result;
}

// A select icon pressed in clears its field, which the search then leaves out.
int S_SelectIconNfy(void* icon, int event) {
    int result = IBUT_DefNfy(icon, event);
    if (event != 150) return result;
    std::string name = RES_GetName(icon);
    // Cutting two characters relies on S_InstallTranSel, which gives this handler only to names
    // longer than two that end in "_S": "ACCT_S" leads back to "ACCT".
    void* field = NamedObject(RES_GetParent(icon), name.substr(0, name.size() - 2).c_str());
    if (field && S_TranSelIsA(field, TED_Class()) && BUT_IsOn(icon)) TED_SetText(field, "");
    return result;
}

// Combo boxes here hold selection values, not host fields: a change of selection only pops the
// select icon out.
int S_TranCBoxNfy(void* box, int event) {
    // Answered here without reaching CBOX_DefNfy.
    if (event == 10000 || event == 10001) return 1;
    int result = CBOX_DefNfy(box, event);
    if (event == 172)
        if (void* icon = S_SelectIcon(box)) BUT_SetChecked(icon, 0);
    return result;
}

void S_InstallTranSel(void* parent) {
    for (int i = 0; i < RES_GetChildCount(parent); ++i) {
        void* obj = RES_GetChild(parent, i);
        const char* name = RES_GetName(obj);
        size_t n = std::strlen(name);
        // Tested before the general button case, so a select icon gets its own handler; an icon
        // button without the "_S" ending falls through to the next tests.
        if (S_TranSelIsA(obj, IBUT_Class()) && n > 2 && std::strcmp(name + n - 2, "_S") == 0) RES_SetNfy(obj, S_SelectIconNfy);
        else if (S_TranSelIsA(obj, BUT_ClassB()) && !S_TranSelIsA(obj, CBUT_Class())) RES_SetNfy(obj, S_TranButtonNfy);
        else if (S_TranSelIsA(obj, CBOX_Class())) S_KeepComboLists(obj), RES_SetNfy(obj, S_TranCBoxNfy);
        else if (S_TranSelIsA(obj, PANEL_Class()) && S_Prefix(name, "SWCBPANEL_") && RES_GetChildCount(obj) > 0) BUT_SetOn(RES_GetChild(obj, 0));
        S_InstallTranSel(obj);
    }
}

}  // namespace
}  // namespace listing

void* TRSEL_OpenTranSelWin(const char* appName, const char* category) {
    using namespace listing;
    void* main = WMGR_GetMainWin();
    EnsureModule("TranSel");
    const char* win = CWIN_AppIsFrontEndSecurity(main, appName) ? "TranSel_Fend" : "TranSel_NoFend";
    void* window = CWIN_WinLoad(main, nullptr, "TranSel", win);
    if (!window) return nullptr;
    auto owned = std::make_unique<TranSelRec>();
    TranSelRec* rec = owned.get();
    rec->app = appName ? appName : "";
    if (category && *category) rec->category = category, rec->fixed = true;
    // Registered before the handlers are installed, because S_TranButtonNfy does nothing for a
    // window without a record.
    g_tranSelRecs[window] = std::move(owned);
    for (int i = 0; i < RES_GetChildCount(window); ++i)
        if (S_TranSelIsA(RES_GetChild(window, i), TED_Class())) rec->statusArea = RES_GetChild(window, i);
    S_InstallTranSel(window);
    WIN_SetModalStyle(window, 1);
    WIN_Init(window);
    rec->prefPath = PrefFile();
    void* buttons = RES_GetChild(window, 0);
    // A category given by the caller wins and the other buttons are disabled; otherwise the first
    // button's category is opened.
    std::string initial = rec->fixed ? rec->category : std::string();
    for (int i = 0; buttons && i < RES_GetChildCount(buttons); ++i) {
        void* b = RES_GetChild(buttons, i);
        if (rec->fixed && STR_CompareNoCase(RES_GetName(b), rec->category.c_str()) != 0) VOBJ_Disable(b);
        if (initial.empty() && i == 0) initial = RES_GetName(b);
    }
    if (!initial.empty()) {
        rec->category = initial;
        if (void* b = NamedObject(buttons, initial.c_str())) BUT_SetOn(b);
        S_ShowCategory(window, initial);
        S_TranSelStatus(rec, "");
        S_LoadCategory(window, rec, rec->prefPath);
    }
    intptr_t result = WIN_RunModal(window);
    S_FreeItems(rec);
    // Done while the window still exists, since VOBJ_GetWindow needs live boxes. Entries left
    // behind would hold pointers to objects that are gone.
    for (auto it = g_combos.begin(); it != g_combos.end();)
        it = VOBJ_GetWindow(it->first) == window ? g_combos.erase(it) : std::next(it);
    g_tranSelRecs.erase(window);
    WIN_Close(window);
    return reinterpret_cast<void*>(result);
}
