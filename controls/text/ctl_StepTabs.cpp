/*
 * Shows a list of steps as rows of icon and caption and switches the pages of the form to match
 * the selected row. UPDATE turns TABS into rows_, places the pages and ends on the first step. A
 * click goes through rowAt to SELECTION, which raises Change and lets showSelection move the
 * highlight, swap the pages and fill the header; drawFace paints the boxes stored by then. A
 * changed TABS takes effect only after UPDATE. The other controls are looked up on the form by
 * fixed names, and most steps are guarded so that a missing one is passed over.
 */
#include "controls/text/ctl_StepTabs.h"

#include <cmath>
#include <exception>
#include <utility>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_Draw.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "controls/foundation/mdl_Tools.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/Gdi.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

constexpr const char* kStepTabsImageClass = "ZRV_Kavrin.ctl_Image";
constexpr const char* kStepTabsHand = "Cur\\Hand Up.ico";
constexpr double kStepTabsRowHeight = 495;  // the highlight's height as designed, in twips
constexpr int32_t kStepTabsShadow = 0x404040;
constexpr int32_t kStepTabsWindow = 5;        // system colour: the highlight's fill
constexpr int32_t kStepTabsHighlightText = 14;
constexpr int16_t kStepTabsTwips = 1;

// Halves go away from zero: 2.5 gives 3, not the even neighbour 2.
double stepTabsRound(double v) { return std::lround(v); }

// Blanks off both ends, as keys are compared.
std::string stepTabsTrim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  // Text made of blanks alone has no first character to start from and comes back empty.
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Swaps the size folder in an icon path: "Ico\20\Save.ico" becomes "Ico\32\Save.ico". The search
// goes on behind the replacement, and a path without that folder comes back unchanged.
std::string stepTabsLargeIcon(std::string path) {
  for (size_t at = path.find("\\20\\"); at != std::string::npos; at = path.find("\\20\\", at + 4))
    path.replace(at, 4, "\\32\\");
  return path;
}

}  // namespace

ZRV_CLASS(ctl_StepTabs, kLibrary, ClassKind::Creatable, "") {
  using C = ctl_StepTabs;
  forms::declareUserControlMembers(c);
  c.propSet("TABS", &C::TABS, &C::setTABS);
  c.method("SELECTION", &C::SELECTION, {"pSel"});
  c.get("CURRENT", &C::CURRENT);
  declareContractIdentity(c);
  c.method("UPDATE", &C::UPDATE);
  c.event("Change", &C::Change, {"pNewTab", "pNewIndex", "pOldIndex"});
}

// The step tabs answer the steps control's type text: hosts look both up as one kind.
ctl_StepTabs::ctl_StepTabs() : ChromeControl("ctl_Steps") {}

Ref<stavik::cls_StepTabs> ctl_StepTabs::TABS() {
  if (!tabs_) tabs_ = make<stavik::cls_StepTabs>();
  return tabs_;
}

// Empty text counts as true, so a step that says nothing about its visibility is shown. Case and
// outer blanks do not matter, and "-1" is the numeric form of a Basic True. Other text, such as
// "0" or "NO", is false.
bool ctl_StepTabs::hIsTrue(const std::string& pText) {
  const std::string t = upper(stepTabsTrim(pText));
  return t.empty() || t == "TRUE" || t == "WAHR" || t == "JA" || t == "1" || t == "-1";
}

forms::Control* ctl_StepTabs::partner(const std::string& pName, int16_t pIndex) {
  forms::Form* f = form();
  // No form or an empty name gives null, so an unset CATPAGE can be passed in as it is.
  return f == nullptr || pName.empty() ? nullptr : f->findControl(pName, pIndex);
}

// The partner of that name as an object; a missing one raises 438, which the step passes over.
ObjectRef ctl_StepTabs::partnerObject(const std::string& pName) {
  forms::Control* c = partner(pName);
  if (c == nullptr) raise(err::NoMember, pName);
  return c->self();
}

