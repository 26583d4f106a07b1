// Non-ASCII text checked in every editable text field of a window the crawl meets: the field is
// filled to its length in characters with an ASCII letter, then a 2-, a 3- and a 4-byte UTF-8
// character in turn (a person pastes all but the last and types the last, then one more that a
// full field refuses), and must hold as many whole characters of each as of the ASCII letter. A field that takes none of them (a number or date
// field) is left alone. A finding is journaled once per process as
// "text <window> <field>: <what>"; the fields keep their texts.
#include "platform/kit/layout_check.h"
#include "platform/kit/person.h"
#include "platform/kit/kittest.h"

#include <functional>
#include <set>
#include <vector>

namespace {

constexpr int kTextOpenLength = 40;   // a field without a limit gets this many

// An ASCII letter first: how many characters the field takes (its program may take fewer than
// its text edit's limit); then e acute, the euro sign and a G clef.
const char* const kTextSamples[] = {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"};

std::set<std::string> g_textFindings;

void S_TextFields(KitObject* k, std::vector<KitObject*>& out) {
    for (KitObject* child : k->children) {
        if (child->destroyed || child->hidden || kitcore::IsA(child->self, WIN_Class())) continue;
        if (kitcore::IsA(child->self, TED_Class()) && kitcore::ReachesInput(child) && child->editable) out.push_back(child);
        S_TextFields(child, out);
    }
}

// The characters of a text of each byte length, and whether it is whole UTF-8.
bool S_CountChars(const std::string& text, int counts[5]) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + static_cast<size_t>(n) > text.size()) return false;
        for (int j = 1; j < n; ++j)
            if ((static_cast<unsigned char>(text[i + static_cast<size_t>(j)]) & 0xC0) != 0x80) return false;
        ++counts[n];
        i += static_cast<size_t>(n);
    }
    return true;
}

// One sample in one field: the characters of the sample's size it took into `took` (-1 for
// none); false when the window went meanwhile. `ascii` is what the field took of the ASCII
// sample, the length the others must reach.
bool S_FillField(KitObject* window, KitObject* field, const std::string& sample, int ascii, int* took) {
    *took = -1;
    int limit = TED_GetMaxLen(field->self);
    int length = limit > 0 ? limit : kTextOpenLength;
    std::string most;
    for (int i = 1; i < length; ++i) most += sample;
    VOBJ_SetFocus(field->self);
    if (window->destroyed) return false;
    if (field->destroyed || VOBJ_GetFocus() != field->self) return true;
    CLIP_PutText(most.c_str());
    kitcore::CrawlKey(window, KEY_CODE_CTRL_CHAR, "A", EVT_MOD_CTRL);
    if (window->destroyed || field->destroyed || VOBJ_GetFocus() != field->self) return !window->destroyed;
    kitcore::CrawlKey(window, KEY_CODE_CTRL_CHAR, "V", EVT_MOD_CTRL);
    for (int extra = 0; extra < (limit > 0 ? 2 : 1); ++extra) {
        if (window->destroyed || field->destroyed || VOBJ_GetFocus() != field->self) return !window->destroyed;
        kitcore::CrawlKey(window, KEY_CODE_CHAR, sample, 0);
    }
    if (window->destroyed) return false;
    if (field->destroyed) return true;
    std::string got = TED_GetText(field->self);
    int counts[5] = {0, 0, 0, 0, 0};
    std::string kind = std::to_string(sample.size()) + "-byte";
    if (!S_CountChars(got, counts)) {
        kitcore::CrawlTextFinding(window, field, kind + " characters cut inside a character");
        return true;
    }
    *took = counts[sample.size()];
    int want = ascii > 0 ? ascii : length;
    if (sample.size() > 1 && *took > 0 && *took != want)
        kitcore::CrawlTextFinding(window, field, kind + " characters: holds " + std::to_string(*took) + " of " + std::to_string(want));
    return true;
}

}  // namespace

namespace kitcore {

void CrawlKey(KitObject* window, int code, const std::string& character, unsigned mods) {
    KitObject* top = window;
    while (top->parent) top = top->parent;
    PersonKey(top, code, character, mods);
}

void CrawlTextFinding(KitObject* window, KitObject* field, const std::string& what) {
    std::string path = ScriptPath(window, field);
    std::string name = path.size() > window->name.size() ? path.substr(window->name.size() + 1) : field->name;
    if (name.find(' ') != std::string::npos) name = Quote(name);
    std::string line = "text " + kitdraw::LayoutWindowName(window) + " " + name + ": " + what;
    if (g_textFindings.insert(line).second) kit::JournalLine(line);
}

int EachCrawledTextField(KitObject* window, const char* what, const std::function<void(KitObject*)>& check) {
    Pin pin;
    if (!window || window->destroyed) return 0;
    std::vector<KitObject*> fields;
    S_TextFields(window, fields);
    CurrentEventKeeper keeper;
    std::string clip = CLIP_GetText() ? CLIP_GetText() : "";
    std::vector<Kept> kept(fields.begin(), fields.end());
    int checked = 0;
    for (KitObject* field : kept) {
        if (window->destroyed) break;
        if (!field || !ReachesInput(field) || !field->editable) continue;
        std::string original = TED_GetText(field->self);
        Guarded(what, [&] {
            check(field);
            ++checked;
        });
        if (window->destroyed) break;
        if (!field->destroyed) {
            TED_SetText(field->self, original.c_str());
            ForgetFieldChange(field->self);
        }
    }
    CLIP_PutText(clip.c_str());
    return checked;
}

int CheckText(KitObject* window) {
    return EachCrawledTextField(window, "text", [&](KitObject* field) {
        int ascii = -1, took = -1;
        for (const char* sample : kTextSamples) {
            if (!S_FillField(window, field, sample, ascii, &took)) return;
            if (ascii < 0) ascii = took;
        }
    });
}

}  // namespace kitcore
