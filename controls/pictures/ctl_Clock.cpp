/*
 * Paints a dial picture, the day of the month and three hands onto the control's surface, and
 * keeps the control as large as the dial. The one-second timer and paint requests go straight to
 * hDraw, while set-up, resizes and the queue's redraw topics go through hResize, which settles
 * size and mask before it calls hDraw. Both take the dial from the shared resource form. A
 * finished drawing leaves its angles and positions in reading_.
 */
#include "controls/pictures/ctl_Clock.h"

#include <chrono>
#include <cmath>
#include <memory>

#include "controls/Library.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/DrawSurface.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

constexpr int16_t kClockPixels = 3;
constexpr double kClockPi = 3.14159;
constexpr int32_t kClockMagenta = 0xFF00FF;
constexpr int32_t kDateGrey = 0x808080;   // RGB(128, 128, 128)
constexpr int32_t kFrameGrey = 0xC0C0C0;  // RGB(192, 192, 192)
constexpr double kTickInner = 32, kTickOuter = 36;
constexpr double kDateBottom = 95, kDateBase = 97;

}  // namespace

ZRV_CLASS(ctl_Clock, kLibrary, ClassKind::Creatable, "") { forms::declareUserControlMembers(c); }

ctl_Clock::ctl_Clock() : ChromeControl("ctl_Clock") {}

void ctl_Clock::UserControl_Initialize() {
  chromeStep([&] { setBackStyle(forms::vbTransparent); });
  chromeStep([&] { setMaskColor(kClockMagenta); });
  // The callback carries a bare this, so it also holds a weak reference and tests it before
  // drawing. A strong one would let the timer, which the control owns, keep the control alive.
  std::weak_ptr<Object> weak = self();
  timer_ = Timer(std::chrono::milliseconds(1000), [this, weak] {
    if (!weak.expired()) hDraw();
  });
}

void ctl_Clock::hDraw() {
  if (window() == 0) return;  // nothing to draw on yet: the first paint comes
  forms::DrawSurface& s = drawSurface();
  chromeStep([&] { setScaleMode(kClockPixels); });
  Ref<frm_ResourceControls> res;
  chromeStep([&] { res = frm_ResourceControls::current(); });
  chromeStep([&] {
    const auto& dial = res->pic_Clock().Picture();
    // A dial of another picture type is not painted, but the date, ticks and hands still are.
    const auto* pic = dynamic_cast<const draw::StdPicture*>(dial.get());
    if (pic != nullptr) s.paintPicture(pic->picture(), 0, 0);
  });
  // One reading for the date and all three hands.
  const datetime::Parts now = datetime::toParts(clock::now());
  Reading r;
  chromeStep([&] {
    forms::FontDesc f;
    f.name = "Arial";
    f.size = 10;
    f.weight = 700;
    s.setFont(f);
    r.day = std::to_string(now.day);
    r.textWidth = s.textWidth(r.day);
    // Centred on the dial: a text 12 wide and 16 high starts at 67 - 6 = 61, with its top at 97 -
    // 16 - 2 = 79.
    r.textLeft = kCentreX - r.textWidth / 2;
    r.textTop = kDateBase - s.textHeight(r.day) - 2;
    s.setCurrentX(r.textLeft);
    s.setCurrentY(r.textTop);
    s.setForeColor(kDateGrey);
    s.print(r.day);
    s.setForeColor(0);
  });
  chromeStep([&] {
    s.setDrawWidth(1);
    // Measured from "99" and not from the day, so the frame keeps its size when the day has one
    // digit. It relies on the font set in the step before.
    const double w = s.textWidth("99"), h = s.textHeight("99");
    r.frameLeft = kCentreX - w / 2;
    r.frameTop = kDateBase - h - 2;
    r.frameRight = kCentreX + w / 2;
    r.frameBottom = kDateBottom;
    s.line(r.frameLeft, r.frameTop, r.frameRight, r.frameBottom, kFrameGrey, "B");
  });
  auto at = [](double angle, double radius, double& x, double& y) {
    // The y axis grows downwards, so a growing angle turns clockwise: 90 degrees at radius 36
    // gives (67, 101), the place of the 6.
    x = kCentreX + radius * std::cos(angle * kClockPi / 180);
    y = kCentreY + radius * std::sin(angle * kClockPi / 180);
  };
  auto ray = [&](double angle, double from, double to) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    at(angle, from, x1, y1);
    at(angle, to, x2, y2);
    s.line(x1, y1, x2, y2, 0);
  };
  chromeStep([&] {
    for (int a = 0; a <= 360; a += 30) ray(a, kTickInner, kTickOuter);
  });
  // Taking off 15 makes zero point straight up: second 0 gives -90 degrees, 15 gives 0 and 45
  // gives 180.
  r.second = (now.second - 15) * 360.0 / 60;
  r.minute = (now.minute - 15) * 360.0 / 60;
  // Minutes since midnight on a dial of 720 minutes, so the hand creeps between the hours: 15:30
  // gives 930 * 360 / 720 - 90 = 375 degrees, the same place as 15.
  r.hour = (now.minute + 60.0 * now.hour) * 360 / 720 - 90;
  chromeStep([&] { ray(r.second, 0, kHandLength); });
  chromeStep([&] {
    s.setDrawWidth(2);
    ray(r.minute, 0, kHandLength);
  });
  chromeStep([&] {
    s.setDrawWidth(3);
    ray(r.hour, 0, 0.6 * kHandLength);
  });
  chromeStep([&] { s.setDrawWidth(1); });
  // Stored last and as a whole; a call that returns early for want of a window keeps the earlier
  // reading.
  reading_ = r;
}

