// The keyword table of the ASD language: 101 entries in their fixed search order, with level,
// action, value kind and the required and repeatable marks; links are made by ASD_LinkNodes.
#include "formsmith/asd.h"

namespace {

// Holds the grammar of the language as a flat list in which the level numbers alone carry the
// nesting. The first call of ASD_KeywordTable copies the constant rows into writable nodes and
// links them into a tree; later calls return the same array. The parser's searches walk those
// links and write seen marks into the nodes, so the process shares one table and one set of marks.
// ASD_LinkKeywordTable walks the tree again to clear those marks.
struct KeywordRow {
    // A row belongs to the nearest row above it whose level is one lower, so moving a row or
    // changing its level moves it to another group.
    int32_t level;
    const char* keyword;
    // The action tells apart keywords of the same name: LABEL is 22 under TABLE, 23 under HEADER
    // and 33 under RADIO.
    int32_t action;
    int32_t kind;
    // Tested by S_SearchList when a search leaves the group, and only if the keyword that opens
    // the group was seen.
    bool required;
    bool repeatable;
};

constexpr int32_t L = kAsdLiteral, I = kAsdInteger, O = kAsdOption, N = kAsdNone;

// END has to stay last, because linking stops at its action and a row after it would never be
// reached. A level 4 row directly after a level 3 row opens a group of its own: LABEL after VALUE
// in a RADIO group gives action 24, while LABEL before VALUE gives 33.
constexpr KeywordRow kRows[kKeywordCount] = {
    {0, "TABLE", 1, L, true, true},        {1, "LABEL", 22, L, true, false},
    {1, "TEXT", 3, L, false, false},        {1, "MENU", 21, L, false, false},
    {1, "FUTURE0", 14, N, false, false},    {1, "FUTURE1", 14, N, false, false},
    {1, "FUTURE2", 14, N, false, false},    {1, "HEADER", 6, N, false, false},
    {2, "LABEL", 23, L, false, false},      {2, "FUTURE3", 14, N, false, false},
    {2, "FUTURE4", 14, N, false, false},    {2, "FUTURE5", 14, N, false, false},
    {2, "TEXTEDIT", 25, N, false, true},    {3, "FIELD", 7, L, true, false},
    {3, "LABEL", 24, L, true, false},       {3, "WIDTH", 8, I, true, false},
    {3, "KEY", 9, O, false, false},         {3, "PROTECT", 10, O, false, false},
    {3, "MASK", 11, O, false, false},       {3, "JUST", 12, O, false, false},
    {3, "EDIT", 13, O, false, false},       {3, "FUTURE6", 14, N, false, false},
    {3, "FUTURE7", 14, N, false, false},    {3, "FUTURE8", 14, N, false, false},
    {3, "XCOORD", 34, I, false, false},     {3, "YCOORD", 35, I, false, false},
    {2, "RADIO", 26, N, false, true},       {3, "FIELD", 7, L, true, false},
    {3, "LABEL", 33, L, true, false},       {3, "VALUE", 18, L, true, true},
    {4, "LABEL", 24, L, false, false},      {3, "KEY", 9, O, false, false},
    {3, "XCOORD", 34, I, false, false},     {3, "YCOORD", 35, I, false, false},
    {3, "FUTURE6", 14, N, false, false},    {3, "FUTURE7", 14, N, false, false},
    {3, "FUTURE8", 14, N, false, false},    {2, "CHECK", 27, N, false, true},
    {3, "FIELD", 7, L, true, false},        {3, "LABEL", 24, L, true, false},
    {3, "ON", 18, L, true, false},          {3, "OFF", 18, L, true, false},
    {3, "KEY", 9, O, false, false},         {3, "XCOORD", 34, I, false, false},
    {3, "YCOORD", 35, I, false, false},     {3, "FUTURE6", 14, N, false, false},
    {3, "FUTURE7", 14, N, false, false},    {3, "FUTURE8", 14, N, false, false},
    {2, "COMPLEX", 17, L, false, true},     {3, "NAME", 31, L, true, false},
    {3, "FIELD", 30, L, true, true},        {3, "LABEL", 24, L, true, false},
    {3, "KEY", 9, O, false, false},         {3, "PROTECT", 10, O, false, false},
    {3, "WIDTH", 8, I, false, false},       {3, "XCOORD", 34, I, false, false},
    {3, "YCOORD", 35, I, false, false},     {2, "CBOX", 36, N, false, true},
    {3, "FIELD", 7, L, true, false},        {3, "LABEL", 24, L, true, false},
    {3, "KEY", 9, O, false, false},         {3, "CITEM", 37, L, true, true},
    {4, "LABEL", 24, L, true, false},       {3, "XCOORD", 34, I, false, false},
    {3, "YCOORD", 35, I, false, false},     {1, "LINE", 19, N, false, false},
    {2, "LABEL", 29, L, false, false},      {2, "ROWS", 4, I, true, false},
    {2, "XCOORD", 38, I, false, false},     {2, "YCOORD", 39, I, false, false},
    {2, "FUTURE9", 14, N, false, false},    {2, "FUTURE10", 14, N, false, false},
    {2, "FUTURE11", 14, N, false, false},   {2, "COLUMN", 5, I, false, true},
    {3, "FIELD", 7, L, true, false},        {3, "HEADING", 15, L, false, false},
    {3, "LABEL", 28, L, false, false},      {3, "WIDTH", 8, I, false, false},
    {3, "KEY", 9, O, false, false},         {3, "PROTECT", 10, O, false, false},
    {3, "MASK", 11, O, false, false},       {3, "JUST", 12, O, true, false},
    {3, "EDIT", 13, O, false, false},       {3, "FUTURE6", 14, N, false, false},
    {3, "FUTURE7", 14, N, false, false},    {3, "FUTURE8", 14, N, false, false},
    {2, "COLX", 32, I, false, true},        {3, "NAME", 31, L, true, false},
    {3, "FIELD", 7, L, true, true},         {3, "HEADING", 15, L, false, false},
    {3, "LABEL", 28, L, false, false},      {3, "WIDTH", 8, I, false, false},
    {3, "KEY", 9, O, false, false},         {3, "PROTECT", 10, O, false, false},
    {3, "MASK", 11, O, false, false},       {3, "JUST", 12, O, false, false},
    {3, "EDIT", 13, O, false, false},       {3, "FUTURE6", 14, N, false, false},
    {3, "FUTURE7", 14, N, false, false},    {3, "FUTURE8", 14, N, false, false},
    {0, "END", 20, N, true, true},
};

SyntaxNode* S_BuildTable() {
    // Static, because callers keep the pointer, and not const, because the searches write seen
    // marks into it.
    static SyntaxNode table[kKeywordCount];
    for (int i = 0; i < kKeywordCount; ++i) {
        const KeywordRow& r = kRows[i];
        table[i] = SyntaxNode{};
        table[i].level = r.level;
        table[i].keyword = r.keyword;
        table[i].action = r.action;
        table[i].kind = r.kind;
        table[i].repeatable = r.repeatable ? 1 : 0;
        table[i].required = r.required ? 1 : 0;
    }
    // The parent -1 marks the outermost list, TABLE and END, and is what ends the climb in S_Find.
    // The size is passed because the default is that of the much larger parse tree.
    ASD_LinkNodes(table, 0, -1, kKeywordCount);
    return table;
}

}  // namespace

SyntaxNode* ASD_KeywordTable() {
    static SyntaxNode* table = S_BuildTable();
    return table;
}

// The links come out the same each time, since the levels do not change. A block that stops at the
// end of the file leaves marks set, and with these a required keyword missing from the next block
// could pass as present.
void ASD_LinkKeywordTable() { ASD_LinkNodes(ASD_KeywordTable(), 0, -1, kKeywordCount); }
