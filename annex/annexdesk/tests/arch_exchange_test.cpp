// Id exchange files: counted files of at most 2000 ids per kind, answers read back into the
// records, bad records moved out, and the files deleted.
#include <sys/wait.h>

#include <map>

#include "annex/annexdesk/tests/arch_fixture.h"

using namespace annexdesk_test;

namespace {

using ArchExchange = WorkDir;

// Pads to the eight columns an id takes in an exchange file, so 4500 becomes 00004500.
std::string Id(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", n);
    return text;
}

// Copies the names out, so the result stays usable after ARCH_DeleteListedFiles has emptied the
// list.
std::vector<std::string> Names(HlLst* names) {
    std::vector<std::string> out;
    for (HlLstElt* node = names->head; node; node = node->next) out.push_back(static_cast<const char*>(node->data));
    return out;
}

TEST_F(ArchExchange, RecordsSplitIntoFilesOfTwoThousand) {
    // The date is part of the file names, so it is fixed before any file is made: 261216 plus the
    // two-digit sequence 00 gives 26121600.
    arch::SetDateForTests(2026, 12, 16);
    std::vector<ArchiveRecord*> records;
    for (int i = 1; i <= 4500; ++i) records.push_back(Record({"S", "1", Id(i), "C"}));
    for (int i = 1; i <= 3; ++i) records.push_back(Record({"S", "1", Id(90000 + i), "M"}));
    HlLst* list = List(records);
    HlLst* names = HlLstCreate();
    ASSERT_EQ(ARCH_CreateFileList(names, list, "C", nullptr), 0);
    std::vector<std::string> files = Names(names);
    // The 4500 records of kind C need three files: 2000, 2000 and 500. The three M records in the
    // same list are left out.
    ASSERT_EQ(files, (std::vector<std::string>{dir + "/26121600.cpy", dir + "/26121601.cpy", dir + "/26121602.cpy"}));
    std::vector<std::string> counts;
    std::string ids;
    for (const auto& file : files) {
        std::string text = Read(file);
        counts.push_back(text.substr(0, 4));
        // Cuts off the four-digit count, so the joined ids can be compared with the input order
        // across the file boundaries.
        ids += text.substr(4);
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"2000", "2000", "0500"}));
    std::string expected;
    for (int i = 1; i <= 4500; ++i) expected += Id(i);
    EXPECT_EQ(ids, expected);

    // The "M" records go to a file of their own; names are unique per extension.
    ASSERT_EQ(ARCH_CreateFileList(names, list, "M", nullptr), 0);
    // The sequence starts again at 00 because no .mov file exists yet, and the new name is
    // appended after the three .cpy names already in the list.
    EXPECT_EQ(Names(names).back(), dir + "/26121600.mov");
    EXPECT_EQ(Read(Names(names).back()), "0003" + Id(90001) + Id(90002) + Id(90003));
    // No "P" record: no file, nothing added.
    ASSERT_EQ(ARCH_CreateFileList(names, list, "P", nullptr), 0);
    EXPECT_EQ(HlLstGetCount(names), 4);
    ARCH_DeleteListedFiles(names);
    // Deleting removes the entries as well as the files, but the list itself remains and still has
    // to be destroyed.
    EXPECT_EQ(HlLstGetCount(names), 0);
    for (const auto& file : files) EXPECT_FALSE(os::FileExists(file));
    HlLstDestroy(names);
    HlLstDestroy(list);
}

// Checks the upper limit of one file: the 2000th id still fits, and no second file with a count of
// zero follows it.
TEST_F(ArchExchange, ExactlyTwoThousandMakeOneFile) {
    std::vector<ArchiveRecord*> records;
    for (int i = 1; i <= 2000; ++i) records.push_back(Record({"S", "1", Id(i), "P"}));
    HlLst* list = List(records);
    HlLst* names = HlLstCreate();
    ASSERT_EQ(ARCH_CreateFileList(names, list, "P", nullptr), 0);
    ASSERT_EQ(HlLstGetCount(names), 1);
    EXPECT_EQ(Read(Names(names)[0]).substr(0, 4), "2000");
    // An unknown kind is an error with its own code and a log entry, unlike a known kind without
    // records, which returns 0 and adds nothing.
    EXPECT_EQ(ARCH_CreateFileList(names, list, "X", nullptr), ARCH_BAD_KIND);
    EXPECT_NE(Read("ERROR.LOG").find("List of file names could not be created."), std::string::npos);
    ARCH_DeleteListedFiles(names);
    HlLstDestroy(names);
    HlLstDestroy(list);
}

