// A 24-bit device-independent bitmap section in its own memory device context, with direct access
// to its pixel rows: the picture saver fills one from a picture and hands it to the JPEG writer,
// and the library resamples, blits and fills bitmaps through it. Only the library creates it.
//
// Pixels: blue, green, red per pixel; rows padded to 4 bytes (BytesPerScanLine) and stored bottom
// row first; byte (row r, pixel x, channel c) at r * BytesPerScanLine + 3x + c. The pixel address
// DIBSectionBitsPtr is a handle of the process's handle table, never a machine address: it
// reaches the rows while the object holds its bitmap and nothing afterwards.
//
// Width, Height and BytesPerScanLine come from the header of the last requested size, so they
// still report it after ClearUp or a failed CREATE.
#pragma once

#include <cstdint>

#include "platform/Declare.h"
#include "platform/draw/Gdi.h"

namespace zrv::stavik {

class cls_GraphicsDIB : public Object {
  ZRV_OBJECT(cls_GraphicsDIB)
 public:
  cls_GraphicsDIB();
  ~cls_GraphicsDIB() override;
  cls_GraphicsDIB(const cls_GraphicsDIB&) = delete;
  cls_GraphicsDIB& operator=(const cls_GraphicsDIB&) = delete;

  // Puts a copy of the bitmap on the clipboard as a device-dependent bitmap (the clipboard owns
  // the copy). With pAsDIB a message box explains that this form is not offered and nothing is
  // copied.
  bool CopyToClipboard(bool pAsDIB);
  // A section of the given size on pHDC; rHandle receives the bitmap (0 on failure).
  bool CreateDIB(int32_t pHDC, int32_t pWidth, int32_t pHeight, int32_t& rHandle);
  // This bitmap as a copy of a bitmap picture; a picture that is no bitmap (an icon) leaves it
  // empty.
  void CreateFromPicture(ObjectRef& rPicture);
  // Releases what the object held and makes a bitmap of the size; False when the platform refuses
  // the size (0 x 0, negative, absurd) and then no device context is left either.
  bool CREATE(int32_t pWidth, int32_t pHeight);
  int32_t BytesPerScanLine() const noexcept;
  int32_t Width() const noexcept { return header_.bmiHeader.biWidth; }
  int32_t Height() const noexcept { return header_.bmiHeader.biHeight; }
  // Copies from a device context into this bitmap at (0, 0); a negative size means this bitmap's.
  void LoadPictureBlt(int32_t pSourceHDC, int32_t pSourceLeft, int32_t pSourceTop, int32_t pWidth = -1,
                      int32_t pHeight = -1, int32_t pRasterOp = static_cast<int32_t>(gdi::SRCCOPY));
  // Copies this bitmap from (pSourceLeft, pSourceTop) into a device context.
  void PaintPicture(int32_t pTargetHDC, int32_t pTargetLeft = 0, int32_t pTargetTop = 0, int32_t pWidth = -1,
                    int32_t pHeight = -1, int32_t pSourceLeft = 0, int32_t pSourceTop = 0,
                    int32_t pRasterOp = static_cast<int32_t>(gdi::SRCCOPY));
  int32_t hdc() const noexcept { return hdc_; }
  int32_t hDib() const noexcept { return hDib_; }
  int32_t DIBSectionBitsPtr() const noexcept { return bits_; }
  // Noise from the shared generator, seeded from the time of day: grey (the same value in all
  // three channels) or, without pGray, green and red with blue 0. Row padding stays untouched.
  void RandomiseBits(bool pGray);
  void ClearUp();
  // A new bitmap of the size, resampled bilinearly in single precision (rounding halves to even);
  // the same size gives an exact copy. A sample outside the source rows (a source of one row or
  // one column, or no bitmap) raises 9. Nothing when the new size cannot be made.
  Ref<cls_GraphicsDIB> Resample(int32_t pNewHeight, int32_t pNewWidth);

  // The pixel rows while the object holds its bitmap (BytesPerScanLine * Height bytes), else null.
  uint8_t* pixels() const;

 private:
  gdi::BITMAPINFO header_;
  int32_t hDib_ = 0;
  int32_t previous_ = 0;
  int32_t hdc_ = 0;
  int32_t bits_ = 0;
};

}  // namespace zrv::stavik
