// Resource libraries: modules loaded from ".dat" files that panelcc compiles from resource
// scripts, and the lookups that instantiate windows, menus, strings, lists, keys, colours,
// pictures and objects of registered classes from them. Module and resource names match without
// regard to letter case.
#pragma once

#include "platform/kit/kitobj.h"

// Loads a library file under a module name ("WKRES", "WKRES.dat"). The file is found as named,
// then along HL_PATH, then in the installation's library directory. 1 when loaded (or already
// loaded under that name), 0 when missing or malformed (the reason goes to STR_Printf).
int RES_LoadModule(const char* module, const char* file);
// Loads a library by its full path; the module name is the one the library declares. 1 / 0.
int RES_LoadFile(const char* path);
int RES_IsModuleLoaded(const char* module);
void RES_UnloadModule(const char* module);

// 1 when the module holds a resource of that name (and, when cls is not null, of that class or
// a class derived from it).
int RES_Exists(const char* module, const char* name, CLASS_Rec* cls);

// A new instance of a resource (object tree, menu, list, key list, colour, picture or object of a
// registered class), not yet created; released with RES_Release. Null when absent.
void* RES_Load(const char* module, const char* name);
void* RES_LoadCopy(const char* module, const char* name);
// The instance the kit keeps for a resource: made on first use, the same on every call, freed
// when its module is unloaded. RES_Release on it does nothing. Null when absent.
void* RES_Get(const char* module, const char* name);
// Full names "module.name".
void* RES_FindByFullName(const char* fullName);      // kept instance
void* RES_LoadByFullName(const char* fullName);      // new instance

// Text resources; the text belongs to the kit. Null when absent.
const char* RES_GetString(const char* module, const char* name);
const char* RES_LoadString(const char* module, const char* name);
// The n-th text (from 0) of a string list resource; null when absent.
const char* RES_GetListString(const char* module, const char* list, int n);
int RES_GetListCount(const char* module, const char* list);

// Windows: a new window of a window resource, not yet initialised or shown; null when absent.
void* WIN_Load(const char* module, const char* name);
// The same with an instance of the given size (at least the class's), for a program's own data.
void* WIN_LoadSized(const char* module, const char* name, size_t instanceBytes);

// Menus.
void* MENU_Load(const char* module, const char* name);
void* MENU_CreateFromRes(const char* module, const char* name);

// Walks over the kept instances of every loaded module's resources, module by module in load
// order and resources in library order: the first (of a class or a derived one), then the one
// after a given instance; null at the end.
void* RES_First();
void* RES_Next(const void* object);
void* RES_FirstOfClass(CLASS_Rec* cls);
void* RES_NextOfClass(const void* object, CLASS_Rec* cls);
// A new copy of an object that came from a resource (a window or any object inside one), made
// from the resource as the library holds it; flag is kept for the caller's meaning. Null when the
// object did not come from a loaded resource.
void* RES_Instantiate(const void* object, int flag);
// A new instance the caller keeps (as RES_Load).
void* RES_LoadKept(const char* module, const char* name);
// A copy of the n-th text of a string list (freed with STR_Dispose); null when absent.
char* RES_LoadListString(const char* module, const char* list, int n);

// Writes a loaded module back as a library file (whole or not at all); 1 when written.
int RES_SaveModule(const char* module, const char* file);