// The page array's elements from 1 to its upper bound that exist.
std::vector<forms::Control*> ctl_StepTabs::pages() {
  std::vector<forms::Control*> out;
  forms::Form* f = form();
  if (f == nullptr) return out;
  // The upper bound is searched first, as the array may have gaps and the form lists its controls
  // in any order.
  int32_t upperBound = 0;
  for (const Ref<forms::Control>& c : f->controls())
    if (c->Index() > upperBound && equalsNoCase(c->Name(), "frm_Cat")) upperBound = c->Index();
  // A gap keeps its place in the list, so out[i - 1] stands for page i. showSelection counts on
  // that, and the callers test each entry for null.
  for (int32_t i = 1; i <= upperBound; ++i) out.push_back(f->findControl("frm_Cat", static_cast<int16_t>(i)));
  return out;
}

void ctl_StepTabs::UserControl_Initialize() {
  guardedStep([&] { Control::setBackColor(static_cast<int32_t>(0x80000010)); });
  guardedStep([&] { letAutoRedraw(true); });
  guardedStep([&] {
    setFontName("Tahoma");
    setFontSize(8);
  });
  // Gives the strip a valid layout from the start; the host calls UPDATE again once it has filled
  // TABS.
  UPDATE();
}

// Rebuilds rows, page area and selection from TABS. Each look at another control is a step of its
// own, so whatever cannot be read leaves the value set before it.
void ctl_StepTabs::UPDATE() {
  rows_.clear();
  highlight_.Visible = shadow_.Visible = false;
  guardedStep([&] { letAutoRedraw(true); });
  const double px = twipsPerPixelX(), py = twipsPerPixelY();
  ObjectRef self = me();
  // Where the rows start, relative to the strip's own top.
  origin_ = -1;
  // Gives the page area back the 8 pixels by which the rows reach up into a ctl_Title. With the
  // title's lower edge at 600, the strip at top 0 and 15 twips to the pixel, origin_ is 480 and
  // the pages start at 480 + 120 + 75 = 675.
  double extra = 0;
  double ownTop = 0, ownLeft = 0, ownWidth = 0;
  guardedStep([&] { ownTop = dispatch::get(self, "Top").toDouble(); });
  guardedStep([&] { ownLeft = dispatch::get(self, "Left").toDouble(); });
  guardedStep([&] { ownWidth = dispatch::get(self, "Width").toDouble(); });
  ObjectRef title;
  guardedStep([&] { title = mdl_Tools::hGetByType(this->self(), "ctl_Title"); });
  // The separator decides first, then a title control; with neither the rows start 50 pixels down.
  if (forms::Control* sep = partner("ctl_CatSep")) {
    guardedStep([&] { origin_ = dispatch::get(sep->self(), "Top").toDouble() - ownTop; });
  } else if (title) {
    guardedStep([&] {
      origin_ = dispatch::get(title, "Height").toDouble() + dispatch::get(title, "Top").toDouble() - ownTop - 8 * py;
      extra = 8 * py;
    });
  } else {
    origin_ = 50 * py;
  }
  guardedStep([&] {
    setScaleMode(kStepTabsTwips);
    width_ = stepTabsRound(ScaleWidth());
    height_ = stepTabsRound(ScaleHeight());
  });
  double textA = 0;
  guardedStep([&] { textA = TextHeight("A"); });
  double y = 0;
  bool fromHeader = false;
  guardedStep([&] {
    ObjectRef header;
    guardedStep([&] { header = partnerObject("ctl_CatHeader"); });
    forms::Control* shape = partner("shp_CatCurrent");
    if (header == nullptr || shape == nullptr) return;
    // y is the centre line of the first row, counted from origin_. A header 900 high, a shape 495
    // high and 15 twips to the pixel give 900 - 247.5 - 105 = 547.5.
    y = dispatch::get(header, "Height").toDouble() - dispatch::get(shape->self(), "Height").toDouble() / 2 -
        7 * py;
    fromHeader = true;
  });
  // Without header and shape the centre comes from the text: a text height of 195 gives 97.5 +
  // 247.5 = 345.
  if (!fromHeader) y = textA / 2 + kStepTabsRowHeight / 2;

  int32_t count = 0;
  guardedStep([&] { count = TABS()->count(); });
  auto resource = mdl_GlobalExtern::hResource();
  for (int32_t i = 1; i <= count; ++i) {
    // The row is added before its step is fetched, so rows_[i - 1] belongs to step i even when the
    // fetch fails.
    rows_.emplace_back();
    Row& row = rows_.back();
    Ref<stavik::cls_StepTab> e;
    guardedStep([&] { e = TABS()->ITEM(Variant(i), true); });
    if (!e) continue;
    const bool visible = hIsTrue(Variant(e->VISIBLE).toString());
    guardedStep([&] {
      row.Icon = ClassRegistry::instance().create(kStepTabsImageClass);
      // The image is created here and not by a form, so its properties are initialised by hand
      // before they are set.
      if (auto* c = dynamic_cast<forms::UserControl*>(row.Icon.get())) c->initProperties();
      dispatch::let(row.Icon, "PictureTransparent", Variant(int32_t{0xFF00FF}));
      dispatch::let(row.Icon, "PictureFactor", Variant(1.0));
      dispatch::let(row.Icon, "PictureCache", Variant(false));
      dispatch::let(row.Icon, "RamSensitive", Variant(false));
      dispatch::let(row.Icon, "PICTUREICON", Variant(resource->COMPLETE(e->ICON, stavik::ID_ResourceAutoComplete_Ico20)));
    });
    // The icon is centred on y: with origin_ 750, y 345 and 15 twips to the pixel it starts at 945
    // and is 300 high.
    row.IconBox = Box{visible, 10 * px, origin_ + y - 10 * py, 20 * px, 20 * py};
    row.Caption = e->TEXT;
    // Holds only until showSelection colours all rows anew.
    row.ForeColor = static_cast<int32_t>(0x80000000 | kStepTabsHighlightText);
    double tw = 0, th = textA;
    guardedStep([&] {
      tw = TextWidth(e->TEXT);
      // An empty caption is measured as "A", so its box keeps a line's height.
      th = TextHeight(e->TEXT.empty() ? std::string("A") : e->TEXT);
    });
    row.CaptionBox = Box{visible, 35 * px, origin_ + y - textA / 2, tw, th};
    // A hidden step takes no room but keeps its number. With the second of three hidden and the
    // first centred at 345, the third is centred at 840.
    if (visible) y += kStepTabsRowHeight;
  }
  // The hand over the captions.
  guardedStep([&] {
    if (!MouseIcon()) setMouseIcon(resource->ITEM(kStepTabsHand, 0, true, true).toObject());
  });

  // The page area, in the form's units.
  double left = 0, top = 0, width = 0, height = 0;
  forms::Form* f = form();
  // Each term is taken in its own step, so a missing bar simply takes nothing away. A form 9000
  // wide with a strip of 2000, no bar_Buttons and 15 twips to the pixel leaves 9000 - 2000 - 75 =
  // 6925.
  guardedStep([&] { left = ownLeft + ownWidth + 5 * px; });
  guardedStep([&] { top = origin_ + extra + ownTop + 5 * py; });
  guardedStep([&] { width = f->ScaleWidth() - ownWidth; });
  guardedStep([&] { width -= dispatch::get(partnerObject("bar_Buttons"), "Width").toDouble(); });
  guardedStep([&] { width -= 5 * px; });
  guardedStep([&] { height = f->ScaleHeight(); });
  guardedStep([&] { height -= dispatch::get(partnerObject("bar_Status"), "Height").toDouble(); });
  // top is part of the height taken by the header, and 5 pixels stay free below the page.
  guardedStep([&] { height -= top + 5 * py; });
  auto layOut = [&](forms::Control* page) {
    if (page == nullptr) return;
    const ObjectRef p = page->self();
    // Hidden before it is moved and recoloured; showSelection brings the chosen page back.
    guardedStep([&] { dispatch::let(p, "Visible", Variant(false)); });
    guardedStep([&] { dispatch::invoke(p, "Move", Variant(left), Variant(top), Variant(width), Variant(height)); });
    guardedStep([&] { dispatch::let(p, "BackColor", dispatch::get(f->self(), "BackColor")); });
    guardedStep([&] { dispatch::let(p, "BorderStyle", Variant(int16_t{0})); });
  };
  for (forms::Control* page : pages()) layOut(page);
  // A page can be both an element of frm_Cat and named by a step; placing it twice gives the same
  // result.
  for (int32_t i = 1; i <= count; ++i)
    guardedStep([&] {
      const auto e = TABS()->ITEM(Variant(i), true);
      if (e && !e->CATPAGE.empty()) layOut(partner(e->CATPAGE));
    });

  // A rebuilt list always ends with its first step shown, also when it was selected before.
  if (count > 0) {
    // SELECTION returns at once when the step is the current one, so the rebuilt rows would get no
    // highlight. The direct call shows the step again without raising Change.
    if (current_ == 1)
      guardedStep([&] { showSelection(1); });
    else
      guardedStep([&] { SELECTION(Variant(int32_t{1})); });
  }
  guardedStep([&] { setScaleMode(kStepTabsTwips); });
  redraw();
}

