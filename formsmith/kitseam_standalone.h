// Resources for the kit seam when the build library runs without the GUI kit: fonts with a fixed
// advance per character and text resources, registered by the program (or a test) that needs them.
#pragma once

#include <string>
#include <vector>

namespace motbkit {

struct StandaloneFont {
    std::string module;
    std::string name;
    int advance;      // width of every character
    int metrics[8];   // the font-metrics record
};

void StandaloneAddFont(const StandaloneFont& font);
void StandaloneAddText(const char* module, const char* name, const char* text);
void StandaloneReset();
// Texts shown by InfoAlert and written by Trace, for assertions.
const std::vector<std::string>& StandaloneAlerts();
const std::string& StandaloneTrace();

}  // namespace motbkit
