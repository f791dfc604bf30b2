// The pointer tool and what the pointer classes share: values behind 32-bit addresses.
//
// The framework's pointer members keep their addresses in Long slots. Here an address is a handle
// of the process's handle table (platform/HandleTable.h), never a machine address, so scripts can
// reach only what the host or this library registered: memory blocks (records a platform function
// filled, texts), and variables their owners made addressable (TrackedVariant, or a variable the
// script host registered with an owner). An unknown or stale handle, or one whose variable is
// gone, reads 0 or an empty text and takes no writes.
//
// cls_PointerTool (the shared "POINTER" service) reads a Long or a zero-terminated UTF-16 text
// behind a handle; cls_PointerLong and cls_PointerDouble (their own files) keep one handle each.
#pragma once

#include <memory>
#include <string>

#include "platform/Declare.h"
#include "platform/HandleTable.h"

namespace zrv::stavik {

class cls_PointerTool : public Object {
  ZRV_OBJECT(cls_PointerTool)
 public:
  // The 32-bit value behind pPointer; 0 for 0 or a handle that reaches nothing.
  int32_t DEREFLONG(int32_t pPointer);
  // The zero-terminated UTF-16 text behind pPointer as 1252 text (characters 1252 lacks become
  // "?"); empty for 0, a handle that reaches nothing, or an empty text.
  std::string DEREFSTRING(int32_t pPointer);
};

namespace mdl_Global {
Ref<cls_PointerTool> hPointer();
}  // namespace mdl_Global

// What cls_PointerLong and cls_PointerDouble share.
namespace pointer {

// REFER: the handle of the caller's variable when its owner registered it; otherwise the variable
// is copied into a new private cell (held in rCell, reached through the returned handle), since
// the address of an unregistered variable could outlive it. The value is converted to the
// pointer's value type (Long or Double).
Handle refer(Variant& pVar, VarType pType, std::shared_ptr<Variant>& rCell);
// The value behind a handle: a registered variable converted to the type, else the raw bytes of
// a memory block; 0 when the handle reaches neither.
int32_t readLong(Handle pHandle);
double readDouble(Handle pHandle);
// Writes the value behind a handle; nothing when the handle reaches nothing writable.
void write(Handle pHandle, const Variant& pValue);

}  // namespace pointer
}  // namespace zrv::stavik
