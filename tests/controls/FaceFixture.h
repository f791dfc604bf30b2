// What the face drawing tests share: a form whose picture box (AutoRedraw, no border, in pixels)
// is the face surface, its pixels read back as colours; and a recording surface that writes down
// every call the drawing core makes, with a fixed-width font (6 pixels a character, 13 a line).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ControlFixture.h"
#include "controls/foundation/FaceSurface.h"
#include "platform/Error.h"
#include "platform/draw/Surface.h"
#include "platform/forms/Form.h"
#include "platform/forms/PictureBox.h"

namespace zrv::kavrin::test {

// Gives the face drawing tests two targets: a real picture box whose pixels are read back, and a
// recorder that turns drawing calls into lines of text. For the first, FaceTest::open loads the
// form, sizes the box and wraps it in a ControlFaceSurface; it has to run before the other
// helpers, which reach through the form or that surface. The recorder needs no form: its drawing
// state is in public fields that a test can preset and read, and its log keeps the calls in order.
class frmFaceHost : public forms::Form {
  ZRV_OBJECT(frmFaceHost)
 public:
  // AutoRedraw keeps the drawing in an image that at can read back. ScaleMode 3 on the form and on
  // the box makes sizes and drawing coordinates pixels.
  static constexpr const char* kDesign = R"(ZRVFORM 1
Begin Form frmFaceHost
  Caption = "Faces"
  Width = 9000
  Height = 7000
  ScaleMode = 3
  Begin PictureBox picFace
    BorderStyle = 0
    AutoRedraw = True
    ScaleMode = 3
    Left = 0
    Top = 0
    Width = 100
    Height = 24
  End
End
)";
  frmFaceHost() : Form(kDesign) {}
  forms::PictureBox& picFace() { return control<forms::PictureBox>("picFace"); }
};

// Colours are 0x00BBGGRR, so red is the low byte and blue the high one.
inline constexpr int32_t kWhite = 0xFFFFFF;
inline constexpr int32_t kRed = 0x0000FF;
inline constexpr int32_t kBlue = 0xFF0000;

class FaceTest : public ControlTest {
 protected:
  // A white w x h pixel face surface.
  void open(int w, int h, int32_t back = kWhite) {
    form_ = make<frmFaceHost>();
    form_->loadForm();
    pic().setWidth(static_cast<float>(w));
    pic().setHeight(static_cast<float>(h));
    pic().setBackColor(back);
    // Made last, from a box that already has its size and colour. It refers to the box, so it must
    // not outlive form_.
    surface_ = std::make_unique<ControlFaceSurface>(pic(), pic().drawSurface(), pic().scaleSpaceOf());
  }
  void TearDown() override {
    // The surface goes first because it refers to the box, then the form, and the base class
    // resets the forms at the end.
    surface_.reset();
    form_.reset();
    ControlTest::TearDown();
  }
  forms::PictureBox& pic() { return form_->picFace(); }
  FaceSurface& surface() { return *surface_; }
  int32_t hdc() { return pic().hDC(); }
  // The colour (0x00BBGGRR) of a pixel.
  uint32_t at(int x, int y) {
    const draw::Surface* image = pic().drawSurface().imagePixels();
    // Without an image the result is 0xFFFFFFFF, which no colour equals because real ones are cut
    // to 24 bits. A missing drawing therefore never passes for a white one, and marked reports the
    // whole area.
    if (image == nullptr) return 0xFFFFFFFFu;
    return draw::colorFromPixel(image->pixel(x, y)) & 0xFFFFFF;
  }
  // The pixels of the area that are not the back colour.
  std::set<std::pair<int, int>> marked(int w, int h, uint32_t back = kWhite) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (at(x, y) != back) out.insert({x, y});
    return out;
  }

  Ref<frmFaceHost> form_;
  std::unique_ptr<ControlFaceSurface> surface_;
};

// Writes every call down as a line of text ("line 0,0-10,0 c255", "print A;" ...).
class RecordingSurface final : public FaceSurface {
 public:
  std::vector<std::string> log;
  int16_t pointer = 0;
  int16_t mode = 1;
  double width = 100, height = 24;  // pixels
  int32_t fore = 0, back = kWhite, fill = 0;
  int16_t fillStyle_ = 1, drawStyle_ = 0;
  forms::FontDesc font_{"Tahoma", 8.25, 400, false, false, false, 0};
  double x = 0, y = 0;

