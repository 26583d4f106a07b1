// Pictures of windows: the script's "snap W file.png", and with a picture folder
// (HL_KIT_PICTURES) a picture of every window when it opens, of every alert, and of every shown
// window when the script runs out, each journaled as `picture <name> "<file>"` and followed by the
// window's layout findings (layout_check.cpp) and its click map (clickmap.cpp).
#include "platform/kit/display.h"
#include "platform/kit/layout_check.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/scriptcmd.h"
#include "platform/os/os.h"

#include <cstdio>
#include <cstdlib>

namespace {

int g_count = 0;
bool g_endTaken = false;
bool g_busy = false;   // a picture is being drawn (its cells' procedures may call back)

std::string S_PictureFolder() {
    const char* folder = std::getenv("HL_KIT_PICTURES");
    return folder && *folder ? folder : "";
}

std::string S_FileName(const std::string& name, const char* what) {
    std::string safe;
    for (char c : name.empty() ? std::string("window") : name)
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' ? c : '_';
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%03d-", ++g_count);
    return prefix + safe + "-" + what + ".png";
}

void S_TakePicture(KitObject* window, const char* what) {
    std::string folder = S_PictureFolder();
    if (folder.empty() || g_busy || !window || window->destroyed) return;
    g_busy = true;
    os::MakeDirectories(folder);
    std::string file = S_FileName(window->name, what);
    std::string error;
    if (kitdraw::WriteWindowPicture(window, os::JoinPath(folder, file), &error)) {
        kit::JournalLine("picture " + (window->name.empty() ? std::string("?") : window->name) + " " + kitcore::Quote(file));
        kitcore::JournalLayoutOnce(window);
        kitcore::JournalClickMapOnce(window);
    } else
        kit::JournalLine("error picture: " + error);
    g_busy = false;
}

bool C_Snap(const kitcore::ScriptCall& c) {
    KitObject* k = c.Object();
    if (!k) return false;
    if (!CLASS_IsSubclass(k->cls, WIN_Class())) return c.Fail(c.words[1] + " is not a window");
    if (!c.Need(3)) return c.Fail("snap needs a file: " + c.line);
    std::string error;
    if (!kitdraw::WriteWindowPicture(k, c.words[2], &error)) return c.Fail(error);
    return true;
}

const kitcore::ScriptCommandRegistrar kSnap("snap", &C_Snap, "snap W file.png");

}  // namespace

namespace kitcore {

void PicturesWindowOpened(KitObject* window) { S_TakePicture(window, "open"); }

void PicturesScriptEnded() {
    if (g_endTaken || S_PictureFolder().empty()) return;
    g_endTaken = true;
    std::vector<KitObject*> shown;
    for (KitObject* k : TopWindows())
        if (kitcore::WindowOnScreen(k)) shown.push_back(k);
    Pin pin;
    for (KitObject* k : shown) S_TakePicture(k, "end");
}

void ResetPictures() { g_endTaken = false; }

void PicturesAlert(const AlertShown& alert) {
    std::string folder = S_PictureFolder();
    if (folder.empty() || g_busy) return;
    os::MakeDirectories(folder);
    std::string file = S_FileName("alert", "open");
    kitdraw::AlertView view{alert.kind, alert.text, alert.labels, alert.answers, alert.defaultAnswer, alert.focused,
                            alert.title};
    std::string error;
    if (kitdraw::WriteAlertPicture(view, os::JoinPath(folder, file), &error))
        kit::JournalLine("picture alert " + Quote(file));
    else
        kit::JournalLine("error picture: " + error);
}

}  // namespace kitcore
