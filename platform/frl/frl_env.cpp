// The environment array of FRL: read from "environment.txt" in FRL's folder, completed by the
// stored "HL_RHOME" entry, put into the process environment and freed.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/frl/frl.h"
#include "platform/frl/frl_internal.h"
#include "platform/os/os.h"

namespace {

// Builds the environment array in three steps: the file's entries, "NULL" for the places left,
// then the stored HL_RHOME over the result. The array and its texts come from the C allocator and
// go back through FRL_FreeEnvArray. FRL_SetEnvVars only reads the array, and setenv copies what it
// is given, so the array can be freed right after.
char* S_Duplicate(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

bool S_IsPlaceholder(const char* entry) { return !entry || frl::EqualsNoCase(entry, "NULL"); }

}  // namespace

extern "C" char** FRL_ReadEnvVars(int) {
    std::vector<std::string> entries;
    const std::string file = os::JoinPath(frl::Home(), "environment.txt");
    // A missing file is no error: the array then starts as six "NULL" places.
    if (os::FileExists(file)) {
        std::vector<std::string> lines;
        if (!os::ReadLines(file, lines)) {
            frl::Trace("FRL_ReadEnvVars", file, "", 0);
            return nullptr;
        }
        for (const std::string& line : lines) {
            if (line.empty() || line[0] == ';' || line[0] == '#') continue;
            // Entries after the sixth are read but dropped.
            if (entries.size() < FRL_ENV_PLACES) entries.push_back(line);
        }
    }
    while (entries.size() < FRL_ENV_PLACES) entries.push_back("NULL");

    // The stored remote home (kept when the network tree moved) replaces the file's HL_RHOME
    // entry, or takes the first free place.
    char stored[FRL_REGISTRY_VALUE_SIZE];
    if (FRL_ReadRegistryEntry("HL_RHOME", stored)) {
        std::string* place = nullptr;
        for (std::string& entry : entries)
            if (frl::EqualsNoCase(entry.substr(0, 9), "HL_RHOME=")) place = &entry;
        // Only the first "NULL" is taken, and only when no HL_RHOME entry was found; with six
        // other entries the stored value is left out.
        for (std::string& entry : entries)
            if (!place && frl::EqualsNoCase(entry, "NULL")) place = &entry;
        if (place) *place = std::string("HL_RHOME=") + stored;
    }

    // The zeroed extra place is the end mark. Zeroed places also let FRL_FreeEnvArray take a
    // half-filled array when a copy fails, since free ignores null.
    char** array = static_cast<char**>(std::calloc(FRL_ENV_PLACES + 1, sizeof(char*)));
    if (!array) return nullptr;
    for (size_t i = 0; i < FRL_ENV_PLACES; ++i) {
        array[i] = S_Duplicate(entries[i]);
        if (!array[i]) {
            FRL_FreeEnvArray(array);
            return nullptr;
        }
    }
    frl::Trace("FRL_ReadEnvVars", file, "", 1);
    return array;
}

extern "C" int FRL_SetEnvVars(char** envArray) {
    if (!envArray) return 0;
    for (size_t i = 0; i < FRL_ENV_PLACES && envArray[i]; ++i) {
        const char* entry = envArray[i];
        if (S_IsPlaceholder(entry)) continue;
        const char* equals = std::strchr(entry, '=');
        // An entry without "=" or without a name ends the call; the variables set before it stay
        // set.
        if (!equals || equals == entry) return 0;
        const std::string name(entry, equals);
        // A variable that is set but empty counts as defined too, and is kept.
        if (std::getenv(name.c_str())) continue;  // a local definition overrides the stored one
        if (setenv(name.c_str(), equals + 1, 1) != 0) return 0;
    }
    return 1;
}

extern "C" void FRL_FreeEnvArray(char** envArray) {
    if (!envArray) return;
    for (size_t i = 0; i < FRL_ENV_PLACES; ++i) std::free(envArray[i]);
    std::free(envArray);
}
