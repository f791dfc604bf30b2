// The tab list of the MDI tabs control: cls_MDITabsChild is the tab of one document window,
// cls_MDITabsChildren the list of them, which the control hands out as CHILDREN.
//
// The list keeps its entries in slots 1 and up of a growing array and never removes one: the
// entry of a window that goes is marked INACTIVE and handed out again by the next Create, so the
// tabs keep the order of their slots. Free entries are passed over by counting, positions,
// lookups and the most-recent choice. A lookup takes a form name (exact), the form itself, or a
// number, which is a window handle or a position among the active entries; the first match in
// slot order wins.
//
// An entry hears its window's Activate (the time is noted and the owner redraws), Load (the time
// is noted) and Unload (the entry goes free and the owner redraws). Times are whole seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Declare.h"
#include "platform/Events.h"

namespace zrv::kavrin {

class cls_MDITabsChild : public Object {
  ZRV_OBJECT(cls_MDITabsChild)
 public:
  ~cls_MDITabsChild() override;

  // The owning control (not owned: it owns the list).
  ObjectRef PARENT() const { return parent_.lock(); }
  void setPARENT(const ObjectRef& pValue) { parent_ = pValue; }
  bool INACTIVE = false;
  ObjectRef ICONPIC;
  std::string ICON;
  std::string CAPTION;
  int32_t hwnd = 0;
  std::string NAME;
  std::string TYPENAME;
  Date LASTACTIVATED{};
  ObjectRef WINDOW() const { return window_; }
  // A form, or Nothing (which stops its events); any other object raises 13.
  void setWINDOW(const ObjectRef& pValue);

 private:
  void stamp();
  void redrawParent();
  std::weak_ptr<Object> parent_;
  ObjectRef window_;
  std::vector<ScopedConnection> events_;
};

class cls_MDITabsChildren : public Object {
  ZRV_OBJECT(cls_MDITabsChildren)
 public:
  cls_MDITabsChildren();

  ObjectRef PARENT() const { return parent_.lock(); }
  void setPARENT(const ObjectRef& pValue) { parent_ = pValue; }
  int32_t COUNT() const;
  Ref<cls_MDITabsChild> CHILDINDEX(int32_t pIndex) const;
  bool EXISTS(const Variant& pHWNDOrNameOrObject) const { return FIND(pHWNDOrNameOrObject) != 0; }
  Ref<cls_MDITabsChild> CHILD(const Variant& pHWNDOrNameOrObject) const;
  int32_t FIND(const Variant& pHWNDOrNameOrObject) const;
  // Fills a free or new entry from the form; every step that fails is passed over. Answers
  // Nothing, as the list always has.
  ObjectRef Create(const ObjectRef& pChild);
  int32_t FREECHILD();
  Ref<cls_MDITabsChild> MOSTRECENT() const;

  // The storage slots, slot 0 empty (for tests).
  int32_t upperBound() const { return static_cast<int32_t>(slots_.size()) - 1; }
  Ref<cls_MDITabsChild> slot(int32_t pIndex) const;

 private:
  std::weak_ptr<Object> parent_;
  mutable std::vector<Ref<cls_MDITabsChild>> slots_;
};

}  // namespace zrv::kavrin
