/*
 * Lays out text with markup tags on a drawing surface and paints it. The measuring pass cuts the
 * text into words and tags, applies the font tags to the surface to get true widths, and collects
 * lines that still contain their tags. Each drawing round then replays those lines from the top,
 * moving a current position along and handling the tags again, this time with colours, alignment,
 * pictures and links. Both passes leave their font changes on the surface, so they depend on the
 * start values read before measuring. A closed link can ask for a second round, which paints the
 * text over the link backgrounds.
 */
#include "classlib/resources/MarkupEngine.h"

#include <algorithm>
#include <cmath>

#include "classlib/core/frm_ResourceControls.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/strings/cls_StringParse.h"
#include "platform/ClassInfo.h"
#include "platform/Dispatch.h"
#include "platform/NumberText.h"
#include "platform/Text.h"

namespace zrv::stavik::markup {

namespace {

using mdl_DrawMultiText::tMultiTextLink;
using mdl_DrawMultiText::tMultiTextPoint;
using mdl_DrawMultiText::tMultiTextQuad;

struct EngineColorName {
  std::string_view name;
  int32_t r, g, b;
};
constexpr EngineColorName kEngineColors[] = {
    {"BLACK", 0, 0, 0},          {"DARKBLUE", 0, 0, 128},       {"DARKGREEN", 0, 128, 0},
    {"DARKCYAN", 0, 128, 128},   {"DARKRED", 128, 0, 0},        {"DARKMAGENTA", 128, 0, 128},
    {"DARKYELLOW", 128, 128, 0}, {"GRAY", 192, 192, 192},       {"DARKGRAY", 128, 128, 128},
    {"BLUE", 0, 0, 255},         {"GREEN", 0, 255, 0},          {"CYAN", 0, 255, 255},
    {"RED", 255, 0, 0},          {"MAGENTA", 255, 0, 255},      {"YELLOW", 255, 255, 0},
    {"WHITE", 255, 255, 255}};

// Compares exactly, so the name must already be in upper case, as engineReadTag leaves it. Null
// means that the tag is no colour name.
const EngineColorName* engineColor(std::string_view name) {
  for (const auto& c : kEngineColors)
    if (c.name == name) return &c;
  return nullptr;
}

struct EngineTag {
  std::string name;
  Ref<cls_Propertylist> attrs;
};

EngineTag engineReadTag(std::string_view text) {
  EngineTag t;
  const size_t space = text.find(' ');
  // Without a space the find result is npos and the whole text becomes the name.
  t.name = upper(text.substr(0, space));
  if (space != std::string_view::npos && space + 1 < text.size()) {
    t.attrs = make<cls_StringParse>()->PROPERTIES(std::string(text.substr(space + 1)), "=", " ", true, true, true);
  } else {
    // An empty list instead of null lets the callers ask EXISTS without a test of their own.
    t.attrs = make<cls_Propertylist>();
  }
  return t;
}

// Stored lines are cut into tokens a second time when drawn, and a bare angle bracket could then
// be taken for a tag. Ampersands stay as they are, so entities in the source text are still
// decoded later.
std::string engineEscape(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (const char c : word) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
  return out;
}

// The alignment number holds both directions: groups of four choose the vertical place, the
// position within the group the horizontal one. 10 is bottom and right: 8 to 11 is bottom, and 10
// % 4 is 2.
int32_t engineVertical(int32_t align) {
  if (align >= 0 && align <= 3) return 0;    // middle
  if (align >= 8 && align <= 11) return 2;   // bottom
  return 1;                                  // top, also for values outside 0-11
}

// 0 is left, 1 centre, 2 right and 3 justified. Negative values count as left because % would give
// a negative remainder for them.
int32_t engineHorizontal(int32_t align) { return align < 0 ? 0 : align % 4; }

// One shared picture box, so its size and picture must be read before another image is loaded into
// it.
forms::PictureBox& engineHolder() { return frm_ResourceControls::instance()->pic_BufferFetch(); }

}  // namespace

bool toWhole(double v, int32_t& out) {
  if (!std::isfinite(v)) return false;
  const double r = numtext::roundHalfEven(v);
  // The range is tested after rounding and before the cast, because casting a double that does not
  // fit is undefined. 2147483647.4 still passes, as it rounds to the largest value.
  if (r < -2147483648.0 || r > 2147483647.0) return false;
  out = static_cast<int32_t>(r);
  return true;
}

void printWord(const ObjectRef& surface, const std::string& word) {
  const bool hasPrintOn = surface && surface->classInfo().member("PrintOn") != nullptr;
  dispatch::invoke(surface, hasPrintOn ? "PrintOn" : "Print", word);
}

Variant Device::get(std::string_view member) { return dispatch::get(obj, member); }
void Device::let(std::string_view member, const Variant& value) { dispatch::let(obj, member, value); }
double Device::textWidth(const std::string& text) { return dispatch::invoke(obj, "TextWidth", text).toDouble(); }
double Device::textHeight(const std::string& text) { return dispatch::invoke(obj, "TextHeight", text).toDouble(); }

// ---- start and measuring ---------------------------------------------------------------------

void Render::readStart() {
  // Each property is a step of its own, so on a guarded device one that fails keeps its default
  // and the others are still read. Closing tags return to these values, not to those of an
  // enclosing tag.
  dev_.step([&] { start_.name = dev_.get("FONTNAME").toString(); });
  dev_.step([&] { start_.size = dev_.get("FONTSIZE").toDouble(); });
  dev_.step([&] { start_.bold = dev_.get("FONTBOLD").toBool(); });
  dev_.step([&] { start_.italic = dev_.get("FONTITALIC").toBool(); });
  dev_.step([&] { start_.underline = dev_.get("FONTUNDERLINE").toBool(); });
  dev_.step([&] { start_.strike = dev_.get("FONTSTRIKETHRU").toBool(); });
  dev_.step([&] { start_.color = dev_.get("ForeColor").toLong(); });
}

bool Render::run(const std::string& text) {
  readStart();
  // One pixel in the surface's units; a surface without ScaleX (a caller's own object) counts in
  // pixels.
  px_ = 1;
  try {
    px_ = dispatch::invoke(dev_.obj, "ScaleX", 1.0, int16_t{3}).toDouble();
  } catch (const Error&) {
  }
  // The negated test also stops for a width that is not a number. It comes before measuring, so
  // the lines and results keep their former contents.
  if (options.wordWrap && !(frame.w > px_)) return false;
  measure(text);
  drawRound(true);
  // The second round repeats the whole text with the same lines. It gets false so that links are
  // not recorded twice.
  if (secondRound_) drawRound(false);
  return true;
}

void Render::measure(const std::string& text) {
  lines.assign(1, Line{});
  cutTokens(mdl_DrawMultiText::hBreaksToTags(text), [&](std::string_view w) { measureWord(w); },
            [&](std::string_view t) { measureTag(t); });
  // The last line is not stretched when justified: drawWord spreads spare width only over lines
  // with at least 2 words.
  lines.back().words = 0;
  double total = 0;
  for (const Line& l : lines) total += l.height;
  // Must be known before drawing, since middle and bottom alignment derive the first line's
  // position from it.
  totalHeight = total;
  // Font tags were applied to the surface while measuring, so the start values are put back before
  // the first word is drawn.
  dev_.step([&] { dev_.let("FONTNAME", Variant(start_.name)); });
  dev_.step([&] { dev_.let("FONTSIZE", Variant(start_.size)); });
  dev_.step([&] { dev_.let("FONTITALIC", Variant(start_.italic)); });
  dev_.step([&] { dev_.let("FONTBOLD", Variant(start_.bold)); });
  dev_.step([&] { dev_.let("FONTUNDERLINE", Variant(start_.underline)); });
  dev_.step([&] { dev_.let("ForeColor", Variant(start_.color)); });
}

void Render::measureWord(std::string_view word) {
  std::string stored = engineEscape(word);
  // Widths are taken from the decoded text, since that is what gets drawn, while the line keeps
  // the escaped form.
  const std::string decoded = mdl_DrawMultiText::hDecodeEntities(stored);
  double tw = 0, th = 0;
  dev_.step([&] { tw = dev_.textWidth(decoded); });
  dev_.step([&] { th = dev_.textHeight(decoded); });
  int32_t height = 0;
  toWhole(th, height);
  Line& cur = lines.back();
  // With a frame width of 100 and a line at 80, a word of 25 starts a new line of width 25. A
  // first word wider than the frame moves down too; the empty line left above it has height 0 and
  // takes no room.
  if (options.wordWrap && cur.width + tw > frame.w) {
    Line next;
    next.text = std::move(stored);
    toWhole(tw, next.width);
    next.words = 1;
    next.height = height;
    lines.push_back(std::move(next));
    return;
  }
  // The sum is rounded after every word, so line widths are whole numbers. A sum that does not fit
  // leaves the width as it was.
  toWhole(cur.width + tw, cur.width);
  cur.text += stored;
  ++cur.words;
  cur.height = std::max(cur.height, height);
}

void Render::measureTag(std::string_view text) {
  const EngineTag tag = engineReadTag(text);
  // The break is not stored in the text; the new list entry stands for it. The bar's height gives
  // an empty line its room, and the word count of 0 keeps a line before a break from being
  // justified.
  if (tag.name == "BR") {
    double bar = 0;
    dev_.step([&] { bar = dev_.textHeight("|"); });
    int32_t h = 0;
    toWhole(bar, h);
    lines.back().height = std::max(lines.back().height, h);
    lines.back().words = 0;
    lines.emplace_back();
    return;
  }
  if (tag.name == "HR") {
    lines.back().words = 0;
    // The rule gets a line to itself, 4 units high, and its tag is stored as text so that the
    // drawing rounds meet it again.
    lines.push_back(Line{"<HR>", 0, 0, 4});
    lines.emplace_back();
    return;
  }
  if (tag.name == "IMG") {
    const bool hasW = tag.attrs->EXISTS("WIDTH"), hasH = tag.attrs->EXISTS("HEIGHT");
    // The image is needed here just for a side that the tag does not give.
    if (!(hasW && hasH)) mdl_DrawMultiText::hLoadImage(tag.attrs->PROPERTY("SRC").toString());
    const double w = pictureExtent(tag.attrs, "WIDTH", true);
    const double h = pictureExtent(tag.attrs, "HEIGHT", false);
    Line& cur = lines.back();
    // A picture widens its line but does not count as a word, and no wrap test is made for it.
    toWhole(cur.width + w, cur.width);
    int32_t hi = 0;
    if (toWhole(h, hi)) cur.height = std::max(cur.height, hi);
  } else {
    applyFontTag(tag.name, tag.attrs, false);
  }
  // Tags are stored in place between the words, including those that measuring ignores, so drawing
  // sees them at the same point of the text.
  lines.back().text += "<" + std::string(text) + ">";
}

double Render::pictureExtent(const Ref<cls_Propertylist>& attrs, const char* sizeName, bool width) {
  double v = 0;
  // A size in the tag wins over the loaded picture's own. On a guarded device a value that cannot
  // be read gives 0.
  dev_.step([&] {
    if (attrs->EXISTS(sizeName))
      v = attrs->PROPERTY(sizeName).toDouble();
    else
      v = width ? engineHolder().ScaleWidth() : engineHolder().ScaleHeight();
  });
  return v;
}

// Serves both passes. While measuring, colour and strike-through tags are passed over because they
// do not change the extent of the text.
void Render::applyFontTag(const std::string& name, const Ref<cls_Propertylist>& attrs, bool drawing) {
  const auto set = [&](const char* member, Variant v) { dev_.step([&] { dev_.let(member, v); }); };
  if (name == "B" || name == "STRONG") return set("FONTBOLD", true);
  if (name == "/B" || name == "/STRONG") return set("FONTBOLD", start_.bold);
  if (name == "U") return set("FONTUNDERLINE", true);
  if (name == "/U") return set("FONTUNDERLINE", start_.underline);
  if (name == "I") return set("FONTITALIC", true);
  if (name == "/I") return set("FONTITALIC", start_.italic);
  if (name == "FONT") {
    if (attrs->EXISTS("FACE")) dev_.step([&] { dev_.let("FONTNAME", Variant(attrs->PROPERTY("FACE").toString())); });
    if (attrs->EXISTS("SIZE")) dev_.step([&] { dev_.let("FONTSIZE", Variant(attrs->PROPERTY("SIZE").toDouble())); });
    if (drawing && attrs->EXISTS("COLOR"))
      dev_.step([&] { dev_.let("ForeColor", Variant(attrs->PROPERTY("COLOR").toLong())); });
    return;
  }
  if (name == "/FONT") {
    set("FONTNAME", start_.name);
    set("FONTSIZE", start_.size);
    if (drawing) set("ForeColor", start_.color);
    return;
  }
  if (!drawing) {
    // Handled here for measuring only; while drawing, drawTag takes these tags first because it
    // must also shift the position. Both places use 0.7, and a difference would make drawn words
    // wider or narrower than measured.
    if (name == "SUP" || name == "SUB") return set("FONTSIZE", start_.size * 0.7);
    if (name == "/SUP" || name == "/SUB") return set("FONTSIZE", start_.size);
    return;
  }
  if (name == "S" || name == "STRIKE") return set("FONTSTRIKETHRU", true);
  if (name == "/S" || name == "/STRIKE") return set("FONTSTRIKETHRU", start_.strike);
  if (name == "BIG") return set("FONTSIZE", start_.size * 1.2);
  if (name == "SMALL") return set("FONTSIZE", start_.size * 0.8);
  if (name == "/BIG" || name == "/SMALL") return set("FONTSIZE", start_.size);
  if (name == "/COLOR") return set("ForeColor", start_.color);
  // Packs red into the lowest byte, then green, then blue: DARKCYAN (0, 128, 128) gives 32768 +
  // 8388608 = 8421376.
  if (const EngineColorName* c = engineColor(name)) return set("ForeColor", c->r | c->g << 8 | c->b << 16);
  // A closing colour tag is recognised by looking up its name without the slash. The length test
  // keeps a lone slash out.
  if (name.size() > 1 && name[0] == '/' && engineColor(std::string_view(name).substr(1)) != nullptr)
    return set("ForeColor", start_.color);
}

// ---- drawing ---------------------------------------------------------------------------------

tMultiTextPoint Render::turn(double x, double y) const {
  // Layout is computed upright and points are turned about the frame's corner only for output.
  // With c = 0 and s = 1, a point 10 to the right of the corner lands 10 below it.
  const double dx = x - frame.x1, dy = y - frame.y1;
  return {frame.x1 + dx * frame.c - dy * frame.s, frame.y1 + dx * frame.s + dy * frame.c};
}

void Render::drawRound(bool first) {
  // Every round starts again from the caller's alignment, since tags in the round before may have
  // changed it.
  align_ = options.alignment;
  offset_ = 0;
  // For a frame 100 high and text 40 high, the first line starts 30 below the frame's top when
  // centred and 60 below it at the bottom.
  switch (engineVertical(align_)) {
    case 0: y_ = frame.y1 + frame.h / 2 - totalHeight / 2; break;
    case 2: y_ = frame.y1 + frame.h - totalHeight; break;
    default: y_ = frame.y1; break;
  }
  int32_t widest = 0;
  for (const Line& line : lines) {
    // Keeps the line's unshifted position for the closing tags of raised and lowered text. A shift
    // still open from the line before is added only afterwards.
    top_ = y_;
    y_ += offset_;
    std::string text = line.text;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // Centring a line of 80 in a frame of 200 starts it 60 from the left edge. Justified lines
    // start at the left, and drawWord widens their gaps.
    switch (engineHorizontal(align_)) {
      case 1: x_ = frame.x1 + frame.w / 2 - line.width / 2.0; break;
      case 2: x_ = frame.x1 + frame.w - line.width; break;
      default: x_ = frame.x1; break;
    }
    cutTokens(text, [&](std::string_view w) { drawWord(std::string(w), line); },
              [&](std::string_view t) { drawTag(t, line, first); });
    // Takes the open shift off again, so raised or lowered text that runs past the line end does
    // not change the line spacing.
    y_ = y_ + line.height - offset_;
    widest = std::max(widest, line.width);
  }
  lastWidth = widest;
  lastHeight = y_ - frame.y1;
  endY = y_;
}

void Render::drawWord(const std::string& word, const Line& line) {
  const std::string decoded = mdl_DrawMultiText::hDecodeEntities(word);
  // Compared with a margin far below a pixel: a turned frame's edges carry rounding noise, and a
  // line that ends exactly on the bottom edge (bottom alignment) must not vanish by it.
  constexpr double kEdge = 1e-6;
  // A line that does not fit completely is left out, not clipped. The position still advances
  // below, so tags and links later in the line keep their places.
  const bool visible = y_ >= frame.y1 - kEdge && y_ + line.height <= frame.y1 + frame.h + kEdge;
  if (visible) {
    if (kind_ == Kind::Multi) {
      const tMultiTextPoint p = turn(x_, y_);
      bool placed = dev_.step([&] { dev_.let("CurrentX", Variant(p.x)); });
      placed = dev_.step([&] { dev_.let("CurrentY", Variant(p.y)); }) && placed;
      // The position is tested first because a turned point that is not finite cannot be drawn at.
      if (std::isfinite(p.x) && std::isfinite(p.y))
        dev_.step([&] { mdl_DrawMultiText::hDrawWord(dev_.obj, decoded, options); });
    } else {
      // These calls do not go through step, so an error of the surface ends the render and reaches
      // the caller.
      const auto at = [&](double x, double y) {
        dev_.let("CurrentX", Variant(x));
        dev_.let("CurrentY", Variant(y));
        printWord(dev_.obj, decoded);
      };
      if (border) {
        const Variant saved = dev_.get("ForeColor");
        dev_.let("ForeColor", Variant(borderColor));
        static constexpr int kTaggedAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                                    {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
        // The outline is eight copies of the word, each one unit away, in the border colour. The
        // word itself must come last to lie on top.
        for (const auto& o : kTaggedAround) at(x_ + o[0], y_ + o[1]);
        // Puts back the colour that was current, not the start colour, so colour tags stay in
        // force behind an outlined word.
        dev_.let("ForeColor", saved);
      }
      at(x_, y_);
    }
  }
  double tw = 0;
  dev_.step([&] { tw = dev_.textWidth(decoded); });
  x_ += tw;
  // Spare width is shared among the gaps: a line of 170 with 4 words in a frame of 200 adds 30 / 3
  // = 10 after each word.
  if (engineHorizontal(align_) == 3 && line.words >= 2) x_ += (frame.w - line.width) / (line.words - 1);
}

void Render::drawTag(std::string_view text, const Line& line, bool first) {
  const EngineTag tag = engineReadTag(text);
  const std::string& name = tag.name;
  if (name == "HR") {
    double h = 0;
    dev_.step([&] { h = dev_.textHeight("a"); });
    if (kind_ == Kind::Tagged) {
      // The rule is a filled box across the frame: with a text height of 20 it reaches from 6 to 8
      // below the current position.
      dev_.invoke("Line", frame.x1, y_ + 0.3 * h, frame.x1 + frame.w, y_ + 0.4 * h, dev_.get("ForeColor"),
                  std::string("BF"));
      return;
    }
    tMultiTextQuad q;
    mdl_DrawMultiText::hRectQuad(q, frame.x1, y_ + 0.3 * h, frame.x1 + frame.w, y_ + 0.4 * h);
    // The corners are turned one by one, so the rule follows a rotated frame. They are numbered
    // from 1.
    for (size_t i = 1; i <= 4; ++i) q.p[i] = turn(q.p[i].x, q.p[i].y);
    dev_.step([&] { dev_.let("FillStyle", Variant(int32_t{0})); });
    dev_.step([&] { dev_.let("DrawStyle", Variant(int32_t{5})); });
    dev_.step([&] { dev_.let("FillColor", dev_.get("ForeColor")); });
    dev_.step([&] { mdl_DrawMultiText::hFillQuad(q, dev_.obj); });
    // The styles are set to fixed values after the fill, not back to what the surface had before.
    dev_.step([&] { dev_.let("FillStyle", Variant(int32_t{1})); });
    dev_.step([&] { dev_.let("DrawStyle", Variant(int32_t{0})); });
    return;
  }
  if (name == "RIGHT") {
    // Applies to the following lines too, until a closing tag. The vertical part of the alignment
    // is dropped here, which is harmless because it was read at the start of the round.
    align_ = 2;
    x_ = frame.x1 + frame.w - line.width;
    return;
  }
  if (name == "CENTER") {
    align_ = 1;
    x_ = frame.x1 + frame.w / 2 - line.width / 2.0;
    return;
  }
  if (name == "LEFT" || name == "BLOCK") {
    align_ = name == "LEFT" ? 0 : 3;
    x_ = frame.x1;
    return;
  }
  if (name == "/RIGHT" || name == "/CENTER" || name == "/LEFT" || name == "/BLOCK") {
    // The current position stays, so the caller's alignment decides the starting point again only
    // from the next line on.
    align_ = options.alignment;
    return;
  }
  if (name == "SUP" || name == "SUB") {
    double a = 0;
    dev_.step([&] { a = dev_.textHeight("A"); });
    // Measured before the font shrinks, so the shift follows the full size: a height of 20 raises
    // by 2 or lowers by 6.
    offset_ = (name == "SUP" ? -0.1 : 0.3) * a;
    dev_.step([&] { dev_.let("FONTSIZE", Variant(start_.size * 0.7)); });
    y_ += offset_;
    return;
  }
  if (name == "/SUP" || name == "/SUB") {
    // Goes back to the line's stored position instead of subtracting, so no rounding is left over.
    y_ = top_;
    offset_ = 0;
    dev_.step([&] { dev_.let("FONTSIZE", Variant(start_.size)); });
    return;
  }
  if (name == "IMG") {
    // Loaded even when the tag gives both sizes, because here the picture itself is painted.
    mdl_DrawMultiText::hLoadImage(tag.attrs->PROPERTY("SRC").toString());
    const double w = pictureExtent(tag.attrs, "WIDTH", true);
    const double h = pictureExtent(tag.attrs, "HEIGHT", false);
    dev_.step([&] {
      const ObjectRef picture = engineHolder().Picture();
      dev_.invoke("PaintPicture", picture, x_, y_, w, h);
    });
    x_ += w;
    return;
  }
  if (name == "A") return linkOpen(tag.attrs, first);
  if (name == "/A") return linkClose(first);
  applyFontTag(name, tag.attrs, true);
}

void Render::linkOpen(const Ref<cls_Propertylist>& attrs, bool first) {
  if (kind_ == Kind::Multi) dev_.step([&] { dev_.let("ForeColor", Variant(options.linkColor)); });
  dev_.step([&] { dev_.let("FONTUNDERLINE", Variant(true)); });
  // The second round needs only the link's look; its record was made in the first.
  if (!first) return;
  double bar = 0;
  dev_.step([&] { bar = dev_.textHeight("|"); });
  const std::string target = attrs->PROPERTY("HREF").toString();
  if (kind_ == Kind::Multi) {
    // An empty list first gets a blank entry, so link records begin at index 1.
    if (multiLinks->empty()) multiLinks->emplace_back();
    tMultiTextLink link;
    link.target = target;
    link.startX = x_;
    link.startY = y_;
    link.lineHeight = bar;
    multiLinks->push_back(std::move(link));
  } else {
    if (taggedLinks->empty()) taggedLinks->emplace_back();
    mdl_Draw::LinkArea link;
    link.Target = target;
    toWhole(x_, link.StartX);
    toWhole(y_, link.StartY);
    toWhole(bar, link.LineHeight);
    taggedLinks->push_back(std::move(link));
  }
}

void Render::linkClose(bool first) {
  if (first) {
    // The regions of a link: the rest of its first line, the full lines between, the start of
    // its last line (one rectangle when it stays on one line).
    double sx = 0, sy = 0, h = 0;
    if (kind_ == Kind::Multi) {
      // Makes sure that back() has an entry to refer to when a closing tag comes without any link
      // before it.
      if (multiLinks->empty()) multiLinks->emplace_back();
      tMultiTextLink& l = multiLinks->back();
      l.endX = x_;
      l.endY = y_;
      sx = l.startX, sy = l.startY, h = l.lineHeight;
    } else {
      if (taggedLinks->empty()) taggedLinks->emplace_back();
      mdl_Draw::LinkArea& l = taggedLinks->back();
      toWhole(x_, l.EndX);
      toWhole(y_, l.EndY);
      sx = l.StartX, sy = l.StartY, h = l.LineHeight;
    }
    // The count is raised before each use, so slot 0 stays empty and the at most three regions
    // fit.
    std::array<tMultiTextQuad, 4> regions{};
    int32_t count = 0;
    const double right = frame.x1 + frame.w;
    if (sy == y_) {
      mdl_DrawMultiText::hRectQuad(regions[static_cast<size_t>(++count)], sx, sy, x_, sy + h);
    } else {
      // A link from y 0 to y 40 with height 20 gives 0 to 20, 20 to 39 and 40 to 60. Ending at y
      // 20 it has no full lines between, and the middle one is left out.
      mdl_DrawMultiText::hRectQuad(regions[static_cast<size_t>(++count)], sx, sy, right, sy + h);
      if (sy + h < y_) mdl_DrawMultiText::hRectQuad(regions[static_cast<size_t>(++count)], frame.x1, sy + h, right, y_ - 1);
      mdl_DrawMultiText::hRectQuad(regions[static_cast<size_t>(++count)], frame.x1, y_, x_, y_ + h);
    }
    const bool highlight = options.highlightLinks;
    if (kind_ == Kind::Multi) {
      tMultiTextLink& l = multiLinks->back();
      for (int32_t r = 1; r <= count; ++r)
        for (size_t i = 1; i <= 4; ++i) {
          tMultiTextPoint& p = regions[static_cast<size_t>(r)].p[i];
          p = turn(p.x, p.y);
          // The first corner starts the bounds and the others widen them, giving the upright box
          // around all turned regions.
          if (r == 1 && i == 1) {
            l.minX = l.maxX = p.x;
            l.minY = l.maxY = p.y;
          } else {
            l.minX = std::min(l.minX, p.x);
            l.maxX = std::max(l.maxX, p.x);
            l.minY = std::min(l.minY, p.y);
            l.maxY = std::max(l.maxY, p.y);
          }
        }
      l.regions = regions;
      l.regionCount = count;
      // Asked for after any closed link here, with or without highlighting.
      secondRound_ = true;
      if (highlight) {
        dev_.step([&] { dev_.let("FillStyle", Variant(int32_t{0})); });
        dev_.step([&] { dev_.let("DrawStyle", Variant(int32_t{5})); });
        dev_.step([&] { dev_.let("FillColor", Variant(options.linkBackColor)); });
        for (int32_t r = 1; r <= count; ++r)
          dev_.step([&] { mdl_DrawMultiText::hFillQuad(regions[static_cast<size_t>(r)], dev_.obj); });
        dev_.step([&] { dev_.let("FillStyle", Variant(int32_t{1})); });
        dev_.step([&] { dev_.let("DrawStyle", Variant(int32_t{0})); });
      }
    } else if (highlight) {
      // Text printed so far in this round lies under the backgrounds; the second round prints
      // it again on top.
      secondRound_ = true;
      for (int32_t r = 1; r <= count; ++r) {
        const tMultiTextQuad& q = regions[static_cast<size_t>(r)];
        // The surface's box needs two opposite corners, here 1 and 3. That suffices because
        // regions of this kind are not turned.
        dev_.invoke("Line", q.p[1].x, q.p[1].y, q.p[3].x, q.p[3].y, options.linkBackColor, std::string("BF"));
      }
    }
  }
  // Only the Multi kind changed the colour when the link opened, so only it sets one back.
  if (kind_ == Kind::Multi) dev_.step([&] { dev_.let("ForeColor", Variant(start_.color)); });
  dev_.step([&] { dev_.let("FONTUNDERLINE", Variant(false)); });
}

}  // namespace zrv::stavik::markup
