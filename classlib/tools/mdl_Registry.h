// The registry module of the library: the hive numbers, the key-opening procedures every registry
// operation goes through, the copy of stored values into a caller's array, and the guard that keeps
// registry deletions away from the keys the system itself lives in.
//
// The registry service (cls_Registry and its READ, STORE, DEL, ENUMS workers) and the core's own
// settings code call these. Operations name their target by a hive and one key text; the helpers
// below split such a text into key path and value name, open keys for exactly one operation and
// read or write single values on an open key, so that list operations can open their key once.
// Everything answers through results (0 handles, empty optionals, False), never through errors:
// callers of the registry test results.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Registry.h"
#include "platform/Variant.h"

namespace zrv::stavik {

// The predefined hives, with the platform's handle numbers (negative as 32-bit Longs).
enum enm_RegKey : int32_t {
  ID_RegKey_Root = static_cast<int32_t>(-2147483647 - 1),  // 0x80000000 classes root
  ID_RegKey_User = -2147483647,                              // 0x80000001 current user
  ID_RegKey_Machine = -2147483646,                           // 0x80000002 local machine
  ID_RegKey_Users = -2147483645,                             // 0x80000003 users
  ID_RegKey_Performance = -2147483644,                       // 0x80000004 performance data
  ID_RegKey_Config = -2147483643,                            // 0x80000005 current configuration
  ID_RegKey_Dynamic = -2147483642,                           // 0x80000006 dynamic data
};

namespace mdl_Registry {

// The hive number as the registry layer's handle.
inline reg::HKey hHive(int32_t pHKey) noexcept { return static_cast<reg::HKey>(pHKey); }

// Creates the key (and every missing key above it) or opens it; the handle, or 0 on failure.
reg::HKey hCreateKey(int32_t pHKey, std::string_view pKey);
// Opens an existing key for reading only; the handle, or 0 when it is missing or cannot be opened.
reg::HKey hOpenKeyRead(int32_t pHKey, std::string_view pKey);

// Whether a key may be deleted while the security lock is on: in the classes root any key but the
// root itself; in the current-user and local-machine hives only keys below "SOFTWARE\" that are not
// one of the system's own (SOFTWARE\, SOFTWARE\MICROSOFT\, ...\WINDOWS\, ...\WINDOWS\CURRENTVERSION\,
// ...\WINDOWS NT\, ...\WINDOWS NT\CURRENTVERSION\); in every other hive none. The text is judged by
// the key the registry resolves it to, so empty parts ("SOFTWARE\\", "Software\\Microsoft") and
// letter case make no other key of it; outer blanks are trimmed as well.
bool hMayDeleteKey(int32_t pHKey, std::string_view pKey);

// A value's key text split into the key path (text before the last "\", without one trailing and
// one leading "\") and the value name (text after the last "\"; empty = the key's default value).
struct KeyText {
  std::string path;
  std::string name;
};
KeyText hSplitKey(std::string_view pKey);

// A key handle closed when it goes out of scope; false when the key could not be opened.
class OpenKey {
 public:
  explicit OpenKey(reg::HKey key) noexcept : key_(key) {}
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  ~OpenKey() {
    if (key_ != 0) reg::closeKey(key_);
  }
  reg::HKey get() const noexcept { return key_; }
  explicit operator bool() const noexcept { return key_ != 0; }

 private:
  reg::HKey key_;
};

// Single values on an open key, with the semantics of the registry service's readers and writers.
// The text stored (without its closing NUL) when the data fits a buffer of bufferSize bytes.
std::optional<std::string> hQueryText(reg::HKey key, std::string_view name, int32_t bufferSize);
// The number stored when the data has at most 4 bytes (shorter data fills the low bytes).
std::optional<int32_t> hQueryLong(reg::HKey key, std::string_view name);
bool hValueExists(reg::HKey key, std::string_view name);
bool hSetText(reg::HKey key, std::string_view name, std::string_view text);
bool hSetLong(reg::HKey key, std::string_view name, int32_t value);

// The name of a list's count value, rule value and item value i for the list name of a key text.
inline std::string hCountName(std::string_view listName) { return std::string(listName) + ".COUNT"; }
inline std::string hRuleName(std::string_view listName) { return std::string(listName) + ".RULE"; }
inline std::string hItemName(std::string_view listName, int32_t i) {
  return std::string(listName) + "." + std::to_string(i);
}

}  // namespace mdl_Registry
}  // namespace zrv::stavik
