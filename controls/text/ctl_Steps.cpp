/*
 * Builds a column of drawn buttons from a category list and switches a form's pages to match the
 * current one. CatUpdate turns the list into button pairs and ends in a full arrangement, which
 * clamps the current category, places the buttons, calls CatShow for the pages and asks for a
 * redraw. A pair's index in the vector equals its entry's position in the list, so list, buttons
 * and page indexes share one number. Selection goes through CatChange, which raises the event and
 * then runs the arrangement for visibility alone. After the list is replaced or edited, CatUpdate
 * must run before texts and icons follow.
 */
#include "controls/text/ctl_Steps.h"

#include <cmath>
#include <utility>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "controls/Library.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

// The high bit marks an OLE colour as a system colour index held in the low byte, so these three
// follow the user's colour scheme.
constexpr int32_t kStepsWorkspace = static_cast<int32_t>(0x8000000C);
constexpr int32_t kStepsHighlight = static_cast<int32_t>(0x8000000D);
constexpr int32_t kStepsHighlightText = static_cast<int32_t>(0x8000000E);
constexpr int16_t kStepsTwips = 1;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int32_t stepsNearest(double v) { return static_cast<int32_t>(std::lround(v)); }

bool stepsSeparator(const stavik::cls_CmdBarButton& e) { return e.TEXT == "-"; }

// The face of one of the two button templates, as the panels are designed.
StepsButton stepsTemplate(bool selected) {
  // Visible stays false here. The templates sit in pair 0, which the drawing and hit test loops
  // skip by starting at 1.
  StepsButton b;
  b.Loaded = true;
  b.Pressed = selected;
  FaceStyle& s = b.Face.Style;
  s.MouseHand = true;
  s.BorderStyle = 80;
  s.BorderFill = 5;
  s.BorderColor = s.BorderColor2 = selected ? kStepsHighlight : kStepsWorkspace;
  s.BorderColorBrightness = selected ? 128 : 64;
  s.BorderColorBrightness2 = -64;
  s.TextColor = kStepsHighlightText;
  s.TextBorder = selected;
  s.TextBorderColor = selected ? kStepsHighlight : 0;
  s.TextFont = tahomaControlFont(false);
  s.TextAlign = 9;
  s.PicturePos = 2;
  s.PictureFactor = 1;
  s.RamSensitive = true;
  s.BackColor = kStepsWorkspace;
  s.BackStyle = 1;
  s.Enabled = true;
  return b;
}

// A copy of a template: the look is shared, the font and the icon cache are the copy's own.
StepsButton stepsCopy(const StepsButton& model) {
  StepsButton b = model;
  dropIconCache(b.Face);
  // Bold and size are the two settings carried over from the template's font; the rest comes from
  // a fresh Tahoma control font. A font that is not a StdFont stays as the member copy took it.
  if (auto* f = dynamic_cast<draw::StdFont*>(model.Face.Style.TextFont.get())) {
    auto font = tahomaControlFont(f->Bold());
    font->setSize(f->Size());
    b.Face.Style.TextFont = font;
  }
  // Copies start hidden. A separator's pair gets no further setup, so this is what keeps it off
  // the bar.
  b.Visible = false;
  return b;
}

}  // namespace

ZRV_CLASS(ctl_Steps, kLibrary, ClassKind::Creatable, "") {
  using C = ctl_Steps;
  forms::declareUserControlMembers(c);
  // Assigning the list stores the reference and nothing more; the buttons keep the old texts and
  // icons until CatUpdate is called.
  c.propSet("Categories", &C::Categories, &C::setCategories);
  c.prop("CatLeft", &C::CatLeft, &C::letCatLeft);
  c.prop("CatTop", &C::CatTop, &C::letCatTop);
  c.prop("CatWidth", &C::CatWidth, &C::letCatWidth);
  c.prop("CatHeight", &C::CatHeight, &C::letCatHeight);
  declareContractIdentity(c);
  c.prop("CatTabHeight", &C::CatTabHeight, &C::letCatTabHeight);
  c.prop("CatCurrent", &C::CatCurrent, &C::letCatCurrent);
  c.method("CatUpdate", &C::CatUpdate);
  c.method("CatChange", &C::CatChange, {"pNewCategory"});
  c.method("CatShow", &C::CatShow);
  c.method("CatNext", &C::CatNext);
  c.method("CatPrevious", &C::CatPrevious);
  c.method("CatLast", &C::CatLast);
  c.method("CatHide", &C::CatHide);
  c.event("CatChanged", &C::CatChanged, {"pNewCategory"});
}

