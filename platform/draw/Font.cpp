/*
 * Matches a font request to a font file through fontconfig, scales its face with FreeType, and
 * turns byte strings into metrics, coverage masks or vector outlines. FontEngine::open builds a
 * font once per distinct request and caches it; text is then measured and placed first, and the
 * resulting placement is handed to the drawing calls. Each byte of text stands for one glyph,
 * found through a table filled when the font is opened. Fonts share the engine's state, whose
 * mutex guards FreeType, fontconfig and both caches, and they keep that state alive. A font's own
 * mutex guards its glyph bitmaps and is taken before the engine's, so code holding the engine lock
 * must not ask for glyph bitmaps.
 */
#include "platform/draw/Font.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <unordered_map>

#include "platform/Text.h"
#include "platform/draw/FontShapes.h"

namespace zrv::draw {

// Just one quality value selects one-bit rendering; all others give grey coverage. The mode also
// decides in open() which hinting the glyphs get.
RenderMode renderModeForQuality(uint8_t quality) noexcept {
  return quality == kQualityNonAntialiased ? RenderMode::Mono : RenderMode::Gray;
}

// ---- engine state ------------------------------------------------------------------------------

struct FontEngine::State {
  std::mutex mutex;  // FreeType, fontconfig and both caches
  // Null when FreeType could not start; face() and fontRasterise() test for that and yield
  // nothing.
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  // Keyed by file and face index. A file that failed to open stays here as null, so it is not
  // tried again for each request.
  std::map<std::pair<std::string, int>, FT_Face> faces;
  // Keyed by fontCacheKey(). Cached fonts hold this state through their Source while the state
  // holds them here, a cycle that ends only because the engine's destructor takes the map's
  // contents out.
  std::unordered_map<std::string, std::shared_ptr<Font>> fonts;

