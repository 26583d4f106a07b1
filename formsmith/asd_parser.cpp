// The ASD block parser: reads one TABLE..END block line by line into the parse tree, resolving
// each keyword against the keyword table by climbing out of the current group, and counts and
// logs every error and warning with its line.
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "formsmith/asd.h"
#include "formsmith/errlog.h"
#include "formsmith/kitseam.h"
#include "formsmith/mdl.h"

namespace {

// Turns the text of a block into a flat array of entries, one for each line that is not empty, a
// comment or a placeholder keyword. ASD_ParseBlock reads the lines and S_ParseLine splits each
// into keyword and value, asking S_FindIndex which table row the keyword means in the current
// group. That group is a position carried from line to line, so the order of the lines decides the
// meaning of a name. The tree, the counts and the seen marks in the keyword table are shared by
// the process, so one block is parsed at a time.
constexpr int kLineBuffer = 256;  // one physical read takes at most 255 characters

SyntaxNode g_tree[kParseTreeSize];
AsdCounts g_counts;

bool S_IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

void S_Error() { ++g_counts.errors; }

// The required-keyword error of a group that is left without one of its required keywords.
void S_ReportMissing(const char* missing, const char* group, int line) {
    // The marker characters are put round both names so that the message shows them as they are
    // typed: a missing WIDTH reads @WIDTH= not found in @TEXTEDIT= syntax.
    motbkit::Trace("ERROR - Required key word %c%s%c not found in %c%s%c syntax. Line = %d\n", '@', missing, '=',
                   '@', group, '=', line);
    UTIL_ErrorLog("a", 1, "FORMBAKE", "ERROR - Required key word %c%s%c not found in %c%s%c syntax. Line = %d", '@',
                  missing, '=', '@', group, '=', line);
    S_Error();
}

// Walks the list that starts at first; returns the matching entry or -1. A list searched to its
// end is the group being left: its required keywords are checked and its marks cleared.
int S_SearchList(SyntaxNode* table, int first, const char* name, int line) {
    int n = first;
    for (;;) {
        // The comparison is exact, so a keyword in lower case does not match.
        if (std::strcmp(table[n].keyword, name) == 0) {
            table[n].seen = 1;
            return n;
        }
        if (table[n].next == 0) break;
        n = table[n].next;
    }
    int q = table[n].parent;
    // The outermost list has parent -1 and is not checked. A group whose opening keyword was not
    // seen is passed over as well, since none of its required keywords are due.
    if (q >= 0 && table[q].seen) {
        for (int m = first;; m = table[m].next) {
            if (table[m].required && !table[m].seen) S_ReportMissing(table[m].keyword, table[q].keyword, line);
            // Clearing the marks lets a repeatable group start afresh: a second TEXTEDIT must
            // bring its own FIELD, LABEL and WIDTH.
            table[m].seen = 0;
            if (table[m].next == 0) break;
        }
    }
    return -1;
}

// Searches the current group, then each enclosing one in turn. With position 13, the first row
// under TEXTEDIT, the name RADIO is not in that list, so its required keywords are checked and the
// search climbs to row 8, the first row under HEADER. It finds RADIO at 26 and leaves the position
// at 27, RADIO's first child.
int S_Find(SyntaxNode* table, const char* name, int* position, int line) {
    int first = *position;
    int found = S_SearchList(table, first, name, line);
    // A keyword with children opens its group; one without leaves the position at the start of the
    // list, so its siblings may follow in whatever order.
    if (found >= 0) {
        *position = table[found].child ? table[found].child : first;
        return found;
    }
    int parent = table[first].parent;
    if (parent < 0) return -1;
    int climbed = ASD_FirstOfLevel(table, parent);
    int result = S_Find(table, name, &climbed, line);
    // The position moves only on success, so after an unknown keyword the next line is searched
    // from the same group.
    if (result >= 0) *position = climbed;
    return result;
}

// The table index of the keyword, searched from the group position, or -1.
int S_FindIndex(const char* name, int* position, int line) {
    if (*position < 0 || *position >= kKeywordCount) return -1;
    return S_Find(ASD_KeywordTable(), name, position, line);
}

int S_ScanNumber(const char*& p) {
    if (*p == '-') ++p;
    // The wider type holds INT_MAX times ten plus a digit, so the clamp after each digit comes
    // before an overflow can happen. Text without digits gives 0.
    long long number = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        number = number * 10 + (*p - '0');
        if (number > INT_MAX) number = INT_MAX;  // saturate rather than wrap
        ++p;
    }
    return static_cast<int>(number);
}

