// Per-family state: each widget family keeps its own record, derived from FamilyState, hung on
// the object's KitObject (one record per family type, so a class derived from another family's
// class, such as a spin field from the text edit, holds both). A kit call reaches it through
// State<T>(object, class, call), which checks that the object is of the class the call expects
// and fails through the error frames with "<call>: object is not a <class>" instead of reading
// another family's state.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct CLASS_Rec;
struct KitObject;

struct FamilyState {
    virtual ~FamilyState() = default;
};

namespace kitcore {

// Raises ERR_CODE_CLASS with "<call>: object is not a <class>" unless object is a live object of
// cls (or of a subclass); answers its record.
KitObject* CheckClass(const void* object, CLASS_Rec* cls, const char* call);

// The family record of type T of the object (made on first use); raises as CheckClass does.
template <typename T> T& State(const void* object, CLASS_Rec* cls, const char* call);

// The record of type T the object already holds, else null (no class check, nothing made).
template <typename T> T* Existing(KitObject* k);

// The record when the object is of cls, else null (no error): for code that accepts any object.
template <typename T> T* StateIf(const void* object, CLASS_Rec* cls);

// Internals of State.
[[noreturn]] void RaiseWrongClass(const char* call, CLASS_Rec* cls);
std::vector<std::unique_ptr<FamilyState>>& FamilySlots(KitObject* k);
bool IsA(const void* object, CLASS_Rec* cls);

template <typename T> T* Existing(KitObject* k) {
    if (!k) return nullptr;
    for (auto& record : FamilySlots(k))
        if (T* state = dynamic_cast<T*>(record.get())) return state;
    return nullptr;
}

template <typename T> T& State(const void* object, CLASS_Rec* cls, const char* call) {
    KitObject* k = CheckClass(object, cls, call);
    if (T* state = Existing<T>(k)) return *state;
    auto& records = FamilySlots(k);
    records.push_back(std::make_unique<T>());
    return static_cast<T&>(*records.back());
}

template <typename T> T* StateIf(const void* object, CLASS_Rec* cls) {
    if (!object || !IsA(object, cls)) return nullptr;
    return &State<T>(object, cls, "state");
}

}  // namespace kitcore
