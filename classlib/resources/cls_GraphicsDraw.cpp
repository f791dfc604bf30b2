/*
 * Forwards drawing calls to the gradient, tagged-text and markup-text modules and registers both
 * classes under their member names. A call takes what it needs from the surface, hands it to a
 * module function and stores no result in the front; the size getters ask the modules for their
 * last values, so they belong right after the drawing call they are meant for. Two error regimes
 * live side by side. GRADIENT and TEXTBLOCK let errors through, while MULTITEXT, BACKGROUNDMODE
 * and the options constructor run in steps that drop an Error and let the next step go on.
 */
#include "classlib/resources/cls_GraphicsDraw.h"

#include <vector>

#include "classlib/Library.h"
#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/mdl_Draw.h"
#include "classlib/resources/mdl_DrawGradient.h"
#include "classlib/resources/mdl_DrawMultiText.h"
#include "platform/ClassInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/Gdi.h"

namespace zrv::stavik {

ZRV_CLASS(cls_GraphicsDrawMTC, kLibrary, ClassKind::Creatable, "") {
  c.field("ANGLE", &cls_GraphicsDrawMTC::ANGLE);
  c.field("OUTER", &cls_GraphicsDrawMTC::OUTER);
  c.field("ALIGN", &cls_GraphicsDrawMTC::ALIGN);
  c.field("WORDWRAP", &cls_GraphicsDrawMTC::WORDWRAP);
  c.field("OUTLINE", &cls_GraphicsDrawMTC::OUTLINE);
  c.field("OUTLINEWIDTH", &cls_GraphicsDrawMTC::OUTLINEWIDTH);
  c.field("OUTLINECOLOR", &cls_GraphicsDrawMTC::OUTLINECOLOR);
  c.field("ALIASMODE", &cls_GraphicsDrawMTC::ALIASMODE);
  c.field("FONTNAME", &cls_GraphicsDrawMTC::FONTNAME);
  c.field("FONTSIZE", &cls_GraphicsDrawMTC::FONTSIZE);
  c.field("FONTBOLD", &cls_GraphicsDrawMTC::FONTBOLD);
  c.field("FONTITALIC", &cls_GraphicsDrawMTC::FONTITALIC);
  c.field("FONTSTRIKETHRU", &cls_GraphicsDrawMTC::FONTSTRIKETHRU);
  c.field("FONTUNDERLINE", &cls_GraphicsDrawMTC::FONTUNDERLINE);
  c.field("TEXTCOLOR", &cls_GraphicsDrawMTC::TEXTCOLOR);
  // AUTOWIDTH and AUTOHEIGHT are results: MULTITEXT overwrites whatever a caller has put there.
  c.field("AUTOWIDTH", &cls_GraphicsDrawMTC::AUTOWIDTH);
  c.field("AUTOHEIGHT", &cls_GraphicsDrawMTC::AUTOHEIGHT);
}

ZRV_CLASS(cls_GraphicsDraw, kLibrary, ClassKind::Creatable, "") {
  // The defaults repeat those of the declaration (256 stripes, distance 3), so a change has to be
  // made in both places.
  c.method("GRADIENT", &cls_GraphicsDraw::GRADIENT,
           {"pDevice", "pX", "pY", "pW", "pH", "pR", "pColor1", "pColor2", opt("pStripes", int32_t{256}),
            opt("pStripeMinDist", int32_t{3})});
  c.method("TEXTBLOCK", &cls_GraphicsDraw::TEXTBLOCK,
           {"pDevice", "pX1", "pY1", "pX2", "pY2", "pText", opt("pTextAlign", int32_t{ID_TA_XLeftYTop}),
            opt("pWordWrap", true), opt("pTextBorder", false), opt("pTextBorderColor", int32_t{0})});
  c.get("TEXTBLOCKWIDTH", &cls_GraphicsDraw::TEXTBLOCKWIDTH);
  c.get("TEXTBLOCKHEIGHT", &cls_GraphicsDraw::TEXTBLOCKHEIGHT);
  c.method("MULTITEXT", &cls_GraphicsDraw::MULTITEXT,
           {"pDevice", "pX1", "pY1", "pX2", "pY2", "pText", opt("pOptions")});
  c.method("MULTITEXTLASTWIDTH", &cls_GraphicsDraw::MULTITEXTLASTWIDTH);
  c.method("MULTITEXTLASTHEIGHT", &cls_GraphicsDraw::MULTITEXTLASTHEIGHT);
  c.method("BACKGROUNDMODE", &cls_GraphicsDraw::BACKGROUNDMODE, {"pDevice", "pTransparent"});
}

namespace {

// Runs one step and drops an Error it raises, so the steps after it still run. Other exception
// types pass through, and what f assigned before the error stays assigned.
template <class F>
void drawFrontStep(F&& f) {
  try {
    f();
  } catch (const Error&) {
  }
}

}  // namespace

cls_GraphicsDrawMTC::cls_GraphicsDrawMTC() {
  // TEXTCOLOR keeps its initial 0, which is black, when the system colour cannot be read.
  drawFrontStep([&] { TEXTCOLOR = mdl_Global::hGraphics()->COLOR()->SYSTEM(ID_SysColor_WindowText); });
}

void cls_GraphicsDraw::GRADIENT(const Variant& pDevice, int32_t pX, int32_t pY, int32_t pW, int32_t pH, double pR,
                                int32_t pColor1, int32_t pColor2, int32_t pStripes, const Variant& pStripeMinDist) {
  const int32_t hdc = dispatch::get(pDevice.toObject(), "hdc").toLong();
  mdl_DrawGradient::hGradientAngle(hdc, pDevice, pX, pY, pW, pH, pR, pColor1, pColor2, pStripes, pStripeMinDist);
}

void cls_GraphicsDraw::TEXTBLOCK(const Variant& pDevice, int32_t pX1, int32_t pY1, int32_t pX2, int32_t pY2,
                                 const std::string& pText, int32_t pTextAlign, bool pWordWrap, bool pTextBorder,
                                 int32_t pTextBorderColor) {
  // The list is local and dropped on return, so nothing the renderer puts into it reaches the
  // caller.
  std::vector<mdl_Draw::LinkArea> work(1);
  mdl_Draw::hDrawTaggedText(pDevice, pX1, pY1, pX2, pY2, pText, work, pTextAlign, false, 0, pWordWrap, pTextBorder,
                            pTextBorderColor, true);
}

Variant cls_GraphicsDraw::TEXTBLOCKWIDTH() { return Variant(mdl_Draw::vLastWidth()); }
Variant cls_GraphicsDraw::TEXTBLOCKHEIGHT() { return Variant(mdl_Draw::vLastHeight()); }

void cls_GraphicsDraw::MULTITEXT(const Variant& pDevice, double pX1, double pY1, double pX2, double pY2,
                                 const std::string& pText, const Ref<cls_GraphicsDrawMTC>& pOptions) {
  std::vector<mdl_DrawMultiText::tMultiTextLink> links(1);
  mdl_DrawMultiText::tMultiTextOptions o;
  if (pOptions) {
    ObjectRef device;
    drawFrontStep([&] { device = pDevice.toObject(); });
    // One step per member: a surface that refuses FONTNAME with an Error still receives the size
    // and the colour. The values remain on the surface after the call, since the former ones are
    // not saved.
    const auto copy = [&](const char* member, const Variant& v) {
      drawFrontStep([&] { dispatch::let(device, member, v); });
    };
    copy("FONTBOLD", Variant(pOptions->FONTBOLD));
    copy("FONTITALIC", Variant(pOptions->FONTITALIC));
    copy("FONTNAME", Variant(pOptions->FONTNAME));
    copy("FONTSIZE", Variant(pOptions->FONTSIZE));
    copy("FONTSTRIKETHRU", Variant(pOptions->FONTSTRIKETHRU));
    copy("FONTUNDERLINE", Variant(pOptions->FONTUNDERLINE));
    copy("ForeColor", Variant(pOptions->TEXTCOLOR));
    // These settings go to the renderer in o and not onto the surface. Without pOptions it gets
    // the values tMultiTextOptions starts with, not those of cls_GraphicsDrawMTC.
    o.aliasMode = pOptions->ALIASMODE;
    o.alignment = pOptions->ALIGN;
    o.angle = pOptions->ANGLE;
    o.outer = pOptions->OUTER;
    o.outline = pOptions->OUTLINE;
    o.outlineColor = pOptions->OUTLINECOLOR;
    o.outlineWidth = pOptions->OUTLINEWIDTH;
    o.wordWrap = pOptions->WORDWRAP;
    // Cleared before drawing: an exception that is no Error leaves the method below, and the
    // options then show 0 and not the size of an earlier call.
    pOptions->AUTOHEIGHT = 0;
    pOptions->AUTOWIDTH = 0;
  }
  // A step of its own, so the sizes are still read back after an Error in the renderer.
  drawFrontStep([&] { mdl_DrawMultiText::hDrawMultiText(pDevice, pX1, pY1, pX2, pY2, pText, links, o); });
  if (pOptions) {
    pOptions->AUTOHEIGHT = mdl_DrawMultiText::vLastHeight();
    pOptions->AUTOWIDTH = mdl_DrawMultiText::vLastWidth();
  }
}

double cls_GraphicsDraw::MULTITEXTLASTWIDTH() { return mdl_DrawMultiText::vLastWidth(); }
double cls_GraphicsDraw::MULTITEXTLASTHEIGHT() { return mdl_DrawMultiText::vLastHeight(); }

void cls_GraphicsDraw::BACKGROUNDMODE(const Variant& pDevice, bool pTransparent) {
  int32_t dc = 0;
  drawFrontStep([&] {
    // An object is asked for its hdc, anything else is converted to a number and taken as the
    // device context itself. If that fails, dc stays 0 and the next step still runs with it.
    dc = pDevice.isObject() ? dispatch::get(pDevice.objectRef(), "hdc").toLong() : pDevice.toLong();
  });
  drawFrontStep([&] { gdi::SetBkMode(dc, pTransparent ? gdi::TRANSPARENT : gdi::OPAQUE); });
}

}  // namespace zrv::stavik