ctl_Steps::ctl_Steps() : ChromeControl("ctl_Steps") {
  // Slot 0 must exist before buildTemplates writes the two templates into it.
  pairs_.resize(1);
  buildTemplates();
}

void ctl_Steps::buildTemplates() {
  pairs_[0].Sel = stepsTemplate(true);
  pairs_[0].UnSel = stepsTemplate(false);
  back_ = StepsButton{};
  back_.Loaded = back_.Visible = true;
  FaceStyle& s = back_.Face.Style;
  s.BorderStyle = 20;
  s.BorderFill = 2;
  s.BorderColor = s.BorderColor2 = s.BackColor = kStepsWorkspace;
  s.BorderStatic = true;
  s.BorderShadow = true;
  s.Enabled = true;
  s.BackStyle = 0;
  back_.Pressed = true;
  // The final border colours come from the colour service: the selected look leans to the
  // selection colour, the bar's second colour is a shade darker.
  guardedStep([&] {
    // If the colour service fails, the plain system colours set above stay in force. Pairs are
    // copied from the templates in loadPair, so a later change to a template reaches the buttons
    // only with the next CatUpdate.
    auto colors = mdl_GlobalExtern::hGraphics()->COLOR();
    FaceStyle& sel = pairs_[0].Sel.Face.Style;
    const int32_t selection = colors->SYSTEM(stavik::ID_SysColor_Selection);
    sel.BorderColor = colors->MIX(sel.BorderColor, stavik::ID_CMix_Half, selection);
    sel.BorderColor2 = colors->MIX(sel.BorderColor2, stavik::ID_CMix_Half, selection);
    s.BorderColor2 = colors->DARKER(s.BorderColor, 20);
  });
}

Ref<stavik::cls_CmdBarButtons> ctl_Steps::Categories() {
  // An empty list is made on first use, and again after a null was assigned, so callers in this
  // class can use the result without a null test.
  if (!categories_) categories_ = make<stavik::cls_CmdBarButtons>();
  return categories_;
}

void ctl_Steps::letCatTabHeight(int32_t pValue) {
  catTabHeight_ = pValue;
  PropertyChanged("CatTabHeight");
  hArrange(false);
  CatUpdate();
}

forms::Form* ctl_Steps::parentForm() { return form(); }

// ---- the pairs -----------------------------------------------------------------------------------

void ctl_Steps::unloadPairs() {
  // Shrinking to one element drops the entries' buttons but keeps the templates that the next
  // loadPair copies.
  pairs_.resize(1);
  links_.clear();
}

StepsPair& ctl_Steps::loadPair(int32_t i) {
  // Growing fills skipped positions with unloaded pairs: with entry 2 hidden, loading 1 and then 3
  // leaves pair 2 with Loaded false. Growth can also move the elements, so a reference returned
  // earlier must not be used after another loadPair call.
  if (static_cast<int32_t>(pairs_.size()) <= i) pairs_.resize(static_cast<size_t>(i) + 1);
  StepsPair& p = pairs_[static_cast<size_t>(i)];
  p.Sel = stepsCopy(pairs_[0].Sel);
  p.UnSel = stepsCopy(pairs_[0].UnSel);
  return p;
}

