// Selection transactions of the document listing: fixed-width selection records laid out by the
// suspense map, filled field by field and copied out as one block for a find request.
#include <cstdlib>
#include <cstring>

#include "platform/rlx/internal.h"

using rlx::Arg, rlx::CheckFieldBytes, rlx::Fail, rlx::ForgetHandle, rlx::Guarded, rlx::HandleKind, rlx::LiveSession,
      rlx::SuspenseFieldLength, rlx::SuspenseRecordSize;

// The selection records of one transaction, each a blank-padded string as wide as the suspense
// map's record. Opening or reallocating sets how many there are, setting a field overwrites its
// slot in one of them, and copying joins them in index order.
struct SelectionTranRec {
    std::vector<std::string> records;
};

namespace rlx {

// Returns 0 for a field the map lacks and then leaves *offset as it was, so callers test the
// length before using the offset.
int SuspenseFieldLength(const std::string& field, int* offset) {
    Statement st(HostDb(), "SELECT offset, length FROM suspense_map WHERE field_name = ?");
    st.Bind(1, field);
    if (!st.Step()) return 0;
    if (offset) *offset = static_cast<int>(st.Int(0));
    return static_cast<int>(st.Int(1));
}

int SuspenseRecordSize() {
    // The record ends where its furthest field ends: a last field at offset 40 with length 8 gives
    // 48. COALESCE turns the NULL of an empty map into 0.
    Statement st(HostDb(), "SELECT COALESCE(MAX(offset + length), 0) FROM suspense_map");
    st.Step();
    return static_cast<int>(st.Int(0));
}

}  // namespace rlx

namespace {

constexpr int kMaxSelections = 99;

SelectionTranRec* S_Tran(SelectionTranRec* tran) { return Live(tran, HandleKind::SelectionTran, "selection transaction"); }

void S_Resize(SelectionTranRec* tran, int capacity) {
    if (capacity < 1 || capacity > kMaxSelections) Fail("a selection transaction holds 1 to 99 records");
    // Growing adds blank records and keeps the filled ones; shrinking drops records from the end,
    // with their values.
    tran->records.resize(static_cast<size_t>(capacity), std::string(static_cast<size_t>(SuspenseRecordSize()), ' '));
}

}  // namespace

int SustiOpenSelectionTran(QUORSESSION session, SUSTISELTRAN* tran, const char*, const char*, int capacity, ElogRecord* rec) {
    return Guarded("SustiOpenSelectionTran", rec, 1, [&] {
        LiveSession(session);
        if (!tran) Fail("SustiOpenSelectionTran: no place for the transaction");
        auto made = std::make_unique<SelectionTranRec>();
        S_Resize(made.get(), capacity);
        // Ownership passes to the caller's handle only after registration, so a refused capacity
        // or a failed registration still frees the record through the unique_ptr.
        RegisterHandle(made.get(), HandleKind::SelectionTran);
        *tran = made.release();
        return 0;
    });
}

int SustiReallocTran(QUORSESSION session, SUSTISELTRAN* tran, int capacity, ElogRecord* rec) {
    return Guarded("SustiReallocTran", rec, 1, [&] {
        LiveSession(session);
        if (!tran) Fail("SustiReallocTran: no transaction");
        // The transaction is resized in place, so the caller's handle stays the same.
        S_Resize(S_Tran(*tran), capacity);
        return 0;
    });
}

int SustiCloseSelectionTran(QUORSESSION, SUSTISELTRAN* tran) {
    return Guarded("SustiCloseSelectionTran", nullptr, 1, [&] {
        if (!tran) Fail("SustiCloseSelectionTran: no transaction");
        SelectionTranRec* t = S_Tran(*tran);
        // The handle is forgotten before the delete, so the registry never lists a freed
        // transaction.
        ForgetHandle(t);
        delete t;
        *tran = nullptr;
        return 0;
    });
}

int SustiSetSelectionField(SUSTISELTRAN tran, const char* field, const char* value, int index, ElogRecord* rec) {
    return Guarded("SustiSetSelectionField", rec, 1, [&] {
        SelectionTranRec* t = S_Tran(tran);
        if (index < 0 || index >= static_cast<int>(t->records.size()))
            Fail("selection record " + std::to_string(index) + " does not exist");
        int offset = 0;
        int length = SuspenseFieldLength(Arg(field), &offset);
        if (length == 0) Fail("field " + Arg(field) + " is not in the suspense map");
        std::string text = Arg(value);
        CheckFieldBytes(Arg(field), length, text);
        // Padding to the full length wipes the rest of an earlier value and keeps the record's
        // width: "AB" in a field of 4 is written as "AB" and two blanks. The byte check comes
        // first because resize would silently cut a longer text.
        text.resize(static_cast<size_t>(length), ' ');
        t->records[static_cast<size_t>(index)].replace(static_cast<size_t>(offset), static_cast<size_t>(length), text);
        return 0;
    });
}

int SustiClearTranBuffer(SUSTISELTRAN tran) {
    return Guarded("SustiClearTranBuffer", nullptr, 1, [&] {
        // Blanks the contents but keeps the number and width of the records.
        for (std::string& record : S_Tran(tran)->records) record.assign(record.size(), ' ');
        return 0;
    });
}

int SustiGetSelRecSize(SUSTISELTRAN tran) {
    return Guarded("SustiGetSelRecSize", nullptr, 0, [&] {
        // Called only to check the handle; the size itself comes from the map.
        S_Tran(tran);
        return SuspenseRecordSize();
    });
}

char* SustiCopySelTranToBuffer(SUSTISELTRAN tran) {
    return Guarded("SustiCopySelTranToBuffer", nullptr, static_cast<char*>(nullptr), [&] {
        std::string all;
        for (const std::string& record : S_Tran(tran)->records) all += record;
        char* block = static_cast<char*>(std::malloc(all.size() + 1));
        if (!block) throw std::bad_alloc();
        // The extra byte copies the terminating NUL: two records of 50 fill 101 bytes.
        std::memcpy(block, all.c_str(), all.size() + 1);
        return block;
    });
}
