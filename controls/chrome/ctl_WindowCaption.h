// Two texts of the application's own in its form's title bar ("ZRV_Kavrin.ctl_WindowCaption"):
// typically a maker's name (TEXT1) and an application name (TEXT2), each in its own font and
// colour and with an optional one-pixel outline.
//
// Placing or loading the control hooks the form's window (INIT): the form's own caption text goes,
// and on each of seven messages (position changed, shown, paint, draw item, size, activation of
// the window and of the application) both texts are painted straight into the window's device
// context, title bar included, before the window handles the message. An inactive form paints
// both texts in the inactive caption colour with black outlines for a light colour and white ones
// for a dark one. DEINIT (also when the control goes) unhooks and gives the form the plain caption
// TEXT1 & " " & TEXT2. The setters store and report only: a change shows at the next hooked message
// or REDRAW.
//
// The texts are measured on the library's hidden form with each font's name, size and weight (not
// its slant) and drawn through a logical font of 1.5 times the point size in pixels, weight 600 for
// bold and 300 otherwise; the face name is cut at 31 characters. On the form the control is only
// its 28 x 28-pixel symbol and keeps that size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/system/cls_APIHandler.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/UserControl.h"

namespace zrv::kavrin {

class ctl_WindowCaption : public forms::UserControl {
  ZRV_OBJECT(ctl_WindowCaption)
 public:
  ctl_WindowCaption();

  int32_t TEXT2COLOR() const { return text2Color_; }
  void letTEXT2COLOR(int32_t pValue);
  int32_t TEXT2BORDERCOLOR() const { return text2BorderColor_; }
  void letTEXT2BORDERCOLOR(int32_t pValue);
  ObjectRef TEXT2FONT();
  void setTEXT2FONT(const ObjectRef& pValue);
  std::string TEXT2() const { return text2_; }
  void letTEXT2(const std::string& pValue);
  int32_t TEXT1COLOR() const { return text1Color_; }
  void letTEXT1COLOR(int32_t pValue);
  int32_t TEXT1BORDERCOLOR() const { return text1BorderColor_; }
  void letTEXT1BORDERCOLOR(int32_t pValue);
  ObjectRef TEXT1FONT();
  void setTEXT1FONT(const ObjectRef& pValue);
  std::string TEXT1() const { return text1_; }
  void letTEXT1(const std::string& pValue);
  void INIT();
  void DEINIT();
  void REDRAW();

  // ---- what the last REDRAW did, for tests and benchmarks --------------------------------------
  struct Output {
    std::string text;
    int32_t x = 0;
    int32_t y = 0;
    int32_t color = 0;
  };
  const std::vector<Output>& outputs() const { return outputs_; }
  const std::vector<gdi::LOGFONTA>& fonts() const { return fonts_; }
  bool hooked() const { return subclassing_ != nullptr; }
  // How many messages the hook registered (a second INIT adds none).
  int32_t registrations() const { return registrations_; }
  bool text1Border() const { return text1Border_; }
  bool text2Border() const { return text2Border_; }

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_WriteProperties(forms::PropertyBagRef& PropBag) override;
  void UserControl_Show() override;
  void UserControl_Resize() override;
  void UserControl_Terminate() override;

 private:
  // The logical font of a text's font object, as it is created.
  static gdi::LOGFONTA logicalFont(const draw::StdFont& font);
  // Draws one text (its outline first when asked) at (x, y) in dc.
  void drawText(gdi::HDC dc, const std::string& text, const draw::StdFont& font, bool border, int32_t outline,
                int32_t color, int32_t x, int32_t y);

  std::string text1_;
  int32_t text1Color_ = 0;
  bool text1Border_ = true;
  int32_t text1BorderColor_ = 0;
  Ref<draw::StdFont> text1Font_;
  std::string text2_;
  int32_t text2Color_ = 0;
  bool text2Border_ = true;
  int32_t text2BorderColor_ = 0;
  Ref<draw::StdFont> text2Font_;

  Ref<stavik::cls_APIHandler> subclassing_;
  ScopedConnection processing_;
  int32_t registrations_ = 0;
  std::vector<Output> outputs_;
  std::vector<gdi::LOGFONTA> fonts_;
};

}  // namespace zrv::kavrin
