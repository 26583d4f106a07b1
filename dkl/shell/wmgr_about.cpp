// The product information window: the product's picture and texts from a resource module with the
// signed-on user's id, run modally until OK. Three right-button clicks with the modifier bit 8 on
// OK show the developer list, read from an enciphered file and scrolled line by line.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/chelp.h"
#include "dkl/shell/dkl.h"
#include "platform/cipheraid/cipheraid.h"
#include "platform/os/os.h"
#include "utilbox/prof.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

// The interval between two scroll steps of the developer list; S_EggNfy sets the timer afresh
// after each step.
constexpr int kAboutTickMs = 700;
constexpr int kRightButton = 3;
constexpr unsigned kModifierBit = 8;
// Installation settings: the developer-list file (current directory) and its 8-character key.
constexpr const char* kListFileSetting = "HL_DEVLIST_FILE";
constexpr const char* kListFileDefault = "devlist.dat";
constexpr const char* kListKeySetting = "HL_DEVLIST_KEY";
constexpr const char* kListKeyDefault = "HLDEVKEY";

// Stays between -1 and 2. It belongs to the process and not to a window, so a count begun in one
// information window carries over to the next unless another kind of click resets it.
int16_t g_clicks = 0;  // the process's click counter

// The list text a developer-list field holds (its client slot) and the part of it shown.
struct EggText {
    char* text;
    // Offset into text of the first line still shown; it only grows, and text itself is not
    // changed while scrolling.
    size_t at;
};

std::string S_Setting(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset and gives the fallback.
    return value && *value ? value : fallback;
}

// Deciphers the bytes in place through the crypt service; the buffer is shown as it then stands.
void S_Decipher(unsigned char* bytes, int length) {
    void* library = os::LoadLibrary(HL_CRYPT_LIBRARY);
    if (!library) return;
    auto entry = reinterpret_cast<HlCryptEntry>(os::GetProcAddress(library, HL_CRYPT_ENTRY_OLD));
    if (!entry) {
        os::FreeLibrary(library);
        return;
    }
    HlCryptRequest request{};
    request.operation = 'd';
    std::string key = S_Setting(kListKeySetting, kListKeyDefault);
    // Copies no more than the request's key field holds; a shorter key leaves the rest of the
    // field at the zeros set above.
    std::memcpy(request.key, key.data(), std::min<size_t>(key.size(), sizeof request.key));
    request.input = bytes;
    request.output = bytes;
    request.length = length;
    if (entry(&request) != 0) os::FreeLibrary(library);
}

// The whole developer list: a 16-bit little-endian length, then that many enciphered bytes.
char* S_LoadDeveloperList() {
    const char* missing = "Sorry, could not find developer list";
    FILE* file = os::OpenFile(S_Setting(kListFileSetting, kListFileDefault), "rb");
    // The message is a heap copy because S_FreeList later disposes of whatever text the field
    // holds.
    if (!file) return STR_Dup(missing, -1);
    unsigned char head[2] = {0, 0};
    size_t got = std::fread(head, 1, 2, file);
    // The two bytes 2C 01 give 44 + 256 = 300. The value is read as signed, so a length above
    // 32767 turns negative and is taken as 0, as is a header cut short.
    int length = got == 2 ? static_cast<int16_t>(head[0] | (head[1] << 8)) : 0;
    if (length < 0) length = 0;
    // One byte more than the length leaves room for the terminator, even for an empty list.
    auto* text = static_cast<char*>(PTR_New(static_cast<size_t>(length) + 1));
    size_t read = std::fread(text, 1, static_cast<size_t>(length), file);
    std::fclose(file);
    // Ends the text at the bytes really read, which may be fewer than the header announced.
    text[read] = '\0';
    S_Decipher(reinterpret_cast<unsigned char*>(text), static_cast<int>(read));
    text[read] = '\0';
    return text;
}

EggText* S_Egg(void* field) { return static_cast<EggText*>(RES_GetClient(field)); }

void S_FreeList(void* field) {
    if (EggText* egg = S_Egg(field)) {
        // The slot is emptied before the memory goes, so a later event on this field finds null
        // and not a freed record; calling this twice is harmless.
        RES_SetClient(field, nullptr);
        if (egg->text) PTR_Dispose(egg->text);
        PTR_Dispose(egg);
    }
}

void S_HideEgg(void* field) {
    if (!field) return;
    // The timer stops first, since a further tick would scroll a list that is about to be freed.
    VOBJ_KillTimer(field);
    TED_SetText(field, "");
    S_FreeList(field);
    VOBJ_Hide(field);
}

