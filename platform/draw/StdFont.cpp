/*
 * Keeps the settings of a font and lends out a drawing-layer font built from them on demand. A
 * setter that finds a real difference stores it and calls changed, which drops the cached handle
 * before raising FontChanged, so a listener calling hFont already gets a font with the new
 * settings. hFont refills the cache through logFont, where points become pixels.
 */
#include "platform/draw/StdFont.h"

#include <algorithm>
#include <cstring>

#include "platform/draw/FontGdi.h"

namespace zrv::draw {

// The platform's font class and its class identifier, so that code creating "StdFont" by name or
// identifier finds this one.
ZRV_CLASS(StdFont, "stdole", ClassKind::Creatable, "{0BE35203-8F91-11CE-9DE3-00AA004BB851}") {
  c.prop("Name", &StdFont::Name, &StdFont::setName);
  c.prop("Size", &StdFont::Size, &StdFont::setSize);
  c.prop("Bold", &StdFont::Bold, &StdFont::setBold);
  c.prop("Italic", &StdFont::Italic, &StdFont::setItalic);
  c.prop("Underline", &StdFont::Underline, &StdFont::setUnderline);
  c.prop("Strikethrough", &StdFont::Strikethrough, &StdFont::setStrikethrough);
  c.prop("Weight", &StdFont::Weight, &StdFont::setWeight);
  c.prop("Charset", &StdFont::Charset, &StdFont::setCharset);
  c.event("FontChanged", &StdFont::FontChanged, {"PropertyName"});
  c.defaultMember("Name");
}

StdFont::~StdFont() { dropFont(); }

// Const because the handle is only a mutable cache. A handle obtained earlier is deleted here, so
// holders must ask hFont again after a change.
void StdFont::dropFont() const {
  if (font_ != 0) gdi::DeleteObject(font_);
  font_ = 0;
}

void StdFont::changed(const char* property) {
  dropFont();
  FontChanged.raise(property);
}

void StdFont::setName(const std::string& value) {
  if (value.empty()) raise(err::InvalidPropertyValue);
  // This comparison is exact, so a change of letter case alone counts as a change, although sameAs
  // ignores case.
  if (value == name_) return;
  name_ = value;
  changed("Name");
}

void StdFont::setSize(const Currency& value) {
  if (value.scaled <= 0 || value.scaled > kMaxSizeScaled) raise(err::InvalidPropertyValue);
  if (value.scaled == size_) return;
  size_ = value.scaled;
  changed("Size");
}

void StdFont::setBold(bool value) {
  // Goes by the weight, not by what Bold reads: True on a weight of 900 lowers it to 700, and
  // False on 300 raises it to 400.
  const int16_t weight = value ? 700 : 400;
  if (weight == weight_) return;
  weight_ = weight;
  changed("Bold");
}

void StdFont::setItalic(bool value) {
  if (value == italic_) return;
  italic_ = value;
  changed("Italic");
}

void StdFont::setUnderline(bool value) {
  if (value == underline_) return;
  underline_ = value;
  changed("Underline");
}

void StdFont::setStrikethrough(bool value) {
  if (value == strikethrough_) return;
  strikethrough_ = value;
  changed("Strikethrough");
}

void StdFont::setWeight(int16_t value) {
  if (value < 0 || value > 1000) raise(err::InvalidPropertyValue);
  if (value == weight_) return;
  weight_ = value;
  changed("Weight");
}

void StdFont::setCharset(int16_t value) {
  if (value < 0 || value > 255) raise(err::InvalidPropertyValue);
  if (value == charset_) return;
  charset_ = value;
  changed("Charset");
}

Ref<StdFont> StdFont::Clone() const {
  // font_ is left out on purpose of ownership: each object deletes its own handle, so a shared one
  // would be deleted twice. Writing the fields directly also raises no events.
  auto copy = make<StdFont>();
  copy->name_ = name_;
  copy->size_ = size_;
  copy->weight_ = weight_;
  copy->charset_ = charset_;
  copy->italic_ = italic_;
  copy->underline_ = underline_;
  copy->strikethrough_ = strikethrough_;
  return copy;
}

bool StdFont::sameAs(const StdFont& other) const {
  return equalsNoCase(name_, other.name_) && size_ == other.size_ && weight_ == other.weight_ &&
         charset_ == other.charset_ && italic_ == other.italic_ && underline_ == other.underline_ &&
         strikethrough_ == other.strikethrough_;
}

gdi::LOGFONTA StdFont::logFont() const {
  gdi::LOGFONTA lf;
  // Points to pixels at 96 dots per inch: size / 10000 * 96 / 72, halves away from zero.
  const int64_t scaledPixels = size_ * 96;
  const int64_t denominator = 72 * 10000;
  // Adding half the denominator rounds correctly because setSize admits only positive sizes: 10
  // points give (9600000 + 360000) / 720000 = 13. The minus sign asks for an em height rather than
  // a cell height.
  lf.lfHeight = -static_cast<gdi::LONG>((scaledPixels + denominator / 2) / denominator);
  lf.lfWeight = weight_;
  lf.lfItalic = italic_ ? 1 : 0;
  lf.lfUnderline = underline_ ? 1 : 0;
  lf.lfStrikeOut = strikethrough_ ? 1 : 0;
  lf.lfCharSet = static_cast<gdi::BYTE>(charset_);
  // A longer name is cut so that the last byte of lfFaceName is never overwritten.
  const size_t n = std::min(name_.size(), sizeof(lf.lfFaceName) - 1);
  std::memcpy(lf.lfFaceName, name_.data(), n);
  return lf;
}

gdi::HFONT StdFont::hFont() const {
  // Zero means no font yet, so a creation that answers 0 is tried again on the next call.
  if (font_ == 0) {
    const gdi::LOGFONTA lf = logFont();
    font_ = gdi::CreateFontIndirectA(&lf);
  }
  return font_;
}

}  // namespace zrv::draw
