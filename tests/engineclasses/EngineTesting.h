// What the engine-class tests share: the engine's raw colour at a pixel (read through the bridge,
// past the class's conversion), a form with picture boxes in pixels, and a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engineclasses/cls_GERes.h"
#include "engineclasses/mdl_Vessik.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/PngWriter.h"
#include "platform/draw/Surface.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/TestDriver.h"
#include "platform/forms/PictureBox.h"
#include "tests/support/LocalHttpServer.h"

extern "C" char** environ;

namespace zrv::lomast::etest {

// The error number a call raises, 0 for none.
inline int32_t errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// The message boxes a call shows, each answered with Enter: caption and prompt.
struct ShownBox {
  std::string caption;
  std::string prompt;
};
inline std::vector<ShownBox> shownBoxes(const std::function<void()>& act, int expected = 1) {
  static forms::TestDriver driver;
  std::vector<ShownBox> shown;
  for (int i = 0; i < expected; ++i)
    driver.whenModal(forms::kMessageBoxFormName, [&](forms::Form& box) {
      ObjectRef label = box.control<forms::Control>("lblPrompt").self();
      shown.push_back({box.Caption(), dispatch::get(label, "Caption").toString()});
      forms::SendKeys("{ENTER}");
    });
  act();
  return shown;
}

// The engine colour (0xAARRGGBB) the engine holds at a pixel.
inline uint32_t engineColour(cls_GERes& res, int32_t x, int32_t y) {
  return static_cast<uint32_t>(mdl_Vessik::GE_Resource_Point(res.ID, x, y));
}

// A loaded form in pixels with picture boxes of the given sizes: pic0, pic1 ...
inline Ref<forms::Form> pictureForm(std::initializer_list<std::pair<int, int>> sizes, bool autoRedraw = true) {
  std::string design = "ZRVFORM 1\nBegin Form frmPictures\n  ScaleMode = 3\n  Width = 12000\n  Height = 9000\n";
  int i = 0;
  for (auto [w, h] : sizes) {
    design += "  Begin PictureBox pic" + std::to_string(i++) + "\n    BorderStyle = 0\n    ScaleMode = 3\n";
    if (autoRedraw) design += "    AutoRedraw = True\n";
    design += "    Width = " + std::to_string(w) + "\n    Height = " + std::to_string(h) + "\n  End\n";
  }
  design += "End\n";
  auto form = make<forms::Form>(std::string_view(design));
  form->loadForm();
  return form;
}

inline forms::PictureBox& box(forms::Form& form, int i) {
  return form.control<forms::PictureBox>("pic" + std::to_string(i));
}

// A scratch folder of the test, removed with it; Windows paths of files in it.
class Scratch {
 public:
  Scratch() {
    dir_ = std::filesystem::temp_directory_path() /
           ("zrv-engineclasses-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path dir_;
};

// Writes an image as a PNG into the test pictures' folder (beside the test program's run folder)
// for a person to look at; answers the path.
inline std::string writePicture(cls_GERes& res, const std::string& name) {
  std::filesystem::path dir = std::filesystem::current_path() / "pictures" / "engineclasses";
  std::filesystem::create_directories(dir);
  auto out = draw::Surface::create(res.x(), res.y());
  for (int32_t y = 0; y < res.y(); ++y)
    for (int32_t x = 0; x < res.x(); ++x) out->row(y)[x] = engineColour(res, x, y) | 0xFF000000u;
  const std::string path = (dir / (name + ".png")).string();
  draw::writePng(*out, path);
  return path;
}


}  // namespace zrv::lomast::etest
