// A menu tree read whole from arbitrary record bytes, as LOAD reads a file (opened over memory; the
// first input byte picks whether a password is set). Nothing may crash, hang or nest without
// bound (the record file stops deep object chains); a tree that loads must store and load again
// to the same package.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/cls_File.h"
#include "classlib/menus/cls_Menu.h"

using zrv::make;
using zrv::stavik::cls_File;
using zrv::stavik::cls_Menu;
using zrv::stavik::FileAccess;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string password = (data[0] & 1) != 0 ? "fuzz" : "";
  auto file = make<cls_File>();
  FileAccess::openMemory(*file, std::string(reinterpret_cast<const char*>(data + 1), size - 1), password);
  auto menu = make<cls_Menu>();
  if (!menu->loadFrom(file)) return 0;
  const std::string package = menu->DATA()->PACKAGE();
  auto out = make<cls_File>();
  FileAccess::openMemory(*out, std::string(), password);
  menu->DATA()->STORE(out);
  auto in = make<cls_File>();
  FileAccess::openMemory(*in, FileAccess::memoryContent(*out), password);
  auto again = make<cls_Menu>();
  if (!again->loadFrom(in)) __builtin_trap();
  if (again->DATA()->PACKAGE() != package) __builtin_trap();
  return 0;
}
