/*
 * Writes pictures to disk and turns icons of program files into pictures. SAVE picks the bitmap or
 * the JPEG path by format, reduces the outcome to one flag and brackets the work with the
 * process's start and done calls. The icon methods first decide by the file name alone whether a
 * file is an icon file, and otherwise ask the platform for the icons inside. Extraction draws on
 * the picture box and image list of a shared form, so each call has to reset both before using
 * them.
 */
#include "classlib/resources/cls_GraphicsFiles.h"

#include <cmath>
#include <exception>

#include "classlib/Library.h"
#include "classlib/resources/cls_GraphicsDIB.h"
#include "classlib/resources/frm_ResourceGraphics.h"
#include "classlib/resources/mdl_JPEG.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Text.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"

namespace zrv::stavik {

ZRV_CLASS(cls_GraphicsFiles, kLibrary, ClassKind::Creatable, "") {
  c.method("SAVE", &cls_GraphicsFiles::SAVE,
           {"pPicture", "pFile", opt("pFormat", static_cast<int32_t>(ID_GraphicFormat_Bitmap)), opt("pQuality", 100.0),
            opt("pTransparentColor", -1), opt("pProcess"), opt("pRaiseErrors", false)});
  c.method("ICONEXTRACT", &cls_GraphicsFiles::ICONEXTRACT, {"pFile", opt("pIndex", 0), opt("pTransculent", true)});
  c.method("ICONCOUNT", &cls_GraphicsFiles::ICONCOUNT, {"pFile"});
  c.method("ICONEXTRACTCOLOR", &cls_GraphicsFiles::ICONEXTRACTCOLOR,
           {"pFile", opt("pIndex", 0), opt("pTransculent", true), opt("pColor", 16711935)});
}

namespace {

// Equals 16711935, the default of pColor in the registration and the declaration; the three have
// to stay the same.
constexpr int32_t kIconMagenta = 0xFF00FF;
constexpr int32_t kIconSide = 32;
// ExtractIconA's index that asks for the number of icons.
constexpr gdi::UINT kCountIcons = 0xFFFFFFFFu;

bool isIconFileName(const std::string& file) { return upper(cls_StringURL::postfix(file)) == "ICO"; }

int32_t iconsIn(const std::string& file) {
  // With this index the returned handle is a count and not an icon, so there is nothing to
  // destroy.
  return static_cast<int32_t>(gdi::ExtractIconA(0, file.c_str(), kCountIcons));
}

// The quality in whole numbers, halves to even; far out values are taken as their end, where the
// writer takes them anyway.
int32_t jpegQuality(double quality) {
  // NaN and far out values are settled before the cast, because converting a double outside the
  // int32_t range is undefined. In range, 86.5 gives 86 and 87.5 gives 88.
  if (std::isnan(quality)) return 0;
  if (quality < -1e6) return -1000000;
  if (quality > 1e6) return 1000000;
  return static_cast<int32_t>(std::rint(quality));
}

}  // namespace

bool cls_GraphicsFiles::SAVE(const ObjectRef& pPicture, const std::string& pFile, int32_t pFormat, double pQuality,
                             int32_t /*pTransparentColor*/, const Ref<cls_Process>& pProcess, bool pRaiseErrors) {
  if (pProcess) pProcess->CSTART();
  // CDONE goes out on every way, also before the error below is raised.
  struct Done {
    Ref<cls_Process> process;
    ~Done() {
      if (process) process->CDONE();
    }
  } done{pProcess};
  bool written = false;
  switch (pFormat) {
    case ID_GraphicFormat_Bitmap:
      try {
        // The cast yields null for an object that is no StdPicture. A standard exception from the
        // write only clears the flag; whether the caller sees an error is decided after the
        // switch.
        draw::SavePicture(std::dynamic_pointer_cast<draw::StdPicture>(pPicture), pFile);
        written = true;
      } catch (const std::exception&) {
        written = false;
      }
      break;
    case ID_GraphicFormat_JPEG: {
      auto dib = make<cls_GraphicsDIB>();
      // CreateFromPicture takes a non-const reference, so it gets a local copy of the caller's.
      ObjectRef picture = pPicture;
      dib->CreateFromPicture(picture);
      written = mdl_JPEG::hSaveJPEG(dib, pFile, jpegQuality(pQuality));
      break;
    }
    default:
      // Leaves before the raise below, so an unknown format answers False even with pRaiseErrors.
      return false;
  }
  if (!written && pRaiseErrors) {
    // CDONE is sent by hand to come before the error; the reset then keeps the destructor from
    // sending it a second time while the stack unwinds.
    if (pProcess) pProcess->CDONE();
    done.process.reset();
    raise(err::Framework, "GRAPHICS.FILES.SAVE", "Could not store '" + pFile + "'.");
  }
  return written;
}

Variant cls_GraphicsFiles::ICONEXTRACT(const std::string& pFile, int32_t pIndex, bool pTransculent) {
  return ICONEXTRACTCOLOR(pFile, pIndex, pTransculent, kIconMagenta);
}

int32_t cls_GraphicsFiles::ICONCOUNT(const std::string& pFile) {
  if (isIconFileName(pFile)) return 1;
  try {
    return iconsIn(pFile);
  } catch (const std::exception&) {
    return 0;
  }
}

Variant cls_GraphicsFiles::ICONEXTRACTCOLOR(const std::string& pFile, int32_t pIndex, bool pTransculent,
                                            int32_t pColor) {
  if (isIconFileName(pFile)) return Variant(ObjectRef(draw::LoadPicture(pFile)));
  auto form = frm_ResourceGraphics::current();
  forms::PictureBox& box = form->pic_Convert();
  box.Move(0, Variant(0.0f), Variant(static_cast<float>(kIconSide)), Variant(static_cast<float>(kIconSide)));
  const int32_t count = iconsIn(pFile);
  if (count <= 0) return Variant();
  // Too large an index becomes the last icon: with 5 icons, 9 turns into 4.
  const int32_t index = pIndex > count - 1 ? count - 1 : pIndex;
  const gdi::HICON icon = gdi::ExtractIconA(0, pFile.c_str(), static_cast<gdi::UINT>(index));
  forms::DrawSurface& surface = box.drawSurface();
  surface.cls();
  // The ground has to be filled before the icon is drawn, since it shows through wherever the icon
  // is transparent.
  surface.line(0, 0, kIconSide, kIconSide, pColor, "BF");
  gdi::DrawIcon(box.hDC(), 0, 0, icon);
  // ExtractIconA hands the icon to its caller, who must destroy it; once drawn, its pixels are in
  // the box.
  if (icon) gdi::DestroyIcon(icon);
  box.Refresh();
  Ref<draw::StdPicture> drawn = box.Image();
  if (!pTransculent) return Variant(ObjectRef(drawn));
  // The list's mask colour is magenta: a magenta ground goes transparent, another stays.
  forms::ImageList& list = form->img_Convert();
  // The list is shared between calls, so images left by an earlier extraction are dropped first.
  list.clear();
  return Variant(list.add(Variant::missing(), Variant::missing(), drawn)->ExtractIcon());
}

}  // namespace zrv::stavik