// Reads a literal after its opening quote; a doubled quote is stored as backslash and quote.
char* S_ScanLiteral(const char*& p) {
    std::string text;
    for (;;) {
        // A literal without a closing quote ends with the line and raises no error here.
        if (*p == '\0') break;
        if (*p == '"') {
            if (p[1] == '"') {
                // The text 5"" PIPE is stored as 5\" PIPE, one character of backslash for the
                // first quote.
                text += "\\\"";
                p += 2;
                continue;
            }
            ++p;
            break;
        }
        text += *p++;
    }
    // The copy passes to the tree entry and is released with delete[] in ASD_FreeValues, so it has
    // to come from new[].
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Allocated even though it is empty, because ASD_FreeValues deletes the text of each literal
// entry.
char* S_EmptyText() {
    char* copy = new char[1];
    copy[0] = '\0';
    return copy;
}

struct BlockState {
    // Counts from the start of this block, not of the file, and includes empty lines and comments.
    int line = 0;
    // First row of the current group in the keyword table; 0 is the list of TABLE and END.
    int position = 0;
    int count = 0;
};

// Parses one line into entry [count]; returns the entry's action.
int S_ParseLine(BlockState& st, char* buffer) {
    // The index is in range because ASD_ParseBlock returns as soon as the count reaches
    // kParseTreeSize.
    SyntaxNode& entry = g_tree[st.count];
    int action = kAsdNoAction;
    int kind = kAsdNothing;
    int level = kAsdUnknownLevel;
    const char* p = buffer;

    while (*p && action == kAsdNoAction) {
        char c = *p;
        if (c == '*') {
            kind = kAsdComment;
            action = 0;
            p += std::strlen(p);
        } else if (c == '@') {
            ++p;
            const char* nameStart = p;
            while (*p && *p != '=') ++p;
            std::string name(nameStart, p);
            if (*p == '=') ++p;
            // Placeholder keywords are handled like comments, before the table search, so they
            // neither move the group position nor set a mark. Action 0 keeps the line out of the
            // tree.
            if (std::strncmp(name.c_str(), "FUTURE", 5) == 0) {
                kind = kAsdComment;
                action = 0;
                p += std::strlen(p);
                continue;
            }
            int found = S_FindIndex(name.c_str(), &st.position, st.line);
            if (found >= 0) {
                const SyntaxNode& k = ASD_KeywordTable()[found];
                action = k.action;
                kind = k.kind;
                level = k.level;
                entry.keyword = k.keyword;
            } else {
                motbkit::Trace("ERROR - Unrecognized Token :%s: Line = %d\n", name.c_str(), st.line);
                UTIL_ErrorLog("a", 1, "FORMBAKE", "ERROR - Unrecognized Token :%s: Line = %d", name.c_str(), st.line);
                S_Error();
                kind = kAsdUnknownKeyword;
                action = kAsdNoAction;
                // This level is above the table's 0 to 4, so ASD_NextSibling steps over the entry.
                level = kAsdUnknownLevel;
                entry.keyword = "";
            }
            entry.action = action;
            entry.level = level;
        } else if (S_IsBlank(c)) {
            ++p;
        } else {
            motbkit::Trace("ERROR - Unexpected character, Line = %d.\n", st.line);
            UTIL_ErrorLog("a", 1, "FORMBAKE", "ERROR - Unexpected character, Line = %d", st.line);
            S_Error();
            p += std::strlen(p);  // the scan of this line ends here
            break;
        }
    }

    while (S_IsBlank(*p)) ++p;

    switch (kind) {
    case kAsdComment:
        break;
    case kAsdLiteral:
        if (*p != '"') {
            motbkit::Trace("ERROR - Literal Expected :%s: Line = %d.\n", p, st.line);
            UTIL_ErrorLog("a", 1, "FORMBAKE", "ERROR - Literal Expected :%s: Line = %d", p, st.line);
            S_Error();
            // The entry still gets a valid text to free and list, and skipping the rest of the
            // line avoids a second message about extra text.
            entry.value.text = S_EmptyText();
            p += std::strlen(p);
        } else {
            ++p;
            entry.value.text = S_ScanLiteral(p);
        }
        break;
    case kAsdInteger:
        entry.value.number = S_ScanNumber(p);
        break;
    case kAsdOption: {
        const char* start = p;
        while (std::isalpha(static_cast<unsigned char>(*p))) ++p;
        std::string word(start, p);
        // The action is passed along because the accepted words depend on the keyword.
        entry.value.number = ASD_OptionCode(action, word.c_str(), st.line);
        break;
    }
    case kAsdNone:
    case kAsdUnknownKeyword:
        entry.value.number = 0;
        // The rest of the line is dropped unread, so text after a keyword without a value raises
        // no warning.
        p += std::strlen(p);
        break;
    default:
        motbkit::Trace("Internal ERROR - Unknown Parser State. Line = %d.\n", st.line);
        UTIL_ErrorLog("a", 1, "FORMBAKE", "Internal ERROR - Unknown Parser State. Line = %d", st.line);
        S_Error();
        entry.action = action;
        entry.level = level;
        break;
    }
    entry.kind = kind;

    while (S_IsBlank(*p)) ++p;
    // A comment may follow the value on the same line.
    if (*p && *p != '*') {
        motbkit::Trace("WARNING - Extra after Result ignored :%s: Line = %d.\n", p, st.line);
        UTIL_ErrorLog("a", 1, "FORMBAKE", "WARNING - Extra after Result ignored :%s: Line = %d", p, st.line);
        ++g_counts.warnings;
    }
    return action;
}

}  // namespace