  // Faces have to go before the library they were opened from, and fonts before the faces, because
  // a font's FT_Size belongs to its face and FT_Done_Face frees the sizes still attached to it.
  ~State() {
    fonts.clear();
    for (auto& [key, face] : faces) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  // Opened once per file; shared by every font drawn from it (each font has its own size).
  FT_Face face(const std::string& file, int index) {
    // The caller holds the mutex, since both the map and the FreeType library are touched here.
    // The face stays owned by this state; callers must not free it.
    auto key = std::make_pair(file, index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second;
    FT_Face f = nullptr;
    if (!library || FT_New_Face(library, file.c_str(), index, &f) != 0) f = nullptr;
    faces.emplace(key, f);
    return f;
  }
};

// ---- realised fonts ----------------------------------------------------------------------------

struct Font::Glyph {
  int32_t left = 0;  // bitmap's left edge from the pen position
  int32_t top = 0;   // bitmap's top row above the pen position (y up)
  int32_t width = 0;
  int32_t height = 0;
  // One coverage byte per pixel, width * height of them, top row first without padding. Empty for
  // a blank or failed glyph, which drawing then skips while its advance still counts.
  std::vector<uint8_t> alpha;
};

// The FreeType side of one font. Its pointer to the engine state keeps the library and the
// borrowed face valid until the size below has been freed.
struct Font::Source {
  std::shared_ptr<FontEngine::State> engine;
  FT_Face face = nullptr;  // null: the built-in shapes (or nothing at all)
  // Each font has its own size on a face that others may share, so it must be activated before
  // every scaled load. When face is set, open() guarantees this is set too.
  FT_Size size = nullptr;
  bool shapes = false;     // Marlett drawn from the built-in outlines
  // Glyph index for each byte value; 0 is the face's missing-glyph shape.
  std::array<FT_UInt, 256> glyphIds{};
  bool synthBold = false;
  bool synthItalic = false;
  double emX = 0;          // pixels per em, across and up
  double emY = 0;
  // Used for hinted loads only, that is for bitmaps; outlines for paths are loaded unhinted.
  FT_Int32 loadFlags = 0;

  // Takes the engine lock, which is not recursive, so the last reference to a font with a size
  // must not be dropped by code holding that lock. The lock is released before the engine pointer
  // goes, so the state is not destroyed with its mutex locked.
  ~Source() {
    if (size) {
      std::lock_guard lock(engine->mutex);
      FT_Done_Size(size);
    }
  }
};

namespace {

// The glyph names of the symbol character set's codes 0x20-0xFF (null where none), for symbol
// faces whose character table lacks the codes: their glyphs are found by name.
const char* symbolGlyphName(int code) {
  static constexpr const char* kNames[224] = {
    "space", "exclam", "universal", "numbersign", "existential", "percent", "ampersand", "suchthat", "parenleft",
    "parenright", "asteriskmath", "plus", "comma", "minus", "period", "slash", "zero", "one", "two", "three",
    "four", "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question",
    "congruent", "Alpha", "Beta", "Chi", "Delta", "Epsilon", "Phi", "Gamma", "Eta", "Iota", "theta1", "Kappa",
    "Lambda", "Mu", "Nu", "Omicron", "Pi", "Theta", "Rho", "Sigma", "Tau", "Upsilon", "sigma1", "Omega", "Xi",
    "Psi", "Zeta", "bracketleft", "therefore", "bracketright", "perpendicular", "underscore", "radicalex", "alpha",
    "beta", "chi", "delta", "epsilon", "phi", "gamma", "eta", "iota", "phi1", "kappa", "lambda", "mu", "nu",
    "omicron", "pi", "theta", "rho", "sigma", "tau", "upsilon", "omega1", "omega", "xi", "psi", "zeta",
    "braceleft", "bar", "braceright", "similar", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, "Euro", "Upsilon1", "minute", "lessequal", "fraction", "infinity", "florin", "club",
    "diamond", "heart", "spade", "arrowboth", "arrowleft", "arrowup", "arrowright", "arrowdown", "degree",
    "plusminus", "second", "greaterequal", "multiply", "proportional", "partialdiff", "bullet", "divide",
    "notequal", "equivalence", "approxequal", "ellipsis", "arrowvertex", "arrowhorizex", "carriagereturn", "aleph",
    "Ifraktur", "Rfraktur", "weierstrass", "circlemultiply", "circleplus", "emptyset", "intersection", "union",
    "propersuperset", "reflexsuperset", "notsubset", "propersubset", "reflexsubset", "element", "notelement",
    "angle", "gradient", "registerserif", "copyrightserif", "trademarkserif", "product", "radical", "dotmath",
    "logicalnot", "logicaland", "logicalor", "arrowdblboth", "arrowdblleft", "arrowdblup", "arrowdblright",
    "arrowdbldown", "lozenge", "angleleft", "registersans", "copyrightsans", "trademarksans", "summation",
    "parenlefttp", "parenleftex", "parenleftbt", "bracketlefttp", "bracketleftex", "bracketleftbt", "bracelefttp",
    "braceleftmid", "braceleftbt", "braceex", nullptr, "angleright", "integral", "integraltp", "integralex",
    "integralbt", "parenrighttp", "parenrightex", "parenrightbt", "bracketrighttp", "bracketrightex",
    "bracketrightbt", "bracerighttp", "bracerightmid", "bracerightbt", nullptr,
  };
  // The table starts at code 0x20: code 0x41 reads entry 33, "Alpha".
  return code >= 0x20 && code <= 0xFF ? kNames[code - 0x20] : nullptr;
}


// An outline we own, in 26.6 pixels, y up, relative to the pen position.
struct FontOutlineBuffer {
  // The three arrays follow FreeType's layout: a tag for each point, and for each contour the
  // index of its last point.
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;

  // The returned outline points into these vectors, so transforming it changes the buffer itself.
  // Adding points may move the storage, so take a new view after that.
  FT_Outline view() {
    FT_Outline o{};
    o.n_points = static_cast<short>(points.size());
    o.n_contours = static_cast<short>(contours.size());
    o.points = points.data();
    o.tags = tags.data();
    o.contours = contours.data();
    o.flags = FT_OUTLINE_NONE;
    return o;
  }
  void clear() {
    points.clear();
    tags.clear();
    contours.clear();
  }
  void addPolygon(const std::vector<PointD>& poly, double sx, double sy) {
    // FreeType's outlines hold contour ends as short, so the total stays well under 32767. A
    // polygon that would pass the limit is left out whole rather than cut.
    if (poly.size() < 3 || points.size() + poly.size() > 30000) return;
    for (const PointD& p : poly) {
      // Multiplies em fractions by pixels per em, then by 64 for 26.6 units: 0.5 at 16 pixels per
      // em becomes 512, which is 8 pixels.
      points.push_back({std::lround(p.x * sx * 64.0), std::lround(p.y * sy * 64.0)});
      tags.push_back(FT_CURVE_TAG_ON);
    }
    contours.push_back(static_cast<short>(points.size() - 1));
  }
};

// To FreeType's 16.16 fixed point: 0.2 becomes 13107.
FT_Fixed fontToFixed(double v) { return static_cast<FT_Fixed>(std::lround(v * 65536.0)); }

// Renders an outline into coverage, 0/255 in mono mode.
void fontRasterise(FT_Library library, FontOutlineBuffer& buf, RenderMode mode, int32_t& left, int32_t& top,
                   int32_t& width, int32_t& height, std::vector<uint8_t>& alpha) {
  // Cleared before any early return, so an empty outline, an absent library or an oversized box
  // all answer a zero-sized image with no coverage.
  left = top = width = height = 0;
  alpha.clear();
  if (buf.points.empty() || buf.contours.empty() || !library) return;
  FT_Outline o = buf.view();
  FT_BBox box;
  // The control box also encloses off-curve points, so it may be larger than the ink but does not
  // cut it off.
  FT_Outline_Get_CBox(&o, &box);
  // Masking with ~63 rounds down to a whole pixel, for negative values too, and adding 63 first
  // rounds up. An outline from x = -10 to 130 gets x0 = -64 and x1 = 192, hence w = 4 pixels with
  // left = -1.
  const FT_Pos x0 = box.xMin & ~63, y0 = box.yMin & ~63;
  const FT_Pos x1 = (box.xMax + 63) & ~63, y1 = (box.yMax + 63) & ~63;
  const FT_Pos w = (x1 - x0) >> 6, h = (y1 - y0) >> 6;
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return;
  // FreeType puts the bitmap's lower left corner at (0, 0), so the outline is moved there for
  // drawing. The shift goes through to the caller's buffer and is undone after rendering.
  FT_Outline_Translate(&o, -x0, -y0);
  FT_Bitmap bm{};
  bm.width = static_cast<unsigned>(w);
  bm.rows = static_cast<unsigned>(h);
  std::vector<uint8_t> raw;
  if (mode == RenderMode::Mono) {
    // One bit per pixel, rounded up to whole bytes: 10 pixels take 2 bytes. A positive pitch makes
    // the first row in memory the top one.
    bm.pitch = static_cast<int>((w + 7) / 8);
    bm.pixel_mode = FT_PIXEL_MODE_MONO;
    bm.num_grays = 2;
  } else {
    bm.pitch = static_cast<int>(w);
    bm.pixel_mode = FT_PIXEL_MODE_GRAY;
    bm.num_grays = 256;
  }
  raw.assign(static_cast<size_t>(bm.pitch) * static_cast<size_t>(h), 0);
  bm.buffer = raw.data();
  FT_Outline_Get_Bitmap(library, &o, &bm);
  FT_Outline_Translate(&o, x0, y0);
  left = static_cast<int32_t>(x0 >> 6);
  // The upper edge of the box, measured upwards from the origin. Callers working with y down
  // subtract or negate it.
  top = static_cast<int32_t>(y1 >> 6);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  if (mode == RenderMode::Mono) {
    alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (FT_Pos y = 0; y < h; ++y) {
      const uint8_t* row = raw.data() + y * bm.pitch;
      for (FT_Pos x = 0; x < w; ++x) {
        // The leftmost pixel is the highest bit: x = 10 tests 0x20 in byte 1. Widening bits to 0
        // or 255 lets both modes share one coverage format.
        if (row[x >> 3] & (0x80 >> (x & 7))) alpha[static_cast<size_t>(y * w + x)] = 255;
      }
    }
  } else {
    alpha = std::move(raw);
  }
}

// Composites src into the mask by the larger coverage, inside the mask.
void fontComposite(CoverageMask& m, int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* src) {
  // Clips in the source's own columns and rows. With the mask at left 5 and width 10, a 4-wide
  // source at x = 3 gives c0 = 2 and c1 = 4, so its last two columns land on mask columns 0 and 1.
  const int32_t c0 = std::max(0, m.left - x), c1 = std::min(w, m.left + m.width - x);
  const int32_t r0 = std::max(0, m.top - y), r1 = std::min(h, m.top + m.height - y);
  if (c1 <= c0) return;
  for (int32_t r = r0; r < r1; ++r) {
    uint8_t* dst = m.alpha.data() + static_cast<size_t>(y + r - m.top) * static_cast<size_t>(m.width) +
                   static_cast<size_t>(x - m.left);
    const uint8_t* s = src + static_cast<size_t>(r) * static_cast<size_t>(w);
    // Taking the maximum keeps overlapping glyphs and underlines within 255 and makes the result
    // independent of the order they are drawn in.
    for (int32_t c = c0; c < c1; ++c) dst[c] = std::max(dst[c], s[c]);
  }
}

// A closed polygon in device coordinates (y down) as an outline in FreeType's y-up space.
void fontPolygonOutline(const PointD* pts, size_t n, FontOutlineBuffer& buf) {
  // Replaces the buffer's contents with a single contour. The points are absolute positions with y
  // negated, so the top that fontRasterise() reports has to be negated again to get a device row.
  buf.clear();
  for (size_t i = 0; i < n; ++i) {
    buf.points.push_back({std::lround(pts[i].x * 64.0), std::lround(-pts[i].y * 64.0)});
    buf.tags.push_back(FT_CURVE_TAG_ON);
  }
  buf.contours.push_back(static_cast<short>(n - 1));
}

// Carries one glyph through FreeType's outline walk, turning its points to device coordinates and
// appending segments to the text's outline.
struct FontDecomposeState {
  TextOutline* out;
  PointD pen;
  double dirX, dirY;
  // The end of the previous segment. FreeType passes a curve only its controls and end, and the
  // quadratic conversion needs the start as well.
  PointD last;
  // FreeType reports no end of contour, so an open figure is closed by the next move, or by
  // Font::outline() after the last one.
  bool open = false;

  PointD map(const FT_Vector* v) const {
    // From 26.6 units to pixels. For level text (direction 1, 0) a point 3 right and 2 up ends at
    // (pen.x + 3, pen.y - 2).
    const double gx = static_cast<double>(v->x) / 64.0, gy = static_cast<double>(v->y) / 64.0;
    // gx along the baseline, gy up from it: "up" is the baseline direction turned a quarter
    // counter-clockwise on screen, (dirY, -dirX).
    return {pen.x + dirX * gx + dirY * gy, pen.y + dirY * gx - dirX * gy};
  }
};

// Like the other callbacks it answers 0, as any other value would make FreeType stop the walk.
int fontMoveTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<FontDecomposeState*>(user);
  if (s->open) s->out->segments.push_back({TextOutline::Kind::Close, {}});
  s->last = s->map(to);
  s->out->segments.push_back({TextOutline::Kind::Move, {s->last}});
  s->open = true;
  return 0;
}
int fontLineTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<FontDecomposeState*>(user);
  s->last = s->map(to);
  s->out->segments.push_back({TextOutline::Kind::Line, {s->last}});
  return 0;
}
int fontConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* s = static_cast<FontDecomposeState*>(user);
  // The start point is read here, before last moves on to the end of this curve.
  const PointD c = s->map(control), e = s->map(to), p = s->last;
  // A quadratic curve is the cubic whose controls lie two thirds of the way to its control.
  const PointD c1{p.x + 2.0 / 3.0 * (c.x - p.x), p.y + 2.0 / 3.0 * (c.y - p.y)};
  const PointD c2{e.x + 2.0 / 3.0 * (c.x - e.x), e.y + 2.0 / 3.0 * (c.y - e.y)};
  s->out->segments.push_back({TextOutline::Kind::Bezier, {c1, c2, e}});
  s->last = e;
  return 0;
}
int fontCubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<FontDecomposeState*>(user);
  s->last = s->map(to);
  s->out->segments.push_back({TextOutline::Kind::Bezier, {s->map(c1), s->map(c2), s->last}});
  return 0;
}

