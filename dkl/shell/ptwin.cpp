// The palette window (module "PTWIN"): children 0 the palette, 1 OK, 2 Cancel.
#include "dkl/shell/ptwin.h"
#include "dkl/shell/dkl_bits.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

using dkl_bits::CancelModalNfy;

// HL_PATH is cut to this many bytes before it is split into directories, so directories beyond it
// are not searched.
constexpr size_t kPathMax = 255;

// The record attached to the palette window as its client. PTWIN_LoadInitWin allocates it, and
// PTWIN_OpenPalet frees it when it closes the window.
struct PaletteClient {
    // Null until PTWIN_SetCellList stores the list. It is borrowed: freeing the record leaves the
    // list and its pictures alone.
    DynArray* cells;
};

void* S_Palette(void* window) { return RES_GetChild(window, 0); }

std::string S_KindExtension(int kind) { return kind == PTWIN_KIND_BFUNC ? "._BF" : kind == PTWIN_KIND_TOOLBAR ? "._TB" : ".BMP"; }

// The name must be longer than the extension, which also keeps the pointer sum inside the string.
// Case is ignored: "open.bmp" matches ".BMP", but a file named just ".BMP" does not.
bool S_NameMatches(const std::string& name, const std::string& extension) {
    return name.size() > extension.size() &&
           strcasecmp(name.c_str() + name.size() - extension.size(), extension.c_str()) == 0;
}

void* S_ChosenPicture(void* window) { return PAL_GetChosenObject(S_Palette(window)); }

// On a press, ends the modal run with the chosen picture's pointer as its integer result, which
// PTWIN_OpenPalet casts back. Other events get the button's default handling.
int S_OkNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* window = VOBJ_GetWindow(button);
    WIN_EndModal(window, reinterpret_cast<intptr_t>(S_ChosenPicture(window)));
    return 1;
}

void S_DrawCell(void* palette) {
    DynArray* cells = PAL_GetCellList(palette);
    int index = PAL_GetDrawCell(palette);
    void* cell = index >= 0 && index < ARR_Count(cells) ? ARR_Get(cells, index) : nullptr;
    // Nothing is drawn for an index outside the list or an empty slot. DRAW_End is skipped here
    // because no drawing has begun.
    if (!cell || !DRAW_Begin(palette)) return;
    int width = 0, height = 0;
    PAL_GetCellSize(palette, &width, &height);
    VOBJ_Rect frame{0, 0, width, height};
    if (CLASS_IsSubclass(RES_GetClass(cell), CLR_Class())) {
        DRAW_Erase(palette, &frame);
        DRAW_FrameRect(palette, &frame);
    } else {
        // The picture centred in a square of the picture's width, inside the cell's frame.
        VOBJ_Rect r{};
        VOBJ_GetRect(cell, &r);
        int side = r.right - r.left;
        // A picture without a width, or wider than the cell, takes the cell's full width. In a
        // cell of 36 by 36, a picture 24 wide gets the square 6, 6, 30, 30.
        if (side <= 0 || side > width) side = width;
        VOBJ_Rect square{(width - side) / 2, (height - side) / 2, (width + side) / 2, (height + side) / 2};
        DRAW_FrameRect(palette, &frame);
        DRAW_Image(palette, cell, &square);
    }
    DRAW_End(palette);
    // Drawing covers the whole cell, so the mark of the chosen one has to be requested again after
    // each redraw.
    if (index == PAL_GetChosen(palette)) RES_Notify(palette, PAL_EV_MARK);
}

int S_PaletteNfy(void* palette, int event) {
    // Cell drawing is handled here alone and does not reach the palette's default handler.
    if (event == PAL_EV_DRAW_CELL) {
        S_DrawCell(palette);
        return 1;
    }
    // The default handler runs before the choice is read, so a double click can first select its
    // cell and then end the modal run like OK.
    int rc = PAL_DefNfy(palette, event);
    if (event == PAL_EV_DOUBLE_CLICK) {
        void* window = VOBJ_GetWindow(palette);
        WIN_EndModal(window, reinterpret_cast<intptr_t>(S_ChosenPicture(window)));
    }
    return rc;
}

}  // namespace

