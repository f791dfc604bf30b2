// The control library's hidden resource form: one per thread, made on first use, never shown.
// It holds what several drawing procedures share: the scratch picture boxes pic_Buffer (where a
// back picture is flattened onto the fill colour before it is tiled) and pic_BufferFetch, the
// image list img_Convert (which turns a square picture into an icon), and the six fade bands
// pic_Fade(0) to pic_Fade(5), 413 x 7 pixels each, in the order of the fade bar styles (blue,
// green, red, warp, house colours, gold). Later controls add their members here.
//
// The bands are drawn when the form is made: black top and bottom rows, rows 1 to 5 from light to
// dark, rising from the same base colour at both ends to a highlight about 200 pixels in, so that
// a band stretched and scrolled joins without a seam.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/CommonDialog.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageList.h"
#include "platform/forms/Menu.h"
#include "platform/forms/PictureBox.h"

namespace zrv::kavrin {

class frm_ResourceControls : public forms::Form {
  ZRV_OBJECT(frm_ResourceControls)
 public:
  static constexpr int32_t kFadeWidth = 413;
  static constexpr int32_t kFadeHeight = 7;
  static constexpr int32_t kFadeCount = 6;
  static constexpr int32_t kHeaderBackWidth = 652;

  frm_ResourceControls();

  // The calling thread's form, loaded (with its bands drawn).
  static Ref<frm_ResourceControls> current();

  forms::PictureBox& pic_Buffer() { return control<forms::PictureBox>("pic_Buffer"); }
  forms::PictureBox& pic_BufferFetch() { return control<forms::PictureBox>("pic_BufferFetch"); }
  forms::ImageList& img_Convert() { return control<forms::ImageList>("img_Convert"); }
  // The file dialog of the property pages' picture choice.
  forms::CommonDialog& cDlg() { return control<forms::CommonDialog>("cDlg"); }
  // Raises 9 for an index outside 0-5.
  forms::PictureBox& pic_Fade(int32_t pIndex);

  // Band pIndex's colour of row pRow (0-6) at column pX, as drawn (0x00BBGGRR).
  static int32_t fadeColor(int32_t pIndex, int32_t pRow, int32_t pX);

  // The window chrome's pictures: the header's blue-fields background (652 x 75), the frame round
  // its icon (58 x 58, magenta inside) and the two logos (73 x 73 on magenta); magenta shows
  // through where they are drawn as pictures.
  forms::PictureBox& pic_HeaderBack() { return control<forms::PictureBox>("pic_HeaderBack"); }
  forms::PictureBox& pic_IconBorder() { return control<forms::PictureBox>("pic_IconBorder"); }
  forms::PictureBox& pic_Talvor() { return control<forms::PictureBox>("pic_Talvor"); }
  forms::PictureBox& pic_Quardine() { return control<forms::PictureBox>("pic_Quardine"); }

  // The picture controls' pictures: the splash screen's background (400 x 247, opaque) and the
  // clock's dial (133 x 134, hands' centre (67, 65), magenta outside the round dial).
  static constexpr int32_t kSplashWidth = 400;
  static constexpr int32_t kSplashHeight = 247;
  static constexpr int32_t kClockWidth = 133;
  static constexpr int32_t kClockHeight = 134;
  forms::PictureBox& pic_Splash() { return control<forms::PictureBox>("pic_Splash"); }
  forms::PictureBox& pic_Clock() { return control<forms::PictureBox>("pic_Clock"); }
  // Where a window's icon is flattened onto magenta before a tab keeps a copy of it (auto-sizing,
  // persistent drawing, no border).
  forms::PictureBox& pic_Icon2Pic() { return control<forms::PictureBox>("pic_Icon2Pic"); }

  // The hypertext viewer's right-button menu ("&Zur\xFC" "ck", "&Vor", a separator, "&Index",
  // "&Verlauf"): the item chosen leaves its navigation command ("NAV.BACK", "NAV.NEXT",
  // "NAV.INDEX", "NAV.HISTORY") in vCmd, which the viewer empties before it shows the menu.
  forms::Menu& mnu_Hypertext() { return control<forms::Menu>("mnu_Hypertext"); }
  std::string vCmd;

 private:
  void Form_Load() override;
  void connectControl(forms::Control& pControl) override;
  void drawBands();
  void drawChromePictures();  // frm_ResourceControlsChrome.cpp
  void drawPictureControlsPictures();  // frm_ResourceControlsPictures.cpp
};

}  // namespace zrv::kavrin
