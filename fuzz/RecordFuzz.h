// The shared body of the fuzz targets of data classes read from arbitrary bytes, as LOAD reads a
// record file (through the record file's reader opened over memory, a fresh object, the stop of an
// unknown version watched) and as a package is unpacked. The first input byte picks the class (its
// low three bits, handed to the target's maker), the form (bit 3: package) and whether a password
// is set (bit 4). Nothing may crash, hang or allocate beyond the input; an object that was read
// whole must store (or pack) and read back to a stable form after one round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/FileBase.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/int_Data.h"

namespace zrv::fuzzing {

using MakeModel = Ref<stavik::tmp_Data> (*)(uint8_t kind);

inline std::string storedModel(const Ref<stavik::tmp_Data>& model, const std::string& password) {
  auto f = make<stavik::cls_File>();
  stavik::FileAccess::openMemory(*f, std::string(), password);
  model->DATA()->STORE(f);
  return stavik::FileAccess::memoryContent(*f);
}

// The stored form read into a fresh object and stored again.
inline std::string restoredModel(MakeModel makeModel, uint8_t kind, const std::string& bytes,
                                 const std::string& password) {
  auto fresh = makeModel(kind);
  auto f = make<stavik::cls_File>();
  stavik::FileAccess::openMemory(*f, bytes, password);
  stavik::readstop::Scope scope;
  fresh->DATA()->READ(f);
  if (scope.stopped() || !f->ENDOFFILE()) __builtin_trap();
  return storedModel(fresh, password);
}

inline std::string repackedModel(MakeModel makeModel, uint8_t kind, std::string package) {
  auto fresh = makeModel(kind);
  fresh->DATA()->letPACKAGE(package);
  return fresh->DATA()->PACKAGE();
}

inline int fuzzDataModel(const uint8_t* data, size_t size, MakeModel makeModel) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const uint8_t kind = selector & 7;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string password = (selector & 16) != 0 ? "fuzz" : "";
  Ref<stavik::tmp_Data> model = makeModel(kind);
  if ((selector & 8) != 0) {
    try {
      model->DATA()->letPACKAGE(input);
    } catch (const Error&) {
      return 0;  // damaged packages are refused with an error, never more
    }
    const std::string once = repackedModel(makeModel, kind, model->DATA()->PACKAGE());
    if (repackedModel(makeModel, kind, once) != once) __builtin_trap();
    return 0;
  }
  try {
    auto f = make<stavik::cls_File>();
    stavik::FileAccess::openMemory(*f, input, password);
    stavik::readstop::Scope scope;
    model->DATA()->READ(f);
    if (scope.stopped()) return 0;  // LOAD answers False
  } catch (const Error&) {
    return 0;
  }
  const std::string once = restoredModel(makeModel, kind, storedModel(model, password), password);
  if (restoredModel(makeModel, kind, once, password) != once) __builtin_trap();
  return 0;
}

}  // namespace zrv::fuzzing
