// The profile functions of the OS utility library: variables in memory, and the "PROFV100" file
// enciphered by the crypt service's older entry. The password is wiped from memory when the
// profile is destroyed.
#include "comm/bedrock/prof.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstring>
#include <new>

#include "platform/cipheraid/cipheraid.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

// Keeps a user's settings as section, variable and value triples in memory and moves them to and
// from an enciphered file. A caller creates a record, sets the user id, the password and the
// encryption flag, then loads, reads or changes variables, saves, and destroys the record. Loading
// searches by the user id, and the password supplies the key both ways. Load and save share one
// image layout: 4 time bytes, an 8-character tag, a 4-byte length and the body. Texts are handed
// out as pointers into the record, so changing or destroying it can end them.
static constexpr size_t kMaxImage = 32767;
static constexpr size_t kMaxFile = 32700;

extern "C" int ProfCreateProfile(_ProfileRec** out) {
    if (!out) return 3;
    *out = new (std::nothrow) _ProfileRec();
    return *out ? 1 : 2;
}

// Clears the caller's pointer too, so a second call returns 3 instead of deleting twice.
extern "C" int ProfDestroyProfile(_ProfileRec** profile) {
    if (!profile || !*profile) return 3;
    std::fill((*profile)->password.begin(), (*profile)->password.end(), '\0');
    delete *profile;
    *profile = nullptr;
    return 1;
}

// The field arrives as a pointer to member, which lets one body serve the text setters. A null
// text is stored as an empty one.
static int S_SetText(_ProfileRec* profile, std::string _ProfileRec::*field, const char* text) {
    if (!profile) return 3;
    profile->*field = text ? text : "";
    return 1;
}

extern "C" int ProfSetUserId(_ProfileRec* p, const char* t) { return S_SetText(p, &_ProfileRec::userId, t); }
extern "C" char* ProfGetUserId(_ProfileRec* p) { return p ? p->userId.data() : nullptr; }
extern "C" int ProfSetPassword(_ProfileRec* p, const char* t) { return S_SetText(p, &_ProfileRec::password, t); }
extern "C" char* ProfGetPassword(_ProfileRec* p) { return p ? p->password.data() : nullptr; }
extern "C" int ProfSetINIFile(_ProfileRec* p, const char* t) {
    // Keeps null apart from empty text: after setting null the getter returns null, after setting
    // "" it returns an empty string.
    if (p) p->hasIniFile = t != nullptr;
    return S_SetText(p, &_ProfileRec::iniFile, t);
}
extern "C" char* ProfGetINIFile(_ProfileRec* p) { return p && p->hasIniFile ? p->iniFile.data() : nullptr; }
extern "C" int ProfSetProfileFile(_ProfileRec* p, const char* t) { return S_SetText(p, &_ProfileRec::profileFile, t); }
extern "C" int ProfSetErrorMsg(_ProfileRec* p, const char* t) { return S_SetText(p, &_ProfileRec::errorMsg, t); }
extern "C" char* ProfGetErrorMsg(_ProfileRec* p) { return p ? p->errorMsg.data() : nullptr; }
extern "C" int ProfSetErrorSection(_ProfileRec* p, const char* t) { return S_SetText(p, &_ProfileRec::errorSection, t); }
extern "C" char* ProfGetErrorSection(_ProfileRec* p) { return p ? p->errorSection.data() : nullptr; }

extern "C" int ProfSetErrorCode(_ProfileRec* profile, int32_t code) {
    if (!profile) return 3;
    profile->errorCode = code;
    return 1;
}

extern "C" int32_t ProfGetErrorCode(_ProfileRec* profile) { return profile ? profile->errorCode : 0; }

// Encryption starts off, and load and save return 14 until this sets it to 1.
extern "C" int ProfSetEncryptEnable(_ProfileRec* profile, int flag) {
    if (!profile) return 3;
    if (flag != 0 && flag != 1) return 7;
    profile->encrypt = flag;
    return 1;
}

// Compares exactly, case included. The result points into the vector, so an insertion or removal
// can make it stale.
static _ProfileRec::Var* S_Find(_ProfileRec* profile, const char* section, const char* variable) {
    for (auto& v : profile->variables)
        if (v.section == section && v.variable == variable) return &v;
    return nullptr;
}

