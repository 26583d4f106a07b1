// Path rules of the suite on a POSIX file system: backslashes, drive letters, case-insensitive
// lookup of each component, search-path lists and checks of names that come from outside.
#include "platform/os/os.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>

#include "platform/os/folder_index.h"

namespace os {

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
static bool S_Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// True for a bare "c:" and for "c:name" as well as "c:\name": what follows the colon is not looked
// at.
static bool S_IsDriveLetterPrefix(std::string_view name) {
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

std::string DriveRoot() {
    if (const char* drives = std::getenv("HL_DRIVES"); drives && *drives) return drives;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    return base + "/halcyon-drives";
}

// Backslashes become slashes and a drive-letter prefix becomes a folder below DriveRoot().
static std::string S_ToHostSpelling(std::string_view name) {
    // For example, "C:\Data\x" becomes DriveRoot() + "/c/Data/x": the letter is lowered, the colon
    // dropped and the rest appended. "c:x" has no separator of its own, so one is added and it
    // lands in "/c/x" rather than "/cx".
    std::string path;
    if (S_IsDriveLetterPrefix(name)) {
        path = DriveRoot() + "/" + static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        std::string_view rest = name.substr(2);
        if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') path += '/';
        path.append(rest);
    } else {
        path.assign(name);
    }
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The entry of dir whose name equals component without regard to case; empty when none.
static std::string S_FindCaseless(const std::string& dir, const std::string& component) {
    // The walk in S_Resolve passes an empty dir for the first component of a relative path, which
    // means the current folder.
    return FolderIndex::Shared().FindCaseless(dir.empty() ? "." : dir, component);
}

// Tries three ways, cheapest first: the path exactly as spelled, then one lookup in the folder of
// the last component, then a walk from the top. With knownMissing the first is skipped, so the
// caller must already have looked for this very spelling.
static std::string S_Resolve(std::string_view name, bool knownMissing) {
    std::string path = S_ToHostSpelling(name);
    if (path.empty() || (!knownMissing && S_Exists(path))) return path;

    // Most often only the last component is missing or spelled otherwise: its folder exists as
    // spelled, and only that folder needs a look.
    const size_t last = path.find_last_of('/');
    // A path without a slash, or one that ends in a slash, has no separate last component here and
    // goes to the walk below.
    if (last != std::string::npos && last + 1 < path.size()) {
        const std::string dir = last == 0 ? "/" : path.substr(0, last);
        const std::string base = path.substr(last + 1);
        // A doubled slash before the last component leaves dir ending in "/", and the walk is what
        // collapses it. "." and ".." are not names to match in a listing, so they go there too.
        if ((last == 0 || dir.back() != '/') && base != "." && base != "..") {
            bool isFolder = false;
            const std::string match = FolderIndex::Shared().FindCaseless(dir, base, &isFolder);
            // With "/data/README.txt" and an entry "readme.TXT", last is 5, so "/data/" is kept
            // and the entry's spelling put after it. Without a match the path stays as spelled,
            // ready for a new file. When isFolder stays false the folder's own spelling may be
            // what is off, and the walk takes over.
            if (isFolder) return match.empty() ? path : path.substr(0, last + 1) + match;
        }
    }

    // Walk the components, replacing each one that does not exist exactly by its caseless match.
    std::string resolved = path[0] == '/' ? "/" : "";
    size_t pos = path[0] == '/' ? 1 : 0;
    bool matching = true;  // once a component is missing, the rest is kept as spelled
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        std::string component = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        // Empty components come from doubled or trailing slashes; skipping them turns "a//b" into
        // "a/b".
        if (!component.empty()) {
            std::string candidate = resolved.empty() || resolved.back() == '/' ? resolved + component
                                                                                 : resolved + "/" + component;
            // The exact spelling wins over a caseless match, so of two names that differ only in
            // case the one asked for is taken. Once matching is false, neither the file system nor
            // the index is asked again.
            if (matching && !S_Exists(candidate) && component != "." && component != "..") {
                std::string match = S_FindCaseless(resolved, component);
                if (!match.empty()) {
                    candidate = resolved.empty() || resolved.back() == '/' ? resolved + match : resolved + "/" + match;
                } else {
                    matching = false;
                }
            }
            resolved = candidate;
        }
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    // The walk drops a trailing slash, so it is put back here, but not doubled when the result is
    // just "/".
    if (path.back() == '/' && (resolved.empty() || resolved.back() != '/')) resolved += '/';
    return resolved;
}

std::string ResolvePath(std::string_view name) { return S_Resolve(name, false); }

std::string ResolveMissingPath(std::string_view name) {
    // Only a name that is a host path already was looked for as spelled.
    const bool hostSpelling = name.find('\\') == std::string_view::npos && !S_IsDriveLetterPrefix(name);
    return S_Resolve(name, hostSpelling);
}

std::vector<std::string> SplitSearchPath(std::string_view list) {
    std::vector<std::string> dirs;
    std::string current;
    for (size_t i = 0; i < list.size(); ++i) {
        char c = list[i];
        // A colon is part of a drive prefix only after a single letter that starts an entry and
        // before a slash or backslash. "c:\hl;d:/x:/usr" therefore gives "c:\hl", "d:/x" and
        // "/usr": the last colon follows four characters and separates.
        bool driveColon = c == ':' && current.size() == 1 && std::isalpha(static_cast<unsigned char>(current[0])) &&
                          i + 1 < list.size() && (list[i + 1] == '\\' || list[i + 1] == '/');
        if ((c == ';' || c == ':') && !driveColon) {
            if (!current.empty()) dirs.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) dirs.push_back(current);
    // Blanks around an entry are trimmed, those inside it kept. An entry of blanks alone becomes
    // empty and is erased below, so " /a ; ;/b" gives "/a" and "/b".
    for (auto& d : dirs) {
        size_t b = d.find_first_not_of(' ');
        size_t e = d.find_last_not_of(' ');
        d = b == std::string::npos ? std::string() : d.substr(b, e - b + 1);
    }
    std::erase_if(dirs, [](const std::string& d) { return d.empty(); });
    return dirs;
}

std::vector<std::string> SearchPath(const char* envVar) {
    const char* value = std::getenv(envVar);
    return value ? SplitSearchPath(value) : std::vector<std::string>{};
}

std::string JoinPath(std::string_view dir, std::string_view name) {
    // Without a directory the name stays relative; adding the separator would move it to the root.
    if (dir.empty()) return std::string(name);
    std::string path(dir);
    if (path.back() != '/' && path.back() != '\\') path += '/';
    path.append(name);
    return path;
}

// Either kind of slash separates. "a/b" gives "a", "/x" gives "/" so that the root is not lost,
// and "a/b/" gives "a/b", for which BaseName returns an empty string.
std::string DirName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string_view::npos) return {};
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string BaseName(std::string_view path) {
    size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string FindFile(std::string_view name, const std::vector<std::string>& searchPath) {
    if (name.empty()) return {};
    bool hasDirectory = name.find_first_of("/\\") != std::string_view::npos || S_IsDriveLetterPrefix(name);
    // A bare name is looked for in the current folder only when there is no search path. A name
    // with a directory or drive prefix is tried once as given and does not fall through to the
    // search path.
    if (hasDirectory || searchPath.empty()) {
        std::string resolved = ResolvePath(name);
        if (S_Exists(resolved)) return resolved;
        if (hasDirectory) return {};
    }
    for (const auto& dir : searchPath) {
        std::string resolved = ResolvePath(JoinPath(dir, name));
        if (S_Exists(resolved)) return resolved;
    }
    return {};
}

bool IsSafeName(std::string_view name, size_t maxLength) {
    if (name.empty() || (maxLength && name.size() > maxLength)) return false;
    // A NUL would end the name early once it is passed on as a C string, so the file opened would
    // not be the name checked.
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.find_first_of("/\\") != std::string_view::npos) return false;
    if (S_IsDriveLetterPrefix(name)) return false;
    // Separators were refused above, so the name is a single component and comparing it whole is
    // enough; "a..b" passes.
    if (name == "." || name == "..") return false;
    return true;
}

}  // namespace os
