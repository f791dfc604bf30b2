/*
 * Draws a scaled pad picture and turns mouse positions into command texts by looking up colours in
 * a raster held in memory. drawFace builds that raster, the drawn size and the zone table, so the
 * mouse handlers find zones only after it has run. A press stores its command in pending_ and
 * swaps the face through hDrawFace; the click that follows raises the stored command, and a
 * release brings the resting face back. lastButton_ and lastColor_ are shared by the mouse
 * handlers to tell a new press from a repeated one.
 */
#include "controls/pictures/ctl_Dolly.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_Colors.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_Tools.h"
#include "controls/pictures/DollyArt.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

namespace {

constexpr int16_t kDollyPixels = 3;
constexpr int16_t kDollyPointer = 99;
constexpr int32_t kDollyMagenta = 0xFF00FF;
constexpr int32_t kDollyOffsetXMissing = -26;
// The zone colours in the order of the button table.
constexpr int32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kBlue = 0xFF0000, kCyan = 0xFFFF00, kRed = 0x0000FF,
                  kGreen = 0x00FF00, kYellow = 0x00FFFF;

// Runs one step and drops a standard exception, so a failing step does not stop those after it.
// Code that follows must cope with values the step left as they were; exceptions of other types
// still pass through.
template <class F>
void dollyStep(F&& step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

ZRV_CLASS(ctl_Dolly, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("ENABLED", forms::asMember<ctl_Dolly>(&ControlContract::ENABLED), &ctl_Dolly::letENABLED);
  declareContractIdentity(c);
  c.prop("BackColor", &ctl_Dolly::BackColorValue, &ctl_Dolly::letBackColor);
  c.prop("ShowEdges", &ctl_Dolly::ShowEdges, &ctl_Dolly::letShowEdges);
  c.prop("OffsetX", &ctl_Dolly::OffsetX, &ctl_Dolly::letOffsetX);
  c.prop("OffsetY", &ctl_Dolly::OffsetY, &ctl_Dolly::letOffsetY);
  c.prop("Zoomfactor", &ctl_Dolly::Zoomfactor, &ctl_Dolly::letZoomfactor);
  c.event("Click", &ctl_Dolly::ClickCommand, {"pButton"});
  c.event("OVER", &ctl_Dolly::OVER, {"pButton"});
}

ctl_Dolly::ctl_Dolly() : ChromeControl("ctl_Dolly") {}

// Setters store their field before they call this, so that both the report and the redraw meet the
// new value.
void ctl_Dolly::changed(const char* key) {
  PropertyChanged(key);
  redraw();
}

void ctl_Dolly::letShowEdges(bool pValue) {
  // No PropertyChanged here, since writeBag does not store this flag.
  showEdges_ = pValue;
  redraw();
}
void ctl_Dolly::letOffsetX(int32_t pValue) {
  offsetX_ = pValue;
  changed("OffsetX");
}
void ctl_Dolly::letOffsetY(int32_t pValue) {
  offsetY_ = pValue;
  changed("OffsetY");
}
void ctl_Dolly::letZoomfactor(double pValue) {
  zoom_ = pValue;
  changed("Zoomfactor");
}

// ---- design -----------------------------------------------------------------------------------

void ctl_Dolly::writeBag(forms::PropertyBagRef& bag) {
  bag.WriteProperty("Enabled", ENABLED());
  bag.WriteProperty("BackColor", backColor_);
  bag.WriteProperty("OffsetX", offsetX_);
  bag.WriteProperty("OffsetY", offsetY_);
  bag.WriteProperty("Zoomfactor", zoom_);
}

void ctl_Dolly::readBag(forms::PropertyBagRef& bag) {
  // The fields are filled directly and not through the let members, which would report and redraw
  // once for each value. The caller redraws once when all of them are in place.
  storeEnabled(bag.ReadProperty("Enabled", true).toBool());
  backColor_ = bag.ReadProperty("BackColor", static_cast<int32_t>(Control::BackColor())).toLong();
  offsetX_ = bag.ReadProperty("OffsetX", kDollyOffsetXMissing).toLong();
  offsetY_ = bag.ReadProperty("OffsetY", 0).toLong();
  zoom_ = bag.ReadProperty("Zoomfactor", 1.0).toDouble();
}

// ---- drawing ----------------------------------------------------------------------------------

void ctl_Dolly::hDrawFace(const char* key) {
  // Noted before any drawing is tried, so the count and the key tell which face was asked for
  // last, even if a step below fails.
  ++faceDraws_;
  shownFace_ = key;
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  dollyStep([&] { s.setScaleMode(kDollyPixels); });
  // Copied with magenta left out, so the pad's gaps and surroundings stay key colour.
  dollyStep([&] {
    mdl_Draw::hDrawPicture(hDC(), s, offsetX_, offsetY_, Variant(DollyArt::picture(key)), zoom_, 4, false, 0, 0);
  });
  // The copy went to the device context, past the surface: the window shows it once refreshed.
  dollyStep([&] { Refresh(); });
  if (showEdges_) {
    // Two black outlines: the control's edge, then the scaled face at its offset. The second uses
    // the size worked out by the last drawFace.
    dollyStep([&] { s.box(0, 0, s.scaleWidth() - 1, s.scaleHeight() - 1, 0, false); });
    dollyStep([&] { s.box(offsetX_, offsetY_, offsetX_ + drawnWidth_, offsetY_ + drawnHeight_, 0, false); });
  }
}

// The order matters: the raster and the drawn size come first because the later steps read them,
// and the image is taken only after the resting face is in it.
void ctl_Dolly::drawFace() {
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  dollyStep([&] { s.setScaleMode(kDollyPixels); });
  // pic_Mask: the control's size, magenta where no zone lies.
  dollyStep([&] {
    maskWidth_ = static_cast<int32_t>(std::lround(s.scaleWidth()));
    maskHeight_ = static_cast<int32_t>(std::lround(s.scaleHeight()));
    // A negative side counts as 0; cast to size_t as it stands, it would ask for an enormous
    // raster.
    mask_.assign(static_cast<size_t>(std::max(maskWidth_, 0)) * static_cast<size_t>(std::max(maskHeight_, 0)),
                 kDollyMagenta);
  });
  // Kept as whole pixels for the outlines and the mask loop. A zoom of 0 or less gives no positive
  // size, and the mask then stays magenta throughout, with no zone to hit.
  drawnWidth_ = mdl_Colors::detail::roundEven(naturalWidth_ * zoom_);
  drawnHeight_ = mdl_Colors::detail::roundEven(naturalHeight_ * zoom_);
  // From here on the drawing lands in the persistent image, which is also what makes
  // UserControl_Paint stand back.
  dollyStep([&] { letAutoRedraw(true); });
  dollyStep([&] { setMaskColor(kDollyMagenta); });
  // Wipes the whole area first, or a face drawn earlier at another offset or zoom would still show
  // beside the new one.
  dollyStep([&] { s.box(0, 0, s.scaleWidth(), s.scaleHeight(), kDollyMagenta, true); });
  hDrawFace("bit");
  // The mask "hot", stretched from the whole picture onto the drawn size at the offset.
  if (drawnWidth_ > 0 && drawnHeight_ > 0) {
    // Visits just the part of the face that lies inside the control. With an offset of -26, a
    // drawn width of 200 and a control 150 wide, x runs from 0 up to 150, because -26 + 200 = 174
    // is cut at the edge. The far edges are added in 64 bits so that a large offset cannot
    // overflow.
    const int32_t x0 = std::max(offsetX_, 0), y0 = std::max(offsetY_, 0);
    const auto x1 = static_cast<int32_t>(std::min<int64_t>(int64_t{offsetX_} + drawnWidth_, maskWidth_));
    const auto y1 = static_cast<int32_t>(std::min<int64_t>(int64_t{offsetY_} + drawnHeight_, maskHeight_));
    for (int32_t y = y0; y < y1; ++y) {
      // Maps a drawn row back to its source row. If the face is drawn at half of kFaceSize, the
      // tenth row below the offset reads source row 20. The loop bounds keep the result from 0 to
      // kFaceSize - 1.
      const auto sy = static_cast<int32_t>(int64_t{y - offsetY_} * DollyArt::kFaceSize / drawnHeight_);
      for (int32_t x = x0; x < x1; ++x) {
        const auto sx = static_cast<int32_t>(int64_t{x - offsetX_} * DollyArt::kFaceSize / drawnWidth_);
        mask_[static_cast<size_t>(y) * static_cast<size_t>(maskWidth_) + static_cast<size_t>(x)] =
            DollyArt::maskColorAt(sx, sy);
      }
    }
  }
  dollyStep([&] {
    // The shape comes from the resting face. hDrawFace does not renew it, so pressed faces appear
    // within the same outline.
    Ref<draw::StdPicture> image = Image();
    drawSurface().setBackgroundPicture(image->picture());
    setMaskPicture(image);
  });
  dollyStep([&] { setMouseIcon(DollyArt::picture("Hand")); });
  // lookUp goes by the position in this table, so the order here and its chain of tests must
  // change together.
  const int32_t zones[7] = {kBlack, kWhite, kBlue, kCyan, kRed, kGreen, kYellow};
  for (int i = 0; i < 7; ++i) zones_[i] = zones[i];
}

int32_t ctl_Dolly::maskColor(int32_t x, int32_t y) const {
  // -1 cannot be taken for a zone, as the zone colours lie between 0 and 0xFFFFFF. 0 would not do,
  // because black is a zone.
  if (x < 0 || y < 0 || x >= maskWidth_ || y >= maskHeight_) return -1;
  return mask_[static_cast<size_t>(y) * static_cast<size_t>(maskWidth_) + static_cast<size_t>(x)];
}

bool ctl_Dolly::lookUp(int32_t color, float X, float Y, Row& row) const {
  // If the size cannot be read both halves stay 0, and a position inside the control then counts
  // as lower and right.
  double halfW = 0, halfH = 0;
  dollyStep([&] {
    halfW = const_cast<ctl_Dolly*>(this)->ScaleWidth() / 2;
    halfH = const_cast<ctl_Dolly*>(this)->ScaleHeight() / 2;
  });
  // The middle itself belongs to the lower and right halves: in a control 200 high, Y = 99 is
  // upper and Y = 100 is lower.
  const bool upper = Y < halfH, left = X < halfW;
  // For the black and white zones the half changes just the hover text; the command and the
  // pressed face are the same in both. A colour that matches no zone leaves row untouched.
  if (color == zones_[0]) row = {"SCALE.UNDO", "d03", upper ? "ZOOM.OUT" : "SCALE.UNDO"};
  else if (color == zones_[1]) row = {"SCALE.MANUAL", "d04", upper ? "ZOOM.IN" : "SCALE.MANUAL"};
  else if (color == zones_[2]) row = upper ? Row{"SCALE.UP", "d05", "SCALE.UP"} : Row{"SCALE.DOWN", "d07", "SCALE.DOWN"};
  else if (color == zones_[3])
    row = upper ? Row{"SCALE.STRETCH.Y", "d09", "SCALE.STRETCH.Y"} : Row{"SCALE.SHRINK.Y", "d11", "SCALE.SHRINK.Y"};
  else if (color == zones_[4]) row = {"SCALE.AUTO", "d13", "SCALE.AUTO"};
  else if (color == zones_[5]) row = left ? Row{"SCALE.LEFT", "d08", "SCALE.LEFT"} : Row{"SCALE.RIGHT", "d06", "SCALE.RIGHT"};
  else if (color == zones_[6])
    row = left ? Row{"SCALE.SHRINK.X", "d12", "SCALE.SHRINK.X"} : Row{"SCALE.STRETCH.X", "d10", "SCALE.STRETCH.X"};
  else
    return false;
  return true;
}

// ---- mouse ------------------------------------------------------------------------------------

void ctl_Dolly::UserControl_MouseDown(int16_t Button, int16_t /*Shift*/, float X, float Y) {
  if (!ENABLED()) return;
  const int32_t color = maskColor(static_cast<int32_t>(std::lround(X)), static_cast<int32_t>(std::lround(Y)));
  // A second press on the same spot, with no move since the release, ends here with pending_ still
  // filled, so its click raises the same command again.
  if (Button == lastButton_ && color == lastColor_) return;
  // Emptied before the lookup, so a press beside the zones leaves no command and the click after
  // it does nothing.
  pending_.clear();
  lastButton_ = Button;
  lastColor_ = color;
  Row row{};
  if (lookUp(color, X, Y, row)) {
    pending_ = row.command;
    hDrawFace(row.face);
  } else {
    hDrawFace("bit");
  }
}

void ctl_Dolly::controlMouseMove(int16_t Button, int16_t /*Shift*/, float X, float Y) {
  if (!ENABLED()) return;
  const int32_t color = maskColor(static_cast<int32_t>(std::lround(X)), static_cast<int32_t>(std::lround(Y)));
  dollyStep([&] {
    // The pixel at (1, 1) stands for the surroundings of the pad: over its colour the normal
    // pointer returns, elsewhere the hand is shown. The pointer is set only when it has to change.
    if (color == maskColor(1, 1)) {
      if (MousePointer() == kDollyPointer) setMousePointer(0);
    } else if (MousePointer() != kDollyPointer) {
      setMousePointer(kDollyPointer);
    }
  });
  // Hovering records button 0, so the next press differs in its button and passes the test in
  // MouseDown even over the same colour.
  lastButton_ = Button;
  lastColor_ = color;
  Row row{};
  if (!lookUp(color, X, Y, row)) return;
  // The event hands out a changeable string, so listeners get a copy and not the table's text.
  std::string text = row.over;
  OVER.raise(text);
}

void ctl_Dolly::UserControl_MouseUp(int16_t Button, int16_t /*Shift*/, float X, float Y) {
  if (!ENABLED()) return;
  lastColor_ = -1;
  const int32_t color = maskColor(static_cast<int32_t>(std::lround(X)), static_cast<int32_t>(std::lround(Y)));
  if (Button == lastButton_ && color == -1) return;
  lastButton_ = Button;
  lastColor_ = color;
  hDrawFace("bit");
}

void ctl_Dolly::UserControl_Click() {
  if (!ENABLED() || pending_.empty()) return;
  // Listeners may alter this copy; the executor below is still given the command from pending_.
  std::string command = pending_;
  ClickCommand.raise(command);
  dollyStep([&] {
    // Comes after the event, so listeners act first. "SCALE.UP" is passed on as "SCALE.UP();", and
    // without an executor the event is all that happens.
    if (ObjectRef e = mdl_Tools::hGetByType(self(), "ctl_Executor")) dispatch::invoke(e, "DoExecute", pending_ + "();");
  });
}

// ---- platform events --------------------------------------------------------------------------

Variant ctl_Dolly::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                            const Variant& pData2, const ObjectRef& pDataObjet) {
  if (pTopic != "D" && pTopic != "DRAWALL") return Variant();
  return ChromeControl::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
}

void ctl_Dolly::UserControl_Initialize() {
  zoom_ = 1;
  dollyStep([&] { setScaleMode(kDollyPixels); });
  dollyStep([&] { setBackStyle(forms::vbTransparent); });
  dollyStep([&] { UserControl::setBackColor(kDollyMagenta); });
  dollyStep([&] { setMaskColor(kDollyMagenta); });
  // drawFace multiplies this size by the zoom, so it has to be known before the first drawing.
  dollyStep([&] {
    // The resting face's size, from its HIMETRIC units to pixels.
    const auto* face = dynamic_cast<const draw::StdPicture*>(DollyArt::picture("bit").get());
    naturalWidth_ = face->picture().pixelWidth();
    naturalHeight_ = face->picture().pixelHeight();
  });
  dollyStep([&] { setMouseIcon(DollyArt::picture("Hand")); });
  backColor_ = static_cast<int32_t>(Control::BackColor());
}

void ctl_Dolly::UserControl_InitProperties() {
  offsetX_ = 0;
  offsetY_ = 0;
  storeEnabled(true);
}

void ctl_Dolly::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  readBag(PropBag);
  redraw();
}

void ctl_Dolly::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) { writeBag(PropBag); }
// Once drawn, the pad's face lives in its persistent image, which the platform repaints itself; a
// paint request then must not draw the resting face over a pressed one.
void ctl_Dolly::UserControl_Paint() {
  if (!AutoRedraw()) redraw();
}
// The raster has the control's size, so a new size needs the full redraw and not just another copy
// of the face.
void ctl_Dolly::UserControl_Resize() { redraw(); }

std::vector<std::string> ctl_Dolly::propertyPages() const { return {"ZRV_Kavrin.pag_Info"}; }

}  // namespace zrv::kavrin
