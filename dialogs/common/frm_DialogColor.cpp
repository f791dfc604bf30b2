/*
 * Builds a modal colour chooser from a textual form description and keeps three views of one
 * colour in step: the channel fields, the preview panel and the shared connect dialog's COLOR. A
 * press in the colour field repaints the brightness strip and then picks from the strip; a strip
 * press or a palette pick writes the fields, whose Change handler mixes the channels again.
 * Form_Load has to run first: it presets the answer to abort and fills the fields while vLoading
 * holds back writes to COLOR. Confirming therefore only changes CHOICE and unloads, because COLOR
 * already holds the current colour.
 */
#include "dialogs/common/frm_DialogColor.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/cls_GraphicsPalette.h"
#include "classlib/ui/cls_Connect.h"
#include "controls/buttons/ctl_Button.h"
#include "controls/buttons/ctl_CmdBar.h"
#include "controls/chrome/ctl_StatusBar.h"
#include "controls/foundation/ctl_Frame.h"
#include "controls/foundation/ctl_Pannel.h"
#include "controls/pictures/ctl_Palette.h"
#include "dialogs/cls_CoreDialog.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/StdControls.h"

namespace zrv::gorvan {

namespace {

constexpr int32_t kColorChoiceOK = 1;
constexpr int32_t kColorChoiceAbort = 2;
// The set high bit marks a system colour, so the low byte is an index and not a red value. The
// cast turns the unsigned literal into the signed 32-bit form that the colour setters take.
constexpr int32_t kColorWindowBack = static_cast<int32_t>(0x80000005u);

// Writes one control block of the form description. The extra and inner text goes in just before
// the End line, so each piece must bring its own indentation and closing newline.
std::string colorBlock(const std::string& kind, const std::string& name, int left, int top, int width, int height,
                       const std::string& extra = {}, const std::string& inner = {}) {
  return "    Begin " + kind + " " + name + "\n      Left = " + std::to_string(left) + "\n      Top = " +
         std::to_string(top) + "\n      Width = " + std::to_string(width) + "\n      Height = " +
         std::to_string(height) + "\n" + extra + inner + "    End\n";
}

// Assembles the whole form as text. Controls are collected per frame first and then placed between
// that frame's Begin and End, which makes them its children. The control names used here are the
// keys for connectControl and the accessors, so a rename has to be made in all of these places.
std::string colorDesign() {
  std::string d =
      "ZRVFORM 1\nBegin Form frm_DialogColor\n  Caption = \"Farbe bestimmen\"\n  BorderStyle = 3\n"
      "  MinButton = False\n  MaxButton = False\n  ShowInTaskbar = False\n  StartUpPosition = 2\n"
      "  BackColor = &H80000005&\n  Width = 10485\n  Height = 4440\n"
      "  Begin ZRV_Kavrin.ctl_StatusBar ctl_StatusBar1\n    Align = 2\n    Height = 120\n  End\n"
      "  Begin ZRV_Kavrin.ctl_CmdBar ctl_Sidebar\n    Align = 4\n    Width = 1455\n  End\n";
  // The colour: preview and the three numbers.
  std::string colour = colorBlock("ZRV_Kavrin.ctl_Pannel", "pan_Color", 240, 540, 795, 735);
  const char* channels[] = {"R", "G", "B"};
  for (int i = 0; i < 3; ++i) {
    // Rows are 420 twips apart: 1380, 1800 and 2220 for R, G and B. The label sits 30 lower than
    // its text box to line up with the text inside it.
    const int top = 1380 + 420 * i;
    colour += colorBlock("Label", std::string("lab_") + channels[i], 180, top + 30, 225, 255,
                         "      Caption = \"" + std::string(channels[i]) + ":\"\n      Tag = \"-3D:OFF\"\n"
                         "      BackStyle = 0\n");
    colour += colorBlock("TextBox", std::string("txt_") + channels[i], 420, top, 555, 285, "      Text = \"0\"\n");
  }
  d += "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame3\n    Left = 60\n    Top = 120\n    Width = 1275\n    Height = 4095\n" +
       colour + "  End\n";
  // The palette and its buttons.
  std::string palette;
  const char* buttons[] = {"but_PalNew", "but_PalLoad", "but_PalSave", "but_PalAdd", "but_PalEdit", "but_PalRemove"};
  const int lefts[] = {120, 540, 960, 1500, 1920, 2340};
  for (int i = 0; i < 6; ++i)
    palette += colorBlock("ZRV_Kavrin.ctl_Button", buttons[i], lefts[i], 420, i == 5 ? 495 : 435, 435);
  palette += colorBlock("ZRV_Kavrin.ctl_Seperator", "ctl_Seperator1", 60, 900, 3435, 30);
  palette += colorBlock("ZRV_Kavrin.ctl_Palette", "ctl_Pal", 120, 960, 3375, 2775);
  d += "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame1\n    Left = 1380\n    Top = 120\n    Width = 3615\n    Height = 4095\n" +
       palette + "  End\n";
  // The field and the strip.
  std::string mix = colorBlock("PictureBox", "pic_Colors", 180, 480, 3030, 3375,
                               "      AutoSize = True\n      AutoRedraw = True\n      ScaleMode = 3\n"
                               "      Picture = picture(\"" +
                                   std::string(frm_DialogColor::kFieldPicture) + "\")\n");
  // AutoRedraw keeps the drawn rows in the picture, so stripPress can read them back with Point.
  // ScaleMode 3 counts in pixels, which lets fillStrip use its row number directly as the y
  // coordinate.
  mix += colorBlock("PictureBox", "pic_ColorY", 3360, 480, 255, 3375,
                    "      AutoRedraw = True\n      ScaleMode = 3\n      BackColor = &H00000000&\n");
  d += "  Begin ZRV_Kavrin.ctl_Frame ctl_Frame2\n    Left = 5040\n    Top = 120\n    Width = 3855\n    Height = 4095\n" +
       mix + "  End\nEnd\n";
  return d;
}

// The number at the start of a text as the platform reads one: blanks skipped, an optional sign,
// digits with one decimal point and an exponent; reading stops at the first character that does
// not fit, and no number at all is 0.
double leadingNumber(const std::string& pText) {
  size_t i = 0;
  while (i < pText.size() && (pText[i] == ' ' || pText[i] == '\t')) ++i;
  // The start is taken before the sign, so the sign is part of the text handed to strtod.
  const size_t start = i;
  auto digit = [&](size_t k) { return k < pText.size() && std::isdigit(static_cast<unsigned char>(pText[k])) != 0; };
  if (i < pText.size() && (pText[i] == '+' || pText[i] == '-')) ++i;
  bool any = false;
  while (digit(i)) {
    ++i;
    any = true;
  }
  if (i < pText.size() && pText[i] == '.') {
    ++i;
    while (digit(i)) {
      ++i;
      any = true;
    }
  }
  // A lone sign or point has no digit and gives 0. A digit on either side of the point is enough:
  // "5." and ".5" are both numbers.
  if (!any) return 0;
  if (i < pText.size() && (pText[i] == 'e' || pText[i] == 'E')) {
    // The exponent is taken only if a digit follows it, otherwise the number ends before the
    // letter: "2e1" gives 20, while "2e" and "2e+" give 2.
    size_t k = i + 1;
    if (k < pText.size() && (pText[k] == '+' || pText[k] == '-')) ++k;
    if (digit(k)) {
      while (digit(k)) ++k;
      i = k;
    }
  }
  // Only the part scanned above is converted. Given the full text, strtod would also accept forms
  // such as "0x10" or "inf", which count as 0 here.
  return std::strtod(pText.substr(start, i - start).c_str(), nullptr);
}

// The channel of a field: rounded half to even; -1 stands for anything outside 0-255, also a
// number too large for a 32-bit whole number.
int32_t channelOf(const std::string& pText) {
  const double v = std::nearbyint(leadingNumber(pText));
  // The range is tested on the double before the cast, because casting a value that does not fit
  // an int32_t is undefined. "126.5" gives 126 and "127.5" gives 128, "255.4" still passes as 255,
  // and "-0.4" rounds to zero and passes too.
  if (!(v >= 0 && v <= 255)) return -1;
  return static_cast<int32_t>(v);
}

// Uses the library's split instead of shifting bits, because the starting colour may be a system
// colour, whose low bytes are an index and not channels.
void splitColor(int32_t pColor, int32_t& r, int32_t& g, int32_t& b) {
  mdl_CoreDevWrapper::hGraphics()->COLOR()->SPLIT(pColor, r, g, b);
}

// Red is the low byte: 255, 128, 0 gives 0x0080FF. Each channel must already be within 0-255; a -1
// from channelOf would set every bit of the result.
int32_t rgbOf(int32_t r, int32_t g, int32_t b) { return r | (g << 8) | (b << 16); }

// The initialiser runs registerForm at program start, so the form can be made by name. The
// constant itself is not read, hence maybe_unused.
[[maybe_unused]] const bool kColorFormRegistered =
    registerForm("frm_DialogColor", [] { return ObjectRef(make<frm_DialogColor>()); });

}  // namespace

ZRV_CLASS(frm_DialogColor, "ZRV_Gorvan", ClassKind::NotCreatable, "") { declareDialogFormMembers(c); }

frm_DialogColor::frm_DialogColor() : DialogForm(colorDesign()) {}

// The accessors look a control up by its name in colorDesign, and the type given must be the one
// the description creates for that name.
kavrin::ctl_Pannel& frm_DialogColor::pan_Color() { return control<kavrin::ctl_Pannel>("pan_Color"); }
forms::TextBox& frm_DialogColor::txt_R() { return control<forms::TextBox>("txt_R"); }
forms::TextBox& frm_DialogColor::txt_G() { return control<forms::TextBox>("txt_G"); }
forms::TextBox& frm_DialogColor::txt_B() { return control<forms::TextBox>("txt_B"); }
forms::PictureBox& frm_DialogColor::pic_Colors() { return control<forms::PictureBox>("pic_Colors"); }
forms::PictureBox& frm_DialogColor::pic_ColorY() { return control<forms::PictureBox>("pic_ColorY"); }
kavrin::ctl_Palette& frm_DialogColor::ctl_Pal() { return control<kavrin::ctl_Palette>("ctl_Pal"); }
kavrin::ctl_CmdBar& frm_DialogColor::ctl_Sidebar() { return control<kavrin::ctl_CmdBar>("ctl_Sidebar"); }

// Wires the events of one control, chosen by name; a control whose name is not listed gets no
// handler.
void frm_DialogColor::connectControl(forms::Control& pControl) {
  const std::string& name = pControl.Name();
  if (name == "pic_Colors") {
    handle(pControl.MouseDown, [this](int16_t, int16_t, float x, float y) { fieldPress(x, y); });
    // Moves count only while a button is held, so dragging keeps picking and mere hovering changes
    // nothing.
    handle(pControl.MouseMove, [this](int16_t button, int16_t, float x, float y) {
      if (button != 0) fieldPress(x, y);
    });
    // The presses of the double click have already picked the colour under the pointer, so
    // confirming has nothing more to read.
    handle(pControl.DblClick, [this] { confirm(); });
  } else if (name == "pic_ColorY") {
    handle(pControl.MouseDown, [this](int16_t, int16_t, float x, float y) { stripPress(x, y); });
    handle(pControl.MouseMove, [this](int16_t button, int16_t, float x, float y) {
      if (button != 0) stripPress(x, y);
    });
    handle(pControl.DblClick, [this] { confirm(); });
  } else if (name == "txt_R" || name == "txt_G" || name == "txt_B") {
    handle(pControl.Change, [this] { fieldChange(); });
    auto* box = dynamic_cast<forms::TextBox*>(&pControl);
    if (box != nullptr)
      handle(pControl.GotFocus, [box] {
        // Selects the whole text on focus, so that typing replaces the old number instead of being
        // inserted into it.
        steps({[box] {
          box->setSelStart(0);
          box->setSelLength(static_cast<int32_t>(box->Text().size()));
        }});
      });
  } else if (name == "ctl_Pal") {
    if (auto* pal = dynamic_cast<kavrin::ctl_Palette*>(&pControl))
      handle(pal->ForeColorPicked, [this](int32_t c, int32_t i) { palettePick(c, i); });
  } else if (name == "but_PalEdit") {
    if (auto* b = dynamic_cast<kavrin::ctl_Button*>(&pControl)) handle(b->Clicked, [this] { paletteEdit(); });
  } else if (name == "ctl_Sidebar") {
    if (auto* bar = dynamic_cast<kavrin::ctl_CmdBar*>(&pControl))
      handle(bar->ClickButton, [this](std::string& pButton) { sidebarClick(pButton); });
  }
}

void frm_DialogColor::Form_Load() {
  steps({
      // What the description cannot carry: the frames' titles and icons, the buttons' icons, the
      // preview's look, the palette's settings and the sidebar's buttons.
      [&] {
        auto& f = control<kavrin::ctl_Frame>("ctl_Frame3");
        f.letTEXT("Farbe");
        f.letPICTUREICON("Ico\\20\\Art\\Colors\\Generic.ico");
      },
      [&] {
        auto& f = control<kavrin::ctl_Frame>("ctl_Frame2");
        f.letTEXT("Mischen");
        f.letPICTUREICON("Ico\\20\\Art\\Tools\\Genereic.ico");
      },
      [&] {
        auto& f = control<kavrin::ctl_Frame>("ctl_Frame1");
        f.letTEXT("Farbpalette");
        f.letPICTUREICON("");
      },
      [&] {
        // Names and icons are paired by position, so both lists need the same order and the six
        // entries the loop counts on.
        const char* names[] = {"but_PalNew", "but_PalLoad", "but_PalSave", "but_PalAdd", "but_PalEdit", "but_PalRemove"};
        const char* icons[] = {"Ico\\20\\Computer\\Signs\\New.ico",
                               "Ico\\20\\Computer\\Signs\\Load.ico",
                               "Ico\\20\\Computer\\Signs\\Save.ico",
                               "Ico\\20\\Art\\Colors\\blue.ico#ico\\20\\overlay\\New.ico",
                               "Ico\\20\\Art\\Colors\\blue.ico#ico\\20\\overlay\\Edit.ico",
                               "Ico\\20\\Art\\Colors\\blue.ico#ico\\20\\overlay\\Remove.ico"};
        for (int i = 0; i < 6; ++i) {
          auto& b = control<kavrin::ctl_Button>(names[i]);
          steps({[&] { b.letTEXT(""); }, [&] { b.letPICTUREICON(icons[i]); },
                 [&] { b.letENABLED(std::string(names[i]) == "but_PalEdit"); }});
        }
      },
      [&] {
        kavrin::ctl_Pannel& p = pan_Color();
        p.letTEXT("");
        p.letBORDERSTYLE(80);
        p.letBorderPressed(true);
        p.letBorderStatic(true);
        // The panel's border colour is the preview's colour: fieldChange and stripPress set it,
        // and paletteEdit reads it back from here.
        p.letBorderColor(0x0000FF);
      },
      [&] {
        kavrin::ctl_Palette& p = ctl_Pal();
        p.letColorFrame(0);
        p.letColorSpace(2);
        p.letColorWidth(12);
        p.letColorHeight(12);
        p.letBORDERSTYLE(0);
        p.letBorderColor(kColorWindowBack);
        p.letBackColor(kColorWindowBack);
        p.letRamSensitive(true);
        p.letBorderShadow(true);
        p.letBorderPressed(false);
        p.letBorderStatic(false);
        p.letBorderFocus(false);
        p.letAllRefresh(false);
      },
      [&] { sidebarButtons(ctl_Sidebar()); },
      [&] { control<kavrin::ctl_StatusBar>("ctl_StatusBar1").letTEXT(""); },
  });
  // The starting colour stays until the user picks one: in the fields, the preview and the block,
  // resolved to RGB; the strip shows its shades.
  vLoading = true;
  vPaletteIndex = 1;
  const Ref<stavik::cls_ConnectDialog> d = CONNECT()->DIALOG();
  // Abort is the answer from the start, so every way of closing that does not pass through confirm
  // reports an abort.
  d->CHOICE = kColorChoiceAbort;
  // Holds the colour as handed over until the step below has replaced it with its RGB form.
  int32_t start = d->COLOR;
  steps({[&] {
    int32_t r = 0, g = 0, b = 0;
    splitColor(d->COLOR, r, g, b);
    start = rgbOf(r, g, b);
  }});
  steps({[&] { writeFields(start); }});
  vLoading = false;
  // With vLoading set, fieldChange updated the preview but left COLOR alone, so the resolved
  // colour is stored here.
  d->COLOR = start;
  steps({[&] { fillStrip(start); }});
}

// Sets the fields one after another. Each new text can run fieldChange, which then sees a mix of
// new and old channels until the last field is written.
void frm_DialogColor::writeFields(int32_t pColor) {
  int32_t r = 0, g = 0, b = 0;
  splitColor(pColor, r, g, b);
  txt_R().setText(std::to_string(r));
  txt_G().setText(std::to_string(g));
  txt_B().setText(std::to_string(b));
}

void frm_DialogColor::fieldChange() {
  const int32_t r = channelOf(txt_R().Text());
  const int32_t g = channelOf(txt_G().Text());
  const int32_t b = channelOf(txt_B().Text());
  // Only one bad field is mended per run, and the return drops the incomplete colour. Writing "0"
  // changes the text, and the Change event this causes checks the remaining fields.
  if (r < 0) {
    txt_R().setText("0");
    return;
  }
  if (g < 0) {
    txt_G().setText("0");
    return;
  }
  if (b < 0) {
    txt_B().setText("0");
    return;
  }
  const int32_t c = rgbOf(r, g, b);
  steps({[&] { pan_Color().letBorderColor(c); }});
  // While the form loads, the fields hold partly written values, and storing their mix would
  // overwrite the caller's starting colour.
  if (!vLoading) CONNECT()->DIALOG()->COLOR = c;
}

void frm_DialogColor::fillStrip(int32_t pColor) {
  int32_t r = 0, g = 0, b = 0;
  splitColor(pColor, r, g, b);
  forms::PictureBox& strip = pic_ColorY();
  const double SH = strip.ScaleHeight(), SW = strip.ScaleWidth();
  // The height is the divisor in shade, so a strip without height is left undrawn.
  if (!(SH > 0)) return;
  const auto rows = static_cast<int32_t>(std::nearbyint(SH));
  // Scales a channel linearly from full at row 0 to nothing at the full height. With a height of
  // 221, a channel of 255 becomes 254 in row 1, 128 in row 110 and 0 in row 221.
  auto shade = [&](int32_t c, int32_t k) { return static_cast<int32_t>(std::nearbyint(c * (SH - k) / SH)); };
  for (int32_t k = 0; k <= rows; ++k)
    strip.Line(0, k, SW, k, Variant(rgbOf(shade(r, k), shade(g, k), shade(b, k))), std::string(), 0);
  strip.Refresh();
}

void frm_DialogColor::fieldPress(float pX, float pY) {
  int32_t c = -1;
  // A drag can leave the picture with negative coordinates; c then stays -1 and the current colour
  // is used to refill the strip.
  if (pX >= 0 && pY >= 0) steps({[&] { c = pic_Colors().Point(pX, pY); }});
  if (c < 0) c = CONNECT()->DIALOG()->COLOR;
  steps({[&] { fillStrip(c); }});
  // Picks from row 1 of the strip just drawn, so fillStrip has to come first. The colour taken is
  // slightly darker than the pixel pressed: at 221 rows a channel of 255 arrives as 254.
  stripPress(1, 1);
}

void frm_DialogColor::stripPress(float pX, float pY) {
  int32_t c = -1;
  steps({[&] { c = pic_ColorY().Point(pX, pY); }});
  // Outside the strip there is no pixel to take, and the fields, preview and COLOR stay as they
  // are.
  if (c < 0) return;
  steps({[&] { writeFields(c); }});
  // The field handler may have stored mixed channels on the way; this line and the last one settle
  // the preview and COLOR on the exact pixel colour.
  steps({[&] { pan_Color().letBorderColor(c); }});
  CONNECT()->DIALOG()->COLOR = c;
}

// Remembers the place for paletteEdit and writes only the fields; preview and COLOR follow through
// fieldChange.
void frm_DialogColor::palettePick(int32_t pColor, int32_t pIndex) {
  vPaletteIndex = pIndex;
  steps({[&] { writeFields(pColor); }});
}

void frm_DialogColor::paletteEdit() {
  const Ref<stavik::cls_GraphicsPalette> pal = ctl_Pal().Palette();
  // Places count from 1, so an empty palette ends here even with the starting index 1, as does an
  // index beyond a palette that has become shorter.
  if (vPaletteIndex > pal->count()) return;
  pal->letCOLOR(vPaletteIndex, pan_Color().BorderColor());
  ctl_Pal().UPDATE();
}

void frm_DialogColor::confirm() {
  // The answer is stored before the unload, so it is in place by the time the form closes.
  CONNECT()->DIALOG()->CHOICE = kColorChoiceOK;
  unloadForm(forms::vbFormCode);
}

void frm_DialogColor::sidebarClick(const std::string& pButton) {
  if (isCommand(pButton, "OK")) {
    confirm();
  } else if (isCommand(pButton, "ABORT")) {
    // CHOICE needs no write here, since Form_Load has already set it to abort.
    unloadForm(forms::vbFormCode);
  }
}

}  // namespace zrv::gorvan
