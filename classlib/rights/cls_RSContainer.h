// One container of a right system's container tree: accounts and groups name the container they
// lie in by its ID, and each container names its parent by ID (empty for a root). Stored and packed
// forms in docs/FORMATS.md ("Rights records").
#pragma once

#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_RSContainers;

class cls_RSContainer : public DataRecord<cls_RSContainer> {
  ZRV_OBJECT(cls_RSContainer)

 private:
  WeakLink<cls_RSContainers> parent_;

 public:
  // The collection holding the container; set whenever it hands the container out or takes it
  // in. It does not keep the collection alive.
  Ref<cls_RSContainers> hParent() const { return parent_.get(); }
  void sethParent(const Ref<cls_RSContainers>& pValue) { parent_ = pValue; }

  std::string DESCRIPTION;
  std::string SYMBOL;
  std::string PARENT;
  std::string NAME;

  std::string ID() { return keyText(); }
  void letID(const std::string& pValue) { letKey(Variant(pValue)); }

  // The names from the root down to this container, each followed by "\". Raises 4000 when a
  // PARENT names no container of the collection or the PARENT links run in a circle.
  std::string PATH();
  // The properties window; marks the right system changed only when the user confirmed.
  bool EDIT();

  using C = cls_RSContainer;
  static constexpr auto kFields = std::make_tuple(&C::DESCRIPTION, &C::SYMBOL, &C::PARENT, &C::NAME);
};

}  // namespace zrv::stavik
