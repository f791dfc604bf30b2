/*
 * Computes the file dialog's geometry in plain numbers. tooSmall tells whether the window must
 * grow first; compute then turns the input fields into rectangles, each step building on earlier
 * results, so its order matters.
 */
#include "dialogs/files/FileDialogLayout.h"

#include <cmath>

namespace zrv::gorvan {

namespace {
float fdlWhole(double value) { return static_cast<float>(std::nearbyint(value)); }
}  // namespace

bool FileDialogLayout::tooSmall(float pWidth, float pHeight, bool pPreview, float& rWidth, float& rHeight,
                                float pTwipsPerPixel) {
  rWidth = pWidth;
  rHeight = pHeight;
  const float minWidth = pPreview ? kMinWidthPreview : kMinWidth;
  const float unit = pTwipsPerPixel > 0 ? pTwipsPerPixel : 1;
  // Rounds down to whole pixels: at 12 twips per pixel, 9285 becomes 773 pixels, or 9276 twips.
  auto whole = [unit](float twips) { return std::floor(twips / unit) * unit; };
  // Width goes first; a window also too low keeps its height until the next pass.
  if (pWidth < whole(minWidth)) {
    rWidth = minWidth;
    return true;
  }
  if (pHeight < whole(kMinHeight)) {
    rHeight = kMinHeight;
    return true;
  }
  return false;
}

void FileDialogLayout::compute() {
  const float q = fdlWhole(scaleWidth * 0.25);
  const float l = fdlWhole(barLeftWidth);
  const float mx = fdlWhole(twipsPerPixelX * 5);
  const float my = fdlWhole(twipsPerPixelY * 5);
  float w = fdlWhole(scaleWidth - barLeftWidth - barRightWidth);
  const float h = fdlWhole(scaleHeight - statusHeight);

  if (preview) {
    previewFrame = {l + w - q - mx, previewTop, q, h - previewTop - my};
    picture = {pictureLeft, pictureTop, previewFrame.width - 2 * pictureLeft,
               previewFrame.height - pictureTop - pictureLeft};
    // The frames below share what remains, so this must precede them. With scaleWidth 12000 and
    // default bars, w falls from 9150 to 6075.
    w -= q + mx;
  }
  fileFrame = {l + mx, h - fileHeight - my, w - 2 * mx, fileHeight};
  fileFieldWidth = fileFrame.width - fileFieldsLeft - 2 * mx;
  folderFrame = {l + mx, folderTop, w - 2 * mx, fileFrame.top - folderTop - my};
  buttonsLeft = folderFrame.width - buttonsWidth - 2 * mx;

  // Room for both boxes; without preview at that width, 6690 - 1470 - 0 + 150 = 5370, split into
  // 3222 and 2148.
  const float s = fdlWhole(buttonsLeft - folderFrame.left - searchLabelWidth + 2 * mx);
  folderBoxWidth = fdlWhole(s * 0.6);
  searchWidth = fdlWhole(s * 0.4);
  searchLeft = buttonsLeft - searchWidth - mx;
  searchLabelLeft = searchLeft - searchLabelWidth - mx;

  files = {2 * mx, filesTop, folderFrame.width - 4 * mx, folderFrame.height - filesTop - 2 * my - countHeight - my};
  // files is relative to the folder frame, the count line to the form, hence the added offsets.
  countLine = {folderFrame.left + files.left, fdlWhole(folderFrame.top + files.top + files.height + my / 2),
               files.width, countHeight};
}

}  // namespace zrv::gorvan
