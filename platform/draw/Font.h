// The font engine of the drawing layer: logical fonts realised from installed font files.
//
// Programs describe a font the way the host platform's logical font record does (height, width,
// escapement, weight, italic, underline, strike-out, character set, quality, face name) and draw
// 8-bit texts of code page 1252 with it. This engine turns such a request into a realised font:
//
// - The face name is resolved through the project's own fontconfig configuration
//   (platform/draw/fonts/zrv-fonts.conf, copied beside the library), never the machine's, so a
//   name gives the same file, and so the same metrics, on every machine with the Debian font
//   packages of scripts/install-deps.sh. Weights go to the nearest face of the family; bold and
//   italic a family lacks are made from its regular face.
// - Heights: negative = character (em) height in pixels, positive = cell height (ascent +
//   descent), 0 = 12 pixels of em height; em heights and average widths above 1024 pixels are
//   drawn at 1024. Metrics and advances come from the font's design units
//   scaled and rounded, not from hinting, so they do not move with the FreeType version.
// - Texts are bytes: an ordinary face draws each byte's 1252 code point; a symbol face (Marlett,
//   Symbol, Wingdings: a face with a symbol character map) takes the byte itself as glyph code.
//   Where Marlett's file is missing, its window, arrow, check, radio and size-grip glyphs are
//   drawn from built-in outlines.
// - Quality picks one fixed render mode: 3 (not antialiased) gives two-level coverage, every other
//   value (0 default, 4 antialiased, 5 ClearType, ...) 8-bit grey coverage.
// - Escapement (tenths of a degree, counter-clockwise) turns the baseline and the glyphs with it;
//   orientation is not used apart from it, as in the platform's compatible graphics mode.
//
// Drawing yields coverage masks (8-bit, the caller blends them with its colour and clip) and
// glyph outlines (for text in paths). Realised fonts and their glyphs are cached: a font is shared
// by every equal request, a glyph is rendered once per font. All calls are thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zrv::draw {

// Quality values of a font request.
inline constexpr uint8_t kQualityDefault = 0;
inline constexpr uint8_t kQualityNonAntialiased = 3;
inline constexpr uint8_t kQualityAntialiased = 4;
inline constexpr uint8_t kQualityClearType = 5;

// Character sets and pitch bits the engine reads or reports.
inline constexpr uint8_t kAnsiCharset = 0;
inline constexpr uint8_t kSymbolCharset = 2;
inline constexpr uint8_t kFixedPitch = 1;    // request: fixed pitch wanted
inline constexpr uint8_t kFamilyRoman = 0x10;
inline constexpr uint8_t kFamilySwiss = 0x20;
inline constexpr uint8_t kFamilyModern = 0x30;
inline constexpr uint8_t kFamilyDecorative = 0x50;
// Bits of TextMetrics::pitchAndFamily (the platform's meaning: bit 0 set = variable pitch).
inline constexpr uint8_t kTmVariablePitch = 0x01;
inline constexpr uint8_t kTmVector = 0x02;
inline constexpr uint8_t kTmTrueType = 0x04;

enum class RenderMode : uint8_t { Gray, Mono };
RenderMode renderModeForQuality(uint8_t quality) noexcept;

// A logical font, field by field as the platform's record has it.
struct FontRequest {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;   // tenths of a degree, counter-clockwise
  int32_t orientation = 0;
  int32_t weight = 0;       // 0 = normal (400)
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  std::string faceName;     // 1252; only the first 31 bytes count, as in the platform's record

  bool operator==(const FontRequest&) const = default;
};

// The platform's text metrics record.
struct TextMetrics {
  int32_t height = 0;
  int32_t ascent = 0;
  int32_t descent = 0;
  int32_t internalLeading = 0;
  int32_t externalLeading = 0;
  int32_t aveCharWidth = 0;
  int32_t maxCharWidth = 0;
  int32_t weight = 0;
  int32_t overhang = 0;
  int32_t digitizedAspectX = 96;
  int32_t digitizedAspectY = 96;
  uint8_t firstChar = 0x20;
  uint8_t lastChar = 0xFF;
  uint8_t defaultChar = 0x1F;
  uint8_t breakChar = 0x20;
  uint8_t italic = 0;        // 255 when italic, as the platform reports it
  uint8_t underlined = 0;
  uint8_t struckOut = 0;
  uint8_t pitchAndFamily = 0;
  uint8_t charSet = 0;
};

struct TextSize {
  int32_t cx = 0;
  int32_t cy = 0;
  bool operator==(const TextSize&) const = default;
};

struct PointD {
  double x = 0;
  double y = 0;
};

// Where the reference point of a text output lies on the text (the platform's text-align bits).
inline constexpr uint32_t kAlignLeft = 0;
inline constexpr uint32_t kAlignRight = 2;
inline constexpr uint32_t kAlignCenter = 6;
inline constexpr uint32_t kAlignTop = 0;
inline constexpr uint32_t kAlignBottom = 8;
inline constexpr uint32_t kAlignBaseline = 24;

// 8-bit coverage over a device rectangle: 0 = untouched, 255 = fully covered.
struct CoverageMask {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> alpha;  // width * height, rows top to bottom

  bool empty() const noexcept { return width <= 0 || height <= 0; }
  // Coverage at a device pixel; 0 outside the mask.
  uint8_t at(int32_t x, int32_t y) const noexcept {
    if (x < left || y < top || x >= left + width || y >= top + height) return 0;
    return alpha[static_cast<size_t>(y - top) * static_cast<size_t>(width) + static_cast<size_t>(x - left)];
  }
};

