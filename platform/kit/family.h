// Per-family state: each widget family keeps its own record, derived from FamilyState, hung on
// the object's KitObject. A kit call reaches it through State<T>(object, class, call), which
// checks that the object is of the class the call expects and fails through the error frames
// with "<call>: object is not a <class>" instead of reading another family's state.
#pragma once

#include <memory>
#include <string>

struct CLASS_Rec;
struct KitObject;

struct FamilyState {
    virtual ~FamilyState() = default;
};

namespace kitcore {

// Raises ERR_CODE_CLASS with "<call>: object is not a <class>" unless object is a live object of
// cls (or of a subclass); answers its record.
KitObject* CheckClass(const void* object, CLASS_Rec* cls, const char* call);

// The family record of type T of the object (made on first use); raises as CheckClass does, and
// also when the object already holds another family's record.
template <typename T> T& State(const void* object, CLASS_Rec* cls, const char* call);

// The record when the object is of cls, else null (no error): for code that accepts any object.
template <typename T> T* StateIf(const void* object, CLASS_Rec* cls);

// Internals of State.
[[noreturn]] void RaiseWrongClass(const char* call, CLASS_Rec* cls);
std::unique_ptr<FamilyState>& FamilySlot(KitObject* k);
bool IsA(const void* object, CLASS_Rec* cls);

template <typename T> T& State(const void* object, CLASS_Rec* cls, const char* call) {
    std::unique_ptr<FamilyState>& slot = FamilySlot(CheckClass(object, cls, call));
    if (!slot) slot = std::make_unique<T>();
    T* state = dynamic_cast<T*>(slot.get());
    if (!state) RaiseWrongClass(call, cls);
    return *state;
}

template <typename T> T* StateIf(const void* object, CLASS_Rec* cls) {
    if (!object || !IsA(object, cls)) return nullptr;
    std::unique_ptr<FamilyState>& slot = FamilySlot(CheckClass(object, cls, "state"));
    if (!slot) slot = std::make_unique<T>();
    return dynamic_cast<T*>(slot.get());
}

}  // namespace kitcore
