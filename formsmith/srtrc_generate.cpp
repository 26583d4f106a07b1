// The generator's two passes: the first expands sections, repeat blocks and replace parameters of
// the template into the temporary file; the second resolves the window sizes that need the whole
// layout and writes the resource script.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "formsmith/errlog.h"
#include "formsmith/srtrc.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

constexpr size_t kRepeatBuffer = 2048;  // a repeat body with its terminator
constexpr size_t kTokenMax = 39;

SrtrcState g_state;

// The input of a pass: a text and a read position.
struct Input {
    const std::string& text;
    size_t pos = 0;
    bool AtEnd() const { return pos >= text.size(); }
};

// Reads a token name up to "|" (or the end), keeping at most kTokenMax characters.
std::string S_ReadToken(Input& in) {
    std::string name;
    while (!in.AtEnd()) {
        char c = in.text[in.pos++];
        if (c == '|') break;
        if (name.size() < kTokenMax) name += c;
    }
    return name;
}

std::string S_Prefix(const std::string& name) { return name.substr(0, name.find('_')); }

// A repeat body limited to the buffer size; the overflow is remembered and reported once.
struct Body {
    std::string text;
    bool overflow = false;
    void Add(char c) {
        if (text.size() + 1 < kRepeatBuffer) text += c;
        else overflow = true;
    }
    void Add(const std::string& s) {
        for (char c : s) Add(c);
    }
};

// Collects a body up to the token endName with the "+" joining rule; false at the end of the
// input without the end token.
bool S_CollectBody(Input& in, const std::string& endName, Body& body) {
    while (!in.AtEnd()) {
        char c = in.text[in.pos++];
        if (c == '+') {
            if (!in.AtEnd()) ++in.pos;
            continue;
        }
        if (c == '@') {
            std::string token = S_ReadToken(in);
            if (token == endName) {
                if (body.overflow) SRTRC_CountFailure("Internal ERROR -- Repeat buffer exceeds max size");
                return true;
            }
            body.Add("@" + token + "|");
            continue;
        }
        body.Add(c);
    }
    return false;
}

// Walks a body once: replace parameters go to family, a combo box's nested item blocks repeat
// over its items, other tokens are dropped and every other character is written.
void S_Walk(AtkRecord* atk, BuildModel* m, const std::string& body, SrtrcFamily family, int v, bool combo) {
    Input in{body};
    while (!in.AtEnd()) {
        char c = in.text[in.pos++];
        if (c != '@') {
            SRTRC_PutChar(c);
            continue;
        }
        std::string token = S_ReadToken(in);
        if (S_Prefix(token) == "REP") {
            family(atk, m, token.c_str(), v);
        } else if (combo && token == "RPT_CITEM") {
            Body nested;
            if (!S_CollectBody(in, "END_RPT_CITEM", nested)) continue;  // no end: nothing written
            int control = MDL_GetCurControl(m);
            for (int item = 0; item < MDL_GetControlValueCount(m, control); ++item)
                S_Walk(atk, m, nested.text, SRTRC_ReplaceComboItem, item, false);
            if (!in.AtEnd()) ++in.pos;  // the character after the end token is dropped
        }
    }
}

void S_EachColumn(AtkRecord* atk, BuildModel* m, const std::string& body, SrtrcFamily family, bool complexOnly) {
    for (int i = 1; i <= MDL_ColumnCount(m); ++i) {
        if (complexOnly && MDL_GetColumnKind(m, i) != 1) continue;
        MDL_SetCurColumn(m, i);
        S_Walk(atk, m, body, family, 0, false);
    }
}

void S_EachControl(AtkRecord* atk, BuildModel* m, const std::string& body, SrtrcFamily family, int type) {
    for (int i = 1; i <= MDL_ControlCount(m); ++i) {
        if (MDL_GetControlType(m, i) != type) continue;
        MDL_SetCurControl(m, i);
        S_Walk(atk, m, body, family, 0, type == 5);
    }
}

