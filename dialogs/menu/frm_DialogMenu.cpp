/*
 * Shows one level of a popup menu as a borderless window built from the children of vMenu. Loading
 * creates the rows, measures them, places the window, copies the screen beneath it and draws
 * frame, separators and icon bar over that copy. Mouse and keys then meet in highlight and
 * clickLabel, which open a sub-menu or end in choose; cancel is the other way out. Parent and
 * sub-menu are linked by polling: a timer reads the sub-menu's DLG_VISIBLE and SEL_ID, and a
 * choice climbs level by level as each parent takes over the SEL_ID and closes. Screen positions
 * are kept in twips, while sizes and control coordinates are pixels.
 */
#include "dialogs/menu/frm_DialogMenu.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "classlib/menus/cls_Menu.h"
#include "classlib/menus/cls_MenuTool.h"
#include "classlib/menus/cls_Mouse.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APIGUI.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/app/cls_Time.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_Colors.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/menu/frm_ResourceControls.h"
#include "dialogs/menu/mdl_DrawButton.h"
#include "platform/Dispatch.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/window/User.h"

namespace zrv::gorvan {

namespace {

// The elements with index 0 are invisible templates; Form_Load loads the real rows from index 1
// up. In the Marlett font "4" draws the arrow to the right and "a" the check mark. pic_BannerPic
// lies inside pic_Banner so that the outer box can clip it.
constexpr const char* kMenuDesign = R"(ZRVFORM 1
Begin Form frm_DialogMenu
  Caption = ""
  BorderStyle = 0
  ControlBox = False
  MinButton = False
  MaxButton = False
  ShowInTaskbar = False
  ScaleMode = 3
  AutoRedraw = True
  KeyPreview = True
  Visible = False
  Begin PictureBox pic_Banner
    Left = 4
    Top = 8
    Width = 16
    Height = 16
    BackColor = &H00404040&
    BorderStyle = 0
    AutoSize = True
    TabStop = False
    Begin PictureBox pic_BannerPic
      Left = 0
      Top = 0
      Width = 16
      Height = 16
      BorderStyle = 0
      AutoSize = True
      AutoRedraw = True
      TabStop = False
    End
  End
  Begin Label menu_item(0)
    Left = 0
    Top = 4
    BackStyle = 0
    AutoSize = True
    Visible = False
    UseMnemonic = False
    Font = font("Tahoma", 8.25, 400, False, False, False, 0)
    Caption = ""
  End
  Begin Label menu_follow(0)
    Left = 0
    Top = 4
    BackStyle = 0
    AutoSize = True
    Visible = False
    Font = font("Marlett", 9.75, 400, False, False, False, 2)
    Caption = "4"
  End
  Begin Label chk_Menu(0)
    Left = 0
    Top = 4
    BackStyle = 0
    AutoSize = True
    Visible = False
    Font = font("Marlett", 9.75, 400, False, False, False, 2)
    Caption = "a"
  End
  Begin Image pic_Icon(0)
    Left = 0
    Top = 4
    Width = 16
    Height = 16
    Stretch = True
    Visible = False
  End
End
)";

constexpr auto kMouseCheck = std::chrono::milliseconds(50);
constexpr auto kMenuCheck = std::chrono::milliseconds(25);
constexpr int32_t kBannerLeft = 4;
constexpr int32_t kBannerTop = 8;
constexpr int32_t kRowGap = 4;  // the template's top
constexpr int32_t kSeparator = 6;
// In megabytes. The same limit switches the blinking in choose.
constexpr int32_t kIconBarMemory = 64;

// Runs one step of a handler: a step that fails is skipped and the next one runs.
template <class F>
void step(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

int32_t tpp() { return user::twipsPerPixel(); }

// Form_Load writes the Tag as position plus an optional mark, such as "3 -BOLD". positionOf reads
// 3 from it, and the template's empty Tag counts as position 0 and not bold.
bool bold(const std::string& pTag) { return pTag.find("-BOLD") != std::string::npos; }

// The number at the start of a Tag: the entry's position.
int32_t positionOf(const std::string& pTag) { return static_cast<int32_t>(std::strtol(pTag.c_str(), nullptr, 10)); }

// Stays 0 when the size cannot be read, which turns off the icon bar and the blinking.
int32_t memoryMB() {
  int32_t mb = 0;
  step([&] { mb = mdl_CoreDevWrapper::hAPI()->SYSTEM()->MEMORY(true, true); });
  return mb;
}

// Lets waiting events run, and one of them may close this form. Callers therefore check loaded()
// before they go on.
void yieldOnce() { EventLoop::current().yield(); }

[[maybe_unused]] const bool kMenuFormRegistered =
    registerForm("frm_DialogMenu", [] { return ObjectRef(make<frm_DialogMenu>()); });

}  // namespace

ZRV_CLASS(frm_DialogMenu, "ZRV_Gorvan", ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.field("vMenu", &frm_DialogMenu::vMenu);
  c.field("MODAL", &frm_DialogMenu::MODAL);
  c.field("POS_H", &frm_DialogMenu::POS_H);
  c.field("POS_W", &frm_DialogMenu::POS_W);
  c.field("SEL_LONG", &frm_DialogMenu::SEL_LONG);
  c.field("DLG_CHOICE", &frm_DialogMenu::DLG_CHOICE);
  c.field("POS_X1", &frm_DialogMenu::POS_X1);
  c.field("POS_Y1", &frm_DialogMenu::POS_Y1);
  c.field("POS_X2", &frm_DialogMenu::POS_X2);
  c.field("POS_Y2", &frm_DialogMenu::POS_Y2);
  c.field("SEL_ID", &frm_DialogMenu::SEL_ID);
  c.field("DLG_PICTURE", &frm_DialogMenu::DLG_PICTURE);
  c.field("DLG_FLAGS", &frm_DialogMenu::DLG_FLAGS);
  c.field("POS_X", &frm_DialogMenu::POS_X);
  c.field("POS_Y", &frm_DialogMenu::POS_Y);
  // menuCheckTick asks a sub-menu for DLG_VISIBLE and SEL_ID by these very names, so renaming them
  // here breaks the link between menu levels.
  c.field("DLG_VISIBLE", &frm_DialogMenu::DLG_VISIBLE);
  c.field("MOUSE_IN", &frm_DialogMenu::MOUSE_IN);
}

frm_DialogMenu::frm_DialogMenu() : Form(kMenuDesign) {}
frm_DialogMenu::~frm_DialogMenu() = default;

forms::Label& frm_DialogMenu::menu_item(int16_t pIndex) { return control<forms::Label>("menu_item", pIndex); }
forms::Label& frm_DialogMenu::menu_follow(int16_t pIndex) { return control<forms::Label>("menu_follow", pIndex); }
// Icons and check marks are loaded only for the rows that need them, so a valid row may have none
// and the result must be tested for null.
forms::Image* frm_DialogMenu::pic_Icon(int16_t pIndex) {
  return dynamic_cast<forms::Image*>(findControl("pic_Icon", pIndex));
}
forms::Label* frm_DialogMenu::chk_Menu(int16_t pIndex) {
  return dynamic_cast<forms::Label*>(findControl("chk_Menu", pIndex));
}
forms::PictureBox& frm_DialogMenu::pic_Banner() { return control<forms::PictureBox>("pic_Banner"); }
forms::PictureBox& frm_DialogMenu::pic_BannerPic() { return control<forms::PictureBox>("pic_BannerPic"); }

void frm_DialogMenu::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  forms::Control* c = &pControl;
  if (name == "menu_item") {
    handle(pControl.MouseMove, [this, c](int16_t, int16_t, float, float) { highlight(c->Index()); });
    handle(pControl.Click, [this, c] { clickLabel(c->Index()); });
  } else if (name == "menu_follow") {
    // Touching the arrow is enough to enter a sub-menu. Normally highlight opens it and clickLabel
    // then gives it the focus; in a MODAL menu highlight opens nothing and clickLabel does the
    // opening.
    handle(pControl.MouseMove, [this, c](int16_t, int16_t, float, float) {
      highlight(c->Index());
      clickLabel(c->Index());
    });
    handle(pControl.Click, [this, c] { clickLabel(c->Index()); });
  } else if (name == "pic_Icon" || name == "chk_Menu") {
    // Over an icon or a check mark: as a move over the window at the control's left plus x, top.
    handle(pControl.MouseMove, [this, c](int16_t, int16_t, float x, float) { formMouseMove(c->Left() + x, c->Top()); });
    // Icon indexes run one above the row index, so pic_Icon(2) belongs to row 1.
    if (name == "pic_Icon") handle(pControl.Click, [this, c] { clickLabel(c->Index() - 1); });
  }
}