// Loads a glyph's outline for a byte, made bold and slanted as the font asks. Engine lock held.
bool fontLoadOutline(const Font::Source& src, unsigned char c, bool hinted, FontOutlineBuffer& buf) {
  // False means there is nothing to draw: a failed load, an empty glyph such as a space, a byte
  // without a built-in shape, or a font without any source.
  buf.clear();
  if (src.face) {
    const FT_UInt gid = src.glyphIds[c];
    // The face keeps whichever size was activated last, possibly another font's, so the load would
    // otherwise come out at the wrong scale.
    FT_Activate_Size(src.size);
    // Embedded bitmaps are refused because emboldening, slanting, turning and path output all work
    // on outlines.
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (hinted ? src.loadFlags : FT_LOAD_NO_HINTING);
    if (FT_Load_Glyph(src.face, gid, flags) != 0) return false;
    const FT_GlyphSlot slot = src.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points <= 0) return false;
    const FT_Outline& o = slot->outline;
    // Copied out because the glyph slot belongs to the face and is overwritten by its next load,
    // and the steps below edit the points.
    buf.points.assign(o.points, o.points + o.n_points);
    buf.tags.assign(o.tags, o.tags + o.n_points);
    buf.contours.assign(o.contours, o.contours + o.n_contours);
  } else if (src.shapes) {
    std::vector<std::vector<PointD>> contours;
    if (!marlettShape(c, contours)) return false;
    for (const auto& poly : contours) buf.addPolygon(poly, src.emX, src.emY);
  } else {
    return false;
  }
  if (buf.points.empty()) return false;
  FT_Outline o = buf.view();
  // 64 units thicken the strokes by one pixel across and none up, matching the extra pixel open()
  // adds to every advance.
  if (src.synthBold) FT_Outline_EmboldenXY(&o, 64, 0);
  if (src.synthItalic) {
    // Adds a fifth of the height to x, so a point 10 pixels above the baseline moves 2 to the
    // right. Turning happens later, which keeps the slant relative to the baseline.
    FT_Matrix shear{0x10000, fontToFixed(0.2), 0, 0x10000};
    FT_Outline_Transform(&o, &shear);
  }
  return true;
}

// Exact cosine and sine for the right angles, so turned text keeps whole-pixel positions there.
void fontAngle(int32_t tenths, double& c, double& s) {
  // Brings any angle into 0 to 3599 tenths of a degree: -900 becomes 2700 and 4500 becomes 900.
  // The exact cases also matter to the tests for sine 0 and cosine 1 that decide whether text
  // counts as turned.
  int32_t t = tenths % 3600;
  if (t < 0) t += 3600;
  switch (t) {
    case 0: c = 1; s = 0; return;
    case 900: c = 0; s = 1; return;
    case 1800: c = -1; s = 0; return;
    case 2700: c = 0; s = -1; return;
    default: {
      const double a = t / 10.0 * 3.14159265358979323846 / 180.0;
      c = std::cos(a);
      s = std::sin(a);
    }
  }
}

