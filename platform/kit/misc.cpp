// Colours, patterns, pictures, the fixed text metric, printing (recorded in the journal), drop
// targets and the platform hooks that have nothing to do headless.
#include "platform/kit/internal.h"
#include "platform/kit/kittest.h"

#include <cstring>
#include <vector>

using kitcore::K;

// A print job from PRN_NewJob until PRN_DisposeJob, which the caller must call since PRN_End
// leaves the job alive. Its status procedure gets 1 from PRN_Start and 2 from PRN_End.
struct PRN_Job {
    std::string title;
    VOBJ_Rect area{0, 0, 0, 0};
    void (*status)(PRN_Job*, int) = nullptr;
};

namespace {

std::map<int, void*> g_stockColours;
std::map<int, void*> g_stockPatterns;
MSW_HookProc g_hook = nullptr;
bool g_waitCursor = false;
std::vector<bool> g_waitChanges;   // every change of the wait pointer, oldest first
RES_ObjHandle g_capture = 0;   // the capturing window, by handle

}  // namespace

// Each channel is cut to 16 bits without a range check, so 65536 becomes 0 and -1 becomes 65535.
void* CLR_New(int red, int green, int blue) {
    void* colour = CLASS_NewObject(CLR_Class());
    K(colour)->rgb = {static_cast<uint16_t>(red), static_cast<uint16_t>(green), static_cast<uint16_t>(blue)};
    return colour;
}

// Without a colour the answer is black, so callers always get a defined value.
void CLR_GetRGB(const void* colour, CLR_RGB* rgb) {
    KitObject* k = K(colour);
    if (rgb) *rgb = k ? k->rgb : CLR_RGB{0, 0, 0};
}

void CLR_SetRGB(void* colour, const CLR_RGB* rgb) {
    if (KitObject* k = K(colour); k && rgb) k->rgb = *rgb;
}

// Fills in a lighter shade halfway to white, then 7/8 and 3/4 of the colour. On the 255 scale
// (200, 100, 0) gives (227, 177, 127), (175, 87, 0) and (150, 75, 0).
void CLR_DeriveShades(const void* colour, CLR_RGB shades[3]) {
    if (!shades) return;
    CLR_RGB base{0, 0, 0};
    CLR_GetRGB(colour, &base);
    // The product is worked out in int, so even 65535 * 7 does not wrap before the division.
    auto scale = [](uint16_t v, int num, int den) { return static_cast<uint16_t>(v * num / den); };
    // Colours are read on the scale they were given (0..255 from resources, else 0..65535).
    int white = (base.red | base.green | base.blue) > 255 ? 65535 : 255;
    auto lighter = [white](uint16_t v) { return static_cast<uint16_t>(v + (white - v) / 2); };
    shades[0] = {lighter(base.red), lighter(base.green), lighter(base.blue)};
    shades[1] = {scale(base.red, 7, 8), scale(base.green, 7, 8), scale(base.blue, 7, 8)};
    shades[2] = {scale(base.red, 3, 4), scale(base.green, 3, 4), scale(base.blue, 3, 4)};
}

// Uses the stock slot -1 and sets its value again on each call, which replaces both the derived
// grey and any change made to the shared object since.
void* CLR_GetBlue() {
    void* blue = CLR_GetStock(-1);
    K(blue)->rgb = {0, 0, 255};
    return blue;
}

void* CLR_GetStock54() { return CLR_GetStock(54); }
void* CLR_GetStock58() { return CLR_GetStock(58); }
void* CLR_GetStock60() { return CLR_GetStock(60); }
void* CLR_GetStock66() { return CLR_GetStock(66); }
void* CLR_GetStock85() { return CLR_GetStock(85); }
void* CLR_GetStock86() { return CLR_GetStock(86); }
void* CLR_GetStock87() { return CLR_GetStock(87); }
void* PAT_GetStock1191() { return PAT_GetByIndex(1191); }
void* PAT_GetStock1204() { return PAT_GetByIndex(1204); }
void* PAT_GetStock1205() { return PAT_GetByIndex(1205); }

// The same number gives the same object until ResetMisc, so a change to it shows for everyone who
// holds it. The grey for 54 is 1998 % 256 = 206; levels repeat after 256 numbers.
void* CLR_GetStock(int n) {
    // The reference is to the map's own slot, made null on first use, so the assignment below
    // stores the new colour.
    void*& colour = g_stockColours[n];
    if (!colour) {
        // Stock colours are distinct greys derived from their number, kept by the kit.
        int level = (n * 37) % 256;
        colour = CLR_New(level, level, level);
        K(colour)->kept = true;
        K(colour)->name = "Stock" + std::to_string(n);
    }
    return colour;
}

void* PAT_GetByIndex(int n) {
    void*& pattern = g_stockPatterns[n];
    if (!pattern) {
        pattern = CLASS_NewObject(PAT_Class());
        K(pattern)->kept = true;
        K(pattern)->name = "Pattern" + std::to_string(n);
        RES_SetAttr(pattern, "index", std::to_string(n).c_str());
    }
    return pattern;
}