// Translates a row into its menu entry through the position in the label's Tag. Rows and positions
// drift apart because separators and invisible entries get no row: with "Open", "-", "Close" row 2
// carries Tag "3". Null for anything outside 1 to rows_, which covers the template 0 and the -1
// used while blinking.
Ref<stavik::cls_Menu> frm_DialogMenu::entryOf(int32_t pIndex) {
  if (!vMenu || pIndex < 1 || pIndex > rows_) return nullptr;
  forms::Control* label = findControl("menu_item", static_cast<int16_t>(pIndex));
  if (label == nullptr) return nullptr;
  return vMenu->child(positionOf(label->Tag()));
}

// ---- loading ------------------------------------------------------------------------------------

void frm_DialogMenu::Form_Load() {
  handle(MouseMove, [this](int16_t, int16_t, float x, float y) { formMouseMove(x, y); });
  handle(KeyDown, [this](int16_t& key, int16_t) { keyDown(key); });
  // Both timers start switched off. The pointer watch begins at the end of the load, the sub-menu
  // watch when a sub-menu opens.
  tmr_MouseCheck = Timer(kMouseCheck, [this] { mouseCheckTick(); }, false);
  tmr_MenuCheck = Timer(kMenuCheck, [this] { menuCheckTick(); }, false);
  rows_ = icons_ = 0;
  separators_.clear();
  iconBar_ = false;
  // 1. Icon size.
  step([&] {
    if (vMenu->IconSize == 0) vMenu->IconSize = 16;
    I_ = vMenu->IconSize;
  });
  step([&] {
    forms::Image& icon = control<forms::Image>("pic_Icon", 0);
    icon.setWidth(static_cast<float>(I_));
    icon.setHeight(static_cast<float>(I_));
  });
  // 2.
  DLG_VISIBLE = true;
  // Enter pressed before any move therefore acts on the first row.
  vCurrent = 1;
  // 3. Banner.
  int32_t B = 2;
  // Without a banner the caption column starts at 2 + 16 + 3 = 21 for 16-pixel icons. A banner 16
  // wide makes B 24 and moves the column to 43.
  step([&] {
    auto banner = std::dynamic_pointer_cast<draw::StdPicture>(DLG_PICTURE);
    if (!banner || banner->picture().empty()) {
      pic_Banner().setVisible(false);
      return;
    }
    pic_BannerPic().setVisible(false);
    pic_Banner().setPicture(DLG_PICTURE);
    pic_BannerPic().setPicture(DLG_PICTURE);
    B = 2 * kBannerLeft + static_cast<int32_t>(pic_Banner().Width());
  });
  // 4. The caption column.
  L_ = B + I_ + 3;
  // 5. Rows.
  int32_t y = kRowGap;
  double W = 0;
  double arrowWidth = 13;
  step([&] { arrowWidth = menu_follow(0).Width(); });
  const int32_t count = vMenu ? vMenu->size() : 0;
  // p counts all entries and goes into the Tag; rows_ counts only the rows shown. With 16-pixel
  // icons a row takes 20 pixels and a separator 6, so a row at 4 followed by a separator at 24
  // puts the next row at 30.
  for (int32_t p = 1; p <= count; ++p) {
    step([&] {
      Ref<stavik::cls_Menu> e = vMenu->child(p);
      if (!e) return;
      // Tested before VISIBLE, so a separator takes its space whatever its VISIBLE says.
      if (e->TEXT == "-") {
        separators_.push_back(y);
        y += kSeparator;
        return;
      }
      if (!e->VISIBLE) return;
      const int16_t n = static_cast<int16_t>(rows_ + 1);
      auto& caption = dynamic_cast<forms::Label&>(loadElement("menu_item", n));
      auto& arrow = dynamic_cast<forms::Label&>(loadElement("menu_follow", n));
      // Raised only after both labels are loaded, so every index up to rows_ has a caption and an
      // arrow.
      rows_ = n;
      const bool hasChildren = e->size() > 0;
      arrow.setTop(static_cast<float>(y));
      arrow.setVisible(hasChildren);
      // Icon: a resource path, else a picture (a square one as an icon through the image list).
      const int16_t k = static_cast<int16_t>(n + 1);
      ObjectRef picture;
      if (!e->ICON.empty()) {
        step([&] {
          const Variant item = mdl_CoreDevWrapper::hResource()->ITEM(e->ICON, 0, true, true);
          if (item.isObject()) picture = item.objectRef();
        });
      } else if (e->ICONPIC) {
        // Assigned before the conversion, so a picture that is not square, or whose conversion
        // fails, is shown as it is.
        picture = e->ICONPIC;
        step([&] {
          const auto* pic = dynamic_cast<const draw::StdPicture*>(e->ICONPIC.get());
          if (pic == nullptr || pic->Width() != pic->Height()) return;
          // The library's own conversion list: the menu resource form's lists cache the icons of
          // every menu of the thread, and this list is cleared after each use.
          forms::ImageList& list = frm_ResourceControls::current()->img_Convert();
          list.clear();
          Ref<forms::ListImage> image = list.add(Variant(), Variant(), e->ICONPIC);
          picture = image->ExtractIcon();
          list.clear();
        });
      }
      if (picture) {
        step([&] {
          auto& icon = dynamic_cast<forms::Image&>(loadElement("pic_Icon", k));
          icon.Move(static_cast<float>(L_ - I_ - 1), Variant(static_cast<float>(y)), Variant(static_cast<float>(I_)),
                    Variant(static_cast<float>(I_)));
          icon.setPicture(picture);
          icon.setVisible(true);
          ++icons_;
        });
      }
      if (e->CHECKED) {
        step([&] {
          auto& check = dynamic_cast<forms::Label&>(loadElement("chk_Menu", k));
          check.setLeft(static_cast<float>(L_ - I_ - 1));
          check.setTop(static_cast<float>(y));
          check.setVisible(true);
          // The check mark shares the icon's place, so it has to be brought in front of it.
          check.ZOrder(Variant(int16_t{0}));
        });
      }
      // Caption, measured in bold.
      caption.setLeft(static_cast<float>(L_));
      caption.setTop(static_cast<float>(y));
      // highlight turns the selected caption bold, so the column must fit the bold text. Font and
      // text are set while AutoSize is still on and adjusts the label; only then is the width
      // frozen and read.
      caption.setFontBold(true);
      caption.setCaption(" " + e->TEXT + "  ");
      caption.setEnabled(e->ENABLED);
      caption.setVisible(true);
      caption.setAutoSize(false);
      caption.setHeight(static_cast<float>(I_));
      caption.setTag(std::to_string(p) + (e->BOLD ? " -BOLD" : ""));
      double w = caption.Width();
      if (hasChildren) w += arrowWidth;
      W = std::max(W, w);
      y += I_ + kRowGap;
    });
  }
  // 6. Caption width.
  double T = W + kBannerLeft + 5;
  step([&] {
    if (vMenu->Width >= 1) {
      // The menu's wanted width is in twips and covers the whole window. 3000 twips at 15 per
      // pixel are 200 pixels, less 21 for the column and 8 for the margins leaves 171. It can only
      // widen the captions, never cut them.
      const double wanted = static_cast<double>(vMenu->Width) / tpp() - L_ - 2 * kBannerLeft;
      if (wanted > T) T = wanted;
    }
  });
  const int32_t Ti = static_cast<int32_t>(T);
  // 7. Every caption label the same width, the arrow at the row's end.
  for (int16_t n = 0; n <= rows_; ++n) {
    step([&] {
      forms::Label& caption = menu_item(n);
      caption.setAutoSize(false);
      caption.setLeft(static_cast<float>(L_));
      caption.setFontBold(bold(caption.Tag()));
      caption.setWidth(static_cast<float>(Ti));
      forms::Label& arrow = menu_follow(n);
      arrow.setLeft(static_cast<float>(L_ + Ti - arrowWidth));
      // The caption ends where the arrow begins, so the arrow gets its own mouse events. With L_
      // 21, a width of 100 and an arrow of 13, the caption spans 21 to 108 and the arrow 108 to
      // 121.
      if (arrow.Visible()) caption.setWidth(static_cast<float>(Ti - arrowWidth));
    });
  }
  // 8. Banner cut to the rows: its lower part shows.
  step([&] {
    if (!pic_Banner().Visible()) return;
    const float h = pic_Banner().Height();
    // With rows down to 100 and a picture 200 high, the outer box is cut to 84 and the inner
    // picture moved to top -116, which leaves its last 84 pixels in view. A banner that fits is
    // left alone.
    if (h + 2 * kBannerTop <= y) return;
    pic_Banner().setAutoSize(false);
    pic_Banner().setHeight(static_cast<float>(y - 2 * kBannerTop));
    pic_BannerPic().Move(0, Variant(static_cast<float>(y - 2 * kBannerTop) - pic_BannerPic().Height()), Variant::missing(),
                         Variant::missing());
    pic_BannerPic().setVisible(true);
  });
  // 9. Size.
  POS_H = y;
  POS_W = 2 * kBannerLeft + L_ + Ti + 2;
  // 10. Placement.
  step([&] { place(); });
  // 11-14. The surface.
  paintSurfaceOnce();
  // 15. On top, watching the pointer.
  step([&] { mdl_CoreDevWrapper::hAPI()->GUI()->TOPMOST(self(), true); });
  tmr_MouseCheck.setEnabled(true);
}

