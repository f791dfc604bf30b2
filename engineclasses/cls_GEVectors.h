// A keyed collection of vectors (KeyedCollection.h), stored as one record: "1.0", DATA.ID as it
// is, the count and each vector's own record; packed as DATA.ID and the array of the entries (the
// identifier comes back as a text).
#pragma once

#include <cstdint>

#include "engineclasses/KeyedCollection.h"
#include "engineclasses/cls_GEVector.h"

namespace zrv::lomast {

class cls_GEVectors : public KeyedCollection<cls_GEVectors, cls_GEVector> {
  ZRV_OBJECT(cls_GEVectors)
 public:
  // A new vector (pX, pY, 0) stored as ADD stores one; returns the stored copy.
  Ref<cls_GEVector> CREATE(const Variant& pID = Variant::missing(), double pX = 0, double pY = 0);
};

}  // namespace zrv::lomast
