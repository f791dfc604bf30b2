// The per-thread set of shared service objects behind sys_Global and the mdl_Global accessors.
//
// Every thread that uses the library gets its own set: the first request of a service on a
// thread creates it, every later request on that thread returns the same object, and the set is
// released with the thread's objects (platform/ThreadExit.h), before the tables they use, in
// reverse order of creation. Services register their constructors
// here by the getter name of sys_Global ("ESTRING", "EMATH" ...), so the global object compiles
// before the classes of later subsystems exist. A service that is not built yet either answers a
// registered stand-in or raises a clear "not available" error, never Nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/Object.h"

namespace zrv::stavik {

class Services {
 public:
  using Factory = std::function<ObjectRef()>;

  // Registers the constructor of a service; a stand-in yields to the real service whatever the
  // order of registration.
  static void add(std::string_view name, Factory factory, bool standIn = false);
  // The calling thread's instance (created on first use). Raises 4000 "GLOBAL.<NAME>" when no
  // constructor is registered; creation failures reach the caller.
  static ObjectRef get(std::string_view name);
  template <class T>
  static Ref<T> get(std::string_view name) {
    auto o = std::dynamic_pointer_cast<T>(get(name));
    if (!o) raise(err::Framework, "GLOBAL." + std::string(name), "The service has an unexpected type.");
    return o;
  }
  // Whether a constructor (real or stand-in) is registered, and whether the real one is.
  static bool available(std::string_view name);
  static bool isStandIn(std::string_view name);
  // The names of every registered service, in no particular order.
  static std::vector<std::string> names();
};

}  // namespace zrv::stavik

// Registers a service class under a getter name, in the class's source file.
#define ZRV_SERVICE(Name, Cls)                                                                          \
  [[maybe_unused]] static const bool zrv_service_##Cls = (::zrv::stavik::Services::add(                \
                                                              Name, [] { return ::zrv::ObjectRef(::zrv::make<Cls>()); }), \
                                                          true)
#define ZRV_SERVICE_STANDIN(Name, Cls)                                                                  \
  [[maybe_unused]] static const bool zrv_service_##Cls = (::zrv::stavik::Services::add(                \
                                                              Name, [] { return ::zrv::ObjectRef(::zrv::make<Cls>()); }, true), \
                                                          true)