// Turns the requested point or area into a window position in twips that stays on one monitor, and
// writes it back to POS_X and POS_Y. POS_W and POS_H come in as pixels.
void frm_DialogMenu::place() {
  const int32_t t = tpp();
  const int32_t w = POS_W * t, h = POS_H * t;
  // The edges are those of the monitor nearest the anchor point.
  const bool area = DLG_FLAGS == 2;
  const user::POINT anchor{(area ? POS_X1 : POS_X) / t, (area ? POS_Y1 : POS_Y) / t};
  user::MONITORINFO info{};
  info.cbSize = sizeof(info);
  // Stands in when the monitor cannot be queried: the size of the primary screen with its corner
  // at 0, 0.
  user::RECT mon{0, 0, user::GetSystemMetrics(0), user::GetSystemMetrics(1)};
  if (user::GetMonitorInfoA(user::MonitorFromPoint(anchor, 2), &info) != 0) mon = info.rcMonitor;
  // SW and SH are the right and bottom edges, not a width and a height, which matters on a monitor
  // that does not start at 0.
  const int32_t SL = mon.left * t, ST = mon.top * t, SW = mon.right * t, SH = mon.bottom * t;
  switch (DLG_FLAGS) {
    case 0:
      // Flag 0 pushes the window back to the edge, while flag 1 flips it to the other side of the
      // point.
      if (POS_X + w >= SW) POS_X = SW - w;
      if (POS_Y + h >= SH) POS_Y = SH - h;
      break;
    case 1:
      if (POS_X + w >= SW) POS_X -= w;
      if (POS_Y + h >= SH) POS_Y -= h;
      break;
    case 2:
      POS_X = POS_X2;
      POS_Y = POS_Y2;
      // Flag 2 opens beside an area and flips to its far side when there is no room. With the edge
      // at 15360, a width of 3000, X1 10000 and X2 13000, the right end would be 16000, so the
      // window goes to 7000. If both X values are equal there is nothing to flip around and it is
      // pushed to the edge.
      if (POS_X + w >= SW) POS_X = POS_X1 == POS_X2 ? SW - w : POS_X1 - w;
      if (POS_Y + h >= SH) POS_Y = POS_Y1 == POS_Y2 ? SH - h : POS_Y1 - h;
      break;
    default:
      break;
  }
  if (POS_Y + h > SH) POS_Y = SH - h;
  if (POS_X + w > SW) POS_X = SW - w;
  // Every row stays reachable: a corner off the monitor's left or top goes onto that edge.
  if (POS_X < SL) POS_X = SL;
  if (POS_Y < ST) POS_Y = ST;
  Move(static_cast<float>(POS_X), Variant(static_cast<float>(POS_Y)), Variant(static_cast<float>(w)),
       Variant(static_cast<float>(h)));
}

