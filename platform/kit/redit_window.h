// The resource editor's window and the commands that its menus and the script verb "redit" share
// (redit_window.cpp). Inside the kit.
#pragma once

#include <string>

namespace kitredit {

// The editor's window, listing the resources of the modules of the program's arguments.
void* MakeWindow();
// The window is gone: the editor forgets it, its modules and their unsaved marks.
void Forget();
// A library file was loaded: its module is listed from now on.
void NoteLoaded(const char* path);
void Refresh();
// A page's menu bar (OK, Cancel) and whether a menu choice is one of them (ok: it is OK).
void* PageMenuBar();
// Shows the bar on the window, which owns it from now on: the bar goes when the window goes (a
// bar left behind stays on the kit's list of menus that every later window destroy walks).
void GiveMenuBar(void* window, void* bar);
// The attribute of resources of the class names a resource of their own module by its name alone.
void NoteBareNameAttr(const char* className, const char* attr);
bool IsPageChoice(int id, bool* ok);
// A page stored its edits into the resource: its module has unsaved edits.
void NoteStored(void* resource);
// Whether module is one the editor edits; any module when no editor runs.
bool IsEditedModule(const char* module);

// The commands; each is true when done (a refusal says why through STR_Printf or an alert).
// Loading a library of a module that is loaded already is refused with a word to the person (told).
bool Load(const char* path, bool* told = nullptr);
bool Save(const std::string& module);
bool Add(const std::string& module, const std::string& name, const std::string& className);
bool Copy(const std::string& fullName, const std::string& name);
bool Rename(const std::string& fullName, const std::string& name);
bool Replace(const std::string& fullName, const std::string& source);
// Asks first when other resources name the one deleted.
bool Delete(const std::string& fullName);
// Whether the editor may be left: with unsaved edits the user is asked to save them (Yes saves,
// No drops them, Cancel stays).
bool MayLeave();
void Quit();

}  // namespace kitredit