extern "C" int ProfGetVarValue(_ProfileRec* profile, const char* section, const char* variable, char** value) {
    if (!profile) return 3;
    if (!section || !variable) return 12;
    _ProfileRec::Var* v = S_Find(profile, section, variable);
    if (!v) return 12;
    if (value) *value = v->value.data();
    return 1;
}

// The record has one walk position for all sections, and it moves only on a hit. With A/x, A/y,
// B/z the first call for A gives x and sets 1, the next gives y and sets 2, and a further one
// returns 12 and leaves 2. It is a plain index, so start again with ProfGetFirstSectVar after
// adding or removing variables.
static int S_WalkFrom(_ProfileRec* profile, size_t from, const char* section, char** variable, char** value) {
    if (!profile) return 3;
    for (size_t i = from; section && i < profile->variables.size(); ++i) {
        if (profile->variables[i].section != section) continue;
        profile->walk = i + 1;
        if (variable) *variable = profile->variables[i].variable.data();
        if (value) *value = profile->variables[i].value.data();
        return 1;
    }
    return 12;
}

extern "C" int ProfGetFirstSectVar(_ProfileRec* p, const char* s, char** n, char** v) { return S_WalkFrom(p, 0, s, n, v); }
extern "C" int ProfGetNextSectVar(_ProfileRec* p, const char* s, char** n, char** v) {
    return S_WalkFrom(p, p ? p->walk : 0, s, n, v);
}

extern "C" int ProfSetVarValue(_ProfileRec* profile, const char* section, const char* variable, const char* value) {
    if (!profile) return 3;
    if (!section || !variable) return 12;
    _ProfileRec::Var* v = S_Find(profile, section, variable);
    if (!v) return 12;
    v->value = value ? value : "";
    return 1;
}

extern "C" int ProfUpdateVar(_ProfileRec* profile, const char* section, const char* variable, const char* value) {
    int rc = ProfSetVarValue(profile, section, variable, value);
    // 12 stands for a null name as well as an unknown variable, and only the second may go on to
    // insert. A null profile leaves here with 3.
    if (rc != 12 || !section || !variable) return rc;
    try {
        // A new variable goes after the last variable of its section, or at the end.
        auto& vars = profile->variables;
        // Searching backwards finds the section's last entry, and base() is the place just after
        // it: adding A/w to A/x, A/y, B/z stops at A/y and inserts before B/z.
        auto last = std::find_if(vars.rbegin(), vars.rend(), [&](const auto& v) { return v.section == section; });
        auto at = last == vars.rend() ? vars.end() : last.base();
        vars.insert(at, _ProfileRec::Var{section, variable, value ? value : ""});
    } catch (const std::bad_alloc&) {
        return 2;
    }
    return 1;
}

extern "C" int ProfRemoveVar(_ProfileRec* profile, const char* section, const char* variable) {
    if (!profile) return 3;
    auto& vars = profile->variables;
    for (auto it = vars.begin(); it != vars.end(); ++it) {
        // The null tests come first because a std::string must not be compared with a null
        // pointer.
        if (section && variable && it->section == section && it->variable == variable) {
            vars.erase(it);
            return 1;
        }
    }
    return 12;
}

// Runs one request through the crypt service's older entry; false when it cannot be loaded or fails.
static int S_Crypt(const _ProfileRec* profile, char operation, const std::string& in, std::string& out) {
    // The result is 0 when done, 15 when the library or its entry cannot be had, and -1 when the
    // entry reports failure; loading turns -1 into 10, saving into 16.
    void* library = os::LoadLibrary(HL_CRYPT_LIBRARY);
    if (!library) return 15;
    auto entry = reinterpret_cast<HlCryptEntry>(os::GetProcAddress(library, HL_CRYPT_ENTRY_OLD));
    if (!entry) {
        os::FreeLibrary(library);
        return 15;
    }
    HlCryptRequest request{};
    request.operation = operation;
    // At most the first 8 bytes of the password form the key; a shorter one leaves the zero bytes
    // set by request{}.
    std::memcpy(request.key, profile->password.data(), std::min<size_t>(8, profile->password.size()));
    out.assign(in.size(), '\0');
    request.input = reinterpret_cast<const unsigned char*>(in.data());
    request.output = reinterpret_cast<unsigned char*>(out.data());
    request.length = static_cast<int32_t>(in.size());
    int rc = entry(&request);
    std::memset(request.key, 0, sizeof request.key);
    os::FreeLibrary(library);
    return rc == 0 ? 0 : -1;
}