// The common base of frame, separators and icon bar; the last two change single fields of their
// own copy. Reads vMenu without a test, so the caller must have checked it.
kavrin::FaceStyle frm_DialogMenu::frameStyle() {
  kavrin::FaceStyle s;
  s.BorderStyle = vMenu->BORDERSTYLE;
  s.BorderFill = vMenu->BorderFill;
  s.BorderColor = vMenu->BORDERCOLOR;
  s.BorderColor2 = vMenu->BorderColor2;
  s.BackColor = BackColor();
  s.BorderStatic = true;
  s.Enabled = true;
  s.TextFont = Font();
  return s;
}

void frm_DialogMenu::paintSurfaceOnce() {
  if (!vMenu) return;
  const int32_t t = tpp();
  // 11. The screen under the window.
  step([&] {
    auto gui = mdl_CoreDevWrapper::hAPI()->GUI();
    const int32_t desktop = gui->DESKTOP();
    const int32_t dc = gui->DC(desktop);
    // Gives the screen's device context back even when the copy raises. It is declared after gui
    // and so destroyed first, while gui is still alive.
    struct Release {
      stavik::cls_APIGUI& gui;
      int32_t window, dc;
      ~Release() { gui.DCRELEASE(window, dc); }
    } release{*gui, desktop, dc};
    int32_t x = 0, y = 0;
    gui->BLIT(hDC(), x, y, POS_W, POS_H, dc, POS_X / t, POS_Y / t, stavik::ID_BitMode_Copy);
  });
  step([&] { Refresh(); });
  forms::DrawSurface& own = Form::drawSurface();
  // The form hands its scale out read-only; the drawing core switches it to pixels and back.
  kavrin::ControlFaceSurface surface(*this, own, const_cast<forms::ScaleSpace&>(*scaleSpace()));
  const int32_t W = static_cast<int32_t>(ScaleWidth()), H = static_cast<int32_t>(ScaleHeight());
  // 12. Frame.
  kavrin::FaceStyle frame;
  step([&] {
    frame = frameStyle();
    mdl_DrawButton::hComputeColors(surface, frame, false, false);
    mdl_DrawButton::hDrawItem(hDC(), surface, frame, false, false, 0, 0, W - 1, H - 1, vLinks);
  });
  // 13. Separators: sunken bands three pixels high.
  step([&] {
    kavrin::FaceStyle sep = frameStyle();
    sep.BorderStyle = stavik::ID_BS_Sunken;
    sep.BorderFill = stavik::ID_BorderFill_Opaque;
    sep.BorderStatic = false;
    mdl_DrawButton::hComputeColors(surface, sep, false, false);
    // A separator noted at 24 is drawn from 23 to 25, inside the 6 pixels reserved for it, and
    // starts at the caption column.
    for (const int32_t s : separators_) mdl_DrawButton::hDrawItem(hDC(), surface, sep, false, false, L_, s - 1, W - 6, s + 1, vLinks);
  });
  // 14. Icon bar, from 64 MB on.
  step([&] {
    if (memoryMB() < kIconBarMemory) return;
    kavrin::FaceStyle bar = frameStyle();
    bar.BorderStyle = stavik::ID_BS_None;
    bar.BorderFill = stavik::ID_BorderFill_FadeX;
    bar.BorderColor = kavrin::mdl_Colors::hLighten(vMenu->BORDERCOLOR, 50);
    bar.BorderColor2 = kavrin::mdl_Colors::hLighten(vMenu->BorderColor2, 50);
    mdl_DrawButton::hComputeColors(surface, bar, false, true);
    mdl_DrawButton::hDrawItem(hDC(), surface, bar, false, true, 2, 2, L_, H - 2, vLinks);
    iconBar_ = true;
  });
  // Label positions and pointer coordinates are pixels, so the scale is set back even after a
  // drawing step that failed.
  step([&] { setScaleMode(3); });
  step([&] { Refresh(); });
}

