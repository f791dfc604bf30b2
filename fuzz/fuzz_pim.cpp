// The code editor's formats and style sets, the PIM lists, the organizer and the mail read from
// arbitrary bytes, as LOAD reads a record file (through the record file's reader opened over
// memory, a fresh object, the stop of an unknown version watched) and as a package is unpacked.
// The first byte picks the class, the form and whether a password is set. Nothing may crash, hang
// or allocate beyond the input; an object that was read whole must store (or pack) and read back
// to a stable form after one round.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/FileBase.h"
#include "classlib/data/ReadStop.h"
#include "classlib/data/cls_File.h"
#include "classlib/pim/cls_PIMCollections.h"
#include "classlib/text/cls_CEditStyle.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

Ref<tmp_Data> modelOfKind(uint8_t kind) {
  switch (kind % 8) {
    case 0: return make<cls_CEditFormats>();
    case 1: return make<cls_CEditStyles>();
    case 2: return make<cls_PIMAppointments>();
    case 3: return make<cls_PIMContacts>();
    case 4: return make<cls_PIMMailbox>();
    case 5: return make<cls_PIMTasks>();
    case 6: return make<cls_PIMOrganizer>();
    default: return make<cls_PIMMail>();
  }
}

std::string storedModel(const Ref<tmp_Data>& model, const std::string& password) {
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, std::string(), password);
  model->DATA()->STORE(f);
  return FileAccess::memoryContent(*f);
}

// The stored form read into a fresh object and stored again.
std::string restored(uint8_t kind, const std::string& bytes, const std::string& password) {
  auto fresh = modelOfKind(kind);
  auto f = make<cls_File>();
  FileAccess::openMemory(*f, bytes, password);
  readstop::Scope scope;
  fresh->DATA()->READ(f);
  if (scope.stopped() || !f->ENDOFFILE()) __builtin_trap();
  return storedModel(fresh, password);
}

std::string repacked(uint8_t kind, std::string package) {
  auto fresh = modelOfKind(kind);
  fresh->DATA()->letPACKAGE(package);
  return fresh->DATA()->PACKAGE();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const uint8_t kind = selector & 7;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string password = (selector & 16) != 0 ? "fuzz" : "";
  Ref<tmp_Data> model = modelOfKind(kind);
  if ((selector & 8) != 0) {
    try {
      model->DATA()->letPACKAGE(input);
    } catch (const Error&) {
      return 0;  // damaged packages are refused with an error, never more
    }
    const std::string once = repacked(kind, model->DATA()->PACKAGE());
    if (repacked(kind, once) != once) __builtin_trap();
    return 0;
  }
  try {
    auto f = make<cls_File>();
    FileAccess::openMemory(*f, input, password);
    readstop::Scope scope;
    model->DATA()->READ(f);
    if (scope.stopped()) return 0;  // LOAD answers False
  } catch (const Error&) {
    return 0;
  }
  const std::string once = restored(kind, storedModel(model, password), password);
  if (restored(kind, once, password) != once) __builtin_trap();
  return 0;
}
