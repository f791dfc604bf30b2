// The main class library's identity.
#pragma once

namespace zrv::stavik {
// The library name of every class here: programmatic identifiers are "ZRV_Stavik.<class>".
inline constexpr const char* kLibrary = "ZRV_Stavik";

// The library's own version. Update tags and the core's build number (revision + 15) are made
// from it, so raise the revision with every release that installations must tell apart.
struct LibraryVersion {
  int major;
  int minor;
  int revision;
};
inline constexpr LibraryVersion kVersion{1, 0, 1};
}  // namespace zrv::stavik