void ctl_Steps::CatUpdate() {
  PropertyChanged("Categories");
  unloadPairs();
  const Ref<stavik::cls_CmdBarButtons> list = Categories();
  const int32_t n = list->count();
  auto resource = mdl_GlobalExtern::hResource();
  for (int32_t i = 1; i <= n; ++i) {
    const Ref<stavik::cls_CmdBarButton> e = list->ITEM(Variant(i), true);
    if (!e || !e->VISIBLE) continue;
    // The pair is loaded before the separator test, so a separator has a loaded but hidden pair.
    StepsPair& p = loadPair(i);
    if (stepsSeparator(*e)) continue;
    const double bh = catTabHeight_ * twipsPerPixelY();
    for (StepsButton* b : {&p.Sel, &p.UnSel}) {
      b->Tag = std::to_string(i);
      b->Enabled = e->ENABLED;
      b->Face.Style.Enabled = e->ENABLED;
      // Both buttons of the pair are marked visible for now; the arrangement at the end picks one
      // by the current category.
      b->Visible = true;
      b->ToolTipText = e->TOOLTIP;
      b->Face.Style.Text = e->TEXT;
      b->Left = 0;
      // A provisional place that counts hidden entries too. hArrange replaces it with a running
      // position, and it also sets the width, which is still 0 here, so pairAt cannot hit the
      // button yet.
      b->Top = (i - 1) * bh;
      b->Height = bh;
    }
    resource->CACHE(e->ICON);
    if (!e->ICON.empty()) p.Sel.Face.Style.PictureIconPic = resource->ITEM(e->ICON, 0, true, true).toObject();
    // The fallback is stored in the list entry itself, not just in the button, so later readers of
    // ICONALT see the main icon.
    if (e->ICONALT.empty()) e->ICONALT = e->ICON;
    resource->CACHE(e->ICONALT);
    if (!e->ICONALT.empty()) p.UnSel.Face.Style.PictureIconPic = resource->ITEM(e->ICONALT, 0, true, true).toObject();
  }
  UserControl_Resize();
}

// ---- arrangement -----------------------------------------------------------------------------------

void ctl_Steps::hArrange(bool pVisibilityOnly) {
  int32_t count = 0;
  guardedStep([&] { count = Categories()->count(); });
  // The value -1 means no category and is left alone. Otherwise, with 3 entries, 0 becomes 1 and 7
  // becomes 3. The lower test must come first: an empty list then ends at 0, and the first
  // category becomes current once entries exist. This correction raises no CatChanged.
  if (catCurrent_ != -1) {
    if (catCurrent_ < 1) catCurrent_ = 1;
    if (catCurrent_ > count) catCurrent_ = count;
  }
  if (busy_) return;
  // Docking and the scale mode change can raise Resize, which leads back here; the flag makes such
  // a nested call return after its clamping.
  busy_ = true;
  // The docking requests go first: a container that honours them resizes the bar, and the
  // arrangement below then measures the size it got.
  guardedStep([&] {
    if (ObjectRef m = me()) {
      guardedStep([&] {
        // Align is written only when it differs, so a bar already docked does not ask its
        // container for another layout.
        if (dispatch::get(m, "Align").toLong() != 3) dispatch::let(m, "Align", Variant(int16_t{3}));
      });
      guardedStep([&] { dispatch::invoke(m, "ZOrder", Variant(int16_t{1})); });
    }
  });
  double W = 0, H = 0;
  guardedStep([&] {
    setScaleMode(kStepsTwips);
    W = stepsNearest(ScaleWidth());
    H = stepsNearest(ScaleHeight());
  });
  const double gx = 4 * twipsPerPixelX(), gy = 4 * twipsPerPixelY();
  // At 15 twips per pixel and a tab height of 55, the gap is 60 and a button 825 twips high, so
  // the tops run 60, 945, 1830. A bar 3000 twips wide gives buttons of 2880.
  const double bw = W - 2 * gx, bh = catTabHeight_ * twipsPerPixelY();
  if (!pVisibilityOnly && (back_.Left != 0 || back_.Top != 0 || back_.Width != W || back_.Height != H)) {
    back_.Left = 0;
    back_.Top = 0;
    back_.Width = W;
    back_.Height = H;
  }
  double y = gy;
  for (int32_t i = 1; i <= count; ++i) {
    guardedStep([&] {
      const Ref<stavik::cls_CmdBarButton> e = Categories()->ITEM(Variant(i), true);
      if (!e) return;
      // An entry added since the last CatUpdate may have no pair yet. It still takes its slot
      // below, which stays empty until the rebuild. Testing Sel is enough because loadPair loads
      // both buttons together.
      StepsPair* p = i < static_cast<int32_t>(pairs_.size()) && pairs_[static_cast<size_t>(i)].Sel.Loaded
                         ? &pairs_[static_cast<size_t>(i)]
                         : nullptr;
      // An entry hidden since the last CatUpdate loses its button here, and the following entries
      // move up because y does not advance.
      if (!e->VISIBLE) {
        if (p != nullptr) p->Sel.Visible = p->UnSel.Visible = false;
        return;
      }
      if (p != nullptr && !stepsSeparator(*e)) {
        p->Sel.Visible = i == catCurrent_;
        p->UnSel.Visible = i != catCurrent_;
      }
      if (!pVisibilityOnly && p != nullptr)
        for (StepsButton* b : {&p->Sel, &p->UnSel}) {
          b->Left = gx;
          b->Top = y;
          b->Width = bw;
          b->Height = bh;
        }
      y += bh + gy;
    });
  }
  guardedStep([&] { CatShow(); });
  busy_ = false;
  // The redraw waits until the flag is cleared, since UserControl_Paint returns at once while it
  // is set.
  redraw();
}

