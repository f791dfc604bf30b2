// Text members of cls_GERes.
//
// TEXT renders its text with a platform font on the thread's text surface (pic_Text of the hidden
// resource form), over a grey that it later skips as the key colour, with an optional border (the
// text printed around its place in the border colour) and shadow; the rendered box goes through a
// temporary BMP file into an image of this object's own (vTextImage), which is then placed zoomed,
// turned and aligned: by CLIP when unturned, by TEXTURE through its four turned corners otherwise.
// The FONT members draw with bitmap fonts and the engine's dot font; TXOUT, TEXTOUT and TEXTOUTADV
// let the engine print with a platform font into the image's own device context.
#include <algorithm>
#include <cmath>

#include "classlib/system/cls_FileTool.h"
#include "engineclasses/cls_GEColors.h"
#include "engineclasses/cls_GERes.h"
#include "engineclasses/frm_Resource.h"
#include "engineclasses/mdl_Vessik.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/Text.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/DrawSurface.h"

namespace zrv::lomast {

using namespace mdl_Vessik;

namespace {

constexpr int32_t kPlainGrey = 0xC0C0C0;   // background without border and shadow
constexpr int32_t kFramedGrey = 0x808080;  // background with either

int32_t checkedInt(int64_t v) {
  if (v > INT32_MAX || v < INT32_MIN) raise(err::Overflow);
  return static_cast<int32_t>(v);
}

// Sets one font property of the text surface, skipping what the surface refuses.
void setFontProperty(const ObjectRef& surface, const char* name, const Variant& value) {
  try {
    dispatch::let(surface, name, value);
  } catch (const Error&) {
  }
}

template <class Read>
void setFontProperties(Read&& read) {
  ObjectRef surface = frm_Resource::current()->pic_Text().self();
  static constexpr const char* kNames[] = {"FontName", "FontSize", "FontBold", "FontItalic", "FontUnderline",
                                           "FontStrikethru"};
  for (const char* name : kNames) {
    Variant value;
    try {
      value = read(name);
    } catch (const Error&) {
      continue;
    }
    setFontProperty(surface, name, value);
  }
}

}  // namespace

void cls_GERes::TEXT(const std::string& pText, int32_t pColor, int32_t pX, int32_t pY, int32_t pAlign, double pZoom,
                     double pAngle, bool pBorder, int32_t pBorderSize, int32_t pBorderColor, bool pShadow,
                     int32_t pShadowOffset, int32_t pShadowColor, int32_t pDrawMode, int32_t pTransparency) {
  auto form = frm_Resource::current();
  forms::PictureBox& box = form->pic_Text();
  forms::DrawSurface& surface = box.drawSurface();

  if (!pText.empty()) {
    ObjectRef boxRef = box.self();
    // Phase 1: render the text on the surface and keep it as an image.
    vTextColor = pColor;
    dispatch::let(boxRef, "ForeColor", Variant(pColor));
    const int32_t back = !pBorder && !pShadow ? kPlainGrey : kFramedGrey;
    dispatch::let(boxRef, "BackColor", Variant(back));
    const int32_t w0 = roundEven(surface.textWidth(pText));
    const int32_t h0 = roundEven(surface.textHeight(pText));
    int64_t w = w0, h = h0;
    if (pShadow) {
      w += pShadowOffset;
      h += pShadowOffset;
    }
    if (pBorder) {
      w += int64_t{2} * pBorderSize;
      h += int64_t{2} * pBorderSize;
    }
    int32_t width = checkedInt(w);
    int32_t height = checkedInt(h);
    if (pAngle != 0) {
      // Turned text goes through a texture, whose width must be a power of two.
      int32_t side = 1024;
      for (int32_t s : {16, 32, 64, 128, 256, 512})
        if (s >= width) {
          side = s;
          break;
        }
      width = side;
    }
    height = checkedInt(int64_t{height} + 8 - height % 8);
    dispatch::let(boxRef, "Width", Variant(width));
    dispatch::let(boxRef, "Height", Variant(height));
    const int32_t g = pBorder ? roundEven(pBorderSize / 2.0) : 0;
    const int32_t x0 = roundEven((width - w0) / 2.0);
    const int32_t y0 = roundEven((height - h0) / 2.0);
    surface.line(0, 0, width, height, back, "BF");
    const auto printAt = [&](int32_t px, int32_t py) {
      surface.setCurrentX(px);
      surface.setCurrentY(py);
      surface.print(pText, forms::DrawSurface::PrintEnd::Stay);
    };
    if (pShadow) {
      dispatch::let(boxRef, "ForeColor", Variant(pShadowColor));
      for (int32_t px = x0 - g; px <= x0 + g; ++px)
        for (int32_t py = y0 - g; py <= y0 + g; ++py) printAt(px + pShadowOffset, py + pShadowOffset);
    }
    if (pBorder) {
      dispatch::let(boxRef, "ForeColor", Variant(pBorderColor));
      for (int32_t px = x0 - g; px <= x0 + g; ++px)
        for (int32_t py = y0 - g; py <= y0 + g; ++py) printAt(px, py);
    }
    dispatch::let(boxRef, "ForeColor", Variant(pColor));
    printAt(x0, y0);

    auto files = stavik::mdl_Global::hFile();
    const std::string file = files->TEMPORARY("zrv-temp");
    auto picture = make<draw::StdPicture>(surface.image());
    dispatch::set(boxRef, "Picture", picture);
    draw::SavePicture(picture, file);
    if (!vTextImage) vTextImage = make<cls_GERes>();
    vTextImage->IMPORT(file);
    files->DELETE(file, true);

    vTextLast = pText;
    vTextX = pX;
    vTextY = pY;
    vTextAlign = pAlign;
    vTextWidth = width;
    vTextHeight = height;
  } else {
    pX = vTextX;
    pY = vTextY;
    pAlign = vTextAlign;
    if (vTextLast.empty()) return;
  }

  // Phase 2: place the kept text image. The corners turn as cls_GEMatrix's FILL_ROTATE_Z and VMUL
  // turn a cls_GEVector, with the same arithmetic, without making the five objects per call.
  const double zW = roundEven(vTextWidth * pZoom / 100);
  const double zH = roundEven(vTextHeight * pZoom / 100);
  const double a = pAngle * 3.14159 / 180;
  const double A1 = std::cos(a), A2 = -std::sin(a), B1 = std::sin(a), B2 = std::cos(a);
  struct Corner {
    double x, y;
  } corners[4] = {{-zW / 2, -zH / 2}, {zW / 2, -zH / 2}, {-zW / 2, zH / 2}, {zW / 2, zH / 2}};
  double mx = 0, my = 0;
  for (auto& c : corners) {
    const Corner turned{A1 * c.x + A2 * c.y, B1 * c.x + B2 * c.y};
    // The vector class's floating checks: an angle that is no number, or infinite, gives no corner.
    if (std::isnan(turned.x) || std::isnan(turned.y)) raise(err::InvalidCall);
    if (std::isinf(turned.x) || std::isinf(turned.y)) raise(err::Overflow);
    c = turned;
    mx = std::max(mx, c.x);
    my = std::max(my, c.y);
  }
  for (auto& c : corners) {
    if (pAlign >= 0 && pAlign <= 11) {
      switch (pAlign % 4) {
        case 0: c.x = pX + c.x + mx; break;  // starts at pX
        case 2: c.x = pX + c.x - mx; break;  // ends at pX
        default: c.x = pX + c.x; break;      // centred on pX
      }
      if (pAlign <= 3)
        c.y = pY + c.y;
      else if (pAlign <= 7)
        c.y = pY + c.y + my;
      else
        c.y = pY + c.y - my;
    }
  }
  const int32_t opacity = roundEven(pTransparency * 255 / 100.0);
  const int32_t mode = pDrawMode + 1;  // bit 1: the grey background is skipped
  const int32_t key = static_cast<int32_t>(surface.backColor());
  int32_t p[8];
  for (int i = 0; i < 4; ++i) {
    p[i * 2] = roundEven(corners[i].x);
    p[i * 2 + 1] = roundEven(corners[i].y);
  }
  if (pAngle != 0)
    TEXTURE(vTextImage, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], true, true, mode, key, opacity);
  else
    CLIP(p[0], p[1], p[6], p[7], vTextImage, 0, 0, vTextWidth, vTextHeight, mode, key, opacity);
}