void ctl_Clock::hResize() {
  // Setting the width or height below can raise Resize, which would come back here. Done clears
  // the flag on every way out, exceptions included.
  if (resizing_) return;
  resizing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{resizing_};
  Ref<frm_ResourceControls> res;
  chromeStep([&] { res = frm_ResourceControls::current(); });
  // The dial's size (its picture box takes the picture's) in the container's units, in whole units.
  chromeStep([&] {
    const auto* pic = dynamic_cast<const draw::StdPicture*>(res->pic_Clock().Picture().get());
    if (pic == nullptr) return;
    forms::Form* f = form();
    // Without a form there is no container scale to ask, and mode 1 is used.
    const int16_t to = f != nullptr ? f->ScaleMode() : int16_t{1};
    auto ext = ExtenderObject();
    const double cw = std::nearbyint(scaleSpaceOf().convertX(pic->picture().pixelWidth(), kClockPixels, to));
    const double ch = std::nearbyint(scaleSpaceOf().convertY(pic->picture().pixelHeight(), kClockPixels, to));
    // Compared as float, the type handed to the setter, so a size already in place is not set
    // again.
    if (ext->Width() != static_cast<float>(cw)) ext->setWidth(static_cast<float>(cw));
    if (ext->Height() != static_cast<float>(ch)) ext->setHeight(static_cast<float>(ch));
  });
  chromeStep([&] { setMaskPicture(res->pic_Clock().Picture()); });
  hDraw();
}

Variant ctl_Clock::CALLBACK(const ObjectRef& /*pCaller*/, const std::string& pTopic, const Variant& /*pData1*/,
                            const Variant& /*pData2*/, const ObjectRef& /*pDataObjet*/) {
  if (pTopic == "D" || pTopic == "DRAWALL") hResize();
  return Variant();
}

// The platform raises no Resize when a control is made: the dial's size is taken as the control
// is set up, as a first resize would.
void ctl_Clock::UserControl_InitProperties() { hResize(); }
void ctl_Clock::UserControl_ReadProperties(forms::PropertyBagRef& /*PropBag*/) { hResize(); }
void ctl_Clock::UserControl_Paint() { hDraw(); }
void ctl_Clock::UserControl_Resize() { hResize(); }

}  // namespace zrv::kavrin
