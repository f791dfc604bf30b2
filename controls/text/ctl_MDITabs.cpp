/*
 * Keeps a strip of tabs in step with the document windows of an MDI form. UPDATE walks the windows
 * under the MDI client, moves their captions into the tab list and fits them below the strip, then
 * hands over to REDRAW. REDRAW adopts windows without a tab through ADDCHILD, frees tabs whose
 * window has no form any more and paints through drawFace. Painting also fills links_, which the
 * mouse and drag handlers look a point up in, so hit testing follows the last drawing. busy_ and
 * drawing_ keep these methods from running into one another when events arrive in the middle of
 * the work.
 */
#include "controls/text/ctl_MDITabs.h"

#include <cmath>
#include <exception>
#include <utility>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/StepGuard.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/Text.h"
#include "platform/forms/Form.h"
#include "platform/forms/MdiForm.h"
#include "platform/window/Constants.h"
#include "platform/window/User.h"

namespace zrv::kavrin {

namespace {

// The whole Tag has to match, case included. A Tag that cannot be read counts as empty, which
// makes the window an ordinary one.
constexpr const char* kTabsTop = "MDITABS:TOP";
constexpr const char* kTabsNo = "MDITABS:NO";
constexpr const char* kTabsBorder = "MDITABS:BORDER";
constexpr const char* kTabsHand = "Cur\\Hand Up.ico";
// A document window without caption bar or system menu, and its extended style.
constexpr int32_t kTabsChildStyle = 0x56870000;
constexpr int32_t kTabsChildExStyle = 0x40140;
// Scale mode 3 is pixels; tab positions, links and mouse points all use it, while windows are
// fitted in the MDI form's own units.
constexpr int16_t kTabsPixels = 3;

// Red goes into the low byte, as in a Windows COLORREF: (128, 0, 0) gives 128 and (255, 255, 255)
// gives 0xFFFFFF. Nothing is masked, so each part has to stay within 0 to 255.
int32_t tabsRGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Pending events run inside this call, so a Resize or Activate handler of this control can start
// before it returns.
void tabsYield() { EventLoop::current().yield(); }

std::string tabsTag(const ObjectRef& form) {
  std::string tag;
  guardedStep([&] { tag = dispatch::get(form, "Tag").toString(); });
  return tag;
}

}  // namespace

ZRV_CLASS(ctl_MDITabs, kLibrary, ClassKind::Creatable, "") {
  using C = ctl_MDITabs;
  forms::declareUserControlMembers(c);
  c.propSet("MDIPARENT", &C::MDIPARENT, &C::setMDIPARENT);
  c.propSet("MDIGLOBAL", &C::MDIGLOBAL, &C::setMDIGLOBAL);
  c.method("UPDATE", &C::UPDATE);
  // A late-bound caller that leaves pUpdate out gets the full treatment: update, then focus on the
  // new window.
  c.method("ADDCHILD", &C::ADDCHILD, {"pChild", opt("pUpdate", true)});
  c.method("REDRAW", &C::REDRAW);
  c.propSet("CHILDREN", &C::CHILDREN, &C::setCHILDREN);
  c.method("ACTIVATERECENT", &C::ACTIVATERECENT);
}

ctl_MDITabs::ctl_MDITabs() : ChromeControl("") {
  // Element 0 stays an empty link; the tabs use the elements from 1 on.
  links_.resize(1);
  font_ = make<draw::StdFont>();
  font_->setName("Tahoma");
  // Currency counts in ten-thousandths, so 80000 is 8 points.
  font_->setSize(Currency::fromScaled(80000));
  // Tabs are measured in the bold caption font, an object of its own that never changes.
  measureFont_ = make<draw::StdFont>();
  measureFont_->setName("Tahoma");
  measureFont_->setSize(Currency::fromScaled(80000));
  measureFont_->setBold(true);
}

// The list is made on first use. A list set from outside without a parent gets this control as its
// parent on the next read.
Ref<cls_MDITabsChildren> ctl_MDITabs::CHILDREN() {
  if (!children_) children_ = make<cls_MDITabsChildren>();
  if (!children_->PARENT()) guardedStep([&] { children_->setPARENT(self()); });
  return children_;
}

void ctl_MDITabs::UserControl_Initialize() {
  links_.assign(1, LinkArea{});
  // The high bit marks an index into the system colours, here 5, instead of an RGB value.
  guardedStep([&] { Control::setBackColor(static_cast<int32_t>(0x80000005)); });
  guardedStep([&] { setScaleMode(kTabsPixels); });
  guardedStep([&] { setOLEDropMode(1); });
  guardedStep([&] { CHILDREN(); });
  dragOver_ = OLEDragOver.connect([this](Ref<forms::DataObject>, int32_t&, int16_t, int16_t, float X, float Y, int16_t) {
    dragOver(X, Y);
  });
}

// The resize and activation handlers hold a bare pointer to this control but hang on other
// windows' events, so they are cut before the control goes.
void ctl_MDITabs::UserControl_Terminate() {
  parentResize_.disconnect();
  stripActivate_.disconnect();
  mdiParent_.reset();
  global_ = nullptr;
}

// ---- the MDI form and the host ---------------------------------------------------------------------

forms::MDIForm* ctl_MDITabs::parent() {
  // Going through MDIPARENT instead of the weak pointer lets any caller trigger the search for the
  // host form.
  ObjectRef p = MDIPARENT();
  return dynamic_cast<forms::MDIForm*>(p.get());
}

// The weak pointer does not keep the MDI form alive; once the form is gone the search starts
// again. A control sitting directly on an MDI form adopts it here and follows its Resize. On a
// strip window nothing is found, and the host has to set MDIPARENT.
ObjectRef ctl_MDITabs::MDIPARENT() {
  ObjectRef p = mdiParent_.lock();
  if (!p)
    guardedStep([&] {
      forms::Form* f = form();
      if (f != nullptr && dynamic_cast<forms::MDIForm*>(f) != nullptr) {
        p = f->self();
        mdiParent_ = p;
        parentResize_ = f->Resize.connect([this] { UPDATE(); });
      }
    });
  return p;
}

// The type is tested before anything changes, so a refused value leaves the old parent in place.
// Null fails the cast as well and is refused.
void ctl_MDITabs::setMDIPARENT(const ObjectRef& pValue) {
  auto* mdi = dynamic_cast<forms::MDIForm*>(pValue.get());
  if (mdi == nullptr) raise(err::TypeMismatch, "ctl_MDITabs.MDIPARENT", "The tabs belong to an MDI form");
  mdiParent_ = pValue;
  parentResize_ = mdi->Resize.connect([this] { UPDATE(); });
  // On a strip window the strip hears that window's activation: the focus goes back to the
  // document activated last.
  stripActivate_.disconnect();
  guardedStep([&] {
    forms::Form* own = form();
    // The two differ only when the strip sits in a window of its own; on the MDI form itself there
    // is no strip window to give the focus back from.
    if (own != nullptr && own != mdi) stripActivate_ = own->Activate.connect([this] { REDRAW(); });
  });
  UPDATE();
}

// An unknown parent counts as minimised, so REDRAW needs no null test of its own after asking
// this.
bool ctl_MDITabs::minimised() {
  forms::MDIForm* p = parent();
  return p == nullptr || p->WindowState() == forms::vbMinimized;
}

// The kind of the value picks the comparison: text against Name, an object by identity, anything
// else as a number against hWnd. A handle held as text must therefore be converted first, or
// "1234" would be looked up as a form name.
ObjectRef ctl_MDITabs::hFindForm(const Variant& pValue) {
  if (!global_) return nullptr;
  ObjectRef found;
  guardedStep([&] {
    const ObjectRef forms = dispatch::get(global_, "Forms").toObject();
    const int32_t n = static_cast<int32_t>(dispatch::get(forms, "Count").toLong());
    const bool byName = pValue.isString(), byObject = !byName && pValue.isObject();
    // Text and objects skip the conversion, since a name such as "Main" would raise and end the
    // whole search.
    const double number = byName || byObject ? 0 : pValue.toDouble();
    // The collection counts from 0. Each form is asked in a step of its own, so one that fails to
    // answer is passed over and the search goes on to the next.
    for (int32_t i = 0; i < n && !found; ++i)
      guardedStep([&] {
        Variant index(i);
        const ObjectRef f = dispatch::get(forms, "Item", std::span<Variant>(&index, 1)).toObject();
        if (byName ? dispatch::get(f, "Name").toString() == pValue.toString()
                   : byObject ? same(f, pValue.toObject()) : dispatch::get(f, "hWnd").toDouble() == number)
          found = f;
      });
  });
  return found;
}

// The document windows under the MDI client, topmost first.
std::vector<int32_t> ctl_MDITabs::childWindows() {
  // The handles are copied out first, because callers restyle, hide and activate windows while
  // they walk the list, which can change the stacking order.
  std::vector<int32_t> out;
  forms::MDIForm* p = parent();
  if (p == nullptr) return out;
  guardedStep([&] {
    const int32_t client = mdl_GlobalExtern::hAPI()->GUI()->SUBWIN(p->hWnd(), "*", "MDIClient", true, true, 1);
    if (client == 0) return;
    user::HWND w = user::GetWindow(static_cast<user::HWND>(client), user::GW_CHILD);
    if (w != 0) w = user::GetWindow(w, user::GW_HWNDFIRST);
    for (; w != 0; w = user::GetWindow(w, user::GW_HWNDNEXT)) out.push_back(static_cast<int32_t>(w));
  });
  return out;
}

void ctl_MDITabs::focus(const ObjectRef& pForm) {
  // Callers hand on the result of hFindForm unchecked; a window without a form ends here.
  if (!pForm) return;
  // A document window becomes the MDI form's active one, then takes the focus.
  guardedStep([&] {
    auto* f = dynamic_cast<forms::Form*>(pForm.get());
    forms::MDIForm* p = parent();
    // Only a child of this MDI form is activated through it; any other form just gets SetFocus.
    if (f != nullptr && p != nullptr && forms::mdiParentOf(*f) == p) p->activateChild(f);
  });
  guardedStep([&] { dispatch::invoke(pForm, "SetFocus"); });
}

// ---- layout ----------------------------------------------------------------------------------------

void ctl_MDITabs::hFitChild(const ObjectRef& pForm) {
  forms::MDIForm* p = parent();
  if (p == nullptr || !pForm) return;
  // A window that keeps its border skips the styles and moves and gets only the Refresh at the
  // end.
  if (tabsTag(pForm) != kTabsBorder) {
    double W = 0, H = 0;
    guardedStep([&] {
      W = p->ScaleWidth();
      H = p->ScaleHeight();
    });
    // Zero until UPDATE has met a strip window, so without one the documents fill the client area
    // from its top edge.
    const double T = stripHeight_;
    guardedStep([&] {
      const auto hwnd = static_cast<user::HWND>(dispatch::get(pForm, "hWnd").toLong());
      // Both styles are replaced whole; bits the window carried before are not merged in.
      user::SetWindowLongA(hwnd, user::GWL_STYLE, kTabsChildStyle);
      user::SetWindowLongA(hwnd, user::GWL_EXSTYLE, kTabsChildExStyle);
    });
    // The one-pixel step in between makes the window take its new frame.
    const double onePixel = twipsPerPixelY();
    // With H = 6000, T = 400 and 15 twips to the pixel the heights are 5600, 5585 and 5600. The
    // yield after each move lets the window handle it before the next one.
    for (double h : {H - T, H - T - onePixel, H - T}) {
      guardedStep([&] { dispatch::invoke(pForm, "Move", Variant(0.0), Variant(T), Variant(W), Variant(h)); });
      guardedStep([&] { dispatch::invoke(pForm, "Refresh"); });
      guardedStep([] { tabsYield(); });
    }
  }
  guardedStep([&] { dispatch::invoke(pForm, "Refresh"); });
}

void ctl_MDITabs::UPDATE() {
  if (busy_) return;
  forms::MDIForm* p = parent();
  // There is no client area worth fitting to while the MDI form is minimised; its Resize on
  // restoring comes back here.
  if (p == nullptr || minimised()) return;
  double W = 0, H = 0;
  guardedStep([&] {
    W = p->ScaleWidth();
    H = p->ScaleHeight();
  });
  for (int32_t hwnd : childWindows()) {
    if (!global_) break;
    const ObjectRef f = hFindForm(Variant(hwnd));
    if (!f) continue;
    const std::string tag = tabsTag(f);
    if (tag == kTabsTop) {
      guardedStep([&] {
        stripHeight_ = std::lround(dispatch::get(f, "Height").toDouble());
        // The strip is moved only when it is out of place or of the wrong width. Move gets no
        // height, so the strip keeps the one just read.
        if (dispatch::get(f, "Top").toDouble() != 0 || dispatch::get(f, "Left").toDouble() != 0 ||
            dispatch::get(f, "ScaleWidth").toDouble() != W)
          dispatch::invoke(f, "Move", Variant(0.0), Variant(0.0), Variant(W));
      });
      continue;
    }
    if (tag == kTabsNo) continue;
    const bool border = tag == kTabsBorder;
    guardedStep([&] {
      const std::string caption = dispatch::get(f, "Caption").toString();
      // An empty caption is what a takeover leaves behind; going on would replace the tab's text
      // with that blank.
      if (caption.empty()) return;
      // A window without a tab keeps its caption until it is taken over, or the text is lost.
      if (!CHILDREN()->EXISTS(Variant(hwnd))) return;
      // The form's caption is blanked below, so a text the program assigns later stands out as not
      // empty and the next pass carries it to the tab.
      CHILDREN()->CHILD(Variant(hwnd))->CAPTION = caption;
      if (!border) {
        guardedStep([&] { dispatch::let(f, "Caption", Variant(std::string())); });
        hFitChild(f);
      }
    });
    if (border) continue;
    guardedStep([&] {
      if (dispatch::get(f, "WindowState").toLong() == forms::vbMaximized) return;
      // A fitted window passes this test and is left alone: with H = 6000 and a strip of 400 it
      // has Top 400 and Height 5600. Without the test each pass would move every window three
      // times and yield in between.
      if (dispatch::get(f, "Left").toDouble() != 0 || dispatch::get(f, "Top").toDouble() != stripHeight_ ||
          dispatch::get(f, "Width").toDouble() != W || dispatch::get(f, "Height").toDouble() != H - stripHeight_)
        hFitChild(f);
    });
  }
  // REDRAW also adopts the windows passed over above because they had no tab.
  REDRAW();
}

// The order matters: the caption is read before it is blanked, and the tab exists before the
// window shows again in its new frame. Without an MDI form the child is left untouched and null
// comes back.
ObjectRef ctl_MDITabs::ADDCHILD(const ObjectRef& pChild, bool pUpdate) {
  if (parent() == nullptr) return nullptr;
  // Show, Hide, the moves and the yields raise events that lead back to UPDATE and REDRAW; the
  // flag turns them away while the window is only half taken over.
  busy_ = true;
  const bool border = tabsTag(pChild) == kTabsBorder;
  std::string caption;
  guardedStep([&] { dispatch::invoke(pChild, "Show"); });
  guardedStep([&] { caption = dispatch::get(pChild, "Caption").toString(); });
  if (!border) {
    guardedStep([&] { dispatch::let(pChild, "Caption", Variant(std::string())); });
    guardedStep([&] { dispatch::invoke(pChild, "Hide"); });
  }
  guardedStep([&] {
    // A window that has its tab already keeps it: a second one would stand for the same window.
    const Variant hwnd = dispatch::get(pChild, "hWnd");
    if (!CHILDREN()->EXISTS(hwnd)) CHILDREN()->Create(pChild);
    if (auto e = CHILDREN()->CHILD(hwnd)) e->CAPTION = caption;
  });
  if (!border) {
    hFitChild(pChild);
    // The form hid itself for the restyling; it shows again in its new frame.
    guardedStep([&] { dispatch::invoke(pChild, "Show"); });
  }
  // Cleared before UPDATE, which would return at once while the flag is set.
  busy_ = false;
  // REDRAW passes false here, as it starts its own drawing again and must not move the focus.
  if (pUpdate) {
    UPDATE();
    guardedStep([] { tabsYield(); });
    focus(pChild);
  }
  // Applies only while the list holds a single tab; the yield lets the hide take effect before the
  // window is shown again.
  if (CHILDREN()->COUNT() == 1)
    guardedStep([&] {
      dispatch::invoke(pChild, "Hide");
      tabsYield();
      dispatch::invoke(pChild, "Show");
    });
  return pChild;
}

void ctl_MDITabs::ACTIVATERECENT() {
  // With no recent entry the focus stays where it is.
  guardedStep([&] {
    if (auto e = CHILDREN()->MOSTRECENT()) focus(e->WINDOW());
  });
}

// ---- drawing ---------------------------------------------------------------------------------------

void ctl_MDITabs::REDRAW() {
  // Without the global object hFindForm finds nothing, and the clean-up loop below would take
  // every tab for a closed window.
  if (busy_ || !global_ || minimised() || drawing_) return;
  drawing_ = true;
  // Clears the flag on every way out, an exception included. Where REDRAW or the queue is called
  // from inside, that would be too late, so those places clear it by hand.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{drawing_};
  try {
    (void)hDC();
  } catch (const std::exception&) {
    // drawFace reads a set flag as a call from REDRAW, so it has to be clear before the library
    // can call back.
    drawing_ = false;
    redraw();  // no surface yet: the library's queue draws on its callback
    return;
  }
  forms::MDIForm* p = parent();
  // The strip window itself was activated: the focus goes back to the document activated last.
  guardedStep([&] {
    const ObjectRef active = p->ActiveForm();
    forms::Form* own = form();
    // Moving the focus can raise events that call REDRAW again; drawing_ ends such a call at once.
    if (active && own != nullptr && same(active, own->self())) ACTIVATERECENT();
  });
  // A window that has no tab yet is taken over, and the drawing starts again.
  for (int32_t hwnd : childWindows()) {
    const ObjectRef f = hFindForm(Variant(hwnd));
    if (!f) continue;
    const std::string tag = tabsTag(f);
    if (tag == kTabsTop || tag == kTabsNo) continue;
    if (CHILDREN()->EXISTS(Variant(hwnd))) continue;
    ADDCHILD(f, false);
    // The nested REDRAW would return at once with the flag still set. With two untabbed windows
    // the calls nest two deep, and the innermost one does the painting.
    drawing_ = false;
    REDRAW();
    return;
  }
  // A window closed without its Unload frees its tab; the tab after it moves up.
  for (int32_t i = 1; i <= CHILDREN()->COUNT();) {
    auto e = CHILDREN()->CHILDINDEX(i);
    if (!hFindForm(Variant(e->hwnd))) {
      e->INACTIVE = true;
      guardedStep([&] { e->setWINDOW(nullptr); });
    } else {
      // Only a living tab moves the index on. With tabs A, B and C and B closed, C becomes number
      // 2 and is tested under that number.
      ++i;
    }
  }
  drawFace();
}

void ctl_MDITabs::drawFace() {
  // Painted only by REDRAW, which walks the windows first; the queue's redraw comes back here.
  if (!drawing_) {
    REDRAW();
    return;
  }
  const int32_t dc = hDC();
  // painted_ and links_ describe this painting alone; both are filled again below.
  painted_.clear();
  ++paints_;
  ControlFaceSurface s(*this, drawSurface(), scaleSpaceOf());
  auto colors = mdl_GlobalExtern::hGraphics()->COLOR();
  guardedStep([&] { setScaleMode(kTabsPixels); });
  guardedStep([&] { letAutoRedraw(true); });
  guardedStep([&] { Cls(); });
  int32_t W = 0, H = 0;
  guardedStep([&] {
    W = static_cast<int32_t>(std::lround(ScaleWidth()));
    H = static_cast<int32_t>(std::lround(ScaleHeight()));
  });
  const int32_t c3dLight = colors->SYSTEM(22), cShadow = colors->SYSTEM(16), cWindow = colors->SYSTEM(5),
                cDark = colors->SYSTEM(21), cFace = colors->SYSTEM(15), cText = colors->SYSTEM(18),
                cSel = colors->SYSTEM(13), cSelText = colors->SYSTEM(14);
  guardedStep([&] { stavik::mdl_DrawGradient::hGradientTwoBand(dc, Variant(self()), 0, 0, W - 1, H - 1, c3dLight, cShadow); });
  guardedStep([&] { s.line(0, 0, W - 1, 0, cShadow); });
  guardedStep([&] { s.line(0, 1, W - 1, 1, cWindow); });
  guardedStep([&] { s.line(0, H - 1, W - 1, H - 1, cDark); });
  forms::MDIForm* p = parent();
  if (p == nullptr || form() == nullptr) return;

  const Ref<cls_MDITabsChildren> list = CHILDREN();
  const int32_t count = list->COUNT();
  // Tab i has its link at 2i - 1 and its cross at 2i. Three tabs need 7 elements, and tab 2 uses 3
  // and 4.
  links_.assign(static_cast<size_t>(2 * count) + 1, LinkArea{});
  ObjectRef active;
  guardedStep([&] { active = p->ActiveForm(); });
  const int32_t white = tabsRGB(255, 255, 255), darkRed = tabsRGB(128, 0, 0), red = tabsRGB(255, 0, 0);
  // One style record serves tabs and crosses in turn, so each of the two blocks must set every
  // field the other one changes.
  FaceStyle& st = face_.Style;
  face_.RectSet = true;
  // The first pass paints the inactive tabs, the second the active one, so that it lies over the
  // edges of its neighbours. Positions and links are worked out alike in both passes.
  for (int pass = 1; pass <= 2; ++pass) {
    guardedStep([&] {
      font_->setName("Tahoma");
      font_->setSize(Currency::fromScaled(80000));
      font_->setBold(false);
    });
    int32_t x = 4;
    size_t n = 1;
    // n moves on in the loop header, so an entry skipped by continue leaves its two links blank
    // and the later tabs keep theirs.
    for (int32_t i = 1; i <= count; ++i, n += 2) {
      const auto e = list->CHILDINDEX(i);
      if (!e) continue;
      bool isActive = false;
      guardedStep([&] {
        const ObjectRef f = hFindForm(Variant(e->hwnd));
        if (f && active && same(f, active)) {
          isActive = true;
          // Stays at the last active window when none is active; UserControl_MouseDown uses it for
          // a close target without a handle.
          activeHandle_ = static_cast<int32_t>(dispatch::get(f, "hWnd").toLong());
        }
      });
      // Stands as the tab's width if measuring fails.
      int32_t w = 52;
      guardedStep([&] {
        // A face leaves the surface in twips; the tab is measured in pixels.
        s.setScaleMode(kTabsPixels);
        s.setFontObject(measureFont_);
        // A caption measuring 70 pixels with its " X " gives a tab of 122. The bold font is used
        // for inactive tabs too, so activating a tab does not shift the ones after it.
        w = static_cast<int32_t>(std::lround(s.textWidth(e->CAPTION + " X ") + 52));
      });
      const int32_t x0 = x;
      // The target is the bare handle in decimal, and the cross puts "close:" before it. Window
      // 1234 gives "1234" and "close:1234", which UserControl_MouseDown takes apart again.
      links_[n] = LinkArea{std::to_string(e->hwnd), x0, 0, x0 + w, 0, H};
      // With H = 30 the active tab runs from 3 to 31, past the lower edge, and an inactive one
      // from 5 to 30.
      const int32_t top = isActive ? 3 : 5, height = isActive ? H - 2 : H - 5;
      const bool paint = isActive == (pass == 2);
      if (paint)
        guardedStep([&] {
          // The record goes from tab to tab, so an icon kept for the previous one has to be
          // dropped first.
          dropIconCache(face_);
          face_.Left = x0;
          face_.Top = top;
          face_.Width = w;
          face_.Height = height;
          st.Text = e->CAPTION;
          font_->setName("Tahoma");
          font_->setSize(Currency::fromScaled(80000));
          font_->setBold(isActive);
          st.TextFont = font_;
          st.BorderStyle = isActive ? 60 : 50;
          st.BorderFill = 5;
          st.BorderColor = isActive ? colors->MIX(white, 50, cSel) : cFace;
          st.BorderColor2 = isActive ? colors->DARKER(cSel, 25) : cShadow;
          st.TextColor = isActive ? cSelText : cText;
          st.TextBorder = isActive;
          if (isActive) st.TextBorderColor = cText;
          st.TextAlign = 0;
          st.BackColor = Control::BackColor();
          st.BackStyle = 1;
          st.BorderShadow = st.BorderStatic = true;
          st.BorderFocus = st.MouseHand = false;
          st.PictureIcon = e->ICON;
          st.PictureIconPic = e->ICONPIC;
          st.PictureFactor = -16;
          st.Enabled = true;
          mdl_DrawButton::hDrawFace(dc, s, face_, false, false, false, faceLinks_);
          // Comes after the drawing within the same step, so a face that failed to draw is not
          // listed.
          painted_.push_back({links_[n].Target, x0, top, w, height});
        });
      // The close cross on the tab.
      const int32_t faceLeft = x0 + w - 20 + (isActive ? 0 : 1), faceWidth = isActive ? 16 : 14;
      // The cross lies inside its tab's own link. For an active tab at x0 = 4 with w = 122 the
      // cross is drawn from 106, and its link runs from 105 to 120.
      links_[n + 1] = LinkArea{"close:" + std::to_string(e->hwnd), x0 + w - 21, 0, x0 + w - 21 + faceWidth - 1, 0, H};
      if (paint)
        guardedStep([&] {
          dropIconCache(face_);
          face_.Left = faceLeft;
          face_.Top = top + 4;
          face_.Width = faceWidth;
          face_.Height = height - 8;
          // In the Marlett font the letter r is the window close cross.
          st.Text = "r";
          font_->setName("Marlett");
          font_->setSize(Currency::fromScaled(isActive ? 80000 : 60000));
          font_->setBold(false);
          st.TextFont = font_;
          st.BorderStyle = isActive ? 50 : 20;
          st.BorderFill = 3;
          st.BorderColor = isActive ? darkRed : colors->MIX(darkRed, 80, cFace);
          st.BorderColor2 = isActive ? red : colors->MIX(red, 80, cShadow);
          st.TextColor = white;
          st.TextBorder = isActive;
          if (isActive) st.TextBorderColor = darkRed;
          st.TextAlign = 1;
          st.BackColor = Control::BackColor();
          st.BackStyle = 1;
          st.BorderShadow = st.BorderStatic = true;
          st.BorderFocus = st.MouseHand = false;
          // The cross shows no icon (the tab's path would otherwise stay in the record).
          st.PictureIcon.clear();
          st.PictureIconPic = nullptr;
          mdl_DrawButton::hDrawFace(dc, s, face_, false, false, false, faceLinks_);
          painted_.push_back({links_[n + 1].Target, faceLeft, top + 4, faceWidth, height - 8});
        });
      // Neighbours overlap by 2 pixels: after a tab at 4 with width 122 the next starts at 124.
      x = x0 + w - 2;
    }
  }
  // Drawing a face leaves twips behind, while the mouse handlers compare their points with links
  // in pixels.
  guardedStep([&] { setScaleMode(kTabsPixels); });
}

// ---- events ----------------------------------------------------------------------------------------

void ctl_MDITabs::UserControl_Resize() { UPDATE(); }
// drawFace draws with AutoRedraw on, so the picture is kept and there is nothing to paint here.
void ctl_MDITabs::UserControl_Paint() {}

Variant ctl_MDITabs::CALLBACK(const ObjectRef& /*pCaller*/, const std::string& pTopic, const Variant& /*pData1*/,
                              const Variant& /*pData2*/, const ObjectRef& /*pDataObjet*/) {
  // A general redraw goes through UPDATE, so captions and frames are brought into line before the
  // strip is painted.
  if (pTopic == "D" || pTopic == "DRAWALL") UPDATE();
  return Variant();
}

void ctl_MDITabs::UserControl_MouseDown(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  const std::string target = mdl_DrawButton::hLinkAtPoint(links_, static_cast<int32_t>(std::lround(X)),
                                                          static_cast<int32_t>(std::lround(Y)), false);
  if (target.empty()) return;
  const size_t colon = target.find(':');
  // A target without a colon is taken whole, so "1234" is a tab, while "close:1234" gives the
  // command CLOSE and the handle 1234.
  const std::string command = upper(target.substr(0, colon));
  if (command != "CLOSE") {
    guardedStep([&] { focus(hFindForm(Variant(Variant(target).toDouble()))); });
  } else {
    const std::string handle = colon == std::string::npos ? std::string() : target.substr(colon + 1);
    guardedStep([&] {
      // Without a handle the window last seen active is meant; the links drawFace builds do carry
      // one.
      ObjectRef f = handle.empty() ? hFindForm(Variant(activeHandle_)) : hFindForm(Variant(Variant(handle).toDouble()));
      if (!f) return;
      if (handle.empty()) focus(f);
      if (auto* form = dynamic_cast<forms::Form*>(f.get())) form->unloadForm();
    });
  }
  // After an unload this finds the form missing from Forms and frees its tab.
  REDRAW();
}

void ctl_MDITabs::controlMouseMove(int16_t /*Button*/, int16_t /*Shift*/, float X, float Y) {
  const std::string target = mdl_DrawButton::hLinkAtPoint(links_, static_cast<int32_t>(std::lround(X)),
                                                          static_cast<int32_t>(std::lround(Y)), false);
  guardedStep([&] {
    if (!target.empty()) {
      if (!MouseIcon()) setMouseIcon(mdl_GlobalExtern::hResource()->ITEM(kTabsHand, 0, true, true).toObject());
      // This runs on every mouse movement, so icon and pointer are set only on a change. 99 is the
      // custom pointer that shows MouseIcon, 0 the default one.
      if (MousePointer() != 99) setMousePointer(99);
    } else if (MousePointer() != 0) {
      setMousePointer(0);
    }
  });
}

void ctl_MDITabs::dragOver(float X, float Y) {
  const std::string target = mdl_DrawButton::hLinkAtPoint(links_, static_cast<int32_t>(std::lround(X)),
                                                          static_cast<int32_t>(std::lround(Y)), false);
  double handle = 0;
  try {
    // "close:1234" is no number and raises. With no link under the point the result is an error or
    // 0, and neither moves the focus.
    handle = Variant(target).toDouble();
  } catch (const std::exception&) {
    return;  // a close cross
  }
  if (handle != 0) focus(hFindForm(Variant(handle)));
}

}  // namespace zrv::kavrin