void cls_GERes::TEXTCLEAR() { vTextLast.clear(); }

void cls_GERes::TEXTREPEAT() { TEXT("", vTextColor, 0, 0, 1, 100, 0, false, 2, 0, false, 2, 0, 0, 0); }

void cls_GERes::TEXTFORMAT(const ObjectRef& pFont) {
  static constexpr std::pair<const char*, const char*> kFrom[] = {
      {"FontName", "Name"},     {"FontSize", "Size"},           {"FontBold", "Bold"},
      {"FontItalic", "Italic"}, {"FontUnderline", "Underline"}, {"FontStrikethru", "Strikethrough"}};
  setFontProperties([&](const char* name) {
    for (const auto& [surfaceName, fontName] : kFrom)
      if (std::string_view(surfaceName) == name) return dispatch::get(pFont, fontName);
    return Variant();
  });
}

void cls_GERes::TEXTFORMATCOPY(const ObjectRef& pOther) {
  setFontProperties([&](const char* name) { return dispatch::get(pOther, name); });
}

void cls_GERes::TEXTFORMATDIRECT(const std::string& pFontName, double pFontSize, const std::string& pFormat) {
  const std::string format = upper(pFormat);
  const auto has = [&](char c) { return Variant(format.find(c) != std::string::npos); };
  setFontProperties([&](const char* name) {
    const std::string_view n(name);
    if (n == "FontName") return Variant(pFontName);
    if (n == "FontSize") return Variant(pFontSize);
    if (n == "FontBold") return has('B');
    if (n == "FontItalic") return has('I');
    if (n == "FontUnderline") return has('U');
    return has('S');
  });
}

