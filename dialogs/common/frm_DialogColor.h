// The colour chooser "frm_DialogColor" (caption "Farbe bestimmen"): a hue and saturation field
// with a brightness strip beside it, red, green and blue fields, a preview panel and the control
// library's palette grid on the default palette.
//
// Parameters: CONNECT.DIALOG.COLOR, the starting colour (a system colour is resolved to RGB).
// Answer: CONNECT.DIALOG.CHOICE 1 (OK, or a double click on the field or the strip) or 2 (Abort,
// the close box); CONNECT.DIALOG.COLOR always holds the colour on screen.
//
// The load shows the starting colour in the fields, the preview and CONNECT and fills the strip
// from it down to black; the colour changes only when the user picks one, so confirming at once
// answers the starting colour. A press (or a drag with a button down) in the field takes the
// picture's pixel under the pointer, refills the strip and picks the strip's second row; a press
// in the strip picks its pixel. The fields read the number at the start of their text, rounded
// half to even; a value outside 0-255 turns the first such field (red, green, blue) into "0". A
// left pick in the palette writes its colour into the fields (the strip stays); the edit button
// writes the preview's colour into the palette at the place last picked (1 before any pick) and
// redraws the grid. The palette's other five buttons have no action and show disabled; the
// sidebar's help button does nothing.
//
// Layout (twips): fixed dialog frame, centred, 10485 x 4440, window background. Three frames at
// y 120, 4095 high: ctl_Frame3 "Farbe" (60, 1275 wide) with pan_Color and txt_R/G/B labelled
// "R:", "G:", "B:"; ctl_Frame1 "Farbpalette" (1380, 3615 wide) with the six palette buttons at y
// 420, ctl_Seperator1 and ctl_Pal (120, 960; 3375 x 2775); ctl_Frame2 "Mischen" (5040, 3855 wide)
// with pic_Colors (180, 480, the picture's size) and pic_ColorY (3360, 480; 255 x 3375, 221
// pixels inside). Places inside the frames are written in the frames' scale, pixels. The field's
// picture is the resource library's "Pic\Dialogs\ColorField.jpg" (198 x 221, written by
// scripts/make-colour-field.sh).
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/common/DialogForm.h"

namespace zrv::forms {
class PictureBox;
class TextBox;
}  // namespace zrv::forms
namespace zrv::kavrin {
class ctl_CmdBar;
class ctl_Palette;
class ctl_Pannel;
}  // namespace zrv::kavrin

namespace zrv::gorvan {

class frm_DialogColor : public DialogForm {
  ZRV_OBJECT(frm_DialogColor)
 public:
  static constexpr const char* kFieldPicture = "Pic\\Dialogs\\ColorField.jpg";

  frm_DialogColor();

  kavrin::ctl_Pannel& pan_Color();
  forms::TextBox& txt_R();
  forms::TextBox& txt_G();
  forms::TextBox& txt_B();
  forms::PictureBox& pic_Colors();
  forms::PictureBox& pic_ColorY();
  kavrin::ctl_Palette& ctl_Pal();
  kavrin::ctl_CmdBar& ctl_Sidebar();

  // The palette index the edit button writes to.
  int32_t paletteIndex() const { return vPaletteIndex; }

  // The handlers, as the controls' events run them (tests reach them through the driver).
  void fieldPress(float pX, float pY);
  void stripPress(float pX, float pY);
  void fillStrip(int32_t pColor);
  void fieldChange();
  void palettePick(int32_t pColor, int32_t pIndex);
  void paletteEdit();
  void sidebarClick(const std::string& pButton);

  void Form_Load() override;

 protected:
  void connectControl(forms::Control& pControl) override;

 private:
  void writeFields(int32_t pColor);
  void confirm();

  bool vLoading = false;
  int32_t vPaletteIndex = 1;
};

}  // namespace zrv::gorvan
