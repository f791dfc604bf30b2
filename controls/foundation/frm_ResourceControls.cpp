/*
 * Describes a hidden resource form as text and computes the pictures of its six fade bands pixel
 * by pixel. On load, drawBands asks fadeColor for each inner pixel; that takes the middle row's
 * colour from rowThree and lightens or darkens it by row. fadeColor is static and needs no form,
 * so a colour can be had without touching the pictures. The form also carries a popup menu whose
 * clicks leave a command text in vCmd.
 */
#include "controls/foundation/frm_ResourceControls.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "classlib/core/ThreadForm.h"
#include "controls/Library.h"
#include "controls/foundation/mdl_Colors.h"
#include "platform/Error.h"
#include "platform/draw/PictureObject.h"

namespace zrv::kavrin {

ZRV_CLASS(frm_ResourceControls, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

namespace {

// The last "End" closes the form, and fullDesign inserts the menu just before it, so nothing may
// follow it here. Boxes with AutoSize take the size of the picture they are given; the fade boxes'
// 6195 x 105 is already 413 x 7 pixels at 15 twips per pixel.
constexpr std::string_view kDesign = R"(ZRVFORM 1
Begin Form frm_ResourceControls
  Caption = "frm_ResourceControls"
  ShowInTaskbar = False
  Begin PictureBox pic_Buffer
    Visible = False
    ScaleMode = 3
    AutoRedraw = True
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 0
    Width = 480
    Height = 480
  End
  Begin PictureBox pic_BufferFetch
    Visible = False
    ScaleMode = 3
    AutoRedraw = True
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 0
    Width = 480
    Height = 480
  End
  Begin MSComctlLib.ImageList img_Convert
  End
  Begin MSComDlg.CommonDialog cDlg
  End
  Begin PictureBox pic_Fade(0)
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 600
    Width = 6195
    Height = 105
  End
  Begin PictureBox pic_Fade(1)
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 720
    Width = 6195
    Height = 105
  End
  Begin PictureBox pic_Fade(2)
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 840
    Width = 6195
    Height = 105
  End
  Begin PictureBox pic_Fade(3)
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 960
    Width = 6195
    Height = 105
  End
  Begin PictureBox pic_Fade(4)
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 1080
    Width = 6195
    Height = 105
  End
  Begin PictureBox pic_Fade(5)
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 1200
    Width = 6195
    Height = 105
  End
  Begin PictureBox pic_HeaderBack
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 1320
  End
  Begin PictureBox pic_IconBorder
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 2520
  End
  Begin PictureBox pic_Talvor
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 3480
  End
  Begin PictureBox pic_Quardine
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 4680
  End
  Begin PictureBox pic_Splash
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 0
    Top = 5880
  End
  Begin PictureBox pic_Clock
    Visible = False
    ScaleMode = 3
    AutoSize = True
    BorderStyle = 0
    TabStop = False
    Left = 6000
    Top = 5880
  End
  Begin PictureBox pic_Icon2Pic
    Visible = False
    ScaleMode = 3
    AutoRedraw = True
    AutoSize = True
    BorderStyle = 0
    BackColor = &H00FF00FF&
    TabStop = False
    Left = 8400
    Top = 5880
  End
End
)";

// Row 3 of each band: the colour at the left end, the highlight about 200 pixels in, and the
// colour at the right end.
struct Band {
  typRGB left, high, right;
};
// The position here is the band's index and matches pic_Fade(0) to pic_Fade(5), so a further band
// needs an entry here, a box in the description and a higher kFadeCount. Warp and gold end in a
// slightly different colour from the one they start with; the other four end in the same one.
constexpr std::array<Band, 6> kBands{{
    {{0, 50, 150}, {195, 208, 230}, {0, 50, 150}},     // blue
    {{0, 150, 0}, {197, 230, 197}, {0, 150, 0}},       // green
    {{150, 0, 0}, {230, 197, 197}, {150, 0, 0}},       // red
    {{0, 58, 253}, {141, 229, 255}, {0, 71, 255}},     // warp
    {{0, 25, 89}, {197, 221, 239}, {0, 25, 89}},       // house colours
    {{255, 204, 1}, {254, 236, 164}, {254, 206, 11}},  // gold
}};
// The end colours lie two pixels inside a band whose columns run from 0 to 412.
constexpr int32_t kLeftX = 2, kHighX = 200, kRightX = 410;

int32_t lerp(int32_t a, int32_t b, double t) { return mdl_Colors::detail::roundEven(a + (b - a) * t); }

// Blends from left to high up to column 200 and from high to right after it. For blue at x = 68, t
// = 66 / 198 = 1/3, which gives red 65, green 103 and blue 177. Clamping t gives columns outside 2
// to 410 the plain end colours, so any x is accepted. The division is done in double, as whole
// numbers would give 0 nearly everywhere.
typRGB rowThree(const Band& b, int32_t x) {
  const typRGB* from = &b.left;
  const typRGB* to = &b.high;
  double t = 0;
  if (x <= kHighX) {
    t = std::clamp((x - kLeftX) / double(kHighX - kLeftX), 0.0, 1.0);
  } else {
    from = &b.high;
    to = &b.right;
    t = std::clamp((x - kHighX) / double(kRightX - kHighX), 0.0, 1.0);
  }
  return typRGB{lerp(from->Red, to->Red, t), lerp(from->Green, to->Green, t), lerp(from->Blue, to->Blue, t)};
}

}  // namespace

// The hypertext viewer's right-button menu: each item leaves its command in vCmd.
static std::string fullDesign() {
  // Cuts off the form's closing "End", the last one in the text, so that the menu lands inside the
  // form; the return puts it back.
  std::string d(kDesign.substr(0, kDesign.rfind("End\n")));
  // The caption is split after the escape because the "c" that follows is a hex digit and would be
  // read as part of it. Visible = False keeps the menu off the form's own menu bar.
  d +=
    "  Begin Menu mnu_Hypertext\n"
    "    Caption = \"&Hypertext\"\n"
    "    Visible = False\n"
    "    Begin Menu mnu_HypertextBack\n"
    "      Caption = \"&Zur\xFC" "ck\"\n"
    "    End\n"
    "    Begin Menu mnu_HypertextNext\n"
    "      Caption = \"&Vor\"\n"
    "    End\n"
    "    Begin Menu mnu_HypertextSep\n"
    "      Caption = \"-\"\n"
    "    End\n"
    "    Begin Menu mnu_HypertextIndex\n"
    "      Caption = \"&Index\"\n"
    "    End\n"
    "    Begin Menu mnu_HypertextHistory\n"
    "      Caption = \"&Verlauf\"\n"
    "    End\n"
    "  End\n";
  return d + "End\n";
}

frm_ResourceControls::frm_ResourceControls() : Form(fullDesign()) {}

Ref<frm_ResourceControls> frm_ResourceControls::current() { return stavik::threadForm<frm_ResourceControls>(); }

// Every load makes the controls anew from the description, so the bands are drawn on every load.
void frm_ResourceControls::Form_Load() {
  drawBands();
  drawChromePictures();
  drawPictureControlsPictures();
}

// The hypertext menu's items leave their navigation command in vCmd for the control that showed it.
void frm_ResourceControls::connectControl(forms::Control& pControl) {
  // The menu's head and its separator are not listed and so get no handler. The names must match
  // those in fullDesign.
  static constexpr std::pair<std::string_view, std::string_view> kCommands[] = {
      {"mnu_HypertextBack", "NAV.BACK"},
      {"mnu_HypertextNext", "NAV.NEXT"},
      {"mnu_HypertextIndex", "NAV.INDEX"},
      {"mnu_HypertextHistory", "NAV.HISTORY"}};
  for (const auto& [name, command] : kCommands)
    if (pControl.Name() == name) {
      // The handler keeps its own copy of the text, as it runs long after this call has returned.
      std::string cmd(command);
      handle(pControl.Click, [this, cmd] { vCmd = cmd; });
    }
}

forms::PictureBox& frm_ResourceControls::pic_Fade(int32_t pIndex) {
  // The test has to come before the cast to 16 bits: 65536 would turn into 0 and pass for the
  // first band.
  if (pIndex < 0 || pIndex >= kFadeCount) raise(err::Subscript);
  return control<forms::PictureBox>("pic_Fade", static_cast<int16_t>(pIndex));
}

int32_t frm_ResourceControls::fadeColor(int32_t pIndex, int32_t pRow, int32_t pX) {
  // Unlike pic_Fade, this does not raise: a wrong band or row gives 0, black, which is also the
  // colour of the edge rows 0 and 6. It leaves rows 1 to 5, so pRow - 1 stays inside kShade.
  if (pIndex < 0 || pIndex >= kFadeCount || pRow <= 0 || pRow >= kFadeHeight - 1) return 0;
  typRGB c = rowThree(kBands[static_cast<size_t>(pIndex)], pX);
  // Rows 1 and 2 lighter, 4 and 5 darker than the middle row.
  constexpr std::array<double, 5> kShade{35, 18, 0, -20, -38};
  const double shade = kShade[static_cast<size_t>(pRow - 1)];
  // The shades are percentages while the blend counts in 256ths: 35 becomes 89.6, rounded to 90,
  // mixed towards white. Negative shades are passed on as positive amounts of darkening. Row 3 has
  // shade 0 and keeps its colour.
  c = shade >= 0 ? mdl_Colors::hBlendColors(mdl_Colors::hJoinColor(c), mdl_Colors::detail::roundEven(shade * 2.56),
                                            0xFFFFFF)
                 : mdl_Colors::hDarkenRGB(c, -shade);
  return mdl_Colors::hJoinColor(c);
}

void frm_ResourceControls::drawBands() {
  for (int32_t i = 0; i < kFadeCount; ++i) {
    // A new image for each band, since the previous one was moved into its picture.
    draw::Image image;
    image.width = kFadeWidth;
    image.height = kFadeHeight;
    // Starts out as opaque black. The loop below skips the first and last row, which therefore
    // stay black.
    image.pixels.assign(static_cast<size_t>(kFadeWidth * kFadeHeight), 0xFF000000u);
    for (int32_t y = 1; y < kFadeHeight - 1; ++y) {
      for (int32_t x = 0; x < kFadeWidth; ++x) {
        // Red and blue change places and the alpha byte is set: blue's left end, 0x00963200,
        // becomes 0xFF003296.
        const auto c = static_cast<uint32_t>(fadeColor(i, y, x));
        // 0x00BBGGRR to 0xAARRGGBB.
        image.pixel(x, y) = 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
      }
    }
    pic_Fade(i).setPicture(make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image))));
  }
}

}  // namespace zrv::kavrin
