// The graphics-engine class library's identity.
#pragma once

namespace zrv::lomast {

// The library name of every class here: programmatic identifiers are "ZRV_Lomast.<class>".
inline constexpr const char* kLibrary = "ZRV_Lomast";

}  // namespace zrv::lomast
