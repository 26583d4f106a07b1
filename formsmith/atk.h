// The application toolkit record: the application's name and the five fonts of its resource
// module "APPLFONT", with accessors for the fonts, text measures and the text resources of
// "RCBDATA" that name the generation template, library and menu bar.
#pragma once

#include <optional>
#include <string>

#include "formsmith/errlog.h"
#include "formsmith/kitseam.h"

struct AtkRecord {
    std::string appName;
    std::string libName;
    motbkit::Font dataFont = nullptr;
    motbkit::Font keyFont = nullptr;
    motbkit::Font defFont = nullptr;
    motbkit::Font lboxFont = nullptr;
    motbkit::Font lboxHead = nullptr;
};

// A new record named name; it lives until the program ends. Null when no memory is left.
MOTB_EXPORT AtkRecord* ATK_Init(const char* name);
// Loads the five fonts; 1 when all are set, else 0.
MOTB_EXPORT int ATK_LoadFonts(AtkRecord* atk);

const char* ATK_GetAppName(const AtkRecord* atk);
const char* ATK_GetLibName(const AtkRecord* atk);
motbkit::Font ATK_GetKeyFont(const AtkRecord* atk);
motbkit::Font ATK_GetDataFont(const AtkRecord* atk);
motbkit::Font ATK_GetDefFont(const AtkRecord* atk);
motbkit::Font ATK_GetLboxFont(const AtkRecord* atk);
motbkit::Font ATK_GetLboxHead(const AtkRecord* atk);

// Text resources of "RCBDATA"; nothing when the record or the resource is missing.
std::optional<std::string> ATK_GetTemplate(const AtkRecord* atk);
std::optional<std::string> ATK_GetLibrary(const AtkRecord* atk);
std::optional<std::string> ATK_GetMenu(const AtkRecord* atk);
std::optional<std::string> ATK_GetToolkitText(const AtkRecord* atk);

// Font measures.
unsigned short ATK_TextWidth(const char* text, motbkit::Font font);
int ATK_FontMetric(motbkit::Font font);
int ATK_FontHeight(motbkit::Font font);
int ATK_AvgCharWidth(motbkit::Font font);
