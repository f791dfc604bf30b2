/*
 * Composes one picture out of two by painting them into a hidden picture box and taking the box's
 * image. Clearing the box follows each attempt, so the same form can serve the next one.
 */
#include "dialogs/transfers/frm_ResourceCache.h"

#include <exception>

#include "classlib/core/ThreadForm.h"
#include "platform/Dispatch.h"
#include "platform/forms/PictureBox.h"

namespace zrv::gorvan {

namespace resourcecache {
constexpr const char* kDesign =
    "ZRVFORM 1\r\nBegin Form frm_ResourceCache\r\n  Caption = \"\"\r\n  Visible = False\r\n  ShowInTaskbar = False\r\n"
    "  Begin PictureBox pic_Combine\r\n    Left = 0\r\n    Top = 0\r\n    Width = 480\r\n    Height = 480\r\n"
    "    BorderStyle = 0\r\n    AutoSize = True\r\n  End\r\nEnd\r\n";
}  // namespace resourcecache

ZRV_CLASS(frm_ResourceCache, "ZRV_Gorvan", ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

frm_ResourceCache::frm_ResourceCache() : Form(resourcecache::kDesign) {}

forms::PictureBox& frm_ResourceCache::pic_Combine() { return control<forms::PictureBox>("pic_Combine"); }

Ref<frm_ResourceCache> frm_ResourceCache::current() { return stavik::threadForm<frm_ResourceCache>(); }

ObjectRef frm_ResourceCache::combine(const ObjectRef& pBase, const ObjectRef& pOverlay) {
  if (!pBase || !pOverlay) return nullptr;
  const ObjectRef box = pic_Combine().self();
  ObjectRef image;
  try {
    // AutoRedraw comes before the painting, because Image holds what was painted only while it is
    // on.
    dispatch::let(box, "AutoRedraw", Variant(true));
    dispatch::set(box, "Picture", pBase);
    dispatch::invoke(box, "PaintPicture", pOverlay, 0.0, 0.0);
    image = dispatch::get(box, "Image").toObject();
  } catch (const std::exception&) {
    image = nullptr;
  }
  // A try of its own, so the box is also cleared after a failed composition and a failed clean-up
  // does not cost the image already taken.
  try {
    dispatch::let(box, "AutoRedraw", Variant(false));
    dispatch::set(box, "Picture", ObjectRef());
    dispatch::invoke(box, "Cls");
  } catch (const std::exception&) {
  }
  return image;
}

}  // namespace zrv::gorvan
