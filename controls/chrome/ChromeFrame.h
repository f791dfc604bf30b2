// What the window chrome controls (status bar, menu footer, title strip, header) add to the
// library's control contract: the queue's callback answers Empty; the screen's pixel size in
// twips; the sizes of the bars docked to the form's edges; and the "place me in the free area"
// step of the strips that sit under a form's top bars.
//
// Every step here ignores its own errors: a control that cannot see its form or its own entry
// draws where it is.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "controls/foundation/ControlContract.h"

namespace zrv::kavrin {

// Runs one step; its failure is ignored (the chrome controls draw what they can).
template <class F>
void chromeStep(F&& step) {
  try {
    std::forward<F>(step)();
  } catch (const std::exception&) {
  }
}

class ChromeControl : public ControlContract {
 public:
  // "D" and "DRAWALL" redraw; the result is Empty whatever the topic.
  Variant CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1, const Variant& pData2,
                   const ObjectRef& pDataObjet) override;

  // The chrome controls track no hover: a mouse move reaches controlMouseMove only.
  void UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) override;

  // The screen's pixel in twips (15 on a standard screen).
  static double twipsPerPixelX();
  static double twipsPerPixelY();

  // The sizes of the form's controls docked to the top (heights), left and right (widths), in the
  // form's scale; controls docked to the bottom or not at all add nothing.
  struct DockedSums {
    double top = 0;
    double left = 0;
    double right = 0;
  };
  DockedSums dockedSums();

 protected:
  explicit ChromeControl(std::string type) : ControlContract(std::move(type)) {}

  // Places the control at the top of the area the docked bars leave free, as wide as that area
  // plus pExtraPixels pixels; with pFixedPixels > 0 its height becomes that many pixels (in the
  // form's scale). A control already in place is not moved. True when it moved.
  bool placeInFreeArea(int32_t pFixedPixels, int32_t pExtraPixels);
};

}  // namespace zrv::kavrin
