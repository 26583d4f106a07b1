// Document resource-script assembly: renames the definitions of the generated header and detail
// scripts into the notebook's page templates, expands the document template's directives, and
// joins the three into the document's own script.
#include "formsmith/drcb.h"

#include <cctype>
#include <cstring>

#include "formsmith/errlog.h"
#include "platform/os/os.h"
#include "formsmith/srtrc.h"

namespace {

constexpr size_t kMaxCodeLength = 56;  // code + "DOCH.RC" stays within 63 characters
// Bounds on what a template may make the expander do: block nesting (each level is a frame of the
// expander's recursion), repetitions of one block, and the size of the expanded text.
constexpr int kMaxNesting = 200;
constexpr size_t kMaxExpandedBytes = 16u << 20;
constexpr long long kMaxSteps = 20000000;

const char* const kCommandLines[] = {"(RLib.Load", "(RMod.Compile", "(TWin.Compile",
                                     "(SPanl.Compile", "(StrR.Compile", "(RMod.Save"};

const char* S_KindPrefix(int kind) {
    switch (kind) {
    case 1: return ".Win1.HDRSPanel.NBook1.HeaderTemplate0.DOCH_HeaderView0.";
    case 2: return ".Win1.HDRSPanel.NBook1.DOCD_PnlstTemplate0.DOCD_PnlstView0.Repeating_Panel.";
    default: return ".Win1.HDRSPanel.NBook1.DOCD_PnlstTemplate0.DOCD_DPanlView0.DOCD_Pnlst.Repeating_Panel.";
    }
}

std::string S_Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool S_IsCommandLine(const std::string& line) {
    std::string bare = line;
    while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) bare.pop_back();
    for (const char* command : kCommandLines) {
        if (bare == command) return true;
    }
    return false;
}

// The template expander: directives "@" + letter, blocks repeated by the panel counts.
struct Expander {
    const std::string& t;
    std::string code;
    std::string library;
    DocCounts counts;
    std::string out;
    int counterI = 0;
    int counterQ = 0;
    int lastCount = 0;
    bool markH = false;
    bool markD = false;
    int depth = 0;
    long long steps = 0;
    std::string failure;   // set when a bound was passed; the expansion then stops

    bool Stopped() {
        if (failure.empty() && out.size() > kMaxExpandedBytes)
            failure = "The expanded document template is larger than " + std::to_string(kMaxExpandedBytes >> 20) + " MB";
        if (failure.empty() && steps > kMaxSteps) failure = "The document template repeats too often";
        return !failure.empty();
    }

    void AltViews(char which, int current) {
        auto panelList = [&](int i) {
            out += "\n\tAltViews:\t\"" + code + ".Win1.HDRSPanel.DOCD_PnlstView" + std::to_string(i) + "\"";
        };
        auto documentPanel = [&](int i) {
            out += "\n\tAltViews:\t\"" + code + ".Win1.HDRSPanel.DOCD_DpanlView" + std::to_string(i) + ".DOCD_Pnlst\"";
        };
        if (which == 'X') {
            for (int i = 0; i < counts.panelLists; ++i)
                if (i != current) panelList(i);
            for (int i = 0; i < counts.documentPanels; ++i) documentPanel(i);
        } else {
            for (int i = 0; i < counts.documentPanels; ++i)
                if (i != current) documentPanel(i);
            for (int i = 0; i < counts.panelLists; ++i) panelList(i);
        }
    }

    // The end of a repetition: "H" and "D" place their insertion mark the first time, in the
    // place of the following character, and write that character every later time.
    size_t EndBlock(size_t pos) {
        if (pos >= t.size()) return pos;
        char letter = t[pos++];
        if (letter != 'H' && letter != 'D') return pos;
        bool& mark = letter == 'H' ? markH : markD;
        if (!mark) {
            out += letter == 'H' ? "+H" : "+D";
            mark = true;
        } else if (pos < t.size()) {
            out += t[pos];
        }
        return pos < t.size() ? pos + 1 : pos;
    }

    // A block of n repetitions whose body starts at pos; returns where reading goes on, or npos
    // when the following character is to be copied by the ordinary rule.
    size_t Block(size_t pos, int n) {
        if (n < 0) return std::string::npos;
        if (n == 0) {
            size_t end = t.find("@E", pos);
            if (end == std::string::npos) return t.size();
            // The block is left out with its end directive. After "@EH" and "@ED" the next
            // character is written as text (without the insertion mark); any other letter after
            // "@E" is itself written as text.
            size_t p = end + 2;
            if (p >= t.size()) return p;
            char letter = t[p++];
            if (letter != 'H' && letter != 'D') out += letter;
            else if (p < t.size()) out += t[p++];
            return p;
        }
        if (depth >= kMaxNesting) {
            failure = "Document template blocks are nested more than " + std::to_string(kMaxNesting) + " deep";
            return t.size();
        }
        ++depth;
        size_t after = t.size();
        for (int k = 0; k < n && !Stopped(); ++k) {
            size_t end = Run(pos, true, k);
            if (end == std::string::npos) return t.size();  // no end directive: the template's end
            after = EndBlock(end);
        }
        --depth;
        return after;
    }

