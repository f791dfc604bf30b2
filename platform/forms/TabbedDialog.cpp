/*
 * Implements a tab strip whose tabs are child page controls. A page registers itself with its
 * container when its window is created and takes itself off the list when it leaves the form; the
 * dialog keeps plain pointers in pages_, and a page's position there is its tab number. Clicks,
 * arrow keys and access keys go through choose(), which checks that the tab is enabled and takes
 * the focus before calling setTab(); code that sets Tab reaches setTab() directly. arrangePages()
 * then sizes the pages and shows the one that matches tab_.
 */
#include "platform/forms/TabbedDialog.h"

#include <algorithm>
#include <cctype>

#include "platform/forms/ControlClasses.h"
#include "platform/forms/StylePainter.h"

namespace zrv::forms {

ZRV_CLASS(TabPage, "TabDlg", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFontMembers(c);
  c.get("hWnd", asMember<TabPage>(&Control::hWnd));
  c.prop("Caption", &TabPage::Caption, &TabPage::setCaption);
  c.defaultMember("Caption");
  declareInputEvents(c, false);
}

ZRV_CLASS(SSTab, "TabDlg", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.prop("Tab", &SSTab::Tab, &SSTab::setTab);
  c.get("Tabs", &SSTab::Tabs);
  c.prop("TabCaption", &SSTab::TabCaption, &SSTab::setTabCaption, {"Index"});
  c.prop("TabEnabled", &SSTab::TabEnabled, &SSTab::setTabEnabled, {"Index"});
  c.prop("Caption", &SSTab::Caption, &SSTab::setCaption);
  c.defaultMember("Tab");
  // Click is bound to TabClick, which carries the previous tab, and not to an event inherited from
  // Control as the events below are.
  c.event("Click", &SSTab::TabClick, {"PreviousTab"});
  c.event("DblClick", asEvent<SSTab>(&Control::DblClick));
  c.event("KeyDown", asEvent<SSTab>(&Control::KeyDown), {"KeyCode", "Shift"});
  c.event("KeyPress", asEvent<SSTab>(&Control::KeyPress), {"KeyAscii"});
  c.event("KeyUp", asEvent<SSTab>(&Control::KeyUp), {"KeyCode", "Shift"});
  c.event("GotFocus", asEvent<SSTab>(&Control::GotFocus));
  c.event("LostFocus", asEvent<SSTab>(&Control::LostFocus));
  c.event("MouseDown", asEvent<SSTab>(&Control::MouseDown), {"Button", "Shift", "X", "Y"});
  c.event("MouseMove", asEvent<SSTab>(&Control::MouseMove), {"Button", "Shift", "X", "Y"});
  c.event("MouseUp", asEvent<SSTab>(&Control::MouseUp), {"Button", "Shift", "X", "Y"});
}

namespace {
// Runs during static initialisation, so both classes are known by their short and their qualified
// names without a call from elsewhere. The constant exists only for that side effect.
[[maybe_unused]] const bool kTabbedDialogRegistered = [] {
  const ControlFactory tab = [] { return std::static_pointer_cast<Control>(make<SSTab>()); };
  const ControlFactory page = [] { return std::static_pointer_cast<Control>(make<TabPage>()); };
  registerControlClass("SSTab", tab);
  registerControlClass("TabDlg.SSTab", tab);
  registerControlClass("TabPage", page);
  registerControlClass("TabDlg.TabPage", page);
  return true;
}();

constexpr int kTabPadding = 16;  // across a tab, beside its caption
constexpr int kTabRaise = 2;     // how far the current tab stands out
}  // namespace

// ---- TabPage -----------------------------------------------------------------------------------

TabPage::TabPage() = default;

// Null when the page sits in some other container; the callers test for that.
SSTab* TabPage::owner() const { return dynamic_cast<SSTab*>(containerControl()); }

void TabPage::setCaption(const std::string& value) {
  caption_ = value;
  // The caption is painted by the dialog on its strip, not by the page, so the dialog is what
  // needs repainting.
  if (SSTab* tab = owner()) tab->invalidate();
}

void TabPage::windowCreated() {
  if (SSTab* tab = owner()) tab->pageAdded(this);
}

void TabPage::leavingForm() {
  if (SSTab* tab = owner()) tab->pageLeft(this);
}

void TabPage::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  paintWindowlessChildren(dc);
}

// ---- SSTab -------------------------------------------------------------------------------------

SSTab::SSTab() { setTwipRect(0, 0, 4815, 3015); }

