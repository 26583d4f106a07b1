// Every bound text field of a program's windows, found in the windows' dumps: each editable text
// field that takes a person's letters as typed (a field that takes none, or changes them, holds a
// number, a date or a code) is measured by what it takes of a long run of letters, filled to that
// length with grapheme-rich text after one grapheme more (the field must hold the text without
// the grapheme), stored by the window's own save command and shown whole in a second run. A field
// whose place on the disk or the host is narrower (a settings line of so many bytes) must refuse
// the value whole with the program's message, never keep a cut of it.
// A program's windows share its runs: four runs check them all (the dump, the measure, the store,
// the second run).
#pragma once

#include "tests/e2e/saves/roads.h"

#include <map>
#include <regex>
#include <set>

namespace saves {

// A window whose bound fields are checked: opened by a script, stored by its own save command.
struct BoundWindow {
    std::string window;    // its name in the script
    std::string open;      // the script that opens it (from where the last window's scripts left)
    std::string store;     // its save command
    std::string closed;    // what closes it after the save (none when the save closes it)
    std::string discard;   // what closes it unsaved
    // Its text fields that hold no text of a person's (a selector of what is listed, a number
    // the resource leaves unmasked), each with the reason.
    std::map<std::string, std::string> skip = {};
    // Where the fields' places are narrower in bytes than the fields (a settings line of so many
    // bytes): the bytes a field's value takes there, and the program's refusal of a longer value.
    std::function<size_t(const std::string& field)> placeBytes = {};
    std::string tooLong = {};
    // What opens it in the second run, when not its open script (a rule found by its new name).
    std::string reopen = {};
};

// The longest grapheme-rich value of up to n characters that takes no more than the bytes.
inline std::string BoundFitting(int n, size_t bytes) {
    while (n > 0 && GraphemeRichValue(n).size() > bytes) --n;
    return GraphemeRichValue(n);
}

struct BoundProgram {
    std::string name;
    Launcher launch;
    std::vector<BoundWindow> windows;
    std::function<void(const Install&)> prepare = {};
    std::string before = {};   // what each run does first (a sign-on)
};

struct BoundText {
    std::string path;    // Window.Field as the script names it
    std::string value;   // as the dump shows it
};

inline std::string BoundUnquote(const std::string& quoted) {
    std::string out;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size()) {
            ++i;
            out += quoted[i] == 'n' ? '\n' : quoted[i];
        } else {
            out += quoted[i];
        }
    }
    return out;
}

// The text fields of a window's dump (the last one journaled after a note), editable and shown.
inline std::vector<BoundText> BoundTextFields(const std::string& journal, const std::string& note, const std::string& window) {
    std::vector<BoundText> fields;
    size_t at = journal.find("note " + note + "\n");
    if (at == std::string::npos) return fields;
    at = journal.find("dump " + window + " ", at);
    if (at == std::string::npos) return fields;
    std::istringstream lines(journal.substr(journal.find('\n', at) + 1));
    std::vector<std::string> hidden;   // what a hidden or disabled parent (a notebook's other page) keeps from a person
    for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
        std::istringstream words(line);
        std::string path, cls;
        words >> path >> cls;
        bool under = false;
        for (const std::string& h : hidden) under = under || path.rfind(h + ".", 0) == 0;
        if (under) continue;
        static const std::regex kept(" (disabled|hidden)( hidden)?( readonly)?$");
        if (std::regex_search(line, kept)) {
            hidden.push_back(path);
            continue;
        }
        if (cls != "TextEdit" && cls != "CTEd") continue;
        size_t open = line.find(" \"");
        size_t close = line.rfind('"');
        if (open == std::string::npos || close <= open + 1) continue;
        std::string flags = line.substr(close + 1);
        if (Has(flags, "disabled") || Has(flags, "hidden") || Has(flags, "readonly")) continue;
        fields.push_back({path, BoundUnquote(line.substr(open + 1, close - open))});
    }
    return fields;
}

inline std::string BoundFieldName(const std::string& path) { return path.substr(path.find('.') + 1); }

