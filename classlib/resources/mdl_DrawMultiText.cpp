/*
 * Draws marked-up text in a frame that may be turned to any whole angle, and answers which link
 * lies under a point. hDrawMultiText computes the frame, hands it to the markup renderer with the
 * options and the link list, and then keeps the measured sizes for the thread. The other functions
 * are the pieces of such a drawing: decoding text, filling quads, putting out one word and
 * fetching a picture into a shared holder. Sizes and the word observer belong to one thread, while
 * the picture sources are shared by all threads under a lock.
 */
#include "classlib/resources/mdl_DrawMultiText.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "classlib/core/Services.h"
#include "classlib/core/frm_ResourceControls.h"
#include "classlib/resources/MarkupEngine.h"
#include "classlib/system/cls_FileTool.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/Gdi.h"
#include "platform/draw/PictureObject.h"

namespace zrv::stavik::mdl_DrawMultiText {

namespace {

// The program's own value of pi: the frame's tie-breaks and the fixtures that check them rest on it.
constexpr double kMarkupPi = 3.14159;

// Sizes of the last block whose run succeeded on this thread; a failed run leaves them as they
// were.
struct MarkupResults {
  double width = 0;
  double height = 0;
  double textHeight = 0;
};
thread_local MarkupResults tMarkupResults;
// Belongs to the thread that set it, so words drawn on other threads are not reported to it. An
// empty function switches reporting off.
thread_local std::function<void(const WordOutput&)> tMarkupObserver;

// Guards gMarkupSources. Readers copy the set under the lock and load pictures after releasing it,
// so a slow download does not block other threads.
std::mutex gMarkupSourcesLock;
PictureSources gMarkupSources;

double markupDistance(const tMultiTextPoint& a, const tMultiTextPoint& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
}

// Moves p by the vector that leads from minus to plus: (5, 5) with minus (2, 1) and plus (0, 0)
// becomes (3, 4).
tMultiTextPoint markupShift(const tMultiTextPoint& p, const tMultiTextPoint& minus, const tMultiTextPoint& plus) {
  return {p.x - minus.x + plus.x, p.y - minus.y + plus.y};
}

uint32_t markupColorRef(int32_t colour) {
  gdi::COLORREF rgb = 0;
  // If the translation fails, the low 24 bits of the value are taken as the colour.
  if (gdi::OleTranslateColor(static_cast<gdi::OLE_COLOR>(colour), 0, &rgb) != 0) rgb = static_cast<uint32_t>(colour) & 0xFFFFFF;
  return rgb;
}

void markupTextOut(gdi::HDC dc, const gdi::LOGFONTA& lf, int32_t x, int32_t y, const std::string& word, uint32_t colour,
                   bool inPath) {
  // The observer hears of the word before it is put out, with the position in device pixels. An
  // outlined word is reported once for each pass, not once in all.
  if (tMarkupObserver) {
    WordOutput o;
    o.word = word;
    o.x = x;
    o.y = y;
    o.color = colour;
    o.weight = lf.lfWeight;
    o.escapement = lf.lfEscapement;
    o.quality = lf.lfQuality;
    o.inPath = inPath;
    tMarkupObserver(o);
  }
  gdi::TextOutA(dc, x, y, word.data(), static_cast<int>(word.size()));
}

ObjectRef markupDefaultResource(const std::string& name) {
  return dispatch::invoke(Services::get("RESOURCE"), "ITEM", name, int32_t{0}, true, true).toObject();
}

ObjectRef markupDefaultFile(const std::string& path) { return draw::LoadPicture(path); }

ObjectRef markupDefaultDownload(const std::string& url) {
  auto files = Services::get<cls_FileTool>("FILE");
  const std::string temporary = files->TEMPORARY("zrv-temp");
  // Deletes the temporary file on every way out, also when the download or the loading raises. A
  // failed deletion is swallowed, because an exception must not leave a destructor.
  struct Remove {
    Ref<cls_FileTool>& files;
    const std::string& name;
    ~Remove() {
      try {
        files->DELETE(name, false);
      } catch (const Error&) {
      }
    }
  } remove{files, temporary};
  const bool done = dispatch::invoke(Services::get("INTERNET.HTTP"), "DOWNLOAD", url, temporary, std::string(),
                                     std::string(), false)
                        .toBool();
  // The null result makes hLoadImage keep the substitute picture it has already set.
  if (!done) return nullptr;
  return draw::LoadPicture(temporary);
}

PictureSources markupSources() {
  std::lock_guard<std::mutex> g(gMarkupSourcesLock);
  PictureSources s = gMarkupSources;
  // Each source falls back to its default on its own, so a caller may replace just one of them.
  if (!s.resource) s.resource = markupDefaultResource;
  if (!s.file) s.file = markupDefaultFile;
  if (!s.download) s.download = markupDefaultDownload;
  return s;
}

bool markupContainsNoCase(const std::string& text, std::string_view what) {
  // Only the text is converted to upper case, so the caller must pass what in upper case already.
  return upper(text).find(what) != std::string::npos;
}

}  // namespace

// ---- language --------------------------------------------------------------------------------

std::string hDecodeEntities(std::string_view pText) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&lt;", '<'},           {"&gt;", '>'},           {"&Auml;", '\xC4'}, {"&Ouml;", '\xD6'},
      {"&Uuml;", '\xDC'},      {"&auml;", '\xE4'},      {"&ouml;", '\xF6'}, {"&uuml;", '\xFC'}};
  std::string s(pText);
  if (s.find('&') == std::string::npos) return s;
  // One pass over the whole text per entity. The comparison is case-sensitive, which keeps &Auml;
  // and &auml; apart, and entities not in the table stay in the text as written.
  for (const auto& [entity, ch] : kEntities) {
    size_t at = 0;
    while ((at = s.find(entity, at)) != std::string::npos) {
      s.replace(at, entity.size(), 1, ch);
      at += 1;
    }
  }
  return s;
}

