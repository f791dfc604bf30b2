// Image lists: rows of equally sized images with transparency, under the platform's common-control
// functions (ImageList_Create, ImageList_AddMasked, ImageList_GetIcon, ImageList_Draw ...), their
// argument orders, flags and failure results.
//
// A list is a typed entry of the drawing layer's handle table, like a DC or an icon: a deleted
// list or a made-up number reaches nothing, and every call answers its failure result (-1, 0,
// FALSE, CLR_NONE). Nothing raises.
//
// Each image is kept as 32-bit pixels with alpha at the list's size: a masked pixel is one whose
// alpha is 0. What comes in at another size is scaled to the list's size (area averaging, so a
// 32-pixel icon shrinks to 16 without losing its thin lines); a bitmap wider than the list's width
// is cut into as many images as it holds whole. Lists made without ILC_MASK draw their images
// opaque, as the platform's do; their masked pixels show black.
//
// Drawing (ImageList_Draw): ILD_TRANSPARENT draws through the mask (alpha blended); ILD_NORMAL
// does the same when the list's background colour is CLR_NONE (the default), else it fills the
// image's cell with that colour first; ILD_MASK draws the mask alone (black where the image is,
// white elsewhere); ILD_BLEND25 and ILD_BLEND50 (focus, selected) tint the image's pixels with the
// system highlight colour by a quarter or a half.
#pragma once

#include <cstdint>

#include "platform/draw/Gdi.h"
#include "platform/draw/Image.h"
#include "platform/draw/Picture.h"

namespace zrv::gdi {

using HIMAGELIST = int32_t;

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_COLORDDB = 0x00FE;
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr UINT ILC_COLOR16 = 0x0010;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;

inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;
inline constexpr UINT ILD_BLEND25 = 0x0002;
inline constexpr UINT ILD_FOCUS = ILD_BLEND25;
inline constexpr UINT ILD_BLEND50 = 0x0004;
inline constexpr UINT ILD_SELECTED = ILD_BLEND50;
inline constexpr UINT ILD_BLEND = ILD_BLEND50;
inline constexpr UINT ILD_MASK = 0x0010;
inline constexpr UINT ILD_IMAGE = 0x0020;

inline constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

// A new empty list of cx x cy images (both 1 to 4096); 0 otherwise. initial and grow are
// allocation hints the platform takes; they change nothing here beyond being checked (not negative).
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// Changes the image size and removes every image, as the platform does.
BOOL ImageList_SetIconSize(HIMAGELIST list, int cx, int cy);
// Adds the images of a bitmap (cut into list-wide columns) with an optional mask bitmap (white:
// masked); answers the index of the first new image, -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The same with the mask made from the pixels of the colour mask. A 32-bit bitmap that carries
// alpha keeps it in a list made with ILC_COLOR32. The bitmap itself is left as it is.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// Replaces the image at index with the icon (scaled to the list's size), or appends it for index
// -1; answers the index, -1 on failure.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) { return ImageList_ReplaceIcon(list, -1, icon); }
// Removes the image at index, or every image for -1.
BOOL ImageList_Remove(HIMAGELIST list, int index);
inline BOOL ImageList_RemoveAll(HIMAGELIST list) { return ImageList_Remove(list, -1); }
// A new icon of the image (the caller destroys it with DestroyIcon); 0 on failure. The flags
// (ILD_*) are accepted and do not change the icon: it always carries the image's mask.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
// Draws the image with its top left corner at (x, y) of the DC's logical space.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);
// The same stretched to width x height (0 keeps the list's size), over the background colour bk
// (CLR_NONE none, CLR_DEFAULT the list's) and tinted with the foreground colour fg (CLR_DEFAULT the
// highlight colour) where a blend style asks for it.
BOOL ImageList_DrawEx(HIMAGELIST list, int index, HDC hdc, int x, int y, int width, int height, COLORREF bk,
                      COLORREF fg, UINT style);
// The background colour ILD_NORMAL fills with; setting answers the previous one.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF colour);
COLORREF ImageList_GetBkColor(HIMAGELIST list);

}  // namespace zrv::gdi

namespace zrv::draw {

// The C++ side of the same lists, for the controls built on them: an image (any size; alpha 0
// masked, transparency None means opaque) added or read back at the list's size.
int imageListAdd(gdi::HIMAGELIST list, const Image& image);
bool imageListReplace(gdi::HIMAGELIST list, int index, const Image& image);
// The image at index (Transparency::Alpha when any pixel is not fully opaque); empty on failure.
Image imageListImage(gdi::HIMAGELIST list, int index);
// Moves the image at from to the place to (both valid indexes), shifting those between.
bool imageListMove(gdi::HIMAGELIST list, int from, int to);

// A new icon of size x size made from a picture (a window's icon): an icon picture's size nearest
// to it, a bitmap whole, scaled when the size differs, transparent where the picture is. The
// caller destroys it (DestroyIcon); 0 for the empty picture.
gdi::HICON iconOfPicture(const Picture& picture, int size);

// An image scaled to width x height by area averaging, alpha-weighted so that masked pixels do not
// darken the edges; an opaque image stays opaque. Empty for an empty source or size.
Image scaleImage(const Image& source, int width, int height);

}  // namespace zrv::draw
