// The scratch-pad file (round trip against an expected file, damaged files left alone, two
// processes adding entries under the lock) and the lasso of the window clipboard on an invoice
// window's header fields.
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "dkl/tools/actn.h"
#include "dkl/tools/cmplx.h"
#include "dkl/tools/options.h"
#include "wkres/appwin/useropts.h"
#include "dkl/tools/spad.h"
#include "dkl/tools/todolist.h"
#include "dkl/testing/doc_fixture.h"

namespace {

// The first test reads this file and also expects its own output to equal it, so it must be in
// exactly the form S_FormatPad writes: [LIST] first, then [ENTRIES], one "name=data" line each,
// with mark bytes for the newlines and "=" inside a text.
const std::string kExpected = std::string(HL_SOURCE_DIR) + "/dkl/tools/tests/data/SPAD.INI";

// The result of the read is dropped, so a file that cannot be read shows only in the comparison
// the caller makes.
std::string Read(const std::string& path) {
    std::string text;
    os::ReadWholeFile(path, text);
    return text;
}

// Gives each test a new directory and makes it the current one, so the pad, its ".lck" file and
// the log all land where TearDown can remove them.
class SpadFile : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("spad_test");
        ASSERT_FALSE(dir_.empty());
        path_ = os::JoinPath(dir_, "SPAD.INI");
        char cwd[4096];
        // Taken before the chdir below. An empty oldCwd_ means getcwd failed, and TearDown then
        // does not try to go back.
        oldCwd_ = getcwd(cwd, sizeof cwd) ? cwd : "";
        ASSERT_EQ(chdir(dir_.c_str()), 0);   // "ERROR.LOG" lands here
    }
    void TearDown() override {
        // Goes back before the directory is removed. ADD_FAILURE notes the problem without
        // returning, so the clean-up below still runs.
        if (!oldCwd_.empty() && chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << oldCwd_;
        // rmdir takes only an empty directory, so the files go first, lock files included. The
        // loop handles plain files only; a test that made a subdirectory would leave it behind.
        for (const std::string& f : os::ListDirectory(dir_)) os::RemoveFile(os::JoinPath(dir_, f));
        rmdir(dir_.c_str());
    }
    std::string dir_, path_, oldCwd_;
};

TEST_F(SpadFile, ReadAndWrittenBackByteForByteWithEscapedNewlinesAndEquals) {
    std::string copy = os::JoinPath(dir_, "EXPECTED.INI");   // read where its lock file may be made
    ASSERT_TRUE(os::WriteWholeFile(copy, Read(kExpected)));
    ScratchPadFile* file = S_SpadReadFile(copy.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->entries.size(), 4u);
    EXPECT_EQ(file->entries[1].name, "Two\nlines");
    EXPECT_EQ(file->entries[1].data, "first\nsecond");
    EXPECT_EQ(file->entries[2].name, "Key=with equals");
    EXPECT_EQ(file->entries[2].data, "a=b");
    // The vertical tabs pass through unchanged, because S_SpadEscape replaces only newlines and
    // "=". A text of several fields, as the window clipboard holds it, can therefore be stored as
    // one entry.
    EXPECT_EQ(file->entries[3].data, "\vA\v1\v\vB\v2\v");
    ASSERT_EQ(file->recent.size(), 2u);
    // S_Parse adds each "Buffer=" line at the end of the list, so the order of the file is kept;
    // adding at the front would turn it round on every read.
    EXPECT_EQ(file->recent[1], "Two\nlines");
    ASSERT_EQ(S_SpadWriteFile(file, path_.c_str()), 1);
    EXPECT_EQ(Read(path_), Read(kExpected));
    S_SpadFree(file);

    // Recent names: the newest first, at most four, no duplicates.
    ScratchPadFile pad;
    // After "d" the list is d c b a. "e" finds it full, so the last name goes: e d c b. The second
    // "c" is first removed (e d b), which leaves room, and then goes in front: c e d b. Removing
    // the duplicate before the size check is what keeps "b" in the list.
    for (const char* n : {"a", "b", "c", "d", "e", "c"}) S_SpadAddRecent(&pad, n, 0);
    EXPECT_EQ(pad.recent, (std::vector<std::string>{"c", "e", "d", "b"}));

    // A single-blank name and removed entries are not written; blank data is, and reads back.
    pad.entries = {{"keep", "x", 0}, {"blank", "  ", 0}, {" ", "y", 0}, {"gone", "z", 1}};
    // The blank recent name is skipped on writing, so only one "Buffer=" line is expected below.
    pad.recent = {"keep", " "};
    ASSERT_EQ(S_SpadWriteFile(&pad, path_.c_str()), 1);
    EXPECT_EQ(Read(path_), "[LIST]\nBuffer=keep\n[ENTRIES]\nkeep=x\nblank=  \n");
    // Only keys under [ENTRIES] are returned, so "Buffer" is not counted: the two names are "keep"
    // and "blank".
    DynArray* names = SPAD_GetSectionVarArray(path_.c_str(), "ENTRIES");
    ASSERT_EQ(ARR_Count(names), 2);
    VSTR_ArrayDispose(names);
}

