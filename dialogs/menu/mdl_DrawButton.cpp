/*
 * Runs the shared drawing core with this library's services. One binding record is built on first
 * use, and both drawing procedures put it in force through a scope object before they call the
 * core. The record holds functions rather than objects, so the form and the tints are those of the
 * thread that draws.
 */
#include "dialogs/menu/mdl_DrawButton.h"

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsColor.h"
#include "classlib/resources/mdl_Draw.h"
#include "classlib/system/cls_API.h"
#include "classlib/system/cls_APISystem.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "dialogs/menu/frm_ResourceControls.h"

namespace zrv::gorvan::mdl_DrawButton {

namespace {

namespace core = kavrin::mdl_DrawButton;

thread_local core::HighlightTints tTints;

int32_t systemColor(int32_t pIndex) { return mdl_CoreDevWrapper::hGraphics()->COLOR()->SYSTEM(pIndex); }

int32_t memoryMB() { return mdl_CoreDevWrapper::hAPI()->SYSTEM()->MEMORY(true, true); }

}  // namespace

const core::DrawBinding& binding() {
  static const core::DrawBinding b = [] {
    core::DrawBinding d;
    d.Gradients = stavik::mdl_DrawGradient::GradientBinding::Dialogs;
    d.API = &mdl_CoreDevWrapper::hAPI;
    d.Resource = &mdl_CoreDevWrapper::hResource;
    d.SystemColor = &systemColor;
    d.MemoryMB = &memoryMB;
    d.ConvertList = []() -> forms::ImageList& { return frm_ResourceControls::current()->img_Convert(); };
    d.BufferBox = []() -> forms::PictureBox& { return frm_ResourceControls::current()->pic_Icon2Pic(); };
    // Returns the variable on each call because tTints differs per thread; an address stored here
    // would stay that of the thread which built the record.
    d.Tints = []() -> core::HighlightTints& { return tTints; };
    d.TaggedText = &stavik::mdl_Draw::hDrawTaggedText;
    d.CheckedArithmetic = true;
    return d;
  }();
  return b;
}

void hComputeColors(kavrin::FaceSurface& pSurface, FaceStyle& rStyle, bool pHover, bool pPressed) {
  // Must be a named local: a temporary would end with this statement, before the core runs.
  core::DrawBindingScope scope(binding());
  core::hComputeFaceColors(pSurface, rStyle, pHover, pPressed);
}

void hDrawItem(int32_t pHDC, kavrin::FaceSurface& pSurface, FaceStyle& rStyle, bool pHover, bool pPressed, int32_t x1,
               int32_t y1, int32_t x2, int32_t y2, std::vector<LinkArea>& rLinks) {
  core::DrawBindingScope scope(binding());
  core::hDrawBorder(pHDC, pSurface, rStyle, pHover, pPressed, x1, y1, x2, y2, rLinks);
}

void forgetHighlight() { tTints = core::HighlightTints{}; }

}  // namespace zrv::gorvan::mdl_DrawButton
