// The console's checks of what the user typed or chose: identifiers, the file choice and the
// purge file's name.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "annex/annexdesk/arch.h"
#include "annex/annexdesk/console.h"
#include "annex/annexdesk/console_bits.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"
#include "dkl/shell/dkl.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace {

using console_bits::S_Alert;
using console_bits::S_CurrentDir;

constexpr size_t kIdentifierChars = 8;
constexpr size_t kPathBytes = 256;   // the chosen path's block holds 257 bytes with its end

// Trailing, then leading blanks removed in place.
void S_TrimBlanks(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
    size_t start = 0;
    while (text[start] == ' ') ++start;
    if (start) std::memmove(text, text + start, n - start + 1);
}

}  // namespace

int S_CheckIdentifier(char* text, bool upper) {
    if (!text) return -1;
    S_TrimBlanks(text);
    if (!*text) return -1;
    if (std::strchr(text, ' ')) {
        S_Alert("Please reenter the identifier/file without intervening spaces.");
        return 0;
    }
    if (!upper) return 1;   // a path: its case kept, its file name checked where it is chosen
    // Every stage takes the identifier whole: the host's field, the archive log's record (8 bytes)
    // and the list files' names; so it is refused here, before anything is sent, when it is longer.
    std::string identifier = os::Utf8Upper(text);
    if (!os::Utf8Fits(identifier, kIdentifierChars, kIdentifierChars)) {
        S_Alert("The identifier can be at most 8 characters long (fewer when they are not plain letters and digits).");
        return 0;
    }
    std::memcpy(text, identifier.c_str(), identifier.size() + 1);   // at most 8 bytes and the end
    return 1;
}

char* S_CheckPurgeFileName(char* path) {
    if (!path) return nullptr;
    std::string whole = path;
    std::string base = os::BaseName(whole);
    size_t dot = base.rfind('.');
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    const char* refusal = nullptr;
    if (os::Utf8Count(stem) > 8) {
        refusal = "File name cannot exceed eight characters.";
    } else if (dot == std::string::npos) {
        whole += ".prg";
        if (whole.size() > kPathBytes)
            refusal = "The file's path can be at most 256 characters long (fewer when they are not plain letters "
                      "and digits).";
        else if (os::FileExists(whole)) refusal = "This file already exists. Please choose another file name.";
        else std::snprintf(path, 257, "%s", whole.c_str());
    } else if (base.substr(dot) != ".prg") {
        refusal = "The file name chosen does not have the PRG extension.";
    }
    if (refusal) {
        S_Alert(refusal);
        PTR_Dispose(path);
        return nullptr;
    }
    return path;
}

char* S_ChooseFile(const char* mode, const char* extension) {
    if (!extension) return nullptr;
    std::string ext = extension;
    const char* description = ext == ".prg" ? "Purge Files (*.prg)" : ext == ".ark" ? "Archive Files (*.ark)"
                                                                                    : "Restore Files (*.rst)";
    std::string pattern = "*" + ext;
    void* mainWin = WMGR_GetMainWin();
    std::string remembered = S_CurrentDir();
    const char* kept = mainWin ? CWIN_GetFileSelectDir(mainWin) : ".";
    os::SetCurrentDirectory(kept ? kept : ".");
    bool open = mode && std::strcmp(mode, "Open") == 0;
    std::string proposed = pattern;
    if (!open) {
        char* unique = S_GetUniqueFileName(extension, nullptr);
        if (unique) proposed = os::BaseName(unique);
        std::free(unique);
    }
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, description, pattern.c_str());
    char chosen[257] = "";
    int answered = FSELW_SelectFile(open ? "Open File" : "Save File As ...", proposed.c_str(), types, chosen,
                                    sizeof chosen);
    FSELW_DisposeTypeList(types);
    if (mainWin) CWIN_SetFileSelectDir(mainWin, FSELW_GetCurDir());
    os::SetCurrentDirectory(remembered);
    if (!answered) return nullptr;
    char* path = static_cast<char*>(PTR_New(257));
    if (!path) return nullptr;
    std::snprintf(path, 257, "%s", chosen);
    if (ext == ".prg") return S_CheckPurgeFileName(path);
    return path;
}
