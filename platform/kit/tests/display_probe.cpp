// A small program for the display tests. Its window "Probe" holds four buttons: "Move" moves the
// window by the program's own call (WIN_SetOrigin to 200,150), as programs place their windows, and
// each size event (111) the window gets is journaled with the size it then has ("note sized W H");
// "Menu" opens a pop-up menu on a right press (and journals the heap in use after it); "Drag"
// follows a held button's moves; "Modal" runs the window "Dialog" modally. The dialog's "Page"
// opens the window "Page" while the dialog runs, as an editor opens its pages, and "Close" ends the
// run ("note modal ended"). The page holds a field, "Ask", which asks a question ("note field
// <text> answer <n>"), "Help", which shows a help window made as a plain resource (RES_Init), and
// "File", which asks for a file ("note file <path>", or "note file none"). Each window lies wholly
// over the one before, below its buttons, so a person's click reaches each without a window
// manager. "Idle" waits half a second on a wall-clock timer, then journals how often the display
// woke and painted meanwhile ("note idle wakeups <n> paints <m>"); a thread then waits for a writer
// of the pipe "wake" in the working folder and posts to the GUI thread, which journals "note
// posted". "Later" opens a window that the program closes a second later by itself. "Side" opens
// the window "Side" at 600,420, away from the probe; "Confirm" asks a question from the probe's own
// window ("note confirm answer <n>"). "Number" journals how "4.50" reads and 4.5 writes in the
// program ("note number <read> <written>"), which must not follow a decimal comma of the person's
// locale. "Kids" opens the window "Kids", whose window panel holds the child windows "A" and "B"
// (cascading, B over A and wider), each with a button ("InA", "InB": "note pressed <name>"). "Tall" opens
// the window "Tall", 3,000 pixels high: a scroll panel "Panel" with fields F0 to F29 a hundred
// pixels apart; a field left after a change journals its text ("note left F<n> \"<text>\"").
#include "platform/kit/kit.h"
#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"
#include "platform/os/memory_use.h"

#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

void* g_dialog = nullptr;
void* g_page = nullptr;
void* g_field = nullptr;

int ProbeNfy(void* window, int event) {
    if (event == KEV_RESIZE) {
        VOBJ_Rect r{};
        VOBJ_GetRect(window, &r);
        kit::JournalLine("note sized " + std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top));
    }
    return WIN_DefNfy(window, event);
}

void* Button(void* window, const char* name, int x, int y, NfyProc proc) {
    void* button = CLASS_NewObject(BUT_ClassB());
    RES_SetName(button, name);
    BUT_SetText(button, name);
    VOBJ_SetBounds(button, x, y, 90, 24);
    RES_SetNfy(button, proc);
    RES_AddChild(window, button);
    return button;
}

void* Window(const char* name, const char* title, int x, int y, int width, int height) {
    void* window = CLASS_NewObject(WIN_Class());
    RES_SetName(window, name);
    WIN_SetTitle(window, title);
    VOBJ_SetBounds(window, x, y, width, height);
    return window;
}

int MoveNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_SetOrigin(VOBJ_GetWindow(button), 200, 150);
    kit::JournalLine("note moved");
    return 1;
}

int AskNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW("Keep the text?");
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    kit::JournalLine(std::string("note field ") + TED_GetText(g_field) + " answer " + std::to_string(answer));
    return 1;
}

void* g_side = nullptr;

int SideNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    if (!g_side) {
        g_side = Window("Side", "Probe side", 0, 0, 300, 160);
        WIN_Init(g_side);
        WIN_SetOrigin(g_side, 600, 420);
    }
    WIN_Show(g_side);
    return 1;
}

int ConfirmNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW("Go on?");
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    kit::JournalLine("note confirm answer " + std::to_string(answer));
    return 1;
}

int HelpNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* help = HELPW_Create();
    WIN_SetTitle(help, "Probe help");
    RES_Init(help);
    HELPW_Show(help);
    return 1;
}

int FileNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    char* chosen = FSELW_ChooseFile("Probe file", "", nullptr);
    kit::JournalLine(std::string("note file ") + (chosen ? chosen : "none"));
    if (chosen) STR_Dispose(chosen);
    return 1;
}

int PageNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    if (!g_page) {
        g_page = Window("Page", "Probe page", 40, 140, 400, 200);
        g_field = CLASS_NewObject(TED_Class());
        RES_SetName(g_field, "Field");
        VOBJ_SetBounds(g_field, 20, 20, 180, 24);
        RES_AddChild(g_page, g_field);
        Button(g_page, "Ask", 20, 60, AskNfy);
        Button(g_page, "Help", 120, 60, HelpNfy);
        Button(g_page, "File", 220, 60, FileNfy);
        WIN_Init(g_page);
    }
    WIN_Show(g_page);
    return 1;
}

int CloseNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_EndModal(g_dialog, 1);
    return 1;
}

int ModalNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    if (!g_dialog) {
        g_dialog = Window("Dialog", "Probe dialog", 20, 60, 440, 320);
        Button(g_dialog, "Page", 20, 20, PageNfy);
        Button(g_dialog, "Close", 120, 20, CloseNfy);
        WIN_Init(g_dialog);
    }
    WIN_RunModal(g_dialog);
    kit::JournalLine("note modal ended");
    return 1;
}

// A right press opens a pop-up menu, as programs open theirs; the choice is journaled ("note
// popup <id>", 0 for none), then the heap in use ("note heap <bytes>").
int MenuNfy(void* button, int event) {
    if (event != KEV_MOUSE_DOWN || EVT_GetButton() != 3) return BUT_DefNfy(button, event);
    void* menu = MENU_Create();
    MENU_AppendItem(menu, 7, "Pick", 0);
    MENU_AppendItem(menu, 8, "Other", 0);
    int id = MENU_Popup(menu, button);
    MENU_Dispose(menu);
    kit::JournalLine("note popup " + std::to_string(id));
    kit::JournalLine("note heap " + std::to_string(memory_use::HeapInUse()));
    return 1;
}

