// Resource names come from callers, markup and stored forms, so the lookup takes any text. The
// first byte chooses the flags and switches of ITEM, the rest is the name. ITEM, CACHE and
// COMPLETE must end in a result or a framework error, never a crash; package prefixes may name any
// path, so the drive C: and the current folder are a scratch folder here, beside one package of an
// icon, a text and a compatibility-only icon; cache files stay in a private temporary folder.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "classlib/resources/cls_Archive.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/tools/mdl_Tools.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/draw/Icon.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

Ref<cls_Resource> gResource;
int gRuns = 0;

// Item sources lie on the scratch drive C:.
void addItem(cls_Archive& archive, const std::filesystem::path& drive, const std::string& name, const std::string& bytes) {
  const std::string leaf = "item" + std::to_string(name.size());
  std::ofstream(drive / leaf, std::ios::binary | std::ios::trunc) << bytes;
  archive.ADDDIRECT("C:\\" + leaf, name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrv-fuzz-resource-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  const std::filesystem::path root = pattern;
  std::filesystem::create_directories(root / "drive");
  std::filesystem::create_directories(root / "tmp");
  ::setenv("ZRV_REGISTRY_DIR", pattern.c_str(), 1);
  ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
  path::setDrive('C', (root / "drive").string());
  std::filesystem::current_path(root / "drive");
  reg::HKey k = 0;
  reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core", k);
  reg::setString(k, "Path", "C:\\");
  reg::setString(k, "Version", "3.1");
  reg::closeKey(k);

  draw::Image image;
  image.width = image.height = 16;
  image.pixels.assign(256, 0xFF00FF00u);
  const auto ico = draw::encodeIco(std::span<const draw::Image>(&image, 1));
  const std::string icon(ico.begin(), ico.end());
  cls_Archive archive;
  archive.OPENURL("C:\\Lib.zrv-arc");
  addItem(archive, root / "drive", "Ico\\16\\A.ico", icon);
  addItem(archive, root / "drive", "_COMPAT\\Ico\\20\\Old.ico", icon);
  addItem(archive, root / "drive", "Ico\\32\\Computer\\Signs\\Critical.ico", icon);
  addItem(archive, root / "drive", "Txt\\A.txt", "text");
  archive.CLOSEURL();
  gResource = make<cls_Resource>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  const std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    (void)gResource->ITEM(name, (choice & 3) * 2, (choice & 4) != 0, (choice & 8) != 0);
  } catch (const Error&) {
  }
  try {
    if ((choice & 16) != 0) gResource->CACHE(name);
  } catch (const Error&) {
  }
  (void)gResource->COMPLETE(name, (choice & 32) != 0 ? 20 : 16);
  gResource->INCLUDE(name);
  if (++gRuns % 256 == 0) mdl_Tools::hClearResourceCache();
  return 0;
}
