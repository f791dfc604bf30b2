/*
 * Hooks the window messages of a form and paints two texts into its title bar with GDI. Creating
 * or loading the control ends in INIT, which connects the message handler to REDRAW, so a hooked
 * message repaints both texts from the stored properties. REDRAW chooses the colours, measures the
 * first text to find the place of the second, and hands each to drawText, which also records its
 * output for outputs() and fonts(). DEINIT undoes the hook. The handler reference doubles as the
 * mark that the form is hooked.
 */
#include "controls/chrome/ctl_WindowCaption.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "controls/Library.h"
#include "controls/chrome/ChromeFrame.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/InvisibleControls.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/draw/FontGdi.h"
#include "platform/forms/Form.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

namespace {

// Indexes for mdl_GlobalExtern::hSystemColor, not colours themselves.
constexpr int32_t kActiveCaptionText = 9;
constexpr int32_t kInactiveCaptionText = 19;
constexpr int32_t kDarkShadow = 21;
// What repaints the texts: position changed, shown, paint, draw item, size, activation of the
// window and of the application.
constexpr int32_t kCaptionMessages[] = {71, 24, 15, 43, 5, 6, 28};

// Gives 0, which is black, when the lookup does not reach its assignment.
int32_t captionSystemColor(int32_t index) {
  int32_t c = 0;
  chromeStep([&] { c = mdl_GlobalExtern::hSystemColor(index); });
  return c;
}

// Tahoma 8, upright and plain: the font of a text the design does not name.
Ref<draw::StdFont> captionFont() {
  auto f = make<draw::StdFont>();
  f->setName("Tahoma");
  // Currency counts in ten-thousandths, so 80000 is 8 points; points() divides it back.
  f->setSize(Currency::fromScaled(80000));
  f->setBold(false);
  f->setItalic(false);
  return f;
}

// Halves go to the even neighbour in the default rounding mode: 8.5 becomes 8 and 9.5 becomes 10.
int32_t whole(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

double points(const draw::StdFont& f) { return static_cast<double>(f.Size().scaled) / 10000.0; }

// The result is never null: a value that holds no StdFont gives a new Tahoma 8. A StdFont is
// shared with the value, not copied.
Ref<draw::StdFont> fontOf(const Variant& v) {
  if (v.isObject() && !v.isNothing())
    if (auto* f = dynamic_cast<draw::StdFont*>(v.toObject().get())) return Ref<draw::StdFont>(v.toObject(), f);
  return captionFont();
}

}  // namespace

ZRV_CLASS(ctl_WindowCaption, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.prop("TEXT2COLOR", &ctl_WindowCaption::TEXT2COLOR, &ctl_WindowCaption::letTEXT2COLOR);
  c.prop("TEXT2BORDERCOLOR", &ctl_WindowCaption::TEXT2BORDERCOLOR, &ctl_WindowCaption::letTEXT2BORDERCOLOR);
  c.propSet("TEXT2FONT", &ctl_WindowCaption::TEXT2FONT, &ctl_WindowCaption::setTEXT2FONT);
  c.prop("TEXT2", &ctl_WindowCaption::TEXT2, &ctl_WindowCaption::letTEXT2);
  c.prop("TEXT1COLOR", &ctl_WindowCaption::TEXT1COLOR, &ctl_WindowCaption::letTEXT1COLOR);
  c.prop("TEXT1BORDERCOLOR", &ctl_WindowCaption::TEXT1BORDERCOLOR, &ctl_WindowCaption::letTEXT1BORDERCOLOR);
  c.propSet("TEXT1FONT", &ctl_WindowCaption::TEXT1FONT, &ctl_WindowCaption::setTEXT1FONT);
  c.prop("TEXT1", &ctl_WindowCaption::TEXT1, &ctl_WindowCaption::letTEXT1);
  c.method("INIT", &ctl_WindowCaption::INIT);
  c.method("DEINIT", &ctl_WindowCaption::DEINIT);
  c.method("REDRAW", &ctl_WindowCaption::REDRAW);
}

ctl_WindowCaption::ctl_WindowCaption() = default;

// ---- properties -------------------------------------------------------------------------------

void ctl_WindowCaption::letTEXT2COLOR(int32_t pValue) {
  text2Color_ = pValue;
  PropertyChanged("TEXT2COLOR");
}
void ctl_WindowCaption::letTEXT2BORDERCOLOR(int32_t pValue) {
  text2BorderColor_ = pValue;
  PropertyChanged("TEXT2BORDERCOLOR");
}
// Reading can change state: the first read of an unset font stores a default StdFont, and REDRAW
// then uses that one instead of captionFont().
ObjectRef ctl_WindowCaption::TEXT2FONT() {
  if (!text2Font_) text2Font_ = make<draw::StdFont>();
  return text2Font_;
}
// A null font may be stored here; REDRAW then falls back to captionFont().
void ctl_WindowCaption::setTEXT2FONT(const ObjectRef& pValue) {
  text2Font_ = fontFromObject(pValue);
  PropertyChanged("TEXT2FONT");
}
void ctl_WindowCaption::letTEXT2(const std::string& pValue) {
  text2_ = pValue;
  PropertyChanged("TEXT2");
}
void ctl_WindowCaption::letTEXT1COLOR(int32_t pValue) {
  text1Color_ = pValue;
  PropertyChanged("TEXT1COLOR");
}
void ctl_WindowCaption::letTEXT1BORDERCOLOR(int32_t pValue) {
  text1BorderColor_ = pValue;
  PropertyChanged("TEXT1BORDERCOLOR");
}
ObjectRef ctl_WindowCaption::TEXT1FONT() {
  if (!text1Font_) text1Font_ = make<draw::StdFont>();
  return text1Font_;
}
void ctl_WindowCaption::setTEXT1FONT(const ObjectRef& pValue) {
  text1Font_ = fontFromObject(pValue);
  PropertyChanged("TEXT1FONT");
}
void ctl_WindowCaption::letTEXT1(const std::string& pValue) {
  text1_ = pValue;
  PropertyChanged("TEXT1");
}

// ---- hooking ------------------------------------------------------------------------------------

void ctl_WindowCaption::INIT() {
  forms::Form* f = nullptr;
  chromeStep([&] { f = form(); });
  // An existing handler means the form is hooked already. Going on would connect REDRAW and
  // register the messages a second time.
  if (f == nullptr || subclassing_) return;
  chromeStep([&] {
    // Emptied before the handler exists, so messages caused by this change do not reach REDRAW.
    if (!f->Caption().empty()) f->setCaption("");
  });
  subclassing_ = make<stavik::cls_APIHandler>();
  subclassing_->letMODE(stavik::ID_MsgHandler_Post);
  // The arguments are ignored: whichever message arrives, everything is repainted, and the result
  // is left as it came. The lambda holds a bare this, so the connection must end before the
  // control does.
  processing_ = subclassing_->Processing.connect([this](int32_t&, int32_t, int32_t, int32_t, int32_t) { REDRAW(); });
  const int32_t hwnd = f->hWnd();
  for (int32_t message : kCaptionMessages) {
    chromeStep([&] {
      subclassing_->add(hwnd, message);
      // Counted after add, so a message whose registration throws is not included.
      ++registrations_;
    });
  }
}

void ctl_WindowCaption::DEINIT() {
  if (!subclassing_) return;
  // The hook goes before the caption is set below; otherwise the new caption would set off REDRAW
  // and both would be painted over each other. With the default texts the caption has two blanks
  // in the middle, as TEXT1 itself ends with one.
  subclassing_->CLEAR();
  processing_ = ScopedConnection();
  subclassing_ = nullptr;
  chromeStep([&] {
    if (forms::Form* f = form()) f->setCaption(text1_ + " " + text2_);
  });
}

// ---- painting -----------------------------------------------------------------------------------

gdi::LOGFONTA ctl_WindowCaption::logicalFont(const draw::StdFont& font) {
  gdi::LOGFONTA lf{};
  const std::string name = font.Name();
  // One byte is held back for the terminating zero, since GDI reads the face name up to it.
  const size_t n = std::min<size_t>(name.size(), sizeof lf.lfFaceName - 1);
  std::memcpy(lf.lfFaceName, name.data(), n);
  lf.lfFaceName[n] = 0;
  // 8 points give 12, and 11 points give 16.5, rounded to 16. A positive height asks GDI for the
  // height of the character cell.
  lf.lfHeight = whole(1.5 * points(font));
  lf.lfWeight = font.Bold() ? 600 : 300;
  lf.lfItalic = font.Italic() ? 1 : 0;
  return lf;
}

// With an outline a text leaves ten records in outputs_, without one a single record. The caller
// must have set the transparent background mode.
void ctl_WindowCaption::drawText(gdi::HDC dc, const std::string& text, const draw::StdFont& font, bool border,
                                 int32_t outline, int32_t color, int32_t x, int32_t y) {
  const gdi::LOGFONTA lf = logicalFont(font);
  fonts_.push_back(lf);
  const gdi::HFONT created = gdi::CreateFontIndirectA(&lf);
  const gdi::HGDIOBJ previous = gdi::SelectObject(dc, created);
  const int count = static_cast<int>(text.size());
  if (border) {
    gdi::SetTextColor(dc, static_cast<gdi::COLORREF>(outline));
    // Nine copies, the centre included, so the text itself has to be drawn afterwards. At x 20 and
    // y 8 they cover x 19 to 21 and y 7 to 9.
    for (int32_t i = -1; i <= 1; ++i)
      for (int32_t j = -1; j <= 1; ++j) {
        gdi::TextOutA(dc, x + i, y + j, text.data(), count);
        outputs_.push_back(Output{text, x + i, y + j, outline});
      }
  }
  gdi::SetTextColor(dc, static_cast<gdi::COLORREF>(color));
  gdi::TextOutA(dc, x, y, text.data(), count);
  outputs_.push_back(Output{text, x, y, color});
  // A font must not be deleted while it is selected in a device context, so the previous one goes
  // back first.
  gdi::SelectObject(dc, previous);
  gdi::DeleteObject(created);
}

void ctl_WindowCaption::REDRAW() {
  forms::Form* f = nullptr;
  chromeStep([&] { f = form(); });
  if (f == nullptr) return;
  const int32_t hwnd = f->hWnd();
  if (hwnd == 0) return;  // no window yet: nothing to paint on
  // Cleared only once there is a window; without one the records of the last paint stay.
  outputs_.clear();
  fonts_.clear();
  // This context covers the whole window, frame included, with its origin at the window's upper
  // left corner. It has to reach ReleaseDC below, so no path in between may return.
  const gdi::HDC dc = user::GetWindowDC(hwnd);
  if (dc == 0) return;

  int32_t c1 = text1Color_, c2 = text2Color_, o1 = text1BorderColor_, o2 = text2BorderColor_;
  // GetActiveWindow knows only the calling thread's window, so the form also counts as inactive
  // while another application is in front.
  if (hwnd != user::GetActiveWindow()) {
    c1 = c2 = captionSystemColor(kInactiveCaptionText);
    chromeStep([&] {
      auto colors = mdl_GlobalExtern::hGraphics()->COLOR();
      double h = 0, s = 0, v = 0;
      colors->SPLITHSV(colors->REAL(c1), h, s, v);
      // A brightness of exactly 128 still takes the white outline. Assigned last, so the outline
      // colours of the properties stay if an earlier call throws.
      o1 = o2 = v > 128 ? 0 : 0xFFFFFF;
    });
  }
  // With an opaque background each shifted copy would wipe out parts of the copies before it.
  gdi::SetBkMode(dc, gdi::TRANSPARENT);

  const Ref<draw::StdFont> font1 = text1Font_ ? text1Font_ : captionFont();
  const Ref<draw::StdFont> font2 = text2Font_ ? text2Font_ : captionFont();
  int32_t th = 0;
  Ref<frm_ResourceControls> measure;
  // The measuring form keeps font1 set, because TextWidth below depends on it. If this fails, th
  // stays 0 and the text starts at the middle of the bar instead of being centred.
  chromeStep([&] {
    measure = frm_ResourceControls::current();
    measure->setScaleMode(3);
    measure->setFontName(font1->Name());
    measure->setFontSize(static_cast<float>(points(*font1)));
    measure->setFontBold(font1->Bold());
    th = whole(measure->TextHeight("A"));
  });
  // For a caption height of 22, a frame of 4 and a text height of 13 this is 11 + 4 - 6.5 = 8.5,
  // rounded to 8.
  const int32_t y = whole(user::GetSystemMetrics(user::SM_CYCAPTION) / 2.0 +
                          user::GetSystemMetrics(user::SM_CYFRAME) - th / 2.0);
  int32_t x = whole(user::GetSystemMetrics(user::SM_CXICON) / 2.0 + user::GetSystemMetrics(user::SM_CXFRAME));

  chromeStep([&] { drawText(dc, text1_, *font1, text1Border_, o1, c1, x, y); });
  chromeStep([&] {
    const double w = measure ? measure->TextWidth(text1_) : 0;
    // A first text 40 wide at x 20 puts the second at 65. Without a measuring form the width
    // counts as 0.
    x = whole(w + x) + 5;
  });
  // y comes from font1 alone, so texts in different sizes share their top edge, not their
  // baseline.
  chromeStep([&] { drawText(dc, text2_, *font2, text2Border_, o2, c2, x, y); });
  user::ReleaseDC(hwnd, dc);
}

// ---- surface ----------------------------------------------------------------------------------

void ctl_WindowCaption::UserControl_Initialize() {
  // These values also serve as the defaults in UserControl_ReadProperties, so they must be set
  // before it runs.
  text1_ = "Talvor ";
  text2_ = "MyApp";
  text1Color_ = text2Color_ = captionSystemColor(kActiveCaptionText);
  text1BorderColor_ = text2BorderColor_ = captionSystemColor(kDarkShadow);
  text1Border_ = text2Border_ = true;
  chromeStep([&] { Control::setBackColor(0xFF00FF); });
  keepIconSize(*this);
}

// Only hooks and does not paint; the texts appear with the next hooked message.
void ctl_WindowCaption::UserControl_InitProperties() {
  text1Font_ = make<draw::StdFont>();
  text2Font_ = make<draw::StdFont>();
  INIT();
}

void ctl_WindowCaption::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  // Each property is read in a step of its own, conversion included, so a value that cannot be
  // converted leaves the member as it was.
  auto read = [&](const char* key, const Variant& def, auto&& take) {
    chromeStep([&] { take(PropBag.ReadProperty(key, def)); });
  };
  read("TEXT1", text1_, [&](const Variant& v) { text1_ = v.toString(); });
  read("TEXT1COLOR", text1Color_, [&](const Variant& v) { text1Color_ = v.toLong(); });
  // The border flags have no setter; a stored value is what turns an outline off.
  read("TEXT1BORDER", true, [&](const Variant& v) { text1Border_ = v.toBool(); });
  read("TEXT1BORDERCOLOR", text1BorderColor_, [&](const Variant& v) { text1BorderColor_ = v.toLong(); });
  // Set first, so that a failed read still leaves a usable font.
  text1Font_ = captionFont();
  read("TEXT1FONT", Variant(), [&](const Variant& v) { text1Font_ = fontOf(v); });
  read("TEXT2", text2_, [&](const Variant& v) { text2_ = v.toString(); });
  read("TEXT2COLOR", text2Color_, [&](const Variant& v) { text2Color_ = v.toLong(); });
  read("TEXT2BORDER", true, [&](const Variant& v) { text2Border_ = v.toBool(); });
  read("TEXT2BORDERCOLOR", text2BorderColor_, [&](const Variant& v) { text2BorderColor_ = v.toLong(); });
  text2Font_ = captionFont();
  read("TEXT2FONT", Variant(), [&](const Variant& v) { text2Font_ = fontOf(v); });
  INIT();
  REDRAW();
}

void ctl_WindowCaption::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("TEXT1COLOR", text1Color_);
  PropBag.WriteProperty("TEXT1BORDERCOLOR", text1BorderColor_);
  PropBag.WriteProperty("TEXT1BORDER", text1Border_);
  PropBag.WriteProperty("TEXT1", text1_);
  // Goes through the getter, so an unset font is created and stored rather than written as
  // nothing.
  PropBag.WriteProperty("TEXT1FONT", TEXT1FONT());
  PropBag.WriteProperty("TEXT2COLOR", text2Color_);
  PropBag.WriteProperty("TEXT2BORDERCOLOR", text2BorderColor_);
  PropBag.WriteProperty("TEXT2BORDER", text2Border_);
  PropBag.WriteProperty("TEXT2", text2_);
  PropBag.WriteProperty("TEXT2FONT", TEXT2FONT());
}

void ctl_WindowCaption::UserControl_Show() { keepIconSize(*this); }
void ctl_WindowCaption::UserControl_Resize() { keepIconSize(*this); }
void ctl_WindowCaption::UserControl_Terminate() { DEINIT(); }

}  // namespace zrv::kavrin