// Larger requests are drawn at this em size (in pixels), so that no request costs unbounded memory.
constexpr double kMaxEm = 1024;

// Joins the raw bytes of the fields. The numeric part has a fixed length of 28 bytes and the name
// comes last, so no separator is needed. The name's case is kept, so "Arial" and "ARIAL" are
// separate entries. Any new request field that affects the font must be added here, or different
// requests would share one font.
std::string fontCacheKey(const FontRequest& r) {
  std::string key;
  key.reserve(64);
  for (int32_t v : {r.height, r.width, r.escapement, r.orientation, r.weight}) {
    key.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  for (uint8_t v : {static_cast<uint8_t>(r.italic), static_cast<uint8_t>(r.underline), static_cast<uint8_t>(r.strikeOut),
                    r.charSet, r.outPrecision, r.clipPrecision, r.quality, r.pitchAndFamily}) {
    key.push_back(static_cast<char>(v));
  }
  key.append(r.faceName);
  return key;
}

// The face name as the record holds it: at most 31 bytes, ending at the first zero.
std::string fontRecordName(std::string_view name) {
  name = name.substr(0, 31);
  const size_t zero = name.find('\0');
  if (zero != std::string_view::npos) name = name.substr(0, zero);
  return std::string(name);
}

// The first source that decides wins: symbol, fixed pitch, the PANOSE serif style of a Latin text
// face, then the class in the high byte of sFamilyClass. With no OS/2 table or no clear answer,
// the family is Swiss.
uint8_t fontFamilyBits(const TT_OS2* os2, bool fixed, bool symbol) {
  if (symbol) return kFamilyDecorative;
  if (fixed) return kFamilyModern;
  if (os2 && os2->panose[0] == 2) {
    if (os2->panose[1] >= 11 && os2->panose[1] <= 13) return kFamilySwiss;
    if (os2->panose[1] >= 2 && os2->panose[1] <= 10) return kFamilyRoman;
  }
  if (os2) {
    const int cls = os2->sFamilyClass >> 8;
    if (cls == 8) return kFamilySwiss;
    if ((cls >= 1 && cls <= 5) || cls == 7) return kFamilyRoman;
  }
  return kFamilySwiss;
}

}  // namespace

// Defined here because Glyph and Source, which the class owns through unique pointers, are
// complete types only in this file.
Font::Font() = default;
Font::~Font() = default;

// Adds up in 64 bits and caps the width at the largest 32-bit value. The height is that of one
// line whatever the text holds, even when it is empty.
TextSize Font::extent(std::string_view text) const noexcept {
  int64_t w = 0;
  for (unsigned char c : text) w += advances_[c];
  return {static_cast<int32_t>(std::min<int64_t>(w, std::numeric_limits<int32_t>::max())), metrics_.height};
}