  // The prints only, as "text@x,y" with "_" after an underlined character.
  std::vector<std::string> prints() const { return filter("print "); }
  // Returns the entries that begin with the prefix, with the prefix cut off and in call order. The
  // blank belongs to the prefix: "box " finds outlines only, because filled boxes are logged as
  // "boxf ".
  std::vector<std::string> filter(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : log)
      if (l.rfind(prefix, 0) == 0) out.push_back(l.substr(prefix.size()));
    return out;
  }

  int32_t hdc() override { return 0; }
  int16_t mousePointer() override { return pointer; }
  void setMousePointer(int16_t v) override {
    pointer = v;
    log.push_back("pointer " + std::to_string(v));
  }
  void setMouseIcon(const ObjectRef&) override { log.push_back("icon"); }
  int16_t scaleMode() override { return mode; }
  // Not logged, as with the other setters that only store a value; a changed text colour, for
  // instance, shows in the next print entry.
  void setScaleMode(int16_t m) override { mode = m; }
  // The width field is in pixels. Mode 3 returns it as it is and any other mode gives twips, so
  // 100 becomes 1500.
  double scaleWidth() override { return mode == 3 ? width : width * 15; }
  double scaleHeight() override { return mode == 3 ? height : height * 15; }
  double scaleX(double v, int16_t from, int16_t to) override { return convert(v, from, to); }
  double scaleY(double v, int16_t from, int16_t to) override { return convert(v, from, to); }
  int32_t foreColor() override { return fore; }
  void setForeColor(int32_t c) override { fore = c; }
  int32_t backColor() override { return back; }
  void setBackColor(int32_t c) override {
    back = c;
    log.push_back("back " + std::to_string(c));
  }
  int32_t fillColor() override { return fill; }
  void setFillColor(int32_t c) override { fill = c; }
  int16_t fillStyle() override { return fillStyle_; }
  void setFillStyle(int16_t s) override { fillStyle_ = s; }
  int16_t drawStyle() override { return drawStyle_; }
  void setDrawStyle(int16_t s) override { drawStyle_ = s; }
  forms::FontDesc font() override { return font_; }
  void setFont(const forms::FontDesc& f) override { font_ = f; }
  void setFontObject(const ObjectRef& f) override {
    // Raised before the entry is written, so a null font leaves no trace in the log. A font object
    // that is given is logged but does not change font_.
    if (!f) raise(err::ObjectNotSet);
    log.push_back("font");
  }
  double currentX() override { return x; }
  double currentY() override { return y; }
  void setCurrentX(double v) override { x = v; }
  void setCurrentY(double v) override { y = v; }
  // Counts bytes, so "Abc" is 18 wide whatever font is set.
  double textWidth(std::string_view t) override { return 6.0 * static_cast<double>(t.size()); }
  double textHeight(std::string_view) override { return 13; }
  void line(double x1, double y1, double x2, double y2, int32_t c) override {
    log.push_back("line " + pt(x1, y1) + "-" + pt(x2, y2) + " c" + std::to_string(c));
  }
  void box(double x1, double y1, double x2, double y2, int32_t c, bool filled) override {
    log.push_back(std::string(filled ? "boxf " : "box ") + pt(x1, y1) + "-" + pt(x2, y2) + " c" + std::to_string(c));
  }
  void pset(double px, double py, int32_t c) override { log.push_back("pset " + pt(px, py) + " c" + std::to_string(c)); }
  void print(std::string_view t, bool stay) override {
    std::string entry = std::string(t);
    // An empty text gets no underline mark, since there is no character to underline.
    if (font_.underline && !t.empty()) entry += "_";
    // The position logged is the one before the print moves it. An underlined "A" printed at 0,0
    // in black and staying on the line reads "print A_@0,0 c0;".
    log.push_back("print " + entry + "@" + pt(x, y) + " c" + std::to_string(fore) + (stay ? ";" : ""));
    // Staying moves x on by the text's width, so "A" and then "B" land at 0 and 6. Otherwise x
    // returns to 0 and y goes down one line of 13.
    if (stay) {
      x += textWidth(t);
    } else {
      x = 0;
      y += 13;
    }
  }
  void paintPicture(const ObjectRef&, double px, double py, double w, double h) override {
    log.push_back("paint " + pt(px, py) + " " + pt(w, h));
  }
  void paintPictureFrom(const ObjectRef&, double px, double py, double w, double h, double sx, double sy, double sw,
                        double sh) override {
    log.push_back("paint " + pt(px, py) + " " + pt(w, h) + " from " + pt(sx, sy) + " " + pt(sw, sh));
  }

 private:
  static std::string num(double v) {
    std::ostringstream s;
    // The stream's default format drops trailing zeros, so 10.0 is logged as "10" and 2.5 as
    // "2.5", and expected texts can be written plainly.
    s << v;
    return s.str();
  }
  static std::string pt(double a, double b) { return num(a) + "," + num(b); }
  // Pixels (3) and HiMetric (8) only: 1 pixel = 26.4583 HiMetric at 96 dots per inch.
  static double convert(double v, int16_t from, int16_t to) {
    // Each value goes through pixels: mode 8 is scaled by 96 / 2540, mode 1 is divided by 15, and
    // other modes count as pixels already. From mode 1 to mode 8, 1500 becomes 100 pixels and then
    // about 2645.83.
    auto toPixels = [](double value, int16_t m) { return m == 8 ? value * 96.0 / 2540.0 : (m == 1 ? value / 15 : value); };
    const double p = toPixels(v, from);
    return to == 8 ? p * 2540.0 / 96.0 : (to == 1 ? p * 15 : p);
  }
};

}  // namespace zrv::kavrin::test
