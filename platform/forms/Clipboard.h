// The Clipboard object of the forms run time: texts and pictures on the process's clipboard
// (platform/window/Clipboard.h, which also says how texts cross to the host).
//
// Formats are the platform's numbers: vbCFText 1, vbCFBitmap 2, vbCFMetafile 3, vbCFDIB 8,
// vbCFPalette 9, vbCFEMetafile 14, vbCFFiles 15, vbCFRTF -16639, vbCFLink -16640.
// - SetText and GetText take the text formats (1, RTF, link; 1 when left out) and raise 460 for
//   any other; SetText keeps what other formats hold (Clear first to replace everything). GetText
//   gives "" when the clipboard has no text of the format.
// - SetData puts a picture on as a bitmap (formats 2, 8 and 9, or left out; an icon is put on as
//   a bitmap of its shown size); metafile formats raise 461, as a bitmap is no metafile, other
//   numbers 460; Nothing raises 424. GetData gives the bitmap (left out, 2, 8, 9) or, when there
//   is none (and for the metafile formats), an empty picture; other numbers raise 460.
// - GetFormat answers whether data of a format is there: texts by format, a picture as 2 and 8;
//   every other number False.
// While another thread holds the clipboard open (OpenClipboard), every member raises 521.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"
#include "platform/draw/PictureObject.h"

namespace zrv::forms {

inline constexpr int16_t vbCFText = 1;
inline constexpr int16_t vbCFBitmap = 2;
inline constexpr int16_t vbCFMetafile = 3;
inline constexpr int16_t vbCFDIB = 8;
inline constexpr int16_t vbCFPalette = 9;
inline constexpr int16_t vbCFEMetafile = 14;
inline constexpr int16_t vbCFFiles = 15;
inline constexpr int16_t vbCFRTF = -16639;
inline constexpr int16_t vbCFLink = -16640;

class Clipboard : public Object {
  ZRV_OBJECT(Clipboard)
 public:
  // The one object of the process.
  static Ref<Clipboard> instance();

  void Clear();
  void SetText(const std::string& Str, int16_t Format = vbCFText);
  std::string GetText(int16_t Format = vbCFText);
  void SetData(const Ref<draw::StdPicture>& Picture, const Variant& Format = Variant::missing());
  Ref<draw::StdPicture> GetData(const Variant& Format = Variant::missing());
  bool GetFormat(int16_t Format);
};

}  // namespace zrv::forms