SyntaxNode* ASD_ParseTree() { return g_tree; }

AsdCounts& ASD_Counts() { return g_counts; }

// Starts at entry 0 and overwrites what an earlier block left there, so the caller has to free the
// earlier literals with ASD_FreeValues first. Errors and warnings are added to the counts, which
// are not reset here.
int ASD_ParseBlock(FILE* file) {
    BlockState st;
    char buffer[kLineBuffer];
    for (;;) {
        if (!std::fgets(buffer, sizeof buffer, file)) {
            if (st.count > 0) {
                // A definition cut off before its @END: its open groups were never checked.
                motbkit::Trace("WARNING - File ends before @END. Line = %d.\n", st.line);
                UTIL_ErrorLog("a", 1, "FORMBAKE", "WARNING - File ends before @END. Line = %d", st.line);
                ++g_counts.warnings;
            }
            // Marks the place after the last entry as the end without counting it. An @END read
            // from the file is counted as an entry. A return of 0 means that the file held no
            // further entries.
            g_tree[st.count].action = kAsdActionEnd;
            return st.count;
        }
        ++st.line;
        size_t len = std::strlen(buffer);
        if (len > 0 && buffer[len - 1] == '\n') buffer[--len] = '\0';
        // Removed after the line feed, so files with CR LF line ends read the same as those with
        // LF alone.
        if (len > 0 && buffer[len - 1] == '\r') buffer[--len] = '\0';
        if (len == 0) continue;

        int action = S_ParseLine(st, buffer);
        // With action 0 the count stays, and the next line reuses the same entry.
        if (action != 0) {
            ++st.count;
            if (st.count == kParseTreeSize) {
                motbkit::Trace("ASD File is too large.");
                UTIL_ErrorLog("a", 1, "FORMBAKE", "ASD File is too large.");
                S_Error();
                return st.count;
            }
        }
        // The count already includes this entry, so the first @TABLE gives 1 and passes, while a
        // later one in the same block is reported.
        if (action == kAsdActionTable && st.count > 1) {
            UTIL_ErrorLog("a", 1, "FORMBAKE", "Missing required @END before @TABLE. Line = %d", st.line);
            S_Error();
        }
        if (action == kAsdActionEnd) return st.count;
    }
}