void* PAT_FromRes(const char* module, const char* name) { return RES_Get(module, name); }

int PICT_DefNfy(void* picture, int event) { return VOBJ_DefNfy(picture, event); }

const char* PICT_GetPicture(const void* picture) {
    KitObject* k = K(picture);
    return k ? k->text.c_str() : "";
}

void PICT_SetPicture(void* picture, const char* file) {
    if (KitObject* k = K(picture)) k->text = file ? file : "";
}

// Every character is as wide as 6/10 of the size, rounded to a whole number: at size 12 that is 77
// / 10 = 7, so 5 characters take 35.
int FONT_TextWidth(const char* text, int size) {
    if (size <= 0) size = FONT_DEFAULT_SIZE;
    return STR_Len(text) * ((size * 6 + 5) / 10);
}

int FONT_LineHeight(int size) { return (size <= 0 ? FONT_DEFAULT_SIZE : size) + 4; }

int PRN_Setup(int /*flags*/) {
    kit::JournalLine("print setup");
    return 1;
}

PRN_Job* PRN_NewJob(const char* title) {
    auto* job = new PRN_Job();
    job->title = title ? title : "";
    kit::JournalLine("print job " + kitcore::Quote(job->title));
    return job;
}

void PRN_SetJobArea(PRN_Job* job, const VOBJ_Rect* area) {
    if (job && area) job->area = *area;
}

void PRN_SetStatusProc(PRN_Job* job, void (*proc)(PRN_Job* job, int status)) {
    if (job) job->status = proc;
}

int PRN_Start(PRN_Job* job) {
    if (!job) return 0;
    kit::JournalLine("print start " + kitcore::Quote(job->title));
    if (job->status) job->status(job, 1);
    return 1;
}

int PRN_Run(PRN_Job* job) { return job ? 1 : 0; }

int PRN_End(PRN_Job* job) {
    if (!job) return 0;
    // The status procedure runs before the end line is written, so whatever it records stands
    // inside the job's start and end lines.
    if (job->status) job->status(job, 2);
    kit::JournalLine("print end " + kitcore::Quote(job->title));
    return 1;
}

void PRN_DisposeJob(PRN_Job* job) { delete job; }

int PRN_PrintWindow(void* window, const VOBJ_Rect* /*area*/) {
    KitObject* k = K(window);
    if (!k) return 0;
    kit::JournalLine("print window " + k->name + " " + kitcore::Quote(k->text));
    return 1;
}

void DND_EnableDrop(void* object) {
    if (KitObject* k = K(object)) k->dropEnabled = true;
}

int DND_IsDropEnabled(const void* object) {
    KitObject* k = K(object);
    return k && k->dropEnabled ? 1 : 0;
}

void DND_Accept(void* object, int flag) { RES_SetAttr(object, "dropAccepted", flag ? "1" : "0"); }

// An object for which DND_Accept was never called counts as accepting; only a stored "0" refuses.
int DND_IsAccepted(const void* object) {
    const char* accepted = RES_GetAttr(object, "dropAccepted");
    return accepted && std::strcmp(accepted, "0") == 0 ? 0 : 1;
}

void MSW_SetHook(MSW_HookProc hook) { g_hook = hook; }

void* MSW_GetWindowHandle(void* window) { return K(window) ? window : nullptr; }

void MSW_SetWaitCursor(int on) {
    // Compared before the flag is overwritten, so only real changes are listed: on, on, off leaves
    // two entries.
    if (g_waitCursor != (on != 0)) g_waitChanges.push_back(on != 0);
    g_waitCursor = on != 0;
}

namespace kit {
std::vector<bool> WaitCursorChanges() { return g_waitChanges; }
}  // namespace kit

int MSW_IsWaitCursor() { return g_waitCursor ? 1 : 0; }

void MSW_SetCapture(void* window) { g_capture = RES_GetObjHandle(window); }

void* MSW_GetCapture() { return RES_FromObjHandle(g_capture); }

namespace kitcore {

// Puts the state of this part of the kit back to its start. Pointers to stock colours and patterns
// taken earlier must not be used afterwards, as the next request makes new objects.
void ResetMisc() {
    for (auto& [n, colour] : g_stockColours) {
        // A stock object may already have been destroyed elsewhere, so each is checked before it
        // is touched.
        if (!kitcore::IsLive(colour)) continue;
        // The kept mark set at creation is taken off before the destroy.
        K(colour)->kept = false;
        RES_Destroy(colour);
    }
    for (auto& [n, pattern] : g_stockPatterns) {
        if (!kitcore::IsLive(pattern)) continue;
        K(pattern)->kept = false;
        RES_Destroy(pattern);
    }
    g_stockColours.clear();
    g_stockPatterns.clear();
    g_hook = nullptr;
    g_waitCursor = false;
    g_waitChanges.clear();
    g_capture = 0;
}

}  // namespace kitcore
