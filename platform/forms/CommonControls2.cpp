/*
 * Publishes a progress bar and a flat scroll bar to the object system and the control registry,
 * and holds their property checks and painting. The property setters raise an error before they
 * touch a field, so a rejected value leaves the control as it was. For the progress bar they keep
 * Min <= Value <= Max, which the geometry relies on: filledRect turns the three numbers into
 * pixels and paint draws blocks or one solid bar inside that rectangle. The flat scroll bar keeps
 * only its appearance here; its orientation, range and pressed state come from the scroll bar base
 * class and its ScrollPart.
 */
#include "platform/forms/CommonControls2.h"

#include <algorithm>
#include <cmath>

#include "platform/forms/ControlClasses.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

ZRV_CLASS(ProgressBar, "MSComctlLib", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declarePointerMembers(c);
  c.get("hWnd", asMember<ProgressBar>(&Control::hWnd));
  c.prop("Min", &ProgressBar::Min, &ProgressBar::setMin);
  c.prop("Max", &ProgressBar::Max, &ProgressBar::setMax);
  c.prop("Value", &ProgressBar::Value, &ProgressBar::setValue);
  c.prop("Orientation", &ProgressBar::Orientation, &ProgressBar::setOrientation);
  c.prop("Scrolling", &ProgressBar::Scrolling, &ProgressBar::setScrolling);
  c.prop("Appearance", &ProgressBar::Appearance, &ProgressBar::setAppearance);
  c.defaultMember("Value");
  declareInputEvents(c, false);
}

ZRV_CLASS(FlatScrollBar, "MSComCtl2", ClassKind::NotCreatable, "") {
  declareScrollBarMembers(c);
  declarePointerMembers(c);
  c.prop("Orientation", &FlatScrollBar::Orientation, &FlatScrollBar::setOrientation);
  c.prop("Appearance", &FlatScrollBar::Appearance, &FlatScrollBar::setAppearance);
}

namespace {
// The initializer runs for its side effect during static initialization, so the registry must
// already be usable then. Nothing in this file reads the constant. Each control goes in under its
// short and its library-qualified name with the same factory, and the cast gives both factories
// the common Control pointer type.
[[maybe_unused]] const bool kCommonControls2Registered = [] {
  const ControlFactory progress = [] { return std::static_pointer_cast<Control>(make<ProgressBar>()); };
  const ControlFactory scroll = [] { return std::static_pointer_cast<Control>(make<FlatScrollBar>()); };
  registerControlClass("ProgressBar", progress);
  registerControlClass("MSComctlLib.ProgressBar", progress);
  registerControlClass("FlatScrollBar", scroll);
  registerControlClass("MSComCtl2.FlatScrollBar", scroll);
  return true;
}();

// NaN makes every ordered comparison false, so it would slip through the range tests in the
// setters; they call this first.
void checkFinite(float value) {
  if (!std::isfinite(value)) raise(err::InvalidPropertyValue);
}

constexpr int kBlockWidth = 8;  // a block of the standard bar and the gap after it
constexpr int kBlockGap = 2;
}  // namespace

// ---- ProgressBar -------------------------------------------------------------------------------

ProgressBar::ProgressBar() { setTwipRect(0, 0, 1935, 255); }

void ProgressBar::setMin(float value) {
  checkFinite(value);
  // Equality is allowed and gives an empty range, which filledRect handles without dividing by
  // zero.
  if (value > max_) raise(err::InvalidPropertyValue);
  min_ = value;
  // Raising Min can push Value up: with Value 20, a new Min of 30 makes it 30. The check above
  // already ensures that this cannot exceed Max.
  value_ = std::max(value_, min_);
  invalidate();
}

void ProgressBar::setMax(float value) {
  checkFinite(value);
  if (value < min_) raise(err::InvalidPropertyValue);
  max_ = value;
  value_ = std::min(value_, max_);
  invalidate();
}

void ProgressBar::setValue(float value) {
  checkFinite(value);
  if (value < min_ || value > max_) raise(err::InvalidPropertyValue);
  // Setting the same number again causes no repaint.
  if (value == value_) return;
  value_ = value;
  invalidate();
}

void ProgressBar::setOrientation(int16_t value) {
  if (value != 0 && value != 1) raise(err::InvalidPropertyValue);
  orientation_ = value;
  invalidate();
}

void ProgressBar::setScrolling(int16_t value) {
  if (value != 0 && value != 1) raise(err::InvalidPropertyValue);
  scrolling_ = value;
  invalidate();
}

void ProgressBar::setAppearance(int16_t value) {
  if (value != 0 && value != 1) raise(err::InvalidPropertyValue);
  appearance_ = value;
  invalidate();
}

