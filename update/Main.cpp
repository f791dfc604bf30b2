// ZRV_Pellor (no command line)
//
// The update program: a user gets the main window and one update run or the service set-up; the
// service manager gets the service host, which runs an update every INTERVAL minutes.
#include <cstdio>
#include <cstdlib>

#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/forms/DriverScript.h"
#include "update/mdl_Startup.h"

int main() {
  if (!zrv::forms::installDriverScript()) return 2;
  int code = 0;
  try {
    code = zrv::pellor::mdl_Startup::Main();
  } catch (const zrv::Error& e) {
    std::fprintf(stderr, "%s: %s\n", "ZRV_Pellor", zrv::toUtf8(e.description()).c_str());
    code = 1;
  }
  std::fflush(nullptr);
  return code;
}
