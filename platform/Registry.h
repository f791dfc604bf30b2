// Registry: the hierarchical settings store the framework keeps its configuration in.
//
// Programs written for the original platform read and write settings as values under named keys
// of a few predefined roots ("hives"), open keys as numeric handles and test numeric result codes
// rather than catching errors. This layer keeps exactly that surface, with our own names, so the
// framework's registry service and the core's settings work unchanged, and stores it in two SQLite
// databases: a user hive per user and a machine hive per installation.
//
// Hives and where they live:
// - CurrentUser    the root of the user database.
// - LocalMachine   the root of the machine database.
// - ClassesRoot    the machine key "Software\Classes" (component registration writes there; no
//                  per-user overlay).
// - CurrentConfig  the machine key "System\CurrentControlSet\Hardware Profiles\Current".
// - Users          a fixed root with two subkeys: the current user's login name (the user
//                  database again) and ".DEFAULT" (a separate root in the machine database). No
//                  value or other key can be created directly under it.
// - PerformanceData and DynData answer InvalidHandle to every call.
//
// Database files: $ZRV_REGISTRY_USER and $ZRV_REGISTRY_MACHINE name them; else "user.db" and
// "machine.db" in $ZRV_REGISTRY_DIR; else $XDG_CONFIG_HOME/zrv/registry/user.db and
// $XDG_DATA_HOME/zrv/registry/machine.db (with the XDG defaults ~/.config and ~/.local/share). A
// system-wide installation points ZRV_REGISTRY_MACHINE at its own file. Missing folders are created
// with mode 0700, new databases with mode 0600; existing files keep their modes.
//
// Names of keys and values are 1252 text, compared without regard to case by the code-page table
// and stored with the case they were created with. Values are raw bytes with a type number; the
// helpers below produce and read the layouts of the usual types.
//
// Every call is one SQLite transaction, so several processes may read and write the same hive at
// once (WAL journal, 5 s busy time-out). A file that is not an intact registry database answers
// BadDatabase, is reported once on stderr and through lastDiagnostic(), and is never repaired,
// replaced or written to. Calls are thread-safe; handles are process-wide like the original's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::reg {

// A key handle: a predefined hive or a number handed out by createKey/openKey.
using HKey = uint32_t;
// The platform's result code: 0 for success, else an error number (below).
using Status = int32_t;

inline constexpr HKey ClassesRoot = 0x80000000u;
inline constexpr HKey CurrentUser = 0x80000001u;
inline constexpr HKey LocalMachine = 0x80000002u;
inline constexpr HKey Users = 0x80000003u;
inline constexpr HKey PerformanceData = 0x80000004u;
inline constexpr HKey CurrentConfig = 0x80000005u;
inline constexpr HKey DynData = 0x80000006u;

// Value types.
inline constexpr uint32_t TypeNone = 0;
inline constexpr uint32_t TypeSz = 1;        // text + one NUL
inline constexpr uint32_t TypeExpandSz = 2;  // same layout, holds %VARIABLE% references
inline constexpr uint32_t TypeBinary = 3;
inline constexpr uint32_t TypeDword = 4;     // 4 bytes, little-endian
inline constexpr uint32_t TypeMultiSz = 7;   // each text + NUL, then one more NUL

// Result codes, with the platform's numbers.
inline constexpr Status Success = 0;
inline constexpr Status FileNotFound = 2;       // no such key or value
inline constexpr Status AccessDenied = 5;       // key has subkeys, hive root, read-only file
inline constexpr Status InvalidHandle = 6;      // unknown or closed handle, performance/dyn hive
inline constexpr Status OutOfMemory = 14;
inline constexpr Status InvalidParameter = 87;  // missing size pointer, name too long
inline constexpr Status DiskFull = 112;
inline constexpr Status BadPathName = 161;      // sub-key path starting with "\"
inline constexpr Status Busy = 170;             // another process held the hive past the time-out
inline constexpr Status MoreData = 234;         // buffer too small; the size needed is returned
inline constexpr Status NoMoreItems = 259;      // enumeration index past the end
inline constexpr Status BadDatabase = 1009;     // the database file is corrupt or not ours
inline constexpr Status CantOpen = 1011;        // the database file cannot be opened or created
inline constexpr Status IoFailed = 1016;        // any other storage failure
inline constexpr Status KeyDeleted = 1018;      // the handle's key was deleted meanwhile

inline constexpr size_t MaxKeyNameLength = 255;      // one path component
inline constexpr size_t MaxValueNameLength = 16383;

// Whether createKey made the key or found it (the platform's disposition numbers).
enum class Disposition : uint32_t { Created = 1, Opened = 2 };

