// Widget resource names: the token split with aliases, the field, action and link descriptors
// over their edge cases, value quoting and the ";"-separated list helpers.
#include <gtest/gtest.h>

#include <string>

#include "platform/kit/kittest.h"
#include "prefkit/prefkit.h"

namespace {

// Builds small widget trees under one window and checks how their resource names are read.
// GENOI_SplitName cuts a name at "|" and applies the window's aliases, and the tokens then go to
// the parser for fields, actions or links; a field's section comes from the widget's place in the
// tree. The window's client data carries the aliases and the section "DESKTOP". Tokens are
// released in two steps, GENOI_FreeTokens for the items and ARR_Dispose for the array, apart from
// the descriptor made from them.
class Genoi : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        window_ = CLASS_NewObject(WIN_Class());
        RES_SetName(window_, "W");
        data_ = NewWindowClientData(window_, nullptr, "DESKTOP");
    }
    void TearDown() override {
        if (data_->aliases) GENOI_FreeAliasList(data_->aliases);
        FreeWindowClientData(window_);
        RES_Destroy(window_);
    }
    void* Add(void* parent, CLASS_Rec* cls, const char* name) {
        void* o = CLASS_NewObject(cls);
        RES_SetName(o, name);
        RES_AddChild(parent, o);
        return o;
    }
    void Alias(const char* name, const char* value) {
        if (!data_->aliases) data_->aliases = ARR_New();
        auto* a = static_cast<AliasRec*>(PTR_New(sizeof(AliasRec)));
        std::snprintf(a->name, sizeof a->name, "%s", name);
        std::snprintf(a->value, sizeof a->value, "%s", value);
        // ARR_Append returns the index of the new slot, and the record's pointer is stored there
        // by hand; the element size is therefore that of a pointer, not of an AliasRec.
        int at = ARR_Append(data_->aliases, sizeof(void*));
        data_->aliases->items[at] = a;
    }
    FieldDescRec* Field(void* widget) {
        DynArray* tokens = GENOI_SplitName(window_, RES_GetName(widget), '|');
        FieldDescRec* f = GENOI_ParseFieldName(tokens, widget);
        // The tokens are gone before the caller looks at the descriptor, so it must not point into
        // them.
        GENOI_FreeTokens(tokens);
        ARR_Dispose(tokens);
        return f;
    }
    void* window_ = nullptr;
    WindowClientData* data_ = nullptr;
};

std::string S(const char* text) { return text ? text : "(none)"; }

TEST_F(Genoi, FieldNamesGiveStoreSectionVariableTypeQualifierAndQuoting) {
    struct Case {
        const char* name;
        const char* store;
        const char* variable;
        int type, qualifier, quoted;
    } cases[] = {
        {"OTHER|DesktopProfileID|S", "OTHER", "DesktopProfileID", 100, 0, 0},
        {"INI|PIPE_PROTOCOL|S|CON", "INI", "PIPE_PROTOCOL", 100, 102, 0},
        {"INI|FrontendSecEnabled|YN", "INI", "FrontendSecEnabled", 102, 0, 0},
        {"INI|Path|%S", "INI", "Path", 100, 0, 1},
        {"PRO|Count|n|mandatory", "PRO", "Count", 101, 101, 0},
        {"INI|Flag|oz|MULTIPLE", "INI", "Flag", 103, 103, 0},
        {"INI|List|@APP:Type|WINDOW", "INI", "List", 104, 104, 0},
        {"INI|Odd|X|MA", "INI", "Odd", 0, 0, 0},
        {"INI|Cut|S|MAN|dropped|too", "INI", "Cut", 100, 101, 0},
    };
    // Lower-case type and qualifier words are accepted too. A qualifier may be shortened, but not
    // too far: "MAN" and "mandatory" give 101, "MA" gives 0. A "%" before the type sets quoted, so
    // "%S" is type 100 with quoted 1. Tokens behind the fourth are ignored.
    for (const Case& c : cases) {
        void* ted = Add(window_, TED_Class(), c.name);
        FieldDescRec* f = Field(ted);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(S(f->store), c.store) << c.name;
        EXPECT_EQ(S(f->section), "DESKTOP") << c.name;
        EXPECT_EQ(S(f->variable), c.variable) << c.name;
        EXPECT_EQ(f->type, c.type) << c.name;
        EXPECT_EQ(f->qualifier, c.qualifier) << c.name;
        EXPECT_EQ(f->quoted, c.quoted) << c.name;
        GENOI_FreeFieldDesc(&f);
    }
    // Two tokens: only the section; without a widget: nothing.
    void* two = Add(window_, TED_Class(), "INI|Var");
    FieldDescRec* f = Field(two);
    EXPECT_EQ(f->variable, nullptr);
    EXPECT_EQ(S(f->section), "DESKTOP");
    GENOI_FreeFieldDesc(&f);
    DynArray* tokens = GENOI_SplitName(window_, "A|B", '|');
    EXPECT_EQ(GENOI_ParseFieldName(tokens, nullptr), nullptr);
    GENOI_FreeTokens(tokens);
    ARR_Dispose(tokens);
}

