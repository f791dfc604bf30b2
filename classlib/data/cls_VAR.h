// The value tools (mdl_Global::hVar, one per thread): exchanging two variables and deep copies.
//
// COPY is how collections of variants and keys copy their values: plain values as they are, arrays
// element by element with the same bounds, and data objects as new objects of the same class made
// by the object factory from the companion's ACTIVEX and filled by the new object's DATA.COPY, so
// a copy never shares a data object with its source.
#pragma once

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_VAR : public Object {
  ZRV_OBJECT(cls_VAR)
 public:
  // Each variable takes the other's value through let(), so a typed variable converts what it
  // receives: swapping a text that is no number into a Long raises 13, and when only the second
  // assignment fails the first variable already holds its new value.
  void SWAP(Variant& pcVar1, Variant& pcVar2);
  // pcTo receives a deep copy of pFrom (see copy).
  void COPY(const Variant& pFrom, Variant& pcTo);

  // The deep copy: a value that is neither an object nor an array unchanged; Nothing as Nothing;
  // a data object as a new instance of the class its DATA.ACTIVEX names, filled by that instance's
  // DATA.COPY from the source (an object without DATA raises 438; a class the factory cannot make
  // raises 91); an array with the same bounds and element type, each element copied by the same
  // rules, an element whose copy fails left at its type's empty value.
  static Variant copy(const Variant& from);
};

namespace mdl_Global {
// The calling thread's value tools.
Ref<cls_VAR> hVar();
}  // namespace mdl_Global

}  // namespace zrv::stavik