std::string hBreaksToTags(std::string_view pText) {
  std::string out;
  out.reserve(pText.size());
  for (size_t i = 0; i < pText.size(); ++i) {
    const char c = pText[i];
    if (c == '\r') {
      out += "<br>";
      // A carriage return and its line feed count as one break: "a\r\n\nb" becomes "a<br><br>b".
      if (i + 1 < pText.size() && pText[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "<br>";
    } else {
      out += c;
    }
  }
  return out;
}

void hCutTokens(std::string_view pText, const std::function<void(std::string_view)>& onWord,
                const std::function<void(std::string_view)>& onTag) {
  markup::cutTokens(pText, [&](std::string_view w) { onWord(w); }, [&](std::string_view t) { onTag(t); });
}

// ---- frame -----------------------------------------------------------------------------------

void hIntersectLines(std::array<tMultiTextPoint, 15>& rPoints, int a, int b, int c, int d, int e) {
  const auto at = [&](int i) -> tMultiTextPoint& { return rPoints[static_cast<size_t>(i)]; };
  // Copied before anything is written, so e may name one of the input points. When the lines are
  // parallel, point e keeps its previous value.
  const tMultiTextPoint pa = at(a), pb = at(b), pc = at(c), pd = at(d);
  tMultiTextPoint out;
  if (pa.x != pb.x && pc.x != pd.x) {
    const double m1 = (pb.y - pa.y) / (pb.x - pa.x);
    const double m2 = (pd.y - pc.y) / (pd.x - pc.x);
    const double k1 = pa.y - m1 * pa.x;
    const double k2 = pc.y - m2 * pc.x;
    if (m1 == m2) return;
    // Example: the line through (0, 0) and (1, 1) has m1 = 1, k1 = 0, the one through (0, 4) and
    // (1, 3) has m2 = -1, k2 = 4; they meet at x = 4 / 2 = 2 and y = 4 / 2 = 2.
    out = {(k2 - k1) / (m1 - m2), (m1 * k2 - m2 * k1) / (m1 - m2)};
  } else if (pa.y == pb.y) {
    out = {pc.x, pa.y};
  } else if (pc.y == pa.y) {
    out = {pa.x, pc.y};
  } else {
    if (pd.y == pc.y) return;
    // At least one line is vertical here, so x is written as a function of y; a vertical line then
    // has slope 0 instead of a division by zero. Example: x = 3 (l1 = 0, k1 = 3) and the line
    // through (0, 2) and (2, 4) (l2 = 1, k2 = -2) meet at (3, 5).
    const double l1 = (pb.x - pa.x) / (pb.y - pa.y);
    const double k1 = pa.x - l1 * pa.y;
    const double l2 = (pd.x - pc.x) / (pd.y - pc.y);
    const double k2 = pc.x - l2 * pc.y;
    if (l1 == l2) return;
    out = {(l1 * k2 - l2 * k1) / (l1 - l2), (k2 - k1) / (l1 - l2)};
  }
  if (!std::isfinite(out.x) || !std::isfinite(out.y)) return;
  at(e) = out;
}

Frame hComputeFrame(double x1, double y1, double x2, double y2, tMultiTextOptions& rOptions) {
  Frame f;
  // An inner frame needs ordered corners for the edge comparisons below; an outer frame keeps them
  // in the order given.
  if (!rOptions.outer) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
  }
  const double rounded = numtext::roundHalfEven(rOptions.angle);
  // Written as a negated range test so that NaN is rejected too; converting such a value to an
  // integer would be undefined.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) raise(err::Overflow);
  const auto a = static_cast<int32_t>(rounded) % 360;
  // Turns the angle round and brings it into 0 to 359: 30 becomes 330, -30 becomes 30 and 0 stays
  // 0. The result is written back into the caller's options.
  double t = 360 - a;
  if (t < 0) t += 360;
  if (t >= 360) t -= 360;
  rOptions.angle = t;
  // Undoes the reversal for the geometry: a stored 330 gives 30 degrees, and since y grows
  // downward the text direction (c, s) = (0.866, 0.5) runs down to the right.
  const double r = (360 - t) * kMarkupPi / 180;
  const double c = std::cos(r), s = std::sin(r);

  auto& p = f.points;
  p[1] = {x1, y1};
  p[2] = {x2, y1};
  p[3] = {x1, y2};
  p[4] = {x2, y2};
  // Points 11 to 14 keep the original corners in the order top left, top right, bottom left,
  // bottom right, because points 1 to 4 are moved below.
  for (int i = 1; i <= 4; ++i) p[static_cast<size_t>(10 + i)] = p[static_cast<size_t>(i)];
  const double d = markupDistance(p[1], p[4]);

  // Helper points: 6 lies from the first corner along the text direction, 7 from the last corner
  // at a right angle to it. The two lines meet where the turned frame has its corner 2.
  p[6] = {x1 + d * c, y1 + d * s};
  p[7] = {x2 + d * s, y2 - d * c};
  if (rOptions.outer) {
    hIntersectLines(p, 1, 6, 7, 4, 2);
  } else {
    // The inner frame must not leave the rectangle. If the meeting point 8 lies beyond an edge,
    // corner 2 is pulled back to that edge and the adjoining corner moves by the same vector,
    // which keeps the right angles. Example: (0, 0)-(100, 100) at 30 degrees gives point 8 =
    // (118.3, 68.3), so corner 2 becomes (100, 57.7) and corner 4 becomes (81.7, 89.4).
    hIntersectLines(p, 11, 6, 7, 14, 8);
    if (p[8].y < y1) {
      hIntersectLines(p, 8, 4, 11, 12, 2);
      p[1] = markupShift(p[2], p[8], p[11]);
    } else if (p[8].x < x1) {
      hIntersectLines(p, 8, 4, 11, 13, 2);
      p[1] = markupShift(p[2], p[8], p[11]);
    } else if (p[8].x > x2) {
      hIntersectLines(p, 8, 1, 12, 14, 2);
      p[4] = markupShift(p[2], p[8], p[14]);
    } else if (p[8].y > y2) {
      hIntersectLines(p, 8, 1, 13, 14, 2);
      p[4] = markupShift(p[2], p[8], p[14]);
    }
  }

  // The same construction for corner 3, with the directions reversed.
  p[6] = {x2 - d * c, y2 - d * s};
  p[7] = {x1 - d * s, y1 + d * c};
  if (rOptions.outer) {
    hIntersectLines(p, 1, 7, 6, 4, 3);
  } else {
    // Continuing the example: point 8 is (-18.3, 31.7), corner 3 becomes (0, 42.3) and corner 1
    // becomes (18.3, 10.6). The frame is then about 94.3 wide and 36.6 high.
    hIntersectLines(p, 11, 7, 6, 14, 8);
    if (p[8].y < y1) {
      hIntersectLines(p, 4, 8, 11, 12, 3);
      p[1] = markupShift(p[3], p[8], p[11]);
    } else if (p[8].x < x1) {
      hIntersectLines(p, 4, 8, 11, 13, 3);
      p[1] = markupShift(p[3], p[8], p[11]);
    } else if (p[8].x > x2) {
      hIntersectLines(p, 1, 8, 12, 14, 3);
      p[4] = markupShift(p[3], p[8], p[14]);
    } else if (p[8].y > y2) {
      hIntersectLines(p, 1, 8, 13, 14, 3);
      p[4] = markupShift(p[3], p[8], p[14]);
    }
  }

  f.w = markupDistance(p[1], p[2]);
  f.h = markupDistance(p[1], p[3]);
  size_t minX = 1, maxX = 1, minY = 1, maxY = 1;
  for (size_t i = 2; i <= 4; ++i) {
    if (p[i].x < p[minX].x) minX = i;
    if (p[i].x > p[maxX].x) maxX = i;
    if (p[i].y < p[minY].y) minY = i;
    if (p[i].y > p[maxY].y) maxY = i;
  }
  // The text starts at the corner that is leftmost, lowest, rightmost or topmost on the screen,
  // depending on the quarter the stored angle lies in. At 330 it is the topmost one, corner 1 in
  // the example above. On equal coordinates the lower index wins, as the comparisons are strict.
  const size_t origin = t < 90 ? minX : t < 180 ? maxY : t < 270 ? maxX : minY;
  f.x1 = p[origin].x;
  f.y1 = p[origin].y;
  f.x2 = x2;
  f.y2 = y2;
  f.c = c;
  f.s = s;
  return f;
}

tMultiTextQuad hSetQuad(tMultiTextQuad& rQuad, tMultiTextPoint p1, tMultiTextPoint p2, tMultiTextPoint p3,
                        tMultiTextPoint p4) {
  // Corners are numbered 1 to 4; index 0 is not set here.
  rQuad.p[1] = p1;
  rQuad.p[2] = p2;
  rQuad.p[3] = p3;
  rQuad.p[4] = p4;
  return rQuad;
}

tMultiTextQuad hRectQuad(tMultiTextQuad& rQuad, double x1, double y1, double x2, double y2) {
  // Orders the corners clockwise on the screen from the top left, whichever way round the input
  // came. hPointInLink depends on that direction.
  const double minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
  return hSetQuad(rQuad, {minX, minY}, {maxX, minY}, {maxX, maxY}, {minX, maxY});
}

void hFillQuad(const tMultiTextQuad& pQuad, const ObjectRef& pSurface) {
  std::array<gdi::POINT, 4> pts{};
  const Variant mode = dispatch::get(pSurface, "SCALEMODE");
  for (size_t i = 1; i <= 4; ++i) {
    const double x = dispatch::invoke(pSurface, "ScaleX", pQuad.p[i].x, mode, int16_t{3}).toDouble();
    const double y = dispatch::invoke(pSurface, "ScaleY", pQuad.p[i].y, mode, int16_t{3}).toDouble();
    int32_t ix = 0, iy = 0;
    // Leaves before any brush or pen is created, so there is nothing to release.
    if (!markup::toWhole(x, ix) || !markup::toWhole(y, iy)) return;
    pts[i - 1] = {ix, iy};
  }
  const gdi::HDC dc = dispatch::get(pSurface, "hdc").toLong();
  const int32_t fillStyle = dispatch::get(pSurface, "FillStyle").toLong();
  const int32_t drawStyle = dispatch::get(pSurface, "DrawStyle").toLong();
  // The surface applies its fill and pen settings only in its own drawing members, so the quad
  // takes them over here.
  gdi::HGDIOBJ brush = gdi::GetStockObject(gdi::NULL_BRUSH);
  // Records whether the brush was created here; the stock brush used otherwise must not be
  // deleted. ownPen does the same for the pen.
  bool ownBrush = false;
  if (fillStyle == 0) {
    brush = gdi::CreateSolidBrush(markupColorRef(dispatch::get(pSurface, "FillColor").toLong()));
    ownBrush = true;
  }
  gdi::HGDIOBJ pen = gdi::GetStockObject(gdi::NULL_PEN);
  bool ownPen = false;
  // DrawStyle 5 means no outline; any other value gives a solid line one pixel wide.
  if (drawStyle != 5) {
    pen = gdi::CreatePen(gdi::PS_SOLID, 1, markupColorRef(dispatch::get(pSurface, "ForeColor").toLong()));
    ownPen = true;
  }
  const gdi::HGDIOBJ oldBrush = gdi::SelectObject(dc, brush);
  const gdi::HGDIOBJ oldPen = gdi::SelectObject(dc, pen);
  gdi::Polygon(dc, pts.data(), 4);
  // The old objects go back into the context first, since a brush or pen must not be deleted while
  // it is selected.
  gdi::SelectObject(dc, oldBrush);
  gdi::SelectObject(dc, oldPen);
  if (ownBrush) gdi::DeleteObject(brush);
  if (ownPen) gdi::DeleteObject(pen);
}

// ---- word output -----------------------------------------------------------------------------

void hDrawWord(const ObjectRef& pSurface, const std::string& pWord, const tMultiTextOptions& pOptions) {
  const int32_t textColour = dispatch::get(pSurface, "ForeColor").toLong();
  const std::string type = upper(pSurface ? pSurface->typeName() : std::string());
  // A printer's own text output serves only plain, unrotated words; turned or outlined ones
  // continue to the device context below.
  if (type == "PRINTER" && pOptions.angle == 0 && !pOptions.outline) {
    markup::printWord(pSurface, pWord);
    return;
  }
  if (type == "CLS_PRINTER") {
    // This surface takes over the whole word, whatever the angle and outline, and the position is
    // left to it.
    dispatch::invoke(pSurface, "VIRTUALPRINT", pWord, true);
    return;
  }
  const double startX = dispatch::get(pSurface, "CurrentX").toDouble();
  const double startY = dispatch::get(pSurface, "CurrentY").toDouble();
  // The position in pixels, converted rather than read after switching the surface to pixels:
  // switching would drop a user scale that the surface cannot get back.
  double pixelX = startX, pixelY = startY;
  const int16_t mode = dispatch::get(pSurface, "ScaleMode").toInteger();
  if (mode != 3) {
    // The origin is subtracted so that a distance from the surface's edge is converted: with
    // ScaleLeft 100 a CurrentX of 150 counts as 50.
    const double left = dispatch::get(pSurface, "ScaleLeft").toDouble();
    const double top = dispatch::get(pSurface, "ScaleTop").toDouble();
    pixelX = dispatch::invoke(pSurface, "ScaleX", startX - left, mode, int16_t{3}).toDouble();
    pixelY = dispatch::invoke(pSurface, "ScaleY", startY - top, mode, int16_t{3}).toDouble();
  }
  int32_t x = 0, y = 0;
  // A position that does not convert to whole pixels skips the drawing only; CurrentX still
  // advances at the end.
  const bool placed = markup::toWhole(pixelX, x) && markup::toWhole(pixelY, y);
  const gdi::HDC dc = dispatch::get(pSurface, "hdc").toLong();

  gdi::LOGFONTA lf{};
  const std::string face = dispatch::get(pSurface, "FONTNAME").toString();
  // At most 31 bytes are copied, which leaves the last byte of the zeroed name field as its
  // terminator.
  std::copy_n(face.begin(), std::min<size_t>(face.size(), 31), lf.lfFaceName);
  const double size = dispatch::get(pSurface, "FONTSIZE").toDouble();
  int32_t height = 0;
  // A negative height asks for the character height without internal leading: 12 points at 96 dots
  // per inch give -96 * 12 / 72 = -16.
  markup::toWhole(-static_cast<double>(gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY)) * size / 72, height);
  lf.lfHeight = height;
  lf.lfWeight = dispatch::get(pSurface, "FONTBOLD").toBool() ? 600 : 300;
  lf.lfItalic = dispatch::get(pSurface, "FONTITALIC").toBool() ? 1 : 0;
  // The font wants tenths of a degree, counted anticlockwise, which is why the reversed angle
  // fits: 330 becomes 3300.
  lf.lfEscapement = static_cast<int32_t>(pOptions.angle * 10);
  lf.lfOrientation = 0;
  lf.lfCharSet = 0;
  // Modes 1, 2 and 3 ask for no smoothing, greyscale smoothing and ClearType; other values leave
  // the choice to the system.
  switch (pOptions.aliasMode) {
    case 1: lf.lfQuality = 3; break;
    case 2: lf.lfQuality = 4; break;
    case 3: lf.lfQuality = 5; break;
    default: lf.lfQuality = 0; break;
  }

  if (placed) {
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    const gdi::HFONT font = gdi::CreateFontIndirectA(&lf);
    const gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, font);
    const uint32_t colour = markupColorRef(textColour);
    const uint32_t outlineColour = markupColorRef(pOptions.outlineColor);
    gdi::SetTextColor(dc, colour);
    // An outline narrower than one pixel draws the word without one.
    const bool thin = pOptions.outline && pOptions.outlineWidth == 1;
    const bool wide = pOptions.outline && pOptions.outlineWidth > 1;
    gdi::HBRUSH brush = 0;
    gdi::HPEN pen = 0;
    gdi::HGDIOBJ oldBrush = 0, oldPen = 0;
    // The eight shifted copies come first, so the word itself, drawn afterwards in the text
    // colour, covers their middle and only a rim remains.
    if (thin) {
      gdi::SetTextColor(dc, outlineColour);
      static constexpr int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
      for (const auto& o : kAround) markupTextOut(dc, lf, x + o[0], y + o[1], pWord, outlineColour, false);
      gdi::SetTextColor(dc, colour);
    } else if (wide) {
      brush = gdi::CreateSolidBrush(outlineColour);
      pen = gdi::CreatePen(256, 2 * pOptions.outlineWidth, outlineColour);
      oldBrush = gdi::SelectObject(dc, brush);
      oldPen = gdi::SelectObject(dc, pen);
      // Until EndPath the text output is collected as an outline instead of being painted. The
      // path is then stroked and filled in the outline colour, and the word is drawn once more on
      // top in its own colour.
      gdi::BeginPath(dc);
    }
    markupTextOut(dc, lf, x, y, pWord, colour, wide);
    if (wide) {
      gdi::EndPath(dc);
      gdi::StrokeAndFillPath(dc);
      gdi::SelectObject(dc, oldBrush);
      gdi::SelectObject(dc, oldPen);
      gdi::DeleteObject(brush);
      gdi::DeleteObject(pen);
      markupTextOut(dc, lf, x, y, pWord, colour, false);
    }
    gdi::SelectObject(dc, oldFont);
    gdi::DeleteObject(font);
  }
  const double width = dispatch::invoke(pSurface, "TextWidth", pWord).toDouble();
  // Moves on by the unrotated width in the surface's own units; CurrentY is not touched.
  dispatch::let(pSurface, "CurrentX", Variant(startX + width));
}

