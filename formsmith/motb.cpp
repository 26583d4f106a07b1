// The build driver: parses each block of an ASD file, fills a screen build model from a clean
// block's parse tree, completes it with the library, template and menu-bar names, generates its
// resource script and writes the block's summary to the error log.
#include "formsmith/motb.h"

#include <cstring>
#include <memory>
#include <string>

#include "formsmith/kitseam.h"
#include "formsmith/srtrc.h"
#include "platform/os/os.h"

namespace {

// Runs each block through parsing, model filling and script generation, with MOTB_Init as the
// entry point. The parser leaves nodes in a shared tree; MOTB_WalkTree visits them parent first
// and MOTB_ApplyNode turns each action code into a model call. Which item a node changes depends
// on g_driver, where earlier nodes left the section and the current control and column numbers, so
// the visiting order matters. Error counts start afresh for each block and are summed for
// MOTB_Errors. MOTB_SetATK should come before MOTB_Init, since the names and the generator use
// that record.
enum class Section { None, Header, Line };

struct DriverState {
    // Held for the caller and not freed here.
    AtkRecord* atk = nullptr;
    // Set only while a block is built, and null otherwise, so that the handler in MOTB_Init can
    // free it after an exception.
    BuildModel* model = nullptr;
    Section section = Section::None;  // process-wide, kept from block to block
    // Numbers of the newest control and column, from 1; 0 means none yet in this block.
    int control = 0;
    int column = 0;
    bool errorMasterTaken = false;
};

DriverState g_driver;

// The length is bounded by the array, so a field that fills all 256 bytes without a terminator is
// still read correctly.
std::string S_Field(const char (&field)[256]) { return std::string(field, strnlen(field, sizeof field)); }

void S_NoFunction(const SyntaxNode& e) {
    UTIL_ErrorLog("a", 1, "FORMBAKE", "ERROR - No ID Function. Key Word = %s, ID = %d", e.keyword ? e.keyword : "",
                  e.action);
    // This happens while the model is being filled, after the block passed its error check, so
    // generation still runs and the summary shows the error.
    ++ASD_Counts().errors;
}

void S_UnknownSection() {
    motbkit::Trace("Internal ERROR - Unknown Section in Code Generation");
    UTIL_ErrorLog("a", 1, "FORMBAKE", "Internal ERROR - Unknown Section in Code Generation");
    ++ASD_Counts().errors;
}

// Applies a section-dependent action to the current control or column.
template <typename ControlOp, typename ColumnOp>
void S_BySection(ControlOp onControl, ColumnOp onColumn) {
    switch (g_driver.section) {
    case Section::Header: onControl(g_driver.control); break;
    case Section::Line: onColumn(g_driver.column); break;
    default: S_UnknownSection(); break;
    }
}

void S_NewControl(BuildModel* m, int type) {
    ++g_driver.control;
    // In a model that started empty, the new number is the count plus 1, so the control goes to
    // the end.
    MDL_AddControl(m, g_driver.control);
    if (type) MDL_SetControlType(m, g_driver.control, type);
}

void S_NewColumn(BuildModel* m, int kind) {
    ++g_driver.column;
    // List coordinates seen earlier may already have created column 1. Then the number 1 is not
    // above the count 1, and that column is reused and only given its kind.
    if (g_driver.column > MDL_ColumnCount(m)) MDL_AddColumn(m, g_driver.column);
    MDL_SetColumnKind(m, g_driver.column, kind);
}

// Chooses the option text when given, else the toolkit's resource, else the default (announced).
template <typename ToolkitText>
std::string S_Choose(const std::string& option, ToolkitText fromToolkit, const char* fallback,
                     const char* announcement) {
    // An empty option counts as not given, but an empty text from the toolkit is used as it is.
    // The announcement is a format with one %s, filled with the default.
    if (!option.empty()) return option;
    if (std::optional<std::string> text = fromToolkit(g_driver.atk)) return *text;
    UTIL_ErrorLog("a", 1, "MOTB", announcement, fallback);
    return fallback;
}

void S_BuildBlock(const char* path, const RcBuildOptions& options, int count) {
    SyntaxNode* tree = ASD_ParseTree();
    AsdCounts& counts = ASD_Counts();
    // A block with errors is only logged as canceled. One with neither errors nor nodes, such as
    // blank text at the end of a file, leaves no entry.
    if (counts.errors == 0 && count != 0) {
        ASD_LinkNodes(tree, 0, 0);
        UTIL_ErrorLog("a", 0, "FORMBAKE", "Parse Tree Built");
        BuildModel* model = MDL_New();
        g_driver.model = model;
        std::string library =
            S_Choose(S_Field(options.library), ATK_GetLibrary, "DEFLIB", "Using %s as the default library");
        MDL_SetLibrary(model, library.c_str());
        std::string templ =
            S_Choose(S_Field(options.templ), ATK_GetTemplate, "RC200.TXT",
                     "Using %s as the default RC Template file");
        MDL_SetTemplate(model, templ.c_str());
        // Set before the tree is applied, so a menu named in the block replaces the option; NONE
        // in the block keeps it.
        std::string menu = S_Field(options.menuBar);
        MDL_SetMenu(model, menu.empty() ? "NONE" : menu.c_str());

        MOTB_FillModel(model, tree);
        std::string destination = S_Field(options.destination);
        // Generation errors join the parse and fill errors, so the summary below shows the block's
        // total.
        counts.errors += SRTRC_Generate(g_driver.atk, model, options.flags, destination.c_str());

        // The name belongs to the model, so the summary must be written before the model is freed.
        const char* name = MDL_GetName(model) ? MDL_GetName(model) : "";
        motbkit::Trace("\nFORMBAKE complete on %s. %d Errors. %d Warnings\n", name, counts.errors, counts.warnings);
        UTIL_ErrorLog("a", 0, "FORMBAKE", "FORMBAKE complete on %s. %d Errors. %d Warnings", name, counts.errors,
                      counts.warnings);
        UTIL_ErrorLog("a", 0, nullptr, "%s", "");
        // Cleared before the free so that the handler in MOTB_Init cannot free the model again.
        g_driver.model = nullptr;
        MDL_Free(model);
    } else if (counts.errors != 0) {
        UTIL_ErrorLog("a", 0, "FORMBAKE", "FORMBAKE canceled due to errors in ASD file: %s", path);
        UTIL_ErrorLog("a", 0, nullptr, "%s", "");
    }
}

}  // namespace

