// The package packer of the string services: values to one package text and back.
//
// The format and the readers live in classlib/data/mdl_package (docs/FORMATS.md, "Package
// text"); this class is their late-bound face, reached as cls_String.PACK.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_StringPack : public Object {
  ZRV_OBJECT(cls_StringPack)
 public:
  // The package of all elements of rData, lowest first, one item each.
  std::string PACK(ParamArray rData);
  // Reads prPackage (unchanged) into the variables that the elements of rData refer to.
  void UNPACK(std::string& prPackage, ParamArray rData);
  // Any value as a property-bag text, and back.
  std::string PACKANY(Variant& prAny);
  Variant UNPACKANY(std::string& prString);
};

}  // namespace zrv::stavik
