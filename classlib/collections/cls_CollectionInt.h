// cls_CollectionInt: an ordered list of 32-bit integers (positions 1 to count, rule word, import,
// export, sorting, random order), a data class. The number lists of the text renderers and of
// table cells live here, and so does the pool of positions behind random orderings. New lists keep
// duplicates (RULE 2). Behaviour: TypedCollection.h with the integer rules of ValueTraits.h.
#pragma once

#include "classlib/collections/TypedCollection.h"
#include "classlib/collections/ValueTraits.h"

namespace zrv::stavik {

class cls_CollectionInt final : public collections::TypedCollection<cls_CollectionInt, collections::IntTraits> {
  ZRV_OBJECT(cls_CollectionInt)
 public:
  cls_CollectionInt() = default;
};

}  // namespace zrv::stavik