inline std::string BoundType(const std::string& path, const std::string& value) {
    std::string quoted;
    for (char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return "type " + path + " \"" + quoted + "\"\n";
}

constexpr int kBoundProbe = 400;   // letters typed to measure a field: more than any field takes

inline void ExpectBoundWindowsKeep(const BoundProgram& program) {
    SCOPED_TRACE(program.name);
    Install install;
    if (program.prepare) program.prepare(install);
    auto note = [](const BoundWindow& w, const char* what) { return "note " + std::string(what) + " " + w.window + "\n"; };
    // The fields each window shows.
    std::string script = program.before;
    for (const BoundWindow& w : program.windows) script += w.open + note(w, "fields") + "dump " + w.window + "\n" + w.discard;
    Outcome listed = program.launch(install, script, {});
    // What each field takes of a run of letters.
    std::map<std::string, std::vector<BoundText>> fields;
    script = program.before;
    for (const BoundWindow& w : program.windows) {
        fields[w.window] = BoundTextFields(listed.journal, "fields " + w.window, w.window);
        EXPECT_FALSE(fields[w.window].empty()) << w.window << " shows no text field\n" << listed.journal << listed.output;
        script += w.open;
        for (const BoundText& f : fields[w.window])
            if (!w.skip.count(BoundFieldName(f.path))) script += BoundType(f.path, std::string(kBoundProbe, 'a'));
        script += note(w, "measured") + "dump " + w.window + "\n" + w.discard;
    }
    Outcome measured = program.launch(install, script, {});
    std::map<std::string, int> length;
    for (const BoundWindow& w : program.windows)
        for (const BoundText& f : BoundTextFields(measured.journal, "measured " + w.window, w.window)) {
            if (w.skip.count(BoundFieldName(f.path))) continue;
            if (f.value.empty() || f.value.find_first_not_of('a') != std::string::npos) {
                std::printf("%s %s: takes no letters as typed, left (a number, date or code)\n", program.name.c_str(), f.path.c_str());
                continue;
            }
            length[f.path] = static_cast<int>(f.value.size());
        }
    // Filled with one grapheme more, then to the length, and stored.
    const std::string more = "\xE4\xB8\xAD";
    script = program.before;
    for (const BoundWindow& w : program.windows) {
        script += w.open;
        for (const auto& [path, n] : length)
            if (path.rfind(w.window + ".", 0) == 0 && n < kBoundProbe) script += BoundType(path, GraphemeRichValue(n) + more);
        script += note(w, "full") + "dump " + w.window + "\n";
        for (const auto& [path, n] : length)
            if (path.rfind(w.window + ".", 0) == 0) script += BoundType(path, GraphemeRichValue(n));
        script += note(w, "stored") + w.store;
        // Refused whole, the longest values their places hold are stored.
        if (w.placeBytes) {
            script += note(w, "refitted");
            for (const auto& [path, n] : length)
                if (path.rfind(w.window + ".", 0) == 0) script += BoundType(path, BoundFitting(n, w.placeBytes(BoundFieldName(path))));
            script += w.store;
        }
        script += note(w, "closing") + w.closed;
    }
    Outcome stored = program.launch(install, script, {});
    script = program.before;
    for (const BoundWindow& w : program.windows)
        script += (w.reopen.empty() ? w.open : w.reopen) + note(w, "shown") + "dump " + w.window + "\n" + w.discard;
    Outcome again = program.launch(install, script, {});
    int checked = 0;
    for (const BoundWindow& w : program.windows) {
        std::map<std::string, std::string> full, shown;
        for (const BoundText& f : BoundTextFields(stored.journal, "full " + w.window, w.window)) full[f.path] = f.value;
        for (const BoundText& f : BoundTextFields(again.journal, "shown " + w.window, w.window)) shown[f.path] = f.value;
        size_t from = std::min(stored.journal.find("note stored " + w.window), stored.journal.size());
        size_t to = std::min(stored.journal.find("note refitted " + w.window, from), stored.journal.find("note closing " + w.window, from));
        to = std::min(to, stored.journal.size());
        std::string told = stored.journal.substr(from, to - from);
        bool toldOnce = false;
        for (const auto& [path, n] : length) {
            if (path.rfind(w.window + ".", 0) != 0) continue;
            SCOPED_TRACE(path + " (" + std::to_string(n) + " characters)");
            ++checked;
            std::printf("%s %s: %d characters\n", program.name.c_str(), path.c_str(), n);
            std::string value = GraphemeRichValue(n);
            if (n < kBoundProbe) EXPECT_EQ(full[path], value) << path << ": one grapheme more was not refused whole";
            if (w.placeBytes && value.size() > w.placeBytes(BoundFieldName(path))) {
                EXPECT_TRUE(Has(told, w.tooLong)) << "a value longer than its place was not refused\n" << told;
                value = BoundFitting(n, w.placeBytes(BoundFieldName(path)));
            }
            EXPECT_EQ(shown[path], value) << path << " was not shown whole in the second run";
            if (shown[path] != value && !toldOnce) {
                toldOnce = true;
                ADD_FAILURE() << w.window << " stored:\n" << stored.journal.substr(from, 6000) << "\nshown:\n" << again.journal;
            }
        }
    }
    std::printf("%s: %d bound fields checked\n", program.name.c_str(), checked);
}

}  // namespace saves