// Finds where the baseline starts from the reference point and the alignment. When dx is given it
// replaces the font's advances and needs one entry per byte of text; pass the same dx to the
// drawing call, or the glyphs will not fit the placement.
TextPlacement Font::place(std::string_view text, double x, double y, uint32_t align, const int32_t* dx) const noexcept {
  TextPlacement p;
  int64_t w = 0;
  for (size_t i = 0; i < text.size(); ++i) w += dx ? dx[i] : advances_[static_cast<unsigned char>(text[i])];
  p.width = static_cast<int32_t>(std::clamp<int64_t>(w, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  // Angles count counter-clockwise while device y grows downwards, hence the minus: an escapement
  // of 900 gives (0, -1), text running straight up.
  p.dirX = cosA_;
  p.dirY = -sinA_;
  // "Down" across the baseline is the baseline direction turned a quarter clockwise on screen.
  const double downX = -p.dirY, downY = p.dirX;
  double along = 0;
  // Compares all bits of the centre flag, so a value holding only some of them goes on to the
  // right-aligned test.
  if ((align & kAlignCenter) == kAlignCenter) along = -static_cast<double>(p.width / 2);
  else if (align & kAlignRight) along = -static_cast<double>(p.width);
  // The distance from the reference point down to the baseline. With level text at y = 100, ascent
  // 12 and descent 3, the baseline lies at 112 for top, 100 for baseline and 97 for bottom
  // alignment.
  double across = metrics_.ascent;
  if ((align & kAlignBaseline) == kAlignBaseline) across = 0;
  else if (align & kAlignBottom) across = -metrics_.descent;
  p.origin = {x + p.dirX * along + downX * across, y + p.dirY * along + downY * across};
  const double asc = metrics_.ascent, h = metrics_.height, wd = p.width;
  // The corners of the text cell, starting above the origin at the ascent, then along the baseline
  // direction, down, and back. They turn with the text.
  p.box[0] = {p.origin.x - downX * asc, p.origin.y - downY * asc};
  p.box[1] = {p.box[0].x + p.dirX * wd, p.box[0].y + p.dirY * wd};
  p.box[2] = {p.box[1].x + downX * h, p.box[1].y + downY * h};
  p.box[3] = {p.box[0].x + downX * h, p.box[0].y + downY * h};
  p.end = {p.origin.x + p.dirX * wd, p.origin.y + p.dirY * wd};
  return p;
}

// The caller holds the font's mutex_, because the slot is filled here on first use. The engine
// lock is taken inside, and only for a glyph not made yet.
const Font::Glyph& Font::glyph(unsigned char c) const {
  std::unique_ptr<Glyph>& slot = glyphs_[c];
  if (slot) return *slot;
  // Stored before loading, so a blank or failing glyph is remembered as empty instead of being
  // loaded again each time.
  slot = std::make_unique<Glyph>();
  std::lock_guard lock(source_->engine->mutex);
  FontOutlineBuffer buf;
  if (!fontLoadOutline(*source_, c, true, buf)) return *slot;
  if (sinA_ != 0 || cosA_ != 1) {
    FT_Outline o = buf.view();
    // A counter-clockwise turn in FreeType's y-up space, which appears counter-clockwise on screen
    // as well.
    FT_Matrix turn{fontToFixed(cosA_), fontToFixed(-sinA_), fontToFixed(sinA_), fontToFixed(cosA_)};
    FT_Outline_Transform(&o, &turn);
  }
  // Rendered with the pen at the origin, so this one bitmap serves every position; glyphs() places
  // it on whole pixels.
  fontRasterise(source_->engine->library, buf, mode_, slot->left, slot->top, slot->width, slot->height, slot->alpha);
  return *slot;
}

void Font::decorations(const TextPlacement& at, std::vector<std::array<PointD, 4>>& boxes) const {
  const double downX = -at.dirY, downY = at.dirX;
  // A bar along the whole text between two distances below the baseline; negative distances lie
  // above it. A strike position of 5 with size 1 gives the band from -5 to -4.
  auto band = [&](double from, double to) {
    std::array<PointD, 4> b;
    const PointD s{at.origin.x + downX * from, at.origin.y + downY * from};
    const PointD e{s.x + at.dirX * at.width, s.y + at.dirY * at.width};
    b[0] = s;
    b[1] = e;
    b[2] = {e.x + downX * (to - from), e.y + downY * (to - from)};
    b[3] = {s.x + downX * (to - from), s.y + downY * (to - from)};
    boxes.push_back(b);
  };
  if (request_.underline) band(underlinePos_, underlinePos_ + underlineSize_);
  if (request_.strikeOut) band(-strikePos_, -strikePos_ + strikeSize_);
}

// Fills out with images that point into this font's glyph cache, so they are usable only while the
// font is held.
void Font::glyphs(std::string_view text, const TextPlacement& at, std::vector<GlyphImage>& out,
                  const int32_t* dx) const {
  out.clear();
  std::lock_guard lock(mutex_);
  double pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const Glyph& g = glyph(c);
    if (!g.alpha.empty()) {
      // Rounds the sum of all advances so far instead of each step, so errors do not pile up: at
      // 45 degrees, advances of 10 put the glyphs at 0, 7, 14 and 21.
      const int64_t gx = std::llround(at.origin.x + at.dirX * pen) + g.left;
      const int64_t gy = std::llround(at.origin.y + at.dirY * pen) - g.top;
      // Glyphs placed absurdly far out are skipped, which keeps the casts to 32 bits exact.
      if (std::abs(gx) < (1 << 28) && std::abs(gy) < (1 << 28)) {
        out.push_back({g.alpha.data(), static_cast<int32_t>(gx), static_cast<int32_t>(gy), g.width, g.height});
      }
    }
    pen += dx ? dx[i] : advances_[c];
  }
}

void Font::render(std::string_view text, const TextPlacement& at, CoverageMask& out, const int32_t* dx) const {
  out.left = out.top = out.width = out.height = 0;
  out.alpha.clear();
  // Kept per thread so that repeated calls reuse its storage; glyphs() empties it first.
  thread_local std::vector<GlyphImage> placed;
  glyphs(text, at, placed, dx);
  // An inverted box that the first image or bar sets right. If nothing is drawn, x1 stays below x0
  // and the mask is returned empty.
  int64_t x0 = std::numeric_limits<int32_t>::max(), y0 = x0, x1 = std::numeric_limits<int32_t>::min(), y1 = x1;
  auto grow = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
    x0 = std::min(x0, l);
    y0 = std::min(y0, t);
    x1 = std::max(x1, r);
    y1 = std::max(y1, b);
  };
  for (const GlyphImage& g : placed) grow(g.x, g.y, int64_t{g.x} + g.width, int64_t{g.y} + g.height);
  std::vector<std::array<PointD, 4>> boxes;
  decorations(at, boxes);
  struct Band {
    int32_t left, top, width, height;
    std::vector<uint8_t> alpha;
  };
  std::vector<Band> bands;
  if (!boxes.empty()) {
    // Taken only after glyphs() has returned, since making a glyph locks this same mutex.
    std::lock_guard lock(source_->engine->mutex);
    FontOutlineBuffer buf;
    for (const auto& b : boxes) {
      Band band;
      fontPolygonOutline(b.data(), b.size(), buf);
      fontRasterise(source_->engine->library, buf, mode_, band.left, band.top, band.width, band.height, band.alpha);
      // The bar's outline is in absolute coordinates with y up, so its top row in device
      // coordinates is the negated value.
      band.top = -band.top;
      if (band.alpha.empty()) continue;
      grow(band.left, band.top, int64_t{band.left} + band.width, int64_t{band.top} + band.height);
      bands.push_back(std::move(band));
    }
  }
  if (x1 <= x0 || y1 <= y0) return;
  const int64_t area = (x1 - x0) * (y1 - y0);
  // Bounds the mask at 2^20 pixels a side and 2^28 bytes in all; a larger text yields an empty
  // mask instead of a huge allocation.
  if (x1 - x0 > (1 << 20) || y1 - y0 > (1 << 20) || area > (int64_t{1} << 28)) return;
  out.left = static_cast<int32_t>(x0);
  out.top = static_cast<int32_t>(y0);
  out.width = static_cast<int32_t>(x1 - x0);
  out.height = static_cast<int32_t>(y1 - y0);
  out.alpha.assign(static_cast<size_t>(area), 0);
  // Glyph bitmaps never change once made, so they are read here without the lock.
  for (const GlyphImage& g : placed) fontComposite(out, g.x, g.y, g.width, g.height, g.alpha);
  for (const Band& b : bands) fontComposite(out, b.left, b.top, b.width, b.height, b.alpha.data());
}

// The text cell as coverage, rendered in the font's own mode, so its edges follow the same pixel
// rules as the glyphs when the text is turned.
void Font::renderBox(const TextPlacement& at, CoverageMask& out) const {
  out.left = out.top = out.width = out.height = 0;
  out.alpha.clear();
  std::lock_guard lock(source_->engine->mutex);
  FontOutlineBuffer buf;
  fontPolygonOutline(at.box, 4, buf);
  int32_t top = 0;
  fontRasterise(source_->engine->library, buf, mode_, out.left, top, out.width, out.height, out.alpha);
  out.top = -top;
}

// Appends to out without clearing it. Glyph shapes are loaded afresh, unhinted and with unrounded
// origins, but spaced by the same whole-pixel advances as drawn text.
void Font::outline(std::string_view text, const TextPlacement& at, TextOutline& out, const int32_t* dx) const {
  std::lock_guard lock(source_->engine->mutex);
  FontOutlineBuffer buf;
  FT_Outline_Funcs funcs{};
  funcs.move_to = fontMoveTo;
  funcs.line_to = fontLineTo;
  funcs.conic_to = fontConicTo;
  funcs.cubic_to = fontCubicTo;
  double pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (fontLoadOutline(*source_, c, false, buf)) {
      FontDecomposeState s{&out, {at.origin.x + at.dirX * pen, at.origin.y + at.dirY * pen}, at.dirX, at.dirY, {}, false};
      FT_Outline o = buf.view();
      FT_Outline_Decompose(&o, &funcs, &s);
      if (s.open) out.segments.push_back({TextOutline::Kind::Close, {}});
    }
    pen += dx ? dx[i] : advances_[c];
  }
  std::vector<std::array<PointD, 4>> boxes;
  decorations(at, boxes);
  for (const auto& b : boxes) {
    out.segments.push_back({TextOutline::Kind::Move, {b[0]}});
    for (int k = 1; k < 4; ++k) out.segments.push_back({TextOutline::Kind::Line, {b[k]}});
    out.segments.push_back({TextOutline::Kind::Close, {}});
  }
}