// UTF-8 text (whose bytes include the newline and "=" marks), entries longer than any line
// buffer and blank data survive a write and a read; a file of the older form (a blank-data entry
// written as its name alone, marks after plain characters) still reads.
TEST_F(SpadFile, Utf8LongAndBlankEntriesRoundTripAndOlderFilesStillRead) {
    // The literal is split before "C" because a hex escape takes in every hex digit after it. The
    // bytes B0 and B1 occur here only as the second byte of a character, where S_SpadUnescape must
    // not take them for marks.
    const std::string russian = "\xD0\xBC\xD0\xB0\xD0\xBC\xD0\xB0 20\xC2\xB0" "C \xC2\xB1\xD0\xB1";   // "мама 20°C ±б"
    const std::string long1500(1500, 'q');
    ScratchPadFile pad;
    // The data puts a real newline right after "б", so the file holds D0 B1 B0: the reader takes
    // D0 B1 as one character, and the B0 left alone becomes the newline. The second entry makes a
    // line of more than 1500 bytes, and the third is written as "Empty=".
    pad.entries = {{russian, russian + "\nline=two", 0}, {"Long", long1500 + " = tail", 0}, {"Empty", "", 0}};
    pad.recent = {russian};
    ASSERT_EQ(S_SpadWriteFile(&pad, path_.c_str()), 1);
    ScratchPadFile* file = S_SpadReadFile(path_.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->entries.size(), 3u);
    EXPECT_EQ(file->entries[0].name, russian);
    EXPECT_EQ(file->entries[0].data, russian + "\nline=two");
    EXPECT_EQ(file->entries[1].data, long1500 + " = tail");
    EXPECT_EQ(file->entries[2].name, "Empty");
    EXPECT_EQ(file->entries[2].data, "");
    EXPECT_EQ(file->recent, std::vector<std::string>{russian});
    S_SpadFree(file);
    // S_SpadLookupValue may fill up to 1024 bytes, so the buffer must not be smaller. It starts
    // empty because a name that is not found leaves it untouched.
    char value[1024] = "";
    S_SpadLookupValue(path_.c_str(), "ENTRIES", russian.c_str(), value);
    EXPECT_EQ(std::string(value), russian + "\nline=two");

    // Here the marks stand alone after plain letters, so they turn into a newline and "=". "Empty"
    // has no "=" and becomes an entry with empty data, while the line of two blanks is skipped,
    // which makes two entries.
    ASSERT_TRUE(os::WriteWholeFile(path_, "[LIST]\nBuffer=Multi\n[ENTRIES]\nMulti=a\xB0" "b\xB1" "c\nEmpty\n  \n"));
    file = S_SpadReadFile(path_.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->entries.size(), 2u);
    EXPECT_EQ(file->entries[0].data, "a\nb=c");
    EXPECT_EQ(file->entries[1].name, "Empty");
    S_SpadFree(file);
}

