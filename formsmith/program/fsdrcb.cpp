// The document build window "DrcbWin": builds a document's header and detail definitions
// (code + "DOCH.ASD", code + "DOCD.ASD") into scripts with the build driver and has them
// assembled into code + ".RC" through the document template; one code or a list file of codes.
// Objects are reached by position; each keeps its setting under its name (section_key).

#include <cstdio>
#include <fstream>
#include <string>

#include "formsmith/atk.h"
#include "formsmith/drcb.h"
#include "formsmith/errlog.h"
#include "formsmith/motb.h"
#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitevt.h"
#include "platform/kit/kitext.h"
#include "platform/kit/kitfile.h"
#include "platform/kit/kitmem.h"
#include "platform/kit/kitwin.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

constexpr int kCreate = 0, kPress = 150, kStore = 10001;
constexpr size_t kListLine = 80;
// A document code names files (code + "DOCH.RC"): at most 56 characters, no path characters.
constexpr int kMaxCode = 56;

void* g_window = nullptr;

void* S_At(int index) { return g_window ? RES_GetChild(g_window, index) : nullptr; }
void* S_At(int panel, int index) {
    void* p = S_At(panel);
    return p ? RES_GetChild(p, index) : nullptr;
}
std::string S_Text(void* ted) { return ted ? TED_GetText(ted) : ""; }
void S_Message(const std::string& text) {
    if (void* line = S_At(5)) {
        TED_SetText(line, text.c_str());
        VOBJ_Redraw(line, 1);
    }
    EVT_Flush();
}
std::string S_BaseDir() { return FSELW_GetCurDir(); }
std::string S_WorkDir() { return FS_ClaimWorkDir(S_BaseDir()); }
bool S_ChoiceIsTwo(void* cbox) { return cbox && CBOX_HasSel(cbox) && CBOX_GetCurId(cbox) == 2; }

constexpr const char* kDefaultHelp = "Select radio button, enter document code or list, and press Build...";
constexpr const char* kCountsHelp = "Enter document .rc file information";
constexpr int kEnter = 102, kLeave = 103;

void S_Help(const char* text) {
    if (g_window) WIN_SetHelpLine(g_window, text);
}

// The help line an object shows while the pointer is over it (null: none of its own).
const char* S_HelpFor(void* object) {
    struct Entry {
        int panel, index;
        const char* text;
    };
    static const Entry kHelp[] = {
        {0, 0, "Select this radio button for building one document..."},
        {0, 1, "Select this radio button for building a list of documents..."},
        {2, -1, "Enter template use to build documents..."},
        {6, 2, "Enter library name to which documents belong..."},
        {1, 4, "Enter number of header panels required..."},
        {1, 5, "Enter number of Panel Lists required..."},
        {1, 6, "Enter number of DPANLS containing pnlsts panels required..."},
        {6, 3, "Enter the FORMBAKE Template file name and path..."},
        {6, 4, "Enter the list of subsystems for fonts/colors..."},
        {3, -1, "Press to build document RC file..."},
        {4, -1, "Press to quit utility..."},
        {7, -1, "Select to save settings on exit..."},
        {6, 0, "Select method of labeling TEds..."},
        {6, 1, "Select how to position the widgets..."},
    };
    if (object == S_At(1, 0)) {
        bool code = S_At(0, 0) && BUT_IsOn(S_At(0, 0));
        return code ? "Enter document code..." : "Enter the list of document codes...";
    }
    for (const Entry& e : kHelp)
        if (object == (e.index < 0 ? S_At(e.panel) : S_At(e.panel, e.index))) return e.text;
    return nullptr;
}

bool S_IsCountField(void* object) { return object == S_At(1, 4) || object == S_At(1, 5) || object == S_At(1, 6); }

// Pointer entering and leaving an object: its own help line, then the default one back (the
// count fields leave a line about the document's script instead).
void S_PointerHelp(void* object, int event) {
    if (event == kEnter) {
        if (const char* text = S_HelpFor(object)) S_Help(text);
    } else if (event == kLeave) {
        S_Help(S_IsCountField(object) ? kCountsHelp : kDefaultHelp);
    }
}