// ---- engine ------------------------------------------------------------------------------------

namespace {
// Exists for its address, which lets dladdr tell which loaded module this code lives in.
const int fontLibraryAnchor = 0;
}

// The configuration is looked for beside that module: a library at /opt/app/lib.so gives
// /opt/app/fonts/zrv-fonts.conf. If the module cannot be found, the path is relative to the
// current directory.
std::string FontEngine::defaultConfigFile() {
  Dl_info info{};
  if (dladdr(&fontLibraryAnchor, &info) && info.dli_fname) {
    std::string lib = info.dli_fname;
    const size_t slash = lib.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : lib.substr(0, slash);
    return dir + "/fonts/zrv-fonts.conf";
  }
  return "fonts/zrv-fonts.conf";
}

FontEngine& FontEngine::shared() {
  // Never destroyed: fonts may be released by other static objects' destructors.
  static FontEngine* engine = new FontEngine(defaultConfigFile());
  return *engine;
}

// Uses a configuration of its own instead of fontconfig's default one. If the file cannot be
// loaded, an empty configuration takes its place; open() still answers fonts then, with default
// measures when no face is found.
FontEngine::FontEngine(const std::string& configFile) : state_(std::make_shared<State>()) {
  if (FT_Init_FreeType(&state_->library) != 0) state_->library = nullptr;
  state_->config = FcConfigCreate();
  if (state_->config) {
    if (!FcConfigParseAndLoad(state_->config, reinterpret_cast<const FcChar8*>(configFile.c_str()), FcFalse) ||
        !FcConfigBuildFonts(state_->config)) {
      FcConfigDestroy(state_->config);
      state_->config = FcConfigCreate();
    }
  }
}

FontEngine::~FontEngine() {
  // Fonts still held elsewhere keep the state (and FreeType) alive until they go. The cache is
  // emptied outside the lock, which a font's destruction takes.
  std::unordered_map<std::string, std::shared_ptr<Font>> fonts;
  {
    std::lock_guard lock(state_->mutex);
    fonts.swap(state_->fonts);
  }
}

namespace {

// The caller holds the engine mutex. It is split from resolve() because open() already has the
// lock and taking it twice would hang.
FontEngine::Resolution fontResolveLocked(FontEngine::State& st, std::string_view faceName, int32_t weight,
                                         bool italic, uint8_t pitchAndFamily);

}  // namespace

FontEngine::Resolution FontEngine::resolve(std::string_view faceName, int32_t weight, bool italic,
                                           uint8_t pitchAndFamily) {
  std::lock_guard lock(state_->mutex);
  return fontResolveLocked(*state_, faceName, weight, italic, pitchAndFamily);
}

namespace {

FontEngine::Resolution fontResolveLocked(FontEngine::State& st, std::string_view faceName, int32_t weight,
                                         bool italic, uint8_t pitchAndFamily) {
  FontEngine::Resolution r;
  // Without a configuration the answer stays at its defaults, and open() takes the empty file name
  // to mean no face.
  if (!st.config) return r;
  FcPattern* pat = FcPatternCreate();
  if (!pat) return r;
  const std::string name = toUtf8(fontRecordName(faceName));
  if (!name.empty()) FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  // Without a name the pitch and family bits choose among the generic names.
  const char* generic = "sans-serif";
  if ((pitchAndFamily & 3) == kFixedPitch || (pitchAndFamily & 0xF0) == kFamilyModern) generic = "monospace";
  else if ((pitchAndFamily & 0xF0) == kFamilyRoman) generic = "serif";
  FcValue gv;
  gv.type = FcTypeString;
  gv.u.s = reinterpret_cast<const FcChar8*>(generic);
  // Bound weakly so that it ranks below the requested name, and so that the check for a known
  // family can tell it apart.
  FcPatternAddWeak(pat, FC_FAMILY, gv, FcTrue);
  const int w = weight <= 0 ? 400 : std::min(weight, 1000);
  // Converts the 1 to 1000 weight scale to fontconfig's own; the result is converted back below.
  FcPatternAddDouble(pat, FC_WEIGHT, FcWeightFromOpenTypeDouble(w));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // A fixed language, so the machine's locale cannot sway the choice among fallbacks.
  FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("en"));
  // Applies the configuration's aliases to the pattern, then fills in defaults; fontconfig expects
  // both before matching. The names added here are what the check for a known family reads later.
  FcConfigSubstitute(st.config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(st.config, pat, &result);
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0, slant = 0;
    double fw = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) r.file = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) r.index = index;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) r.family = reinterpret_cast<const char*>(family);
    if (FcPatternGetDouble(match, FC_WEIGHT, 0, &fw) == FcResultMatch) r.weight = static_cast<int>(std::lround(FcWeightToOpenTypeDouble(fw)));
    // An oblique face counts as italic, so open() does not slant it a second time.
    if (FcPatternGetInteger(match, FC_SLANT, 0, &slant) == FcResultMatch) r.italic = slant != FC_SLANT_ROMAN;
    // Known: the family found is the name itself or one the configuration binds to it strongly;
    // the fallbacks every request gets are bound weakly.
    FcValue v;
    FcValueBinding binding;
    for (int i = 0; FcPatternGetWithBinding(pat, FC_FAMILY, i, &v, &binding) == FcResultMatch; ++i) {
      // Weak names are skipped, so a request that merely fell back to some family is not reported
      // as known.
      if (binding == FcValueBindingWeak || v.type != FcTypeString) continue;
      if (equalsNoCase(reinterpret_cast<const char*>(v.u.s), r.family)) {
        r.known = true;
        break;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return r;
}

}  // namespace