// Answers are matched by position among the records of the file's kind, so records of that kind
// must keep their order between writing the file and reading it back.
TEST_F(ArchExchange, AnswersUpdateRecordsAndBadOnesMoveOut) {
    HlLst* list = List({Record({"E0", "", "0000000A", "C", "", "", "", "", "", "", "NO_ERROR"}),
                        Record({"M1", "", "0000000B", "M", "", "", "", "", "", "", "NO_ERROR"}),
                        Record({"C1", "", "0000000C", "C", "", "", "", "", "", "", "NO_ERROR"}),
                        Record({"C2", "", "0000000D", "C", "", "", "", "", "", "", "NO_ERROR"})});
    HlLst* names = HlLstCreate();
    ASSERT_EQ(ARCH_CreateFileList(names, list, "C", nullptr), 0);
    ASSERT_EQ(HlLstGetCount(names), 1);
    // The attachments database answers in the same file: a new id, an error code, a new id.
    ASSERT_TRUE(os::WriteWholeFile(Names(names)[0], " 003" "00000101" "E0000017" "00000103"));
    ASSERT_EQ(ARCH_UpdateAttachmentInfo(names, list, ".cpy", nullptr), 0);
    std::vector<ArchiveRecord*> records = Records(list);
    EXPECT_STREQ(records[0]->OBJECT_ID, "00000101");
    // A new id replaces OBJECT_ID and clears RETIRED_FLAG; an error code goes into status instead
    // and leaves the flag as it was.
    EXPECT_STREQ(records[0]->RETIRED_FLAG, "");
    EXPECT_STREQ(records[1]->OBJECT_ID, "0000000B");   // another kind: untouched
    EXPECT_STREQ(records[2]->status, "E0000017");
    EXPECT_STREQ(records[2]->RETIRED_FLAG, "C");
    EXPECT_STREQ(records[3]->OBJECT_ID, "00000103");
    ARCH_DeleteListedFiles(names);

    HlLst* bad = List({});
    // The status decides, not the id: C1 now carries E0000017 and moves to the other list, while
    // the record whose SUSPENSE_ID is E0 stays.
    ASSERT_EQ(ARCH_CreateListOfBadRecs(list, bad, nullptr), 0);
    ASSERT_EQ(HlLstGetCount(bad), 1);
    EXPECT_STREQ(Records(bad)[0]->SUSPENSE_ID, "C1");
    std::vector<std::string> left;
    for (ArchiveRecord* r : Records(list)) left.push_back(r->SUSPENSE_ID);
    EXPECT_EQ(left, (std::vector<std::string>{"E0", "M1", "C2"}));
    HlLstDestroy(names);
    HlLstDestroy(list);
    HlLstDestroy(bad);
}

// Removing 1, 3 and 5 covers unlinking the head, an inner node and the tail. Records without a
// status count as good, and both lists keep the original order.
TEST_F(ArchExchange, BadRecordsAtHeadMiddleAndEnd) {
    HlLst* list = List({Record({"1", "", "", "", "", "", "", "", "", "", "E1"}), Record({"2"}),
                        Record({"3", "", "", "", "", "", "", "", "", "", "E3"}), Record({"4"}),
                        Record({"5", "", "", "", "", "", "", "", "", "", "E5"})});
    HlLst* bad = List({});
    ASSERT_EQ(ARCH_CreateListOfBadRecs(list, bad, nullptr), 0);
    std::vector<std::string> moved, left;
    for (ArchiveRecord* r : Records(bad)) moved.push_back(r->SUSPENSE_ID);
    for (ArchiveRecord* r : Records(list)) left.push_back(r->SUSPENSE_ID);
    EXPECT_EQ(moved, (std::vector<std::string>{"1", "3", "5"}));
    EXPECT_EQ(left, (std::vector<std::string>{"2", "4"}));
    HlLst* empty = List({});
    // An empty source list is rejected as invalid input rather than treated as having no bad
    // records.
    EXPECT_EQ(ARCH_CreateListOfBadRecs(empty, bad, nullptr), ARCH_INVALID);
    HlLstDestroy(list);
    HlLstDestroy(bad);
    HlLstDestroy(empty);
}

}  // namespace