int S_WindowProc(void* window, int event) {
    if (event == kStore) {
        PANEL_PropagateNfy(window, kStore);
        return 1;
    }
    if (event == KEV_DESTROY && window == g_window) g_window = nullptr;  // closed by any means
    int result = WIN_DefNfy(window, event);
    if (event == kCreate) WIN_SetHelpLine(window, kDefaultHelp);
    return result;
}

int S_PanelProc(void* panel, int event) {
    if (event == kStore) {
        PANEL_PropagateNfy(panel, kStore);
        return 1;
    }
    return PANEL_DefNfy(panel, event);
}

int S_FieldProc(void* ted, int event) {
    if (event == kStore) {
        FS_SaveWidgetValue(ted, TED_GetText(ted));
        return 1;
    }
    S_PointerHelp(ted, event);
    int result = TED_DefNfy(ted, event);
    std::string value;
    if (event == kCreate && FS_LoadWidgetValue(ted, &value)) TED_SetText(ted, value.c_str());
    return result;
}

int S_ChoiceProc(void* cbox, int event) {
    if (event == kStore) {
        FS_SaveWidgetValue(cbox, S_ChoiceIsTwo(cbox) ? "Y" : "N");
        return 1;
    }
    S_PointerHelp(cbox, event);
    int result = CBOX_DefNfy(cbox, event);
    std::string value;
    if (event == kCreate && FS_LoadWidgetValue(cbox, &value)) {
        CBOX_GoToId(cbox, value == "Y" || value == "y" ? 2 : 1);
        if (CBOX_IsValid(cbox)) CBOX_SelectCur(cbox);
    }
    return result;
}

// The source text as a document code or the path of a list file (128 characters).
void S_SourceMode(bool code) {
    if (void* source = S_At(1, 0)) {
        TED_SetMaxChars(source, code ? kMaxCode : 128);
        TED_SetCaption(source, code ? "Document Code" : "Document List");
    }
    if (void* label = S_At(1, 7)) LABEL_SetText(label, code ? "Document code" : "Document list file");
}

int S_CodeRadioProc(void* radio, int event) {
    if (event == kStore) {
        if (BUT_IsOn(radio)) FS_SaveWidgetValue(S_At(0), "Y");
        return 1;
    }
    S_PointerHelp(radio, event);
    int result = BUT_DefNfy(radio, event);
    if (event == kPress) S_SourceMode(true);
    return result;
}

int S_ListRadioProc(void* radio, int event) {
    if (event == kStore) {
        if (BUT_IsOn(radio)) FS_SaveWidgetValue(S_At(0), "N");
        return 1;
    }
    S_PointerHelp(radio, event);
    int result = BUT_DefNfy(radio, event);
    if (event == kPress) {
        S_SourceMode(false);
        FSELW_TypeList* types = FSELW_InitTypeList();
        FSELW_AddType(types, "Document List File (*.*)", "*.*");
        char path[256] = {};
        FP_SelectorDir kept;
        int chosen = FSELW_SelectFile("Select document list file to Load..", "untitled.c", types, path, sizeof path);
        FSELW_DisposeTypeList(types);
        TED_SetText(S_At(1, 0), chosen && path[0] ? path : "LISTNAME.EXT");
    }
    return result;
}

int S_SaveOnExitProc(void* check, int event) {
    if (event == kStore) {
        FS_SaveWidgetValue(check, BUT_IsOn(check) ? "Y" : "N");
        return 1;
    }
    S_PointerHelp(check, event);
    int result = BUT_DefNfy(check, event);
    std::string value;
    if (event == kCreate && FS_LoadWidgetValue(check, &value)) {
        if (value == "Y" || value == "y") BUT_SetOn(check);
        else BUT_SetOff(check);
    }
    return result;
}

