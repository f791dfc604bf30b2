/*
 * Keeps the tabs of an MDI control in step with their document windows. Create takes a slot from
 * FREECHILD, reads caption, handle, icon and names off the form and ties the entry to the form's
 * events. From then on the entry stamps its own activation time, asks the owner for a REDRAW by
 * name, and frees itself on Unload by setting INACTIVE, the flag that every walk over the list
 * tests. Lookups go through FIND, which answers a slot number, not a position.
 */
#include "controls/text/cls_MDITabsChildren.h"

#include <cmath>
#include <exception>
#include <string>

#include "classlib/resources/cls_Graphics.h"
#include "controls/Library.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

ZRV_CLASS(cls_MDITabsChild, kLibrary, ClassKind::Creatable, "") {
  using C = cls_MDITabsChild;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.field("INACTIVE", &C::INACTIVE);
  c.field("ICONPIC", &C::ICONPIC);
  c.field("ICON", &C::ICON);
  c.field("CAPTION", &C::CAPTION);
  c.field("hwnd", &C::hwnd);
  c.field("NAME", &C::NAME);
  c.field("TYPENAME", &C::TYPENAME);
  c.field("LASTACTIVATED", &C::LASTACTIVATED);
  c.propSet("WINDOW", &C::WINDOW, &C::setWINDOW);
}

ZRV_CLASS(cls_MDITabsChildren, kLibrary, ClassKind::Creatable, "") {
  using C = cls_MDITabsChildren;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.get("COUNT", &C::COUNT);
  c.method("CHILDINDEX", &C::CHILDINDEX, {"pIndex"});
  c.method("EXISTS", &C::EXISTS, {"pHWNDOrNameOrObject"});
  c.method("CHILD", &C::CHILD, {"pHWNDOrNameOrObject"});
  c.method("FIND", &C::FIND, {"pHWNDOrNameOrObject"});
  c.method("Create", &C::Create, {"pChild"});
  c.method("FREECHILD", &C::FREECHILD);
  c.method("MOSTRECENT", &C::MOSTRECENT);
}

// ---- one entry ------------------------------------------------------------------------------------

cls_MDITabsChild::~cls_MDITabsChild() { events_.clear(); }

void cls_MDITabsChild::stamp() {
  // Whole seconds: windows activated within one second tie. A serial date holds a second only
  // to a few microseconds, so a time just under a whole second counts as that second.
  const double seconds = std::floor(clock::now().serial * 86400.0 + 1e-3);
  // The whole seconds go back to a serial date: 43200.4 seconds into a day becomes 43200 / 86400 =
  // 0.5.
  LASTACTIVATED = Date{seconds / 86400.0};
}

// An entry whose owner is unset or already gone does nothing, as the owner is held weakly.
void cls_MDITabsChild::redrawParent() {
  if (ObjectRef p = PARENT()) guardedStep([&] { dispatch::invoke(p, "REDRAW"); });
}

// The type is checked first, so a refused object leaves the former window and its handlers in
// place. The old connections are dropped before new ones are made; otherwise the former form would
// go on stamping this entry.
void cls_MDITabsChild::setWINDOW(const ObjectRef& pValue) {
  if (pValue && dynamic_cast<forms::Form*>(pValue.get()) == nullptr)
    raise(err::TypeMismatch, "cls_MDITabsChild.WINDOW", "A tab belongs to a form");
  events_.clear();
  window_ = pValue;
  if (!pValue) return;
  // The handlers reach the entry weakly: the form keeps its handlers, the entry keeps the form.
  std::weak_ptr<cls_MDITabsChild> me = selfAs<cls_MDITabsChild>();
  events_.emplace_back(dispatch::connect(pValue, "Activate", [me](std::span<Variant>) {
    if (auto e = me.lock()) {
      e->stamp();
      e->redrawParent();
    }
  }));
  events_.emplace_back(dispatch::connect(pValue, "Load", [me](std::span<Variant>) {
    if (auto e = me.lock()) e->stamp();
  }));
  events_.emplace_back(dispatch::connect(pValue, "Unload", [me](std::span<Variant>) {
    auto e = me.lock();
    if (!e) return;
    e->INACTIVE = true;
    // This drops the entry's connections, the running Unload handler's included; the local e keeps
    // the entry alive for the lines below.
    e->setWINDOW(nullptr);
    // The owner redraws once the window is gone: while its Unload runs it is still in the
    // window tree and the form list, and would be taken for a new window.
    std::weak_ptr<Object> owner = e->parent_;
    // The posted task holds the owner weakly too, so a control destroyed before the queue gets
    // there is simply skipped.
    EventLoop::current().post([owner] {
      if (ObjectRef p = owner.lock()) guardedStep([&] { dispatch::invoke(p, "REDRAW"); });
    });
  }));
}

// ---- the list -------------------------------------------------------------------------------------

cls_MDITabsChildren::cls_MDITabsChildren() { slots_.resize(1); }

// Answers nullptr outside 1 to upperBound(). An empty slot gets its entry on first access, even
// from const callers, which is why slots_ is mutable. Such an entry starts with INACTIVE false and
// therefore counts as active.
Ref<cls_MDITabsChild> cls_MDITabsChildren::slot(int32_t pIndex) const {
  if (pIndex < 1 || pIndex > upperBound()) return nullptr;
  Ref<cls_MDITabsChild>& s = slots_[static_cast<size_t>(pIndex)];
  if (!s) s = make<cls_MDITabsChild>();
  return s;
}

