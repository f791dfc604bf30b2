#include "classlib/components/ComListWindow.h"

#include "classlib/Library.h"
#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMInfo.h"

namespace zrv::stavik {

namespace {

// The pointer shapes of the splitter zones.
constexpr int16_t kPointerDefault = 0;
constexpr int16_t kPointerSizeNS = 7;
constexpr int16_t kPointerSizeWE = 9;

}  // namespace

ComListWindow::ComListWindow(std::string_view pDesign, int32_t pStartSplitX)
    : Form(pDesign), startSplitX_(pStartSplitX) {}

std::string ComListWindow::sharedDesign(const std::string& pColumn1, const std::string& pColumn2,
                                        const std::string& pColumn3) {
  (void)pColumn1;
  (void)pColumn2;
  (void)pColumn3;
  return std::string();
}

void ComListWindow::sortByColumn(forms::ListView& pList, int32_t pColumn) {
  (void)pList;
  (void)pColumn;
}

void ComListWindow::hUpdateDetails() {}
void ComListWindow::hShowProperties() {}
void ComListWindow::hUpdateSelection() {}

void ComListWindow::resetList(forms::ListView& pList, forms::ImageList& pSmall, forms::ImageList& pLarge) {
  (void)pList;
  (void)pSmall;
  (void)pLarge;
}

int32_t ComListWindow::addPicture(forms::ImageList& pSmall, forms::ImageList& pLarge, const Ref<cls_COMInfo>& pInfo) {
  (void)pSmall;
  (void)pLarge;
  (void)pInfo;
  return 1;
}

void ComListWindow::clearSelected() {}

ObjectRef ComListWindow::operations() const { return parent_ ? parent_->OBJECTS() : ObjectRef(); }

void ComListWindow::layout() {}

void ComListWindow::place(forms::Control& pControl, float pLeft, float pTop, float pWidth, float pHeight) {
  (void)pControl;
  (void)pLeft;
  (void)pTop;
  (void)pWidth;
  (void)pHeight;
}

void ComListWindow::fitColumns(forms::ListView& pList, std::initializer_list<int32_t> pPercents) {
  (void)pList;
  (void)pPercents;
}

float ComListWindow::twipsX(float pPixels) const { return pPixels * 15.0F; }
float ComListWindow::twipsY(float pPixels) const { return pPixels * 15.0F; }

void ComListWindow::Form_Load() {
  vSplitX_ = static_cast<int32_t>(twipsX(static_cast<float>(startSplitX_)));
}
void ComListWindow::Form_Resize() {}
void ComListWindow::Form_Unload(int16_t& Cancel) { (void)Cancel; }
void ComListWindow::connectControl(forms::Control& pControl) { (void)pControl; }

void ComListWindow::splitterMove(float pX, float pY) {
  const auto x = static_cast<int32_t>(pX);
  const auto y = static_cast<int32_t>(pY);
  const auto tolX = static_cast<int32_t>(twipsX(5));
  const auto tolY = static_cast<int32_t>(twipsY(5));
  if ((vSplitX_ - tolX <= x && x <= vSplitX_ + tolX) || vDragMode_ == 1) {
    setMousePointer(kPointerSizeWE);
    if (vDragMode_ == 1) {
      vSplitX_ = x + vDragSplitX_ - vDragStartX_;
      layout();
    }
  } else if ((x >= vSplitX_ && vSplitY_ - tolY <= y && y <= vSplitY_ + tolY) || vDragMode_ == 2) {
    setMousePointer(kPointerSizeNS);
    if (vDragMode_ == 2) {
      vSplitY_ = y + vDragSplitY_ - vDragStartY_;
      layout();
    }
  } else {
    setMousePointer(kPointerDefault);
  }
}

void ComListWindow::splitterDown(float pX, float pY) {
  if (MousePointer() == kPointerSizeWE) {
    vDragSplitX_ = vSplitX_;
    vDragStartX_ = static_cast<int32_t>(pX);
    vDragMode_ = 1;
    layout();
  }
  if (MousePointer() == kPointerSizeNS) {
    vDragSplitY_ = vSplitY_;
    vDragStartY_ = static_cast<int32_t>(pY);
    vDragMode_ = 2;
    layout();
  }
}

void ComListWindow::splitterUp() {
  vDragMode_ = 0;
  layout();
}

void ComListWindow::addToVisible(int32_t pDelta) { (void)pDelta; }

}  // namespace zrv::stavik