TEST_F(SpadFile, ADamagedFileIsRefusedAndLeftAsItWas) {
    // The explicit length keeps the zero byte, where a plain C string would end. That byte alone
    // gets the first text refused, as it does have a section header; the second has no zero byte
    // but no header either.
    for (const std::string& damaged : {std::string("[ENTRIES]\nA=1\n\0\x01\x02 binary", 20), std::string("no sections\nA=1\n")}) {
        ASSERT_TRUE(os::WriteWholeFile(path_, damaged));
        EXPECT_EQ(S_SpadReadFile(path_.c_str()), nullptr);
        // S_SpadUpdate gets no pad from the read, so it returns 0 before calling the change or
        // writing anything.
        EXPECT_EQ(S_SpadUpdate(path_.c_str(), [](ScratchPadFile* f) { S_SpadAddRecent(f, "x", 0); }), 0);
        EXPECT_EQ(Read(path_), damaged);
    }
    // A missing file is an empty pad; a later write creates it.
    os::RemoveFile(path_);
    // The empty pad carries the requested name as its path, which is how the update below knows
    // where to create the file.
    ScratchPadFile* empty = S_SpadReadFile(path_.c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->entries.empty());
    S_SpadFree(empty);
    EXPECT_EQ(S_SpadUpdate(path_.c_str(), [](ScratchPadFile* f) { S_SpadAddEntry(f, S_SpadNewEntry("v", "n")); }), 1);
    // Both section headers are written even when a list is empty. Without any header,
    // S_LooksDamaged would refuse the file at the next read.
    EXPECT_EQ(Read(path_), "[LIST]\n[ENTRIES]\nn=v\n");
}

// Two children each add 25 entries through S_SpadUpdate, which holds the exclusive lock from its
// read to its write. If the lock were let go in between, both could read the same pad and the
// later write would drop the other's entry.
TEST_F(SpadFile, TwoProcessesAddingEntriesLoseNone) {
    constexpr int kEach = 25;
    pid_t children[2];
    for (int p = 0; p < 2; ++p) {
        children[p] = fork();
        if (children[p] == 0) {
            for (int i = 0; i < kEach; ++i) {
                std::string name = "P" + std::to_string(p) + "-" + std::to_string(i);
                // The name holds the process and the counter, so all 50 are different. The read
                // and write inside the update take no lock of their own: a second flock through a
                // newly opened descriptor would wait for the one this process already holds.
                if (!S_SpadUpdate(path_.c_str(), [&](ScratchPadFile* f) { S_SpadAddEntry(f, S_SpadNewEntry("data", name.c_str())); }))
                    _exit(1);
            }
            // _exit leaves at once. A child that returned would go on with the rest of the test
            // and with TearDown, deleting the directory the other child is still using.
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // WIFEXITED is checked first because the exit status means something only for a normal
        // exit; a child ended by a signal counts as failed.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ScratchPadFile* file = S_SpadReadFile(path_.c_str());
    ASSERT_NE(file, nullptr);
    // S_SpadAddEntry does not look for duplicates, so the count shows lost and doubled entries
    // alike; the loop below then checks each name.
    EXPECT_EQ(file->entries.size(), 2u * kEach);
    // S_SpadFindEntry returns an index, so 0 is a hit and only -1 means the name was not found.
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < kEach; ++i)
            EXPECT_GE(S_SpadFindEntry(&file->entries, ("P" + std::to_string(p) + "-" + std::to_string(i)).c_str()), 0);
    S_SpadFree(file);
}

TEST_F(SpadFile, AReaderInAnotherProcessNeverSeesAHalfWrittenFile) {
    ScratchPadFile pad;
    // 300 entries of 200 bytes make a file of about 63 KB, large enough that a reader catching a
    // write halfway would find fewer entries.
    for (int i = 0; i < 300; ++i) pad.entries.push_back({"entry" + std::to_string(i), std::string(200, 'x'), 0});
    ASSERT_EQ(S_SpadWriteFile(&pad, path_.c_str()), 1);
    pid_t reader = fork();
    if (reader == 0) {
        for (int i = 0; i < 30; ++i) {
            ScratchPadFile* seen = S_SpadReadFile(path_.c_str());
            // Each version the parent writes has 300 entries, so any other count is a partial
            // file. A null covers a file that could not be opened or was taken for damaged, as a
            // header cut short would be.
            if (!seen || seen->entries.size() != 300) _exit(1);
            S_SpadFree(seen);
        }
        _exit(0);
    }
    for (int i = 0; i < 30; ++i) {
        // The first entry's length changes with each write, from 100 to 129 bytes, which shifts
        // all the lines after it while the number of entries stays at 300.
        pad.entries[0].data = std::string(static_cast<size_t>(100 + i), 'y');
        ASSERT_EQ(S_SpadWriteFile(&pad, path_.c_str()), 1);
    }
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

class Lasso : public DocFixture {};

// Drags a lasso over three placed fields and checks what a copy then holds, repeats it with a mere
// click, and pastes back. The mouse events are queued first, because CMPLX_TrackRect uses them up
// while it runs.
TEST_F(Lasso, CopiesTheFieldsItEnclosesAndAClickCopiesNone) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    void* header = kit::Find("Win1.Header");
    // Moves each header field far out of the way, so that only the three placed below can be
    // touched by the lasso.
    for (int i = 0; i < RES_GetChildCount(header); ++i) VOBJ_SetBounds(RES_GetChild(header, i), 1000, 1000, 10, 10);
    auto place = [](const char* name, int x, int y, const char* text) {
        void* f = kit::Find(std::string("Win1.Header.") + name);
        VOBJ_SetBounds(f, x, y, 100, 20);
        TED_SetText(f, text);
        return f;
    };
    place("VEND_NUM", 10, 10, "V1");
    place("NOTE", 154, 10, "hello");   // 4 pixels beside the drawn lasso
    place("CODE", 10, 50, "C9");       // below it
    // The drag starts at (5, 5) and is let go at (150, 30); the last argument drops to 0 on the
    // event that ends it.
    EVT_SetMousePos(win, 5, 5);
    EVT_QueueTrack(90, 20, 1);
    EVT_QueueTrack(150, 30, 1);
    EVT_QueueTrack(150, 30, 0);
    EXPECT_EQ(CMPLX_TrackRect(win), 1);
    auto* head = static_cast<CmplxHead*>(CWIN_GetCmplxHead(win_));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->lasso->width, 0);   // only while the widgets answer
    ASSERT_EQ(CMPLX_Copy(win), 1);
    // Each field is copied as "\vNAME\vTEXT\v", one after the other. NOTE starts at 154, 4 pixels
    // right of the lasso's edge at 150, and still counts as enclosed; CODE starts at 50, well
    // below the lower edge at 30, and does not.
    EXPECT_EQ(std::string(CLIP_GetText()), "\vVEND_NUM\vV1\v\vNOTE\vhello\v");

    // A press and release within 3 pixels is a click: nothing more is selected.
    CMPLX_WinSelected(win, 0);
    RES_NotifyData(win, 10051, nullptr);
    // The pointer moves 2 pixels each way, inside CODE. CMPLX_TrackRect answers 0 for this, and
    // the copy that follows still returns 1 but leaves an empty text.
    EVT_SetMousePos(win, 12, 52);
    EVT_QueueTrack(14, 54, 1);
    EVT_QueueTrack(14, 54, 0);
    EXPECT_EQ(CMPLX_TrackRect(win), 0);
    ASSERT_EQ(CMPLX_Copy(win), 1);
    EXPECT_EQ(std::string(CLIP_GetText()), "");

    // Paste gives each field its own item.
    CLIP_PutText("\vCODE\vZ1\v\vNOTE\vbye\v");
    // Items find their fields by name, so their order in the text does not matter. VEND_NUM has no
    // item and keeps its text.
    EXPECT_EQ(CMPLX_Paste(win), 0);
    EXPECT_EQ(std::string(TED_GetText(kit::Find("Win1.Header.CODE"))), "Z1");
    EXPECT_EQ(std::string(TED_GetText(kit::Find("Win1.Header.NOTE"))), "bye");
    EXPECT_EQ(std::string(TED_GetText(kit::Find("Win1.Header.VEND_NUM"))), "V1");
}

}  // namespace

