// Column, field and lookup specifications: the members a column computes when it is created
// (part count, display width, editability), the layout of a complex column's parts from its
// mask, list accessors of absent attributes, and the attributes read from a compiled library.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"
#include "wkres/widgets/specs.h"

namespace {

class Specs : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        LKUPR_Install();
        FLDSP_Install();
        COLSP_Install();
    }
    void TearDown() override {
        kit::Reset();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    // Compiles the script into a library file and loads it.
    void Load(const char* script) {
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        dir_ = os::MakeTempDirectory("specs_test");
        std::string path = os::JoinPath(dir_, "SPECS.DAT");
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    }

    std::string dir_;

    // A created column of the type, heading, width, protection and fields.
    static void* Column(const char* type, const char* header, int editWidth, int isProtected, int fields,
                        const char* mask = nullptr) {
        void* col = COLSP_Create();
        COLSP_SetTypeStr(col, type);
        COLSP_SetHeader(col, header);
        COLSP_SetEditWidth(col, editWidth);
        COLSP_SetProtected(col, isProtected);
        COLSP_SetMaskString(col, mask);
        if (fields > 0) {
            DynArray* list = ARR_New();
            for (int i = 0; i < fields; ++i) ARR_Set(list, ARR_Append(list, 4), VSTR_NewFromStr(("F" + std::to_string(i)).c_str()));
            COLSP_SetTERMPRESSFields(col, list);
        }
        RES_Notify(col, KEV_CREATE);
        return col;
    }
};

TEST_F(Specs, ColumnSetUpComputesPartsWidthAndEditability) {
    struct Case {
        const char* type;
        const char* header;
        int editWidth, isProtected, fields;
        int parts, colWidth, editable;
    } cases[] = {
        {"N", "Item", 12, 0, 1, 0, 12, 1},
        {"n", "Item", 12, 1, 3, 0, 12, 0},            // lower-case "n" is simple too
        {"D", "Due\nDay", 8, 0, 3, 3, 8, 1},
        {"X", "Amount\nAbc", 4, 0, 2, 2, 6, 1},       // lines of 6 and 3 with width 4
        {"X", "A\nLonger head", 3, 0, 0, 0, 11, 1},   // the second line counts whole
        {"8", "Date\n", 10, 0, 3, 3, 10, 1},          // an empty last line changes nothing
        {"X", nullptr, 5, 2, 0, 0, 5, 0},             // no heading: the edit width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + (c.header ? c.header : "(none)"));
        void* col = Column(c.type, c.header, c.editWidth, c.isProtected, c.fields);
        EXPECT_EQ(COLSP_GetNumComplexFields(col), c.parts);
        EXPECT_EQ(COLSP_GetColWidth(col), c.colWidth);
        EXPECT_EQ(COLSP_IsEditable(col), c.editable);
        RES_Release(col);
    }
}

TEST_F(Specs, MaskRunsPlaceTheParts) {
    struct Case {
        const char* type;
        const char* mask;
        int fields, part;
        int ok, start, length;
    } cases[] = {
        {"X", "AA BB CCCC", 3, 0, 1, 0, 2},
        {"X", "AA BB CCCC", 3, 1, 1, 3, 2},
        {"X", "AA BB CCCC", 3, 2, 1, 6, 4},
        {"X", "AA  BB", 2, 1, 0, 0, 0},     // two blanks next to each other: part 1 is empty
        {"X", "AAAA", 2, 0, 1, 0, 4},
        {"X", "AAAA", 2, 1, 0, 0, 0},       // one run only
        {"X", "AA BB", 1, 1, 0, 0, 0},      // not below the part count
        {"N", "AA BB", 2, 0, 0, 0, 0},      // a simple column has no parts
        {"X", "   ", 2, 0, 0, 0, 0},        // only blanks
        {"X", nullptr, 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mask ? c.mask : "(none)") + " part " + std::to_string(c.part));
        void* col = Column(c.type, "H", 10, 0, c.fields, c.mask);
        int start = -1, length = -1;
        EXPECT_EQ(S_GetMaskRun(col, c.part, &start, &length), c.ok);
        if (c.ok) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(length, c.length);
        }
        RES_Release(col);
    }
}

