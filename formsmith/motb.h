// The build library MOTB: turns every TABLE..END block of an ASD file into a resource script. Its
// exported names are the interface that outside programs load by name.
#pragma once

#include <cstdint>

#include "formsmith/asd.h"
#include "formsmith/atk.h"
#include "formsmith/errlog.h"
#include "formsmith/mdl.h"

// Build options, passed by value. Empty texts mean "not given".
struct RcBuildOptions {
    uint32_t flags;          // 1: text areas beside text edits; 16: lay controls out on the grid
    char library[256];       // resource library name
    char templ[256];         // resource-script template file
    char menuBar[256];       // menu-bar name
    char destination[256];   // output directory of the scripts
};

// Builds every block of the ASD file at path: 0 when the file was read, 1 when it cannot be opened.
MOTB_EXPORT int MOTB_Init(const char* path, RcBuildOptions options);
// The errors the last MOTB_Init met in all its blocks (a script that could not be written among
// them).
MOTB_EXPORT int MOTB_Errors(void);
MOTB_EXPORT int MOTB_IncrWarnCount(void);
MOTB_EXPORT void MOTB_SetATK(AtkRecord* atk);
MOTB_EXPORT AtkRecord* MOTB_GetATK(void);
// Takes the kit's error-master cell once: 1 when already taken, else the kit's initialisation result.
MOTB_EXPORT int MOTB_ErrLibInit(void);

// Internal steps of the build.
void MOTB_WalkTree(SyntaxNode* tree, int i);
void MOTB_ApplyNode(SyntaxNode* tree, int i);
void MOTB_CannotExecute(void);
// Fills model from the linked parse tree, as the build does (resets the walk counters).
void MOTB_FillModel(BuildModel* model, SyntaxNode* tree);
