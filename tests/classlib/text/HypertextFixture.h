// What the help engine's tests share: a scratch registry (so the core reads the resource library
// packed in the build tree), a private temporary folder for the resource cache files, a form with
// one picture box as the device, and an engine whose events are written down in order.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "classlib/text/cls_Hypertext.h"
#include "platform/Error.h"
#include "platform/draw/PngWriter.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik {

// A form whose picture box is the device: 320 pixels wide, no border, the form in pixels.
class frmHelpHost : public forms::Form {
  ZRV_OBJECT(frmHelpHost)
 public:
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmHelpHost
  Caption = "Help"
  Width = 6000
  Height = 6000
  ScaleMode = 3
  Begin PictureBox picHelp
    BorderStyle = 0
    Left = 0
    Top = 0
    Width = 320
    Height = 100
  End
End
)";
  frmHelpHost() : Form(kDesign) {}
  forms::PictureBox& picHelp() { return control<forms::PictureBox>("picHelp"); }
};

namespace helptest {

// The engine's events as text lines, in the order they came.
struct EventLog {
  std::vector<std::string> lines;
  std::vector<ScopedConnection> keep;
  void attach(cls_Hypertext& h) {
    keep.emplace_back(h.JUMP.connect([this](const std::string& p) { lines.push_back("JUMP " + p); }));
    keep.emplace_back(h.DONE.connect([this] { lines.push_back("DONE"); }));
    keep.emplace_back(h.ERROR.connect(
        [this](const std::string& e, const std::string& c) { lines.push_back("ERROR " + e + " | " + c); }));
    keep.emplace_back(h.DESCRIPTION.connect([this](const std::string& d) { lines.push_back("DESCRIPTION " + d); }));
    keep.emplace_back(h.ExecuteEvent.connect([this](const std::string& c) { lines.push_back("EXECUTE " + c); }));
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
  }
};

// A page statement whose text may hold blanks. A brace group would be run as one command, so the
// text stands between two "{HIDE- \"}" marks: their quotes keep the blanks inside one word of the
// statement, and the renderer sees two commands that change nothing in a visible body.
inline std::string pageOf(const std::string& id, const std::string& title, const std::string& body,
                          const std::string& header = "{HIDE+}") {
  return "PAGE " + id + " " + title + " " + header + " {HIDE- \"}" + body + "{HIDE- \"};";
}

inline std::string pictureFolder() {
  const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

// Writes the device's persistent image to a PNG beside the test program and prints its path.
inline void writeDevicePng(forms::PictureBox& box, const std::string& name) {
  const draw::Surface* s = box.drawSurface().imagePixels();
  ASSERT_NE(s, nullptr);
  const std::string path = pictureFolder() + name;
  // Only the drawing area: the image may be larger than the box once was.
  auto area = draw::Surface::create(static_cast<int>(box.ScaleWidth()), static_cast<int>(box.ScaleHeight()));
  for (int y = 0; y < area->height() && y < s->height(); ++y)
    for (int x = 0; x < area->width() && x < s->width(); ++x) area->row(y)[x] = s->row(y)[x];
  EXPECT_TRUE(draw::writePng(*area, path));
  std::printf("picture: %s\n", path.c_str());
}

// 0x00RRGGBB at a pixel of the device's persistent image.
inline uint32_t devicePixel(forms::PictureBox& box, int x, int y) {
  const draw::Surface* s = box.drawSurface().imagePixels();
  return s == nullptr ? 0xFFFFFFFFu : s->row(y)[x] & 0xFFFFFFu;
}

class HypertextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = ::getenv("TMPDIR");
    savedTmp_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
  }
  void TearDown() override {
    host.reset();
    forms::resetFormsForTests();
    if (savedTmp_)
      ::setenv("TMPDIR", savedTmp_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  // An engine with only the given source (no resource pages), its events logged.
  Ref<cls_Hypertext> engine(const std::string& source) {
    auto h = make<cls_Hypertext>();
    h->INCLUDE(source);
    log.attach(*h);
    return h;
  }
  // The same on a device of the host form.
  Ref<cls_Hypertext> engineOnDevice(const std::string& source) {
    auto h = engine(source);
    host = make<frmHelpHost>();
    h->setDEVICE(host->picHelp().self());
    return h;
  }
  forms::PictureBox& box() { return host->picHelp(); }

  static int errorNumber(const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  }
  static std::string errorText(const std::function<void()>& f) {
    try {
      f();
    } catch (const Error& e) {
      return e.description();
    }
    return {};
  }

  test::ScratchRegistry registry_;
  test::TempFolder temp_;
  EventLog log;
  Ref<frmHelpHost> host;

 private:
  std::optional<std::string> savedTmp_;
};

}  // namespace helptest
}  // namespace zrv::stavik