namespace {

class OpenDocument : public DocFixture {};

// Opens a stored invoice, then tries a key without a document, a malformed key, no key and an
// unknown application. Keys are passed as writable memory because the last argument, when not
// blank, is written into them.
TEST_F(OpenDocument, OpensTheStoredDocumentOrSaysWhyNot) {
    std::string key = InvoiceKey("00000001");
    void* win = ACTN_OpenDocumentWin(key.data(), "FIN", 'W', "  ");
    ASSERT_NE(win, nullptr) << kit::DiagnosticText();
    EXPECT_EQ(DWIN_GetDoc(win) != nullptr, true);
    EXPECT_EQ(std::memcmp(DWIN_GetDocKey(win), key.data(), 45), 0);   // a blank override changes nothing
    EXPECT_EQ(DtiGetDocumentChangeStatus(DWIN_GetDoc(win)), ' ');

    std::string missing = InvoiceKey("00000999");
    EXPECT_EQ(ACTN_OpenDocumentWin(missing.data(), "FIN", 'W', "ORGANISE"), nullptr);
    // The override goes in at offset 40 even though the document is then not found. With four
    // characters the end of the string falls on byte 44, the last of the 45 key bytes.
    EXPECT_EQ(std::string(missing.data() + 40), "ORGA");   // at most four characters, in the caller's key
    EXPECT_NE(std::string(TED_GetText(STBAR_GetMsg1TEd())), "");

    char bad[45] = "\x01\x02";
    EXPECT_EQ(ACTN_OpenDocumentWin(bad, "FIN", 'W', nullptr), nullptr);
    EXPECT_EQ(std::string(TED_GetText(STBAR_GetMsg1TEd())), "Invalid doc. key - cannot open document window ");
    EXPECT_EQ(ACTN_OpenDocumentWin(nullptr, "FIN", 'W', nullptr), nullptr);
    EXPECT_EQ(std::string(TED_GetText(STBAR_GetMsg1TEd())), "Invalid doc. key - cannot open document window ");
    EXPECT_EQ(ACTN_OpenDocumentWin(key.data(), "NOAPP", 'W', nullptr), nullptr);   // no session: no message
}

}  // namespace

