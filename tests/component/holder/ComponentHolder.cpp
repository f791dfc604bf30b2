// zrv_component_holder name <library name> | class <programmatic or class identifier>
//
// A program that holds a component library loaded, for tests of the in-use rule: it loads the
// library through the runtime's loaders (binding by name, or creating an object by its
// registered class), calls into it and writes "held <answer>", then waits until its standard
// input ends, calls into the library again and writes "still <answer>". Exit code 0, or 1 when the
// library could not be loaded or called.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NativeLibrary.h"

namespace {

std::string callInto(const std::string& mode, const std::string& what) {
  if (mode == "name") {
    auto canUnload = zrv::NativeLibrary::open(what).entryAs<int32_t()>("DllCanUnloadNow");
    return std::to_string(canUnload());
  }
  zrv::ObjectRef o = zrv::ClassRegistry::instance().create(what);
  if (!o) throw zrv::Error(429, "holder", "not created");
  return zrv::dispatch::invoke(o, "HELLO", "holder").toString();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 1;
  const std::string mode = argv[1], what = argv[2];
  try {
    std::printf("held %s\n", callInto(mode, what).c_str());
    std::fflush(stdout);
    char c;
    while (::read(0, &c, 1) > 0) {
    }
    std::printf("still %s\n", callInto(mode, what).c_str());
    return 0;
  } catch (const zrv::Error& e) {
    std::printf("failed %s\n", e.description().c_str());
    return 1;
  }
}
