// File lists of the window builder (a stack of paths), directory searches, path splitting,
// copying a file into a directory and starting an outside program.
#pragma once

#include <cstdint>
#include <string>

struct FP_Element {
    std::string path;
    FP_Element* next = nullptr;
};

struct FP_List {
    int32_t count = 0;
    FP_Element* first = nullptr;
};

void FP_Init(FP_List* list);
void FP_Add(FP_List* list, const char* path);
// Takes the first element off; the caller owns the returned text. Empty: "" and false.
bool FP_Pop(FP_List* list, std::string* path);
const char* FP_First(const FP_List* list);
int32_t FP_Count(const FP_List* list);
void FP_Release(FP_List* list);

// The folder when it exists, else its nearest existing parent; ends with "/".
std::string FP_ExistingDir(const std::string& dir);

// Keeps the file selector's current directory while it lives: a chooser opened meanwhile may end
// in another folder, and the program's later work (the build's output, the document window's
// folder) must not follow it. A remembered folder that is gone gives its nearest existing parent.
class FP_SelectorDir {
public:
    FP_SelectorDir();
    ~FP_SelectorDir();
    FP_SelectorDir(const FP_SelectorDir&) = delete;
    FP_SelectorDir& operator=(const FP_SelectorDir&) = delete;

private:
    std::string remembered_;
};

// A new list of the paths chosen in the kit's file chooser (multiple: one per answer until
// cancel), opened in the current file's folder when it exists; the selector's directory is the
// same afterwards as before.
FP_List* FP_SelectFiles(const char* title, const char* currentFile, const char* pattern, int multiple);
// A new list of every entry of the pattern's directory whose name matches its last part.
FP_List* FP_FindFiles(const char* pattern);
void FP_FreeList(FP_List* list);

std::string FP_DirOf(const std::string& path);
bool FP_HasDir(const std::string& path);
std::string FP_BaseName(const std::string& path);
std::string FP_BaseNameNoExt(const std::string& path);
// 0 when copied, 1 otherwise.
int FP_CopyFileToDir(const char* path, const char* directory);
// Starts "program argument" (the program words split at blanks, the path one argument).
bool FP_RunCommand(const std::string& program, const std::string& argument);
// The kit's information alert with the text.
void FP_Info(const char* text);