void SSTab::pageAdded(TabPage* page) {
  // A page whose window is created again must not get a second tab.
  if (std::find(pages_.begin(), pages_.end(), page) == pages_.end()) pages_.push_back(page);
  arrangePages();
}

void SSTab::pageLeft(TabPage* page) {
  std::erase(pages_, page);
  invalidate();
}

// The range check behind the indexed properties: an index below 0 or from Tabs() upwards raises an
// error before pages_ is read.
TabPage& SSTab::page(int16_t index) const {
  if (index < 0 || index >= Tabs()) raise(err::InvalidPropertyValue);
  return *pages_[static_cast<size_t>(index)];
}

void SSTab::setTab(int16_t value) {
  if (value < 0) raise(err::InvalidPropertyValue);
  if (value == tab_) return;
  // While designing, a number beyond the last page is accepted, so tab_ can lie outside pages_.
  // That is why the code here and in Caption compares it with Tabs() before using it.
  if (value >= Tabs() && !designing()) raise(err::InvalidPropertyValue);
  const int16_t previous = tab_;
  // A focus on the page going away comes to the dialog itself.
  if (previous < Tabs() && window() != 0) {
    // This has to come before arrangePages() hides the old page. The focus counts as being on the
    // page when it is on the page's own window or on a window inside it.
    const HWND focused = user::GetFocus();
    const HWND old = pages_[static_cast<size_t>(previous)]->window();
    if (focused != 0 && old != 0 && (focused == old || user::IsChild(old, focused) != 0)) user::SetFocus(window());
  }
  tab_ = value;
  arrangePages();
  invalidate();
  // Raised last, so a handler already sees the new Tab value and the new page. Setting the current
  // tab again returned earlier and raises nothing.
  TabClick.raise(previous);
}

std::string SSTab::TabCaption(int16_t Index) const { return page(Index).Caption(); }
void SSTab::setTabCaption(int16_t Index, const std::string& value) { page(Index).setCaption(value); }
bool SSTab::TabEnabled(int16_t Index) const { return page(Index).tabEnabled(); }
void SSTab::setTabEnabled(int16_t Index, bool value) {
  page(Index).setTabEnabled(value);
  // The page's own setter just stores the flag; the repaint that greys the caption is asked for
  // here.
  invalidate();
}

std::string SSTab::Caption() const { return tab_ < Tabs() ? page(tab_).Caption() : std::string(); }
void SSTab::setCaption(const std::string& value) {
  if (tab_ < Tabs()) page(tab_).setCaption(value);
}

void SSTab::setFont(const FontDesc& font) {
  Control::setFont(font);
  // The strip height depends on the font, so the pages have to move with it.
  arrangePages();
}

int SSTab::stripHeight() const {
  // Measures a fixed sample, so the strip keeps its height whatever the captions are, even with no
  // pages. The 8 pixels are room above and below the text.
  const RECT r = style::textBounds("Ag", font(), RECT{0, 0, 1000, 100}, gdi::DT_SINGLELINE);
  return static_cast<int>(r.bottom - r.top) + 8;
}

// Adds up the widths of the tabs before the wanted one. With captions 50 and 10 pixels wide, the
// first tab is 50 + 16 = 66 wide and spans 2 to 68; the second gets the minimum of 40 and spans 68
// to 108. An index without a tab gives an empty rectangle.
RECT SSTab::tabRect(int index) const {
  int left = kTabRaise;
  const int h = stripHeight();
  for (int i = 0; i < Tabs(); ++i) {
    const RECT t = style::textBounds(pages_[static_cast<size_t>(i)]->Caption(), font(), RECT{0, 0, 2000, 100},
                                     gdi::DT_SINGLELINE);
    const int w = std::max(40, static_cast<int>(t.right - t.left) + kTabPadding);
    if (i == index) return RECT{left, kTabRaise, left + w, h};
    left += w;
  }
  return RECT{};
}

void SSTab::arrangePages() {
  const int w = static_cast<int>(sizeToPixelsX(widthTwips()));
  const int h = static_cast<int>(sizeToPixelsY(heightTwips()));
  const int top = stripHeight() + 2;
  for (size_t i = 0; i < pages_.size(); ++i) {
    TabPage* p = pages_[i];
    // Leaves two pixels at the left, right and bottom for the frame. In a dialog 300 by 200 with a
    // strip of 21, the page starts at (2,23) and is 296 by 175. A dialog too small for that gives
    // a size of 0, not a negative one.
    p->setTwipRect(sizeFromPixelsX(2), sizeFromPixelsY(top), sizeFromPixelsX(std::max(0, w - 4)),
                   sizeFromPixelsY(std::max(0, h - top - 2)));
    const bool current = static_cast<int16_t>(i) == tab_;
    if (p->Visible() != current) p->setVisible(current);
  }
}

