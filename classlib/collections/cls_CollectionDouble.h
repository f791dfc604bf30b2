// cls_CollectionDouble: an ordered list of doubles, a data class; equality is exact, texts follow
// the user's locale. Behaviour: TypedCollection.h with the double rules of ValueTraits.h.
#pragma once

#include "classlib/collections/TypedCollection.h"
#include "classlib/collections/ValueTraits.h"

namespace zrv::stavik {

class cls_CollectionDouble final : public collections::TypedCollection<cls_CollectionDouble, collections::DoubleTraits> {
  ZRV_OBJECT(cls_CollectionDouble)
 public:
  cls_CollectionDouble() = default;
};

}  // namespace zrv::stavik
