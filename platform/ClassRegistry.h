// The registry of classes: creation by programmatic or class identifier.
//
// Each class registers its table when its library is loaded (ZRV_CLASS does it), so creating an
// object by name finds every class of the libraries in the process without any registration
// step. A name that no loaded library answers goes to the loader, which the component
// registration installs to find and load a registered library; a class that clients may not
// create fails with error 429, as an unknown one does.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ClassInfo.h"
#include "platform/Guid.h"
#include "platform/Text.h"

namespace zrv {

class Object;

class ClassRegistry {
 public:
  static ClassRegistry& instance();

  void add(const ClassInfo& info);

  // By "library.class" (any case), or by a class identifier in braces.
  const ClassInfo* find(std::string_view progIdOrClsid) const;
  const ClassInfo* findByClsid(const Guid& clsid) const;
  // Classes of one library, in registration order.
  std::vector<const ClassInfo*> classesOf(std::string_view library) const;
  std::vector<const ClassInfo*> all() const;

  // CreateObject: a new instance of a creatable class, or this thread's instance of a global one.
  // Raises 429 for unknown and not creatable classes.
  std::shared_ptr<Object> create(std::string_view progIdOrClsid);
  // This thread's instance of a global class (created on first use).
  std::shared_ptr<Object> globalInstance(const ClassInfo& info);
  // The global class whose member has this name (members usable without naming the object).
  const ClassInfo* findGlobalMember(std::string_view member) const;

  // Called with a name no loaded class answers; returns true when it loaded something worth a
  // second lookup.
  using Loader = std::function<bool(std::string_view progIdOrClsid)>;
  void setLoader(Loader loader);

 private:
  ClassRegistry() = default;
  const ClassInfo* findLocked(std::string_view progIdOrClsid) const;

  mutable std::mutex mutex_;
  std::vector<const ClassInfo*> classes_;
  std::unordered_map<std::string, const ClassInfo*, NoCaseHash, NoCaseEqual> byProgId_;
  std::unordered_map<Guid, const ClassInfo*, GuidHash> byClsid_;
  Loader loader_;
};

}  // namespace zrv
