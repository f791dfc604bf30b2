// The help renderer on arbitrary markup: both passes, the line layout, pictures by any name (a
// miss is reported, never a crash), links, the device's height, then pointer moves and clicks
// over the result. A font size the device refuses ends the rendering with its error (380), which
// is an expected outcome; no other error may escape. The registry and the resource cache are
// scratch folders; the resource library is the one packed beside the program.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "classlib/text/cls_Hypertext.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

using namespace zrv;
using namespace zrv::stavik;

namespace {

constexpr const char* kHostDesign = R"(ZRVFORM 1
Begin Form frmFuzzHelp
  Width = 6000
  Height = 6000
  ScaleMode = 3
  Begin PictureBox picHelp
    BorderStyle = 0
    Width = 240
    Height = 60
  End
End
)";

Ref<forms::Form> gHost;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string pattern = (std::filesystem::temp_directory_path() / "zrv-fuzz-help-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  std::filesystem::create_directories(std::filesystem::path(pattern) / "tmp");
  ::setenv("ZRV_REGISTRY_DIR", pattern.c_str(), 1);
  ::setenv("TMPDIR", (std::filesystem::path(pattern) / "tmp").c_str(), 1);
  gHost = make<forms::Form>(forms::readFormDescription(kHostDesign));
  gHost->loadForm();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 3000) return 0;
  auto& box = gHost->control<forms::PictureBox>("picHelp");
  box.setWidth(240);
  auto h = make<cls_Hypertext>();
  typ_HypertextPage page;
  page.ID = "p";
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t split = text.find('\x01');  // before it the header, after it the body
  if (split == std::string::npos) {
    page.BODY = text;
  } else {
    page.HEADER = text.substr(0, split);
    page.BODY = text.substr(split + 1);
  }
  h->appendPage(page);
  h->setDEVICE(box.self());
  try {
    h->letPAGE("p");
  } catch (const Error& e) {
    if (e.number() != 380) std::abort();
    return 0;
  }
  if (box.ScaleHeight() < 1 || box.ScaleHeight() > forms::PictureBox::kMaxPixelHeight) std::abort();
  for (size_t i = 1; i < h->links().size() && i < 8; ++i) {
    const typ_HypertextLink& l = h->links()[i];
    box.MouseMove.raise(0, 0, static_cast<float>(l.LEFT), static_cast<float>(l.TOP));
    box.MouseDown.raise(1, 0, 0, 0);
    box.MouseUp.raise(1, 0, 0, 0);
  }
  box.MouseMove.raise(0, 0, -5, -5);
  return 0;
}