// Restarts the item numbers but leaves the section as it was. The model stays the caller's.
void MOTB_FillModel(BuildModel* model, SyntaxNode* tree) {
    g_driver.model = model;
    g_driver.control = 0;
    g_driver.column = 0;
    MOTB_WalkTree(tree, 0);
}

// Siblings are followed in the loop and children by recursion, so depth grows with nesting alone.
// Index 0 means no child or sibling. A node is applied before its children, so a control exists by
// the time its width arrives.
void MOTB_WalkTree(SyntaxNode* tree, int i) {
    for (;;) {
        MOTB_ApplyNode(tree, i);
        if (tree[i].child) MOTB_WalkTree(tree, tree[i].child);
        if (tree[i].next == 0) return;
        i = tree[i].next;
    }
}

void MOTB_ApplyNode(SyntaxNode* tree, int i) {
    BuildModel* m = g_driver.model;
    const SyntaxNode& e = tree[i];
    // The node's kind tells which member of value is valid: a literal gives text and number 0, any
    // other kind gives null text and its number.
    const char* text = e.kind == kAsdLiteral ? e.value.text : nullptr;
    int number = e.kind == kAsdLiteral ? 0 : e.value.number;
    int& ctl = g_driver.control;
    int& col = g_driver.column;
    switch (e.action) {
    case 1: MDL_SetName(m, text); break;
    case 3: MDL_SetText(m, text); break;
    case 4: MDL_SetRows(m, number); break;
    case 5: S_NewColumn(m, 2); break;
    case 6: g_driver.section = Section::Header; break;
    case 7: S_BySection([&](int c) { MDL_AddControlField(m, c, text); }, [&](int c) { MDL_AddColumnField(m, c, text); }); break;
    case 8: S_BySection([&](int c) { MDL_SetControlWidth(m, c, number); }, [&](int c) { MDL_SetColumnWidth(m, c, number); }); break;
    case 9: S_BySection([&](int c) { MDL_SetControlKey(m, c, number); }, [&](int c) { MDL_SetColumnKey(m, c, number); }); break;
    case 10: S_BySection([&](int c) { MDL_SetControlProtect(m, c, number); }, [&](int c) { MDL_SetColumnProtect(m, c, number); }); break;
    case 11: S_BySection([&](int c) { MDL_SetControlMask(m, c, number); }, [&](int c) { MDL_SetColumnMask(m, c, number); }); break;
    case 12: S_BySection([&](int c) { MDL_SetControlJust(m, c, number); }, [&](int c) { MDL_SetColumnJust(m, c, number); }); break;
    case 13: S_BySection([&](int c) { MDL_SetControlEdit(m, c, number); }, [&](int c) { MDL_SetColumnEdit(m, c, number); }); break;
    // Accepted without effect; a code with no case at all is logged and counted as an error.
    case 14: break;
    case 15: MDL_SetColumnHeading(m, col, text); break;
    case 17: S_NewControl(m, 0); break;
    case 18: MDL_AddControlValue(m, ctl, text); break;
    case 19: g_driver.section = Section::Line; break;
    case 20: break;
    case 21:
        if (text && std::strcmp(text, "NONE") != 0) MDL_SetMenu(m, text);
        break;
    case 22: MDL_SetTableLabel(m, text); break;
    case 23: MDL_SetHeaderLabel(m, text); break;
    case 24: MDL_AddControlLabel(m, ctl, text); break;
    case 25: S_NewControl(m, 2); break;
    case 26: S_NewControl(m, 4); break;
    case 27: S_NewControl(m, 3); break;
    case 28: MDL_AddColumnLabel(m, col, text); break;
    case 29: MDL_SetLineLabel(m, text); break;
    case 31: S_BySection([&](int c) { MDL_AddControlValue(m, c, text); }, [&](int c) { MDL_AddColumnName(m, c, text); }); break;
    case 32: S_NewColumn(m, 1); break;
    case 33: MDL_SetControlName(m, ctl, text); break;
    case 34: MDL_SetCoordX(m, ctl, number); break;
    case 35: MDL_SetCoordY(m, ctl, number); break;
    case 36: S_NewControl(m, 5); break;
    case 37: MDL_AddControlValue(m, ctl, text); break;
    // Item 0 addresses the list area, which is the first column, whatever column is current.
    case 38: MDL_SetCoordX(m, 0, number); break;
    case 39: MDL_SetCoordY(m, 0, number); break;
    case kAsdNoAction: break;
    default: S_NoFunction(e); break;
    }
}