// Answers a font even when no file fits: measures then come from defaults and glyphs are blank, or
// drawn from built-in shapes for Marlett. The lock is held throughout, so two threads asking for
// the same font get one object.
std::shared_ptr<const Font> FontEngine::open(const FontRequest& request) {
  const std::string key = fontCacheKey(request);
  std::vector<std::shared_ptr<Font>> dropped;  // destroyed after the lock is released
  std::lock_guard lock(state_->mutex);
  auto it = state_->fonts.find(key);
  if (it != state_->fonts.end()) return it->second;

  std::shared_ptr<Font> font(new Font());
  Font& f = *font;
  f.request_ = request;
  f.mode_ = renderModeForQuality(request.quality);
  fontAngle(request.escapement, f.cosA_, f.sinA_);
  f.source_ = std::make_unique<Font::Source>();
  Font::Source& src = *f.source_;
  src.engine = state_;
  src.loadFlags = f.mode_ == RenderMode::Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT;
  // Hinting fits shapes to an upright pixel grid, which would distort turned text.
  if (f.sinA_ != 0 || f.cosA_ != 1) src.loadFlags = FT_LOAD_NO_HINTING;

  std::string name = fontRecordName(request.faceName);
  // A symbol character set without a face asks for the symbol face.
  if (name.empty() && request.charSet == kSymbolCharset) name = "Symbol";
  const int32_t wanted = request.weight <= 0 ? 400 : request.weight;
  FontEngine::Resolution res = fontResolveLocked(*state_, name, wanted, request.italic, request.pitchAndFamily);
  const bool marlett = equalsNoCase(name, "Marlett");
  FT_Face face = nullptr;
  // If Marlett was asked for and another family matched, the match is dropped so that the built-in
  // shapes are used instead of ordinary letters.
  if (!(marlett && res.family != "Marlett") && !res.file.empty()) face = state_->face(res.file, res.index);

  // Design measures, in design units (or em fractions for the built-in shapes).
  double upem = 1, winAsc = 0.8, winDesc = 0.2, lineGapExtra = 0, avgWidth = 0.5, maxWidth = 1;
  // Underline and strikeout positions are measured upwards from the baseline, so the underline's
  // is negative.
  double ulPos = -0.1, ulSize = 0.05, stPos = 0.26, stSize = 0.05;
  int32_t weightClass = 400;
  bool fixed = false, symbol = false;
  const TT_OS2* os2 = nullptr;
  if (face) {
    upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // The Windows ascent and descent define the cell. Both count as positive here, so the negative
    // descender of the fallback has its sign turned.
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      winAsc = os2->usWinAscent;
      winDesc = os2->usWinDescent;
    } else {
      winAsc = face->ascender;
      winDesc = -face->descender;
    }
    // The sum is divided by below for positive heights, so it must be above zero.
    if (winAsc + winDesc <= 0) {
      winAsc = upem * 0.8;
      winDesc = upem * 0.2;
    }
    // The part of the hhea line spacing that the cell does not cover: 1854 + 434 + 67 against a
    // cell of 2288 leaves 67 units.
    if (hhea) lineGapExtra = std::max(0.0, double(hhea->Ascender) - hhea->Descender + hhea->Line_Gap - (winAsc + winDesc));
    avgWidth = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : upem / 2;
    maxWidth = hhea ? hhea->advance_Width_Max : face->max_advance_width;
    if (face->underline_thickness > 0) {
      ulSize = face->underline_thickness;
      ulPos = face->underline_position;
    } else {
      ulSize = upem / 20;
      ulPos = -upem / 10;
    }
    if (os2 && os2->yStrikeoutSize > 0) {
      stPos = os2->yStrikeoutPosition;
      stSize = os2->yStrikeoutSize;
    } else {
      stPos = upem * 0.26;
      stSize = ulSize;
    }
    weightClass = os2 && os2->usWeightClass > 0 ? os2->usWeightClass : 400;
    fixed = FT_IS_FIXED_WIDTH(face);
    bool symbolMap = false;
    for (int i = 0; i < face->num_charmaps; ++i) {
      if (face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL) symbolMap = true;
    }
    symbol = symbolMap || (os2 && os2->panose[0] == 5);
    src.face = face;
    if (FT_New_Size(face, &src.size) != 0) src.size = nullptr;
    if (symbolMap) {
      FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
      for (int c = 0; c < 256; ++c) {
        // Symbol character maps usually keep their codes at 0xF000 and up: byte 0x41 is looked up
        // as 0xF041 first, then as plain 0x41.
        FT_UInt g = FT_Get_Char_Index(face, 0xF000u | static_cast<unsigned>(c));
        src.glyphIds[c] = g ? g : FT_Get_Char_Index(face, static_cast<FT_ULong>(c));
      }
    } else {
      FT_Select_Charmap(face, FT_ENCODING_UNICODE);
      const bool byName = symbol && FT_HAS_GLYPH_NAMES(face);
      for (int c = 0; c < 256; ++c) {
        FT_UInt g = 0;
        if (const char* glyphName = byName ? symbolGlyphName(c) : nullptr)
          g = FT_Get_Name_Index(face, const_cast<FT_String*>(glyphName));
        // Symbol bytes are used as codes directly, while text bytes are translated to Unicode
        // first. The code is consulted only when no glyph was found by name.
        const FT_ULong cp = symbol ? static_cast<FT_ULong>(c) : ansiToCodePoint(static_cast<unsigned char>(c));
        src.glyphIds[c] = g ? g : FT_Get_Char_Index(face, cp);
      }
    }
    // Nothing can be loaded at a scale without a size, so the face is given up; its measures stay,
    // every advance becomes the average width and glyphs are blank.
    if (!src.size) src.face = nullptr;
  } else if (marlett) {
    src.shapes = true;
    winAsc = 1.0;
    winDesc = 0.001;
    avgWidth = 2019.0 / 2048.0;
    stPos = 530.0 / 2048.0;
    stSize = 102.0 / 2048.0;
    weightClass = 500;
    symbol = true;
    res.family = "Marlett";
    res.known = true;
  }

  // Em size in pixels: negative heights are the em, positive ones the cell.
  double em = 12;
  // A height of -16 gives an em of 16. With 2048 units per em and a cell of 2288 units, a height
  // of 16 gives 16 * 2048 / 2288, about 14.3. Zero keeps the default of 12.
  if (request.height < 0) em = -static_cast<double>(request.height);
  else if (request.height > 0) em = request.height * upem / (winAsc + winDesc);
  em = std::min(em, kMaxEm);
  const double sy = em / upem;
  double sx = sy;
  // A requested width is the average character width, so the horizontal scale is chosen to meet
  // it, independently of the height.
  if (request.width > 0 && avgWidth > 0) sx = std::min(kMaxEm, static_cast<double>(request.width)) / avgWidth;
  src.emX = sx * upem;
  src.emY = em;
  // Bold is made artificially only when it was asked for and the matched face is lighter than 600;
  // a real bold face is left as it is.
  src.synthBold = wanted >= 600 && res.weight < 600;
  src.synthItalic = request.italic && !res.italic;
  if (src.face && src.size) {
    FT_Activate_Size(src.size);
    // At 72 dots per inch a point is a pixel, so these are pixel sizes in 26.6 units. The minimum
    // of 1 matters because FreeType reads a zero as "same as the other dimension".
    FT_Set_Char_Size(face, std::max<FT_F26Dot6>(1, std::lround(src.emX * 64.0)), std::max<FT_F26Dot6>(1, std::lround(em * 64.0)), 72, 72);
  }

  TextMetrics& m = f.metrics_;
  m.ascent = static_cast<int32_t>(std::lround(winAsc * sy));
  // For a cell height the descent takes the remainder, so the total is exactly what was asked:
  // 11.5 and 4.5 rounded apart would make 17 out of 16.
  m.descent = request.height > 0 ? request.height - m.ascent : static_cast<int32_t>(std::lround(winDesc * sy));
  if (m.descent < 0) m.descent = 0;
  m.height = m.ascent + m.descent;
  m.internalLeading = std::max<int32_t>(0, m.height - static_cast<int32_t>(std::lround(em)));
  m.externalLeading = static_cast<int32_t>(std::lround(lineGapExtra * sy));
  const int32_t boldExtra = src.synthBold ? 1 : 0;
  m.aveCharWidth = static_cast<int32_t>(std::lround(avgWidth * sx)) + boldExtra;
  m.maxCharWidth = static_cast<int32_t>(std::lround(maxWidth * sx)) + boldExtra;
  m.weight = src.synthBold ? 700 : weightClass;
  m.italic = request.italic ? 255 : 0;
  m.underlined = request.underline ? 255 : 0;
  m.struckOut = request.strikeOut ? 255 : 0;
  m.charSet = symbol ? kSymbolCharset : kAnsiCharset;
  m.pitchAndFamily = static_cast<uint8_t>((fixed ? 0 : kTmVariablePitch) | kTmVector | kTmTrueType |
                                          fontFamilyBits(os2, fixed, symbol));
  if (symbol) {
    m.firstChar = 0x20;
    m.defaultChar = 0x1F;
  }

  for (int c = 0; c < 256; ++c) {
    double adv = 0;
    if (src.face) {
      FT_Fixed a = 0;
      // Unscaled advances are design units and are scaled here, so widths do not depend on
      // hinting: 1139 units at 16 / 2048 is 8.9, rounded to 9.
      if (FT_Get_Advance(face, src.glyphIds[c], FT_LOAD_NO_SCALE, &a) == 0) adv = static_cast<double>(a) * sx;
    } else if (src.shapes) {
      adv = sx * upem;
    } else {
      adv = avgWidth * sx;
    }
    f.advances_[c] = static_cast<int32_t>(std::lround(adv)) + boldExtra;
  }

  f.underlineSize_ = std::max<int32_t>(1, static_cast<int32_t>(std::lround(ulSize * sy)));
  // The face gives the centre of the underline, so half the thickness is taken off to get its
  // upper edge, counted downwards from the baseline.
  f.underlinePos_ = std::max<int32_t>(1, static_cast<int32_t>(std::lround(-ulPos * sy - ulSize * sy / 2)));
  // Moves the underline up into the descent when it would leave the cell, but no nearer than one
  // pixel below the baseline.
  if (f.underlinePos_ + f.underlineSize_ > m.descent) f.underlinePos_ = std::max<int32_t>(1, m.descent - f.underlineSize_);
  f.strikeSize_ = std::max<int32_t>(1, static_cast<int32_t>(std::lround(stSize * sy)));
  // At least the bar's own thickness, so that it does not reach below the baseline.
  f.strikePos_ = std::max<int32_t>(f.strikeSize_, static_cast<int32_t>(std::lround(stPos * sy)));

  f.symbol_ = symbol;
  f.file_ = src.face ? res.file : std::string();
  // A known name is reported as the caller wrote it, even if the configuration maps it to another
  // family; otherwise the family really used is named.
  if (res.known && !name.empty() && !src.shapes) f.faceName_ = name;
  else f.faceName_ = fromUtf8(res.family);

  if (state_->fonts.size() >= 512) {
    for (auto i = state_->fonts.begin(); i != state_->fonts.end();) {
      // A count of 1 means only the cache holds the font. No new holder can appear meanwhile,
      // because open() hands out cached fonts under this lock. If all are in use, the cache grows
      // past 512.
      if (i->second.use_count() == 1) {
        dropped.push_back(std::move(i->second));
        i = state_->fonts.erase(i);
      } else {
        ++i;
      }
    }
  }
  state_->fonts.emplace(key, font);
  return font;
}

