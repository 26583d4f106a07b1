// The Business Function file through real files: what the editor writes has the expected bytes
// and reads back equal; a messy file is read leniently; damaged files are refused and left as
// they were; a failed save leaves the old file; two processes saving at once leave one whole file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dkl/hierarchy/bhir.h"

namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged, without newline translation. A file that cannot be opened gives the
// same empty string as an empty file, so a caller cannot tell the two apart from the result.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so a read straight afterwards sees the whole text. Earlier contents are replaced, and a
// NUL inside the text is written like any other byte.
void Spit(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
fs::path Data(const char* name) { return fs::path(HL_SOURCE_DIR) / "dkl/hierarchy/tests/data" / name; }

// A fresh directory for one test, removed with everything in it when the test's scope ends, also
// when an ASSERT returns early.
struct TempDir {
    fs::path dir;
    TempDir() {
        // A writable array, not a pointer to a literal, because mkdtemp replaces the X's in place.
        char pattern[] = "/tmp/bhir_testXXXXXX";
        dir = mkdtemp(pattern);
    }
    ~TempDir() { fs::remove_all(dir); }
};

// The record belongs to no function until Add puts it in a window list; from then on it goes with
// the tree that the test frees.
BFWindowRec* Win(const char* appl, const char* code, const char* label) {
    BFWindowRec* w = BHIR_NewWinRec();
    BHIR_SetWinAppl(w, appl);
    BHIR_SetWinCode(w, code);
    BHIR_SetWinLabel(w, label);
    return w;
}
// ARR_Append makes a pointer-sized slot and returns its index, which ARR_Set then fills with the
// item.
template <typename T>
void Add(DynArray* list, T* item) { ARR_Set(list, ARR_Append(list, sizeof(void*)), item); }

// The tree an editing session leaves: new areas and functions, a left-out area in between.
HierIR* EditedTree() {
    HierIR* tree = BHIR_NewHierIR();
    BHIR_SetHierSignature(tree, "Halcyon Desktop 95");
    BARec* purchasing = BHIR_NewBARec();
    BHIR_SetBALabel(purchasing, "Purchasing");
    BHIR_SetBAState(purchasing, BHIR_STATE_CREATED);
    BFRec* vendors = BHIR_NewBFRec();
    BHIR_SetBFLabel(vendors, "Vendors");
    BHIR_SetBFInfo(vendors, "Vendor upkeep");
    BHIR_SetBFIcon(vendors, "vend.bmp");
    Add(BHIR_GetWinList(vendors), Win("FIN", "VEND", "Vendor"));
    // Sits between two kept windows, so a writer that numbered by list position would give VITM
    // SCR2 instead of SCR1.
    BFWindowRec* gone = Win("FIN", "GONE", "Left out");
    BHIR_SetWinState(gone, BHIR_STATE_LEFT_OUT);
    Add(BHIR_GetWinList(vendors), gone);
    Add(BHIR_GetWinList(vendors), Win("FIN", "VITM", "Vendor items"));
    BFRec* invoices = BHIR_NewBFRec();
    BHIR_SetBFLabel(invoices, "Invoices");
    // Info is set but empty while Icon is never set, so the tree holds both an empty text and a
    // missing one.
    BHIR_SetBFInfo(invoices, "");
    Add(BHIR_GetWinList(invoices), Win("FIN", "INV", "Invoice"));
    Add(BHIR_GetBFList(purchasing), vendors);
    Add(BHIR_GetBFList(purchasing), invoices);
    BARec* skipped = BHIR_NewBARec();
    BHIR_SetBALabel(skipped, "Skipped");
    BHIR_SetBAState(skipped, BHIR_STATE_LEFT_OUT);
    // An area without functions, which must still be written and read back.
    BARec* sales = BHIR_NewBARec();
    BHIR_SetBALabel(sales, "Sales");
    Add(BHIR_GetBAList(tree), purchasing);
    Add(BHIR_GetBAList(tree), skipped);
    Add(BHIR_GetBAList(tree), sales);
    return tree;
}

// The tree as labels, for comparing two trees.
std::string Shape(const HierIR* tree) {
    // Walks areas, functions and windows in list order, one line each. A value that is not set
    // shows as "(none)", so it stays distinct from an empty one.
    std::string out = std::string(BHIR_GetHierSignature(tree)) + "\n";
    // An empty text is written as "Key = " and so reads back as the one blank: the same blank text.
    auto text = [](const char* s) { return !s ? std::string("(none)") : std::string(s) == " " ? std::string() : s; };
    for (int16_t a = 0; a < BHIR_GetBACount(tree); ++a) {
        const BARec* area = BHIR_GetBA(tree, a);
        // Left-out records are passed over here and at the windows below because the writer drops
        // them; otherwise an edited tree could never equal the one read back from its file.
        if (BHIR_GetBAState(area) == BHIR_STATE_LEFT_OUT) continue;
        out += "A " + text(BHIR_GetBALabel(area)) + "\n";
        for (int16_t f = 0; f < BHIR_GetBFCount(area); ++f) {
            const BFRec* fn = BHIR_GetBF(area, f);
            out += " F " + text(BHIR_GetBFLabel(fn)) + "|" + text(BHIR_GetBFInfo(fn)) + "|" + text(BHIR_GetBFIcon(fn)) + "\n";
            for (int16_t w = 0; w < BHIR_GetWinCount(fn); ++w) {
                if (BHIR_GetWinStateAt(fn, w) == BHIR_STATE_LEFT_OUT) continue;
                out += "  W " + text(BHIR_GetWinApplAt(fn, w)) + "|" + text(BHIR_GetWinCodeAt(fn, w)) + "|" +
                       text(BHIR_GetWinLabelAt(fn, w)) + "\n";
            }
        }
    }
    return out;
}

TEST(BusinessHierarchyFile, EditedTreeWritesTheExpectedBytesAndReadsBackEqual) {
    TempDir tmp;
    fs::path file = tmp.dir / "USER1.BF";
    HierIR* tree = EditedTree();
    ASSERT_EQ(BHIR_WriteHierIR(tree, file.c_str()), 1);
    EXPECT_EQ(Slurp(file), Slurp(Data("bhier_expected.bf")));

    HierIR* back = BHIR_ReadHierFile(file.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Shape(back), Shape(tree));
    EXPECT_STREQ(BHIR_GetHierPath(back), file.c_str());
    // Three areas went in and the left-out one was not written; likewise two of the three windows
    // remain in the first function.
    EXPECT_EQ(BHIR_GetHierBACount(back), 2);
    EXPECT_EQ(BHIR_GetBFWinCount(BHIR_GetBF(BHIR_GetBA(back, 0), 0)), 2);
    // Sections are renumbered in list order; the stored names are those read.
    EXPECT_STREQ(BHIR_GetWinSectionNameAt(BHIR_GetBF(BHIR_GetBA(back, 0), 0), 1), "SCR1.BF1.BA1");
    // The section name is looked up without regard to case, and the result is the window's index
    // in the list.
    EXPECT_EQ(BHIR_FindWinBySection(BHIR_GetBF(BHIR_GetBA(back, 0), 0), "scr1.bf1.ba1"), 1);
    BHIR_FreeHierIR(back);
    BHIR_FreeHierIR(tree);
}

TEST(BusinessHierarchyFile, MessyFileIsReadLenientlyAndWrittenInTheUsualLayout) {
    TempDir tmp;
    HierIR* tree = BHIR_ReadHierFile(Data("bhier_messy.bf").c_str());
    ASSERT_NE(tree, nullptr);
    // Order of first appearance, duplicate sections merged (first value wins), keys without case,
    // "ba1" ignored, the orphan function and its window dropped, values trimmed.
    fs::path file = tmp.dir / "again.bf";
    ASSERT_EQ(BHIR_WriteHierIR(tree, file.c_str()), 1);
    // The same expected file as for the edited tree, so what the reader tolerated is checked
    // through the writer's output.
    EXPECT_EQ(Slurp(file), Slurp(Data("bhier_expected.bf")));
    BHIR_FreeHierIR(tree);
}

TEST(BusinessHierarchyFile, LineRulesOfTheReader) {
    TempDir tmp;
    // A line splits at its first "=", so "Label ==x" gives "=x". One blank after it is dropped and
    // trailing blanks go, but a value of blanks only keeps the rest: four leave three. Lines
    // without "=", without a key or with the key ";Label" set nothing, and a missing Label stays
    // null where an empty one is "".
    struct Case {
        const char* text;
        const char* label;    // the area's Label as read
    } cases[] = {
        {"[BA1]\nLabel = a = b\n", "a = b"},
        {"[BA1]\nLabel ==x\n", "=x"},
        {"[BA1]\nLabel =\n", ""},
        {"[BA1]\nLabel =    \n", "   "},      // the blank the writer puts after "=" goes, no more
        {"[BA1]\nLabel =   two  \n", "  two"},
        {"[BA1]\nLabel x\n=y\n;Label = c\nLabel = last line without end", "last line without end"},
        {"[BA1]\nlabel = lower\nLABEL = second\n", "lower"},
        {"[BA1]\n", nullptr},
    };
    for (const Case& c : cases) {
        fs::path file = tmp.dir / "case.bf";
        Spit(file, c.text);
        HierIR* tree = BHIR_ReadHierFile(file.c_str());
        ASSERT_NE(tree, nullptr) << c.text;
        // None of the cases has a [BusinessHierarchy] section; the reader accepts them and fills
        // in the default signature.
        EXPECT_STREQ(BHIR_GetHierSignature(tree), BHIR_DEFAULT_SIGNATURE);
        ASSERT_EQ(BHIR_GetBACount(tree), 1) << c.text;
        EXPECT_STREQ(BHIR_GetBALabel(BHIR_GetBA(tree, 0)), c.label) << c.text;
        BHIR_FreeHierIR(tree);
    }
    // A path of blanks gives an empty tree with an empty path, unlike a named file that is absent,
    // which gives null.
    HierIR* empty = BHIR_ReadHierFile("   ");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(BHIR_GetHierPath(empty), "");
    EXPECT_EQ(BHIR_GetBACount(empty), 0);
    BHIR_FreeHierIR(empty);
}

// Values of any length, and a line break inside one, come back from a write and a read without
// becoming items of their own.
TEST(BusinessHierarchyFile, LongValuesAndLineBreaksReadBackWithoutNewItems) {
    TempDir tmp;
    fs::path file = tmp.dir / "long.bf";
    const std::string label(5000, 'L');
    // 320 characters holding a second "=" and the text of an Icon item. If the reader split long
    // lines, the tail could be taken for an item, which the null Icon below rules out.
    const std::string info = std::string(300, 'i') + " = tail Icon = x.bmp";
    Spit(file, "[BA1]\nLabel = " + label + "\n[BF1.BA1]\nLabel = F\nInfo = " + info + "\n");
    HierIR* tree = BHIR_ReadHierFile(file.c_str());
    ASSERT_NE(tree, nullptr);
    BFRec* function = BHIR_GetBF(BHIR_GetBA(tree, 0), 0);
    EXPECT_EQ(std::string(BHIR_GetBALabel(BHIR_GetBA(tree, 0))), label);
    EXPECT_EQ(std::string(BHIR_GetBFInfo(function)), info);
    EXPECT_EQ(BHIR_GetBFIcon(function), nullptr);
    // Written as it stands, this would put "Icon = y.bmp" on a line of its own and give the
    // function an icon. It comes back with a blank in place of the break.
    BHIR_SetBFInfo(function, "two\nIcon = y.bmp");
    ASSERT_EQ(BHIR_WriteHierIR(tree, file.c_str()), 1);
    BHIR_FreeHierIR(tree);
    tree = BHIR_ReadHierFile(file.c_str());
    ASSERT_NE(tree, nullptr);
    // The earlier pointer went with the freed tree, so the function is fetched again from the new
    // one.
    function = BHIR_GetBF(BHIR_GetBA(tree, 0), 0);
    EXPECT_STREQ(BHIR_GetBFInfo(function), "two Icon = y.bmp");
    EXPECT_EQ(BHIR_GetBFIcon(function), nullptr);
    EXPECT_EQ(std::string(BHIR_GetBALabel(BHIR_GetBA(tree, 0))), label);
    BHIR_FreeHierIR(tree);
}

TEST(BusinessHierarchyFile, MissingTruncatedOrCorruptFilesAreRefusedAndLeftAsTheyWere) {
    TempDir tmp;
    EXPECT_EQ(BHIR_ReadHierFile((tmp.dir / "absent.bf").c_str()), nullptr);
    const std::string whole = Slurp(Data("bhier_expected.bf"));
    // An empty file, one cut inside a section header so that it ends in "[SCR", and one with a NUL
    // after its first 40 bytes. The NUL needs the counted string constructor, since a literal
    // would end at it.
    const std::string damaged[] = {"", whole.substr(0, whole.find("[SCR1") + 4),
                                   whole.substr(0, 40) + std::string(1, '\0') + whole.substr(40)};
    for (const std::string& bytes : damaged) {
        fs::path file = tmp.dir / "bad.bf";
        Spit(file, bytes);
        EXPECT_EQ(BHIR_ReadHierFile(file.c_str()), nullptr) << bytes.size();
        EXPECT_EQ(Slurp(file), bytes);
    }
}

TEST(BusinessHierarchyFile, AFailedSaveLeavesTheOldFile) {
    TempDir tmp;
    fs::path file = tmp.dir / "USER1.BF";
    Spit(file, "old contents\n");
    HierIR* tree = EditedTree();
    // The failure is set anew before each save, once at the very start and twice part-way, and the
    // old contents must survive each time.
    for (int lines : {0, 5, 20}) {
        BHIR_FailWriteAfter(lines);
        EXPECT_EQ(BHIR_WriteHierIR(tree, file.c_str()), 0);
        EXPECT_EQ(Slurp(file), "old contents\n");
    }
    // Only USER1.BF may remain, so anything a failed save created beside it must be gone too.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.dir), fs::directory_iterator()), 1);  // no leftovers
    EXPECT_EQ(BHIR_WriteHierIR(tree, (tmp.dir / "no/such/dir.bf").c_str()), 0);
    BHIR_FreeHierIR(tree);
}

TEST(BusinessHierarchyFile, TwoProcessesSavingAtOnceLeaveOneWholeFile) {
    TempDir tmp;
    fs::path file = tmp.dir / "shared.bf";
    HierIR* tree = EditedTree();
    const std::string expected = Slurp(Data("bhier_expected.bf"));
    // The child gets its own copy of the tree, so both processes write identical bytes and any
    // whole file equals the expected one, whoever saved last.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < 40; ++i)
            if (!BHIR_WriteHierIR(tree, file.c_str())) _exit(1);
        // _exit skips destructors; a normal return would run the child's TempDir destructor and
        // delete the directory while the parent is still saving.
        _exit(0);
    }
    int seen = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(BHIR_WriteHierIR(tree, file.c_str()), 1);
        std::string now = Slurp(file);
        // Slurp's empty result also stands for a file it could not open, so such a pass is not
        // compared.
        if (!now.empty()) {
            EXPECT_EQ(now, expected);
        }
        ++seen;
    }
    int status = 0;
    // The child must be done before the last comparison and before the directory is removed. Its
    // exit code 0 means that all 40 of its saves succeeded.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Slurp(file), expected);
    BHIR_FreeHierIR(tree);
}