void ctl_Steps::CatShow() {
  forms::Form* f = parentForm();
  if (f == nullptr) return;
  int32_t lower = -1, upper = -1;
  for (const Ref<forms::Control>& c : f->controls()) {
    // A negative index marks a control that is not part of an array. The bounds found here may
    // have gaps between them, which the loop below skips.
    if (c->Index() < 0 || !equalsNoCase(c->Name(), "frm_Cat")) continue;
    if (lower < 0 || c->Index() < lower) lower = c->Index();
    if (c->Index() > upper) upper = c->Index();
  }
  if (lower < 0) return;
  for (int32_t i = lower; i <= upper; ++i) {
    guardedStep([&] {
      forms::Control* c = f->findControl("frm_Cat", static_cast<int16_t>(i));
      if (c == nullptr) return;
      const ObjectRef page = c->self();
      if (i == catCurrent_) {
        // Zero means "leave this value as the form has it". With all four set, one Move places the
        // page in a single step; otherwise just the non-zero ones are written, so a lone CatWidth
        // changes the width and nothing else.
        if (catLeft_ != 0 || catTop_ != 0 || catWidth_ != 0 || catHeight_ != 0) {
          if (catLeft_ != 0 && catTop_ != 0 && catWidth_ != 0 && catHeight_ != 0) {
            dispatch::invoke(page, "Move", Variant(double(catLeft_)), Variant(double(catTop_)),
                             Variant(double(catWidth_)), Variant(double(catHeight_)));
          } else {
            if (catLeft_ != 0) dispatch::let(page, "Left", Variant(double(catLeft_)));
            if (catTop_ != 0) dispatch::let(page, "Top", Variant(double(catTop_)));
            if (catWidth_ != 0) dispatch::let(page, "Width", Variant(double(catWidth_)));
            if (catHeight_ != 0) dispatch::let(page, "Height", Variant(double(catHeight_)));
          }
        }
        dispatch::let(page, "Visible", Variant(true));
      } else {
        dispatch::let(page, "Visible", Variant(false));
      }
    });
  }
  // With no category all pages have been hidden above, while the title control keeps its last text
  // and icon.
  if (catCurrent_ == -1) return;
  guardedStep([&] {
    forms::Control* title = f->findControl("bar_CatTitle");
    if (title == nullptr) return;
    const Ref<stavik::cls_CmdBarButton> e = Categories()->ITEM(Variant(catCurrent_), true);
    if (!e) return;
    guardedStep([&] { dispatch::let(title->self(), "TEXT", Variant(e->TOOLTIP)); });
    guardedStep([&] { dispatch::let(title->self(), "PICTUREICON", Variant(e->ICON)); });
  });
}

