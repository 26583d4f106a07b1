// The merge of base and user settings files and the split of the edited file back into a user
// file, line-keeping and linear in the size of the files. Lookups go through flat hash tables
// and flags per line rather than node-based maps, so a file of many thousands of sections costs
// a handful of allocations.
#include "prefkit/inimerge.h"

#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

namespace pk {

namespace {

// Every variable of a document by section and name; the first of a section and name wins.
class VarIndex {
public:
    explicit VarIndex(const IniDoc& doc) : doc_(doc) {
        // Each line's section, as an entry number.
        size_t variables = 0;
        for (const IniLine& l : doc.lines) variables += l.kind == IniKind::Variable ? 1 : 0;
        index_.Reset(variables);
        sectionOf_.assign(doc.lines.size(), 0);
        for (size_t e = 0; e < doc.sections.size(); ++e) {
            const IniSection& s = doc.sections[e];
            for (size_t i = s.first; i < s.first + s.count; ++i) {
                const IniLine& l = doc.lines[i];
                if (l.kind != IniKind::Variable) continue;
                sectionOf_[i] = static_cast<uint32_t>(e);
                index_.Insert(Hash(s.name, l.name), i, [&](size_t p) { return Same(p, s.name, l.name); });
            }
        }
    }
    const IniLine* Find(std::string_view section, std::string_view name) const {
        size_t at = index_.Find(Hash(section, name), [&](size_t p) { return Same(p, section, name); });
        return at == FlatIndex::npos ? nullptr : &doc_.lines[at];
    }

private:
    static size_t Hash(std::string_view section, std::string_view name) {
        return HashIni(section) * 1000003u ^ HashIni(name);
    }
    bool Same(size_t line, std::string_view section, std::string_view name) const {
        return doc_.lines[line].name == name && doc_.sections[sectionOf_[line]].name == section;
    }
    const IniDoc& doc_;
    std::vector<uint32_t> sectionOf_;   // by line: the entry holding it (variables only)
    FlatIndex index_;
};

void Put(std::string& out, std::string_view line) {
    out.append(line);
    out += '\n';
}

bool IsFirstEntry(const IniDoc& doc, size_t index) { return doc.Find(doc.sections[index].name) == index; }

// Where lines added to a section go: after its last variable line (at the top when it has none).
size_t InsertionPoint(const IniDoc& doc, const IniSection& s) {
    size_t at = 0;
    for (size_t i = 0; i < s.count; ++i)
        if (doc.lines[s.first + i].kind == IniKind::Variable) at = i + 1;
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

}  // namespace

std::string MergeIni(const IniDoc& base, const IniDoc& user) {
    const VarIndex userVars(user);
    std::vector<char> taken(user.lines.size(), 0);   // user lines already in the output
    std::string out;
    out.reserve(base.text.size() + user.text.size());
    // The user's variables of a section that no base line took, in the user file's order.
    auto putExtras = [&](std::string_view name) {
        for (size_t e = user.Find(name); e != IniDoc::npos; e = user.sections[e].next ? user.sections[e].next : IniDoc::npos) {
            const IniSection& s = user.sections[e];
            for (const IniLine* l = user.Begin(s); l != user.End(s); ++l)
                if (l->kind == IniKind::Variable && !taken[user.IndexOf(l)] && userVars.Find(name, l->name) == l) {
                    taken[user.IndexOf(l)] = 1;
                    Put(out, l->raw);
                }
        }
    };
    bool baseUnnamed = !base.sections.empty() && base.sections[0].name == kUnnamedSection;
    if (!baseUnnamed && !user.sections.empty() && user.sections[0].name == kUnnamedSection)
        for (const IniLine* l = user.Begin(user.sections[0]); l != user.End(user.sections[0]); ++l) Put(out, l->raw);
    for (size_t i = 0; i < base.sections.size(); ++i) {
        const IniSection& s = base.sections[i];
        if (!s.header.empty()) Put(out, s.header);
        size_t extrasAt = IsFirstEntry(base, i) ? InsertionPoint(base, s) : s.count + 1;
        for (size_t j = 0; j <= s.count; ++j) {
            if (j == extrasAt) putExtras(s.name);
            if (j == s.count) break;
            const IniLine& l = base.lines[s.first + j];
            const IniLine* over = l.kind == IniKind::Variable ? userVars.Find(s.name, l.name) : nullptr;
            if (over && !taken[user.IndexOf(over)]) {
                taken[user.IndexOf(over)] = 1;
                Put(out, over->raw);
            } else {
                Put(out, l.raw);
            }
        }
    }
    for (const IniSection& s : user.sections) {
        if (s.name == kUnnamedSection || base.Has(s.name)) continue;
        Put(out, s.header);
        for (const IniLine* l = user.Begin(s); l != user.End(s); ++l) Put(out, l->raw);
    }
    return out;
}

std::string SplitIni(const IniDoc& base, const IniDoc& edited, const IniDoc& user, const IniDoc* loaded) {
    const VarIndex baseVars(base), editedVars(edited), userVars(user);
    static const IniDoc kNone;
    const VarIndex loadedVars(loaded ? *loaded : kNone);
    auto sameAsBase = [&](std::string_view section, const IniLine& e) {
        const IniLine* b = baseVars.Find(section, e.name);
        return b && b->value == e.value;
    };
    // A value the session left as it was loaded: the files decide it, not the editor.
    auto untouched = [&](std::string_view section, const IniLine& e) {
        const IniLine* l = loaded ? loadedVars.Find(section, e.name) : nullptr;
        return l && l->value == e.value;
    };
    // The edited variables of a section that the old user file lacks and the base does not hold.
    auto added = [&](std::string_view section, std::vector<std::string_view>& lines) {
        for (size_t e = edited.Find(section); e != IniDoc::npos;
             e = edited.sections[e].next ? edited.sections[e].next : IniDoc::npos) {
            const IniSection& s = edited.sections[e];
            for (const IniLine* l = edited.Begin(s); l != edited.End(s); ++l)
                if (l->kind == IniKind::Variable && editedVars.Find(section, l->name) == l &&
                    !userVars.Find(section, l->name) && !sameAsBase(section, *l) && !untouched(section, *l))
                    lines.push_back(l->raw);
        }
    };

    std::string head, body;
    body.reserve(user.text.size() + 1024);
    std::vector<std::string_view> kept, more;
    std::deque<std::string> changed;   // the lines written with a new value
    for (size_t i = 0; i < user.sections.size(); ++i) {
        const IniSection& s = user.sections[i];
        kept.clear();
        size_t keptAt = 0;   // after the last variable kept
        bool content = false;
        for (const IniLine* l = user.Begin(s); l != user.End(s); ++l) {
            std::string_view line = l->raw;
            if (l->kind == IniKind::Variable && userVars.Find(s.name, l->name) == l) {
                const IniLine* e = editedVars.Find(s.name, l->name);
                if (!e) continue;                                   // removed in the editor
                if (e->value != l->value && !untouched(s.name, *e)) {
                    if (sameAsBase(s.name, *e)) continue;           // back to the base value
                    line = changed.emplace_back(WithValue(l->raw, e->value));
                }
            }
            // Text, an unchanged variable, or a repeated name the editor never saw: as it was.
            kept.push_back(line);
            if (l->kind == IniKind::Variable) keptAt = kept.size();
            content = content || !TrimIni(line).empty();
        }
        if (IsFirstEntry(user, i)) {
            more.clear();
            added(s.name, more);
            kept.insert(kept.begin() + static_cast<long>(keptAt), more.begin(), more.end());
            content = content || !more.empty();
        }
        if (!content) continue;   // no empty sections
        std::string& out = s.name == kUnnamedSection ? head : body;
        if (!s.header.empty()) Put(out, s.header);
        for (std::string_view l : kept) Put(out, l);
    }
    for (size_t i = 0; i < edited.sections.size(); ++i) {
        const IniSection& s = edited.sections[i];
        if (user.Has(s.name) || !IsFirstEntry(edited, i)) continue;
        more.clear();
        added(s.name, more);
        if (more.empty()) continue;
        if (s.name == kUnnamedSection) {
            for (std::string_view l : more) Put(head, l);
            continue;
        }
        if (!body.empty() && (body.size() < 2 || body.compare(body.size() - 2, 2, "\n\n") != 0)) body += '\n';
        if (s.header.empty()) Put(body, "[" + std::string(s.name) + "]");
        else Put(body, s.header);
        for (std::string_view l : more) Put(body, l);
        body += '\n';
    }
    std::string out;
    out.reserve(3 + head.size() + body.size());
    if (user.bom) out += "\xEF\xBB\xBF";
    return out.append(head).append(body);
}

}  // namespace pk
