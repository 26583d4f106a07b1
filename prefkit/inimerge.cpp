// The merge of base and user settings files and the split of the edited file back into a user
// file, line-keeping and linear in the size of the files.
#include "prefkit/inimerge.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pk {

namespace {

using Names = std::unordered_set<std::string_view>;
using VarMap = std::unordered_map<std::string_view, const IniLine*>;

// Every section's variables by name (the first of a name wins), over all entries of a section.
std::unordered_map<std::string_view, VarMap> SectionVars(const IniDoc& doc) {
    std::unordered_map<std::string_view, VarMap> all;
    for (const IniSection& s : doc.sections) {
        VarMap& vars = all[s.name];
        for (const IniLine& l : s.lines)
            if (l.kind == IniKind::Variable) vars.emplace(l.name, &l);
    }
    return all;
}

const IniLine* Find(const std::unordered_map<std::string_view, VarMap>& all, std::string_view section,
                    std::string_view name) {
    auto s = all.find(section);
    if (s == all.end()) return nullptr;
    auto v = s->second.find(name);
    return v == s->second.end() ? nullptr : v->second;
}

void Put(std::string& out, std::string_view line) {
    out.append(line);
    out += '\n';
}

bool IsFirstEntry(const IniDoc& doc, size_t index) {
    auto it = doc.byName.find(doc.sections[index].name);
    return it != doc.byName.end() && it->second == index;
}

// Where lines added to a section go: after its last variable line (at the top when it has none).
size_t InsertionPoint(const std::vector<IniLine>& lines) {
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == IniKind::Variable) at = i + 1;
    return at;
}

// The user's line with the new value, written in the line's own form ("a=v" or "a = v").
std::string WithValue(std::string_view raw, std::string_view value) {
    size_t eq = raw.find('=');
    std::string line(raw.substr(0, eq + 1));
    if (eq + 1 < raw.size() && raw[eq + 1] == ' ') line += ' ';
    line.append(value);
    return line;
}

bool HasContent(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (!TrimIni(l).empty()) return true;
    return false;
}

}  // namespace

std::string MergeIni(const IniDoc& base, const IniDoc& user) {
    const auto userVars = SectionVars(user);
    std::unordered_map<std::string_view, Names> used;
    std::string out;
    // The user's variables of a section that no base line took, in the user file's order.
    auto putExtras = [&](std::string_view name) {
        if (!user.byName.count(name)) return;
        Names& taken = used[name];
        for (const IniSection& s : user.sections) {
            if (s.name != name) continue;
            for (const IniLine& l : s.lines)
                if (l.kind == IniKind::Variable && taken.insert(l.name).second) Put(out, l.raw);
        }
    };
    bool baseUnnamed = !base.sections.empty() && base.sections[0].name == kUnnamedSection;
    if (!baseUnnamed && user.byName.count(kUnnamedSection))
        for (const IniLine& l : user.sections[0].lines) Put(out, l.raw);
    for (size_t i = 0; i < base.sections.size(); ++i) {
        const IniSection& s = base.sections[i];
        if (!s.header.empty()) Put(out, s.header);
        bool first = IsFirstEntry(base, i);
        size_t extrasAt = first ? InsertionPoint(s.lines) : s.lines.size() + 1;
        Names& taken = used[s.name];
        for (size_t j = 0; j <= s.lines.size(); ++j) {
            if (j == extrasAt) putExtras(s.name);
            if (j == s.lines.size()) break;
            const IniLine& l = s.lines[j];
            const IniLine* over = l.kind == IniKind::Variable ? Find(userVars, s.name, l.name) : nullptr;
            if (over && taken.insert(l.name).second) Put(out, over->raw);
            else Put(out, l.raw);
        }
    }
    for (const IniSection& s : user.sections) {
        if (s.name == kUnnamedSection || base.byName.count(s.name)) continue;
        Put(out, s.header);
        for (const IniLine& l : s.lines) Put(out, l.raw);
    }
    return out;
}

std::string SplitIni(const IniDoc& base, const IniDoc& edited, const IniDoc& user) {
    const auto baseVars = SectionVars(base), editedVars = SectionVars(edited), userVars = SectionVars(user);
    auto sameAsBase = [&](std::string_view section, const IniLine& e) {
        const IniLine* b = Find(baseVars, section, e.name);
        return b && b->value == e.value;
    };
    // The edited variables of a section that the old user file lacks and the base does not hold.
    auto added = [&](std::string_view section, std::vector<std::string>& lines) {
        auto at = edited.byName.find(section);
        if (at == edited.byName.end()) return;
        Names seen;
        for (const IniSection& s : edited.sections) {
            if (s.name != section) continue;
            for (const IniLine& e : s.lines)
                if (e.kind == IniKind::Variable && seen.insert(e.name).second && !Find(userVars, section, e.name) &&
                    !sameAsBase(section, e))
                    lines.emplace_back(e.raw);
        }
    };

    std::string head, body;
    std::unordered_map<std::string_view, Names> seenInUser;
    for (size_t i = 0; i < user.sections.size(); ++i) {
        const IniSection& s = user.sections[i];
        Names& seen = seenInUser[s.name];
        std::vector<std::string> kept;
        size_t keptAt = 0;   // after the last variable kept
        for (const IniLine& l : s.lines) {
            if (l.kind == IniKind::Text || !seen.insert(l.name).second) {
                kept.emplace_back(l.raw);   // text, or a repeated name the editor never saw
                if (l.kind == IniKind::Variable) keptAt = kept.size();
                continue;
            }
            const IniLine* e = Find(editedVars, s.name, l.name);
            if (!e) continue;                                        // removed in the editor
            if (e->value == l.value) kept.emplace_back(l.raw);      // unchanged: as it was
            else if (sameAsBase(s.name, *e)) continue;              // back to the base value
            else kept.push_back(WithValue(l.raw, e->value));
            keptAt = kept.size();
        }
        if (IsFirstEntry(user, i)) {
            std::vector<std::string> more;
            added(s.name, more);
            kept.insert(kept.begin() + static_cast<long>(keptAt), more.begin(), more.end());
        }
        if (!HasContent(kept)) continue;   // no empty sections
        std::string& out = s.name == kUnnamedSection ? head : body;
        if (!s.header.empty()) Put(out, s.header);
        for (const std::string& l : kept) Put(out, l);
    }
    Names done;
    for (const IniSection& s : edited.sections) {
        if (user.byName.count(s.name) || !done.insert(s.name).second) continue;
        std::vector<std::string> lines;
        added(s.name, lines);
        if (lines.empty()) continue;
        if (s.name == kUnnamedSection) {
            for (const std::string& l : lines) Put(head, l);
            continue;
        }
        if (!body.empty() && (body.size() < 2 || body.compare(body.size() - 2, 2, "\n\n") != 0)) body += '\n';
        Put(body, s.header.empty() ? "[" + std::string(s.name) + "]" : std::string(s.header));
        for (const std::string& l : lines) Put(body, l);
        body += '\n';
    }
    return (user.bom ? std::string("\xEF\xBB\xBF") : std::string()) + head + body;
}

}  // namespace pk
