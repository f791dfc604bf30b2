// cls_CollectionBool: an ordered list of Booleans (the platform's 16-bit True -1 / False 0), a data
// class used by the report definitions. Ascending order puts True before False. Behaviour:
// TypedCollection.h with the Boolean rules of ValueTraits.h.
#pragma once

#include "classlib/collections/TypedCollection.h"
#include "classlib/collections/ValueTraits.h"

namespace zrv::stavik {

class cls_CollectionBool final : public collections::TypedCollection<cls_CollectionBool, collections::BoolTraits> {
  ZRV_OBJECT(cls_CollectionBool)
 public:
  cls_CollectionBool() = default;
};

}  // namespace zrv::stavik
