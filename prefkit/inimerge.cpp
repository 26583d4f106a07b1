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

// Every variable of a document by section and name; the first of a section and name wins. A
// lookup names the section by its first entry, found once for all the variables of a section
// (HeadsIn), so
// the lookups of a section's variables stay among that section's lines: a small section is
// searched line by line where its lines lie together, and only the variables of a large one (or
// of a name with many lines in all its entries) go into a hash table. Jumping about a table of
// every variable instead made each lookup a cache miss, and large files slower per line.
class VarIndex {
public:
    explicit VarIndex(const IniDoc& doc) : doc_(doc), hashed_(doc.sections.size(), 0) {
        std::vector<size_t> lines(doc.sections.size(), 0);   // by first entry: the lines of all entries
        for (const IniSection& s : doc.sections) lines[s.head] += s.count;
        size_t variables = 0;
        for (size_t e = 0; e < doc.sections.size(); ++e) {
            const IniSection& s = doc.sections[e];
            if (lines[s.head] <= kScanLines) continue;
            hashed_[s.head] = 1;
            for (const IniLine* l = doc.Begin(s); l != doc.End(s); ++l) variables += l->kind == IniKind::Variable ? 1 : 0;
        }
        if (variables == 0) return;
        index_.Reset(variables);
        headOf_.assign(doc.lines.size(), 0);
        for (size_t e = 0; e < doc.sections.size(); ++e) {
            const IniSection& s = doc.sections[e];
            if (!hashed_[s.head]) continue;
            for (size_t i = s.first; i < s.first + s.count; ++i) {
                const IniLine& l = doc.lines[i];
                if (l.kind != IniKind::Variable) continue;
                headOf_[i] = static_cast<uint32_t>(s.head);
                index_.Insert(Hash(s.head, l.name), i, [&](size_t p) { return Same(p, s.head, l.name); });
            }
        }
    }
    const IniLine* Find(size_t head, std::string_view name) const {
        if (head == IniDoc::npos) return nullptr;
        if (hashed_[head]) {
            size_t at = index_.Find(Hash(head, name), [&](size_t p) { return Same(p, head, name); });
            return at == FlatIndex::npos ? nullptr : &doc_.lines[at];
        }
        for (size_t e = head;; e = doc_.sections[e].next) {
            const IniSection& s = doc_.sections[e];
            for (const IniLine* l = doc_.Begin(s); l != doc_.End(s); ++l)
                if (l->kind == IniKind::Variable && l->name == name) return l;
            if (!s.next) return nullptr;
        }
    }

private:
    static constexpr size_t kScanLines = 32;   // a section this small is searched line by line
    static size_t Hash(size_t head, std::string_view name) {
        return HashIni(name) ^ (head + 1) * 0x9E3779B97F4A7C15ull;
    }
    bool Same(size_t line, size_t head, std::string_view name) const {
        return doc_.lines[line].name == name && headOf_[line] == head;
    }
    const IniDoc& doc_;
    std::vector<char> hashed_;          // by first entry: whether its variables are in index_
    std::vector<uint32_t> headOf_;      // by line: the first entry of its section (hashed variables only)
    FlatIndex index_;
};

