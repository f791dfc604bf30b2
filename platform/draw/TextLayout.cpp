/*
 * Turns a text, a rectangle and format flags into placed lines, without drawing anything.
 * layoutText resolves the "&" prefixes into paragraphs, wraps them, shortens lines that are too
 * wide, and then gives each line its position and runs. The stages hand on pieces of text with a
 * mark, the byte index of the underlined character, which has to be moved or dropped whenever text
 * is cut. Widths come from one LayoutWidths object, so wrapping, cutting and placing agree on tab
 * stops and advances.
 */
#include "platform/draw/TextLayout.h"

#include <algorithm>

#include "platform/draw/Font.h"

namespace zrv::draw {
namespace {

// A line's text after prefix processing, with the position of its underlined byte (-1: none).
struct LayoutPiece {
  std::string text;
  int32_t mark = -1;
};

// Measures by adding up single byte advances. It keeps a reference to the measurer, which must
// outlive it.
class LayoutWidths {
 public:
  LayoutWidths(const TextMeasure& m, uint32_t format) : m_(m) {
    expandTabs_ = format & DT_EXPANDTABS;
    int32_t count = 8;
    // A count of 4 with an average width of 6 puts stops every 24 units; a count of 0 falls back
    // to 8. The lower bounds of 1 below keep tab_ from being zero, as next divides by it.
    if ((format & DT_TABSTOP) && ((format >> 8) & 0xFF) != 0) count = static_cast<int32_t>((format >> 8) & 0xFF);
    tab_ = std::max<int32_t>(1, count * std::max<int32_t>(1, m.aveCharWidth()));
  }

  // Width of text starting at pen position x (tabs reach the next stop).
  int32_t width(std::string_view s, int32_t x = 0) const {
    // The sum is 64 bits wide and capped at the end, so a very long text cannot overflow the
    // result.
    int64_t pen = x;
    for (unsigned char c : s) pen = next(pen, c);
    return static_cast<int32_t>(std::min<int64_t>(pen - x, INT32_MAX));
  }
  int64_t next(int64_t pen, unsigned char c) const {
    // Moves to the stop strictly after the pen: with stops every 48, 0 goes to 48, 48 to 96 and 50
    // to 96.
    if (c == '\t' && expandTabs_) return (pen / tab_ + 1) * tab_;
    return pen + m_.advance(c);
  }
  bool expandTabs() const { return expandTabs_; }