// ---- input --------------------------------------------------------------------------------------

void frm_DialogMenu::highlight(int32_t pIndex) {
  if (!vMenu || !loaded()) return;
  vCurrent = pIndex;
  for (int16_t n = 0; n <= rows_; ++n) {
    step([&] {
      forms::Label& label = menu_item(n);
      if (n == pIndex) {
        label.setBackStyle(1);
        label.setBackColor(vMenu->SELECTBACKCOLOR);
        label.setForeColor(vMenu->SELECTFORECOLOR);
        if (!vBlinking) label.setFontBold(true);
      } else {
        label.setBackStyle(0);
        label.setBackColor(vMenu->BORDERCOLOR);
        label.setForeColor(vMenu->TEXTCOLOR);
        if (!vBlinking) label.setFontBold(bold(label.Tag()));
      }
    });
  }
  // While blinking only the colours change; fonts and sub-menus are left alone.
  if (vBlinking) return;
  if (vSubOpen && pIndex != vSubIndex) {
    // The sub-menu is not closed here. menuCheckTick does that on its next tick and then
    // highlights vReselect, which can open that row's own sub-menu.
    vReselect = pIndex;
    vCloseSub = true;
  }
  if (vSubOpen || vKeyMove) return;
  Ref<stavik::cls_Menu> e = entryOf(pIndex);
  if (MODAL || !e || e->size() == 0 || !e->ENABLED) return;
  openSubMenu(pIndex, true);
}