TEST_F(Specs, ListAccessorsOfAbsentOrShortListsAreEmpty) {
    void* col = Column("X", "H", 4, 0, 2);
    EXPECT_STREQ(COLSP_GetField(col, 1), "F1");
    EXPECT_EQ(COLSP_GetField(col, 2), nullptr);   // n equal to the count
    EXPECT_EQ(COLSP_GetField(col, -1), nullptr);
    // A deep copy replaces what the variable held; an absent list gives an empty one.
    DynArray* copy = ARR_New();
    COLSP_RetrieveTERMPRESSFields(col, &copy);
    ASSERT_EQ(ARR_Count(copy), 2);
    EXPECT_NE(ARR_Get(copy, 0), ARR_Get(COLSP_GetTERMPRESSFields(col), 0));
    void* bare = Column("N", "H", 4, 0, 0);
    COLSP_RetrieveTERMPRESSFields(bare, &copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ARR_Count(copy), 0);
    VSTR_ArrayDispose(copy);
    RES_Release(col);
    RES_Release(bare);

    void* lkup = LKUPR_Create();
    EXPECT_EQ(LKUPR_GetNumInferToFldSps(lkup), 0);
    EXPECT_EQ(LKUPR_GetNthInferFromFldName(lkup, 0), nullptr);
    RES_Release(lkup);
}

TEST_F(Specs, AttributesComeFromACompiledLibrary) {
    const char* script = R"(module SPECS
object Due : FldSp { TableOrDocumentName = "VEND" ComponentName = "LINES" LineNumber = 3 FieldName = "DUE_D" FieldType = 2 }
object Year : FldSp { FieldName = "DUE_Y" }
object DueLookup : Lkup {
    LookupTableName = "CAL" LookupFldName = "DESCR"
    InferredFromFldName = ("DAY", "YEAR") InferredToFldSpec = (SPECS.Due, SPECS.Year)
}
object DueCol : ColSp { FieldName = "DUE" Header = "Due\nDate" Type = "d" TERMPRESSFields = ("DUE_D", "DUE_M", "DUE_Y") MaskString = "DD MM YY" EditWidth = 8 Key = 1 }
)";
    Load(script);
    void* lkup = RES_Get("SPECS", "DueLookup");
    ASSERT_NE(lkup, nullptr);
    EXPECT_STREQ(LKUPR_GetLookupTableName(lkup), "CAL");
    ASSERT_EQ(LKUPR_GetNumInferToFldSps(lkup), 2);
    EXPECT_STREQ(LKUPR_GetNthInferFromFldName(lkup, 1), "YEAR");
    void* due = LKUPR_GetNthInferToFldSp(lkup, 0);
    EXPECT_STREQ(FLDSP_GetFieldName(due), "DUE_D");
    EXPECT_EQ(FLDSP_GetLineNum(due), 3);
    EXPECT_EQ(FLDSP_GetFieldType(due), 2);
    EXPECT_STREQ(FLDSP_GetComponentName(due), "LINES");
    FLDSP_SetComponentName(due, "HEADER");   // a private copy replaces the old one
    EXPECT_STREQ(FLDSP_GetComponentName(due), "HEADER");

    void* col = RES_Get("SPECS", "DueCol");
    ASSERT_NE(col, nullptr);
    if (!RES_IsInitialized(col)) RES_Notify(col, KEV_CREATE);
    EXPECT_EQ(COLSP_GetNumComplexFields(col), 3);
    EXPECT_EQ(COLSP_GetColWidth(col), 8);
    EXPECT_EQ(COLSP_GetKey(col), 1);
    int start = 0, length = 0;
    EXPECT_EQ(S_GetMaskRun(col, 2, &start, &length), 1);
    EXPECT_EQ(start, 6);
}

}  // namespace