void S_ExpandRepeat(AtkRecord* atk, BuildModel* m, const std::string& endName, const std::string& body) {
    SrtrcState& st = g_state;
    bool textAreas = !st.labeledMode;
    if (endName == "END_RPT_COL") {
        S_EachColumn(atk, m, body, SRTRC_ReplaceColumnSpec, false);
    } else if (endName == "END_RPT_COLLIST") {
        S_EachColumn(atk, m, body, SRTRC_ReplaceColumnList, false);
    } else if (endName == "END_RPT_COLXFIELDS") {
        S_EachColumn(atk, m, body, SRTRC_ReplaceComplexFields, true);
    } else if (endName == "END_RPT_GRAPHCNTX") {
        S_EachColumn(atk, m, body, SRTRC_ReplaceColumnLook, false);
    } else if (endName == "END_RPT_COLSP") {
        S_EachColumn(atk, m, body, SRTRC_ReplaceColumnDetail, false);
    } else if (endName == "END_RPT_TED") {
        if (textAreas) S_EachControl(atk, m, body, SRTRC_ReplaceLabeledControl, 2);
    } else if (endName == "END_RPT_LABELEDTED") {
        if (!textAreas) S_EachControl(atk, m, body, SRTRC_ReplaceLabeledControl, 2);
    } else if (endName == "END_RPT_CHECK") {
        S_EachControl(atk, m, body, SRTRC_ReplaceCheck, 3);
    } else if (endName == "END_RPT_RADIO") {
        S_EachControl(atk, m, body, SRTRC_ReplaceRadioGroup, 4);
    } else if (endName == "END_RPT_RADIOTBUT") {
        for (int i = 1; i <= MDL_ControlCount(m); ++i) {
            if (MDL_GetControlType(m, i) != 4) continue;
            MDL_SetCurControl(m, i);
            st.receiveIndex = 1;
            for (int v = 0; v < MDL_GetControlValueCount(m, i); ++v)
                S_Walk(atk, m, body, SRTRC_ReplaceRadioButton, v, false);
        }
    } else if (endName == "END_RPT_CBOX") {
        S_EachControl(atk, m, body, SRTRC_ReplaceCombo, 5);
    } else if (endName == "END_RPT_RECVTED" || endName == "END_RPT_LABELEDRECVTED") {
        if ((endName == "END_RPT_RECVTED") != textAreas) return;
        st.receiveIndex = 5;
        st.recvY += 2 * (ATK_FontHeight(ATK_GetDefFont(atk)) + 10);
        for (int i = 1; i <= MDL_ColumnCount(m); ++i) {
            MDL_SetCurColumn(m, i);
            st.recvY += 5;
            S_Walk(atk, m, body, SRTRC_ReplaceRecvField, 0, false);
        }
    } else if (endName == "END_RPT_RECVTBUT") {
        S_Walk(atk, m, body, SRTRC_ReplaceRecvButton, 0, false);
    }
}

void S_ReadRepeatBlock(AtkRecord* atk, BuildModel* m, Input& in, const std::string& startName) {
    std::string endName = "END_" + startName;
    Body body;
    if (S_CollectBody(in, endName, body)) S_ExpandRepeat(atk, m, endName, body.text);
}

// The first pass over the template: the output switch starts off, so text before the first
// section marker is dropped.
void S_SectionPass(AtkRecord* atk, BuildModel* m, const std::string& templ) {
    SrtrcState& st = g_state;
    bool on = false;
    Input in{templ};
    while (!in.AtEnd()) {
        char c = in.text[in.pos++];
        if (c != '@') {
            if (on) SRTRC_PutChar(c);
            continue;
        }
        std::string token = S_ReadToken(in);
        std::string prefix = S_Prefix(token);
        if (prefix == "SECT") {
            if (token == "SECT_TABLE") {
                on = true;
                st.section = kSectionTable;
                st.tableIndex = 0;
            } else if (token == "SECT_HEADER") {
                on = MDL_ControlCount(m) != 0;
                if (on) {
                    st.section = kSectionHeader;
                    st.controlIndex = 0;
                }
            } else if (token == "SECT_LINE") {
                on = MDL_ColumnCount(m) != 0;
                if (on) {
                    st.section = kSectionLine;
                    if (MDL_ControlCount(m) == 0) st.controlIndex = 0;
                }
            }
        } else if (prefix == "RPT") {
            if (on) S_ReadRepeatBlock(atk, m, in, token);
        } else if (prefix == "REP") {
            if (on) {
                if (st.section == kSectionLine) SRTRC_ReplaceLine(atk, m, token.c_str(), 0);
                else SRTRC_ReplaceTable(atk, m, token.c_str(), 0);
            }
        }
    }
}