    // Copies and interprets from pos; inside a block, returns the position of the letter after
    // "@E" (npos at the end of the template).
    size_t Run(size_t pos, bool inBlock, int k) {
        while (pos < t.size()) {
            ++steps;
            if (Stopped()) return std::string::npos;
            char c = t[pos++];
            if (c != '@') {
                out += c;
                continue;
            }
            if (pos >= t.size()) break;
            char letter = t[pos++];
            switch (letter) {
            case 'M': out += code; break;
            case 'L': out += library; break;
            case 'I': out += std::to_string(counterI++); break;
            case 'Q': out += std::to_string(counterQ++); break;
            case 'H':
            case 'P':
            case 'D':
            case 'B':
            case 'T': {
                int n = letter == 'H' ? counts.headerPanels
                        : letter == 'P' ? counts.panelLists
                        : letter == 'D' ? counts.documentPanels
                                        : lastCount;
                lastCount = n;
                size_t next = Block(pos, n);
                if (next != std::string::npos) {
                    pos = next;
                    continue;
                }
                break;
            }
            case 'N':
                if (inBlock) out += std::to_string(k);
                break;
            case 'X':
            case 'Y':
                if (inBlock) AltViews(letter, k);
                break;
            case 'E':
                if (inBlock) return pos;
                break;
            default: break;
            }
            if (pos < t.size()) out += t[pos++];  // the character after a directive is text
        }
        return std::string::npos;
    }
};

bool S_Exists(const std::string& name) { return os::FileExists(name); }

// Why the last assembly failed, for the person's message line; "" after one that did not.
std::string g_drcbWhy;

// Logs a failure of the assembly and keeps its reason for the message line.
int S_DrcbFailed(int result, const std::string& why) {
    UTIL_ErrorLog("a", result, "DRCB", "%s", why.c_str());
    g_drcbWhy = why;
    return result;
}

// The ")" that ends a definition: the next one outside double-quoted text, so that a label such
// as "Qty (each)" does not cut the definition short (npos when there is none). Reading starts
// inside the definition's quoted name.
size_t S_DefinitionEnd(const std::string& source, size_t from) {
    bool quoted = true;
    for (size_t i = from; i < source.size(); ++i) {
        char c = source[i];
        if (quoted && c == '\\') ++i;
        else if (c == '"') quoted = !quoted;
        else if (c == ')' && !quoted) return i;
    }
    return std::string::npos;
}

// A generated script holds "(" definitions, one after another. A script in another syntax (the
// kit's "window ... { }" scripts) would lose every definition, or pick up text after a "(" of a
// label, so it is refused rather than assembled into an empty document.
bool S_InDefinitionForm(const std::string& script) {
    size_t first = script.find_first_not_of(" \t\r\n");
    return first == std::string::npos || script[first] == '(';
}

bool S_ReadScript(const std::string& name, std::string& text) {
    if (!os::ReadWholeFile(name, text)) {
        S_DrcbFailed(kDrcbFatal, name + " could not be read");
        return false;
    }
    if (!S_InDefinitionForm(text)) {
        S_DrcbFailed(kDrcbFatal, name + " does not hold definitions that document assembly reads: it was built "
                                    "with a table template, not a parts template such as DOCRC.TXT");
        return false;
    }
    return true;
}

// Reads, reshapes, expands and joins; the generated scripts are removed only once the document's
// script is written, so a failure keeps them for another try.
int S_Build(const std::string& c, const char* library, const std::string& templ, DocCounts counts,
            const std::string& header, const std::string& detail) {
    std::string headerText, detailText, templateText, error;
    if (!S_ReadScript(header, headerText) || !S_ReadScript(detail, detailText)) return kDrcbFatal;
    if (!os::ReadWholeFile(templ, templateText)) return S_DrcbFailed(kDrcbFatal, templ + " could not be read");
    std::string expanded = DRCB_ExpandTemplate(templateText, c, SRTRC_FileNamePart(library), counts, &error);
    if (!error.empty()) return S_DrcbFailed(kDrcbFatal, error);
    std::string headerDefs = DRCB_Reshape(headerText, c, 1);
    std::string detailDefs = DRCB_Reshape(detailText, c, counts.panelLists != 0 ? 2 : 3);
    std::string document = DRCB_Assemble(expanded, headerDefs, detailDefs);
    if (!os::WriteWholeFile(c + ".RC", document)) return S_DrcbFailed(kDrcbFatal, c + ".RC could not be written");
    os::RemoveFile(header);
    os::RemoveFile(detail);
    return kDrcbDone;
}

}  // namespace

