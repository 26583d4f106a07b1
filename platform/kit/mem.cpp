// Memory blocks (PTR_) and growable strings (VStr). Every block carries its size in a header so
// that it can be resized and so that texts from STR_Dup are freed by PTR_Dispose as well.
#include "platform/kit/internal.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The header keeps the payload aligned for any type.
struct alignas(std::max_align_t) S_BlockHeader {
    size_t size;
};

S_BlockHeader* S_Header(const void* block) {
    return const_cast<S_BlockHeader*>(static_cast<const S_BlockHeader*>(block) - 1);
}

// Whether a payload of that size fits behind the header without the total wrapping round.
bool S_Fits(size_t bytes) { return bytes <= SIZE_MAX - sizeof(S_BlockHeader); }

}  // namespace

void* PTR_New(size_t bytes) {
    if (!S_Fits(bytes)) ERR_Fail(ERR_CODE_MEMORY);
    auto* header = static_cast<S_BlockHeader*>(std::calloc(1, sizeof(S_BlockHeader) + bytes));
    if (!header) ERR_Fail(ERR_CODE_MEMORY);
    header->size = bytes;
    return header + 1;
}

void PTR_Dispose(void* block) {
    if (block) std::free(S_Header(block));
}

void* PTR_SetSize(void* block, size_t bytes) {
    if (!block) return PTR_New(bytes);
    if (!S_Fits(bytes)) ERR_Fail(ERR_CODE_MEMORY);
    S_BlockHeader* header = S_Header(block);
    size_t old = header->size;
    auto* grown = static_cast<S_BlockHeader*>(std::realloc(header, sizeof(S_BlockHeader) + bytes));
    if (!grown) ERR_Fail(ERR_CODE_MEMORY);
    grown->size = bytes;
    if (bytes > old) std::memset(reinterpret_cast<char*>(grown + 1) + old, 0, bytes - old);
    return grown + 1;
}

size_t PTR_GetSize(const void* block) { return block ? S_Header(block)->size : 0; }

// ---- VStr -------------------------------------------------------------------------------------

struct VStr {
    std::string text;
};

VStr* VSTR_New() { return new VStr(); }

VStr* VSTR_NewFromStr(const char* text) {
    VStr* s = new VStr();
    if (text) s->text = text;
    return s;
}

VStr* VSTR_NewCopy(const VStr* other) { return new VStr(other ? *other : VStr()); }

const char* VSTR_GetStr(const VStr* s) { return s ? s->text.c_str() : ""; }

int VSTR_GetLen(const VStr* s) { return s ? static_cast<int>(s->text.size()) : 0; }

void VSTR_SetStr(VStr* s, const char* text) {
    if (s) s->text = text ? text : "";
}

void VSTR_Cat(VStr* s, const char* text) {
    if (s && text) s->text += text;
}

void VSTR_Dispose(VStr* s) { delete s; }

DynArray* VSTR_ArrayCopy(const DynArray* strings) {
    if (!strings) return nullptr;
    DynArray* copy = ARR_NewSized(strings->count);
    for (int i = 0; i < strings->count; ++i) {
        int at = ARR_Append(copy, sizeof(void*));
        copy->items[at] = VSTR_NewCopy(static_cast<const VStr*>(strings->items[i]));
    }
    return copy;
}

void VSTR_ArrayDispose(DynArray* strings) {
    if (!strings) return;
    for (int i = 0; i < strings->count; ++i) VSTR_Dispose(static_cast<VStr*>(strings->items[i]));
    ARR_Dispose(strings);
}
