// The face record: what an owner-drawn control hands the drawing core for one face. The control
// copies its properties into Style before every paint; the drawing core derives working colours,
// the text rectangle and the two working copies (DropStyle, MainStyle) into it.
//
// Both records are plain values in their fields' order. A copy copies texts and numbers and
// shares the objects (pictures, the font, the icon cache), which are reference counted, so a
// working copy costs no picture copies and draws from the same cached icon.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "classlib/menus/cls_HiddenDC.h"
#include "platform/Object.h"

namespace zrv::kavrin {

// The colour that marks a colour as not set.
inline constexpr int32_t kUnsetColor = 16711935;  // RGB(255, 0, 255)

struct FaceStyle {
  bool MouseHand = false;
  bool BorderFocus = false;
  int32_t BorderStyle = 0;  // border code 0, 10 ... 80
  int32_t BorderFill = 0;   // fill code 0-5
  bool FillColorsAsGiven = false;
  double BorderFillAngle = 0;
  bool BorderStatic = false;
  int32_t BorderColorBrightness = 0;
  int32_t BorderColorBrightness2 = 0;
  int32_t BorderColor = 0;
  int32_t BorderColor2 = 0;
  int32_t BackColor = 0;
  int32_t ShadowColor = 0;  // 0: automatic
  int32_t BackStyle = 0;
  bool BorderShadow = false;
  bool DropButton = false;
  std::string DropGlyph;
  bool DropSeperate = false;
  std::string CachedIconPath;
  std::string PictureIcon;  // a library resource path
  ObjectRef PictureIconPic;
  Ref<stavik::cls_HiddenDC> IconCacheDC;
  double PictureFactor = 0;
  bool PictureCache = false;
  int32_t PicturePos = 0;  // 0-4
  ObjectRef IconCachePic;
  std::string PictureBack;
  ObjectRef PictureBackPic;
  int32_t TextBorderColor = 0;
  bool TextBorder = false;
  int32_t TextAlign = 0;  // 0-11
  ObjectRef TextFont;
  int32_t TextColor = 0;
  std::string Text;  // with access-key "&" and optional markup
  bool Enabled = false;
  bool RamSensitive = false;
  int32_t PressOffset = 0;  // 1 while drawn pressed
  // Derived working colours, in the order the face drawing computes them.
  int32_t FillColor1 = 0;
  int32_t LightColor1 = 0;
  int32_t DarkColor1 = 0;
  int32_t FillColor2 = 0;
  int32_t LightColor2 = 0;
  int32_t DarkColor2 = 0;
  int32_t MixColor = 0;
  int32_t DeepColor = 0;
  int32_t ShadowColorUsed = 0;
  int32_t BackColorUsed = 0;
  int32_t BackLight = 0;
  int32_t BackDark = 0;
  // The text rectangle, set by the border and narrowed by the icon.
  int32_t TextTop = 0;
  int32_t TextBottom = 0;
  int32_t TextLeft = 0;
  int32_t TextRight = 0;
  int32_t MainWidth = 0;
};

struct FaceRecord {
  // The face rectangle in pixels; used as given only with RectSet, else the whole surface.
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool RectSet = false;
  FaceStyle Style;
  FaceStyle DropStyle;
  FaceStyle MainStyle;
  bool WasHot = false;  // the hot switch of the previous paint
};

// Lets go of the icon drawn and cached for each of the face's three styles, so the next paint
// draws the icon anew (after a picture, its path or its size changed).
inline void dropIconCache(FaceRecord& face) {
  for (FaceStyle* s : {&face.Style, &face.DropStyle, &face.MainStyle}) {
    s->IconCacheDC = nullptr;
    s->IconCachePic = nullptr;
  }
}

// A face's two pictures, the icon and the background, each given either as a library resource
// path or as a picture object. Giving one form of a picture clears the other, and every change
// lets go of the cached icon; each setter returns the key the control reports and redraws for.
struct FacePictures {
  std::string Icon;
  ObjectRef IconPic;
  std::string Back;
  ObjectRef BackPic;

  const char* setIconPic(FaceRecord& face, const ObjectRef& pValue) {
    dropIconCache(face);
    IconPic = pValue;
    if (pValue) Icon.clear();
    return "PictureIconPic";
  }
  const char* setBackPic(FaceRecord& face, const ObjectRef& pValue) {
    dropIconCache(face);
    BackPic = pValue;
    if (pValue) Back.clear();
    return "PictureBackPic";
  }
  const char* letIcon(FaceRecord& face, const std::string& pValue) {
    dropIconCache(face);
    Icon = pValue;
    if (!pValue.empty()) IconPic = nullptr;
    return "PictureIcon";
  }
  const char* letBack(FaceRecord& face, const std::string& pValue) {
    dropIconCache(face);
    Back = pValue;
    if (!pValue.empty()) BackPic = nullptr;
    return "PictureBack";
  }
};

}  // namespace zrv::kavrin