 private:
  const TextMeasure& m_;
  bool expandTabs_ = false;
  int32_t tab_ = 64;
};

// Cuts a line so that it and "..." fit into limit, by the ellipsis kind.
void layoutEllipsis(LayoutPiece& line, int32_t limit, uint32_t format, const LayoutWidths& w) {
  if (w.width(line.text) <= limit) return;
  const std::string dots = "...";
  const int32_t dotsWidth = w.width(dots);
  if (format & DT_PATH_ELLIPSIS) {
    const size_t slash = line.text.find_last_of("\\/");
    if (slash != std::string::npos && slash > 0) {
      const std::string tail = line.text.substr(slash);
      const int32_t tailWidth = w.width(tail);
      // With 10 units per character and a limit of 100, "C:\folder\a.txt" has its last separator
      // at 9 and a tail of 60. Keep shrinks to 1 (10 + 30 + 60) and the line becomes "C...\a.txt".
      size_t keep = slash;
      while (keep > 0 && w.width(std::string_view(line.text).substr(0, keep)) + dotsWidth + tailWidth > limit) --keep;
      if (keep > 0 || dotsWidth + tailWidth <= limit) {
        line.text = line.text.substr(0, keep) + dots + tail;
        // A mark in the removed middle is lost, one in the tail moves with it. In the example
        // above the "a" goes from 10 to 10 - 8 + 3 = 5.
        if (line.mark >= static_cast<int32_t>(keep)) {
          line.mark = line.mark >= static_cast<int32_t>(slash) ? line.mark - static_cast<int32_t>(slash - keep) + 3 : -1;
        }
        return;
      }
      line.text = dots + tail;
      line.mark = line.mark >= static_cast<int32_t>(slash) ? line.mark - static_cast<int32_t>(slash) + 3 : -1;
      // Still too wide: the end goes as well.
      LayoutPiece rest{line.text, line.mark};
      // Only the end flag is passed on, so this recursion goes one level deep.
      layoutEllipsis(rest, limit, DT_END_ELLIPSIS, w);
      line = rest;
      return;
    }
  }
  // Keep may reach 0, which leaves just the dots even if they are wider than the limit.
  size_t keep = line.text.size();
  while (keep > 0 && w.width(std::string_view(line.text).substr(0, keep)) + dotsWidth > limit) --keep;
  // If "hello world" is cut at 8, inside the second word, k goes back to 5 and gives "hello...".
  // When the first word itself is too long, k ends at 0 and the cut between characters stands.
  if (format & DT_WORD_ELLIPSIS) {
    // Back to the end of a word: the kept part must end before a space.
    size_t k = keep;
    while (k > 0 && k < line.text.size() && line.text[k] != ' ') --k;
    while (k > 0 && line.text[k - 1] == ' ') --k;
    if (k > 0) keep = k;
  }
  line.text = line.text.substr(0, keep) + dots;
  if (line.mark >= static_cast<int32_t>(keep)) line.mark = -1;
}

// Splits a paragraph into lines no wider than limit, breaking between words.
void layoutWrap(const LayoutPiece& para, int32_t limit, const LayoutWidths& w, std::vector<LayoutPiece>& out) {
  const std::string& s = para.text;
  size_t start = 0;
  while (true) {
    // Longest run from start that fits, ending at a word boundary when possible.
    size_t end = start;
    size_t lastBreak = std::string::npos;  // end of the last word that fits
    int64_t pen = 0;
    while (end < s.size()) {
      const unsigned char c = static_cast<unsigned char>(s[end]);
      const int64_t after = w.next(pen, c);
      // A space is taken even beyond the limit, so blanks after a fitting word do not push that
      // word to the next line.
      if (c == ' ') {
        lastBreak = end;
        pen = after;
        ++end;
        continue;
      }
      // The test end > start lets one byte through even when the limit is zero or negative;
      // without it the loop would not advance.
      if (after > limit && end > start) break;
      pen = after;
      ++end;
    }
    // The line ends at cut and the next one starts at resume; the spaces between them belong to
    // neither. Spaces at the end of the paragraph are kept.
    size_t cut = end;
    size_t resume = end;
    if (end < s.size()) {
      if (lastBreak != std::string::npos && lastBreak > start) {
        cut = lastBreak;
        resume = lastBreak;
      }
      // A word wider than the line is broken where the line is full (cut = end).
    }
    while (cut > start && s[cut - 1] == ' ' && cut != s.size()) --cut;
    while (resume < s.size() && s[resume] == ' ') ++resume;
    LayoutPiece line{s.substr(start, cut - start), -1};
    // The mark becomes relative to its line: 5 in the paragraph is 1 in a line starting at 4.
    if (para.mark >= static_cast<int32_t>(start) && para.mark < static_cast<int32_t>(cut)) {
      line.mark = para.mark - static_cast<int32_t>(start);
    }
    out.push_back(std::move(line));
    if (resume >= s.size()) break;
    start = resume;
  }
}

}  // namespace

TextLayout layoutText(std::string_view text, const LayoutRect& rect, uint32_t format, const TextMeasure& measure) {
  TextLayout result;
  // Must be built before the next statement clears bits 8-15, since the tab count is read from
  // them.
  const LayoutWidths widths(measure, format);
  // With DT_TABSTOP bits 8-15 are the tab count, not the flags that otherwise live there.
  if (format & DT_TABSTOP) format &= ~0xFF00u;
  result.clip = !(format & DT_NOCLIP);
  result.drawText = !(format & DT_PREFIXONLY);
  const bool single = format & DT_SINGLELINE;
  const bool prefix = !(format & DT_NOPREFIX);
  const bool underline = prefix && !(format & DT_HIDEPREFIX);

  // Paragraphs, with the prefix characters resolved.
  std::vector<LayoutPiece> paras;
  bool marked = false;
  {
    LayoutPiece cur;
    // Tells an empty last paragraph from none: "a\n" gives one paragraph, "a\n\n" gives two.
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (!single && (c == '\r' || c == '\n')) {
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        paras.push_back(std::move(cur));
        cur = LayoutPiece{};
        any = false;
        continue;
      }
      any = true;
      if (prefix && c == '&') {
        if (i + 1 >= text.size()) continue;
        if (text[i + 1] == '&') {
          cur.text.push_back('&');
          ++i;
          continue;
        }
        // The mark is the place the next byte will take, so "E&xit" marks 1. If a line break
        // follows the "&", the mark lies past the text and the range check before the underline
        // ignores it.
        if (!marked && underline) {
          cur.mark = static_cast<int32_t>(cur.text.size());
          marked = true;
        }
        continue;
      }
      cur.text.push_back(c);
    }
    if (any) paras.push_back(std::move(cur));
  }

