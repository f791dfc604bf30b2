// What the markup renderer and the tagged-text renderer share: the cut into words and tags, the
// line forming of the measuring pass and the drawing rounds. The two differ in their word output
// (a turned font of the renderer's own, or the surface's own text output), in rotation and link
// records, and in whether the surface's errors are ignored step by step or reach the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "classlib/resources/mdl_Draw.h"
#include "classlib/resources/mdl_DrawMultiText.h"
#include "platform/Declare.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"

namespace zrv::stavik {
class cls_Propertylist;
}

namespace zrv::stavik::markup {

// Cuts a text into words and tag texts. onWord(std::string_view) and onTag(std::string_view) are
// called in text order for non-empty pieces only.
template <class W, class T>
void cutTokens(std::string_view text, W&& onWord, T&& onTag) {
  constexpr size_t npos = std::string_view::npos;
  size_t p = 0;
  const size_t n = text.size();
  while (p < n) {
    size_t b = text.find(' ', p);
    const size_t h = text.find('-', p);
    // A hyphen breaks only where a space follows somewhere after it.
    if (h != npos && b != npos && h < b) b = h;
    size_t l = text.find('<', p);
    const size_t g = text.find('>', p);
    if (l != npos && (g == npos || g < l)) l = npos;
    if (b == npos && l == npos) {
      onWord(text.substr(p));
      return;
    }
    if (l == npos || (b != npos && l >= b)) {
      onWord(text.substr(p, b + 1 - p));
      p = b + 1;
      continue;
    }
    const size_t close = text.find('>', l);
    if (l > p) onWord(text.substr(p, l - p));
    if (close > l + 1) onTag(text.substr(l + 1, close - l - 1));
    p = close + 1;
  }
}

// A double as a 32-bit whole number (halves to even); false, leaving out unchanged, for values
// that are not finite or do not fit.
bool toWhole(double v, int32_t& out);

// Prints a word at the surface's current position and stays behind it (PrintOn; Print on a
// surface without PrintOn).
void printWord(const ObjectRef& surface, const std::string& word);

// The surface, addressed by member name, with the error rule of its renderer.
class Device {
 public:
  Device(ObjectRef object, bool guarded) : obj(std::move(object)), guarded_(guarded) {}
  // Runs one step; guarded, a failing step is skipped (false), otherwise its error goes on.
  template <class F>
  bool step(F&& f) {
    if (!guarded_) {
      f();
      return true;
    }
    try {
      f();
      return true;
    } catch (const Error&) {
      return false;
    }
  }
  Variant get(std::string_view member);
  void let(std::string_view member, const Variant& value);
  double textWidth(const std::string& text);
  double textHeight(const std::string& text);
  template <class... A>
  Variant invoke(std::string_view member, A&&... args) {
    return dispatch::invoke(obj, member, std::forward<A>(args)...);
  }

  ObjectRef obj;

 private:
  bool guarded_;
};

enum class Kind { Multi, Tagged };

struct Line {
  std::string text;
  int32_t width = 0;
  int32_t words = 0;
  int32_t height = 0;
};

// One render: measuring pass, then one or two drawing rounds.
class Render {
 public:
  Render(Device& device, Kind kind) : dev_(device), kind_(kind) {}

  mdl_DrawMultiText::Frame frame;
  mdl_DrawMultiText::tMultiTextOptions options;
  std::vector<mdl_DrawMultiText::tMultiTextLink>* multiLinks = nullptr;
  std::vector<mdl_Draw::LinkArea>* taggedLinks = nullptr;
  bool border = false;
  int32_t borderColor = 0;

  // False when the render stopped before layout (a frame narrower than a pixel with word wrap).
  bool run(const std::string& text);

  double lastWidth = 0;
  double lastHeight = 0;
  double totalHeight = 0;
  double endY = 0;
  std::vector<Line> lines;

 private:
  struct Start {
    std::string name;
    double size = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    int32_t color = 0;
  };
  void readStart();
  void measure(const std::string& text);
  void measureWord(std::string_view word);
  void measureTag(std::string_view tag);
  void drawRound(bool first);
  void drawWord(const std::string& word, const Line& line);
  void drawTag(std::string_view tag, const Line& line, bool first);
  void linkOpen(const Ref<cls_Propertylist>& attrs, bool first);
  void linkClose(bool first);
  void applyFontTag(const std::string& name, const Ref<cls_Propertylist>& attrs, bool drawing);
  double pictureExtent(const Ref<cls_Propertylist>& attrs, const char* sizeName, bool width);
  mdl_DrawMultiText::tMultiTextPoint turn(double x, double y) const;

  Device& dev_;
  Kind kind_;
  Start start_;
  double px_ = 0;
  bool secondRound_ = false;
  // Drawing state.
  int32_t align_ = 0;
  double x_ = 0, y_ = 0, top_ = 0, offset_ = 0;
};

}  // namespace zrv::stavik::markup
