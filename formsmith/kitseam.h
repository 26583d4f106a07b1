// The GUI kit services that the build library uses, in one place: trace output, font resources
// and their measures, text resources, the information alert and the kit's error frames.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace motbkit {

using Font = const void*;  // the kit's shared handle of a font resource; null when none

// Makes the font class known before a font module is loaded (loading is idempotent).
void RegisterFontClass();

// Formatted trace output (the kit's trace print).
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether a loaded resource module holds a resource of that name.
bool HasResource(const char* module, const char* name);

// The kit's shared handle of the font resource (module, name); the kit may raise an error.
Font SharedFont(const char* module, const char* name);

// The advance width of one character in a font, and the kit's font-metrics record.
int CharAdvance(Font font, unsigned char c);
int FontMetricValue(Font font, int index);  // the index-th 16-bit value, from 0
// The width in pixels of a text as the kit's renderer draws it (text of any script).
int DrawnTextWidth(const std::string& text);

// The font's full resource name ("module.name").
std::string FullName(Font font);

// A text resource of a loaded module, or nothing.
std::optional<std::string> TextResource(const char* module, const char* name);

// The kit's default information alert, shown and processed.
void InfoAlert(const char* text);

// Takes the process's error-master cell and initialises the error frames; the kit's result.
int InitErrorFrames();

// Runs body inside a kit error frame labelled label; false when the kit raised an error in it.
bool RunInErrorFrame(const char* label, const std::function<void()>& body);

}  // namespace motbkit
