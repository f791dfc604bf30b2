// Pictures for the update program's own message, input and progress dialogs and its windows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Object.h"
#include "platform/draw/PictureObject.h"

namespace zrv::pellor::mdl_API {

// The picture whose key is the file name of pIcon without extension, trimmed and in upper case
// ("OK" is looked up as "YES"), from the 16-pixel list for pSize 0, the 20-pixel list for 1 and
// the 32-pixel list otherwise; Nothing when the list has no such key.
Ref<draw::StdPicture> hGetIcon(const std::string& pIcon, int16_t pSize);

}  // namespace zrv::pellor::mdl_API
