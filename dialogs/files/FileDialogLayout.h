// Where the file dialog's frames and controls go for a window size: worked out from the sizes of
// the docked bars and the few design values the layout keeps, with no window of its own, so the
// window's Resize handler applies it and tests read it as a table.
//
// From the left: the location bar, a gap of five pixels, the folder and chosen-file frames (equal
// widths), a gap, the preview frame (a quarter of the inner width) when the caller gave a preview
// handler, a gap, the command bar. The folder frame reaches from its design top to a gap above the
// chosen-file frame, which sits a gap above the status bar; the search row shares its room 60 : 40
// between the location box and the search box; the count line spans the list's width just under
// it. Every value is a whole number of twips (halves to the even one).
#pragma once

namespace zrv::gorvan {

struct FileDialogLayout {
  static constexpr float kMinWidth = 9285, kMinWidthPreview = 12500, kMinHeight = 5340;

  struct Rect {
    float left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
  };

  // --- What the pass reads ----------------------------------------------------------------------
  float scaleWidth = 0, scaleHeight = 0;   // the form's inner size
  float barLeftWidth = 1395;               // cat_Folder
  float barRightWidth = 1455;              // bar_Buttons
  float statusHeight = 120;                // bar_Status
  float twipsPerPixelX = 15, twipsPerPixelY = 15;
  bool preview = false;
  // Kept from the design.
  float folderTop = 120, fileHeight = 1815, previewTop = 120, pictureLeft = 120, pictureTop = 420;
  float buttonsWidth = 2160, filesTop = 900, fileFieldsLeft = 1260, searchLabelWidth = 0, countHeight = 225;

  // --- What it gives --------------------------------------------------------------------------
  Rect previewFrame, picture, fileFrame, folderFrame, files, countLine;
  float fileFieldWidth = 0;  // txt_Filename and lst_Filter
  float buttonsLeft = 0;     // frm_Buttons inside the folder frame
  float folderBoxWidth = 0, searchLeft = 0, searchWidth = 0, searchLabelLeft = 0;

  // The smallest outer size: the minimum width, else (when wide enough) the minimum height. True
  // when the window must grow first (the pass runs again for the new size). A window is sized in
  // whole pixels: with pTwipsPerPixel it counts as wide enough once it holds the minimum's whole
  // pixels (12500 twips is 833 pixels and 5 twips), so setting the minimum cannot loop.
  static bool tooSmall(float pWidth, float pHeight, bool pPreview, float& rWidth, float& rHeight,
                       float pTwipsPerPixel = 1);
  // Works the whole layout out from the inputs.
  void compute();
};

}  // namespace zrv::gorvan