// ---- pictures --------------------------------------------------------------------------------

void hLoadImage(const std::string& pSource) {
  // Runs one step and swallows its Error, so the following steps still run and the holder keeps
  // the last picture that was set.
  const auto step = [](auto&& f) {
    try {
      f();
    } catch (const Error&) {
    }
  };
  std::string kind, path = pSource;
  const size_t scheme = pSource.find("://");
  if (scheme != std::string::npos) {
    kind = pSource.substr(0, scheme);
    path = pSource.substr(scheme + 3);
  }
  if (kind.empty()) {
    if (markupContainsNoCase(pSource, "WWW."))
      kind = "HTTP";
    else if (upper(std::string_view(pSource).substr(0, std::min<size_t>(4, pSource.size()))) == "ICO\\")
      kind = "RES";
  }
  // Takes at most one quote of each sort from each end, single quotes before double ones.
  for (const char q : {'\'', '"'}) {
    if (!path.empty() && path.back() == q) path.pop_back();
    if (!path.empty() && path.front() == q) path.erase(0, 1);
  }
  Ref<frm_ResourceControls> form;
  step([&] { form = frm_ResourceControls::instance(); });
  if (!form) return;
  forms::PictureBox& holder = form->pic_BufferFetch();
  const PictureSources sources = markupSources();
  // The order matters: the holder is emptied, then given the substitute picture, and only a
  // successful load replaces that. A failed load therefore shows the substitute and not the
  // picture of an earlier call.
  step([&] { holder.setPicture(draw::LoadPicture()); });
  step([&] { holder.setPicture(sources.resource("Ico\\32\\Computer\\Signs\\Abort.ico")); });
  const std::string k = upper(kind);
  ObjectRef loaded;
  step([&] {
    if (k == "RES")
      loaded = sources.resource(path);
    else if (k == "HTTP")
      loaded = sources.download(path);
    else if (path.empty())
      loaded = draw::LoadPicture();
    else
      loaded = sources.file(path);
  });
  if (loaded) step([&] { holder.setPicture(loaded); });
}

