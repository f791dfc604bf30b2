// The icon rule of the message, input, password and progress forms, in one place: an icon-library
// path in the block's PARAMETER wins over a picture in its ICON; with neither the form hides its
// icon and lets the text take the room (each form lays its text out itself).
#pragma once

#include "platform/Declare.h"

namespace zrv::forms {
class Image;
}
namespace zrv::stavik {
class cls_ConnectDialog;
}

namespace zrv::gorvan::mdl_DialogIcon {

enum class IconSource { Path, Given, None };

// Which of the two the block names: Path for a non-empty PARAMETER, else Given for an ICON that
// is not Empty, else None.
IconSource hIconSource(const stavik::cls_ConnectDialog& pDialog);

// Puts the named icon into the image and shows it: the path through the resource service's ITEM
// (flags 0, errors raised, the default icon when the library lacks it), else ICON taken as a
// picture object. A value in ICON that is no picture raises 13 (type mismatch) and leaves the
// image as it was; with None the image is hidden. Answers the source used.
IconSource hShowIcon(forms::Image& pImage, const stavik::cls_ConnectDialog& pDialog);

}  // namespace zrv::gorvan::mdl_DialogIcon