namespace {

class TodoList : public DocFixture {};

// Builds one 100-byte record: the row number in byte 0, the mark from byte 4, the date from 6, the
// text from 16, and zeros elsewhere. The mark has room for 2 bytes, the date for 10 and the text
// for 84; a longer text would make the record longer and shift those after it.
std::string TodoRecord(int row, const char* mark, const char* date, const char* text) {
    std::string r(100, '\0');
    r[0] = static_cast<char>(row);
    r.replace(4, std::strlen(mark), mark);
    r.replace(6, std::strlen(date), date);
    r.replace(16, std::strlen(text), text);
    return r;
}

TEST_F(TodoList, RowsComeBackWhereTheirRecordsSayAndOnlyMarkedRowsAreWritten) {
    // Row 2 is stored ahead of row 1 on purpose: the list must go by the row number in each
    // record, not by its place in the file.
    ASSERT_TRUE(os::WriteWholeFile("DEMO.tdl", TodoRecord(2, "1", "12/16/26", "Pay rent") + TodoRecord(1, "0", "", "Call bank")));
    void* win = TODO_LoadShow("DEMO");
    ASSERT_NE(win, nullptr) << kit::DiagnosticText();
    EXPECT_EQ(TODO_LoadShow("DEMO"), win);   // the open one again
    void* list = PANEL_FindObject(win, "List");
    EXPECT_EQ(std::string(LBOX_GetText(list, 1, 3)), "Call bank");
    EXPECT_EQ(std::string(LBOX_GetText(list, 2, 1)), "1");
    EXPECT_EQ(std::string(LBOX_GetText(list, 2, 3)), "Pay rent");
    kit::RunCommand("select Win1.List 1 1");   // the mark toggles
    EXPECT_EQ(std::string(LBOX_GetText(list, 1, 1)), "1");
    // Tab moves round the cells, the row keys round the rows; a cell outside the marks opens for editing.
    LBOX_SetCurCell(list, 2, 3);
    // From column 3 of row 2 the key goes on to column 1 of row 3. Pressed again it leaves the
    // mark column, and the cell it reaches opens for editing; that edit is cancelled so that the
    // next key goes to the list again.
    kit::RunCommand("key Win1.List 7");
    EXPECT_EQ(LBOX_GetCurRow(list), 3);
    EXPECT_EQ(LBOX_GetCurCol(list), 1);
    kit::RunCommand("key Win1.List 7");
    EXPECT_EQ(LBOX_IsEditing(list), 1);
    LBOX_CancelEdit(list);
    LBOX_SetCurCell(list, 1, 2);
    // From row 1 this key goes round to the last row.
    kit::RunCommand("key Win1.List 21");
    EXPECT_EQ(LBOX_GetCurRow(list), LBOX_GetNRows(list));
    LBOX_SetText(list, 4, 3, "never marked");   // no mark: not written
    kit::Press("Win1.Buttons.SaveClose");
    EXPECT_EQ(CWIN_GetTodoListWin(win_), nullptr);
    std::string bytes;
    ASSERT_TRUE(os::ReadWholeFile("DEMO.tdl", bytes));
    // The records are now in row order, row 1 carries the mark set by the click, and row 4 is left
    // out.
    EXPECT_EQ(bytes, TodoRecord(1, "1", "", "Call bank") + TodoRecord(2, "1", "12/16/26", "Pay rent"));
    EXPECT_EQ(TODO_LoadShow("../DEMO"), nullptr);   // a user id is a plain file name
}

}  // namespace

