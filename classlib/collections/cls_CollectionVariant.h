// cls_CollectionVariant: an ordered list of values of any type, in practice texts: the value list of
// every named entry (cls_CollectionValue). add and INSERT keep a value's trimmed text, lookups
// compare texts without regard to case, and a new list refuses duplicates (RULE 1). Behaviour:
// TypedCollection.h with the variant rules of ValueTraits.h.
#pragma once

#include "classlib/collections/TypedCollection.h"
#include "classlib/collections/ValueTraits.h"

namespace zrv::stavik {

class cls_CollectionVariant final : public collections::TypedCollection<cls_CollectionVariant, collections::VariantTraits> {
  ZRV_OBJECT(cls_CollectionVariant)
 public:
  cls_CollectionVariant() = default;
};

}  // namespace zrv::stavik