namespace {

// Two processes write exchange files and bad records into one working directory at once: every
// exchange file has a name of its own and whole content, and every error-file line is whole.
TEST_F(ArchExchange, TwoProcessesShareTheWorkingDirectory) {
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        if (children[c] == 0) {
            std::vector<ArchiveRecord*> records;
            // The id ranges do not overlap: the first child uses 0 to 4099, the second 10000 to
            // 14099. Each child's 4100 records make three files, of 2000, 2000 and 100 ids.
            for (int i = 0; i < 4100; ++i) records.push_back(Record({"S" + std::to_string(c), "1", Id(c * 10000 + i), "C"}));
            HlLst* list = List(records);
            HlLst* names = HlLstCreate();
            bool ok = ARCH_CreateFileList(names, list, "C", nullptr) == 0 && HlLstGetCount(names) == 3;
            for (int i = 0; i < 200; ++i) ARCH_WriteRecordToErrFile(records[i], nullptr);
            // Leaves without returning into gtest, so the child neither runs the fixture's
            // clean-up on the shared directory nor continues with other tests. The exit status is
            // how its result reaches the parent.
            _exit(ok ? 0 : 1);
        }
    }
    // Both children must have ended before the directory is read, or files and error lines could
    // still be missing. WIFEXITED tells a normal exit from death by a signal.
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> files;
    for (const auto& name : os::ListDirectory(dir))
        if (name.size() > 4 && name.substr(name.size() - 4) == ".cpy") files.push_back(name);
    ASSERT_EQ(files.size(), 6u);
    std::map<std::string, int> counts;
    for (const auto& file : files) {
        std::string text = Read(file);
        int n = std::atoi(text.substr(0, 4).c_str());
        // The size must agree with the file's own count: 2000 ids make 16004 bytes and 100 ids
        // make 804. Mixed output from two writers would break this.
        EXPECT_EQ(text.size(), 4u + 8u * n) << file;
        ++counts[text.substr(0, 4)];
    }
    EXPECT_EQ(counts, (std::map<std::string, int>{{"2000", 4}, {"0100", 2}}));
    // Opened by its bare name, so the process must still be in the fixture's working directory.
    FILE* errors = std::fopen("ERRFILE.ERR", "r");
    ASSERT_NE(errors, nullptr);
    HlLst* back = ARCH_GetAttchtListFromFile(errors, nullptr);
    // Each child wrote 200 records, so 400 must come back; a C in every flag shows that the fields
    // of each line are still in their places.
    ASSERT_EQ(HlLstGetCount(back), 400);
    for (ArchiveRecord* r : Records(back)) EXPECT_STREQ(r->RETIRED_FLAG, "C");
    HlLstDestroy(back);
}

}  // namespace

namespace {

// The files are found by their extension without regard to case, but the kind is chosen by the
// exact extension: ".CPY" answers the records of the empty kind.
TEST_F(ArchExchange, ExtensionInCapitalsAnswersTheEmptyKind) {
    HlLst* list = List({Record({"C1", "", "0000000C", "C"}), Record({"R1", "", "0000000R", ""})});
    HlLst* names = HlLstCreate();
    ASSERT_EQ(ARCH_CreateFileList(names, list, "C", nullptr), 0);
    // Replaces the file content with one answer: the count 0001, then the id 00000555.
    ASSERT_TRUE(os::WriteWholeFile(Names(names)[0], "000100000555"));
    ASSERT_EQ(ARCH_UpdateAttachmentInfo(names, list, ".CPY", nullptr), 0);
    // The .cpy file is found through .CPY, but its answer goes to R1, whose flag is empty; C1, for
    // which the file was written, keeps its old id.
    EXPECT_STREQ(Records(list)[0]->OBJECT_ID, "0000000C");
    EXPECT_STREQ(Records(list)[1]->OBJECT_ID, "00000555");
    ARCH_DeleteListedFiles(names);
    HlLstDestroy(names);
    HlLstDestroy(list);
}

}  // namespace
