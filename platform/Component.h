// Component libraries: self-registration and creation of classes from registered libraries.
//
// A component library is a shared library whose classes register themselves with the class
// registry when it is loaded, and which exports the four self-registration entry points of the
// component model (ZRV_COMPONENT_LIBRARY defines them):
//
//   DllRegisterServer    writes the library's classes under the classes root of the registry:
//                        "<ProgId>\CLSID" = "{clsid}", "CLSID\{clsid}" = class name with the
//                        subkeys "ProgID" and "InprocServer32" (the library's file);
//   DllUnregisterServer  removes those keys again;
//   DllGetClassObject    answers whether the library provides a class identifier;
//   DllCanUnloadNow      always "no": libraries stay loaded for the life of the process.
//
// Creating an object by a name that no loaded library answers looks the name up under the classes
// root, loads the registered library and asks the class registry again. Classes of libraries that
// are already loaded are found without any registration, so tests need no registration step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zrv::component {

// Result codes of the entry points, with the component model's numbers.
inline constexpr int32_t kOk = 0;
inline constexpr int32_t kFalse = 1;
inline constexpr int32_t kClassNotAvailable = static_cast<int32_t>(0x80040111u);
inline constexpr int32_t kRegistryError = static_cast<int32_t>(0x80040153u);  // SELFREG_E_CLASS

// Registers or unregisters every class of one library (by its library name) under the classes
// root, with hostFile as the library's file. Returns kOk or kRegistryError.
int32_t registerLibrary(std::string_view library, std::string_view hostFile);
int32_t unregisterLibrary(std::string_view library);

// Names the type library a component library describes itself with ("{libid}", "1.0"): its
// registration then also writes "TypeLib\{libid}\<version>" (the library's name, with "0\win32"
// its file) and each class's "CLSID\{clsid}\TypeLib"; unregistering removes the type library's key.
void declareTypeLibrary(std::string_view library, std::string_view libid, std::string_view version);

// The host file registered for a programmatic identifier or a class identifier in braces, or ""
// when the registry has none.
std::string registeredFile(std::string_view progIdOrClsid);

// Loads the library registered for a name, so its classes register themselves; true when a
// library was loaded. Installed as the class registry's loader.
bool loadRegistered(std::string_view progIdOrClsid);

}  // namespace zrv::component

// Defines the self-registration entry points of the library that contains it.
#define ZRV_COMPONENT_LIBRARY(LibraryName)                                                               \
  extern "C" __attribute__((visibility("default"))) int32_t DllRegisterServer() {                        \
    return ::zrv::component::registerLibrary(LibraryName,                                                \
                                             ::zrv::component::detail::fileOf(                           \
                                                 reinterpret_cast<const void*>(&DllRegisterServer)));    \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) int32_t DllUnregisterServer() {                      \
    return ::zrv::component::unregisterLibrary(LibraryName);                                             \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) int32_t DllGetClassObject(const char* clsid,         \
                                                                              const void** classInfo) {  \
    return ::zrv::component::detail::classObject(LibraryName, clsid, classInfo);                         \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) int32_t DllCanUnloadNow() { return ::zrv::component::kFalse; }

namespace zrv::component::detail {
std::string fileOf(const void* addressInLibrary);
int32_t classObject(std::string_view library, const char* clsid, const void** classInfo);
}  // namespace zrv::component::detail