  const int32_t width = rect.right - rect.left;
  std::vector<LayoutPiece> lines;
  for (LayoutPiece& p : paras) {
    if ((format & DT_WORDBREAK) && !single) layoutWrap(p, width, widths, lines);
    else lines.push_back(std::move(p));
  }
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    for (LayoutPiece& l : lines) layoutEllipsis(l, width, format, widths);
  }

  const int32_t lineHeight = measure.lineHeight() + ((format & DT_EXTERNALLEADING) ? measure.externalLeading() : 0);
  int32_t y = rect.top;
  if (single && !lines.empty()) {
    // A line higher than the rectangle starts above its top. With a height of 20 and a line of 13,
    // y is 3 below the top.
    if (format & DT_VCENTER) y = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
    else if (format & DT_BOTTOM) y = rect.bottom - lineHeight;
  }
  int32_t widest = 0;
  for (const LayoutPiece& l : lines) {
    LayoutLine out;
    out.width = widths.width(l.text);
    widest = std::max(widest, out.width);
    if (format & DT_CENTER) out.x = rect.left + (width - out.width) / 2;
    else if (format & DT_RIGHT) out.x = rect.right - out.width;
    else out.x = rect.left;
    out.y = y;
    // Runs: split at tabs when they expand, each run starting at its tab stop.
    if (widths.expandTabs()) {
      // The pen counts from the line's own start, so tab stops shift along with a centred or
      // right-aligned line.
      int64_t pen = 0;
      size_t runStart = 0;
      int32_t runX = 0;
      // The index runs one past the text to close the last run. Adjacent tabs produce no empty
      // runs.
      for (size_t i = 0; i <= l.text.size(); ++i) {
        if (i == l.text.size() || l.text[i] == '\t') {
          if (i > runStart) out.runs.push_back({l.text.substr(runStart, i - runStart), out.x + runX});
          if (i == l.text.size()) break;
          pen = widths.next(pen, '\t');
          runStart = i + 1;
          runX = static_cast<int32_t>(pen);
          continue;
        }
        pen = widths.next(pen, static_cast<unsigned char>(l.text[i]));
      }
    } else if (!l.text.empty()) {
      out.runs.push_back({l.text, out.x});
    }
    if (l.mark >= 0 && l.mark < static_cast<int32_t>(l.text.size())) {
      out.underlineX = out.x + widths.width(std::string_view(l.text).substr(0, static_cast<size_t>(l.mark)));
      const int32_t end = out.x + widths.width(std::string_view(l.text).substr(0, static_cast<size_t>(l.mark) + 1));
      out.underlineWidth = end - out.underlineX;
    }
    result.lines.push_back(std::move(out));
    y += lineHeight;
  }
  const int32_t total = static_cast<int32_t>(lines.size()) * lineHeight;
  // By now y is below the line: in the case above 3 + 13 = 16, while the bounds still use the
  // plain total.
  if (single && !lines.empty() && (format & (DT_VCENTER | DT_BOTTOM))) result.height = y - rect.top;
  else result.height = total;
  result.bounds = {rect.left, rect.top, rect.left + widest, rect.top + total};
  return result;
}

int32_t FontMeasure::advance(unsigned char c) const { return font_.advance(c); }
int32_t FontMeasure::lineHeight() const { return font_.metrics().height; }
int32_t FontMeasure::externalLeading() const { return font_.metrics().externalLeading; }
int32_t FontMeasure::aveCharWidth() const { return font_.metrics().aveCharWidth; }

}  // namespace zrv::draw