// The second pass: only the four window sizes that the first pass deferred are tokens here; any
// other "@" (for instance inside a label) is copied as it stands.
void S_ResolvePass(AtkRecord* atk, BuildModel* m, const std::string& temp) {
    static const char* const kDeferred[] = {"REP_WINHEIGHT", "REP_WINWIDTH", "REP_SPANLHEIGHT", "REP_SPANLWIDTH"};
    for (size_t i = 0; i < temp.size(); ++i) {
        bool replaced = false;
        if (temp[i] == '@') {
            for (const char* name : kDeferred) {
                size_t len = std::strlen(name);
                if (temp.compare(i + 1, len, name) == 0 && i + 1 + len < temp.size() && temp[i + 1 + len] == '|') {
                    SRTRC_ReplaceTable(atk, m, name, 0);
                    i += len + 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) SRTRC_PutChar(temp[i]);
    }
}

std::string S_Normalised(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

// The template as named; a bare name missing from the working directory is the installation's,
// from its library folder (where the project's RC200.TXT ships).
bool S_ReadTemplate(const std::string& name, std::string& text) {
    if (os::ReadWholeFile(name, text)) return true;
    if (!os::IsSafeName(name, 255) || os::FileExists(name) || os::LibraryDirectory().empty()) return false;
    return os::ReadWholeFile(os::JoinPath(os::LibraryDirectory(), name), text);
}

}  // namespace

SrtrcState& SRTRC_State() { return g_state; }

namespace {

// Whether the end of the output is inside a quoted text of the script's current line.
bool S_InsideQuotes(const std::string& out) {
    size_t lineStart = out.find_last_of('\n');
    bool inside = false;
    for (size_t i = lineStart == std::string::npos ? 0 : lineStart + 1; i < out.size(); ++i) {
        if (inside && out[i] == '\\') ++i;
        else if (out[i] == '"') inside = !inside;
    }
    return inside;
}

// A text written where the script may be inside quotes, so that the resource compiler reads the
// same text back: inside quotes a backslash before "n" (a line break) or before a quote (a doubled
// quote of the definition) stays an escape and every other backslash is doubled; a quote of the
// text itself opens or closes the quoted place as it stands.
std::string S_QuotedText(const char* text, bool inside) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (inside && *p == '\\' && (p[1] == 'n' || p[1] == '"')) {
            out += *p;
            out += *++p;
        } else if (inside && *p == '\\') {
            out += "\\\\";
        } else {
            if (*p == '"') inside = !inside;
            out += *p;
        }
    }
    return out;
}

}  // namespace

void SRTRC_Put(const char* text) {
    if (!g_state.output || !text) return;
    g_state.output->append(S_QuotedText(text, S_InsideQuotes(*g_state.output)));
}

void SRTRC_PutChar(char c) {
    if (g_state.output) g_state.output->push_back(c);
}

void SRTRC_PutNumber(long long number) { SRTRC_Put(std::to_string(number).c_str()); }

namespace {

// Counts an error and logs it under "SRTRC" with the given number.
__attribute__((format(printf, 2, 0))) void S_CountError(int number, const char* format, va_list args) {
    ++g_state.errorCount;
    char message[512];
    std::vsnprintf(message, sizeof message, format, args);
    UTIL_ErrorLog("a", number < 0 ? g_state.errorCount : number, "SRTRC", "%s", message);
}

}  // namespace

void SRTRC_CountError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    S_CountError(-1, format, args);
    va_end(args);
}

void SRTRC_CountFailure(const char* format, ...) {
    va_list args;
    va_start(args, format);
    S_CountError(1, format, args);
    va_end(args);
}

const char* SRTRC_Text(const char* text) { return text ? text : ""; }

