/*
 * Picks the icon a dialog block asks for and puts it into the form's image control. hShowIcon
 * branches on hIconSource's answer alone and returns it, so the form can lay out its text to
 * match.
 */
#include "dialogs/common/mdl_DialogIcon.h"

#include "classlib/resources/cls_Resource.h"
#include "classlib/ui/cls_Connect.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/forms/SimpleControls.h"

namespace zrv::gorvan::mdl_DialogIcon {

IconSource hIconSource(const stavik::cls_ConnectDialog& pDialog) {
  if (!pDialog.PARAMETER.empty()) return IconSource::Path;
  // An ICON set to Nothing is not Empty, so it counts as Given.
  if (!pDialog.ICON.isEmpty()) return IconSource::Given;
  return IconSource::None;
}

IconSource hShowIcon(forms::Image& pImage, const stavik::cls_ConnectDialog& pDialog) {
  const IconSource source = hIconSource(pDialog);
  switch (source) {
    case IconSource::Path: {
      // Fetched before the image is touched: if ITEM raises, picture and visibility stay as they
      // were.
      const Variant picture = mdl_CoreDevWrapper::hResource()->ITEM(pDialog.PARAMETER, 0, true, true);
      pImage.setPicture(picture.toObject());
      pImage.setVisible(true);
      break;
    }
    case IconSource::Given:
      // An object is a picture here; anything else cannot be assigned (13).
      if (!pDialog.ICON.isObject() && !pDialog.ICON.isNothing()) raise(err::TypeMismatch, "ICON");
      // Nothing passes the check above and clears the picture, yet the image is still shown.
      pImage.setPicture(pDialog.ICON.isObject() ? pDialog.ICON.toObject() : nullptr);
      pImage.setVisible(true);
      break;
    case IconSource::None:
      pImage.setVisible(false);
      break;
  }
  return source;
}

}  // namespace zrv::gorvan::mdl_DialogIcon