void Put(std::string& out, std::string_view line) {
    out.append(line);
    out += '\n';
}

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
    const std::vector<size_t> userHeads = HeadsIn(user, base), baseHeads = HeadsIn(base, user);
    std::vector<char> taken(user.lines.size(), 0);   // user lines already in the output
    std::string out;
    out.reserve(base.text.size() + user.text.size());
    // The user's variables of a section (its first entry) that no base line took, in the user
    // file's order.
    auto putExtras = [&](size_t head) {
        for (size_t e = head; e != IniDoc::npos; e = user.sections[e].next ? user.sections[e].next : IniDoc::npos) {
            const IniSection& s = user.sections[e];
            for (const IniLine* l = user.Begin(s); l != user.End(s); ++l)
                if (l->kind == IniKind::Variable && !taken[user.IndexOf(l)] && userVars.Find(head, l->name) == l) {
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
        const size_t userHead = userHeads[i];
        size_t extrasAt = s.head == i ? InsertionPoint(base, s) : s.count + 1;
        for (size_t j = 0; j <= s.count; ++j) {
            if (j == extrasAt) putExtras(userHead);
            if (j == s.count) break;
            const IniLine& l = base.lines[s.first + j];
            const IniLine* over = l.kind == IniKind::Variable ? userVars.Find(userHead, l.name) : nullptr;
            if (over && !taken[user.IndexOf(over)]) {
                taken[user.IndexOf(over)] = 1;
                Put(out, over->raw);
            } else {
                Put(out, l.raw);
            }
        }
    }
    for (size_t i = 0; i < user.sections.size(); ++i) {
        const IniSection& s = user.sections[i];
        if (s.name == kUnnamedSection || baseHeads[i] != IniDoc::npos) continue;
        Put(out, s.header);
        for (const IniLine* l = user.Begin(s); l != user.End(s); ++l) Put(out, l->raw);
    }
    return out;
}

std::string SplitIni(const IniDoc& base, const IniDoc& edited, const IniDoc& user, const IniDoc* loaded) {
    const VarIndex baseVars(base), editedVars(edited), userVars(user);
    static const IniDoc kNone;
    const IniDoc& loadedDoc = loaded ? *loaded : kNone;
    const VarIndex loadedVars(loadedDoc);
    // A section's first entry in each document, found once for all its variables.
    struct Heads {
        size_t base, edited, user, loaded;
    };
    const std::vector<size_t> baseOfUser = HeadsIn(base, user), editedOfUser = HeadsIn(edited, user),
                              loadedOfUser = HeadsIn(loadedDoc, user);
    const std::vector<size_t> baseOfEdited = HeadsIn(base, edited), userOfEdited = HeadsIn(user, edited),
                              loadedOfEdited = HeadsIn(loadedDoc, edited);
    auto sameAsBase = [&](const Heads& h, const IniLine& e) {
        const IniLine* b = baseVars.Find(h.base, e.name);
        return b && b->value == e.value;
    };
    // A value the session left as it was loaded: the files decide it, not the editor.
    auto untouched = [&](const Heads& h, const IniLine& e) {
        const IniLine* l = loaded ? loadedVars.Find(h.loaded, e.name) : nullptr;
        return l && l->value == e.value;
    };
    // The edited variables of a section that the old user file lacks and the base does not hold.
    auto added = [&](const Heads& h, std::vector<std::string_view>& lines) {
        for (size_t e = h.edited; e != IniDoc::npos;
             e = edited.sections[e].next ? edited.sections[e].next : IniDoc::npos) {
            const IniSection& s = edited.sections[e];
            for (const IniLine* l = edited.Begin(s); l != edited.End(s); ++l)
                if (l->kind == IniKind::Variable && editedVars.Find(h.edited, l->name) == l &&
                    !userVars.Find(h.user, l->name) && !sameAsBase(h, *l) && !untouched(h, *l))
                    lines.push_back(l->raw);
        }
    };

    std::string head, body;
    body.reserve(user.text.size() + 1024);
    std::vector<std::string_view> kept, more;
    std::deque<std::string> changed;   // the lines written with a new value
    for (size_t i = 0; i < user.sections.size(); ++i) {
        const IniSection& s = user.sections[i];
        const Heads h{baseOfUser[i], editedOfUser[i], s.head, loadedOfUser[i]};
        kept.clear();
        size_t keptAt = 0;   // after the last variable kept
        bool content = false;
        for (const IniLine* l = user.Begin(s); l != user.End(s); ++l) {
            std::string_view line = l->raw;
            if (l->kind == IniKind::Variable && userVars.Find(h.user, l->name) == l) {
                const IniLine* e = editedVars.Find(h.edited, l->name);
                if (!e) continue;                                   // removed in the editor
                if (e->value != l->value && !untouched(h, *e)) {
                    if (sameAsBase(h, *e)) continue;                // back to the base value
                    line = changed.emplace_back(WithValue(l->raw, e->value));
                }
            }
            // Text, an unchanged variable, or a repeated name the editor never saw: as it was.
            kept.push_back(line);
            if (l->kind == IniKind::Variable) keptAt = kept.size();
            content = content || !TrimIni(line).empty();
        }
        if (s.head == i) {
            more.clear();
            added(h, more);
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
        if (s.head != i || userOfEdited[i] != IniDoc::npos) continue;
        more.clear();
        added(Heads{baseOfEdited[i], i, IniDoc::npos, loadedOfEdited[i]}, more);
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
