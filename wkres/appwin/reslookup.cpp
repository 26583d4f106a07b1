// Resource lookup by module suffix: a module M of a logical application is looked for as M plus
// its CustomModuleSuffix, then M plus its ModuleSuffix, then M itself.
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "utilbox/elog.h"
#include "wkres/internal.h"
#include "wkres/appwin/reslookup.h"
#include "wkres/wkres.h"

namespace wkres {

// Finds which variant of a module holds a resource and then loads, reads or tests the resource
// there. CandidateModules turns the window, application name and module into an ordered list of
// module names, and the first one from which RES_Load gets the resource wins. Most loaders do this
// through S_FirstHolder and then fetch by the holder's name; CWIN_ResExists runs its own loop
// because it also checks the class. An unknown application name ends the lookup at once, without
// trying the plain module.
bool CandidateModules(void* window, const char* name, const char* module, std::vector<std::string>* out) {
    out->clear();
    std::string plain = module ? module : "";
    LogicalAppRec* app = S_FindApp(window, name);
    if (name && !app) return false;
    if (!app) {
        out->assign(3, plain);
        return true;
    }
    const char* suffix = app->moduleSuffix ? app->moduleSuffix : "";
    const char* custom = app->customModuleSuffix ? app->customModuleSuffix : "";
    std::string customName = plain + custom;
    // Module "MAIN" with custom suffix "_X" and suffix "_Y" gives MAIN_X, MAIN_Y, MAIN. A blank in
    // the ModuleSuffix drops only the custom entry. Without that entry two names remain, so
    // callers must not count on three.
    if (!std::strchr(suffix, ' ') && *custom && customName != plain) out->push_back(customName);
    out->push_back(plain + suffix);
    out->push_back(plain);
    return true;
}

}  // namespace wkres

namespace {

// The first candidate module that holds the resource (its loaded copy in *copy when asked), or
// "" when none does.
std::string S_FirstHolder(const std::vector<std::string>& candidates, const char* resource, void** copy) {
    // Loading is the existence test. When copy is given, the loaded object passes to the caller,
    // who must release it; otherwise it is released at once. If nothing is found *copy is not
    // written, so the caller has to set it to null beforehand.
    for (const std::string& m : candidates) {
        void* object = RES_Load(m.c_str(), resource);
        if (!object) continue;
        if (copy)
            *copy = object;
        else
            RES_Release(object);
        return m;
    }
    return std::string();
}

}  // namespace

// The first module holding the resource decides. If its class does not fit, the answer is 0 even
// when a later candidate has one that would. A null cls accepts any class.
int CWIN_ResExists(void* window, const char* name, const char* module, const char* resource, CLASS_Rec* cls) {
    std::vector<std::string> candidates;
    if (!wkres::CandidateModules(window, name, module, &candidates)) return 0;
    for (const std::string& m : candidates) {
        void* object = RES_Load(m.c_str(), resource);
        if (!object) continue;
        CLASS_Rec* found = RES_GetClass(object);
        bool fits = !cls || CLASS_IsSubclass(found, cls);
        // The message names the module that was asked for, not the candidate that held the
        // resource. It is written before the object is released.
        if (!fits)
            ErrorLog(0, "CWIN_ResExists", "Resource %s.%s exists, but it is of type %s, not type %s", module, resource,
                     CLASS_GetName(found), CLASS_GetName(cls));
        RES_Release(object);
        return fits ? 1 : 0;
    }
    return 0;
}

const char* CWIN_StrLoad(void* window, const char* name, const char* module, const char* resource) {
    std::vector<std::string> candidates;
    if (!wkres::CandidateModules(window, name, module, &candidates)) return nullptr;
    std::string holder = S_FirstHolder(candidates, resource, nullptr);
    return holder.empty() ? nullptr : RES_GetString(holder.c_str(), resource);
}

// Returns the very copy the search loaded, so there is no second load and the caller has to
// release it.
void* CWIN_ResLoad(void* window, const char* name, const char* module, const char* resource) {
    std::vector<std::string> candidates;
    if (!wkres::CandidateModules(window, name, module, &candidates)) return nullptr;
    void* copy = nullptr;
    S_FirstHolder(candidates, resource, &copy);
    return copy;
}

const char* CWIN_StrLoadNthStr(void* window, const char* name, const char* module, const char* list, int n) {
    std::vector<std::string> candidates;
    if (!wkres::CandidateModules(window, name, module, &candidates)) return nullptr;
    candidates.pop_back();   // the plain module is used without an existence test
    std::string holder = S_FirstHolder(candidates, list, nullptr);
    // If no suffixed module has the list, the plain name goes to STR_LoadNth untested, and that
    // call deals with a missing list.
    if (holder.empty()) holder = module ? module : "";
    return STR_LoadNth(holder.c_str(), list, n, nullptr);
}

void* CWIN_ResLoadInit(void* window, const char* name, const char* module, const char* resource) {
    std::vector<std::string> candidates;
    if (!wkres::CandidateModules(window, name, module, &candidates)) return nullptr;
    std::string holder = S_FirstHolder(candidates, resource, nullptr);
    return holder.empty() ? nullptr : RES_Get(holder.c_str(), resource);
}

void* CWIN_CWinLoad(void* window, const char* name, const char* module, const char* winName) {
    std::vector<std::string> candidates;
    if (!wkres::CandidateModules(window, name, module, &candidates)) return nullptr;
    std::string holder = S_FirstHolder(candidates, winName, nullptr);
    if (holder.empty()) return nullptr;
    void* loaded = WIN_Load(holder.c_str(), winName);
    if (CWinRec* w = wkres::AsCWin(loaded)) {
        // Without the desktop link S_FindApp could not look up applications by name through the
        // new window.
        w->desktop = wkres::DesktopOf(window);
        // A null name makes the new window take over the application of the window it is loaded
        // for.
        w->app = name ? S_FindApp(window, name) : S_FindApp(window, nullptr);
        w->registerWithNfier = 1;
    }
    // A loaded window that is not a CWin is returned as it is, without these links.
    return loaded;
}

// Loads a window without linking it to a desktop or application, as CWIN_CWinLoad does. The status
// bar text appears only when no candidate holds the window, not for an unknown application name.
void* CWIN_WinLoad(void* window, const char* name, const char* module, const char* winName) {
    std::vector<std::string> candidates;
    if (!wkres::CandidateModules(window, name, module, &candidates)) return nullptr;
    std::string holder = S_FirstHolder(candidates, winName, nullptr);
    if (holder.empty()) {
        STBAR_SetHighlightText("Window could not be loaded");
        return nullptr;
    }
    return WIN_Load(holder.c_str(), winName);
}
