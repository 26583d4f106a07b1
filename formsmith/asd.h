// ASD screen definitions: the keyword vocabulary, the syntax-node record shared by the keyword
// table and the parse tree, and the block parser with its error and warning counts.
#pragma once

#include <cstdint>
#include <cstdio>

// Value kinds of a keyword and of a parsed line.
enum AsdKind : int32_t {
    kAsdNothing = 1,       // nothing recognised on the line
    kAsdComment = 2,
    kAsdLiteral = 4,
    kAsdInteger = 5,
    kAsdOption = 6,
    kAsdNone = 7,
    kAsdUnknownKeyword = 100,
};

enum : int32_t {
    kAsdActionTable = 1,
    kAsdActionEnd = 20,
    kAsdNoAction = 1000,
    kAsdUnknownLevel = 99,
};

// One keyword-table entry or one parsed line. value holds a literal's text (owned by the tree),
// an integer, or an option word's code.
struct SyntaxNode {
    int32_t level;
    const char* keyword;
    int32_t action;
    int32_t kind;
    union {
        char* text;
        int32_t number;
    } value;
    int32_t repeatable;
    int32_t required;
    int32_t seen;
    int32_t next;
    int32_t child;
    int32_t parent;
};

constexpr int kKeywordCount = 101;
constexpr int kParseTreeSize = 2048;

// The process-wide vocabulary and tree of the build library.
SyntaxNode* ASD_KeywordTable();
SyntaxNode* ASD_ParseTree();

// Error and warning counts of the current block, shared with the build driver.
struct AsdCounts {
    int errors = 0;
    int warnings = 0;
};
AsdCounts& ASD_Counts();

// Reads the next TABLE..END block of the file into the parse tree; returns the entry count
// (kParseTreeSize when the block was too large).
int ASD_ParseBlock(FILE* file);

// Searches the keyword table from the group position *position (moved to the new group).
int ASD_FindKeyword(const char* name, int* position, int* action, int* kind, int* level, int line);

// The code of an option word for the keyword with that action (0 and an error when none).
int ASD_OptionCode(int action, const char* word, int line);

// Linking and navigation of a node array of size entries.
void ASD_LinkNodes(SyntaxNode* array, int start, int parent, int size = kParseTreeSize);
int ASD_FirstChild(const SyntaxNode* array, int i, int size = kParseTreeSize);
int ASD_NextSibling(const SyntaxNode* array, int i, int size = kParseTreeSize);
int ASD_FirstOfLevel(const SyntaxNode* array, int i);

// Links the keyword table afresh, which also clears its seen marks.
void ASD_LinkKeywordTable();

// Frees the literal texts of entries 0 to n-1 and clears their values.
void ASD_FreeValues(SyntaxNode* array, int n);

// Diagnostic listing of the current tree to the trace and the error log; returns the entries listed.
int ASD_DumpTree(int count);