void setPictureSources(PictureSources pSources) {
  std::lock_guard<std::mutex> g(gMarkupSourcesLock);
  gMarkupSources = std::move(pSources);
}

void setWordObserver(std::function<void(const WordOutput&)> pObserver) { tMarkupObserver = std::move(pObserver); }

// ---- entry -----------------------------------------------------------------------------------

void hDrawMultiText(const Variant& pDevice, double pX1, double pY1, double pX2, double pY2, const std::string& pText,
                    std::vector<tMultiTextLink>& rLinks, tMultiTextOptions& rOptions) {
  // Entry 0 is only a placeholder, which is why hFindLink starts at 1.
  if (rOptions.resetLinks) rLinks.assign(1, tMultiTextLink{});
  const ObjectRef device = pDevice.isObject() ? pDevice.objectRef() : ObjectRef();
  markup::Device dev(device, true);
  if (device && upper(device->typeName()) == "PRINTER")
    dev.step([&] { dispatch::invoke(device, "Line", 0.0, 0.0, 0.0, 0.0, int32_t{0}); });
  // Must run before the options are copied into the renderer, because it replaces the angle with
  // the reversed one that the word output expects.
  const Frame frame = hComputeFrame(pX1, pY1, pX2, pY2, rOptions);
  markup::Render render(dev, markup::Kind::Multi);
  render.frame = frame;
  render.options = rOptions;
  render.multiLinks = &rLinks;
  // When the run reports false, the sizes of the previous block remain readable.
  if (!render.run(pText)) return;
  tMarkupResults.width = render.lastWidth;
  tMarkupResults.height = render.lastHeight;
  tMarkupResults.textHeight = render.totalHeight;
}

