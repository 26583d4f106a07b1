// The INI reader class: reads one section of an INI file into a callback object, and keeps a
// process-wide record of the files and sections read.
#pragma once

#include <cstdint>

#include "platform/comm/zmxerror.h"
#include "platform/comm/zmxlist.h"

// The callback through which a section's keys reach a pipe or session.
class ZMXINIUser {
public:
    virtual ~ZMXINIUser() = default;
    virtual uint32_t assign(char* value, char* key) = 0;
};

struct ZMXINIEntryStruct {
    char szValue[128];
    char szKey[128];
};

struct ZMXINISectionInfoStruct {
    char szSectionName[128];
    ZMXList entries;  // ZMXINIEntryStruct items
};

struct ZMXINIFileInfoStruct {
    char szFileName[128];
    ZMXList sections;  // ZMXINISectionInfoStruct items
};

class ZMXINIFile : public ZMXErrorClass {
public:
    ZMXINIFile(ZMXErrorStruct* errorStruct, const char* fileName);
    ~ZMXINIFile() override;
    virtual uint32_t openINIFile(const char* fileName);
    virtual uint32_t getIntValue(const char* section, const char* key, int32_t* out);
    // Copies at most length characters and a terminator (length + 1 bytes) into out.
    virtual uint32_t getStrValue(const char* section, const char* key, uint32_t length, char* out);
    virtual uint32_t parseINIsection(const char* section, ZMXINIUser* user);
    virtual uint32_t closeINIFile();
    virtual const char* getFileName();

    static void cleanList();
    static void cleanPartialList();
    static ZMXList mFileInfo;  // ZMXINIFileInfoStruct items

protected:
    uint32_t parseINIvariable(char** cursor, char* keyBuffer);
    ZMXINIFileInfoStruct* getFileInfoItem(const char* fileName);
    ZMXINISectionInfoStruct* getSectionInfoItem(const char* sectionName);

private:
    char mszFileName[128];
    ZMXINIFileInfoStruct* mpFileInfo;
};
