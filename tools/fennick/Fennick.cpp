// ZRV_Fennick <component file> <description file>
//
// The inspector of the component store: writes the description file of one component, which the
// component cache then loads. It reads the component file as data, never loading it. The
// description names the component (ACTIVEX and NAME: the file name without extension, which is
// how the cache finds it again), takes the version from the version record our libraries carry
// (a file without one keeps a new description's version), the file's last-write time as the
// version's edit date, and a new description's default icon. Paths are Windows paths of the
// framework or host paths. Exit code 0 written, 1 not written (reason on standard error), 2 bad
// arguments.
#include <cstdio>
#include <string>

#include "classlib/components/cls_COMInfo.h"
#include "classlib/system/VersionInfo.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

int main(int argc, char** argv) {
  using namespace zrv;
  using namespace zrv::stavik;
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    std::fprintf(stderr, "usage: ZRV_Fennick <component file> <description file>\n");
    return 2;
  }
  const std::string component = fromUtf8(argv[1]);
  const std::string description = fromUtf8(argv[2]);
  try {
    auto files = make<cls_FileTool>();
    if (!files->EXISTS(component)) {
      std::fprintf(stderr, "ZRV_Fennick: %s does not exist\n", argv[1]);
      return 1;
    }
    const size_t cut = component.find_last_of("\\/");
    std::string name = cut == std::string::npos ? component : component.substr(cut + 1);
    if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);

    auto info = make<cls_COMInfo>();
    info->ACTIVEX = name;
    info->NAME = name;
    auto version = info->VERSION();
    const std::string block = versioninfo::blockOfFile(path::toHost(component));
    if (!block.empty()) version->letCOMPLETE(versioninfo::info(block, 20).toString());
    version->LASTEDIT = files->DATETIME(component, false);
    if (!info->SAVE(description)) {
      std::fprintf(stderr, "ZRV_Fennick: %s cannot be written\n", argv[2]);
      return 1;
    }
    return 0;
  } catch (const Error& e) {
    std::fprintf(stderr, "ZRV_Fennick: %s\n", toUtf8(e.description()).c_str());
    return 1;
  }
}
