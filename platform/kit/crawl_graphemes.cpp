// Text of graphemes checked in every editable text field of a window the crawl meets. What a
// reader sees as one character may be several code points (a letter and its combining accent, a
// flag, an emoji with a skin tone or joiners, a Devanagari cluster, a Hebrew letter with its
// points). Each field is filled as a person fills it (all but the last grapheme pasted, the last
// typed as one key) with such text to its length, to one grapheme less, to one more, and with a
// grapheme of two characters whose second is one past the length: it must
// hold whole graphemes only, and what it leaves out must be told (a beep); then the caret is walked
// with Right and Left over the whole text and must step one whole grapheme at a time. The length is
// what the field takes of an ASCII letter (its program may take fewer than its text edit's limit);
// a field that takes no letters, or changes the text otherwise than by letter case, is left alone.
// Findings are journaled once per process as "text <window> <field>: <what>"; the fields keep their
// texts.
#include "platform/kit/layout_check.h"
#include "platform/kit/person.h"
#include "platform/kit/kittest.h"
#include "platform/os/utf8.h"

#include <string>
#include <vector>

namespace {

constexpr int kGraphOpenLength = 40;   // a field without a limit gets this many characters

// The graphemes the fills cycle through, and the one added past the length.
const char* const kGraphSamples[] = {
    "e\xCC\x81",                                              // e and a combining acute
    "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA",                       // a flag (two regional indicators)
    "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD",                       // thumbs up with a skin tone
    "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",           // woman, joiner, laptop
    "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7\xE0\xA4\xBF",       // Devanagari k, virama, ssa, vowel sign i
    "\xD7\xA9\xD6\xB8\xD7\x81",                               // Hebrew shin with qamats and shin dot
    "\xD7\xA9", "\xD7\x9C", "1", "2",                         // Hebrew letters and digits: mixed direction
    "u\xCC\x88",                                              // u and a combining diaeresis
};
const char* const kGraphExtra = "a\xCC\x8A";                  // a and a combining ring above

bool S_GraphStillThere(KitObject* window, KitObject* field) {
    return !window->destroyed && !field->destroyed && VOBJ_GetFocus() == field->self;
}

// Graphemes cycled from the samples to exactly `chars` characters (ASCII letters fill what no
// whole sample grapheme fits).
std::vector<std::string> S_GraphText(int chars) {
    std::vector<std::string> out;
    size_t held = 0, next = 0;
    for (int misses = 0; misses < static_cast<int>(std::size(kGraphSamples));) {
        std::string g = kGraphSamples[next++ % std::size(kGraphSamples)];
        size_t n = os::Utf8Count(g);
        if (held + n > static_cast<size_t>(chars)) {
            ++misses;
            continue;
        }
        misses = 0;
        out.push_back(g);
        held += n;
    }
    for (; held < static_cast<size_t>(chars); ++held) out.push_back("a");
    return out;
}

// The field filled as a person fills it: all but the last grapheme pasted over its text, the last
// typed as one key. False when the field or the focus went; `told` whether the kit beeped.
bool S_GraphFill(KitObject* window, KitObject* field, const std::vector<std::string>& graphemes, std::string* got, bool* told) {
    std::string most;
    for (size_t i = 0; i + 1 < graphemes.size(); ++i) most += graphemes[i];
    int beeps = kitcore::BeepCount();
    VOBJ_SetFocus(field->self);
    if (!S_GraphStillThere(window, field)) return false;
    CLIP_PutText(most.c_str());
    kitcore::CrawlKey(window, KEY_CODE_CTRL_CHAR, "A", EVT_MOD_CTRL);
    if (!S_GraphStillThere(window, field)) return false;
    if (most.empty()) kitcore::CrawlKey(window, KEY_CODE_DELETE, "", 0);
    else kitcore::CrawlKey(window, KEY_CODE_CTRL_CHAR, "V", EVT_MOD_CTRL);
    if (!S_GraphStillThere(window, field)) return false;
    if (!graphemes.empty()) kitcore::CrawlKey(window, KEY_CODE_CHAR, graphemes.back(), 0);
    if (window->destroyed || field->destroyed) return false;
    *got = TED_GetText(field->self);
    *told = kitcore::BeepCount() > beeps;
    return true;
}

// One fill checked: the text held is the one given (or its capitals), or a part of it ending
// between two graphemes, and what it left out was told. False when the field is not checkable.
bool S_GraphCheckFill(KitObject* window, KitObject* field, const std::vector<std::string>& graphemes, const std::string& label) {
    std::string got;
    bool told = false;
    if (!S_GraphFill(window, field, graphemes, &got, &told)) return false;
    std::string given;
    for (const std::string& g : graphemes) given += g;
    std::string upper = os::Utf8Upper(given);
    const std::string* as = given.compare(0, got.size(), got) == 0 ? &given : upper.compare(0, got.size(), got) == 0 ? &upper : nullptr;
    if (!as || got.size() > as->size()) return false;   // the program makes its own text of it
    if (!os::Utf8IsBoundary(*as, got.size())) kitcore::CrawlTextFinding(window, field, "a grapheme split (" + label + ")");
    else if (got.size() < as->size() && !told) kitcore::CrawlTextFinding(window, field, "text left out untold (" + label + ")");
    return true;
}

// Right from the start to the end, then Left back: each key moves the caret one whole grapheme.
void S_GraphWalk(KitObject* window, KitObject* field) {
    VOBJ_SetFocus(field->self);
    if (!S_GraphStillThere(window, field)) return;
    std::string text = TED_GetText(field->self);
    if (text.find('\n') != std::string::npos) return;
    kitcore::CrawlKey(window, KEY_CODE_HOME, "", 0);
    for (int key : {KEY_CODE_RIGHT, KEY_CODE_LEFT}) {
        size_t steps = os::Utf8GraphemeCount(text);
        for (size_t i = 0; i < steps; ++i) {
            if (!S_GraphStillThere(window, field) || TED_GetText(field->self) != text) return;
            size_t from = static_cast<size_t>(std::max(0, TED_GetCursor(field->self)));
            size_t want = key == KEY_CODE_RIGHT ? os::Utf8NextGrapheme(text, from) : os::Utf8PrevGrapheme(text, from);
            kitcore::CrawlKey(window, key, "", 0);
            if (!S_GraphStillThere(window, field)) return;
            size_t at = static_cast<size_t>(std::max(0, TED_GetCursor(field->self)));
            if (at != want) {
                std::string name = key == KEY_CODE_RIGHT ? "Right" : "Left";
                kitcore::CrawlTextFinding(window, field, name + (os::Utf8IsBoundary(text, at) ? " does not step one grapheme" : " stops inside a grapheme"));
                return;
            }
        }
    }
}

// How many characters of an ASCII letter the field takes (-1 when the field went).
int S_GraphAsciiLength(KitObject* window, KitObject* field) {
    int limit = TED_GetMaxLen(field->self);
    std::vector<std::string> letters(static_cast<size_t>(limit > 0 ? limit : kGraphOpenLength), "a");
    std::string got;
    bool told = false;
    if (!S_GraphFill(window, field, letters, &got, &told)) return -1;
    return static_cast<int>(os::Utf8Count(got));
}

void S_GraphCheckField(KitObject* window, KitObject* field) {
    int length = S_GraphAsciiLength(window, field);
    if (length <= 0) return;
    std::vector<std::string> full = S_GraphText(length);
    std::vector<std::string> less(full.begin(), full.end() - 1);
    std::vector<std::string> more = full;
    more.push_back(kGraphExtra);
    // One character short of the length and a grapheme of two: the length falls inside it.
    std::vector<std::string> across = S_GraphText(length - 1);
    across.push_back(kGraphExtra);
    if (!S_GraphCheckFill(window, field, full, "its length")) return;
    if (!S_GraphCheckFill(window, field, more, "one grapheme more")) return;
    if (!S_GraphCheckFill(window, field, across, "a grapheme across the length")) return;
    if (!S_GraphCheckFill(window, field, less, "one grapheme less")) return;
    S_GraphWalk(window, field);
}

}  // namespace

namespace kitcore {

int CheckGraphemes(KitObject* window) {
    return EachCrawledTextField(window, "graphemes", [&](KitObject* field) { S_GraphCheckField(window, field); });
}

}  // namespace kitcore
