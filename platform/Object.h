// Reference-counted objects.
//
// Every public class of the framework derives from Object. Objects are shared: the last reference
// frees them, an empty reference is "Nothing", and two references are the same object when they
// point to the same Object ("Is"). Every object answers its class's declared name and member
// table, through which callers reach members by name at run time (see Dispatch.h).
//
// Create objects with zrv::make<T>(...) so they are always owned by a reference; links that must
// not keep their target alive (a child's link to its parent) are WeakLink, which reads as Nothing
// once the target is gone instead of dangling.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/Variant.h"

namespace zrv {

class ClassInfo;

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  // The class's member table; declared by ZRV_OBJECT in every concrete class.
  virtual const ClassInfo& classInfo() const = 0;
  // The class name as declared ("cls_Collection"), as TypeName gives it.
  const std::string& typeName() const;

  // A reference to this object (the object must be owned by a reference already).
  ObjectRef self() { return shared_from_this(); }
  template <class T>
  Ref<T> selfAs() {
    return std::dynamic_pointer_cast<T>(shared_from_this());
  }
};

template <class T, class... A>
Ref<T> make(A&&... args) {
  return std::make_shared<T>(std::forward<A>(args)...);
}

// "Is": identity of two references (Nothing Is Nothing).
inline bool same(const ObjectRef& a, const ObjectRef& b) noexcept { return a.get() == b.get(); }

// A reference that does not keep its target alive and reads as Nothing once it is gone.
template <class T>
class WeakLink {
 public:
  WeakLink() = default;
  WeakLink(const Ref<T>& target) : p_(target) {}  // NOLINT: converts like a reference
  WeakLink& operator=(const Ref<T>& target) {
    p_ = target;
    return *this;
  }
  Ref<T> get() const { return p_.lock(); }
  bool isNothing() const { return p_.expired(); }
  void reset() { p_.reset(); }

 private:
  std::weak_ptr<T> p_;
};

}  // namespace zrv