// Hundredths, second, minute and hour of the local time, one byte each.
static std::string S_TimeStamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // 1234567 ms leave 567 after % 1000 and 56 after / 10.
    auto hundredths = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    std::tm local{};
    localtime_r(&seconds, &local);
    return {static_cast<char>(hundredths), static_cast<char>(local.tm_sec), static_cast<char>(local.tm_min),
            static_cast<char>(local.tm_hour)};
}

static std::string S_ProfileName(const _ProfileRec* profile) { return profile->userId + ".PRO"; }

extern "C" int ProfLoadProfileFile(_ProfileRec* profile) {
    if (!profile) return 3;
    if (!profile->encrypt) return 14;
    std::string path = os::FindFile(S_ProfileName(profile), os::SearchPath("HL_PATH"));
    if (path.empty()) return 13;
    profile->profileFile = path;
    std::string file, image;
    if (!os::ReadWholeFile(path, file) || file.empty() || file.size() >= kMaxFile) return 10;
    int rc = S_Crypt(profile, 'd', file, image);
    if (rc == 15) return 15;
    // 17 is the 16-byte header plus the 0 byte that opens the body.
    if (rc != 0 || image.size() < 17 || image.compare(4, 8, "PROFV100") != 0) return 10;
    int32_t length = 0;
    // The lowest byte is stored first: 2C 01 00 00 gives 1 * 256 + 44 = 300.
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(image[12 + static_cast<size_t>(i)]);
    if (length < 1 || static_cast<size_t>(length) > image.size() - 16 || image[16] != '\0') {
        profile->variables.clear();
        return 10;
    }
    // The body: section, variable and value, each ended by a 0 byte, up to offset 16 + length.
    size_t end = 16 + static_cast<size_t>(length), at = 17;
    // Takes the text up to the next 0 byte and steps past it, so an empty field moves on by one.
    // False when no 0 byte comes before end, which keeps the padding out of the fields.
    auto next = [&](std::string& text) {
        size_t zero = image.find('\0', at);
        if (zero == std::string::npos || zero >= end) return false;
        text = image.substr(at, zero - at);
        at = zero + 1;
        return true;
    };
    std::vector<_ProfileRec::Var> read;
    while (at < end) {
        _ProfileRec::Var v;
        if (!next(v.section) || !next(v.variable) || !next(v.value)) {
            profile->variables.clear();
            return 10;
        }
        read.push_back(std::move(v));
    }
    // Starts only once the whole body has been parsed, and merges: a variable already in the
    // record takes the file's value, and those the file lacks stay.
    for (const auto& v : read)
        if (ProfUpdateVar(profile, v.section.c_str(), v.variable.c_str(), v.value.c_str()) == 2) {
            profile->variables.clear();
            return 2;
        }
    return 1;
}

extern "C" int ProfSaveProfileFile(_ProfileRec* profile) {
    if (!profile) return 3;
    if (!profile->encrypt) return 14;
    std::string body(1, '\0');
    for (const auto& v : profile->variables) {
        // Only the file gets the cut text; the variables in memory keep their full length.
        body += os::Utf8Cut(v.section, std::string::npos, 256) + '\0';  // each field ends on a whole character
        body += os::Utf8Cut(v.variable, std::string::npos, 256) + '\0';
        body += os::Utf8Cut(v.value, std::string::npos, 256) + '\0';
    }
    std::string image = S_TimeStamp() + "PROFV100";
    uint32_t length = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) image += static_cast<char>((length >> (8 * i)) & 0xFF);
    image += body;
    // Pads to a multiple of 8. One triple S, K, v makes a body of 1 + 2 + 2 + 2 = 7 bytes and an
    // image of 23, padded to 24. The stored length stays 7, so loading stops at 16 + 7 = 23.
    image.resize((image.size() + 7) / 8 * 8, '\0');
    if (image.size() > kMaxImage) return 11;
    std::string out;
    int rc = S_Crypt(profile, 'e', image, out);
    if (rc == 15) return 15;
    if (rc != 0) return 16;
    // With no path from a load or ProfSetProfileFile, a file found along HL_PATH is overwritten;
    // otherwise the bare name is used, relative to the current directory.
    if (profile->profileFile.empty()) {
        std::string found = os::FindFile(S_ProfileName(profile), os::SearchPath("HL_PATH"));
        profile->profileFile = found.empty() ? S_ProfileName(profile) : found;
    }
    return os::WriteWholeFile(profile->profileFile, out) ? 1 : 11;
}
