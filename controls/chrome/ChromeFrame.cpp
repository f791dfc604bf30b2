/*
 * Works out how much of a form the docked bars take and moves a control into what is left at the
 * top. dockedSums adds up the bars, and placeInFreeArea subtracts them from the form's scale
 * width, converting pixel amounts to twips unless the form itself counts in pixels.
 */
#include "controls/chrome/ChromeFrame.h"

#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {
constexpr int16_t kChromePixels = 3;
}

Variant ChromeControl::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                                const Variant& pData2, const ObjectRef& pDataObjet) {
  ControlContract::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
  return Variant();
}

void ChromeControl::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  controlMouseMove(Button, Shift, X, Y);
}

double ChromeControl::twipsPerPixelX() { return forms::screenObject()->TwipsPerPixelX(); }
double ChromeControl::twipsPerPixelY() { return forms::screenObject()->TwipsPerPixelY(); }

ChromeControl::DockedSums ChromeControl::dockedSums() {
  DockedSums sums;
  forms::Form* f = form();
  if (f == nullptr) return sums;
  for (const Ref<forms::Control>& c : f->controls()) {
    // Each control has its own step, so one that fails adds nothing and the rest still count.
    chromeStep([&] {
      switch (c->dockSide()) {
        case 1: sums.top += c->Height(); break;
        case 3: sums.left += c->Width(); break;
        case 4: sums.right += c->Width(); break;
        default: break;
      }
    });
  }
  return sums;
}

bool ChromeControl::placeInFreeArea(int32_t pFixedPixels, int32_t pExtraPixels) {
  bool moved = false;
  chromeStep([&] {
    forms::Form* f = form();
    if (f == nullptr) return;
    const DockedSums sums = dockedSums();
    if (!me()) return;  // not found among the form's controls: stays where it is
    Ref<forms::Extender> ext = ExtenderObject();
    const bool pixels = f->ScaleMode() == kChromePixels;
    // Done before the position test, so a changed height alone still returns false.
    if (pFixedPixels > 0) {
      const double h = pixels ? pFixedPixels : pFixedPixels * twipsPerPixelY();
      chromeStep([&] { ext->setHeight(static_cast<float>(h)); });
    }
    // Example in twips: a scale width of 9000, a left bar of 600, no right bar and 2 extra pixels
    // of 15 twips give 8430.
    const double width =
        f->ScaleWidth() - sums.left - sums.right + (pixels ? pExtraPixels : pExtraPixels * twipsPerPixelX());
    // Compared as float, the type the values are passed on in; comparing with the doubles could
    // report a difference that a move cannot remove.
    if (ext->Left() == static_cast<float>(sums.left) && ext->Top() == static_cast<float>(sums.top) &&
        ext->Width() == static_cast<float>(width))
      return;
    ext->Move(static_cast<float>(sums.left), Variant(static_cast<float>(sums.top)), Variant(static_cast<float>(width)),
              Variant::missing());
    moved = true;
  });
  return moved;
}

}  // namespace zrv::kavrin