namespace {

class SpadSetup : public DocFixture {
protected:
    // Looks in setup_, so it can be used only after the test has set that pointer and before
    // SaveClose closes the window.
    void* Button(const char* name) { return PANEL_FindObject(setup_, name); }
    void* setup_ = nullptr;
};

TEST_F(SpadSetup, EditsStayInMemoryUntilSaveAndCloseWritesThem) {
    // The literals are split because "A", "B" and "1" would be read as part of the hex escape.
    // Each lone B1 is read as "=", so B's data is "=A=1==B=2=" in memory and is written back with
    // the same bytes.
    ASSERT_TRUE(os::WriteWholeFile("SPAD.INI", "[LIST]\nBuffer=A\n[ENTRIES]\nA=1\nB=\xb1" "A\xb1" "1\xb1\xb1" "B\xb1" "2\xb1\n"));
    std::string before;
    os::ReadWholeFile("SPAD.INI", before);
    SPAD_Win1LoadInit();
    setup_ = CWIN_GetScratchPadWin(win_);
    ASSERT_NE(setup_, nullptr) << kit::DiagnosticText();
    SPAD_Win1LoadInit();
    EXPECT_EQ(CWIN_GetScratchPadWin(win_), setup_);   // one setup window
    void* list = PANEL_FindObject(setup_, "List");
    ASSERT_EQ(LBOX_GetNRows(list), 2);

    CLIP_PutText("   ");
    BUT_Press(Button("New"));
    EXPECT_EQ(LBOX_GetNRows(list), 2);   // blanks make no entry
    CLIP_PutText("hello");
    BUT_Press(Button("New"));
    ASSERT_EQ(LBOX_GetNRows(list), 3);
    EXPECT_EQ(std::string(LBOX_GetText(list, 3, 1)), "FieldName 1");

    // Renaming to a name in use is refused.
    WIN_Select(setup_);
    LBOX_SetCurCell(list, 3, 1);
    kit::RunCommand("type Win1.List \"A\"");
    kit::RunCommand("enter Win1.List");
    EXPECT_EQ(std::string(TED_GetText(STBAR_GetMsg1TEd())), "Duplicate Data Name");
    EXPECT_EQ(std::string(LBOX_GetText(list, 3, 1)), "FieldName 1");

    // Take and remove the first entry: its text on the clipboard, the next one current.
    kit::RunCommand("click Win1.List 1 1");
    BUT_Press(Button("TakeRemove"));
    EXPECT_EQ(std::string(CLIP_GetText()), "1");
    ASSERT_EQ(LBOX_GetNRows(list), 2);
    EXPECT_EQ(std::string(LBOX_GetText(list, 1, 1)), "B");
    std::string now;
    os::ReadWholeFile("SPAD.INI", now);
    EXPECT_EQ(now, before);   // nothing written yet

    BUT_Press(Button("SaveClose"));
    EXPECT_EQ(CWIN_GetScratchPadWin(win_), nullptr);
    os::ReadWholeFile("SPAD.INI", now);
    // The recent name "A" has gone together with its entry, so [LIST] is empty, and the new entry
    // follows B under the name it was given.
    EXPECT_EQ(now, "[LIST]\n[ENTRIES]\nB=\xb1" "A\xb1" "1\xb1\xb1" "B\xb1" "2\xb1\nFieldName 1=hello\n");
}

}  // namespace