void SSTab::geometryChanged() { arrangePages(); }

bool SSTab::answersAccessKey(int key) const {
  return std::any_of(pages_.begin(), pages_.end(), [key](const TabPage* p) {
    return p->tabEnabled() && std::toupper(static_cast<unsigned char>(accessKeyOf(p->Caption()))) == key;
  });
}

// The first enabled page with a matching key wins when captions share a letter. The caption's key
// is upper-cased, so keyAscii has to arrive in upper case.
bool SSTab::accessKeyPress(int16_t keyAscii) {
  for (size_t i = 0; i < pages_.size(); ++i) {
    const TabPage* p = pages_[i];
    if (p->tabEnabled() && std::toupper(static_cast<unsigned char>(accessKeyOf(p->Caption()))) == keyAscii) {
      choose(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

void SSTab::choose(int index) {
  if (index < 0 || index >= Tabs() || !pages_[static_cast<size_t>(index)]->tabEnabled()) return;
  // The focus is taken before the page changes, also when the chosen tab is already current and
  // setTab() does nothing.
  if (window() != 0 && user::GetFocus() != window() && enabledOnForm()) user::SetFocus(window());
  setTab(static_cast<int16_t>(index));
}

LRESULT SSTab::classMessage(UINT msg, WPARAM w, LPARAM l) {
  using namespace user;
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
      for (int i = 0; i < Tabs(); ++i) {
        const RECT r = tabRect(i);
        // The test starts at y = 0, not at r.top, so the two pixels by which the current tab
        // stands out count as part of it.
        if (x >= r.left && x < r.right && y >= 0 && y < r.bottom) {
          choose(i);
          return 0;
        }
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const int step = w == VK_LEFT ? -1 : w == VK_RIGHT ? 1 : 0;
      if (step == 0) break;
      // The next enabled tab in that direction, if any.
      for (int i = tab_ + step; i >= 0 && i < Tabs(); i += step)
        if (pages_[static_cast<size_t>(i)]->tabEnabled()) {
          choose(i);
          break;
        }
      return 0;
    }
    // Asks the form's keyboard navigation to leave the arrow keys to this window; otherwise they
    // could move the focus instead of the tab.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      focus_ = msg == WM_SETFOCUS;
      invalidate();
      break;
    default: break;
  }
  return Control::classMessage(msg, w, l);
}

void SSTab::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  const int strip = stripHeight();
  // The frame is drawn before the tabs so that the current tab can cover part of its top edge.
  style::raisedFrame(dc, RECT{client.left, strip, client.right, client.bottom});
  const bool enabled = enabledOnForm();
  for (int i = 0; i < Tabs(); ++i) {
    RECT r = tabRect(i);
    const bool current = i == tab_;
    if (current) {
      r.left -= kTabRaise;
      r.right += kTabRaise;
      r.top -= kTabRaise;
      r.bottom += 1;  // over the page's top edge: the tab and its page are one
    }
    style::fill(dc, r, static_cast<uint32_t>(BackColor()));
    gdi::DrawEdge(dc, &r, gdi::EDGE_RAISED, gdi::BF_LEFT | gdi::BF_TOP | gdi::BF_RIGHT);
    const TabPage& p = *pages_[static_cast<size_t>(i)];
    // Takes back the extra bottom row of the current tab so that it does not shift the caption.
    RECT text{r.left + 2, r.top + 2, r.right - 2, r.bottom - (current ? 1 : 0)};
    style::caption(dc, p.Caption(), text, gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE,
                   static_cast<uint32_t>(ForeColor()), font(), enabled && p.tabEnabled());
    if (current && focus_) {
      // Just the size of the measured rectangle is used; the mark is then centred as the caption
      // is. For text from 2 to 62 and a caption 40 wide, left is (64 - 40) / 2 - 2 = 10 and right
      // is 54, two pixels beyond the caption on both sides.
      RECT mark = style::textBounds(p.Caption(), font(), text, gdi::DT_SINGLELINE);
      const int width = static_cast<int>(mark.right - mark.left);
      const int height = static_cast<int>(mark.bottom - mark.top);
      mark.left = (text.left + text.right - width) / 2 - 2;
      mark.right = mark.left + width + 4;
      mark.top = (text.top + text.bottom - height) / 2 - 1;
      mark.bottom = mark.top + height + 2;
      style::focusMark(dc, mark);
    }
  }
}

}  // namespace zrv::forms