int SRTRC_Int(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::string SRTRC_FileNamePart(const char* path) {
    std::string name = SRTRC_Text(path);
    size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

std::string SRTRC_FontName(motbkit::Font font) { return os::Utf8Cut(motbkit::FullName(font), 255); }

namespace {

// The first pass's output on disk, removed on every way out.
struct TemporaryScript {
    std::string path;
    TemporaryScript() = default;
    TemporaryScript(const TemporaryScript&) = delete;
    TemporaryScript& operator=(const TemporaryScript&) = delete;
    ~TemporaryScript() {
        if (!path.empty()) os::RemoveFile(path);
    }
    bool Write(const std::string& name, const std::string& bytes) {
        FILE* file = os::OpenTemporaryFor(name, &path);
        if (!file) return false;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return (std::fclose(file) == 0) && ok;
    }
};

}  // namespace

int SRTRC_Generate(AtkRecord* atk, BuildModel* model, uint32_t flags, const char* outdir) {
    SrtrcState& st = g_state;
    st.firstPass = true;
    SRTRC_ResetGrid();
    st.errorCount = 0;
    st.labelX = st.buttonBaseX = st.buttonCount = st.recvY = 0;
    st.labeledMode = (flags & kSrtrcTextAreas) == 0;
    st.positioning = (flags & kSrtrcPositioning) != 0;
    st.output = nullptr;

    // The model's name becomes two file names: it must be a plain name.
    std::string name = SRTRC_Text(MDL_GetName(model));
    if (!os::IsSafeName(name, 255)) {
        SRTRC_CountError("Invalid resource script name: %s", name.c_str());
        return st.errorCount;
    }
    std::string templateName = SRTRC_Text(MDL_GetTemplate(model));
    std::string rcName = name + ".RC";
    std::string tmpName = name + ".TMP";

    std::string templ;
    if (templateName.empty() || !S_ReadTemplate(templateName, templ)) {
        SRTRC_CountFailure("Unable to open template file: %s", templateName.c_str());
        return st.errorCount;
    }

    std::string temp;
    st.output = &temp;
    S_SectionPass(atk, model, S_Normalised(templ));
    st.output = nullptr;
    // The grid keeps controls apart; a definition it cannot lay out so is the definition's error.
    std::string overlap = SRTRC_OverlapOf();
    if (!overlap.empty()) SRTRC_CountError("Controls %s lie on one another", overlap.c_str());
    // A window larger than the screen is made the screen's size and scrolls: each control past it
    // is named.
    int shownWidth = SRTRC_WindowWidth(model), shownHeight = SRTRC_WindowHeight(model);
    if (!st.positioning) {   // the standard size at least, as the sizes are written
        shownWidth = std::max(shownWidth, 620);
        shownHeight = std::max(shownHeight, 400);
    }
    SRTRC_WarnBeyondWindow(shownWidth, shownHeight);
    // The first pass's script goes through a temporary of this process (swept at a later start
    // when a kill leaves it) and is read back for the second.
    TemporaryScript first;
    if (!first.Write(tmpName, temp)) {
        SRTRC_CountFailure("Unable to open/create temporary file: %s", tmpName.c_str());
        return st.errorCount;
    }

    st.firstPass = false;
    std::string reread;
    if (!os::ReadWholeFile(first.path, reread)) {
        SRTRC_CountFailure("Unable to open temporary file: %s", tmpName.c_str());
        return st.errorCount;
    }

    std::string dir = SRTRC_Text(outdir);
    dir = os::Utf8Cut(dir, std::string::npos, 255);
    if (!dir.empty() && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    std::string rcPath = rcName;
    if (!dir.empty() && os::IsDirectory(dir)) rcPath = os::JoinPath(os::ResolvePath(dir), rcName);
    else UTIL_ErrorLog("a", 1, "SRTRC", "Output will be placed in the working directory");

    std::string script;
    st.output = &script;
    S_ResolvePass(atk, model, reread);
    st.output = nullptr;
    if (!os::WriteWholeFile(rcPath, script)) {
        SRTRC_CountFailure("Unable to open/create RC file: %s", rcName.c_str());
        return st.errorCount;
    }
    return st.errorCount;
}