// Takes a step's ID, the step object itself or its number from 1. An unknown ID or object, or a
// number out of range, leaves the selection as it is and raises no Change.
void ctl_StepTabs::SELECTION(const Variant& pSel) {
  const Ref<stavik::cls_StepTabs> list = TABS();
  const int32_t count = list->count();
  int32_t index = 0;
  // Text is matched against the IDs only, without regard to case or outer blanks, and the first
  // match wins. "2" means the step with that ID, not the second step.
  if (pSel.isString()) {
    const std::string key = upper(stepTabsTrim(pSel.toString()));
    for (int32_t i = 1; i <= count && index == 0; ++i)
      if (upper(stepTabsTrim(list->ITEM(Variant(i), true)->ID())) == key) index = i;
    if (index == 0) return;
  } else if (pSel.isObject()) {
    const ObjectRef o = pSel.toObject();
    for (int32_t i = 1; i <= count && index == 0; ++i)
      if (o && same(ObjectRef(list->ITEM(Variant(i), true)), o)) index = i;
    if (index == 0) return;
  } else {
    index = static_cast<int32_t>(pSel.toLong());
  }
  if (index == current_ || index < 1 || index > count) return;
  const int32_t old = current_;
  // Set before the event, so a handler that reads CURRENT sees the new step, and one that selects
  // the same step again returns at once. The pages still show the old step while Change runs.
  current_ = index;
  Change.raise(ObjectRef(list->ITEM(Variant(index), true)), index, old);
  showSelection(index);
  redraw();
}

