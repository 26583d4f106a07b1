// The OS utility library's own copy of the profile functions: a user's id, password and
// (section, variable, value) triples, kept on disk enciphered in the older "PROFV100" form only.
// Results: 1 done, 2 no memory, 3 no profile, 7 bad flag, 10 bad file, 11 write failed,
// 12 not found, 13 "<user id>.PRO" not found along HL_PATH, 14 encryption off, 15 no crypt
// service, 16 enciphering failed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _ProfileRec {
    struct Var {
        std::string section, variable, value;
    };
    std::string userId, password, iniFile, profileFile, errorMsg, errorSection;
    bool hasIniFile = false;
    int32_t errorCode = 0;
    int32_t encrypt = 0;
    std::vector<Var> variables;  // triples of one section kept together
    size_t walk = 0;             // position of ProfGetNextSectVar
};

extern "C" {
int ProfCreateProfile(_ProfileRec** out);
int ProfDestroyProfile(_ProfileRec** profile);
int ProfSetUserId(_ProfileRec* profile, const char* userId);
char* ProfGetUserId(_ProfileRec* profile);
int ProfSetPassword(_ProfileRec* profile, const char* password);
char* ProfGetPassword(_ProfileRec* profile);
int ProfSetINIFile(_ProfileRec* profile, const char* name);
char* ProfGetINIFile(_ProfileRec* profile);
int ProfSetEncryptEnable(_ProfileRec* profile, int flag);
int ProfSetProfileFile(_ProfileRec* profile, const char* path);
int ProfLoadProfileFile(_ProfileRec* profile);
int ProfSaveProfileFile(_ProfileRec* profile);
int ProfGetVarValue(_ProfileRec* profile, const char* section, const char* variable, char** value);
int ProfGetFirstSectVar(_ProfileRec* profile, const char* section, char** variable, char** value);
int ProfGetNextSectVar(_ProfileRec* profile, const char* section, char** variable, char** value);
int ProfSetVarValue(_ProfileRec* profile, const char* section, const char* variable, const char* value);
int ProfUpdateVar(_ProfileRec* profile, const char* section, const char* variable, const char* value);
int ProfRemoveVar(_ProfileRec* profile, const char* section, const char* variable);
int ProfSetErrorMsg(_ProfileRec* profile, const char* message);
char* ProfGetErrorMsg(_ProfileRec* profile);
int ProfSetErrorSection(_ProfileRec* profile, const char* section);
char* ProfGetErrorSection(_ProfileRec* profile);
int ProfSetErrorCode(_ProfileRec* profile, int32_t code);
int32_t ProfGetErrorCode(_ProfileRec* profile);
}
