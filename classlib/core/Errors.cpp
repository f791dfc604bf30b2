/*
 * Hands the library's own failures to the platform's raise, moving the description along.
 */
#include "classlib/core/Errors.h"

#include "platform/Text.h"

namespace zrv::stavik::mdl_Errors {

void hRaise(std::string_view pSource, std::string pDescription) {
  raise(err::Framework, upper(pSource), std::move(pDescription));
}

}  // namespace zrv::stavik::mdl_Errors
