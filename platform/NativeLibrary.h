// Native libraries bound by their Windows name at the first call.
//
// The class library calls a few plain C functions of small native libraries (the coding, port and
// file-length libraries) the way programs of the original platform declare them: by library name
// and entry name, resolved when the function is first called, with a run-time error rather than a
// failed start when something is missing. Here that is dlopen/dlsym behind one naming rule:
//
//   - the name is framework text (1252) and compared without regard to case; ".dll" is dropped and
//     the host file is "lib<name>.so" ("WPUTIME.DLL" -> libWPUTIME.so, libwputime.so, ...);
//   - it is searched in the program's folder, then in the core root, then on the system library
//     path (dlopen of the bare file name: LD_LIBRARY_PATH, the loader cache, /usr/lib ...);
//   - a name that none of these has may be an older name of a library that ships under a new one
//     (native::aliasOf); the new name is then looked up by the same rule.
//
// A missing library raises 53 "File not found: <name>", a library that exists but fails to load 48,
// a missing entry point 453, each with the platform's English text. Libraries are never unloaded,
// so bound function pointers stay valid for the life of the process.
#pragma once

#include <atomic>
#include <bit>
#include <string>
#include <string_view>

namespace zrv {

namespace native {

// The installation's core folder (host form), searched after the program's folder. Until set it
// is $ZRV_CORE_ROOT, or nothing when that is unset; an empty folder removes it from the search.
void setCoreRoot(std::string hostFolder);
std::string coreRoot();

// The host file name a library name stands for: "lib<name>.so" in UTF-8, ".dll" dropped. Empty
// when the name cannot be a library name (empty, or with a folder part or a zero byte in it).
std::string hostFileName(std::string_view windowsName);

// The library that now provides an older library name, or "" when the name is no older name:
//   WPUTIME(.DLL) -> ZRV_Brindel   (Port_Delay)
//   WPUFILE(.DLL) -> ZRV_Glenwick  (File_Cut)
// The update program of the original system binds those names.
std::string_view aliasOf(std::string_view windowsName) noexcept;

}  // namespace native

// One loaded native library. Instances live until the process ends.
class NativeLibrary {
 public:
  // The library for a Windows name, loaded at the first request and cached by name (case
  // insensitive, with or without ".dll"). Raises 53 when no file is found, 48 when the file is
  // found but does not load. Thread-safe.
  static NativeLibrary& open(std::string_view windowsName);

  // The address of an exported entry point of this library (not of the libraries it uses); raises
  // 453 when it has none by that name. Entry names are case-sensitive, as the platform's are.
  void* entry(std::string_view entryName) const;
  // The same, null when missing.
  void* findEntry(std::string_view entryName) const noexcept;
  // The entry point as a typed function pointer, e.g. entryAs<int16_t(int16_t)>("Port_Delay").
  template <class Function>
  Function* entryAs(std::string_view entryName) const {
    return std::bit_cast<Function*>(entry(entryName));
  }

  // The name as first asked for, and the host file it was loaded from (a bare file name when the
  // system library path supplied it).
  const std::string& name() const noexcept { return name_; }
  const std::string& hostFile() const noexcept { return hostFile_; }

  NativeLibrary(const NativeLibrary&) = delete;
  NativeLibrary& operator=(const NativeLibrary&) = delete;

 private:
  friend class NativeLibraryCache;
  NativeLibrary(std::string name, std::string hostFile, void* handle, const void* linkMap);

  std::string name_;
  std::string hostFile_;
  void* handle_;
  const void* linkMap_;
};

// A function of a native library, bound at its first call:
//
//   static zrv::NativeFunction<int16_t(int16_t)> portDelay{"ZRV_Brindel", "Port_Delay"};
//   portDelay(50);   // loads and binds on the first call; raises 53/48/453 on failure
//
// The names must outlive the object (string literals). Binding is thread-safe; a failed binding is
// not remembered, so a later call tries again (the library may have been installed meanwhile).
template <class Signature>
class NativeFunction;

template <class R, class... Args>
class NativeFunction<R(Args...)> {
 public:
  using Pointer = R (*)(Args...);

  constexpr NativeFunction(const char* library, const char* entryName) noexcept
      : library_(library), entry_(entryName) {}
  NativeFunction(const NativeFunction&) = delete;
  NativeFunction& operator=(const NativeFunction&) = delete;

  R operator()(Args... args) const { return bind()(args...); }

  // The bound function pointer (binding it now when not yet bound).
  Pointer bind() const {
    Pointer p = fn_.load(std::memory_order_acquire);
    if (p == nullptr) {
      p = NativeLibrary::open(library_).template entryAs<R(Args...)>(entry_);
      fn_.store(p, std::memory_order_release);
    }
    return p;
  }

  const char* library() const noexcept { return library_; }
  const char* entryName() const noexcept { return entry_; }

 private:
  const char* library_;
  const char* entry_;
  mutable std::atomic<Pointer> fn_{nullptr};
};

}  // namespace zrv
