// The pages of the application window (home key field), the table window (default action and
// type, on top of the application window page) and the document panel (component name).
#include "panelforge/panelforge.h"

#include <cstring>
#include <string>

#include "wkres/widgets/widgets.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"

namespace {

REDIT_PageReg g_cwinReg, g_twinReg, g_dpanlReg;

// The application window page's record, in the page's private block.
struct CWinPrivate {
    char saved[256];   // the home key field name as last accepted
};

// The home key check: blanks clear the name; a name that no object of the edited window has is
// refused with an alert and the text goes back to the saved name; otherwise it is remembered.
// The window itself gets the name on the page's store.
int S_HomeOkNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* page = REDIT_GetCurPage();
    auto* p = static_cast<CWinPrivate*>(REDIT_GetPrivate(page));
    std::string text = pf::Text(page, "HomeField");
    if (OECOM_IsStrSpaces(text.c_str())) {
        pf::SetText(page, "HomeField", "");
        p->saved[0] = '\0';
    } else if (!PANEL_FindObject(REDIT_GetResource(page), text.c_str())) {
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("The specified Home Key Field does not exist.");
        ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        pf::SetText(page, "HomeField", p->saved);
    } else {
        std::snprintf(p->saved, sizeof p->saved, "%s", text.c_str());
    }
    return 1;
}

// The application window part of a page (also the table window page's base part).
void S_CWinEvent(void* page, int event) {
    void* window = REDIT_GetResource(page);
    auto* p = static_cast<CWinPrivate*>(REDIT_GetPrivate(page));
    if (!window || !p) return;
    if (event == 0)
        if (void* b = pf::Widget(page, "HomeOK")) RES_SetNfy(b, &S_HomeOkNfy);
    const char* stored = CWIN_GetHomeFieldName(window);
    if (event == REDIT_EV_LOAD) {
        std::snprintf(p->saved, sizeof p->saved, "%s", stored && *stored ? stored : "");
        pf::SetText(page, "HomeField", p->saved);
    }
    if (event == REDIT_EV_STORE) CWIN_SetHomeFieldName(window, p->saved);
    if (event == REDIT_EV_COMPARE && std::string(p->saved) != (stored ? stored : "")) pf::Modified(page);
}

int S_CWinPage(void* page, int event) {
    if (event == 0) {
        int result = pf::Base(CWIN_Class(), page, event);
        S_CWinEvent(page, event);
        return result;
    }
    S_CWinEvent(page, event);
    return pf::Base(CWIN_Class(), page, event);
}

// ---- Table window ------------------------------------------------------------------------------

// The table window page keeps its own record after the application window's.
struct TWinPrivate {
    CWinPrivate cwin;
    int16_t savedAction;   // 1001 until a stored value replaces it
};

// A code the page's choice does not name (a window made elsewhere may hold any table action or
// type) gets an item of its own, so the page shows it and stores it back unchanged.
void S_OfferCode(void* page, const char* choiceName, int code, const char* kind) {
    void* choice = pf::Widget(page, choiceName);
    if (!choice || code == 0) return;
    pf::ChooseNumber(page, choiceName, code);
    if (pf::ChoiceNumber(page, choiceName) == code) return;
    std::string item = std::string(kind) + " (" + std::to_string(code) + ")";
    CBOX_AppendItem(choice, item.c_str(), CBOX_GetCount(choice) + 1, 0);
}

void S_TWinEvent(void* page, int event) {
    void* window = REDIT_GetResource(page);
    auto* p = static_cast<TWinPrivate*>(REDIT_GetPrivate(page));
    if (!window || !p) return;
    if (event == 0) p->savedAction = 1001;
    if (event == REDIT_EV_LOAD) {
        if (int action = TWIN_GetDefaultAction(window)) p->savedAction = static_cast<int16_t>(action);
        S_OfferCode(page, "DefaultAction", p->savedAction, "Table action");
        pf::ChooseNumber(page, "DefaultAction", p->savedAction);
        if (pf::ChoiceNumber(page, "DefaultAction") < 0) pf::ChooseNumber(page, "DefaultAction", 1001);
        S_OfferCode(page, "Type", TWIN_GetType(window), "Window type");
        pf::ChooseNumber(page, "Type", TWIN_GetType(window));
    }
    int chosen = pf::ChoiceNumber(page, "DefaultAction");
    if (event == REDIT_EV_STORE) {
        if (chosen > 0) p->savedAction = static_cast<int16_t>(chosen);
        TWIN_SetDefaultAction(window, p->savedAction);
        if (int type = pf::ChoiceNumber(page, "Type"); type >= 0) TWIN_SetType(window, type);
    }
    if (event == REDIT_EV_COMPARE) {
        if (chosen > 0 && chosen != TWIN_GetDefaultAction(window)) pf::Modified(page);
        if (int type = pf::ChoiceNumber(page, "Type"); type >= 0 && type != TWIN_GetType(window)) pf::Modified(page);
    }
}

int S_TWinPage(void* page, int event) {
    if (event == 0) {
        int result = S_CWinPage(page, event);
        S_TWinEvent(page, event);
        return result;
    }
    S_TWinEvent(page, event);
    return S_CWinPage(page, event);
}

// ---- Document panel ----------------------------------------------------------------------------

int S_DPanlPage(void* page, int event) {
    void* panel = REDIT_GetResource(page);
    if (panel) {
        const char* stored = DPANL_GetCompName(panel);
        std::string text = pf::Text(page, "CompName");
        if (event == REDIT_EV_LOAD) pf::SetText(page, "CompName", stored ? stored : "");
        if (event == REDIT_EV_STORE) DPANL_SetCompName(panel, text.c_str());
        if (event == REDIT_EV_COMPARE && text != (stored ? stored : "")) pf::Modified(page);
    }
    return pf::Base(DPANL_Class(), page, event);
}

}  // namespace

int CWINED_PageNfy(void* page, int event) { return S_CWinPage(page, event); }
int TWINED_PageNfy(void* page, int event) { return S_TWinPage(page, event); }
int DPANLED_PageNfy(void* page, int event) { return S_DPanlPage(page, event); }

void CWINED_Register() { pf::Register(g_cwinReg, CWIN_Class(), 40, &CWINED_PageNfy, 368, "CWin", {7, 4, 5, 2, -1, -1}); }
void TWINED_Register() { pf::Register(g_twinReg, TWIN_Class(), 40, &TWINED_PageNfy, 368, "TWin", {7, 4, 5, 2, -1, -1}); }
void DPANLED_Register() {
    pf::Register(g_dpanlReg, DPANL_Class(), 40, &DPANLED_PageNfy, 24, "DPanl", {0, 2, 2, 3, 4, -1});
    CLASS_SetDefNfy(DPANL_Class(), PANEL_DefNfy);
}
