// Palette records come from files (LOAD) and palette packages from other records and property
// bags. The first input byte picks the form; the rest is the record file's bytes or the package
// text. Reading either works or raises the framework's error, and a palette that read anything
// stores to a record that reads back to the same palette and packs to a package that does (its
// name trimmed).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "classlib/data/cls_File.h"
#include "classlib/data/int_Data.h"
#include "classlib/resources/cls_GraphicsPalette.h"
#include "platform/Error.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

struct Snapshot {
  std::string name;
  std::vector<int32_t> colors;
  int32_t fields[4] = {};
  bool operator==(const Snapshot& o) const {
    return name == o.name && colors == o.colors && fields[0] == o.fields[0] && fields[1] == o.fields[1] &&
           fields[2] == o.fields[2] && fields[3] == o.fields[3];
  }
};

Snapshot snapshot(const cls_GraphicsPalette& p) {
  Snapshot s;
  s.name = p.NAME;
  for (int32_t i = 1; i <= p.count(); ++i) s.colors.push_back(p.COLOR(i));
  s.fields[0] = p.COLOR1;
  s.fields[1] = p.COLOR2;
  s.fields[2] = p.COLOR1INDEX;
  s.fields[3] = p.COLOR2INDEX;
  return s;
}

void checkRoundTrips(const Ref<cls_GraphicsPalette>& p) {
  const Snapshot before = snapshot(*p);
  auto writer = make<cls_File>();
  FileAccess::openMemory(*writer, std::string());
  p->DATA()->STORE(writer);
  auto reader = make<cls_File>();
  FileAccess::openMemory(*reader, FileAccess::memoryContent(*writer));
  auto fromRecord = make<cls_GraphicsPalette>();
  fromRecord->DATA()->READ(reader);
  if (!(snapshot(*fromRecord) == before)) __builtin_trap();
  // Packages trim their texts by design, so the name may lose its blanks once; everything else
  // comes back at once, and the second round is stable.
  std::string package = p->DATA()->PACKAGE();
  auto fromPackage = make<cls_GraphicsPalette>();
  fromPackage->DATA()->letPACKAGE(package);
  Snapshot packed = snapshot(*fromPackage);
  packed.name = before.name;
  if (!(packed == before)) __builtin_trap();
  std::string again = fromPackage->DATA()->PACKAGE();
  auto second = make<cls_GraphicsPalette>();
  second->DATA()->letPACKAGE(again);
  if (!(snapshot(*second) == snapshot(*fromPackage))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  auto palette = make<cls_GraphicsPalette>();
  try {
    if ((data[0] & 1) != 0) {
      palette->DATA()->letPACKAGE(input);
    } else {
      auto f = make<cls_File>();
      FileAccess::openMemory(*f, input);
      palette->DATA()->READ(f);
    }
  } catch (const Error&) {
    return 0;
  }
  checkRoundTrips(palette);
  return 0;
}
