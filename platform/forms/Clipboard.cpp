/*
 * Offers the process clipboard as an object for forms code; the contents live in user::clipboard
 * and this class holds no state. Text and picture members check their arguments first, then that
 * no other thread has the clipboard open, and only then touch the data. GetFormat takes any number
 * and raises only for an open clipboard.
 */
#include "platform/forms/Clipboard.h"

#include "platform/window/Clipboard.h"

namespace zrv::forms {

ZRV_CLASS(Clipboard, "ZRV_Forms", ClassKind::NotCreatable, "{6B2D1E41-3C8A-4F1B-9E27-5A0C4D8E1F31}") {
  c.method("Clear", &Clipboard::Clear);
  c.method("SetText", &Clipboard::SetText, {"Str", opt("Format", Variant(vbCFText))});
  c.method("GetText", &Clipboard::GetText, {opt("Format", Variant(vbCFText))});
  c.method("SetData", &Clipboard::SetData, {"Picture", opt("Format")});
  c.method("GetData", &Clipboard::GetData, {opt("Format")});
  c.method("GetFormat", &Clipboard::GetFormat, {"Format"});
}

namespace {

// Checks the state at this moment and takes no lock.
void checkOpen() {
  if (user::clipboard::openElsewhere()) raise(err::CannotOpenClipboard);
}

int32_t textFormat(int16_t format) {
  if (format != vbCFText && format != vbCFRTF && format != vbCFLink) raise(err::InvalidClipboardFormat);
  return format;
}

// The picture formats a bitmap answers; metafile formats raise the mismatch when asked to hold one.
bool bitmapFormat(const Variant& format, bool storing) {
  // A format left out means a bitmap. False comes back only when a metafile format is read.
  if (format.isMissing()) return true;
  const int16_t f = format.toInteger();
  if (f == vbCFBitmap || f == vbCFDIB || f == vbCFPalette) return true;
  if (f == vbCFMetafile || f == vbCFEMetafile) {
    if (storing) raise(err::ClipboardFormatMismatch);
    return false;
  }
  // Nothing is returned after this, so raise must not come back.
  raise(err::InvalidClipboardFormat);
}

}  // namespace

Ref<Clipboard> Clipboard::instance() {
  static const Ref<Clipboard> one = make<Clipboard>();
  return one;
}

void Clipboard::Clear() {
  checkOpen();
  user::clipboard::clear();
}

void Clipboard::SetText(const std::string& Str, int16_t Format) {
  const int32_t format = textFormat(Format);
  checkOpen();
  user::clipboard::setText(Str, format);
}

std::string Clipboard::GetText(int16_t Format) {
  const int32_t format = textFormat(Format);
  checkOpen();
  return user::clipboard::text(format).value_or(std::string());
}

void Clipboard::SetData(const Ref<draw::StdPicture>& Picture, const Variant& Format) {
  if (!Picture) raise(err::ObjectRequired);
  // Called for its errors alone: when storing, it either returns true or raises.
  bitmapFormat(Format, true);
  checkOpen();
  user::clipboard::setPicture(Picture->picture());
}

Ref<draw::StdPicture> Clipboard::GetData(const Variant& Format) {
  const bool bitmap = bitmapFormat(Format, false);
  checkOpen();
  if (bitmap) {
    if (std::optional<draw::Picture> p = user::clipboard::picture()) return make<draw::StdPicture>(std::move(*p));
  }
  // A metafile format or a clipboard without a picture ends here, so the caller gets an empty
  // picture object and not Nothing.
  return make<draw::StdPicture>();
}

bool Clipboard::GetFormat(int16_t Format) {
  checkOpen();
  // The picture is asked for only when the answer depends on it. vbCFPalette falls to the default
  // and gives false, though SetData and GetData accept it.
  const bool picture = Format == vbCFBitmap || Format == vbCFDIB;
  const user::clipboard::Data d = user::clipboard::contents(picture);
  switch (Format) {
    case vbCFText:
    case vbCFRTF:
    case vbCFLink: return d.texts.count(Format) != 0;
    case vbCFBitmap:
    case vbCFDIB: return d.picture.has_value();
    default: return false;
  }
}

}  // namespace zrv::forms