std::string DRCB_Reshape(const std::string& source, const std::string& code, int kind) {
    std::string target;
    const std::string oldPrefix = code + (kind == 1 ? "DOCH" : "DOCD") + ".Win1.HDRSPanel.";
    size_t i = 0;
    while (i < source.size()) {
        char c = source[i++];
        if (c != '(') continue;  // scrap outside any definition
        std::string line;
        while (i < source.size() && line.size() < 99) {
            line += source[i++];
            if (line.back() == '\n') break;
        }
        if (S_IsCommandLine("(" + line)) continue;
        target += "(" + line;
        size_t quote = source.find('"', i);
        if (quote == std::string::npos) {
            target.append(source, i, std::string::npos);
            break;
        }
        target.append(source, i, quote - i);
        i = quote + 1;
        target += '"';
        if (source.compare(i, oldPrefix.size(), oldPrefix) == 0) {
            i += oldPrefix.size();
            target += code + S_KindPrefix(kind);
        } else {
            // A name that does not carry the generated prefix keeps its name rather than losing
            // characters that are not the prefix.
            UTIL_ErrorLog("a", 0, "DRCB", "Definition name without the expected prefix %s kept", oldPrefix.c_str());
        }
        size_t close = S_DefinitionEnd(source, i);
        size_t end = close == std::string::npos ? source.size() : std::min(source.size(), close + 2);
        target.append(source, i, end - i);
        i = end;
        target += "\n\n";
    }
    return target;
}

std::string DRCB_ExpandTemplate(const std::string& templ, const std::string& code, const std::string& library,
                                DocCounts counts, std::string* error) {
    Expander e{templ, code, library, counts, {}, 0, 0, 0, false, false, 0, 0, {}};
    for (int32_t count : {counts.headerPanels, counts.panelLists, counts.documentPanels}) {
        if (count > kDrcbMaxCount) e.failure = "A panel count above " + std::to_string(kDrcbMaxCount) + " was asked for";
    }
    if (!templ.empty() && e.failure.empty()) {
        e.out += templ[0];  // the template's first character is text whatever it is
        e.Run(1, false, 0);
        e.Stopped();
    }
    if (error) *error = e.failure;
    if (!e.failure.empty()) e.out.clear();
    return e.out;
}

std::string DRCB_Assemble(const std::string& expanded, const std::string& header, const std::string& detail) {
    std::string out;
    bool headerUsed = false, detailUsed = false;
    for (size_t i = 0; i < expanded.size(); ++i) {
        if (expanded[i] != '+') {
            out += expanded[i];
            continue;
        }
        if (i + 1 >= expanded.size()) break;
        char letter = expanded[++i];
        if (letter == 'H' && !headerUsed) {
            out += header;
            headerUsed = true;
        } else if (letter == 'D' && !detailUsed) {
            out += detail;
            detailUsed = true;
        }
        if (i + 1 < expanded.size()) out += expanded[++i];
    }
    return out;
}

int DRCB_Merge(const char* code, const char* library, const char* templatePath, DocCounts counts) {
    std::string templ = templatePath ? templatePath : "DOCTMPLT.DRT";
    int result = kDrcbDone;
    std::string c = S_Upper(code ? code : "");
    std::string header = c + "DOCH.RC", detail = c + "DOCD.RC";
    g_drcbWhy.clear();
    if (!S_Exists(templ)) {
        result = S_DrcbFailed(kDrcbNoTemplate, templ + " not found");
    } else if (!os::IsSafeName(c, kMaxCodeLength)) {
        result = S_DrcbFailed(kDrcbNoHeader, "Invalid document code: " + c);
    } else if (!S_Exists(header)) {
        result = S_DrcbFailed(kDrcbNoHeader, header + " not found");
    } else if (!S_Exists(detail)) {
        result = S_DrcbFailed(kDrcbNoDetail, detail + " not found");
    } else {
        result = S_Build(c, library, templ, counts, header, detail);
    }
    // The assembly works in memory and writes only the document's script: no intermediate file
    // is left behind, and no file of the same name that belongs to someone else is touched.
    return result;
}

const std::string& DRCB_LastFailure() { return g_drcbWhy; }