void ctl_StepTabs::showSelection(int32_t pIndex) {
  // The rows come from UPDATE, so a step added to TABS since then has none to highlight.
  if (pIndex < 1 || pIndex > static_cast<int32_t>(rows_.size()))
    raise(err::ElementNotExist, "ctl_StepTabs.SELECTION", "The step has no row: UPDATE after changing TABS");
  const double px = twipsPerPixelX(), py = twipsPerPixelY();
  const Row& row = rows_[static_cast<size_t>(pIndex - 1)];
  // The highlight is centred on the caption: a caption at 1000 with height 195 gives m = 1098 and
  // a highlight from 850.5.
  const double m = stepTabsRound(row.CaptionBox.Top + row.CaptionBox.Height / 2);
  // Kept invisible until the pages and the header have changed. It starts 5 pixels in but is as
  // wide as the strip, so its right end runs past the edge.
  highlight_ = Box{false, 5 * px, m - kStepTabsRowHeight / 2, width_, kStepTabsRowHeight};
  shadow_ = Box{false, highlight_.Left + 2 * px, highlight_.Top + 2 * py, highlight_.Width, highlight_.Height};
  int32_t parentFore = 0;
  // Stays 0, which is black, if the form's colour cannot be read.
  guardedStep([&] { parentFore = static_cast<int32_t>(dispatch::get(form()->self(), "ForeColor").toLong()); });
  for (size_t i = 0; i < rows_.size(); ++i)
    rows_[i].ForeColor = static_cast<int32_t>(i + 1) == pIndex ? Control::ForeColor() : parentFore;

  const auto list = TABS();
  const int32_t count = list->count();
  std::vector<forms::Control*> all = pages();
  // The page of the selected step is left out here, so it is not switched off just to be shown
  // again.
  for (size_t i = 0; i < all.size(); ++i)
    if (static_cast<int32_t>(i + 1) != pIndex && all[i] != nullptr)
      guardedStep([&] { dispatch::let(all[i]->self(), "Visible", Variant(false)); });
  // This hides the named page of the selected step as well, and several steps may name the same
  // page, so all the hiding has to come before the showing below.
  for (int32_t i = 1; i <= count; ++i)
    guardedStep([&] {
      const auto e = list->ITEM(Variant(i), true);
      if (forms::Control* c = e ? partner(e->CATPAGE) : nullptr) dispatch::let(c->self(), "Visible", Variant(false));
    });
  Ref<stavik::cls_StepTab> e;
  guardedStep([&] { e = list->ITEM(Variant(pIndex), true); });
  if (e) {
    guardedStep([&] {
      if (forms::Control* c = partner(e->CATPAGE)) dispatch::let(c->self(), "Visible", Variant(true));
    });
    guardedStep([&] {
      if (forms::Control* c = partner("frm_Cat", static_cast<int16_t>(pIndex)))
        dispatch::let(c->self(), "Visible", Variant(true));
    });
    // The longer text serves as heading where there is one, else the row's own caption.
    const std::string heading = e->FULLTEXT.empty() ? e->TEXT : e->FULLTEXT;
    ObjectRef header;
    // The form may have a ctl_CatHeader, separate labels or both. Each assignment is its own step,
    // so whichever is present gets filled.
    guardedStep([&] { header = partnerObject("ctl_CatHeader"); });
    guardedStep([&] { dispatch::let(partnerObject("lab_CatTitle"), "Caption", Variant(heading)); });
    guardedStep([&] { dispatch::let(header, "Title", Variant(heading)); });
    guardedStep([&] { dispatch::let(partnerObject("lab_CatDescription"), "Caption", Variant(e->DESCRIPTION)); });
    guardedStep([&] { dispatch::let(header, "TEXT", Variant(e->DESCRIPTION)); });
    // The row uses the 20 pixel icon, the header the 32 pixel one from the sibling folder.
    guardedStep([&] { dispatch::let(header, "PICTUREICON", Variant(stepTabsLargeIcon(e->ICON))); });
  }
  highlight_.Visible = shadow_.Visible = true;
  guardedStep([&] { setScaleMode(kStepTabsTwips); });
}

