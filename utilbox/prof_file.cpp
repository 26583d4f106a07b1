// The profile file "<user id>.PRO": building and reading its plain image and having the crypt
// service encipher and decipher it under the profile's password.
//
// Plain image (little-endian): hundredths, second, minute, hour of the save time; "PROFV210";
// the body length L; a 0 byte and the triples as 0-terminated texts (L bytes from offset 16);
// padding to a multiple of 8. The file holds the enciphered image, as long as the plain one.
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/cipheraid/cipheraid.h"
#include "platform/os/os.h"
#include "utilbox/internal.h"
#include "utilbox/prof.h"

namespace {

constexpr size_t kMaxImage = 32767;
constexpr long kMaxFile = 32700;   // files this long or longer are refused when read
constexpr size_t kHeaderSize = 16;
const char* const kCurrentFormat = "PROFV210";
const char* const kOlderFormat = "PROFV100";
const char* const kMsgUserNotFound = "User cannot be found in HL_PATH - Retry.";
const char* const kMsgCannotRead = "Cannot read profile, check file format - Retry.";
const char* const kMsgBadPassword = "Cannot validate password - Please Retry.";

// The crypt service, loaded for one request and freed again.
class CryptService {
public:
    CryptService() {
        library_ = os::LoadLibrary(HL_CRYPT_LIBRARY);
        if (library_) entry_ = reinterpret_cast<HlCryptEntry>(os::GetProcAddress(library_, HL_CRYPT_ENTRY));
    }
    ~CryptService() {
        if (library_) os::FreeLibrary(library_);
    }
    CryptService(const CryptService&) = delete;
    CryptService& operator=(const CryptService&) = delete;
    bool Loaded() const { return entry_ != nullptr; }
    // Runs one request; true when the service answered 0.
    bool Run(char operation, const char* password, const std::vector<unsigned char>& input,
             std::vector<unsigned char>& output) {
        HlCryptRequest request {};
        request.operation = operation;
        if (password) memcpy(request.key, password, strnlen(password, sizeof request.key));
        output.assign(kMaxImage, 0);
        request.input = input.data();
        request.output = output.data();
        request.length = static_cast<int32_t>(input.size());
        bool ok = entry_(&request) == 0;
        memset(request.key, 0, sizeof request.key);
        output.resize(input.size());
        return ok;
    }

private:
    void* library_ = nullptr;
    HlCryptEntry entry_ = nullptr;
};

void S_WriteInt32(unsigned char* p, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// "<user id>.PRO", or empty when the user id cannot name a file.
std::string S_ProfileName(_ProfileRec* prof) {
    if (!prof->userId || !os::IsSafeName(prof->userId, 8)) return {};
    return std::string(prof->userId) + ".PRO";
}

// Reads the user's profile file and deciphers it with the operation. Status 1 with the image.
int S_ReadImage(_ProfileRec* prof, char operation, std::vector<unsigned char>& image) {
    CryptService service;
    if (!service.Loaded()) return PROF_NO_CRYPT_SERVICE;
    std::string name = S_ProfileName(prof);
    std::string path = name.empty() ? std::string() : utilbox::FindAlongPath(name);
    if (path.empty()) {
        ProfSetErrorMsg(prof, kMsgUserNotFound);
        return PROF_USER_NOT_FOUND;
    }
    int set = ProfSetProfileFile(prof, path.c_str());
    if (set != PROF_DONE) return set;
    std::vector<unsigned char> bytes;
    utilbox::FilePtr file(utilbox::OpenRegularFile(path, "rb"));
    if (file) {
        unsigned char piece[100];
        size_t n;
        while (bytes.size() < static_cast<size_t>(kMaxFile) && (n = fread(piece, 1, sizeof piece, file.get())) > 0)
            bytes.insert(bytes.end(), piece, piece + n);
    }
    if (bytes.empty() || bytes.size() >= static_cast<size_t>(kMaxFile)) {
        ProfSetErrorMsg(prof, kMsgCannotRead);
        return PROF_BAD_FILE;
    }
    if (!service.Run(operation, prof->password, bytes, image)) return PROF_BAD_FILE;
    return PROF_DONE;
}

bool S_HasFormat(const std::vector<unsigned char>& image, const char* format) {
    return image.size() >= kHeaderSize && memcmp(image.data() + 4, format, 8) == 0;
}

void S_DropVariables(_ProfileRec* prof) {
    while (HlLstGetFirst(prof->variables)) HlLstRemove(prof->variables);
}

// Splits the body into triples. False when the body is malformed: no 0 byte at offset 16, a body
// length that does not fit the image, or a text that runs past the end of the body.
bool S_ParseBody(const std::vector<unsigned char>& image, std::vector<std::string>& texts) {
    if (image.size() <= kHeaderSize || image[kHeaderSize] != 0) return false;
    int32_t length = utilbox::ReadInt32(image.data() + 12);
    if (length < 1 || static_cast<size_t>(length) > image.size() - kHeaderSize) return false;
    const char* body = reinterpret_cast<const char*>(image.data() + kHeaderSize);
    size_t offset = 1;
    while (offset < static_cast<size_t>(length)) {
        for (int i = 0; i < 3; ++i) {
            const void* end = offset < static_cast<size_t>(length) ? memchr(body + offset, 0, length - offset) : nullptr;
            if (!end) return false;
            size_t n = static_cast<size_t>(static_cast<const char*>(end) - (body + offset));
            texts.emplace_back(body + offset, n);
            offset += n + 1;
        }
    }
    return true;
}

int S_LoadBody(_ProfileRec* prof, const std::vector<unsigned char>& image) {
    std::vector<std::string> texts;
    if (!S_ParseBody(image, texts)) {
        S_DropVariables(prof);
        return PROF_BAD_FILE;
    }
    for (size_t i = 0; i + 2 < texts.size(); i += 3) {
        int result = ProfUpdateVar(prof, texts[i].c_str(), texts[i + 1].c_str(), texts[i + 2].c_str());
        if (result == PROF_NO_MEMORY) {
            S_DropVariables(prof);
            return PROF_NO_MEMORY;
        }
    }
    return PROF_DONE;
}

bool S_IsExcluded(const ProfVar* var) {
    return strcasecmp(var->section, "SWITCHES") == 0 && strcasecmp(var->variable, "UsageCount") == 0;
}

std::vector<unsigned char> S_BuildImage(_ProfileRec* prof) {
    std::vector<unsigned char> image(kHeaderSize + 1, 0);
    utilbox::LocalTime now {};
    if (utilbox::GetLocalTime(now)) {
        image[0] = static_cast<unsigned char>(now.hundredths);
        image[1] = static_cast<unsigned char>(now.second);
        image[2] = static_cast<unsigned char>(now.minute);
        image[3] = static_cast<unsigned char>(now.hour);
    }
    memcpy(image.data() + 4, kCurrentFormat, 8);
    for (HlLstElt* node = prof->variables->head; node; node = node->next) {
        const ProfVar* var = static_cast<const ProfVar*>(node->data);
        if (S_IsExcluded(var)) continue;
        for (const char* text : {var->section, var->variable, var->value})
            image.insert(image.end(), text, text + strlen(text) + 1);
    }
    S_WriteInt32(image.data() + 12, static_cast<int32_t>(image.size() - kHeaderSize));
    image.resize((image.size() + 7) / 8 * 8, 0);
    return image;
}

}  // namespace

int ProfLoadProfileFile(_ProfileRec* prof) {
    if (!prof) return PROF_NO_PROFILE;
    if (prof->encrypt != 1) return PROF_NOT_ENCRYPTED;
    std::vector<unsigned char> image;
    int result = S_ReadImage(prof, 'd', image);
    if (result != PROF_DONE) return result;
    if (image.size() < kHeaderSize || image.size() > kMaxImage) return PROF_BAD_FILE;
    if (S_HasFormat(image, kCurrentFormat)) return S_LoadBody(prof, image);

    // Not the current format under this password: perhaps a file of the older algorithm.
    result = S_ReadImage(prof, 'o', image);
    if (result != PROF_DONE) return result;
    if (image.size() < kHeaderSize || image.size() > kMaxImage) return PROF_BAD_FILE;
    if (!S_HasFormat(image, kOlderFormat)) {
        ProfSetErrorMsg(prof, kMsgBadPassword);
        return PROF_BAD_FILE;
    }
    result = S_LoadBody(prof, image);
    if (result == PROF_DONE) ProfSaveProfileFile(prof);  // rewritten in the current format
    return result;
}

namespace {

// Writes the enciphered profile whole. A file its owner made read-only is left as it is; a new
// file is readable by its owner only (the profile holds the user's settings).
bool S_WriteProfile(const std::string& name, const std::string& bytes) {
    const std::string path = os::ResolvePath(name);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if ((info.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0) return false;
        return os::WriteWholeFile(name, bytes);
    }
    // Created whole under its name or not at all: an empty profile would lock the user out.
    return os::WriteNewFile(name, bytes, 0600);
}

}  // namespace

int ProfSaveProfileFile(_ProfileRec* prof) {
    if (!prof) return PROF_NO_PROFILE;
    if (prof->encrypt != 1) return PROF_NOT_ENCRYPTED;
    std::vector<unsigned char> image = S_BuildImage(prof);
    // An image the reader would refuse is never written.
    if (image.size() >= static_cast<size_t>(kMaxFile)) return PROF_WRITE_FAILED;
    CryptService service;
    if (!service.Loaded()) return PROF_NO_CRYPT_SERVICE;
    if (!prof->profileFile) {
        std::string name = S_ProfileName(prof);
        if (name.empty()) return PROF_WRITE_FAILED;
        std::string path = utilbox::FindAlongPath(name);
        int set = ProfSetProfileFile(prof, path.empty() ? name.c_str() : path.c_str());
        if (set != PROF_DONE) return set;
    }
    std::vector<unsigned char> enciphered;
    if (!service.Run('e', prof->password, image, enciphered)) return PROF_ENCIPHER_FAILED;
    std::string bytes(enciphered.begin(), enciphered.end());
    return S_WriteProfile(prof->profileFile, bytes) ? PROF_DONE : PROF_WRITE_FAILED;
}