int S_BuildProc(void* button, int event) {
    S_PointerHelp(button, event);
    int result = BUT_DefNfy(button, event);
    if (event == kPress) DRCB_Build(button);
    return result;
}

int S_QuitProc(void* button, int event) {
    S_PointerHelp(button, event);
    int result = BUT_DefNfy(button, event);
    if (event != kPress) return result;
    ALRTW_Alert* alert = ALRTW_DefWarningAlrtW("Confirm:  Do you wish to quit Builder?");
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    if (answer != ALRTW_OK) return result;
    void* window = g_window;
    if (void* check = S_At(7); check && BUT_IsOn(check)) {
        WIN_ResetState(window);
        bool saved = FS_SaveSettings(window, kStore);
        VOBJ_SetStockPointer(window, 0);
        if (!saved) return result;   // stays open with its values
    }
    WIN_Close(window);
    return result;
}

void S_InstallProcs(void* window) {
    RES_SetNfy(window, S_WindowProc);
    for (int panel : {0, 1, 6}) RES_SetNfy(S_At(panel), S_PanelProc);
    RES_SetNfy(S_At(0, 0), S_CodeRadioProc);
    RES_SetNfy(S_At(0, 1), S_ListRadioProc);
    for (int field : {0, 4, 5, 6}) RES_SetNfy(S_At(1, field), S_FieldProc);
    RES_SetNfy(S_At(2), S_FieldProc);
    RES_SetNfy(S_At(3), S_BuildProc);
    RES_SetNfy(S_At(4), S_QuitProc);
    RES_SetNfy(S_At(6, 0), S_ChoiceProc);
    RES_SetNfy(S_At(6, 1), S_ChoiceProc);
    for (int field : {2, 3, 4}) RES_SetNfy(S_At(6, field), S_FieldProc);
    RES_SetNfy(S_At(7), S_SaveOnExitProc);
}

void S_Alert(const char* message) {
    char text[300];
    std::snprintf(text, sizeof text, "Cannot Execute !\n%s", message);
    FP_Info(text);
}

// Loads the subsystems and the toolkit record once per run; false after its alert.
bool S_LoadToolkit() {
    std::string subsystems = S_Text(S_At(6, 4));
    if (subsystems.empty()) {
        UTIL_ErrorLog("w", 0, "UTILS", "Subsystems not set");
        S_Alert("Subsystems must be set before continuing");
        return false;
    }
    if (!FS_LoadSubsystems(subsystems.c_str())) {
        UTIL_ErrorLog("w", 0, "UTILS", "Unable to load application subsystems");
        S_Alert("Unable to load application subsystems");
        return false;
    }
    FS_ToolkitLoaded() = true;
    AtkRecord* atk = MOTB_GetATK() ? MOTB_GetATK() : ATK_Init("FORMBAKE");
    if (!atk) {
        UTIL_ErrorLog("w", 0, "UTILS", "Internal error : Unable to create toolkit structure");
        S_Alert("Internal error : Unable to create toolkit structure");
        return false;
    }
    MOTB_SetATK(atk);
    if (ATK_LoadFonts(MOTB_GetATK()) == 0) {
        UTIL_ErrorLog("w", 0, "UTILS", "Unable to load fonts or colors");
        S_Alert("Unable to load fonts or colors");
        return false;
    }
    return true;
}

// The work directory for a code: made when missing, never emptied (the conversion chain leaves
// the definitions there); the base directory's definitions of the code, when there are any, are
// copied into it.
void S_PrepareWorkDir(const std::string& code) {
    std::string work = S_WorkDir();
    if (!os::IsDirectory(work)) os::MakeDirectories(work);
    for (const char* part : {"DOCH.ASD", "DOCD.ASD"}) {
        std::string from = S_BaseDir() + code + part;
        if (os::FileExists(from)) FMGR_Copy(from.c_str(), (work + "/" + code + part).c_str());
    }
}