void cls_GERes::FONTPRINT(const Ref<cls_GERes>& pFont, int32_t pX, int32_t pY, const std::string& pText, int32_t pZoom,
                          int32_t pTransparency) {
  GE_Resource_FontPrint(ID, handleOf(pFont), pX, pY, pText.c_str(), pZoom, transOr(pTransparency));
}

int32_t cls_GERes::FONTGETCHAR(const Ref<cls_GERes>& pFont, int32_t pX, int32_t pY, const std::string& pText,
                               int32_t pHitX, int32_t pHitY, int32_t pZoom) {
  return GE_Resource_FontGetChar(ID, handleOf(pFont), pX, pY, pText.c_str(), pZoom, pHitX, pHitY);
}

int32_t cls_GERes::FONTGETPOSX(const Ref<cls_GERes>& pFont, int32_t pX, int32_t pY, const std::string& pText,
                               int32_t pCharToEmit, int32_t pZoom) {
  return GE_Resource_FontGetPosX(ID, handleOf(pFont), pX, pY, pText.c_str(), pZoom, pCharToEmit);
}

int32_t cls_GERes::FONTGETPOSY(const Ref<cls_GERes>& pFont, int32_t pX, int32_t pY, const std::string& pText,
                               int32_t pCharToEmit, int32_t pZoom) {
  return GE_Resource_FontGetPosY(ID, handleOf(pFont), pX, pY, pText.c_str(), pZoom, pCharToEmit);
}

void cls_GERes::FONTSET(int32_t pSpacingX, int32_t pSpacingY, int32_t pProportional) {
  GE_Resource_FontSet(ID, pSpacingX, pSpacingY, pProportional);
}

void cls_GERes::FONTSETSIMPLE(int32_t pSpacing, int32_t pProportional) {
  GE_Resource_FontSetSimple(ID, pSpacing, pProportional);
}

void cls_GERes::FONTPRINTSIMPLE(int32_t pX, int32_t pY, const std::string& pText, int32_t pColor, int32_t pSize) {
  // No default rule here: -1 is converted like any colour.
  GE_Resource_FontPrintSimple(ID, pX, pY, pText.c_str(), convertColor(pColor), pSize);
}

Variant cls_GERes::FONTWIDTH(const Ref<cls_GERes>& pFont, const std::string& pText, int32_t pZoom) {
  return Variant(GE_Resource_FontWidth(ID, handleOf(pFont), pText.c_str(), pZoom));
}

Variant cls_GERes::FONTHEIGHT(const Ref<cls_GERes>& pFont, const std::string& pText, int32_t pZoom) {
  return Variant(GE_Resource_FontHeight(ID, handleOf(pFont), pText.c_str(), pZoom));
}

void cls_GERes::TXOUT(int32_t pX, int32_t pY, const std::string& pText) { GE_Resource_TxOut(ID, pX, pY, pText.c_str()); }

void cls_GERes::TEXTOUT(int32_t pX, int32_t pY, const std::string& pText, int32_t pColor, const std::string& pFont,
                        double pFontSize, int32_t pAlign, bool pItalic, bool pBold, int32_t pOutline,
                        int32_t pOutlineColor, int32_t pAngle) {
  // Colours go as they are: the engine hands them to the platform's text output.
  GE_Resource_TextOut(ID, pX, pY, pText.c_str(), pColor, pFont.c_str(), pFontSize, pAlign, pItalic ? -1 : 0,
                      pBold ? -1 : 0, pOutline, pOutlineColor, pAngle, 3);
}

void cls_GERes::TEXTOUTADV(int32_t pX, int32_t pY, const std::string& pText, int32_t pColor, const std::string& pFont,
                           double pFontSize, int32_t pAlign, bool pItalic, bool pBold, int32_t pOutline,
                           int32_t pOutlineColor, int32_t pAngle, int32_t pAntiAlias) {
  int32_t quality = 3;
  switch (pAntiAlias) {
    case 0: quality = 0; break;
    case 1: quality = 3; break;
    case 2: quality = 4; break;
    case 3: quality = 5; break;
    default: break;
  }
  GE_Resource_TextOut(ID, pX, pY, pText.c_str(), pColor, pFont.c_str(), pFontSize, pAlign, pItalic ? -1 : 0,
                      pBold ? -1 : 0, pOutline, pOutlineColor, pAngle, quality);
}

}  // namespace zrv::lomast
