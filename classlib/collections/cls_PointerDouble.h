// A pointer to a Double value: keeps one address (a handle, see cls_PointerTool.h) and reads and
// writes the value behind it. CONTENT is the default member, so a script writes p = 5 and reads
// x = p. The object does not keep the variable it points at alive: once the variable is gone,
// CONTENT reads 0 and takes no writes.
#pragma once

#include <memory>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_PointerDouble : public Object {
  ZRV_OBJECT(cls_PointerDouble)
 public:
  // The address becomes that of the caller's variable (see pointer::refer for variables their
  // owner did not make addressable).
  void REFER(Variant& pVar);
  // The 8-byte value behind the address; 0 when the address is 0 or reaches nothing.
  double CONTENT() const;
  // Writes the value; nothing when the address is 0 or reaches nothing writable.
  void letCONTENT(double pValue);
  int32_t ADDRESS() const { return vAddress; }
  void letADDRESS(int32_t pValue);
  // Takes the other pointer's address: both then reach the same value.
  void COPY(const Ref<cls_PointerDouble>& pOther);

 private:
  int32_t vAddress = 0;
  // The private copy REFER made of an unregistered variable; shared with pointers that COPY this
  // one, so that the value lives as long as a pointer that took it with REFER or COPY.
  std::shared_ptr<Variant> cell_;
};

}  // namespace zrv::stavik
