// The settings record's writers (the plain writer, the save writer with the keep-empty rules, the
// section appender) and its transfer to and from a user profile. The save writer writes a line
// read from the file back as it was while its value is unchanged. Files are replaced whole through
// a temporary file, so a failed save leaves the old file as it was.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/kit/kitevt.h"
#include "platform/os/os.h"
#include "prefkit/initext.h"
#include "prefkit/ir.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"

namespace {

// A text as one line of the file: every line end in it (CR, LF or CR LF) becomes a blank, so a
// value typed or pasted with line breaks cannot start lines, sections or variables of its own.
void S_OneLine(std::string& out, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += c == '\r' || c == '\n' ? ' ' : c;
    }
}

void S_Variable(std::string& out, const IRVariable& v) {
    S_OneLine(out, v.name);
    out += " = ";
    S_OneLine(out, v.value);
    out += "\n";
}

// A section whose name is empty or only blanks is written when it came from the file (it holds
// a text line or a variable read there); one made up while editing has no header to go under.
bool S_FromFile(const IRSection* s) {
    for (int j = 0; j < s->lines->count; ++j) {
        const IRLine* l = static_cast<const IRLine*>(s->lines->items[j]);
        if (l->kind == IR_TEXT_LINE || l->var.fromFile) return true;
    }
    return false;
}

// The line as the file had it, when the working value is still the one it holds.
const char* S_Unchanged(const IRLine* l) {
    if (!l->text || !l->var.fromFile) return nullptr;
    pk::IniLine read = pk::ClassifyIniLine(l->text);
    return read.kind == pk::IniKind::Variable && read.value == l->var.value ? l->text : nullptr;
}

}  // namespace

std::string IR_FormatINI(IR* ir, int copy, int saveRules) {
    std::string out;
    if (!ir) return out;
    if (ir->bom) out += "\xEF\xBB\xBF";
    DynArray* list = copy == IR_LOADED ? ir->loaded : ir->working;
    bool blank = true;
    for (int i = 0; i < list->count; ++i) {
        IRSection* s = IR_SectionAt(list, i);
        if (!blank) {
            out += "\n";
            blank = true;
        }
        if (s->lines->count == 0) continue;
        bool unnamed = std::string_view(s->name) == pk::kUnnamedSection;
        // The lines before the first header are written back without a header.
        if (saveRules && !unnamed && IR_IsBlank(s->name) && !S_FromFile(s)) continue;
        if (!unnamed) {
            out += '[';
            S_OneLine(out, s->name);
            out += "]\n";
            blank = false;
        }
        for (int j = 0; j < s->lines->count; ++j) {
            IRLine* l = IR_LineAt(s, j);
            if (l->kind == IR_TEXT_LINE) {
                out += l->text ? l->text : "";
                out += '\n';
                blank = IR_IsBlank(l->text) != 0;
                continue;
            }
            const IRVariable& v = l->var;
            bool filled = !IR_IsBlank(v.value) || v.writeMode == IR_MODE_KEEP;
            if (const char* as = saveRules ? S_Unchanged(l) : nullptr) {
                out += as;
                out += '\n';
                blank = false;
            } else if (saveRules && v.fromFile && IR_IsBlank(v.value)) {
                S_OneLine(out, v.name);
                out += " = \n";
                blank = false;
            } else if (filled) {
                S_Variable(out, v);
                blank = false;
            }
        }
    }
    return out;
}

int IR_WriteINIFile(IR* ir, const char* path, int copy) {
    if (!ir || !path) return 0;
    return os::WriteWholeFile(path, IR_FormatINI(ir, copy, 0)) ? 1 : 0;
}

namespace {

void S_InfoAlert(const std::string& message) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(message.c_str());
    ALRTW_Process(alert, message.c_str());
    ALRTW_Release(alert);
}