double vLastWidth() { return tMarkupResults.width; }
double vLastHeight() { return tMarkupResults.height; }
double vTextHeight() { return tMarkupResults.textHeight; }

// ---- link hit test ---------------------------------------------------------------------------

double hEdgeSide(const tMultiTextPoint& pA, const tMultiTextPoint& pB, double pX, double pY) {
  // Cross product of the edge and the vector to the point: positive to the right of the way from
  // pA to pB with y growing downward, 0 on the line. For (0, 0) to (10, 0) and the point (5, 3) it
  // is 10 * 3 - 0 * 5 = 30.
  return (pB.x - pA.x) * (pY - pA.y) - (pB.y - pA.y) * (pX - pA.x);
}

bool hPointInLink(const tMultiTextLink& pLink, double pX, double pY) {
  // The cheap test of the enclosing box comes first; its borders count as inside.
  if (!(pLink.minX <= pX && pX <= pLink.maxX && pLink.minY <= pY && pY <= pLink.maxY)) return false;
  // Without regions the box alone decides.
  if (pLink.regionCount <= 0) return true;
  // Regions are numbered from 1, so the last valid index is the size minus 1. The smaller of the
  // two limits keeps the loop inside the vector, and an empty vector gives -1 and no pass at all.
  const int32_t count = std::min<int32_t>(pLink.regionCount, static_cast<int32_t>(pLink.regions.size()) - 1);
  for (int32_t r = 1; r <= count; ++r) {
    const auto& c = pLink.regions[static_cast<size_t>(r)].p;
    // A point is inside when it lies on the inner side of all four edges or on one of them. This
    // holds only for corners that run clockwise on the screen.
    if (hEdgeSide(c[1], c[2], pX, pY) >= 0 && hEdgeSide(c[2], c[3], pX, pY) >= 0 &&
        hEdgeSide(c[3], c[4], pX, pY) >= 0 && hEdgeSide(c[4], c[1], pX, pY) >= 0)
      return true;
  }
  return false;
}

std::string hFindLink(const std::vector<tMultiTextLink>& pLinks, double pX, double pY) {
  // Where links overlap, the one recorded first wins.
  for (size_t i = 1; i < pLinks.size(); ++i)
    if (hPointInLink(pLinks[i], pX, pY)) return pLinks[i].target;
  // An empty text means no link was hit, so a link with an empty target looks the same to the
  // caller.
  return std::string();
}

}  // namespace zrv::stavik::mdl_DrawMultiText
