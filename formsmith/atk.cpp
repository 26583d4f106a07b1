// The application toolkit record: creation, font loading inside a kit error frame, accessors
// that log a missing record, and the text measures the generators lay out with.
#include "formsmith/atk.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Every record lives until the program ends; the process owns them here.
std::vector<std::unique_ptr<AtkRecord>>& S_Records() {
    // Being local to the function, the vector is built on the first call, so it is ready even if
    // that call comes from another static's initializer.
    static std::vector<std::unique_ptr<AtkRecord>> records;
    return records;
}

// The message goes in as an argument of "%s", so a percent sign inside it is printed and not read
// as a format.
void S_Log(const char* message) { UTIL_ErrorLog("a", 1, "ZMXTKIT", "%s", message); }

constexpr const char* kNotInitialized = "ZMX Application not initialized";
constexpr const char* kNotLoaded = "ZMX Application not loaded";

// The record only acts as a gate here: its fields are not read, and the text depends on the
// resource name alone. Both ways of getting nothing leave a log entry, missing being the one for
// an absent resource.
std::optional<std::string> S_Text(const AtkRecord* atk, const char* name, const char* missing) {
    if (!atk) {
        S_Log(kNotLoaded);
        return std::nullopt;
    }
    std::optional<std::string> text = motbkit::TextResource("RCBDATA", name);
    if (!text) S_Log(missing);
    return text;
}

}  // namespace

AtkRecord* ATK_Init(const char* name) {
    AtkRecord* record = new (std::nothrow) AtkRecord();
    if (!record) return nullptr;
    try {
        // A std::string must not be built from a null pointer, so a null name becomes the empty
        // string.
        record->appName = name ? name : "";
        record->libName = record->appName;
        // If the vector cannot grow, it throws before a unique_ptr takes the record, so the
        // handler below still owns the raw pointer and must delete it. Once this line succeeds,
        // callers must not delete the record.
        S_Records().emplace_back(record);
    } catch (const std::bad_alloc&) {
        delete record;
        return nullptr;
    }
    return record;
}

int ATK_LoadFonts(AtkRecord* atk) {
    if (!atk) {
        S_Log(kNotInitialized);
        return 0;
    }
    struct Slot {
        const char* name;
        motbkit::Font AtkRecord::*field;
    };
    static constexpr Slot kSlots[] = {
        {"KEYFONT", &AtkRecord::keyFont}, {"DATAFONT", &AtkRecord::dataFont}, {"DEFFONT", &AtkRecord::defFont},
        {"LBOXHEAD", &AtkRecord::lboxHead}, {"LBOXFONT", &AtkRecord::lboxFont},
    };
    int result = 0;
    // Two flags keep two failures apart: completed tells whether the error frame ran to its end,
    // result whether every font was found.
    bool completed = false;
    try {
        completed = motbkit::RunInErrorFrame("ZMXTkit", [&] {
            for (const Slot& slot : kSlots) {
                if (!motbkit::HasResource("APPLFONT", slot.name)) {
                    UTIL_ErrorLog("a", 1, "ZMXTKIT", "Application %s resource not found", slot.name);
                    // This leaves only the lambda, with result still 0. Fonts set by earlier slots
                    // stay set: if DEFFONT is missing, keyFont and dataFont are already filled.
                    return;
                }
                atk->*slot.field = motbkit::SharedFont("APPLFONT", slot.name);
            }
            result = 1;
        });
    } catch (...) {
        completed = false;  // nothing is thrown past an exported call
    }
    // A missing resource was logged inside the frame, so it passes this test and returns 0 without
    // a second entry.
    if (!completed) {
        S_Log("Application Toolkit not loaded");
        return 0;
    }
    return result;
}

const char* ATK_GetAppName(const AtkRecord* atk) {
    if (!atk) {
        S_Log(kNotInitialized);
        return nullptr;
    }
    // The pointer refers to the record's own string: callers must not free it, and changing
    // appName invalidates it.
    return atk->appName.c_str();
}

const char* ATK_GetLibName(const AtkRecord* atk) {
    if (!atk) {
        S_Log(kNotInitialized);
        return nullptr;
    }
    return atk->libName.c_str();
}

motbkit::Font ATK_GetKeyFont(const AtkRecord* atk) {
    if (!atk) {
        S_Log(kNotInitialized);
        return nullptr;
    }
    return atk->keyFont;
}

#define ATK_LOADED_FONT(Name, member)                \
    motbkit::Font ATK_Get##Name(const AtkRecord* atk) { \
        if (!atk) {                                  \
            S_Log(kNotLoaded);                       \
            return nullptr;                          \
        }                                            \
        return atk->member;                          \
    }

ATK_LOADED_FONT(DataFont, dataFont)
ATK_LOADED_FONT(DefFont, defFont)
ATK_LOADED_FONT(LboxFont, lboxFont)
ATK_LOADED_FONT(LboxHead, lboxHead)

std::optional<std::string> ATK_GetTemplate(const AtkRecord* atk) {
    return S_Text(atk, "SRTRC_TMPLT", "SRT Resource File Template not found");
}
std::optional<std::string> ATK_GetLibrary(const AtkRecord* atk) {
    return S_Text(atk, "SRTLIB", "SRT Library Name not found");
}
std::optional<std::string> ATK_GetMenu(const AtkRecord* atk) {
    return S_Text(atk, "SRTMENU", "SRT Menu Name not found");
}
std::optional<std::string> ATK_GetToolkitText(const AtkRecord* atk) {
    return S_Text(atk, "APPLTKIT", "APPLTKIT string resource not found");
}

// The font's table gives the advance of each plain (ASCII) character; a run of other characters
// (any script, accents, emoji) is measured as the kit's renderer draws it.
unsigned short ATK_TextWidth(const char* text, motbkit::Font font) {
    long sum = 0;
    const char* p = text ? text : "";
    while (*p) {
        // Plain char may be signed, and a byte such as 0xC3 would then be negative and pass as
        // ASCII without the cast.
        if (static_cast<unsigned char>(*p) < 0x80) {
            sum += motbkit::CharAdvance(font, static_cast<unsigned char>(*p++));
        } else {
            // The whole run is measured in one call, so a character of several bytes is never
            // split; in UTF-8 an accented e is the pair 0xC3 0xA9.
            const char* start = p;
            while (*p && static_cast<unsigned char>(*p) >= 0x80) ++p;
            sum += motbkit::DrawnTextWidth(std::string(start, p));
        }
        // Testing after every step also ends the scan early: 65530 plus an advance of 10 gives
        // 65540, and 65535 is returned.
        if (sum > 0xFFFF) return 0xFFFF;  // a 16-bit measure saturates rather than wraps
    }
    return static_cast<unsigned short>(sum);
}

int ATK_FontMetric(motbkit::Font font) { return motbkit::FontMetricValue(font, 6); }

int ATK_FontHeight(motbkit::Font font) {
    int sum = 0;
    for (int i = 0; i < 4; ++i) sum += motbkit::FontMetricValue(font, i);
    return sum;
}

int ATK_AvgCharWidth(motbkit::Font font) {
    const char* kSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The sample has 26 + 26 + 10 = 62 characters. Division drops the fraction and 1 is added, so
    // a width of 400 gives 6 + 1 = 7, and the result is at least 1 even for a zero width.
    return ATK_TextWidth(kSample, font) / 62 + 1;
}
