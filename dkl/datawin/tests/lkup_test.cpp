// Host code lookups on a demo invoice window: a code's description, the data inferred from it,
// the service's return codes, one field for a key, and the year rule of key fields.
#include <cstdlib>

#include "dkl/datawin/lkup.h"
#include "dkl/testing/doc_fixture.h"
#include "wkres/widgets/specs.h"

// Each test runs its lookups against one open invoice window, win_, and judges them by the header
// line's fields and by the messages counted in the kit's journal.
class Lookups : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        LKUPR_Init();
        // Name is the working specification. NoTable pairs two source fields with two targets but
        // names a table the host lacks, Uneven has two sources for one target, and TwoKeys puts
        // MEMO before the vendor number as a key.
        LoadLibrary(R"(module LKT
object Vend : FldSp { ComponentName = "DOCH" FieldName = "VEND_NUM" }
object Memo : FldSp { ComponentName = "DOCH" FieldName = "MEMO" }
object Memo2 : FldSp { ComponentName = "DOCH" FieldName = "MEMO2" }
object Name : Lkup { LookupTableName = "VENDOR" LookupFldName = "VEND_NAME" LookupKyBldFldSpec = (LKT.Vend)
    InferredFromFldName = ("VEND_NAME") InferredToFldSpec = (LKT.Memo) }
object NoTable : Lkup { LookupTableName = "NOSUCH" LookupFldName = "VEND_NAME" LookupKyBldFldSpec = (LKT.Vend)
    InferredFromFldName = ("VEND_NAME", "X") InferredToFldSpec = (LKT.Memo, LKT.Memo2) }
object Uneven : Lkup { LookupTableName = "VENDOR" LookupKyBldFldSpec = (LKT.Vend)
    InferredFromFldName = ("VEND_NAME", "X") InferredToFldSpec = (LKT.Memo) }
object TwoKeys : Lkup { LookupTableName = "VENDOR" LookupFldName = "VEND_NAME" LookupKyBldFldSpec = (LKT.Memo, LKT.Vend) }
)", "LKT.DAT");
        win_ = OpenInvoice("00000001");
        ASSERT_NE(win_, nullptr);
        // Drops what opening the invoice wrote, so the counts in the tests cover only the lookups.
        kit::ClearJournal();
    }
    void TearDown() override {
        // A failed assertion in SetUp still leads to TearDown, so win_ may be null here. The
        // window is closed before the base fixture is taken down.
        if (win_) WIN_Close(win_);
        win_ = nullptr;
        DocFixture::TearDown();
    }
    // Counts matching lines, not occurrences: a line holding the text twice adds 1.
    static int Journal(const std::string& text) {
        int n = 0;
        for (const std::string& line : kit::Journal()) n += line.find(text) != std::string::npos;
        return n;
    }
    void* win_ = nullptr;
};

TEST_F(Lookups, DescriptionAndInferredData) {
    LKUP_ReferenceCodeLookup(RES_Get("LKT", "Name"), win_);
    EXPECT_EQ(Journal("Acme Office Supply"), 1);
    LKUP_InferredDataLookup(RES_Get("LKT", "Name"), win_);
    EXPECT_EQ(Field(HeaderLine(win_), "MEMO"), "Acme Office Supply");

    // Unequal lists: nothing asked, nothing shown.
    kit::ClearJournal();
    LKUP_InferredDataLookup(RES_Get("LKT", "Uneven"), win_);
    EXPECT_EQ(Journal("alert"), 0);

    // Two key fields, the first blank: the description asks for the keys and the host is not asked.
    DtiSetField(HeaderLine(win_), "MEMO", "", nullptr);
    // MEMO still held the vendor name inferred above. Once it is blanked, the window is notified
    // so that it shows the blank before the lookup, and the journal is cleared only after that.
    RES_Notify(win_, 10001);
    kit::ClearJournal();
    LKUP_ReferenceCodeLookup(RES_Get("LKT", "TwoKeys"), win_);
    EXPECT_EQ(Journal("alert"), 0);
}

TEST_F(Lookups, ReturnCodesAreShownPerField) {
    LKUP_InferredDataLookup(RES_Get("LKT", "NoTable"), win_);
    EXPECT_EQ(Journal("ERROR: Could not find VEND_NAME in the CLNA table while performing inferred field lookup."), 1);
    EXPECT_EQ(Journal("ERROR: Could not find X in the CLNA table while performing inferred field lookup."), 1);
    EXPECT_EQ(Field(HeaderLine(win_), "MEMO"), "");

    kit::ClearJournal();
    // Here the table exists and only the key is unknown, which gives a different message from the
    // missing table above.
    DtiSetField(HeaderLine(win_), "VEND_NUM", "V999", nullptr);
    RES_Notify(win_, 10001);
    LKUP_ReferenceCodeLookup(RES_Get("LKT", "Name"), win_);
    EXPECT_EQ(Journal("Requested record not found"), 1);
}

TEST_F(Lookups, FieldForAKeyIsCutTo34Characters) {
    rlx::RunHostScript("INSERT INTO code_tables VALUES ('LONG', 'K1', 'TEXT', '" + std::string(40, 'x') + "');\n");
    char* value = LKUP_GetFieldValueGivenKey("TEXT", "LONG", "K1", win_);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value), std::string(34, 'x'));
    // The caller owns the returned text and releases it with free. The unknown key K2 below
    // returns null, so it leaves nothing to release.
    std::free(value);
    EXPECT_EQ(LKUP_GetFieldValueGivenKey("TEXT", "LONG", "K2", win_), nullptr);
    EXPECT_EQ(Journal("Requested record not found"), 1);
}

// One or two digits up to 20 get 2000 added and 21 to 99 get 1900, so 20 becomes 2020 but 21
// becomes 1921. Three digits and non-numeric text stay as they are.
TEST_F(Lookups, TwoDigitYearsOfDateKeysAreWidened) {
    void* spec = FLDSP_Create();
    FLDSP_SetFieldName(spec, "YEAR");
    FLDSP_SetFieldType(spec, 2);
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"5", "2005"}, {"20", "2020"}, {"21", "1921"}, {"99", "1999"}, {"100", "100"}, {"ab", "ab"}};
    for (const Case& c : cases) {
        // LKUP_ApplyDefaultKey rewrites value in place, so each case starts from a fresh record.
        // All records share one spec, which is therefore destroyed only after the loop.
        FieldValueRec rec {spec, ""};
        std::snprintf(rec.value, sizeof rec.value, "%s", c.in);
        LKUP_ApplyDefaultKey(win_, rec);
        EXPECT_STREQ(rec.value, c.out) << c.in;
    }
    RES_Destroy(spec);
}