// Connects the handlers, attaches the client record and sets the modal style before WIN_Init. A
// missing child is skipped, so the caller has to check for the palette itself. The caller also has
// to free the client record.
void* PTWIN_LoadInitWin(const char* module) {
    void* window = WIN_Load(module, "Win1");
    if (!window) return nullptr;
    if (void* palette = S_Palette(window)) RES_SetNfy(palette, S_PaletteNfy);
    if (void* ok = RES_GetChild(window, 1)) RES_SetNfy(ok, S_OkNfy);
    if (void* cancel = RES_GetChild(window, 2)) RES_SetNfy(cancel, CancelModalNfy);
    auto* client = static_cast<PaletteClient*>(PTR_New(sizeof(PaletteClient)));
    client->cells = nullptr;
    RES_SetClient(window, client);
    WIN_SetModalStyle(window, 1);
    WIN_Init(window);
    return window;
}

// Makes one picture object for each matching file. The caller owns both the list and the pictures;
// the list is empty, not null, when no file matches.
DynArray* PTWIN_InitResList(CLASS_Rec* pictureClass, int kind) {
    if (pictureClass != IMG_Class()) return nullptr;
    DynArray* cells = ARR_New();
    const char* env = std::getenv("HL_PATH");
    std::string path = env ? os::Utf8Cut(env, std::string::npos, kPathMax) : "";
    std::string extension = S_KindExtension(kind);
    for (const std::string& dir : os::SplitSearchPath(path)) {
        if (!os::IsDirectory(dir)) continue;
        for (const std::string& name : os::ListDirectory(dir)) {
            if (!S_NameMatches(name, extension)) continue;
            void* picture = CLASS_NewObject(pictureClass);
            PICT_SetPicture(picture, os::JoinPath(dir, name).c_str());  // an unreadable file still gives a cell
            int at = ARR_Append(cells, sizeof(void*));
            // The item array is asked for again after each append, so no address from before the
            // list grew is used.
            ARR_Items(cells)[at] = picture;
        }
    }
    return cells;
}

void PTWIN_SetCellList(void* window, DynArray* cells) {
    if (auto* client = static_cast<PaletteClient*>(RES_GetClient(window))) client->cells = cells;
    PAL_SetCellList(S_Palette(window), cells);
    // -1 means no cell is chosen, so an earlier choice does not carry over to the new list.
    PAL_SetChosen(S_Palette(window), -1);
}

// Loads the window, fills it with the pictures of the kind, runs it modally and returns the chosen
// picture. The pictures not chosen, the list, the client record and the window are all released
// before it returns.
void* PTWIN_OpenPalet(CLASS_Rec* pictureClass, int kind) {
    if (pictureClass != IMG_Class()) return nullptr;
    void* window = PTWIN_LoadInitWin("PTWIN");
    if (!window) return nullptr;
    auto* client = static_cast<PaletteClient*>(RES_GetClient(window));
    void* palette = S_Palette(window);
    auto close = [&] {
        // The client is detached before it is freed, so that closing the window cannot reach the
        // freed record.
        RES_SetClient(window, nullptr);
        PTR_Dispose(client);
        WIN_Close(window);
    };
    if (!palette || !CLASS_IsSubclass(RES_GetClass(palette), PAL_Class())) {
        close();
        return nullptr;
    }
    // Button pictures get cells of a fixed size, set before the list is handed over; for another
    // kind the palette keeps the size it was loaded with.
    if (kind == PTWIN_KIND_BFUNC) PAL_SetCellSize(palette, 36, 36);
    if (kind == PTWIN_KIND_TOOLBAR) PAL_SetCellSize(palette, 22, 22);
    DynArray* cells = PTWIN_InitResList(pictureClass, kind);
    if (!cells) {
        close();
        return nullptr;
    }
    PTWIN_SetCellList(window, cells);
    auto* chosen = reinterpret_cast<void*>(WIN_RunModal(window));
    // The palette lets go of the list before its pictures are destroyed, as the window stays open
    // until close() below.
    PAL_SetCellList(palette, nullptr);
    // The chosen picture is spared because it now belongs to the caller. When the result is null,
    // no entry matches it and all pictures are destroyed.
    for (int i = 0; i < ARR_Count(cells); ++i)
        if (ARR_Get(cells, i) != chosen) RES_Destroy(ARR_Get(cells, i));
    ARR_Dispose(cells);
    close();
    return chosen;
}