TEST(BusinessHierarchyRecords, CopiesAreDeepAndGettersOfNoRecordAnswerTheirDefaults) {
    HierIR* tree = EditedTree();
    BARec* area = BHIR_GetBA(tree, 0);
    BARec* copy = BHIR_CloneBARec(area);
    BHIR_SetBFLabel(BHIR_GetBF(copy, 0), "Changed");
    EXPECT_STREQ(BHIR_GetBFLabel(BHIR_GetBF(area, 0)), "Vendors");
    // The count includes the left-out window, so a copy keeps such records and their positions.
    EXPECT_EQ(BHIR_GetWinCount(BHIR_GetBF(copy, 0)), 3);
    BFRec* fn = BHIR_CloneBFRec(BHIR_GetBF(area, 0));
    // A function cloned by itself belongs to no area, so the test frees it separately.
    EXPECT_EQ(fn->parent, nullptr);
    BHIR_FreeBFRec(fn);
    BHIR_FreeBARec(copy);

    BFWindowRec* w = BHIR_GetWin(BHIR_GetBF(area, 0), 0);
    // Counting up leaves -1 as it is and counting down stops at 0, so neither step crosses between
    // the two values.
    BHIR_SetWinNumber(w, -1);
    BHIR_IncWinNumber(w);
    EXPECT_EQ(BHIR_GetWinNumber(w), -1);
    BHIR_SetWinNumber(w, 0);
    BHIR_DecWinNumber(w);
    EXPECT_EQ(BHIR_GetWinNumber(w), 0);
    // The function has three windows, so 3 is the first index past the end; it and a negative
    // index both give null.
    EXPECT_EQ(BHIR_GetWin(BHIR_GetBF(area, 0), 3), nullptr);
    EXPECT_EQ(BHIR_GetWin(BHIR_GetBF(area, 0), -1), nullptr);
    EXPECT_EQ(BHIR_GetWinKind(nullptr), ' ');
    // A null tree answers -1, which keeps it apart from an empty tree's 0.
    EXPECT_EQ(BHIR_GetBACount(nullptr), -1);
    EXPECT_EQ(BHIR_GetWinStateAt(BHIR_GetBF(area, 0), 9), -1);
    BHIR_FreeHierIR(tree);
}

}  // namespace