// The first value the save would write in a line that the programs' settings reader cannot take
// whole ("[section] name"); empty when every one fits. Lines kept as the file had them are not
// looked at: the save does not write them anew.
std::string S_ValueTooLong(IR* ir) {
    DynArray* list = ir->working;
    for (int i = 0; i < list->count; ++i) {
        IRSection* s = IR_SectionAt(list, i);
        for (int j = 0; j < s->lines->count; ++j) {
            IRLine* l = IR_LineAt(s, j);
            if (l->kind == IR_TEXT_LINE || S_Unchanged(l) || IR_IsBlank(l->var.value)) continue;
            std::string name, value;
            S_OneLine(name, l->var.name);
            S_OneLine(value, l->var.value);
            if (!ParseLineFits(name.c_str(), value.c_str())) return "[" + std::string(s->name) + "] " + name;
        }
    }
    return std::string();
}

}  // namespace

int IR_SaveINIFile(IR* ir, const char* path) {
    if (ir && path) {
        std::string tooLong = S_ValueTooLong(ir);
        if (!tooLong.empty()) {
            S_InfoAlert("The value of " + tooLong + " is too long to be saved: a line of the settings file holds at "
                        "most " + std::to_string(PARSE_MAX_LINE) + " bytes, and a character other than a plain letter, "
                        "digit or sign takes 2 to 4 of them. Nothing was saved.");
            return 0;
        }
    }
    std::string text = ir && path ? IR_FormatINI(ir, IR_WORKING, 1) : std::string();
    if (ir && path && os::WriteWholeFile(path, text)) return 1;
    std::string why = os::WriteRefusalText(errno);
    S_InfoAlert(std::string("Unable to open ") + (path ? path : "") + " for output" + (why.empty() ? "" : "\n" + why));
    return 0;
}

int IR_AppendSectionToFile(IRSection* section, const char* path) {
    if (!section || !path) return 0;
    std::string bytes;
    if (os::FileExists(path) && !os::ReadWholeFile(path, bytes)) return 0;
    if (!IR_IsBlank(section->name)) {
        bytes += "\n[";
        S_OneLine(bytes, section->name);
        bytes += "]\n";
        for (int j = 0; j < section->lines->count; ++j) {
            IRLine* l = IR_LineAt(section, j);
            if (l->kind == IR_VARIABLE_LINE && !IR_IsBlank(l->var.value)) S_Variable(bytes, l->var);
        }
    }
    return os::WriteWholeFile(path, bytes) ? 1 : 0;
}

IR* IR_ReadProfile(_ProfileRec* profile) {
    IR* ir = IR_Open(nullptr);
    if (!ir || !profile) return ir;
    char *section = nullptr, *variable = nullptr, *value = nullptr;
    for (int rc = ProfGetFirstVar(profile, &section, &variable, &value); rc == PROF_DONE;
         rc = ProfGetNextVar(profile, &section, &variable, &value)) {
        DynArray* lists[2] = {ir->working, ir->loaded};
        for (DynArray* list : lists) {
            IRSection* s = IR_FindSection(list, section);
            if (!s) {
                s = IR_NewSection(section);
                IR_AppendSection(list, s);
            }
            std::string n = variable ? variable : "", v = value ? value : "";
            IR_AppendLine(s, IR_NewLine(IR_VARIABLE_LINE, n.data(), v.data(), IR_MODE_ORDINARY));
        }
    }
    return ir;
}

int IR_WriteToProfile(IR* ir, _ProfileRec* profile, int copy) {
    if (!ir || !profile) return 0;
    DynArray* list = copy == IR_LOADED ? ir->loaded : ir->working;
    for (int i = 0; i < list->count; ++i) {
        IRSection* s = IR_SectionAt(list, i);
        for (int j = 0; j < s->lines->count; ++j) {
            IRLine* l = IR_LineAt(s, j);
            if (l->kind == IR_VARIABLE_LINE && (!IR_IsBlank(l->var.value) || l->var.writeMode == IR_MODE_KEEP))
                ProfUpdateVar(profile, s->name, l->var.name, l->var.value);
        }
    }
    return 1;
}
