// Splits arbitrary bytes as a Windows command line; the list must survive join and split again
// unchanged, which is what starting a program from a split command line relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  auto args = zrv::cmdline::split(line);
  if (zrv::cmdline::split(zrv::cmdline::join(args)) != args) std::abort();
  return 0;
}