// resolve() and open() lock for themselves, so the lock here covers just the listing in the
// middle.
std::vector<FaceInfo> FontEngine::faces() {
  // The names the dialog faces and the common families go by, offered when they have a file.
  static constexpr const char* kOffered[] = {
      "Arial", "Courier", "Courier New", "Fixedsys", "Lucida Console", "Marlett", "MS Sans Serif",
      "MS Serif", "MS Shell Dlg", "Small Fonts", "Symbol", "System", "Tahoma", "Times New Roman",
      "Verdana", "Wingdings"};
  std::vector<std::string> names;
  std::vector<FaceInfo> out;
  for (const char* n : kOffered) {
    if (resolve(n, 400, false, 0).known) names.emplace_back(n);
  }
  {
    std::lock_guard lock(state_->mutex);
    if (state_->config) {
      FcPattern* pat = FcPatternCreate();
      FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
      FcFontSet* set = pat && os ? FcFontList(state_->config, pat, os) : nullptr;
      if (set) {
        for (int i = 0; i < set->nfont; ++i) {
          FcChar8* family = nullptr;
          if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
            names.push_back(fromUtf8(reinterpret_cast<const char*>(family)));
          }
        }
        FcFontSetDestroy(set);
      }
      if (os) FcObjectSetDestroy(os);
      if (pat) FcPatternDestroy(pat);
    }
  }
  // Sorting brings names that differ only in case together, which the removal of duplicates relies
  // on.
  std::sort(names.begin(), names.end(), NoCaseLess());
  names.erase(std::unique(names.begin(), names.end(), NoCaseEqual()), names.end());
  for (const std::string& n : names) {
    FontRequest req;
    // Any size would do, because the character set, pitch and file read below do not depend on it.
    // The fonts opened here stay in the cache.
    req.height = -12;
    req.faceName = n;
    auto font = open(req);
    out.push_back({n, font->metrics().charSet, font->metrics().pitchAndFamily, font->file()});
  }
  return out;
}

}  // namespace zrv::draw
