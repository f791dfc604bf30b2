// How the library raises its errors, and the choices of an error handler.
//
// The library's own failures raise 4000 with an upper-case source naming the operation and an
// English description; runtime failures keep the platform's numbers. Members with a pRaiseError
// (pRaiseErrors) flag give False, 0 or "" instead of raising when it is off: hTry is that pattern in
// one place, so every such member treats the flag the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Error.h"

namespace zrv::stavik {

// enm_ErrorHandling: what the user chose in the error window, and what generated error handlers
// test. End shares 3 with Abort and Stop shares 4 with Retry: the type library has always had it so.
enum enm_ErrorHandling : int32_t {
  ID_ErrorHandle_Retry = 4,
  ID_ErrorHandle_Ignore = 5,
  ID_ErrorHandle_Abort = 3,
  ID_ErrorHandle_Exit = 2,
  ID_ErrorHandle_End = 3,
  ID_ErrorHandle_Stop = 4,
};

namespace mdl_Errors {

// Raises 4000 with the source upper-cased ("data.save" -> "DATA.SAVE") and the description.
[[noreturn]] void hRaise(std::string_view pSource, std::string pDescription);

// Runs work; when pRaiseError is off, an Error it raises gives pFailed instead. Other exceptions
// (out of memory, logic errors) always pass.
template <class R, class Work>
R hTry(bool pRaiseError, R pFailed, Work&& work) {
  if (pRaiseError) return std::forward<Work>(work)();
  try {
    return std::forward<Work>(work)();
  } catch (const Error&) {
    return pFailed;
  }
}

}  // namespace mdl_Errors
}  // namespace zrv::stavik
