// What the parts of an installer project share beyond the record template: records that several
// versions of the format wrote, and parts an owner makes for itself and points back at.
#pragma once

#include <string>

#include "classlib/data/ReadStop.h"
#include "classlib/data/int_Data.h"
#include "platform/Text.h"

namespace zrv::stavik::aip_parts {

// Reads a record's version text and answers it upper-cased when it lies between pOldest and
// pNewest by text comparison, as the formats have always compared their versions; otherwise marks
// the stop (nothing more of the record is read) and answers an empty text.
inline std::string versionBetween(tmp_FileIO& pFile, const char* pOldest, const char* pNewest) {
  std::string version = upper(pFile.READFNC().toString());
  if (version >= pOldest && version <= pNewest) return version;
  readstop::mark();
  return std::string();
}

// A part that its owner makes on first use. The owner's own part points back at the owner; once a
// client replaced or cleared it, a part made anew has no PARENT.
template <class Part>
struct OwnPart {
  Ref<Part> ref;
  bool own = true;

  template <class Owner>
  Ref<Part>& get(Owner& owner) {
    if (!ref) {
      ref = make<Part>();
      if (own) ref->setPARENT(owner.template selfAs<Owner>());
      own = false;
    }
    return ref;
  }
  void set(const Ref<Part>& pValue) {
    ref = pValue;
    own = false;
  }
};

// A value the package did not reach keeps this mark: parts whose package is missing stay as they are.
inline Variant notUnpacked() { return Variant::missing(); }
inline void unpackPart(const Ref<tmp_Data>& pPart, const Variant& pPackage) {
  if (pPackage.isMissing()) return;
  std::string text = pPackage.toString();
  pPart->DATA()->letPACKAGE(text);
}

}  // namespace zrv::stavik::aip_parts
