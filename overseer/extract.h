// The extract upload, the error file's conversion to lines, the file viewer and the questions.
#pragma once

#include "overseer/pci.h"

int CC_PerformUpload(const char* directoryOrFile, int flag);
// The upload with a connected QUOR session: CC_PerformUpload after it took the session from RLX.
int Upload_Run(QdSession* session, const char* path);
int Question_YesNoCancel(const char* text);   // 1 yes, 0 no, -1 cancel
int Question_YesNo(const char* text);         // 1 yes, 0 no
int ErrorFile_ToLines(const char* path);      // 0 when converted
void ViewFile_Show(const char* path, const char* title);
