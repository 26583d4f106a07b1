// Document import: a fixed-width document file becomes a new document of the host, shown in its
// document window. The file is read and checked whole first, so a faulty file makes nothing; the
// file is deleted only once the host has stored the document.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ffdoc.h"
#include "dkl/datawin/ffdoc_reader.h"
#include "dkl/shell/dkl_bits.h"
#include "dkl/shell/goto_db.h"
#include "platform/os/os.h"
#include "utilbox/elog.h"
#include "wkres/appwin/dwin.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using dkl_bits::InfoAlert;

constexpr const char* kDefaultApp = "Hal_HR";
constexpr const char* kFileError = "There is an error in the document file.";
constexpr const char* kDocIdError = "There is an error in the document. Check the document ID.";


// The logical application of a document type: the GoTo database's entry for the type, else the
// default application.
std::string S_AppOfType(const std::string& docType) {
    std::string app = kDefaultApp;
    FILE* gotoFile = GOTO_OpenGotoFile(nullptr);
    if (!gotoFile) return app;
    GotoItem item {};
    if (GOTO_GetTableByCode(gotoFile, docType.c_str(), nullptr, &item) == GOTO_FOUND) {
        item.appName[sizeof item.appName - 1] = '\0';
        if (item.appName[0]) app = item.appName;
    }
    GOTO_CloseGotoFile(gotoFile);
    return app;
}

// Line 0 of a component: the one it has, or a first one made for a new document.
DTILINE S_FirstLine(DTICOMP comp, ElogRecord* rec) {
    DTILINE line = nullptr;
    if (DtiGetNthLine(comp, &line, 0, nullptr) == 0 && line) return line;
    DtiInsertNthLine(comp, &line, 0, rec);
    return line;
}

// Fills the header line and the detail lines. False (after the alert) when a component is missing.
bool S_FillDocument(DTIDOC doc, const FfdocFile& file, ElogRecord* rec) {
    DTICOMP header = nullptr, detail = nullptr;
    if (DtiGetComponent(doc, &header, "DOCH", nullptr) != 0 || !header ||
        (!file.details.empty() && (DtiGetComponent(doc, &detail, "DOCD", nullptr) != 0 || !detail))) {
        InfoAlert(kDocIdError);
        return false;
    }
    DtiSetLineData(S_FirstLine(header, rec), file.header.c_str(), rec);
    for (size_t k = 0; k < file.details.size(); ++k) {
        DTILINE line = nullptr;
        if (k == 0)
            line = S_FirstLine(detail, rec);
        else
            DtiInsertNthLine(detail, &line, static_cast<int>(k), rec);   // after the k lines filled
        DtiSetLineData(line, file.details[k].c_str(), rec);
    }
    return true;
}

}  // namespace

DTIDOC OpenNewDocumentWin(const char* docKey, const char* logicalName) {
    if (!docKey) return nullptr;
    void* main = WMGR_GetMainWin();
    DTIDOC doc = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "ffdoc", "OpenNewDocumentWin", "dkl", "Opening a document window");
    TryFrame frame("ffdoc");
    try {
        bool failed = false;
        ElogCatch(&rec, [&] {
            WMGR_SetWaitState(main, 1);
            QUORSESSION session = CWIN_AppGetQUORSession(main, logicalName);
            doc = session ? DtiCreateDocument(session, docKey) : nullptr;
            if (doc && DtiOpenDocument(doc, 0) != 0) DtiCloseDocument(&doc, nullptr);
            WMGR_SetWaitState(main, 0);
            return 0;
        }, [&] { failed = true; });
        if (failed) {
            WMGR_SetWaitState(main, 0);
            InfoAlert(rec.text);
            ERR_FailSilent();
        }
        return doc;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(main, 0);
        if (doc) DtiCloseDocument(&doc, nullptr);
        ERR_Propagate();
    }
}

void* LoadDocument(const char* docKey, DTIDOC doc, const char* logicalName) {
    void* main = WMGR_GetMainWin();
    void* win = nullptr;
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "ffdoc", "LoadDocument", "dkl", "Load a document window");
    TryFrame frame("ffdoc");
    try {
        // The document type's window library, loaded as the other document openers load it.
        std::string type(docKey + 17, strnlen(docKey + 17, 4));
        while (!type.empty() && type.back() == ' ') type.pop_back();
        std::string module = WMGR_TranslateModuleName(type.c_str());
        if (!RES_IsModuleLoaded(module.c_str())) RES_LoadModule(module.c_str(), (module + ".DAT").c_str());
        WMGR_SetWaitState(main, 1);
        win = DWIN_LoadDoc(doc, main, logicalName, 0);
        if (!win) {
            WMGR_SetWaitState(main, 0);
            return nullptr;
        }
        WIN_Init(win);
        DWIN_SetDocKey(win, docKey);
        RES_Notify(win, 10001);
        WMGR_SetWaitState(main, 0);
        DWIN_PutLabelOnDocWin(win, doc);
        WIN_Show(win);
        return win;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WMGR_SetWaitState(main, 0);
        if (win) WIN_Close(win);
        ERR_Propagate();
    }
}

void* ImportDocumentFile(const char* path) {
    std::string bytes;
    if (!path || !os::ReadWholeFile(path, bytes)) return nullptr;
    FfdocFile file;
    std::vector<std::string> faults;
    if (!FFDOC_ReadFile(bytes, file, faults)) {
        std::string text = kFileError;
        for (const std::string& fault : faults) text += "\n" + fault;
        InfoAlert(text);
        return nullptr;
    }
    std::string app = S_AppOfType(file.docType);
    DTIDOC doc = nullptr;
    {
        TryFrame opening("ffdoc");
        try {
            doc = OpenNewDocumentWin(file.key.c_str(), app.c_str());
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&opening, jump)) throw;
            return nullptr;   // reported where it failed
        }
    }
    if (!doc) {
        InfoAlert(kFileError);
        return nullptr;
    }
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "ffdoc", "ImportDocumentFile", "dkl", "Importing a document file");
    bool filled = false, failed = false;
    ElogCatch(&rec, [&] {
        filled = S_FillDocument(doc, file, &rec);
        return 0;
    }, [&] { failed = true; });
    if (failed) InfoAlert(rec.text);
    if (!filled || failed) {
        DtiCloseDocument(&doc, nullptr);   // nothing of a half-filled document reaches the host
        return nullptr;
    }
    void* win = nullptr;
    TryFrame frame("ffdoc");
    try {
        win = LoadDocument(file.key.c_str(), doc, app.c_str());
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        win = nullptr;
    }
    if (!win) {
        if (doc) DtiCloseDocument(&doc, nullptr);
        return nullptr;   // the file is kept: the document was not shown
    }
    DWIN_SetImportFile(win, path);   // the file goes once the host has stored the document
    return win;
}