// Creates the key subKey (a "\"-separated path) below parent, with every missing key above it,
// or opens it when it exists; result receives a new handle (also for an empty subKey: a second
// handle on parent's key). Under Users only the two fixed subkeys exist (AccessDenied otherwise).
Status createKey(HKey parent, std::string_view subKey, HKey& result, Disposition* disposition = nullptr);
// Opens an existing key; FileNotFound when any part of the path is missing. Handles are not
// limited by access rights: every handle may read and write.
Status openKey(HKey parent, std::string_view subKey, HKey& result);
// Releases a handle. Predefined hives close successfully and stay usable.
Status closeKey(HKey key);

// Reads a value (the empty name is the key's default value). type, data and size may each be
// null. With data: *size is the buffer length in, the data length out; a buffer too small gives
// MoreData with *size set to the length needed (type is still set). Without data: *size receives
// the length needed. data without size is InvalidParameter.
Status queryValue(HKey key, std::string_view name, uint32_t* type, void* data, uint32_t* size);

struct Value {
  uint32_t type = TypeNone;
  std::string data;  // raw bytes in the type's layout
};
Status queryValue(HKey key, std::string_view name, Value& value);

// Creates or replaces a value. A replaced value keeps its place in the enumeration order and the
// name case it was created with.
Status setValue(HKey key, std::string_view name, uint32_t type, const void* data, uint32_t size);
Status setValue(HKey key, std::string_view name, uint32_t type, std::string_view data);
Status setString(HKey key, std::string_view name, std::string_view text, uint32_t type = TypeSz);
Status setDword(HKey key, std::string_view name, uint32_t number);
// Reads a number value, hands it to update and writes what update answers back as a DWORD, all
// in one write transaction: callers in other threads and processes that do the same at the same
// moment wait for each other, so a counter raised this way never loses a step. A missing value
// reads 0, a value of another type its first 4 bytes (missing ones 0). result, when given,
// receives the number written.
Status updateDword(HKey key, std::string_view name, const std::function<uint32_t(uint32_t)>& update,
                   uint32_t* result = nullptr);

Status deleteValue(HKey key, std::string_view name);
// Deletes the key subKey below parent (parent's own key when subKey is empty) with its values.
// A key that has subkeys is refused with AccessDenied, as on NT; hive roots too.
Status deleteKey(HKey parent, std::string_view subKey);

// Counts and longest lengths of a key's direct contents. Name lengths are in characters without
// a terminating NUL; maxValueLength is in bytes.
struct KeyInfo {
  uint32_t subKeys = 0;
  uint32_t maxSubKeyLength = 0;
  uint32_t values = 0;
  uint32_t maxValueNameLength = 0;
  uint32_t maxValueLength = 0;
};
Status queryInfoKey(HKey key, KeyInfo& info);

// The subkey at index, in the order of names folded to upper case; NoMoreItems past the end.
// Walking the indexes of one handle reads the list once: the handle keeps it until the database
// changes, and any change (by any handle or process) is seen at the next index asked for.
// *nameSize is the buffer length in characters (room for the NUL included) in and the name
// length without NUL out; a buffer too small gives MoreData with *nameSize set to the length the
// buffer needs (with the NUL).
Status enumKey(HKey key, uint32_t index, char* name, uint32_t* nameSize);
Status enumKey(HKey key, uint32_t index, std::string& name);
// The value at index, in the order the values were created; the default value, when set, is
// listed with the empty name. name and data follow the rules of enumKey and queryValue; type,
// data and dataSize may be null.
Status enumValue(HKey key, uint32_t index, char* name, uint32_t* nameSize, uint32_t* type, void* data,
                 uint32_t* dataSize);
Status enumValue(HKey key, uint32_t index, std::string& name, Value* value = nullptr);

// Byte layouts of the common types.
std::string szData(std::string_view text);                     // text + NUL
std::string dwordData(uint32_t number);                         // 4 bytes little-endian
std::string multiSzData(const std::vector<std::string>& items); // empty items are left out
std::string textOf(std::string_view data);                      // up to the first NUL
uint32_t dwordOf(std::string_view data);                        // the first 4 bytes, missing ones 0
std::vector<std::string> multiSzOf(std::string_view data);      // up to the first empty item

// The subkey of Users that stands for the current user (the login name in 1252).
std::string currentUserKeyName();
// Host paths of the two database files as the environment chose them.
struct Locations {
  std::string user;
  std::string machine;
};
Locations locations();
// The text of the most recent storage failure (empty when there was none).
std::string lastDiagnostic();
// Closes the databases, forgets every open handle and reads the environment again on next use.
void reset();

}  // namespace zrv::reg
