// The record file's readers on arbitrary bytes, through the same cls_File code that reads disk
// files (opened over memory): typed items (READFNC), property lines (READPROPERTY) and raw lines.
// The first input byte picks the reader and whether a password is set. None may crash, hang or
// allocate beyond what the input can fill; every value read must store and read back to the same
// bytes (the written form is stable after one round).
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/RecordFormat.h"
#include "classlib/data/cls_File.h"

using zrv::Error;
using zrv::make;
using zrv::Variant;
using zrv::stavik::cls_File;
using zrv::stavik::FileAccess;

namespace {

bool holdsObject(const Variant& v) {
  if (v.isArray()) {
    const zrv::Array& a = v.array();
    for (size_t i = 0; i < a.size(); ++i)
      if (holdsObject(a.at(i))) return true;
    return false;
  }
  return v.isObject() && !v.isNothing();
}

std::string storedForm(const Variant& v, const std::string& password) {
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, std::string(), password);
  Variant one[] = {v};
  f->STORE(one);
  return FileAccess::memoryContent(*f);
}

void checkRoundTrip(const Variant& v, const std::string& password) {
  if (holdsObject(v)) return;  // objects are compared by identity; their classes store themselves
  const std::string first = storedForm(v, password);
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, first, password);
  const Variant back = f->READFNC();
  if (!f->ENDOFFILE()) __builtin_trap();
  if (storedForm(back, password) != first) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string password = (selector & 1) != 0 ? "fuzz" : "";
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, input, password);
  switch ((selector >> 1) % 3) {
    case 0:
      while (!f->ENDOFFILE()) {
        Variant v;
        try {
          v = f->READFNC();
        } catch (const Error&) {
          break;
        }
        checkRoundTrip(v, password);
      }
      break;
    case 1:
      while (!f->ENDOFFILE()) {
        std::string name;
        Variant value;
        try {
          f->READPROPERTY(name, value, (selector & 8) != 0);
        } catch (const Error&) {
          break;
        }
      }
      break;
    default: {
      if (f->READALL() != input) __builtin_trap();
      size_t lines = 0;
      while (!f->ENDOFFILE()) {
        std::string line;
        f->READLINE(line);
        if (line.size() > input.size()) __builtin_trap();
        if (++lines > input.size()) __builtin_trap();  // every line consumes at least one byte
      }
      break;
    }
  }
  return 0;
}