void frm_DialogMenu::openSubMenu(int32_t pIndex, bool pRefresh) {
  Ref<stavik::cls_Menu> e = entryOf(pIndex);
  if (!e) return;
  // Set before the opening call, so a pointer move handled meanwhile cannot open a second
  // sub-menu.
  vSubOpen = true;
  vSubIndex = pIndex;
  vCloseSub = false;
  if (pRefresh) step([&] { Refresh(); });
  const int32_t t = tpp();
  step([&] {
    forms::Label& label = menu_item(static_cast<int16_t>(pIndex));
    const int32_t left = static_cast<int32_t>(Left()), top = static_cast<int32_t>(Top());
    const int32_t x1 = left + static_cast<int32_t>(label.Left()) * t;
    const int32_t x2 = left + static_cast<int32_t>(label.Left() + label.Width()) * t;
    const int32_t y1 = top + static_cast<int32_t>(label.Top()) * t;
    // The row is passed as an area in twips: with the form at 3000, a caption at 21, width 100 and
    // 15 twips per pixel, x1 is 3315 and x2 4815. Both y values are the row's top.
    vSubMenu = mdl_CoreDevWrapper::hMenu()->MANUALARROUND(e, x1, y1, x2, y1, nullptr);
  });
  tmr_MenuCheck.setEnabled(true);
}