// Glyph outlines in device coordinates, figure by figure: a figure starts with Move, continues
// with Line (one point) and Bezier (three points: two controls and the end) and ends with Close.
struct TextOutline {
  enum class Kind : uint8_t { Move, Line, Bezier, Close };
  struct Segment {
    Kind kind;
    PointD p[3];
  };
  std::vector<Segment> segments;
};

// One glyph's coverage at its device position; the pixels belong to the font and live as long as it.
struct GlyphImage {
  const uint8_t* alpha = nullptr;  // width * height, rows top to bottom
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A text placed on the device: where its baseline starts and which way it runs.
struct TextPlacement {
  PointD origin;          // the baseline point where the first character starts
  double dirX = 1;        // unit vector along the baseline (device y grows downward)
  double dirY = 0;
  int32_t width = 0;      // sum of the advances (the unturned extent)
  PointD box[4];          // the character cells' box: top-left, top-right, bottom-right, bottom-left
  PointD end;             // the baseline point after the last character
};

class FontEngine;

// A realised font. Shared by every equal request; immutable apart from its glyph cache.
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontRequest& request() const noexcept { return request_; }
  const TextMetrics& metrics() const noexcept { return metrics_; }
  // The face name the platform reports for the font (1252): the requested name when the
  // configuration knows it, else the family actually drawn.
  const std::string& faceName() const noexcept { return faceName_; }
  // The file drawn from; empty for the built-in glyphs.
  const std::string& file() const noexcept { return file_; }
  bool symbol() const noexcept { return symbol_; }
  RenderMode renderMode() const noexcept { return mode_; }

  int32_t advance(unsigned char c) const noexcept { return advances_[c]; }
  // The underline band: its top below the baseline and its thickness, in pixels (the "&" prefix
  // underline of formatted text uses it too).
  int32_t underlinePosition() const noexcept { return underlinePos_; }
  int32_t underlineThickness() const noexcept { return underlineSize_; }
  // Width (sum of advances) and height (the cell height) of a text, unturned.
  TextSize extent(std::string_view text) const noexcept;

  // Places a text whose reference point is (x, y), aligned by the text-align bits. dx, when given,
  // holds one advance per byte in place of the font's own (the platform's spacing array).
  TextPlacement place(std::string_view text, double x, double y, uint32_t align,
                      const int32_t* dx = nullptr) const noexcept;
  // Coverage of the text's glyphs, underline and strike-out; out is resized and overwritten.
  void render(std::string_view text, const TextPlacement& at, CoverageMask& out,
              const int32_t* dx = nullptr) const;
  // The glyphs of the text one by one, for callers that blend each straight onto their surface
  // (the fast path of plain text); underline and strike-out are not among them. out is overwritten.
  void glyphs(std::string_view text, const TextPlacement& at, std::vector<GlyphImage>& out,
              const int32_t* dx = nullptr) const;
  // Coverage of the turned cell box (the opaque background of a text output).
  void renderBox(const TextPlacement& at, CoverageMask& out) const;
  // Outlines of the text's glyphs (and of underline and strike-out as rectangles), appended.
  void outline(std::string_view text, const TextPlacement& at, TextOutline& out,
               const int32_t* dx = nullptr) const;

  // The engine's own parts of a font: a rendered glyph and the face it is drawn from.
  struct Glyph;
  struct Source;

 private:
  friend class FontEngine;
  Font();
  const Glyph& glyph(unsigned char c) const;  // caller holds mutex_
  void decorations(const TextPlacement& at, std::vector<std::array<PointD, 4>>& boxes) const;

  FontRequest request_;
  TextMetrics metrics_;
  std::string faceName_;
  std::string file_;
  bool symbol_ = false;
  RenderMode mode_ = RenderMode::Gray;
  std::array<int32_t, 256> advances_{};
  double cosA_ = 1, sinA_ = 0;
  int32_t underlinePos_ = 1, underlineSize_ = 1;  // below the baseline, pixels
  int32_t strikePos_ = 0, strikeSize_ = 1;        // above the baseline, pixels
  std::unique_ptr<Source> source_;
  mutable std::mutex mutex_;
  mutable std::array<std::unique_ptr<Glyph>, 256> glyphs_;
};

// One face the engine offers, for the list of installed faces.
struct FaceInfo {
  std::string name;          // 1252
  uint8_t charSet = 0;
  uint8_t pitchAndFamily = 0;  // as TextMetrics reports it
  std::string file;
};

// Face resolution, the realised-font cache and the FreeType state. shared() is the engine of the
// project's configuration; tests may open others (a configuration without Marlett, say).
class FontEngine {
 public:
  static FontEngine& shared();
  // An engine over the given fontconfig file. A file that cannot be read leaves an engine whose
  // every request draws with the built-in glyphs (nothing but Marlett's shapes).
  explicit FontEngine(const std::string& configFile);
  ~FontEngine();
  FontEngine(const FontEngine&) = delete;
  FontEngine& operator=(const FontEngine&) = delete;

  // Where shared() reads its configuration: fonts/zrv-fonts.conf beside the library.
  static std::string defaultConfigFile();

  // The realised font of a request; never null.
  std::shared_ptr<const Font> open(const FontRequest& request);

  // What a face name resolves to: the file, the family in it, and whether the configuration
  // knows the name (otherwise the file is the fallback face).
  struct Resolution {
    std::string file;
    int index = 0;
    std::string family;  // UTF-8
    bool known = false;
    int weight = 400;    // of the face found
    bool italic = false; // of the face found
  };
  Resolution resolve(std::string_view faceName, int32_t weight, bool italic, uint8_t pitchAndFamily);

  // The faces programs may name: the names of the configuration that resolve to a file of their
  // own, and the families of the accepted files, sorted without regard to case.
  std::vector<FaceInfo> faces();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zrv::draw
