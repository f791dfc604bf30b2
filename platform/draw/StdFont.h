// The font object that travels through late binding: what forms, controls and drawing surfaces
// hand around as "a font" (a Font property, a control's text font), shared by reference, so that a
// change made through one holder shows in every other.
//
// Members: Name (the default member), Size, Bold, Italic, Underline, Strikethrough, Weight and
// Charset, as the platform's StdFont answers them.
// - Size is kept as the platform keeps it, in points as a Currency (ten-thousandths of a point):
//   8.25 stays 8.25, 9.123456 becomes 9.1235. The pixel height a drawing gets is worked out only
//   when the font is realised (hFont), so setting a size never snaps it to whole pixels.
// - Bold and Weight are one setting: Bold = True sets the weight 700, False 400; Bold reads True
//   from weight 600 up, where the font engine takes a bold face.
// - Values the platform refuses raise 380: a size not above 0 or above 2048 points, a weight
//   outside 0-1000, a character set outside 0-255, an empty name.
// A new font is "MS Sans Serif", 8.25 points, weight 400, character set 0, no other attribute.
//
// Owners learn of changes through FontChanged (the property's name), raised only when a value
// really changes, after it changed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"
#include "platform/Events.h"
#include "platform/draw/Gdi.h"

namespace zrv::draw {

class StdFont : public Object {
  ZRV_OBJECT(StdFont)
 public:
  static constexpr int64_t kMaxSizeScaled = 2048 * 10000LL;

  StdFont() = default;
  StdFont(const StdFont&) = delete;
  StdFont& operator=(const StdFont&) = delete;
  ~StdFont() override;

  std::string Name() const { return name_; }
  void setName(const std::string& value);
  Currency Size() const { return Currency::fromScaled(size_); }
  void setSize(const Currency& value);
  bool Bold() const { return weight_ >= 600; }
  void setBold(bool value);
  bool Italic() const { return italic_; }
  void setItalic(bool value);
  bool Underline() const { return underline_; }
  void setUnderline(bool value);
  bool Strikethrough() const { return strikethrough_; }
  void setStrikethrough(bool value);
  int16_t Weight() const { return weight_; }
  void setWeight(int16_t value);
  int16_t Charset() const { return charset_; }
  void setCharset(int16_t value);

  // Raised with the property's name ("Size", "Bold" ...) after a value changed.
  Event<const std::string&> FontChanged;

  // A new font object with the same settings (not connected to this one).
  Ref<StdFont> Clone() const;
  // The same settings as other.
  bool sameAs(const StdFont& other) const;

  // The logical font record of the settings at the screen's 96 dots per inch: an em height of
  // size x 96 / 72 pixels, rounded half away from zero (8.25 points are 11 pixels).
  gdi::LOGFONTA logFont() const;
  // A font of the drawing layer for these settings, made on first use and kept until a setting
  // changes or the object goes (callers select it and never delete it).
  gdi::HFONT hFont() const;

 private:
  void changed(const char* property);
  void dropFont() const;

  std::string name_ = "MS Sans Serif";
  int64_t size_ = 82500;  // ten-thousandths of a point
  int16_t weight_ = 400;
  int16_t charset_ = 0;
  bool italic_ = false;
  bool underline_ = false;
  bool strikethrough_ = false;
  mutable gdi::HFONT font_ = 0;
};

}  // namespace zrv::draw