// Returns 1 when found, else 0, and each of the last three results may be null. The lookup uses
// the parser's own marks: it sets seen and may report missing keywords of a group it leaves. The
// position has to be the first row of a group, since the check starts there.
int ASD_FindKeyword(const char* name, int* position, int* action, int* kind, int* level, int line) {
    SyntaxNode* table = ASD_KeywordTable();
    if (!name || !position) return 0;
    int found = S_FindIndex(name, position, line);
    if (found < 0) return 0;
    if (action) *action = table[found].action;
    if (kind) *kind = table[found].kind;
    if (level) *level = table[found].level;
    return 1;
}

int ASD_OptionCode(int action, const char* word, int line) {
    switch (action) {
    case 9:
    case 10:
        return OPT_YesNoCodeI(word);
    case 11:
        return OPT_MaskCodeI(word);
    case 12:
        return OPT_JustCodeI(word);
    case 13:
    case 21:
        return OPT_NoneCodeI(word);
    default:
        motbkit::Trace("ERROR - Unrecognized Option :%s: Line = %d\n", word, line);
        UTIL_ErrorLog("a", 1, "FORMBAKE", "ERROR - Unrecognized Option :%s: Line = %d", word, line);
        S_Error();
        return 0;
    }
}

// Because the array is in reading order, a first child can only be the next entry. 0 can stand for
// none, as entry 0 has nothing before it: VALUE at row 29 gives 30, while LABEL at 28 gives 0.
int ASD_FirstChild(const SyntaxNode* array, int i, int size) {
    if (array[i].action == kAsdActionEnd) return 0;
    if (i + 1 < size && array[i + 1].level == array[i].level + 1) return i + 1;
    return 0;
}

// Steps over deeper entries and stops at the first one of the same or a lower level. In the
// keyword table HEADER at 7 passes its whole group and gives LINE at 65.
int ASD_NextSibling(const SyntaxNode* array, int i, int size) {
    if (array[i].action == kAsdActionEnd) return 0;
    int j = i + 1;
    while (j < size && array[j].level > array[i].level) ++j;
    if (j < size && array[j].level == array[i].level) return j;
    return 0;
}

// Walks back over siblings and their children until a lower level ends the group: from VALUE at
// row 29 it stops at 27, since row 26 is RADIO at level 2.
int ASD_FirstOfLevel(const SyntaxNode* array, int i) {
    int level = array[i].level;
    while (i > 0 && array[i - 1].level >= level) --i;
    return i;
}

// Siblings are handled by the loop and children by recursion, so the call depth follows the
// nesting and not the number of entries.
void ASD_LinkNodes(SyntaxNode* array, int start, int parent, int size) {
    for (int i = start;;) {
        array[i].parent = parent;
        array[i].seen = 0;
        array[i].child = ASD_FirstChild(array, i, size);
        if (array[i].child) ASD_LinkNodes(array, array[i].child, i, size);
        array[i].next = ASD_NextSibling(array, i, size);
        if (array[i].next == 0) break;
        i = array[i].next;
    }
}

void ASD_FreeValues(SyntaxNode* array, int n) {
    for (int i = 0; i < n && i < kParseTreeSize; ++i) {
        if (array[i].kind == kAsdLiteral) {
            delete[] array[i].value.text;
            // With the pointer null, a second call deletes nothing, and ASD_DumpTree prints an
            // empty text.
            array[i].value.text = nullptr;
        }
    }
}

int ASD_DumpTree(int count) {
    int listed = 0;
    for (int i = 0; i < count && i < kParseTreeSize; ++i, ++listed) {
        const SyntaxNode& e = g_tree[i];
        if (e.kind == kAsdLiteral) {
            const char* text = e.value.text ? e.value.text : "";
            motbkit::Trace("%3d: ID = %d  Result = %s.\n", i, e.action, text);
            UTIL_ErrorLog("a", 0, "FORMBAKE", "%2d: ID = %d  Result = %s.\n", i, e.action, text);
        } else {
            motbkit::Trace("%3d: ID = %d  Result = %ld.\n", i, e.action, static_cast<long>(e.value.number));
            UTIL_ErrorLog("a", 0, "FORMBAKE", "%2d: ID = %d  Result = %ld.\n", i, e.action,
                          static_cast<long>(e.value.number));
        }
    }
    return listed;
}