// ---- drawing and the mouse ------------------------------------------------------------------------

void ctl_StepTabs::UserControl_Paint() { redraw(); }
// Only paints again: the boxes keep the size worked out by UPDATE, so a new layout needs a call to
// it.
void ctl_StepTabs::UserControl_Resize() { redraw(); }

Variant ctl_StepTabs::CALLBACK(const ObjectRef& /*pCaller*/, const std::string& pTopic, const Variant& /*pData1*/,
                               const Variant& /*pData2*/, const ObjectRef& /*pDataObjet*/) {
  if (pTopic == "D" || pTopic == "DRAWALL") redraw();
  return Variant();
}

// Paints from back to front: edge lines, shadow, highlight, then icons and captions on top. The
// positions come from rows_, highlight_ and shadow_; nothing is laid out here.
void ctl_StepTabs::drawFace() {
  const int32_t dc = hDC();
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  const double px = twipsPerPixelX(), py = twipsPerPixelY();
  guardedStep([&] { Cls(); });
  guardedStep([&] { s.setScaleMode(kStepTabsTwips); });
  // The border: a light line inside the left edge, dark lines on both edges.
  guardedStep([&] {
    auto colors = mdl_GlobalExtern::hGraphics()->COLOR();
    // The back colour may be a system colour index; REAL turns it into the actual colour before it
    // is made lighter or darker.
    const int32_t c = colors->REAL(Control::BackColor());
    const double W = stepTabsRound(s.scaleWidth()), H = stepTabsRound(s.scaleHeight());
    guardedStep([&] { s.line(px, 0, px, H, colors->BRIGHTER(c, 25)); });
    guardedStep([&] { s.line(0, 0, 0, H, colors->DARKER(c, 50)); });
    guardedStep([&] { s.line(W - px, 0, W - px, H, colors->DARKER(c, 50)); });
  });
  // The boxes are in twips and GDI draws in pixels, so each box is converted here. Width and
  // height are rounded apart from the position, which keeps the size the same wherever the box
  // lies.
  auto rounded = [&](const Box& b, int32_t fill, bool outline) {
    if (!b.Visible) return;
    guardedStep([&] {
      const int l = static_cast<int>(std::lround(b.Left / px)), t = static_cast<int>(std::lround(b.Top / py));
      const int r = l + static_cast<int>(std::lround(b.Width / px)), bt = t + static_cast<int>(std::lround(b.Height / py));
      auto colors = mdl_GlobalExtern::hGraphics()->COLOR();
      const auto hdc = static_cast<gdi::HDC>(dc);
      gdi::HBRUSH brush = gdi::CreateSolidBrush(static_cast<gdi::COLORREF>(fill));
      // Pen style 5 is the null pen, so the shadow gets no outline; style 0 is a solid line.
      gdi::HPEN pen = outline ? gdi::CreatePen(0, 1, static_cast<gdi::COLORREF>(colors->REAL(0x80000008)))
                              : gdi::CreatePen(5, 0, 0);
      gdi::HGDIOBJ oldBrush = gdi::SelectObject(hdc, brush);
      gdi::HGDIOBJ oldPen = gdi::SelectObject(hdc, pen);
      gdi::RoundRect(hdc, l, t, r, bt, 8, 8);
      // The former pen and brush go back first, because an object still selected into a device
      // context must not be deleted.
      gdi::SelectObject(hdc, oldPen);
      gdi::SelectObject(hdc, oldBrush);
      gdi::DeleteObject(pen);
      gdi::DeleteObject(brush);
    });
  };
  // Painted before the highlight, which covers all but the 2 pixels the shadow stands out to the
  // right and below.
  rounded(shadow_, kStepTabsShadow, false);
  guardedStep([&] {
    rounded(highlight_, mdl_GlobalExtern::hGraphics()->COLOR()->SYSTEM(kStepTabsWindow), true);
  });
  for (const Row& row : rows_) {
    if (row.IconBox.Visible && row.Icon)
      guardedStep([&] {
        const Variant pic = dispatch::get(row.Icon, "PICTUREICONPIC");
        // The picture the image has already loaded is preferred; without one its icon path is
        // handed on.
        const Variant picture = pic.isObject() && pic.toObject() ? pic : dispatch::get(row.Icon, "PICTUREICON");
        s.setScaleMode(kStepTabsTwips);
        mdl_Draw::hDrawPicture(dc, s, static_cast<int32_t>(std::lround(row.IconBox.Left)),
                               static_cast<int32_t>(std::lround(row.IconBox.Top)), picture, 1, 4, false, 0, 0);
      });
    if (!row.CaptionBox.Visible) continue;
    guardedStep([&] {
      // Set again for each row, since drawing the icon may have left another scale.
      s.setScaleMode(kStepTabsTwips);
      s.setForeColor(mdl_GlobalExtern::hGraphics()->COLOR()->REAL(row.ForeColor));
      s.setCurrentX(row.CaptionBox.Left);
      s.setCurrentY(row.CaptionBox.Top);
      s.print(row.Caption, false);
    });
  }
  guardedStep([&] { s.setScaleMode(kStepTabsTwips); });
}

