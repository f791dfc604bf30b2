// The dialog library's popup menu window "frm_DialogMenu", apart from the main library's window of
// that name: the visible child entries of one cls_Menu as caption labels over a drawn surface,
// with icons, check marks, sub-menu arrows, separators, a banner column, an icon bar and a frame
// from the library's build of the drawing core. Borderless, always on top, pixel scale.
//
// The caller sets the public members (the main library's window takes the same, in the same
// order), shows the window and lets the message loop run while DLG_VISIBLE is True; then SEL_ID
// holds the chosen entry's ID (its position as text when it has none, the sub-menu's answer for a
// choice made there, "" when cancelled), DLG_CHOICE 1 (chosen) or 2 (cancelled) and SEL_LONG the
// chosen entry's position among all entries (0 for a sub-menu's choice).
//
// Layout (pixels; I the menu's IconSize, 16 when it is 0, which the window writes back): rows from
// top 4, each I high with 4 between; a separator takes 6 and is drawn even when hidden; hidden
// entries take no room. The caption column starts at L = B + I + 3, B being 2 without a banner
// and 8 + its width with one; the rows are as wide as the widest caption measured in bold (an
// arrow's width added for an entry with children), or as the menu's Width asks when that is more.
// A banner taller than the rows is cut to show its lower part. Each caption label's Tag holds the
// entry's position, with " -BOLD" for a bold entry.
//
// Placement (DLG_FLAGS): 0 at POS_X, POS_Y pushed back from the right and lower edges; 1 opening to
// the left of and above the point where it would cross them; 2 beside the area POS_X1 .. POS_Y2
// (to its right, or its left). Edges are those of the monitor nearest the anchor point, and a
// corner left of or above that monitor is moved onto its edge, so every row stays reachable.
// The screen under the window is copied onto its surface first (what the frame leaves unpainted
// shows it); from 64 MB on the icon bar is drawn and a choice blinks.
//
// Input: the pointer and Up/Down (wrapping) highlight rows, the keys moving the pointer to the
// row; Right, Enter and hovering open a row's sub-menu (with MODAL only a click or the arrow);
// Enter and a click choose; Escape, or leaving the window after the pointer was inside, cancel.
// Sub-menus are the main library's menu windows, opened beside the row; a 25 ms watch takes their
// choice or closes one when the pointer moves to another row. A disabled entry is never chosen and
// never opens its sub-menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_DrawButton.h"
#include "platform/forms/Form.h"
#include "platform/EventLoop.h"

namespace zrv::forms {
class Label;
class Image;
class PictureBox;
}  // namespace zrv::forms
namespace zrv::stavik {
class cls_Menu;
}

namespace zrv::gorvan {

class frm_DialogMenu : public forms::Form {
  ZRV_OBJECT(frm_DialogMenu)
 public:
  frm_DialogMenu();
  ~frm_DialogMenu() override;

  Ref<stavik::cls_Menu> vMenu;
  bool MODAL = false;
  int32_t POS_H = 0;
  int32_t POS_W = 0;
  int32_t SEL_LONG = 0;
  int32_t DLG_CHOICE = 0;
  int32_t POS_X1 = 0;
  int32_t POS_Y1 = 0;
  int32_t POS_X2 = 0;
  int32_t POS_Y2 = 0;
  std::string SEL_ID;
  ObjectRef DLG_PICTURE;
  int32_t DLG_FLAGS = 0;
  int32_t POS_X = 0;
  int32_t POS_Y = 0;
  bool DLG_VISIBLE = false;
  bool MOUSE_IN = false;

  void Form_Load() override;
  void Form_Unload(int16_t& Cancel) override;

  // ---- the window's parts, for tests -----------------------------------------------------------
  forms::Label& menu_item(int16_t pIndex);
  forms::Label& menu_follow(int16_t pIndex);
  forms::Image* pic_Icon(int16_t pIndex);
  forms::Label* chk_Menu(int16_t pIndex);
  forms::PictureBox& pic_Banner();
  forms::PictureBox& pic_BannerPic();
  // Caption labels 1 ... rows(); the tops of the separators; the caption column's left edge.
  int32_t rows() const { return rows_; }
  const std::vector<int32_t>& separators() const { return separators_; }
  int32_t captionLeft() const { return L_; }
  int32_t current() const { return vCurrent; }
  bool subOpen() const { return vSubOpen; }
  const ObjectRef& subMenu() const { return vSubMenu; }
  bool iconBarDrawn() const { return iconBar_; }
  bool mouseCheckOn() const { return tmr_MouseCheck.enabled(); }
  bool menuCheckOn() const { return tmr_MenuCheck.enabled(); }

  // ---- the handlers, as the events run them ----------------------------------------------------
  void highlight(int32_t pIndex);
  void clickLabel(int32_t pIndex);
  void formMouseMove(float pX, float pY);
  void keyDown(int16_t pKey);
  void menuCheckTick();
  void mouseCheckTick();

 protected:
  void connectControl(forms::Control& pControl) override;

 private:
  Ref<stavik::cls_Menu> entryOf(int32_t pIndex);
  void openSubMenu(int32_t pIndex, bool pRefresh);
  void choose(int32_t pIndex, const Ref<stavik::cls_Menu>& pEntry);
  void cancel();
  void place();
  void paintSurfaceOnce();
  kavrin::FaceStyle frameStyle();

  int32_t vCurrent = 0;
  int32_t vKeyIndex = 0;
  bool vKeyMove = false;
  bool vBlinking = false;
  bool vSubOpen = false;
  int32_t vSubIndex = 0;
  ObjectRef vSubMenu;
  bool vCloseSub = false;
  int32_t vReselect = 0;

  int32_t rows_ = 0;
  int32_t icons_ = 0;
  std::vector<int32_t> separators_;
  int32_t L_ = 0;
  int32_t I_ = 16;
  bool iconBar_ = false;
  std::vector<kavrin::LinkArea> vLinks;
  Timer tmr_MouseCheck;
  Timer tmr_MenuCheck;
};

}  // namespace zrv::gorvan