namespace {

class OptionsWindow : public DocFixture {};

// Fills the list with ten data applications and eight user ones, so the user applications begin at
// row 11. It then edits them by script and checks that OK keeps all eight, those not on screen
// included.
TEST_F(OptionsWindow, UserApplicationsBeyondTheShownRowsSurviveOkAfterTheShownOnes) {
    DynArray* data = CWIN_OptionsSetDatAppArray();
    for (int i = 0; i < 10; ++i) {
        std::string text = i == 9 ? "no braces here" : "{/bin/data" + std::to_string(i) + "}Data " + std::to_string(i);
        ARR_Set(data, ARR_Append(data, 4), strdup(text.c_str()));   // the options free them
    }
    CWIN_OptionsDisposeAppArray();
    CWIN_OptionsSetAppArray();
    for (int i = 0; i < 8; ++i) CWIN_OptionsAddApplication(("{/bin/u" + std::to_string(i) + "}User " + std::to_string(i)).c_str());
    // The script has to be set before OPTIONS_LoadShow, as the window is worked and closed with OK
    // during that call; the journal is read straight after it.
    kit::SetScript(
        "draw Win1.ApplicationList\n"
        "click Win1.ApplicationList 11 1\ntype Win1.Name \"Data 3\"\npress Win1.Change\n"   // a data application's name
        "click Win1.ApplicationList 11 1\npress Win1.Down\n"                                // User 0 below User 1
        "key Win1.ApplicationList 21\nkey Win1.ApplicationList 21\n"                       // never onto a data row
        "dump Win1\n"
        "pick Win1.CBoxProt 2\npress Win1.OK\n");
    kit::ClearJournal();
    OPTIONS_LoadShow(nullptr);
    std::string journal;
    for (const std::string& line : kit::Journal()) journal += line + "\n";
    // The tenth data application has no braces to part the program from the name, so its row shows
    // an error text with the whole entry beside it.
    EXPECT_NE(journal.find("row 10: \"10\" | \"INCORRECT ENTRY!!!\" | \"no braces here\""), std::string::npos) << journal;
    EXPECT_NE(journal.find("alert info \"Duplicate Application Name\""), std::string::npos) << journal;
    // Down has put User 0 in row 12 and User 1 in row 11. The first key goes up to row 11, and the
    // second does not go on to data row 10, so the name field shows User 1.
    EXPECT_NE(journal.find("Win1.Panel5.Name TextEdit \"User 1\""), std::string::npos) << journal;
    std::vector<std::string> apps;
    for (int i = 0; i < CWIN_OptionsTotalUserApplications(); ++i) apps.push_back(CWIN_OptionsGetNthApplication(i));
    EXPECT_EQ(apps, (std::vector<std::string>{"{/bin/u1}User 1", "{/bin/u0}User 0", "{/bin/u2}User 2", "{/bin/u3}User 3",
                                              "{/bin/u4}User 4", "{/bin/u5}User 5", "{/bin/u6}User 6", "{/bin/u7}User 7"}));
    EXPECT_EQ(std::string(CWIN_OptionsGetReadOnlyColor()), "Gold");
    EXPECT_EQ(std::string(CWIN_OptionsGetLBoxStyle()), "Default");
}

}  // namespace

namespace {

class Notebook : public DocFixture {};

std::string g_pasted;
// Notes the name of each field that receives event 10055, then passes every event on to the
// default handler so the field behaves as usual.
int S_NotePaste(void* edit, int event) {
    if (event == 10055) g_pasted += RES_GetName(edit);
    return TED_DefNfy(edit, event);
}

TEST_F(Notebook, TabsAtTheBottomMoveItUpAndAPasteReachesOnlyTheCurrentPage) {
    LoadLibrary(R"(module NBT
window Nb : Window {
    width = 400
    height = 300
    Notebook Book {
        x = 0 y = 50 width = 300 height = 200
        NotebookPage P1 { Panel Page1 { CTEd A { } } }
        NotebookPage P2 { Panel Page2 { CTEd B { } } }
    }
}
)", "NBT.DAT");
    CWIN_OptionsSetNBookTabOrient(3);
    void* win = WIN_Load("NBT", "Nb");
    ASSERT_NE(win, nullptr);
    void* book = PANEL_FindObject(win, "Book");
    RES_SetNfy(book, HLNBK_DocDefNfy);
    WIN_Init(win);
    VOBJ_Rect r{};
    VOBJ_GetRect(book, &r);
    EXPECT_EQ(r.top, 35);   // 15 up outside a table window
    g_pasted.clear();
    for (const char* f : {"A", "B"}) RES_SetNfy(PANEL_FindObject(win, f), S_NotePaste);
    // The text has an item for each of the two fields, so B stays out of g_pasted because its page
    // is not the current one, not for want of data.
    std::string clip = "\vA\v1\v\vB\v2\v";
    RES_NotifyData(book, 10055, clip.data());
    EXPECT_EQ(g_pasted, "A");   // the fields of the current page only
    RES_Destroy(win);
}

}  // namespace
