// The kit seam without the GUI kit: resources come from an in-process registry, traces and alerts
// are recorded, and error frames are plain exception catchers.
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>

#include "formsmith/kitseam.h"
#include "formsmith/kitseam_standalone.h"

namespace motbkit {
namespace {

// Answers the seam's lookups from one in-process registry, whose fonts and texts are keyed by
// module and name. The program registers its resources first; a Font handle is then the address of
// a registered StandaloneFont, so measuring a font just reads that record. Alerts and trace text
// gather in the same registry until StandaloneReset empties it.
struct Registry {
    std::map<std::pair<std::string, std::string>, std::unique_ptr<StandaloneFont>> fonts;
    std::map<std::pair<std::string, std::string>, std::string> texts;
    std::vector<std::string> alerts;
    std::string trace;
};

Registry& S_Registry() {
    static Registry registry;
    return registry;
}

const StandaloneFont* S_Font(Font font) { return static_cast<const StandaloneFont*>(font); }

}  // namespace

// Registering the same module and name again destroys the earlier font, so handles already given
// out for it must not be used afterwards.
void StandaloneAddFont(const StandaloneFont& font) {
    S_Registry().fonts[{font.module, font.name}] = std::make_unique<StandaloneFont>(font);
}

void StandaloneAddText(const char* module, const char* name, const char* text) {
    S_Registry().texts[{module, name}] = text;
}

// Destroys the registered fonts too, which ends every Font handle taken before.
void StandaloneReset() { S_Registry() = Registry{}; }

const std::vector<std::string>& StandaloneAlerts() { return S_Registry().alerts; }
const std::string& StandaloneTrace() { return S_Registry().trace; }

void Trace(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    // Output longer than 1023 bytes is cut, since the buffer also holds the terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    S_Registry().trace += text;
}

bool HasResource(const char* module, const char* name) {
    const Registry& r = S_Registry();
    return r.fonts.count({module, name}) || r.texts.count({module, name});
}

Font SharedFont(const char* module, const char* name) {
    auto it = S_Registry().fonts.find({module, name});
    return it == S_Registry().fonts.end() ? nullptr : it->second.get();
}

int CharAdvance(Font font, unsigned char) { return font ? S_Font(font)->advance : 0; }

// The record has eight values, so an index outside 0 to 7 gives 0, as a null font does.
int FontMetricValue(Font font, int index) {
    if (!font || index < 0 || index >= 8) return 0;
    return S_Font(font)->metrics[index];
}

std::string FullName(Font font) { return font ? S_Font(font)->module + "." + S_Font(font)->name : std::string(); }

std::optional<std::string> TextResource(const char* module, const char* name) {
    auto it = S_Registry().texts.find({module, name});
    if (it == S_Registry().texts.end()) return std::nullopt;
    return it->second;
}

void InfoAlert(const char* text) { S_Registry().alerts.emplace_back(text ? text : ""); }

int InitErrorFrames() { return 1; }

// Only exceptions derived from std::exception become false; others pass on to the caller.
bool RunInErrorFrame(const char*, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace motbkit
