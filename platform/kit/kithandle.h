// Handles of the kit's objects: a name for an object that does not keep it. A destroyed object's
// memory is freed once no notification runs, and its address may then serve a new object, so
// RES_IsLive on a kept address can answer for the wrong object. A holder of an object it does not
// own keeps its handle instead: the handle gives the object while the object lives and null from
// its destroy on, even once the address or the handle's slot serves another object.
#pragma once

#include <cstdint>

typedef uint64_t RES_ObjHandle;   // 0 is no object

RES_ObjHandle RES_GetObjHandle(const void* object);   // 0 for null or a destroyed object
void* RES_FromObjHandle(RES_ObjHandle handle);        // the live object, else null
int RES_IsLiveHandle(RES_ObjHandle handle);

// A handle carried in a pointer-sized word (a notifier client's data, an entry of a list of
// addresses), and back.
static_assert(sizeof(void*) >= sizeof(RES_ObjHandle), "a handle fits a data word");
inline void* RES_HandleAsData(RES_ObjHandle handle) { return reinterpret_cast<void*>(static_cast<uintptr_t>(handle)); }
inline RES_ObjHandle RES_HandleFromData(const void* data) { return reinterpret_cast<uintptr_t>(data); }
