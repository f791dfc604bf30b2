// cls_CollectionObjects: a plain ordered list of object references for applications. add refuses
// the very same object twice (identity, not equal contents); ITEM set and MERGE place objects
// without that test. No persistence: the list is not a data class.
//
// The identity test goes through a count of the positions each object stands at, so that adding
// does not scan the list.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CollectionObjects final : public Object {
  ZRV_OBJECT(cls_CollectionObjects)
 public:
  cls_CollectionObjects() = default;
  ~cls_CollectionObjects() override;
  // Whether this very object stands at one of the positions.
  bool EXISTS(const ObjectRef& pObj) const;
  // Appends pObj unless it is already held; answers pObj either way.
  ObjectRef add(const ObjectRef& pObj);
  int32_t count() const noexcept { return static_cast<int32_t>(objects_.size()); }
  // The object at position pI; 9 (subscript out of range) outside 1 to count.
  ObjectRef ITEM(int32_t pI) const;
  void setITEM(int32_t pI, const ObjectRef& pValue);
  // Removes position pI, the later objects move up; nothing outside 1 to count.
  void REMOVE(int32_t pI);
  // Appends every object of pOther in order, without the identity test.
  void MERGE(const Ref<cls_CollectionObjects>& pOther);

  const std::vector<ObjectRef>& objects() const noexcept { return objects_; }

 private:
  void counted(const ObjectRef& o) { ++held_[o.get()]; }
  void uncounted(const ObjectRef& o);

  std::vector<ObjectRef> objects_;  // vObjects, position p at p - 1
  std::unordered_map<const Object*, int32_t> held_;  // object -> number of its positions
};

}  // namespace zrv::stavik