void frm_DialogMenu::clickLabel(int32_t pIndex) {
  if (!vMenu || !loaded()) return;
  vCurrent = pIndex;
  Ref<stavik::cls_Menu> e = entryOf(pIndex);
  // With a sub-menu open, a click on any row only hands it the focus.
  if (vSubOpen) {
    step([&] { dispatch::invoke(vSubMenu, "SetFocus"); });
    return;
  }
  // A disabled entry is never chosen and opens no sub-menu, as its greyed caption shows.
  if (!e || !e->ENABLED) return;
  if (e->size() > 0) {
    openSubMenu(pIndex, false);
    return;
  }
  choose(pIndex, e);
}

void frm_DialogMenu::choose(int32_t pIndex, const Ref<stavik::cls_Menu>& pEntry) {
  if (memoryMB() >= kIconBarMemory) {
    vBlinking = true;
    // Four flashes of the chosen row. The form may be closed during a wait, so loaded() is tested
    // before the row is touched again.
    for (int i = 0; i < 4 && loaded(); ++i) {
      highlight(-1);
      step([] { mdl_CoreDevWrapper::hTime()->WAIT(0.02, true); });
      if (!loaded()) break;
      highlight(pIndex);
      step([] { mdl_CoreDevWrapper::hTime()->WAIT(0.02, true); });
    }
    vBlinking = false;
  }
  forms::Control* label = findControl("menu_item", static_cast<int16_t>(pIndex));
  SEL_ID = pEntry->ID();
  SEL_LONG = label != nullptr ? positionOf(label->Tag()) : 0;
  DLG_CHOICE = 1;
  // A parent menu recognises a choice by a SEL_ID that is not empty, so an entry without an ID
  // reports its position instead, such as "3".
  if (SEL_ID.empty()) SEL_ID = std::to_string(SEL_LONG);
  if (loaded()) unloadForm();
}

void frm_DialogMenu::cancel() {
  DLG_CHOICE = 2;
  // An empty SEL_ID tells a parent menu that nothing was chosen.
  SEL_ID.clear();
  SEL_LONG = 0;
  if (loaded()) unloadForm();
}

// Finds the row by height alone, so the icon column counts as part of the row. A row at 4 with
// 16-pixel icons covers 4 to 20 inclusive; in the gap before the next one at 24 the highlight
// stays where it was.
void frm_DialogMenu::formMouseMove(float /*pX*/, float pY) {
  for (int16_t n = 1; n <= rows_; ++n) {
    forms::Control* label = findControl("menu_item", n);
    if (label == nullptr) continue;
    if (label->Top() <= pY && label->Top() + label->Height() >= pY) {
      highlight(n);
      return;
    }
  }
}

