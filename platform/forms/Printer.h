// The printer: a drawing surface whose pages go to a PDF file.
//
// Each page is drawn by the raster layer at 300 dots per inch (4.8 twips a pixel) on a page of its
// own, in the surface members and the printer's ScaleMode (twips by default). The first drawing
// call, hDC or NewPage starts a document; NewPage ends a page and starts the next; EndDoc ends the
// last page and writes the document, one PDF page per page at its paper size (cairo embeds each
// page as an image); KillDoc drops it unwritten. Coordinates start at the paper's corner: the
// whole sheet is printable.
//
// The file: $ZRV_PRINTER_FILE (a host path), else the value "File" (a Windows path) of the user
// key Software\Talvor\Core\Printer, else "Printout.pdf" in the user's documents folder. It is
// written beside its place and renamed over it, so an old file stays whole until the new one is.
//
// Paper: A4 (11906 x 16838 twips) portrait by default; Width and Height set another size,
// Orientation 2 turns it. A new size or orientation counts from the next page when the present one
// has been drawn on. ColorMode 1 prints in grey.
//
// One printer object per thread: Printer::current().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Declare.h"
#include "platform/forms/DrawSurface.h"
#include "platform/forms/ScaleSpace.h"

namespace zrv::forms {

class Printer : public Object, public DrawSurface, public SurfaceHost, public SurfaceMembers, public SurfaceAppearance, public ScaleMembers {
  ZRV_OBJECT(Printer)
 public:
  static constexpr int kDotsPerInch = 300;
  static constexpr double kTwipsPerPixel = 1440.0 / kDotsPerInch;
  static constexpr int32_t kA4Width = 11906;   // 210 mm
  static constexpr int32_t kA4Height = 16838;  // 297 mm

  Printer();
  ~Printer() override;

  // The thread's printer.
  static Ref<Printer> current();

  // From 1; the page being drawn.
  int16_t Page() const { return page_; }
  void NewPage();
  // Raises 482 (printer error) when the file cannot be written; the document is dropped then.
  void EndDoc();
  void KillDoc();
  // 1 monochrome (grey), 2 colour; others raise 380.
  int16_t ColorMode() const { return colorMode_; }
  void setColorMode(int16_t v);
  // 1 portrait, 2 landscape; others raise 380.
  int16_t Orientation() const { return orientation_; }
  void setOrientation(int16_t v);
  // The paper as oriented, in twips. Sizes from one inch to 100 inches; others raise 380.
  int32_t Width() const;
  void setWidth(int32_t v);
  int32_t Height() const;
  void setHeight(int32_t v);
  double TwipsPerPixelX() const { return kTwipsPerPixel; }
  double TwipsPerPixelY() const { return kTwipsPerPixel; }
  std::string DeviceName() const { return "ZRV PDF"; }

  // The host path EndDoc writes to (by the rule above).
  static std::string outputFile();
  // Pages ended so far in the open document (for tests and diagnostics).
  int pagesEnded() const { return static_cast<int>(pagesEnded_); }

  ScaleSpace& scaleSpace() override { return space_; }
  ScaleSpace& scaleSpaceOf() override { return space_; }
  DrawSurface& drawSurface() override { return *this; }
  gdi::HDC directDC() override;

 private:
  struct Document;
  void startPage();
  void endPage();
  void applyPaper();
  int32_t paperWidth() const { return orientation_ == 2 ? paperHeight_ : paperWidth_; }
  int32_t paperHeight() const { return orientation_ == 2 ? paperWidth_ : paperHeight_; }
  void releasePage();

  ScaleSpace space_{kTwipsPerPixel};
  int16_t page_ = 1;
  int16_t colorMode_ = 2;
  int16_t orientation_ = 1;
  int32_t paperWidth_ = kA4Width;    // portrait
  int32_t paperHeight_ = kA4Height;
  size_t pagesEnded_ = 0;
  bool pageDrawn_ = false;           // the present page exists (something started it)
  std::unique_ptr<Document> doc_;
  gdi::HDC pageDC_ = 0;
  gdi::HBITMAP pageBitmap_ = 0;
  gdi::HGDIOBJ pageOldBitmap_ = 0;
  std::shared_ptr<draw::Surface> pagePixels_;
};

}  // namespace zrv::forms
