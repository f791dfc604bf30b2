// The folder synchronisation's stored objects read from arbitrary bytes: the snapshot and the
// options through their record (over the record file's own reader, opened over memory) and
// through their package. The first input byte picks the class, the form and whether a password is
// set. Nothing may crash or hang; whatever was read must store and read back to the same lists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "classlib/data/RecordFormat.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/system/cls_FileSyncBase.h"
#include "classlib/system/cls_FileSyncOpt.h"

using zrv::Error;
using zrv::make;
using zrv::Ref;
using zrv::stavik::cls_File;
using zrv::stavik::cls_FileSyncBase;
using zrv::stavik::cls_FileSyncOpt;
using zrv::stavik::FileAccess;
using zrv::stavik::tmp_Data;

namespace {

// The lists of either class, for comparing an object with its re-read copy.
std::string syncFuzzLists(const Ref<tmp_Data>& data) {
  std::string out;
  const auto add = [&out](const Ref<zrv::stavik::cls_Collection>& list) {
    for (const std::string& item : list->items()) out += item + '\n';
    out += '\x01';
  };
  if (auto base = std::dynamic_pointer_cast<cls_FileSyncBase>(zrv::stavik::objectOf(data))) {
    add(base->FILES());
    add(base->FOLDERS());
  } else if (auto opt = std::dynamic_pointer_cast<cls_FileSyncOpt>(zrv::stavik::objectOf(data))) {
    add(opt->EXCLUDEPATHES());
    add(opt->EXCLUDEFILES());
    add(opt->EXCLUDEPATTERN());
    add(opt->EXCLUDEPOSTFIX());
  }
  return out;
}

Ref<tmp_Data> syncFuzzNew(bool options) {
  if (options) return make<cls_FileSyncOpt>();
  return make<cls_FileSyncBase>();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t selector = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool options = (selector & 1) != 0;
  const std::string password = (selector & 4) != 0 ? "fuzz" : "";
  Ref<tmp_Data> object = syncFuzzNew(options);
  if ((selector & 2) == 0) {
    auto f = make<cls_File>();
    FileAccess::openMemory(*f, input, password);
    try {
      object->DATA()->READ(f);
    } catch (const Error&) {
      return 0;
    }
    // What was read stores and reads back the same.
    auto out = make<cls_File>();
    FileAccess::openMemory(*out, std::string(), password);
    object->DATA()->STORE(out);
    auto back = make<cls_File>();
    FileAccess::openMemory(*back, FileAccess::memoryContent(*out), password);
    Ref<tmp_Data> again = syncFuzzNew(options);
    again->DATA()->READ(back);
    if (syncFuzzLists(again) != syncFuzzLists(object)) __builtin_trap();
  } else {
    std::string package = input;
    try {
      object->DATA()->letPACKAGE(package);
    } catch (const Error&) {
      return 0;
    }
    std::string packed = object->DATA()->PACKAGE();
    Ref<tmp_Data> again = syncFuzzNew(options);
    again->DATA()->letPACKAGE(packed);
    if (syncFuzzLists(again) != syncFuzzLists(object)) __builtin_trap();
  }
  return 0;
}
