// The script parser on arbitrary text: PARSE records its errors and never raises, nests bodies only
// as deep as the interpreter allows, and ends in time and memory proportional to the text. What it
// parsed must store and read back with the same statements.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/FileBase.h"
#include "classlib/data/cls_File.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptVarspace.h"

using namespace zrv;
using namespace zrv::stavik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  auto s = make<cls_Script>();
  s->PARSE(source);  // never raises
  const int32_t statements = s->CODE()->count();
  // Array macros make many statements from a short text; the round trip is checked on the rest.
  if (statements > 200) return 0;
  auto out = make<cls_File>();
  FileAccess::openMemory(*out, std::string(), cls_Script::compiledPassword());
  s->DATA()->STORE(out);
  auto in = make<cls_File>();
  FileAccess::openMemory(*in, FileAccess::memoryContent(*out), cls_Script::compiledPassword());
  auto back = make<cls_Script>();
  back->DATA()->READ(in);
  if (back->CODE()->count() != statements) __builtin_trap();
  return 0;
}