namespace {
int g_initErrors = 0;   // the errors of every block of the last MOTB_Init
}  // namespace

int MOTB_Errors(void) { return g_initErrors; }

// Returns 1 when the file cannot be opened or an exception stops the build, else 0. Blocks with
// errors still give 0, so callers need MOTB_Errors as well.
int MOTB_Init(const char* path, RcBuildOptions options) {
    AsdCounts& counts = ASD_Counts();
    counts = AsdCounts{};
    g_initErrors = 0;
    // A directory opens for reading here but reads nothing: it is refused like a missing file.
    std::unique_ptr<FILE, int (*)(FILE*)> file(path && !os::IsDirectory(path) ? os::OpenFile(path, "r") : nullptr,
                                               std::fclose);
    if (!file) {
        ++counts.errors;
        ++g_initErrors;
        motbkit::Trace("ERROR - could not open file %s\n", path ? path : "");
        UTIL_ErrorLog("a", 1, "FORMBAKE", "ERROR - could not open file %s", path ? path : "");
        MOTB_CannotExecute();
        return 1;
    }
    // An outside program calls this: nothing may be thrown past it. An unexpected failure ends
    // the file's build with an entry in the log.
    SyntaxNode* tree = ASD_ParseTree();
    // Declared outside the try so that the handler knows how many nodes have values to free.
    int count = 0;
    try {
        ASD_LinkKeywordTable();
        // A read error ends the file like its end does, so the loop always finishes.
        while (!std::feof(file.get()) && !std::ferror(file.get())) {
            // Each block is judged by its own errors, so a bad one does not cancel the next.
            // Blocks with 2, 0 and 1 errors leave 3 in g_initErrors.
            counts = AsdCounts{};
            // Clears the last block's links, since a zero child or next ends the walk.
            std::memset(static_cast<void*>(tree), 0, sizeof(SyntaxNode) * kParseTreeSize);
            count = ASD_ParseBlock(file.get());
            S_BuildBlock(path, options, count);
            g_initErrors += counts.errors;
            ASD_FreeValues(tree, count);
            // The values are gone now, so an exception in the next round must not free them again.
            count = 0;
        }
    } catch (...) {
        ASD_FreeValues(tree, count);
        MDL_Free(g_driver.model);
        g_driver.model = nullptr;
        UTIL_ErrorLog("a", 1, "FORMBAKE", "Internal ERROR - build of %s stopped", path);
        ++g_initErrors;
        return 1;
    }
    return 0;
}

// Counts for the current block only and returns the new number.
int MOTB_IncrWarnCount(void) { return ++ASD_Counts().warnings; }

void MOTB_SetATK(AtkRecord* atk) { g_driver.atk = atk; }

AtkRecord* MOTB_GetATK(void) { return g_driver.atk; }

int MOTB_ErrLibInit(void) {
    if (g_driver.errorMasterTaken) return 1;
    // Set before the attempt, so the error frames are initialised at most once per process; later
    // calls return 1 at once.
    g_driver.errorMasterTaken = true;
    try {
        return motbkit::InitErrorFrames();
    } catch (...) {
        return 0;
    }
}

void MOTB_CannotExecute(void) { motbkit::InfoAlert("FORMBAKE cannot execute.  Check ZI.VEZ and ERROR.LOG for errors."); }
