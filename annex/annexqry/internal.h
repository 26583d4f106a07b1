// What the two halves of the data-access library share: raising a failure with its catalogue
// text, and the protocol-module and transfer operations that the interface functions call.
#pragma once

#include <cstddef>
#include <string>

#include "annex/annexqry/annexqry.h"

namespace annexqry {

inline constexpr char kModule[] = "annexqry";
inline constexpr char kSubModule[] = "annexqrysub";

// The failure text of a code: the catalogue line of the record's module at that offset with the
// literal text as its argument, or the literal alone when no catalogue line serves.
std::string MessageText(const ElogRecord* rec, int code, const std::string& literal);

// Fails with that text through the record (jumps to the nearest catch point).
int Fail(ElogRecord* rec, int code, const std::string& literal, int line = __builtin_LINE());

// Writes a warning record with that text and goes on.
void Warn(ElogRecord* rec, int code, const std::string& literal, int line = __builtin_LINE());

// The protocol module.
int LoadProtocolModule(PxlModule* module, ElogRecord* err);
void UnloadProtocolModule(PxlModule* module);

// One exchange: the request with the data, then the reply; the reply's header replaces the
// context's wire fields and its data (if any) go to replyData.
int SendReceive(AnnexQryHandle handle, std::string_view data, std::string* replyData, ElogRecord* err);

// The file transfers of the path field.
int InsertAttachment(AnnexQryHandle handle, ElogRecord* err);
int GetAttachment(AnnexQryHandle handle, ElogRecord* err);

}  // namespace annexqry