// A left press follows the pointer while the button is held, as a drag does; the moves taken and
// the last point (in the button's coordinates) are journaled ("note dragged <n> to <x>,<y>").
int DragNfy(void* button, int event) {
    if (event != KEV_MOUSE_DOWN || EVT_GetButton() != 1) return BUT_DefNfy(button, event);
    EVT_BeginTrack(button);
    VOBJ_Point point{};
    int moves = 0;
    while (EVT_TrackMouse(&point)) ++moves;
    EVT_EndTrack();
    kit::JournalLine("note dragged " + std::to_string(moves) + " to " + std::to_string(point.x) + "," + std::to_string(point.y));
    return 1;
}

// "Later" opens the window "Later", which its program closes a second after, on a wall-clock
// timer, with no input from the person (as a progress window closes when its work is done).
void* g_later = nullptr;

void LaterDone(void*) {
    if (g_later) WIN_Close(g_later);
    g_later = nullptr;
}

int LaterNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    if (g_later) return 1;
    g_later = Window("Later", "Probe later", 40, 140, 300, 100);
    WIN_Init(g_later);
    WIN_Show(g_later);
    EVT_StartTimer(LaterDone, nullptr, 1000);
    return 1;
}

unsigned long g_wakeups = 0, g_paints = 0;

void Posted(void*) { kit::JournalLine("note posted"); }

void IdleDone(void*) {
    kit::JournalLine("note idle wakeups " + std::to_string(kit::DisplayWakeups() - g_wakeups) + " paints " +
                     std::to_string(kit::DisplayPaints() - g_paints));
    mkfifo("wake", 0600);
    std::thread([] {
        int fd = open("wake", O_RDONLY);   // until the test opens the pipe for writing
        if (fd >= 0) close(fd);
        EVT_PostToGui(Posted, nullptr);
    }).detach();
}

int IdleNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    g_wakeups = kit::DisplayWakeups();
    g_paints = kit::DisplayPaints();
    EVT_StartTimer(IdleDone, nullptr, 500);
    return 1;
}

int NumberNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    char written[32];
    std::snprintf(written, sizeof written, "%.2f", 4.5);
    char read[32];
    std::snprintf(read, sizeof read, "%g", std::strtod("4.50", nullptr));
    kit::JournalLine(std::string("note number ") + read + " " + written);
    return 1;
}

int InKidNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    kit::JournalLine(std::string("note pressed ") + RES_GetName(button));
    return 1;
}

void* g_kids = nullptr;

int KidsNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    if (g_kids) return 1;
    g_kids = Window("Kids", "Probe kids", 20, 140, 440, 300);
    void* panel = CLASS_NewObject(WPNL_Class());
    RES_SetName(panel, "Panel");
    RES_AddChild(g_kids, panel);
    WIN_Init(g_kids);
    WIN_Show(g_kids);
    for (const char* name : {"A", "B"}) {
        void* child = CLASS_NewObject(WIN_Class());
        RES_SetName(child, name);
        WIN_SetTitle(child, name);
        VOBJ_Rect size{0, 0, name[0] == 'A' ? 200 : 260, 120};
        kitcore::K(child)->rect = size;   // its size, not a place: it cascades
        Button(child, (std::string("In") + name).c_str(), 5, 5, InKidNfy);
        WPNL_AddChild(panel, child);
        WIN_Init(child);
        WIN_Show(child);
    }
    return 1;
}

void* g_tall = nullptr;

int TallFieldNfy(void* field, int event) {
    if (event == KEV_VALUE_ENTERED) kit::JournalLine(std::string("note left ") + RES_GetName(field) + " \"" + TED_GetText(field) + "\"");
    return TED_DefNfy(field, event);
}

int TallNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    if (g_tall) return 1;
    g_tall = Window("Tall", "Probe tall", 0, 0, 440, 3000);
    void* panel = CLASS_NewObject(SPNL_Class());
    RES_SetName(panel, "Panel");
    VOBJ_SetBounds(panel, 0, 0, 400, 2980);
    RES_AddChild(g_tall, panel);
    for (int i = 0; i < 30; ++i) {
        void* field = CLASS_NewObject(TED_Class());
        RES_SetName(field, ("F" + std::to_string(i)).c_str());
        RES_SetNfy(field, TallFieldNfy);
        VOBJ_SetBounds(field, 20, 20 + 100 * i, 180, 24);
        RES_AddChild(panel, field);
    }
    WIN_Init(g_tall);
    WIN_Show(g_tall);
    return 1;
}

}  // namespace

int main() {
    void* window = Window("Probe", "Display probe", 0, 0, 480, 400);
    RES_SetNfy(window, ProbeNfy);
    Button(window, "Move", 20, 20, MoveNfy);
    Button(window, "Modal", 120, 20, ModalNfy);
    Button(window, "Menu", 220, 20, MenuNfy);
    Button(window, "Drag", 320, 20, DragNfy);
    Button(window, "Idle", 20, 60, IdleNfy);
    Button(window, "Later", 120, 60, LaterNfy);
    Button(window, "Side", 220, 60, SideNfy);
    Button(window, "Confirm", 320, 60, ConfirmNfy);
    Button(window, "Number", 20, 100, NumberNfy);
    Button(window, "Kids", 120, 100, KidsNfy);
    Button(window, "Tall", 220, 100, TallNfy);
    WIN_Init(window);
    WIN_Show(window);
    EVT_MainLoop();
    return 0;
}