int32_t cls_MDITabsChildren::COUNT() const {
  int32_t n = 0;
  for (int32_t i = 1; i <= upperBound(); ++i)
    if (!slot(i)->INACTIVE) ++n;
  return n;
}

// The index counts active entries only: with slot 1 free, CHILDINDEX(1) answers the entry of slot
// 2. An index below 1 or past the last active entry gives nullptr.
Ref<cls_MDITabsChild> cls_MDITabsChildren::CHILDINDEX(int32_t pIndex) const {
  int32_t position = 0;
  for (int32_t i = 1; i <= upperBound(); ++i) {
    Ref<cls_MDITabsChild> e = slot(i);
    if (e->INACTIVE) continue;
    if (++position == pIndex) return e;
  }
  return nullptr;
}

// Answers the slot of the first match, or 0. With slot 1 free, FIND(1) matches position 1 and
// returns 2, so the result belongs in slot(), not in CHILDINDEX.
int32_t cls_MDITabsChildren::FIND(const Variant& pHWNDOrNameOrObject) const {
  const Variant& v = pHWNDOrNameOrObject;
  const bool byName = v.isString();
  const bool byObject = !byName && v.isObject();
  double number = 0;
  if (!byName && !byObject) {
    try {
      number = v.toDouble();
    } catch (const std::exception&) {
      // A value that is no name, object or number matches nothing instead of raising.
      return 0;
    }
  }
  const ObjectRef object = byObject ? v.toObject() : nullptr;
  const std::string name = byName ? v.toString() : std::string();
  int32_t position = 0;
  for (int32_t i = 1; i <= upperBound(); ++i) {
    Ref<cls_MDITabsChild> e = slot(i);
    if (e->INACTIVE) continue;
    ++position;
    if (byName) {
      if (e->NAME == name) return i;
    } else if (byObject) {
      // Without the test for an object, Nothing could match an entry that has no window.
      if (object && same(e->WINDOW(), object)) return i;
    } else if (e->hwnd == number || position == number) {
      return i;
    }
  }
  return 0;
}

Ref<cls_MDITabsChild> cls_MDITabsChildren::CHILD(const Variant& pHWNDOrNameOrObject) const {
  const int32_t i = FIND(pHWNDOrNameOrObject);
  return i == 0 ? nullptr : slot(i);
}

// Reserves the slot at once by clearing INACTIVE, so a second call cannot hand out the same one.
// The lowest free slot wins; the array grows only when none is free.
int32_t cls_MDITabsChildren::FREECHILD() {
  for (int32_t i = 1; i <= upperBound(); ++i) {
    Ref<cls_MDITabsChild> e = slot(i);
    if (e->INACTIVE) {
      e->INACTIVE = false;
      return i;
    }
  }
  slots_.emplace_back();
  return upperBound();
}

// Each step has its own guard, so a property the form lacks leaves its field as it was and the
// rest are still filled.
ObjectRef cls_MDITabsChildren::Create(const ObjectRef& pChild) {
  const Ref<cls_MDITabsChild> e = slot(FREECHILD());
  guardedStep([&] { e->CAPTION = dispatch::get(pChild, "Caption").toString(); });
  guardedStep([&] { e->hwnd = dispatch::get(pChild, "hWnd").toLong(); });
  // The icon is flattened onto the magenta box and copied out as a picture of its own.
  bool iconTaken = false;
  guardedStep([&] {
    const Variant icon = dispatch::get(pChild, "Icon");
    frm_ResourceControls::current()->pic_Icon2Pic().setPicture(icon.isObject() ? icon.toObject() : nullptr);
    iconTaken = true;
  });
  // The picture box is shared by all tabs. If this form's icon did not get in, the box may still
  // show another window's, so nothing is copied out.
  if (iconTaken)
    guardedStep([&] {
      const ObjectRef bitmap = mdl_GlobalExtern::hGraphics()->BITMAP();
      const ObjectRef image = dispatch::get(frm_ResourceControls::current()->pic_Icon2Pic().self(), "Image").toObject();
      const Variant packed = dispatch::invoke(bitmap, "PACK", image);
      e->ICONPIC = dispatch::invoke(bitmap, "UNPACK", packed).toObject();
    });
  guardedStep([&] { e->setWINDOW(pChild); });
  e->ICON.clear();
  guardedStep([&] { e->NAME = dispatch::get(pChild, "Name").toString(); });
  e->setPARENT(PARENT());
  guardedStep([&] {
    if (pChild) e->TYPENAME = pChild->typeName();
  });
  return nullptr;
}

// The strict comparison keeps the lowest slot among equal times. The first active entry is taken
// whatever its time, so only a list without active entries gives nullptr.
Ref<cls_MDITabsChild> cls_MDITabsChildren::MOSTRECENT() const {
  Ref<cls_MDITabsChild> chosen;
  double best = 0;
  for (int32_t i = 1; i <= upperBound(); ++i) {
    Ref<cls_MDITabsChild> e = slot(i);
    if (e->INACTIVE) continue;
    if (!chosen || e->LASTACTIVATED.serial > best) {
      chosen = e;
      best = e->LASTACTIVATED.serial;
    }
  }
  return chosen;
}

}  // namespace zrv::kavrin
