// The shared body of the fuzz targets of the binary and text record streams opened over memory:
// the first input byte picks the reader (READFNC, READ of records, READPROPERTY) and whether a
// password is set. None may crash, hang or allocate beyond what the input can fill; every value
// read must store and read back to the same bytes (the written form is stable after one round).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Error.h"
#include "platform/Object.h"
#include "platform/Variant.h"

namespace zrv::fuzzing {

inline bool holdsObject(const Variant& v) {
  if (v.isArray()) {
    const Array& a = v.array();
    for (size_t i = 0; i < a.size(); ++i)
      if (holdsObject(a.at(i))) return true;
    return false;
  }
  return v.isObject() && !v.isNothing();
}

template <class File, class Access>
std::string storedForm(const Variant& v, const std::string& password) {
  auto f = make<File>();
  Access::openMemory(*f, std::string(), password);
  Variant one[] = {v};
  f->STORE(one);
  return Access::memoryContent(*f);
}

template <class File, class Access>
void checkRoundTrip(const Variant& v, const std::string& password) {
  if (holdsObject(v)) return;  // objects are compared by identity; their classes store themselves
  const std::string first = storedForm<File, Access>(v, password);
  auto f = make<File>();
  Access::openMemory(*f, first, password);
  const Variant back = f->READFNC();
  if (!f->ENDOFFILE()) __builtin_trap();
  if (storedForm<File, Access>(back, password) != first) __builtin_trap();
}

template <class File, class Access>
int fuzzStream(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string password = (selector & 1) != 0 ? "fuzz" : "";
  auto f = make<File>();
  Access::openMemory(*f, input, password);
  size_t steps = 0;
  switch ((selector >> 1) % 3) {
    case 0:
      while (!f->ENDOFFILE()) {
        Variant v;
        try {
          v = f->READFNC();
        } catch (const Error&) {
          break;
        }
        checkRoundTrip<File, Access>(v, password);
        if (++steps > input.size()) __builtin_trap();  // every element consumes input
      }
      break;
    case 1:
      while (!f->ENDOFFILE()) {
        Variant a, b, c;
        Variant targets[] = {Variant::ref(a), Variant::ref(b), Variant::ref(c)};
        try {
          f->READ(targets);
        } catch (const Error&) {
          break;
        }
        if (++steps > input.size()) __builtin_trap();  // every record consumes input
      }
      break;
    default:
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
  }
  return 0;
}

}  // namespace zrv::fuzzing