TEST_F(Genoi, SectionsComeFromSectionPanelsAndPages) {
    void* panel = Add(window_, PANEL_Class(), "SECTION_PANEL|FIN_SERVER");
    void* inner = Add(panel, TED_Class(), "INI|Host|S");
    // A section panel without a second token hides the window's own section: the field inside it
    // gets none, not "DESKTOP".
    void* bare = Add(window_, PANEL_Class(), "SECTION_PANEL");
    void* none = Add(bare, TED_Class(), "INI|Host|S");
    void* book = Add(window_, NBOOK_Class(), "Book");
    void* page = Add(book, NBOOK_PageClass(), "P1");
    PageClientData templ{};
    INBOOK_SetClientData(window_, page, &templ, "PAGESECT");
    void* onPage = Add(page, TED_Class(), "INI|Host|S");
    FieldDescRec* a = Field(inner);
    FieldDescRec* b = Field(none);
    FieldDescRec* c = Field(onPage);
    EXPECT_EQ(S(a->section), "FIN_SERVER");
    EXPECT_EQ(S(b->section), "(none)");
    EXPECT_EQ(S(c->section), "PAGESECT");
    GENOI_FreeFieldDesc(&a);
    GENOI_FreeFieldDesc(&b);
    GENOI_FreeFieldDesc(&c);
    INBOOK_FreeClientData(page);
}

// Alias names match without regard to letter case: "uservar" finds "UserVar" and becomes
// "RealVar". The alias for "ACTBUT" must have no effect, while "OKWORD" behind it still turns into
// "OK", which is action 102.
TEST_F(Genoi, AliasesReplaceStoreAndVariableButNotButtonKinds) {
    Alias("UserVar", "RealVar");
    Alias("ini", "PRO");
    Alias("ACTBUT", "WRONG");
    Alias("okword", "OK");
    void* ted = Add(window_, TED_Class(), "INI|uservar|S");
    FieldDescRec* f = Field(ted);
    EXPECT_EQ(S(f->store), "PRO");
    EXPECT_EQ(S(f->variable), "RealVar");
    GENOI_FreeFieldDesc(&f);
    DynArray* tokens = GENOI_SplitName(window_, "ACTBUT|OKWORD", '|');
    EXPECT_STREQ(static_cast<const char*>(tokens->items[0]), "ACTBUT");
    ActionDescRec* a = GENOI_ParseActionName(tokens);
    EXPECT_EQ(a->action, 102);
    GENOI_FreeActionDesc(&a);
    GENOI_FreeTokens(tokens);
    ARR_Dispose(tokens);
}

