// The drawing core of the owner-drawn controls: one procedure paints a whole face (border, fill,
// focus box, icon, back picture and caption, with hot, pressed and split-drop looks) from the
// control's face record, on any face surface.
//
// hDrawFace prepares the surface (hand pointer, pixel scale, colours), derives the working
// colours, splits the face into a main part and an optional drop part (a Marlett arrow) and hands
// each part to hDrawBorder, which fills it, draws the focus box, the icon and the border lines and
// last the caption.
//
// Errors: no error leaves hDrawFace, hDrawIcon or hDrawCaption. hDrawFace runs each of its steps on
// its own, so a surface that fails one member is still drawn as far as it goes; an error inside
// hDrawBorder (and the fill and outlines it calls) ends that face part where it happened, so the
// rest of that part (icon, lines, caption) is missing for that paint. hDrawFill raises to its
// caller; hLinkAtPoint and hStripTags have nothing to fail on.
//
// All coordinates are pixels; hDrawFace leaves the surface in twips.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/resources/mdl_Draw.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "controls/foundation/FaceRecord.h"
#include "controls/foundation/mdl_Colors.h"

namespace zrv::forms {
class ImageList;
class PictureBox;
}  // namespace zrv::forms
namespace zrv::stavik {
class cls_API;
class cls_Resource;
}  // namespace zrv::stavik

namespace zrv::kavrin {

class FaceSurface;

// One clickable link of a drawn caption; a control's list holds a placeholder at entry 0.
using LinkArea = stavik::mdl_Draw::LinkArea;

namespace mdl_DrawButton {

// The pair of highlight tints of the hot look, worked out once from the selection colour.
struct HighlightTints {
  bool made = false;
  typRGB h128;
  typRGB h180;
};

// What a library's build of the drawing core binds: the control library and the dialog library
// draw with this one core, each with its own gradient revision, service accessors, hidden resource
// form (its image list that turns square pictures into icons and its picture box that flattens
// back pictures), tagged-text renderer and highlight tints. A binding is current for the calls
// made inside a DrawBindingScope on that thread; outside any scope the control library's draws.
struct DrawBinding {
  stavik::mdl_DrawGradient::GradientBinding Gradients = stavik::mdl_DrawGradient::GradientBinding::Controls;
  Ref<stavik::cls_API> (*API)() = nullptr;
  Ref<stavik::cls_Resource> (*Resource)() = nullptr;
  int32_t (*SystemColor)(int32_t pIndex) = nullptr;
  int32_t (*MemoryMB)() = nullptr;
  forms::ImageList& (*ConvertList)() = nullptr;
  forms::PictureBox& (*BufferBox)() = nullptr;
  // The calling thread's tints of this library.
  HighlightTints& (*Tints)() = nullptr;
  void (*TaggedText)(const Variant& pDevice, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& pText,
                     std::vector<LinkArea>& rLinks, int32_t pTextAlign, bool pHighlight, int32_t pHighlightColor,
                     bool pWordWrap, bool pTextBorder, int32_t pTextBorderColor, bool pResetLinks) = nullptr;
  // Rectangles whose coordinates would leave the 32-bit range raise overflow (6) instead of
  // being drawn clipped.
  bool CheckedArithmetic = false;
};

// The control library's own binding.
const DrawBinding& controlBinding();
// The binding the calling thread draws with now.
const DrawBinding& currentBinding();

class DrawBindingScope {
 public:
  explicit DrawBindingScope(const DrawBinding& pBinding);
  ~DrawBindingScope();
  DrawBindingScope(const DrawBindingScope&) = delete;
  DrawBindingScope& operator=(const DrawBindingScope&) = delete;

 private:
  const DrawBinding* previous_;
};

// Paints the face of rFace on the surface. pHot, pPressed: the face's look; pDropPressed: the
// separate drop part is pressed. rLinks receives the caption's links (markup captions only).
void hDrawFace(int32_t pHDC, FaceSurface& pSurface, FaceRecord& rFace, bool pHot, bool pPressed, bool pDropPressed,
               std::vector<LinkArea>& rLinks);

// Fills the derived colours of rStyle (FillColor1 ... BackDark) from its base colours and the
// look. The highlight tints are worked out once per thread, from the system selection colour.
void hComputeFaceColors(FaceSurface& pSurface, FaceStyle& rStyle, bool pHot, bool pPressed);

// Paints one face part into (x1, y1)-(x2, y2): fill, focus, icon and border by rStyle.BorderStyle
// (0, 10 ... 80; another code draws the caption only), then the caption. Raises what fails.
void hDrawBorder(int32_t pHDC, FaceSurface& pSurface, FaceStyle& rStyle, bool pHot, bool pPressed, int32_t x1,
                 int32_t y1, int32_t x2, int32_t y2, std::vector<LinkArea>& rLinks);

// The focus box of a square face, in the dark edge colour, shifted with the press offset.
void hDrawFocusBox(FaceSurface& pSurface, const FaceStyle& pStyle, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The background of a face part by rStyle.BorderFill (0 plain, 1 none, 2 and 3 straight gradients,
// 4 at an angle, 5 metallic), corners included, then the back picture tiled over it.
void hDrawFill(int32_t pHDC, FaceSurface& pSurface, FaceStyle& rStyle, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The caption into the text rectangle: pText, or the style's Text when pText is "". Short plain
// captions are printed with their access key; long ones and markup go to the tagged-text renderer,
// which rebuilds rLinks.
void hDrawCaption(std::vector<LinkArea>& rLinks, int32_t pHDC, FaceSurface& pSurface, FaceStyle& rStyle, int32_t x1,
                  int32_t y1, int32_t x2, int32_t y2, const std::string& pText);

// The target of the link under the point (pixels, or twips with pTwips), the latest drawn first;
// "" when none. Entry 0 is never a link.
std::string hLinkAtPoint(const std::vector<LinkArea>& rLinks, int32_t pX, int32_t pY, bool pTwips);

// The text without its tags; a "<" without a later ">" drops the rest.
std::string hStripTags(const std::string& pText);

// The icon of rStyle inside the face part, kept as an off-screen copy in rStyle.IconCacheDC,
// scaled by PictureFactor and placed by PicturePos (0 left, 1 right, 2 top, 3 bottom, 4 centre);
// narrows the text rectangle so that the caption keeps clear of it.
void hDrawIcon(int32_t pHDC, FaceSurface& pSurface, FaceStyle& rStyle, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Forgets the calling thread's highlight tints (tests that change the system colours).
void forgetHighlight();

}  // namespace mdl_DrawButton
}  // namespace zrv::kavrin