void frm_DialogMenu::keyDown(int16_t pKey) {
  // While a sub-menu is open the keys do nothing here.
  if (vSubOpen || !vMenu) return;
  switch (pKey) {
    case 13: {
      Ref<stavik::cls_Menu> e = entryOf(vCurrent);
      if (!e) return;
      if (e->size() > 0) {
        if (e->ENABLED) highlight(vCurrent);
      } else {
        clickLabel(vCurrent);
      }
      return;
    }
    case 27:
      cancel();
      return;
    case 39: {
      Ref<stavik::cls_Menu> e = entryOf(vCurrent);
      if (e && e->size() > 0) highlight(vCurrent);
      return;
    }
    case 38:
      if (rows_ == 0) return;
      // Up from the first row wraps to the last, and Down from the last to the first.
      vCurrent = vCurrent - 1 < 1 ? rows_ : vCurrent - 1;
      break;
    case 40:
      if (rows_ == 0) return;
      vCurrent = vCurrent + 1 > rows_ ? 1 : vCurrent + 1;
      break;
    default:
      break;
  }
  // vKeyIndex is the row the keys moved to last. In a menu of one row, Down wraps from 1 to 1, and
  // repeating it ends here.
  if (vCurrent == vKeyIndex || vCurrent < 1) return;
  vKeyIndex = vCurrent;
  vKeyMove = true;
  step([&] {
    forms::Label& label = menu_item(static_cast<int16_t>(vCurrent));
    const int32_t t = tpp();
    const int x = static_cast<int>(Left() / t + label.Left() + label.Width() / 2);
    const int y = static_cast<int>(Top() / t + label.Top() + label.Height() / 2);
    // The pointer is put on the middle of the new row, in screen pixels, so keys and mouse agree
    // on one current row.
    user::SetCursorPos(x, y);
  });
  // The pointer's move reaches the row under it, which is highlighted then (no sub-menu opens).
  yieldOnce();
  // Marks the row even if no pointer move arrived, still under vKeyMove so that no sub-menu opens.
  if (loaded() && vCurrent >= 1) highlight(vCurrent);
  vKeyMove = false;
}

// ---- timers -------------------------------------------------------------------------------------

void frm_DialogMenu::menuCheckTick() {
  // Stays false when the sub-menu cannot be asked, for instance because opening it failed, so it
  // counts as closed and the state is cleared.
  bool visible = false;
  std::string subChoice;
  step([&] {
    visible = dispatch::get(vSubMenu, "DLG_VISIBLE").toBool();
    subChoice = dispatch::get(vSubMenu, "SEL_ID").toString();
  });
  if (visible && !vCloseSub) return;
  // Stopped first, because the yields below let timers run and would enter this handler again.
  tmr_MenuCheck.setEnabled(false);
  if (vCloseSub) {
    step([&] { SetFocus(); });
    step([&] {
      if (auto* f = dynamic_cast<forms::Form*>(vSubMenu.get()); f != nullptr && f->loaded()) f->unloadForm();
    });
    vSubMenu.reset();
    yieldOnce();
  } else if (!subChoice.empty()) {
    SEL_ID = subChoice;
    DLG_CHOICE = 1;
    if (loaded()) unloadForm();
    return;
  }
  if (!loaded()) return;
  step([&] { SetFocus(); });
  yieldOnce();
  vSubIndex = 0;
  vSubOpen = false;
  vSubMenu.reset();
  vCloseSub = false;
  if (!loaded()) return;
  // Comes after vSubOpen is cleared; otherwise highlight would return before opening the sub-menu
  // of the newly selected row.
  highlight(vReselect);
  tmr_MouseCheck.setEnabled(true);
}

void frm_DialogMenu::mouseCheckTick() {
  if (!loaded()) return;
  bool over = false;
  step([&] { over = mdl_CoreDevWrapper::hMouse()->OVER(self()); });
  if (over) {
    MOUSE_IN = true;
  } else if (MOUSE_IN && !tmr_MenuCheck.enabled()) {
    cancel();
  }
}

// Takes an open sub-menu down as well, which does the same for its own. DLG_VISIBLE turning false
// is the sign a parent's menuCheckTick waits for, so the result fields must be set before
// unloading.
void frm_DialogMenu::Form_Unload(int16_t& /*Cancel*/) {
  step([&] {
    if (auto* f = dynamic_cast<forms::Form*>(vSubMenu.get()); f != nullptr && f->loaded()) f->unloadForm();
  });
  vSubMenu.reset();
  tmr_MouseCheck.reset();
  tmr_MenuCheck.reset();
  DLG_VISIBLE = false;
}

}  // namespace zrv::gorvan