// Any earlier list is freed before the new one is loaded, so each showing reads the file again and
// starts at its first line.
void S_ShowEgg(void* field) {
    if (!field) return;
    S_FreeList(field);
    auto* egg = static_cast<EggText*>(PTR_New(sizeof(EggText)));
    egg->text = S_LoadDeveloperList();
    egg->at = 0;
    RES_SetClient(field, egg);
    VOBJ_Show(field);
    TED_SetText(field, egg->text);
    TED_SetCursor(field, 0);
    VOBJ_SetTimer(field, kAboutTickMs);
}

int S_EggNfy(void* field, int event) {
    switch (event) {
    case KEV_CREATE: {
        int rc = TED_DefNfy(field, event);
        // The field starts hidden and stays so until S_ShowEgg shows it.
        VOBJ_Hide(field);
        return rc;
    }
    case KEV_DESTROY:
        S_FreeList(field);
        VOBJ_KillTimer(field);
        return TED_DefNfy(field, event);
    case KEV_TIMER: {
        int rc = TED_DefNfy(field, event);
        // The timer is stopped at each tick and set again only when another line follows, so the
        // last step ends the scrolling.
        VOBJ_KillTimer(field);
        EggText* egg = S_Egg(field);
        const char* next = egg && egg->text ? std::strchr(egg->text + egg->at, '\n') : nullptr;
        // A newline at the very end does not count as another line. With "A\nB\n" the whole text
        // shows first, the first tick moves to offset 2 and shows B, and the second tick finds
        // nothing after the last newline, frees the list and hides the field.
        if (next && next[1]) {
            egg->at = static_cast<size_t>(next + 1 - egg->text);
            TED_SetText(field, egg->text + egg->at);
            VOBJ_SetTimer(field, kAboutTickMs);
        } else {
            S_FreeList(field);
            VOBJ_Hide(field);
        }
        return rc;
    }
    default: return TED_DefNfy(field, event);
    }
}

int S_AboutOkNfy(void* button, int event) {
    if (event == KEV_PRESS) {
        WIN_EndModal(VOBJ_GetWindow(button), 1);
        // The press is used up here and does not reach BUT_DefNfy, unlike the mouse clicks below.
        return 1;
    }
    if (event == KEV_MOUSE_DOWN) {
        void* egg = PANEL_FindObject(VOBJ_GetWindow(button), "Egg");
        if (EVT_GetButton() == kRightButton && (EVT_GetModifiers() & kModifierBit)) {
            // Counts 0 and 1 hide the field and step on; the third click finds 2 and shows the
            // list. The count then becomes -1, so the fourth click hides the list and brings it
            // back to 0, and three more are needed to show it again.
            if (g_clicks % 3 == 2) {
                S_ShowEgg(egg);
                g_clicks = -1;
            } else {
                S_HideEgg(egg);
                ++g_clicks;
            }
        } else {
            S_HideEgg(egg);
            // A click with another button, or without the modifier, breaks the series.
            g_clicks = 0;
        }
    }
    return BUT_DefNfy(button, event);
}

std::string S_UserLine(void* window) {
    _ProfileRec* profile = window ? CWIN_GetProfile(window) : nullptr;
    char* user = nullptr;
    // Without a profile or a stored value, user stays null and the line shows just its label.
    if (profile) ProfGetVarValue(profile, "DESKTOP", "USERID", &user);
    char line[128];
    std::snprintf(line, sizeof line, "%s %s\n", "UserID: ", user ? user : "");
    return line;
}

}  // namespace

void WMGR_ShowProductInfoWin(void* window, const char* module) {
    // A null, empty or all-space module name selects the default AABOUT module.
    bool blank = !module || std::string(module).find_first_not_of(' ') == std::string::npos;
    void* about = WIN_Load(blank ? "AABOUT" : module, "Win1");
    if (!about) ERR_Fatal("cannot load the product information window of %s", blank ? "AABOUT" : module);
    TryFrame frame("wmgr");
    try {
        // Each widget is optional, and its procedure is set before WIN_Init so that it is in place
        // for events raised there.
        if (void* ok = PANEL_FindObject(about, "OK")) RES_SetNfy(ok, S_AboutOkNfy);
        if (void* picture = PANEL_FindObject(about, "IArea_1")) RES_SetNfy(picture, PICT_DefNfy);
        if (void* egg = PANEL_FindObject(about, "Egg")) RES_SetNfy(egg, S_EggNfy);
        WIN_SetModalStyle(about, 1);
        WIN_Init(about);
        if (void* user = PANEL_FindObject(about, "UserIDTArea")) TED_SetText(user, S_UserLine(window).c_str());
        WIN_RunModal(about);
        WIN_Close(about);
    } catch (const os::NonLocalJump& jump) {
        // A jump meant for an outer frame is passed on untouched. One caught here closes the
        // window first and is then raised again for the caller.
        if (!ERR_Catched(&frame, jump)) throw;
        WIN_Close(about);
        ERR_Propagate();
    }
}
