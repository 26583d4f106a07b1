// Opening a host document in its document window when the desktop starts: the key is read from
// the program's arguments, the document is opened in the application's session, its type's
// resource library is loaded and the window is shown.
#include "hldesk/opendoc.h"

#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "wkres/appwin/dwin.h"
#include "wkres/wkres.h"

namespace hldesk {

namespace {
const size_t kOffset[7] = {0, 5, 10, 17, 22, 27, 40};
const size_t kWidth[7] = {5, 5, 7, 5, 5, 13, 5};
}  // namespace

bool ParseDocKey(const std::string& text, std::string* key) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t bar = text.find('|', start);
        parts.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    if (!parts.empty() && parts.back().empty() && parts.size() == 8) parts.pop_back();   // a closing "|"
    if (parts.size() > 7) return false;
    key->assign(DOCKEY_SIZE, '\0');
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].size() >= kWidth[i]) return false;
        key->replace(kOffset[i], parts[i].size(), parts[i]);
    }
    return true;
}

bool OpenDocument(void* mainWin, const char* app, const std::string& keyText) {
    std::string key;
    if (!ParseDocKey(keyText, &key)) {
        STR_Printf("hldesk: not a document key: %s\n", keyText.c_str());
        return false;
    }
    QUORSESSION session = nullptr;
    {
        TryFrame frame("hldesk");   // not connected: the accessor says so and fails quietly
        try {
            session = CWIN_AppGetQUORSession(mainWin, app);
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&frame, jump)) throw;
        }
    }
    if (!session) {
        STR_Printf("hldesk: %s is not connected\n", app);
        return false;
    }
    DTIDOC doc = DtiCreateDocument(session, key.c_str());
    if (!doc || DtiOpenDocument(doc, 1) != 0) {
        STR_Printf("hldesk: document %s cannot be opened\n", keyText.c_str());
        if (doc) DtiDestroyDocument(&doc);
        return false;
    }
    std::string type(key.c_str() + 17);
    std::string module = WMGR_TranslateModuleName(type.c_str());
    if (!RES_IsModuleLoaded(module.c_str())) RES_LoadModule(module.c_str(), (module + ".DAT").c_str());
    void* win = DWIN_LoadDoc(doc, mainWin, app, 0);
    if (!win) {
        DtiDestroyDocument(&doc);
        return false;
    }
    WIN_Init(win);
    DWIN_PutLabelOnDocWin(win, doc);
    WIN_Show(win);
    WIN_Select(win);
    return true;
}

}  // namespace hldesk
