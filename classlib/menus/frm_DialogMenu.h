// The popup menu window: shows the children of one cls_Menu as a self-drawn menu, follows mouse
// and keys, opens each submenu in a further window of its kind (through the menu tool's
// MANUALARROUND) and hands the chosen identifier back through its public members.
//
// The caller sets DLG_FLAGS (0 at a point, pushed inside the monitor; 1 at a point, flipped; 2
// beside the area POS_X1..POS_Y2), POS_X and POS_Y (twips), DLG_VISIBLE = True, DLG_PICTURE and
// vMenu, shows the window and waits while DLG_VISIBLE is True; then SEL_ID holds the answer ("" when
// cancelled), DLG_CHOICE 1 (chosen) or 2 (cancelled) and SEL_LONG the chosen index.
//
// Geometry is in pixels: H entry height, W entry width, L banner column, C client height, F the
// unshortened height, A the scroll zone height. A window taller than its monitor gets the
// monitor's height and scrolls while the pointer rests in a zone. Painting repaints only the
// entries whose selection changed. Two 25 ms timers watch the pointer (leaving by more than 16
// pixels after having come near closes the window as Escape does) and the open submenu (its choice
// travels up; replaced submenus are unloaded at the next tick).
//
// Choices on points left open: Up and Down stop after one cycle when no entry is selectable; a click
// or Enter with no entry selected does nothing; replaced submenus still waiting to be unloaded go
// with their opener; the zones scroll only once the pointer has moved over the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/menus/cls_Menu.h"
#include "classlib/menus/mdl_DrawMenu.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"

namespace zrv::stavik {

class frm_DialogMenu : public forms::Form {
  ZRV_OBJECT(frm_DialogMenu)
 public:
  frm_DialogMenu();
  ~frm_DialogMenu() override;

  Ref<cls_Menu> vMenu;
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
  void Form_Paint() override;
  void Form_Unload(int16_t& Cancel) override;

  // ---- for tests and the tool ----------------------------------------------------------------
  int32_t selection() const { return sel_; }
  int32_t entryHeight() const { return H_; }
  int32_t zoneHeight() const { return A_; }
  int32_t clientHeight() const { return C_; }
  bool scrolling() const { return scrolling_; }
  int32_t scrollOffset() const { return offset_; }
  int32_t maxScrollOffset() const { return maxOffset_; }
  const Ref<frm_DialogMenu>& submenu() const { return sub_; }
  // Top of a visible entry in client pixels as painted now; INT32_MIN for one not shown.
  int32_t entryTop(int32_t index) const;
  // How many entries the last paints drew since the count was reset.
  int32_t paintedEntries() const { return painted_; }
  void resetPaintedEntries() { painted_ = 0; }

 private:
  void onMouseMove(float x, float y);
  void onKeyDown(int16_t& key);
  void hMeasure(bool withWidth);
  void hPaint(bool changedOnly, int32_t index);
  void hPaintEntry(int32_t index) { hPaint(false, index); }
  void hActivate(bool hover);
  void hScrollToSelection();
  void choose(int32_t index);
  void cancel();
  void mouseTick();
  void menuTick();
  bool shownInWindow(int32_t index) const;
  int32_t heightOf(int32_t index) const;
  int32_t flagsOf(int32_t index) const;
  void closeWindow(const Ref<frm_DialogMenu>& window);

  typ_MenuStyle style_;
  typ_MenuStyle glyphStyle_;
  Ref<draw::StdFont> windowFont_;
  int32_t sel_ = 0;
  int32_t selAfterKey_ = 0;
  int32_t selPainted_ = 0;
  int32_t H_ = 0;
  int32_t W_ = 0;
  int32_t L_ = 0;
  int32_t bannerW_ = 0;
  int32_t bannerH_ = 0;
  int32_t C_ = 0;
  int32_t F_ = 0;
  int32_t A_ = 0;
  int32_t selTop_ = 0;
  int32_t lastX_ = INT32_MIN;
  int32_t lastY_ = INT32_MIN;
  bool scrolling_ = false;
  int32_t offset_ = 0;
  int32_t maxOffset_ = 0;
  Ref<frm_DialogMenu> sub_;
  int32_t subIndex_ = 0;
  bool subOpen_ = false;
  bool closeRequest_ = false;
  std::vector<Ref<frm_DialogMenu>> closeList_;
  int32_t painted_ = 0;
  int32_t frameW_ = 0;
  int32_t frameH_ = 0;
  Timer mouseCheck_;
  Timer menuCheck_;
};

}  // namespace zrv::stavik