// A code that names no file of its own (empty, too long, a path) is refused with a message
// before any file is touched.
bool S_CodeAccepted(const std::string& code) {
    if (!code.empty() && os::IsSafeName(code, kMaxCode)) return true;
    S_Message("DOCFORMBAKE ERROR:  [ " + code + " ] is not a document code (1 to " + std::to_string(kMaxCode) +
              " characters, no path)...");
    return false;
}

void S_CopyText(char* target, size_t size, const std::string& text) { os::Utf8CopyTo(target, size, text); }

// The installation's templates of a document build, in its library folder.
constexpr const char* kPartsTemplate = "DOCRC.TXT";
constexpr const char* kDocumentTemplate = "DOCTMPLT.DRT";

// The document template: the name given (the installation's when none is), in the run folder, or
// a bare name missing there from the installation's library folder.
std::string S_DocumentTemplate(std::string name) {
    if (name.empty()) name = kDocumentTemplate;
    std::string here = S_BaseDir() + name;
    if (os::FileExists(here) || !os::IsSafeName(name, 255) || os::LibraryDirectory().empty()) return here;
    std::string installed = os::JoinPath(os::LibraryDirectory(), name);
    return os::FileExists(installed) ? installed : here;
}

long S_Count(int index) {
    long value = 0;
    return STR_ScanLong(S_Text(S_At(1, index)).c_str(), &value) ? value : 0;
}

}  // namespace

void DRCB_ShowResult(int result) {
    std::string text = "DOCFORMBAKE ERROR:  ";
    // What is missing or wrong leads the line, where the person sees it; the log keeps it too.
    if (!DRCB_LastFailure().empty()) text += DRCB_LastFailure() + ". ";
    switch (result) {
        case 1: text += "Related DOCH.RC file not found..."; break;
        case 2: text += "Related DOCD.RC file not found..."; break;
        case 3: text += "Related DOCB.RC file not found..."; break;
        case 4: text += "Build Template file not found..."; break;
        case 5: text += "FATAL ERROR - Contact Lanternfold Group..."; break;
        default:
            text += " [ CODE: " + std::to_string(result) + " ]UNKNOWN ERROR - Contact Lanternfold Group...";
            break;
    }
    S_Message(text);
}

void DRCB_BuildDocument(const std::string& code, const std::string& library, const std::string& templatePath,
                        const DocCounts& counts) {
    if (!S_CodeAccepted(code)) return;
    S_PrepareWorkDir(code);
    RcBuildOptions options{};
    options.flags = (S_ChoiceIsTwo(S_At(6, 0)) ? 1u : 0u) | (S_ChoiceIsTwo(S_At(6, 1)) ? 16u : 0u);
    S_CopyText(options.library, sizeof options.library, library);
    // The parts are built with the parts template: a table template makes no parts.
    std::string parts = S_Text(S_At(6, 3));
    S_CopyText(options.templ, sizeof options.templ, parts.empty() ? kPartsTemplate : parts);
    S_CopyText(options.destination, sizeof options.destination, "./");
    FS_SetBusy(g_window, 1);
    std::string work = S_WorkDir() + "/" + code;
    int header = MOTB_Init((work + "DOCH.ASD").c_str(), options);
    bool headerBuilt = header == 0 && MOTB_Errors() == 0;
    int detail = MOTB_Init((work + "DOCD.ASD").c_str(), options);
    bool detailBuilt = detail == 0 && MOTB_Errors() == 0;
    if (header == 0 && detail == 0 && !(headerBuilt && detailBuilt)) {
        // A part whose script was not written would leave an earlier one for the merge to take.
        S_Message("FORMBAKE ERROR:  [ " + code + " ] the header or detail script could not be built; see the error log...");
    } else if (header == 0 && detail == 0) {
        int result = DRCB_Merge(code.c_str(), library.c_str(), templatePath.c_str(), counts);
        if (result == 0) S_Message("DOCFORMBAKE SUCCESS:  [ " + code + " ] document has been built...");
        else DRCB_ShowResult(result);
    } else if (detail == 0) {
        S_Message("FORMBAKE ERROR:  Related DOCH.ASD not found...");
    } else if (header == 0) {
        S_Message("FORMBAKE ERROR:  Related DOCD.ASD not found...");
    } else {
        S_Message("FORMBAKE ERROR:  Related DOCH.ASD and DOCD.ASD not found...");
    }
    FS_SetBusy(g_window, 0);
    EVT_Flush();
}