void ctl_Steps::CatChange(int32_t pNewCategory) {
  if (pNewCategory == catCurrent_) return;
  catCurrent_ = pNewCategory;
  // Handlers run before clamping and before the page switch. With 3 entries, CatChange(9) raises 9
  // and CatCurrent reads 9 in the handler, then hArrange brings it to 3. If a handler changes the
  // category again, the outer arrangement works with that newer value.
  CatChanged.raise(pNewCategory);
  hArrange(true);
}

bool ctl_Steps::CatNext() {
  const int32_t n = Categories()->count();
  // From the state with no category, CatNext enters at the first position and CatPrevious at the
  // last. Both step by list position, not by shown button.
  if (catCurrent_ == -1) {
    CatChange(1);
    return true;
  }
  if (catCurrent_ >= n) return false;
  CatChange(catCurrent_ + 1);
  return true;
}

bool ctl_Steps::CatPrevious() {
  if (catCurrent_ == -1) {
    CatChange(Categories()->count());
    return true;
  }
  if (catCurrent_ < 2) return false;
  CatChange(catCurrent_ - 1);
  return true;
}

// A query that moves nothing. For an empty list it is true once the arrangement has brought the
// current category to 0.
bool ctl_Steps::CatLast() { return catCurrent_ == Categories()->count(); }

// ---- surface ------------------------------------------------------------------------------------

void ctl_Steps::UserControl_Initialize() {
  catTabHeight_ = 55;
  guardedStep([&] { letAutoRedraw(true); });
}

void ctl_Steps::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  catTabHeight_ = 55;
  std::string package;
  // Each key is read on its own, so an unreadable value keeps what the field held and the
  // remaining keys are still read.
  guardedStep([&] { catTabHeight_ = PropBag.ReadProperty("CatTabHeight", 55).toLong(); });
  guardedStep([&] { package = PropBag.ReadProperty("Categories", std::string()).toString(); });
  // Written straight to the field, so loading a design raises no CatChanged; the arrangement in
  // CatUpdate clamps it.
  guardedStep([&] { catCurrent_ = PropBag.ReadProperty("CatCurrent", 1).toLong(); });
  // A design without the place keys leaves the frame as the form has it.
  guardedStep([&] { catLeft_ = PropBag.ReadProperty("CatLeft", 0).toLong(); });
  guardedStep([&] { catTop_ = PropBag.ReadProperty("CatTop", 0).toLong(); });
  guardedStep([&] { catWidth_ = PropBag.ReadProperty("CatWidth", 0).toLong(); });
  guardedStep([&] { catHeight_ = PropBag.ReadProperty("CatHeight", 0).toLong(); });
  if (!package.empty())
    guardedStep([&] {
      // A text that fails to unpack leaves the list the control had.
      auto fresh = make<stavik::cls_CmdBarButtons>();
      fresh->DATA()->letPACKAGE(package);
      categories_ = fresh;
    });
  guardedStep([&] { CatUpdate(); });
  // CatUpdate normally shows the page already. This second call switches the pages even when
  // CatUpdate stopped before its arrangement.
  guardedStep([&] { CatShow(); });
}

void ctl_Steps::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("CatTabHeight", catTabHeight_);
  PropBag.WriteProperty("Categories", Categories()->DATA()->PACKAGE());
  // Left out at 1 because the reader falls back to 1 for an absent key; the two defaults must stay
  // equal.
  if (catCurrent_ != 1) PropBag.WriteProperty("CatCurrent", catCurrent_);
  PropBag.WriteProperty("CatLeft", catLeft_);
  PropBag.WriteProperty("CatTop", catTop_);
  PropBag.WriteProperty("CatWidth", catWidth_);
  PropBag.WriteProperty("CatHeight", catHeight_);
}

void ctl_Steps::UserControl_Resize() { hArrange(false); }

