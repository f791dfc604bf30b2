// The main class library's identity.
#pragma once

namespace zrv::stavik {
// The library name of every class here: programmatic identifiers are "ZRV_Stavik.<class>".
inline constexpr const char* kLibrary = "ZRV_Stavik";
}  // namespace zrv::stavik