// Insets the client area by two pixels a side, whatever the appearance, then cuts it to the filled
// share. The rectangle is empty or inverted when nothing is filled or the client area is too
// small.
RECT ProgressBar::filledRect(const RECT& client) const {
  RECT inner = client;
  gdi::InflateRect(&inner, -2, -2);
  // The subtraction is done in double because the difference of two extreme floats can overflow
  // single precision.
  const double share = max_ > min_ ? (static_cast<double>(value_) - min_) / (static_cast<double>(max_) - min_) : 0.0;
  if (orientation_ == 0) {
    const int length = static_cast<int>(inner.right - inner.left);
    int filled = static_cast<int>(std::lround(share * length));
    // Blocks are whole: a started block shows once half of it is reached, a full bar shows all.
    if (scrolling_ == 0 && filled < length) filled = (filled + kBlockWidth / 2) / kBlockWidth * kBlockWidth;
    // With a length of 100, a share of 0.5 gives 50, and (50 + 4) / 8 * 8 = 48, six blocks.
    // Rounding up can overshoot: with a length of 94, 93 becomes 96, and the minimum brings it
    // back to 94.
    inner.right = inner.left + std::min(filled, length);
  } else {
    const int length = static_cast<int>(inner.bottom - inner.top);
    int filled = static_cast<int>(std::lround(share * length));
    if (scrolling_ == 0 && filled < length) filled = (filled + kBlockWidth / 2) / kBlockWidth * kBlockWidth;
    // The bottom edge stays fixed and the top moves up, matching paint, which lays its vertical
    // blocks from the bottom.
    inner.top = inner.bottom - std::min(filled, length);
  }
  return inner;
}

void ProgressBar::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, 0x8000000Fu);
  if (appearance_ == 1)
    style::sunkenFrame(dc, client);
  else
    gdi::FrameRect(dc, &client, gdi::GetSysColorBrush(gdi::COLOR_BTNSHADOW));
  const RECT filled = filledRect(client);
  if (filled.right <= filled.left || filled.bottom <= filled.top) return;
  const uint32_t colour = enabledOnForm() ? 0x8000000Du : 0x80000010u;  // highlight; shadow when disabled
  if (scrolling_ == 1) {
    style::fill(dc, filled, colour);
    return;
  }
  if (orientation_ == 0) {
    for (int x = filled.left; x < filled.right; x += kBlockWidth) {
      // Each block covers six of its eight pixels. The minimum clips the last one on a full bar:
      // at a width of 100 it starts at 96 and is four pixels wide.
      const RECT block{x, filled.top, std::min(x + kBlockWidth - kBlockGap, static_cast<int>(filled.right)), filled.bottom};
      style::fill(dc, block, colour);
    }
  } else {
    for (int y = filled.bottom; y > filled.top; y -= kBlockWidth) {
      const RECT block{filled.left, std::max(y - kBlockWidth + kBlockGap, static_cast<int>(filled.top)), filled.right, y};
      style::fill(dc, block, colour);
    }
  }
}

// ---- FlatScrollBar -----------------------------------------------------------------------------

FlatScrollBar::FlatScrollBar() : ScrollBarControl(true) {}

// The numbering is the reverse of the progress bar's: 0 is vertical here.
void FlatScrollBar::setOrientation(int16_t value) {
  if (value != 0 && value != 1) raise(err::InvalidPropertyValue);
  setVertical(value == 0);
}

void FlatScrollBar::setAppearance(int16_t value) {
  // 2 is accepted and kept, but paint tests only for 0, so it draws the same as 1.
  if (value < 0 || value > 2) raise(err::InvalidPropertyValue);
  appearance_ = value;
  invalidate();
}

void FlatScrollBar::paint(HDC dc, const RECT& client) {
  if (appearance_ == 0) {
    ScrollBarControl::paint(dc, client);
    return;
  }
  ScrollPart& part = partForPaint();
  // The part gets its rectangle and direction before areaRect is asked for the arrows and the
  // thumb, since those calls pass only the area wanted.
  part.setRect(client, vertical());
  const bool enabled = enabledOnForm();
  style::fill(dc, client, 0x80000016u);  // the light 3-D colour, as the flat track shows it
  const bool upPressed = part.pressed() == ScrollPart::kLineUp;
  const bool downPressed = part.pressed() == ScrollPart::kLineDown;
  for (ScrollPart::Area a : {ScrollPart::kLineUp, ScrollPart::kLineDown}) {
    const RECT r = part.areaRect(a);
    style::fill(dc, r, 0x8000000Fu);
    style::thinFrame(dc, r, a == ScrollPart::kLineUp ? upPressed : downPressed);
    const bool near = a == ScrollPart::kLineUp;
    style::arrow(dc, r,
                 vertical() ? (near ? style::Arrow::Up : style::Arrow::Down)
                            : (near ? style::Arrow::Left : style::Arrow::Right),
                 enabled && part.span() > 0);
  }
  // Without a range to scroll, or when disabled, there is no thumb, and so no focus mark either,
  // as the mark is drawn inside it.
  if (enabled && part.span() > 0) {
    const RECT thumb = part.areaRect(ScrollPart::kThumb);
    style::fill(dc, thumb, 0x8000000Fu);
    style::thinFrame(dc, thumb, false);
    if (focused()) {
      RECT mark = thumb;
      gdi::InflateRect(&mark, -2, -2);
      style::focusMark(dc, mark);
    }
  }
}

}  // namespace zrv::forms