void ctl_Steps::UserControl_Paint() {
  if (busy_) return;
  // Refresh can paint again at once, and the flag stops that inner paint from calling Refresh in
  // turn.
  busy_ = true;
  guardedStep([&] { Refresh(); });
  busy_ = false;
}

void ctl_Steps::UserControl_Show() {
  if (busy_) return;
  UserControl_Resize();
  guardedStep([&] { Refresh(); });
}

Variant ctl_Steps::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                            const Variant& pData2, const ObjectRef& pDataObjet) {
  if (pTopic == "D" || pTopic == "DRAWALL") {
    hArrange(false);
    return Variant();
  }
  (void)pCaller;
  (void)pData1;
  (void)pData2;
  (void)pDataObjet;
  return Variant();
}

int32_t ctl_Steps::pairAt(float X, float Y) const {
  for (size_t i = 1; i < pairs_.size(); ++i)
    for (const StepsButton* b : {&pairs_[i].Sel, &pairs_[i].UnSel})
      if (b->Loaded && b->Visible && X >= b->Left && X < b->Left + b->Width && Y >= b->Top && Y < b->Top + b->Height)
        return static_cast<int32_t>(i);
  return 0;
}

void ctl_Steps::UserControl_MouseDown(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  const int32_t i = pairAt(X, Y);
  if (i == 0) return;
  const StepsPair& p = pairs_[static_cast<size_t>(i)];
  const std::string tag = p.Sel.Visible ? p.Sel.Tag : p.UnSel.Tag;
  int32_t category = 0;
  try {
    // The Tag holds the list position as text, so "3" selects category 3. A Tag that is not a
    // number ends the press without a change.
    category = stepsNearest(Variant(tag).toDouble());
  } catch (const std::exception&) {
    return;
  }
  CatChange(category);
}

void ctl_Steps::controlMouseMove(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  const int32_t i = pairAt(X, Y);
  guardedStep([&] {
    if (i == 0) {
      if (MousePointer() != 0) setMousePointer(0);
      return;
    }
    applyHandPointer();
    // Both buttons of a pair carry the same tool tip, so Sel's text serves whichever one is shown.
    if (ObjectRef m = me()) dispatch::let(m, "ToolTipText", Variant(pairs_[static_cast<size_t>(i)].Sel.ToolTipText));
  });
}

std::vector<std::string> ctl_Steps::propertyPages() const {
  return {"ZRV_Kavrin.pag_Steps", "ZRV_Kavrin.pag_Styles", "ZRV_Kavrin.pag_Info"};
}

void ctl_Steps::drawFace() {
  const int32_t dc = hDC();
  ControlFaceSurface surface(*this, drawSurface(), scaleSpaceOf());
  const double tx = twipsPerPixelX(), ty = twipsPerPixelY();
  auto place = [&](StepsButton& b) {
    b.Face.RectSet = true;
    // Places are kept in twips and converted to pixels at each drawing: a top of 945 at 15 twips
    // per pixel becomes 63.
    b.Face.Left = stepsNearest(b.Left / tx);
    b.Face.Top = stepsNearest(b.Top / ty);
    b.Face.Width = stepsNearest(b.Width / tx);
    b.Face.Height = stepsNearest(b.Height / ty);
  };
  guardedStep([&] {
    // The background is drawn first so that the buttons land on top of it.
    place(back_);
    mdl_DrawButton::hDrawFace(dc, surface, back_.Face, false, back_.Pressed, false, links_);
  });
  for (size_t i = 1; i < pairs_.size(); ++i)
    for (StepsButton* b : {&pairs_[i].Sel, &pairs_[i].UnSel}) {
      if (!b->Loaded || !b->Visible) continue;
      guardedStep([&] {
        place(*b);
        mdl_DrawButton::hDrawFace(dc, surface, b->Face, false, b->Pressed, false, links_);
      });
    }
  // The control is left in twips, the unit of the button places that pairAt compares with the
  // pointer.
  guardedStep([&] { setScaleMode(kStepsTwips); });
}

}  // namespace zrv::kavrin
