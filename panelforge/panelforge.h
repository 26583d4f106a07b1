// PANELFORGE, the resource editor program: start-up, the library directory, the edit-mode class
// procedures, the page registrations of the suite's classes and the shared page utilities.
#pragma once

#include <string>

#include "platform/kit/kit.h"

// The start routine: prepares the kit and the suite's libraries, registers the classes and pages,
// runs the editor until it is closed and restores the working directory. 0.
int PF_Start(int argc, char** argv);
// The start routine up to the editor's run: the kit, the libraries, the classes, their pages and
// the libraries named in argv.
void PF_Prepare(int argc, char** argv);

// The library directory for a VE_VEVO value and the two homes (null when unset): "" when the
// working directory is to stay.
std::string PF_LibDirFor(const char* vevo, const char* lhome, const char* rhome);
// Changes to the library directory of the environment; 1 when it changed.
int S_ChangeToLibDir();
// The kit's plain procedures for the suite's classes while they are edited.
void S_SetEditModeProcs();
void S_Terminate();
// Every page registration, in the program's order.
void PF_RegisterPages();

// The page registrations and page procedures.
void FLDSPED_Register();
void LKUPED_Register();
void CLBED_Register();
void CWINED_Register();
void TWINED_Register();
void CSPED_Register();
void CHTSPED_Register();
void CCBOXED_Register();
void CCBUTED_Register();
void PNLSTED_Register();
void DPANLED_Register();
int FLDSPED_PageNfy(void* page, int event);
int LKUPED_PageNfy(void* page, int event);
int CSPED_PageNfy(void* page, int event);
int CHTSPED_PageNfy(void* page, int event);
int CWINED_PageNfy(void* page, int event);
int TWINED_PageNfy(void* page, int event);
int DPANLED_PageNfy(void* page, int event);
int CCBUTED_PageNfy(void* page, int event);
int CCBOXED_PageNfy(void* page, int event);
int CCBOXED_EditNfy(void* box, int event);
int CCBUTED_EditNfy(void* button, int event);
int CLBED_PageNfy(void* page, int event);
int PNLSTED_PageNfy(void* page, int event);

// The lookup page's row editor: the row's name (two-column lists; owned) and field specification.
struct LKUPES_Row {
    char* name;
    void* spec;
};
// 1 when confirmed (the chosen specification is in the row), 0 when cancelled; a typed name stays.
int LKUPES_EditRow(LKUPES_Row* row, int number, int count, const char* caption, int pair);

// ---- Shared page utilities ("OECom") -------------------------------------------------------------
void OECOM_SetToNewStr(char** holder, const char* text);
void OECOM_DeepKillVStrArray(DynArray** holder);
void OECOM_DeepCopyVStrArray(DynArray** holder, const DynArray* source);
void OECOM_DeepCopyResArray(DynArray** holder, const DynArray* source);
void OECOM_DeepKillResArray(DynArray** holder);
int OECOM_IsResInDisplayClasses(const void* resource, const DynArray* classes);
void OECOM_RetrieveAllResInDisplayClasses(const DynArray* classes, DynArray** holder);
void OECOM_RetrieveResInModule(const DynArray* classes, const char* module, DynArray** holder);
int OECOM_GetModuleName(const char* fullName, char** holder);
int OECOM_GetResName(const char* fullName, char** holder);
int OECOM_IsStrSpaces(const char* text);

namespace pf {
// The page widget of that name (searched below the page window), or null.
void* Widget(void* page, const char* name);
// A text field's text, "" when absent.
std::string Text(void* page, const char* name);
void SetText(void* page, const char* name, const char* text);
bool Checked(void* page, const char* name);
void SetChecked(void* page, const char* name, bool on);
// A choice whose items stand for the numbers of an attribute, as the number alone ("3") or after
// a name ("Read (1001)"): the chosen number (-1 without a choice); choosing the item of a number
// (none when no item has it).
int ChoiceNumber(void* page, const char* name);
void ChooseNumber(void* page, const char* name, int value);
// Sets the page's modified flag.
void Modified(void* page);
// Passes an event on to the page of the class's base (or the editor's default).
int Base(CLASS_Rec* cls, void* page, int event);
// Fills a registration and puts it into the class's editor slot.
void Register(REDIT_PageReg& reg, CLASS_Rec* cls, int recordSize, NfyProc proc, int privateSize, const char* module,
              std::initializer_list<int16_t> values);
}  // namespace pf
