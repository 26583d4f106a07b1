// The kit seam of the fuzz target: traces are dropped, there are no fonts or text resources,
// alerts are not shown, and error frames are plain exception catchers, so the parser is fuzzed
// without the kit's output in the way.
#include "formsmith/kitseam.h"

namespace motbkit {

void RegisterFontClass() {}
void Trace(const char*, ...) {}
bool HasResource(const char*, const char*) { return false; }
Font SharedFont(const char*, const char*) { return nullptr; }
int CharAdvance(Font, unsigned char) { return 0; }
int FontMetricValue(Font, int) { return 0; }
int DrawnTextWidth(const std::string&) { return 0; }
std::string FullName(Font) { return {}; }
std::optional<std::string> TextResource(const char*, const char*) { return std::nullopt; }
void InfoAlert(const char*) {}
int InitErrorFrames() { return 1; }
bool RunInErrorFrame(const char*, const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace motbkit
