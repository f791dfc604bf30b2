// A short tour of the runtime: prints what the platform layer knows about this program.
#include <iostream>

#include "platform/AppInfo.h"
#include "platform/Text.h"

int main() {
  std::cout << zrv::toUtf8("Program: " + zrv::app::name() + "\n");
  return 0;
}
