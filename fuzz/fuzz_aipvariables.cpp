// Installer variable resolution with fields that refer to each other: the input is split at byte 1
// into the product information's texts (company, full name, plain name, copyright, install folder,
// web address) and the text to resolve, so references chain, nest and cycle freely. The
// resolution ends either with a text of at most 1 MB or with the recursion error; unknown names
// are answered by a silent message box.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "classlib/installer/cls_AIP.h"
#include "classlib/installer/cls_AIPInfo.h"
#include "classlib/installer/cls_AIPTools.h"
#include "platform/Error.h"
#include "platform/Registry.h"
#include "platform/window/MessageBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool once = [] {
    // A registry of the fuzzer's own: the registry service seeds its values on first use.
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-fuzz-aip-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    ::setenv("ZRV_REGISTRY_DIR", pattern.c_str(), 1);
    zrv::reg::reset();
    zrv::user::setMessageBoxPresenter([](const std::string&, const std::string&, zrv::gdi::UINT) { return 1; });
    return true;
  }();
  (void)once;
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 1 && parts.size() < 7)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  parts.resize(7);
  auto project = zrv::make<zrv::stavik::cls_AIP>();
  auto info = project->INFO();
  info->COMPANY = parts[0];
  info->FULLNAME = parts[1];
  info->PLAINNAME = parts[2];
  info->COPYRIGHT = parts[3];
  info->INSTALLDIR = parts[4];
  info->WEBSITE = parts[5];
  try {
    const std::string out = project->TOOLS()->PARSEFNC(parts[6]);
    if (out.size() > (size_t{1} << 20) && out.size() > parts[6].size()) std::abort();
  } catch (const zrv::Error& e) {
    if (e.number() != 4000 || e.source() != "AIP.TOOLS.PARSE") std::abort();
  }
  return 0;
}
