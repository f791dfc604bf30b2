// The graphics file tools: write pictures to files as Windows bitmaps or JPEG, and take icons out
// of icon files and Windows program files as pictures (the file dialogs show listed files' icons
// this way).
//
// Icons of program files are drawn at 32 x 32 pixels over a background colour on the thread's
// hidden graphics form (frm_ResourceGraphics.pic_Convert); with pTransculent the result passes
// the form's image list, whose mask colour is magenta, so a magenta background becomes
// transparent and the result is an icon; without it the result is the 32 x 32 bitmap with its
// background. Icon files (".ico", any case) load as they are. Other files hold no icons.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/app/cls_Process.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_GraphicsFormat : int32_t {
  ID_GraphicFormat_Bitmap = 0,
  ID_GraphicFormat_JPEG = 1,
};

class cls_GraphicsFiles : public Object {
  ZRV_OBJECT(cls_GraphicsFiles)
 public:
  // Writes pPicture to pFile: as a bitmap file (an icon as an icon file) or through a 24-bit
  // bitmap as JPEG at pQuality rounded to a whole number, halves to even. True when the file was
  // written; another format writes nothing and answers False. A failed write raises 4000
  // "GRAPHICS.FILES.SAVE" with pRaiseErrors. pProcess hears CSTART first and CDONE on every way
  // out. pTransparentColor is not used.
  bool SAVE(const ObjectRef& pPicture, const std::string& pFile, int32_t pFormat = ID_GraphicFormat_Bitmap,
            double pQuality = 100, int32_t pTransparentColor = -1, const Ref<cls_Process>& pProcess = nullptr,
            bool pRaiseErrors = false);
  // ICONEXTRACTCOLOR over magenta.
  Variant ICONEXTRACT(const std::string& pFile, int32_t pIndex = 0, bool pTransculent = true);
  // 1 for an ".ico" name without opening it; else the number of icons in the file, 0 for a file
  // without icons or one that cannot be read. Never raises.
  int32_t ICONCOUNT(const std::string& pFile);
  // The icon at pIndex (the last one when larger) as a picture, Empty for a file without icons or
  // one that cannot be read. An ".ico" file loads whole, its errors reaching the caller.
  Variant ICONEXTRACTCOLOR(const std::string& pFile, int32_t pIndex = 0, bool pTransculent = true,
                           int32_t pColor = 16711935);
};

}  // namespace zrv::stavik
