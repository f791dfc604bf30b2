/*
 * Keeps the object vector and the map of position counts in step. EXISTS and add ask the map
 * alone, so each member that changes the vector also goes through counted or uncounted; a change
 * to one side only would make EXISTS answer wrongly. Nothing is an ordinary key here: add holds it
 * at most once.
 */
#include "classlib/collections/cls_CollectionObjects.h"

#include "classlib/Library.h"
#include "platform/Error.h"
#include "platform/Release.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CollectionObjects, kLibrary, ClassKind::Creatable, "") {
  c.method("EXISTS", &cls_CollectionObjects::EXISTS, {"pObj"});
  c.method("add", &cls_CollectionObjects::add, {"pObj"});
  c.get("count", &cls_CollectionObjects::count);
  c.propSet("ITEM", &cls_CollectionObjects::ITEM, &cls_CollectionObjects::setITEM, {"pI"});
  c.method("REMOVE", &cls_CollectionObjects::REMOVE, {"pI"});
  c.method("MERGE", &cls_CollectionObjects::MERGE, {"pOther"});
  c.defaultMember("ITEM");
}

// The objects may be lists holding lists ..., nested as deep as code builds them.
cls_CollectionObjects::~cls_CollectionObjects() { releaseAllLater(objects_); }

bool cls_CollectionObjects::EXISTS(const ObjectRef& pObj) const { return held_.contains(pObj.get()); }

ObjectRef cls_CollectionObjects::add(const ObjectRef& pObj) {
  if (!EXISTS(pObj)) {
    objects_.push_back(pObj);
    counted(pObj);
  }
  return pObj;
}

ObjectRef cls_CollectionObjects::ITEM(int32_t pI) const {
  if (pI < 1 || pI > count()) raise(err::Subscript);
  return objects_[static_cast<size_t>(pI - 1)];
}

void cls_CollectionObjects::setITEM(int32_t pI, const ObjectRef& pValue) {
  if (pI < 1 || pI > count()) raise(err::Subscript);
  ObjectRef& slot = objects_[static_cast<size_t>(pI - 1)];
  // Counting the new object first keeps the map entry in place when pValue is the object already
  // at pI: 1, 2, then 1 again.
  counted(pValue);
  uncounted(slot);
  slot = pValue;
}

void cls_CollectionObjects::REMOVE(int32_t pI) {
  if (pI < 1 || pI > count()) return;
  // The count is taken down while the slot still exists; erase destroys the reference.
  uncounted(objects_[static_cast<size_t>(pI - 1)]);
  objects_.erase(objects_.begin() + (pI - 1));
}

void cls_CollectionObjects::MERGE(const Ref<cls_CollectionObjects>& pOther) {
  if (!pOther) raise(err::ObjectNotSet);
  const std::vector<ObjectRef> others = pOther->objects_;  // a list merged with itself doubles once
  objects_.insert(objects_.end(), others.begin(), others.end());
  for (const auto& o : others) counted(o);
}

void cls_CollectionObjects::uncounted(const ObjectRef& o) {
  const auto it = held_.find(o.get());
  // EXISTS tests for the key, not the number, so a count of 0 must not stay. After MERGE an object
  // may stand at two positions; removing one leaves 1 and it is still found.
  if (it != held_.end() && --it->second == 0) held_.erase(it);
}

}  // namespace zrv::stavik
