// The base library's error record and error class: every class of the communication libraries
// records failures here, a primary error (the operation's code and text) and a secondary error
// (the underlying cause).
#pragma once

#include <cstdint>
#include <iosfwd>

// The caller's error record. The primary code and text come first; the secondary follows.
struct ZMXErrorStruct {
    uint32_t ulPrimaryCode;
    char szPrimaryMsg[512];
    uint32_t ulSecondaryCode;
    char szSecondaryMsg[512];
};

// Records on a bare record (no class around it); a null text records an empty one.
extern "C" uint32_t SetPrimaryError(ZMXErrorStruct* record, uint32_t code, const char* text);
extern "C" uint32_t SetSecondaryError(ZMXErrorStruct* record, uint32_t code, const char* text);

class ZMXErrorClass {
public:
    explicit ZMXErrorClass(ZMXErrorStruct* errorStruct = nullptr);
    virtual ~ZMXErrorClass();
    virtual ZMXErrorStruct* getErrorStructPointer();
    virtual void setErrorStructPointer(ZMXErrorStruct* errorStruct);
    virtual uint32_t getSecondaryError();
    virtual const char* getSecondaryErrorMsg();
    virtual uint32_t getPrimaryError();
    virtual const char* getPrimaryErrorMsg();
    virtual void getLastError(ZMXErrorStruct* out);
    virtual void displayLastError();
    virtual void displayLastError(std::ostream& out);
    virtual void resetErrorStruct();
    virtual const char* translatePrimaryErrorCode();
    virtual const char* translateSecondaryErrorCode();
    // Formats the text from format and up to three string arguments (null counts as ""), stores
    // code and text, and returns the code, which callers return in turn.
    virtual uint32_t setPrimaryError(uint32_t code, const char* format, const char* arg1 = nullptr,
                                     const char* arg2 = nullptr, const char* arg3 = nullptr);
    virtual uint32_t setSecondaryError(uint32_t code, const char* format, const char* arg1 = nullptr,
                                       const char* arg2 = nullptr, const char* arg3 = nullptr);

protected:
    ZMXErrorStruct* record();  // the caller's record, or the object's own when none was given

private:
    ZMXErrorStruct* mpErrorStruct;
    ZMXErrorStruct mOwnRecord;
};