void DRCB_BuildList(const std::string& path, const std::string& library, const std::string& templatePath,
                    const DocCounts& counts) {
    std::ifstream list(path, std::ios::binary);
    if (!list) {
        UTIL_ErrorLog("a", 6, "DOCFORMBAKE", "Cannot open List File:  %s", path.c_str());
        return;
    }
    std::string line;
    int skipped = 0;
    while (std::getline(list, line)) {
        if (line.size() > kListLine) line.resize(kListLine);
        size_t end = line.find_last_not_of(" \t\r\n");
        size_t begin = line.find_first_not_of(" \t");
        if (end == std::string::npos) continue;
        std::string code = line.substr(begin, end + 1 - begin);
        if (!os::IsSafeName(code, kMaxCode)) {
            // Said in the log and in the closing message: later lines overwrite the message line.
            UTIL_ErrorLog("a", 6, "DOCFORMBAKE", "List line skipped, not a document code:  %s", code.c_str());
            ++skipped;
            continue;
        }
        DRCB_BuildDocument(code, library, templatePath, counts);
    }
    S_Message("DOCFORMBAKE MESSAGE:  Completed List Building..." +
              (skipped ? " " + std::to_string(skipped) + " not a code, see ERROR.LOG" : ""));
}

void DRCB_Build(void* button) {
    S_Message("");
    FS_SetBusy(button, 1);
    if (!FS_ToolkitLoaded() && !S_LoadToolkit()) {
        FS_SetBusy(button, 0);
        return;
    }
    if (FS_ToolkitLoaded()) VOBJ_Disable(S_At(6, 4));
    std::string library = S_Text(S_At(6, 2));
    std::string templatePath = S_DocumentTemplate(S_Text(S_At(2)));
    bool codeMode = S_At(0, 0) && BUT_IsOn(S_At(0, 0));
    std::string source = S_Text(S_At(1, 0));
    DocCounts counts{static_cast<int32_t>(S_Count(4)), static_cast<int32_t>(S_Count(5)),
                     static_cast<int32_t>(S_Count(6))};
    if (codeMode) DRCB_BuildDocument(source, library, templatePath, counts);
    else DRCB_BuildList(source, library, templatePath, counts);
    FS_SetBusy(button, 0);
}

std::string DRCB_DocCodeFromName(const char* name) {
    FP_List* found = FP_FindFiles((S_WorkDir() + "/*.ASD").c_str());
    int count = FP_Count(found);
    FP_FreeList(found);
    std::string code = name ? name : "";
    if (count > 3 || code.size() < 4) return "";
    code.resize(code.size() - 4);
    if (code.size() > 4) code.resize(code.size() - 4);
    return code;
}

void DRCB_OpenWindow(const char* code) {
    // The window works in the file selector's folder, named by full paths: the process's own
    // working folder (its settings and logs) stays where the person started it.
    std::string base = S_BaseDir();
    if (!os::IsDirectory(base)) {
        FP_Info(("The folder " + base + " no longer exists: the document build cannot open there.").c_str());
        return;
    }
    if (g_window) WIN_Close(g_window);  // its procedure forgets it as it is destroyed
    g_window = WIN_Load("Utils", "DrcbWin");
    if (!g_window) return;
    S_InstallProcs(g_window);
    WIN_Init(g_window);
    std::string entry;
    bool stored = FS_LoadWidgetValue(S_At(0), &entry);
    bool codeMode = !stored || entry == "Y" || entry == "y";
    S_SourceMode(codeMode);
    BUT_SetOn(S_At(0, codeMode ? 0 : 1));
    if (code && *code) TED_SetText(S_At(1, 0), code);
    WIN_Show(g_window);
}