// Gives the row from 1, or 0 for none. Right and lower edges are outside, hidden boxes do not
// count, and the gap between icon and caption belongs to no row: at 15 twips to the pixel the icon
// ends at 450 and the caption starts at 525.
int32_t ctl_StepTabs::rowAt(float X, float Y) const {
  auto in = [&](const Box& b) { return b.Visible && X >= b.Left && X < b.Left + b.Width && Y >= b.Top && Y < b.Top + b.Height; };
  for (size_t i = 0; i < rows_.size(); ++i)
    if (in(rows_[i].IconBox) || in(rows_[i].CaptionBox)) return static_cast<int32_t>(i + 1);
  return 0;
}

void ctl_StepTabs::UserControl_MouseDown(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  // Only remembered here; the selection waits for the button to come up.
  pressedRow_ = rowAt(X, Y);
}

void ctl_StepTabs::UserControl_MouseUp(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  const int32_t row = rowAt(X, Y);
  // Press and release must fall on the same row, so dragging off a row before letting go cancels
  // the click.
  const bool clicked = row != 0 && row == pressedRow_;
  // Cleared before SELECTION, whose Change handler may run code that takes further mouse events.
  pressedRow_ = 0;
  if (clicked) SELECTION(Variant(row));
}

void ctl_StepTabs::controlMouseMove(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  const int32_t row = rowAt(X, Y);
  guardedStep([&] {
    // The hand shows from the caption's left edge on. Over the icon the default pointer stays,
    // though a click there selects the row too.
    const bool overCaption = row != 0 && rows_[static_cast<size_t>(row - 1)].CaptionBox.Visible &&
                             X >= rows_[static_cast<size_t>(row - 1)].CaptionBox.Left;
    const int16_t want = overCaption ? 99 : 0;
    if (MousePointer() != want) setMousePointer(want);
  });
}

}  // namespace zrv::kavrin
