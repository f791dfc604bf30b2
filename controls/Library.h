// The control library's name, under which its classes register and forms place them.
#pragma once

namespace zrv::kavrin {

inline constexpr const char* kLibrary = "ZRV_Kavrin";

}  // namespace zrv::kavrin
