// The kit's resource editor: attribute pages that classes plug into their class record's editor
// slot, the editor loop driven by the interaction script, the editing of loaded modules (adding,
// replacing, renaming and deleting resources, writing edited objects back) and the resource
// chooser. Page events: 220 load the widgets from the edited resource, 221 store them into it,
// 222 compare (set the context's modified flag when they differ).
#pragma once

#include <cstdint>

#include "platform/kit/kitobj.h"

// 2230 goes to the pages still open after another page stored its resource: a page that shows
// parts of other resources (a grid's columns, say) shows them again.
enum { REDIT_EV_LOAD = 220, REDIT_EV_STORE = 221, REDIT_EV_COMPARE = 222, REDIT_EV_OTHER_STORED = 2230 };

// A page registration, put into a class record's editor slot. recordSize is 32 when two values
// follow and 40 when six do; the values are kept for the editor's layout and not otherwise read.
struct REDIT_PageReg {
    CLASS_Rec* cls;
    int32_t reserved1;
    int32_t recordSize;
    NfyProc pageProc;
    int32_t reserved2;
    int32_t privateSize;     // bytes of the page's private block
    const char* module;      // resource module holding the page window "Page"
    int16_t values[6];
};

// The editor's record of the resource being edited on one page.
struct REDIT_Context {
    int32_t reserved;
    void* resource;          // the edited resource (the module's kept instance)
    void* page;              // the page window
    int32_t modified;        // set to 1 by a page when the resource has changed
    char fullName[257];
};

// Set-up and end of the editor and of the script kit around it (each returns 1).
int REDIT_SetUp();
int REDIT_Init();
int REDIT_Install();
void REDIT_Exit();
int SCRPT_Init();
int SCRPT_Install();
void SCRPT_Exit();
int SCVRB_Init();
int SCVRB_Install();
void SCVRB_Exit();
int SCPED_Init();
int SCPED_Install();
int RES_Install();
void RES_Exit();

// Runs the editor until the user closes it (script: "redit quit", or the script's end).
int REDIT_Run();

// Opens the page of a resource ("module.name", or "module.name.child" for an object inside it) whose class, or a base class, has a page
// registration: the page window, its private block and its context; events 0 then 220. Null
// (error through the frames) when the resource is missing or no class of it has a page.
void* REDIT_OpenPage(const char* fullName);
// Closes a page. With store, 222 then, when the flag is set, 221 and the resource is marked
// edited; without, nothing of the resource changes. 1 when the resource was stored.
int REDIT_ClosePage(void* page, int store);
void* REDIT_GetCurPage();
REDIT_Context* REDIT_GetContext(void* page);
void* REDIT_GetPrivate(void* page);
void* REDIT_GetResource(void* page);
// The registration found in the class record of the object or of its nearest base; null when none.
REDIT_PageReg* REDIT_FindPageReg(CLASS_Rec* cls);
// The page procedure of the base class of cls (the first base with a registration); null when none.
NfyProc REDIT_BasePageProc(CLASS_Rec* cls);
// The default page procedure: propagates 220 and 221 to the page's children, then WIN_DefNfy.
int REDIT_DefNfy(void* page, int event);

// Marks an object as edited, so saving its module writes its class attributes back. An attribute
// set with REDIT_SetEditedAttr is written as given, after the class members.
void REDIT_MarkEdited(void* object);
void REDIT_SetEditedAttr(void* object, const char* attr, const char* text);
void REDIT_SetEditedNumber(void* object, const char* attr, int64_t number);   // written as a number

// Module edits on loaded modules; each is 1 on success, 0 (reason in STR_Printf) otherwise.
// The object is written as the new resource; its module and name become the given ones.
int REDIT_AddResource(const char* module, const char* name, void* object);
int REDIT_ReplaceResource(const char* fullName, void* object);
int REDIT_RenameResource(const char* fullName, const char* newName);
int REDIT_DeleteResource(const char* fullName);
// Saves the module to its file (whole or not at all); 1 when written.
int REDIT_SaveModule(const char* module);

// A modal list of the full names of the resources of the classes (null: every class); the
// chosen full name (freed with STR_Dispose), or null when cancelled.
char* RSELW_ChooseRes(CLASS_Rec** classes, int count, const char* title);
// The same list, of the resources of one module only (null: every module).
char* RSELW_ChooseResIn(CLASS_Rec** classes, int count, const char* title, const char* module);

// The attribute of resources of the class (or a subclass) names a resource of the resource's own
// module by its name alone, without the module: renaming that resource renames it there too, and
// deleting it asks first, as for the names held whole.
void REDIT_NoteBareNameAttr(const char* className, const char* attr);

// The script-library set-up the editor's program makes (scripts are resources of the kit's own
// kind "script"): 1 each; the status is kept and read back.
int WKSCR_Init();
int WKSCR_RegisterScripts();
void WKSCR_SetStatus(int status);
int WKSCR_GetStatus();
// The program's arguments, kept for the editor (argv[1..] are library files opened at start).
void APP_SetArgs(int argc, char** argv);
int APP_GetArgCount();
const char* APP_GetArg(int n);