TEST_F(Genoi, ActionAndLinkNames) {
    struct Case {
        const char* name;
        int action;   // -1: no descriptor
    } actions[] = {
        {"PANLINK|PANFRONTEND", 100}, {"WINLINK|SETUPPRO", 101}, {"ACTBUT|ok", 102},
        {"ACTBUT|CHANGEDESKTOPPWD", 122}, {"ACTBUT|MBAR|13", 116}, {"ACTBUT|UNKNOWN", 0},
        {"OTHER|OK", 0}, {"ACTBUT", -1}, {"ACTBUT|OK|1|2", -1},
    };
    // One token or four give no descriptor. Two or three give one even when nothing matches, with
    // action 0, as for "OTHER|OK". In the -1 rows the free call below gets the address of a null
    // pointer.
    for (const Case& c : actions) {
        DynArray* tokens = GENOI_SplitName(window_, c.name, '|');
        ActionDescRec* a = GENOI_ParseActionName(tokens);
        EXPECT_EQ(a ? a->action : -1, c.action) << c.name;
        GENOI_FreeActionDesc(&a);
        GENOI_FreeTokens(tokens);
        ARR_Dispose(tokens);
    }
    struct Link {
        const char* name;
        const char* value;
        int kind;
        const char* target;
    } links[] = {
        {"Y|PANLINK|PANFRONTEND", "Y", 100, "PANFRONTEND"}, {"X|winlink|MOD", "X", 101, "MOD"},
        {"N", "N", 0, "(none)"}, {"A|OTHER|T", "A", 0, "T"}, {"A|B", nullptr, 0, nullptr},
    };
    // One token is a value without a link, three are value, kind and target, and two are refused.
    // An unknown kind such as "OTHER" gives linkKind 0 but keeps the target.
    for (const Link& c : links) {
        DynArray* tokens = GENOI_SplitName(window_, c.name, '|');
        LinkDescRec* l = GENOI_ParseLinkName(tokens);
        if (!c.value) {
            EXPECT_EQ(l, nullptr) << c.name;
        } else {
            ASSERT_NE(l, nullptr) << c.name;
            EXPECT_EQ(S(l->value), c.value);
            EXPECT_EQ(l->linkKind, c.kind);
            EXPECT_EQ(S(l->target), c.target);
        }
        GENOI_FreeLinkDesc(&l);
        GENOI_FreeTokens(tokens);
        ARR_Dispose(tokens);
    }
}

TEST_F(Genoi, QuotingAndListTexts) {
    struct Case {
        const char* in;
        int state;
        const char* out;
    } cases[] = {{" \"a b\" ", 2, "\"a b\""}, {"\"ab", 1, "\"ab\""}, {"ab\"", 1, "\"ab\""},
                 {"\"", 1, "\"\""},        {"ab", 0, "\"ab\""},     {"", 0, "\"\""}};
    // The state counts the ends already quoted once outer blanks are dropped, and the output has
    // both ends quoted whatever the state. A lone quote counts as one end, so it gives state 1 and
    // an empty quoted value.
    for (const Case& c : cases) {
        char* out = nullptr;
        EXPECT_EQ(GENOI_QuoteValue(c.in, &out), c.state) << c.in;
        EXPECT_STREQ(out, c.out) << c.in;
        PTR_Dispose(out);
    }
    char* list = STR_Dup("A;B;C", -1);
    // The list is rebuilt with ";" behind each remaining item, so even a call that removes nothing
    // turns "A;B" into the longer "A;B;". It is passed by address so that the helper can put a new
    // buffer in its place.
    GENOI_RemoveListItem(&list, "B");
    EXPECT_STREQ(list, "A;C;");
    PTR_Dispose(list);
    list = STR_Dup("A;B", -1);
    GENOI_RemoveListItem(&list, "X");
    EXPECT_STREQ(list, "A;B;");
    EXPECT_EQ(GENOI_ListContains(list, "B", ";"), 1);
    EXPECT_EQ(GENOI_ListContains(list, "b", ";"), 0);
    EXPECT_EQ(GENOI_ListContains(nullptr, "b", ";"), 0);
    PTR_Dispose(list);
    DynArray* split = GENOI_SplitList(";x;;y;", ";");
    // Empty items before, between and behind the separators are dropped, which leaves "x" and "y".
    ASSERT_EQ(ARR_Count(split), 2);
    GENOI_FreeTokens(split);
    ARR_Dispose(split);
}

TEST(GenoiPages, SectionNamesCarryOverPagesWithoutBraces) {
    kit::Reset();
    // This buffer is both result and memory: without a complete pair of braces it stays as it was,
    // so a page takes over the section of the page before it. "Open {only" thus still gives
    // "DESKTOP".
    char out[256] = "";
    INBOOK_ParseSectionName("General {DESKTOP}", out);
    EXPECT_STREQ(out, "DESKTOP");
    INBOOK_ParseSectionName("No braces", out);
    EXPECT_STREQ(out, "DESKTOP");
    INBOOK_ParseSectionName("Open {only", out);
    EXPECT_STREQ(out, "DESKTOP");
    INBOOK_ParseSectionName("Servers {FIN_SERVER}", out);
    EXPECT_STREQ(out, "FIN_SERVER");
}

}  // namespace
