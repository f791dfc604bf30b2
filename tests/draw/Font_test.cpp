#include "platform/draw/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <set>
#include <thread>

#include <unistd.h>

#include "platform/Text.h"

namespace zrv::draw {
namespace {

std::shared_ptr<const Font> openFont(const std::string& face, int32_t height, int32_t weight = 0, bool italic = false,
                                     uint8_t quality = kQualityDefault, int32_t escapement = 0) {
  FontRequest r;
  r.height = height;
  r.weight = weight;
  r.italic = italic;
  r.quality = quality;
  r.escapement = escapement;
  r.faceName = face;
  return FontEngine::shared().open(r);
}

std::string baseName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Every face name the programs use resolves to one fixed file of the Debian font packages.
TEST(Font, FaceNamesResolveToTheShippedFiles) {
  struct Case {
    std::string name;
    const char* file;
    const char* reported;
  } cases[] = {
      {"Tahoma", "tahoma.ttf", "Tahoma"},
      {"MS Sans Serif", "tahoma.ttf", "MS Sans Serif"},
      {"ms sans serif", "tahoma.ttf", "ms sans serif"},
      {"MS Shell Dlg", "tahoma.ttf", "MS Shell Dlg"},
      {"System", "tahoma.ttf", "System"},
      {"Arial", "LiberationSans-Regular.ttf", "Arial"},
      {"Times New Roman", "LiberationSerif-Regular.ttf", "Times New Roman"},
      {"Courier", "LiberationMono-Regular.ttf", "Courier"},
      {"Courier New", "LiberationMono-Regular.ttf", "Courier New"},
      {"Lucida Console", "DejaVuSansMono.ttf", "Lucida Console"},
      {"Fixedsys", "DejaVuSansMono.ttf", "Fixedsys"},
      {"Verdana", "DejaVuSans.ttf", "Verdana"},
      {"Marlett", "marlett.ttf", "Marlett"},
      {"Symbol", "symbol.ttf", "Symbol"},
      {"Wingdings", "wingding.ttf", "Wingdings"},
      {"DejaVu Serif", "DejaVuSerif.ttf", "DejaVu Serif"},
      {"No Such Face", "LiberationSans-Regular.ttf", "Liberation Sans"},
      {"", "LiberationSans-Regular.ttf", "Liberation Sans"},
      // The record holds 31 bytes and ends at a zero.
      {std::string("Tahoma\0garbage", 14), "tahoma.ttf", "Tahoma"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.c_str());
    auto f = openFont(c.name, -12);
    EXPECT_EQ(baseName(f->file()), c.file);
    EXPECT_EQ(f->faceName(), c.reported);
  }
  FontRequest padded;
  padded.faceName = std::string("Arial") + std::string(3, '\0') + "Tahoma";
  EXPECT_EQ(baseName(FontEngine::shared().open(padded)->file()), "LiberationSans-Regular.ttf");
  FontRequest longName;
  longName.faceName = std::string(31, 'x') + "Tahoma";
  EXPECT_EQ(FontEngine::shared().open(longName)->faceName(), "Liberation Sans");
}

TEST(Font, PitchFamilyAndCharsetChooseTheFallback) {
  FontRequest r;
  r.faceName = "Unknown";
  r.pitchAndFamily = kFixedPitch;
  EXPECT_EQ(baseName(FontEngine::shared().open(r)->file()), "LiberationMono-Regular.ttf");
  r.pitchAndFamily = kFamilyRoman;
  EXPECT_EQ(baseName(FontEngine::shared().open(r)->file()), "LiberationSerif-Regular.ttf");
  // No name and the symbol character set: the symbol face.
  r.faceName = "";
  r.charSet = kSymbolCharset;
  EXPECT_EQ(baseName(FontEngine::shared().open(r)->file()), "symbol.ttf");
  EXPECT_EQ(FontEngine::shared().open(r)->faceName(), "Symbol");
}

// Metrics come from the files' design units, so they are the same on every machine and run.
TEST(Font, MetricsArePinned) {
  struct Case {
    const char* face;
    int32_t height;
    int32_t weight;
    TextMetrics expect;  // height, ascent, descent, internal, external, average, maximum, weight
    int32_t helloWidth;
  } cases[] = {
      {"Tahoma", -11, 0, {13, 11, 2, 2, 0, 7, 15, 400}, 60},
      {"Tahoma", -11, 700, {13, 11, 2, 2, 0, 8, 18, 700}, 67},
      {"MS Sans Serif", -11, 0, {13, 11, 2, 2, 0, 7, 15, 400}, 60},
      {"MS Sans Serif", 16, 0, {16, 13, 3, 3, 0, 8, 18, 400}, 71},
      {"System", 16, 700, {16, 13, 3, 3, 0, 9, 22, 700}, 82},      // the stock system font
      {"Tahoma", -13, 600, {16, 13, 3, 3, 0, 9, 22, 700}, 81},     // 600 takes the bold face
      {"Tahoma", 14, 14, {14, 12, 2, 2, 0, 7, 16, 400}, 63},       // weight 14 takes the regular one
      {"Arial", -13, 0, {15, 12, 3, 2, 0, 8, 17, 400}, 70},
      {"Arial", 20, 700, {20, 16, 4, 2, 1, 11, 24, 700}, 105},
      {"Times New Roman", -16, 0, {17, 14, 3, 1, 1, 9, 21, 400}, 83},
      {"Courier New", -13, 0, {15, 11, 4, 2, 0, 8, 8, 400}, 96},
      {"Lucida Console", -12, 0, {14, 11, 3, 2, 0, 7, 7, 400}, 84},
      {"Verdana", -11, 0, {13, 10, 3, 2, 0, 6, 21, 400}, 67},
      {"Marlett", -13, 0, {13, 13, 0, 0, 0, 13, 13, 500}, 124},
      {"Marlett", 15, 0, {15, 15, 0, 0, 0, 15, 15, 500}, 140},
      {"Symbol", -16, 0, {20, 16, 4, 4, 0, 9, 17, 400}, 101},
      {"Symbol", -16, 700, {20, 16, 4, 4, 0, 10, 18, 700}, 113},  // bold made from the regular face
      {"Tahoma", 0, 0, {14, 12, 2, 2, 0, 7, 17, 400}, 67},         // 0: an em of 12 pixels
      {"Tahoma", -120, 0, {145, 120, 25, 25, 0, 72, 167, 400}, 645},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.height));
    auto f = openFont(c.face, c.height, c.weight);
    const TextMetrics& m = f->metrics();
    EXPECT_EQ(m.height, c.expect.height);
    EXPECT_EQ(m.ascent, c.expect.ascent);
    EXPECT_EQ(m.descent, c.expect.descent);
    EXPECT_EQ(m.internalLeading, c.expect.internalLeading);
    EXPECT_EQ(m.externalLeading, c.expect.externalLeading);
    EXPECT_EQ(m.aveCharWidth, c.expect.aveCharWidth);
    EXPECT_EQ(m.maxCharWidth, c.expect.maxCharWidth);
    EXPECT_EQ(m.weight, c.expect.weight);
    EXPECT_EQ(f->extent("Hello, World"), (TextSize{c.helloWidth, m.height}));
    EXPECT_EQ(m.height, m.ascent + m.descent);
    if (c.height > 0) EXPECT_EQ(m.height, c.height);  // a positive height is the cell
    if (c.height < 0) EXPECT_EQ(m.height - m.internalLeading, -c.height);  // a negative one the em
  }
}


TEST(Font, ExtentsAreTheSumsOfTheBytesAdvances) {
  auto f = openFont("Tahoma", -11);
  const std::string text = "Gr\xFC\xDF" "e \x80 5\t&";  // 1252: u-umlaut, sharp s, euro sign, a tab
  int32_t sum = 0;
  for (unsigned char c : text) sum += f->advance(c);
  EXPECT_EQ(f->extent(text), (TextSize{sum, 13}));
  EXPECT_EQ(f->extent(""), (TextSize{0, 13}));
  // 1252 bytes reach their own glyphs: the euro sign and the umlaut are not the missing-glyph box.
  EXPECT_NE(f->advance(0x80), f->advance(0x81));
  EXPECT_EQ(f->advance(0xE4), f->advance('a'));
  CoverageMask plain, umlaut;
  f->render("a", f->place("a", 0, 0, kAlignTop), plain);
  f->render("\xE4", f->place("\xE4", 0, 0, kAlignTop), umlaut);
  EXPECT_LT(umlaut.top, plain.top);  // the dots stand above the letter
  // Advances are whole pixels of the design widths: a monospaced face gives one width to all.
  auto mono = openFont("Courier New", -13);
  for (unsigned char c : std::string("iWm.\xE9")) EXPECT_EQ(mono->advance(c), mono->metrics().aveCharWidth);
}

TEST(Font, BoldAndItalicTakeTheFamilysFacesOrAreMadeFromTheRegularOne) {
  EXPECT_EQ(baseName(openFont("Arial", -13, 700, true)->file()), "LiberationSans-BoldItalic.ttf");
  EXPECT_EQ(baseName(openFont("Arial", -13, 0, true)->file()), "LiberationSans-Italic.ttf");
  EXPECT_EQ(baseName(openFont("Tahoma", -13, 300)->file()), "tahoma.ttf");
  EXPECT_EQ(baseName(openFont("Tahoma", -13, 900)->file()), "tahomabd.ttf");
  // Tahoma has no italic: the regular face slanted, with its advances.
  auto upright = openFont("Tahoma", -13), slanted = openFont("Tahoma", -13, 0, true);
  EXPECT_EQ(slanted->file(), upright->file());
  EXPECT_EQ(slanted->extent("Hello").cx, upright->extent("Hello").cx);
  EXPECT_EQ(slanted->metrics().italic, 255);
  // Symbol has no bold: made bold, one pixel wider per character.
  auto sym = openFont("Symbol", -16), symBold = openFont("Symbol", -16, 700);
  EXPECT_EQ(symBold->file(), sym->file());
  EXPECT_EQ(symBold->advance('a'), sym->advance('a') + 1);
}

TEST(Font, WidthScalesTheAverageCharacter) {
  FontRequest r;
  r.height = -13;
  r.faceName = "Arial";
  auto natural = FontEngine::shared().open(r);
  r.width = 16;
  auto wide = FontEngine::shared().open(r);
  EXPECT_EQ(wide->metrics().aveCharWidth, 16);
  EXPECT_EQ(wide->metrics().height, natural->metrics().height);
  EXPECT_GT(wide->extent("Hello").cx, natural->extent("Hello").cx * 3 / 2);
}

TEST(Font, SymbolFacesTakeTheByteAsGlyphCode) {
  auto marlett = openFont("Marlett", -13, 0, false, kQualityNonAntialiased);
  EXPECT_TRUE(marlett->symbol());
  EXPECT_EQ(marlett->metrics().charSet, kSymbolCharset);
  EXPECT_EQ(marlett->metrics().pitchAndFamily & 0xF0, kFamilyDecorative);
  auto symbol = openFont("Symbol", -13);
  EXPECT_EQ(symbol->metrics().charSet, kSymbolCharset);
  auto tahoma = openFont("Tahoma", -13);
  EXPECT_EQ(tahoma->metrics().charSet, kAnsiCharset);
  // Marlett's "r" is a cross: ink at its centre and corners, none at the middle of its edges.
  CoverageMask m;
  marlett->render("r", marlett->place("r", 0, 0, kAlignTop), m);
  ASSERT_FALSE(m.empty());
  const int32_t cx = m.left + m.width / 2, cy = m.top + m.height / 2;
  EXPECT_EQ(m.at(cx, cy), 255);
  EXPECT_EQ(m.at(m.left, m.top), 255);
  EXPECT_EQ(m.at(cx, m.top), 0);
  // Wingdings has only a symbol character map: the byte still finds its glyph.
  auto wing = openFont("Wingdings", -16, 0, false, kQualityNonAntialiased);
  CoverageMask j;
  wing->render("J", wing->place("J", 0, 0, kAlignTop), j);
  EXPECT_FALSE(j.empty());
}

// Symbol's own character table lacks many of the symbol set's codes; those glyphs are found by
// their names, so the mathematical signs and arrows are the right ones.
TEST(Font, SymbolCodesFindTheirGlyphsByName) {
  auto sym = openFont("Symbol", -40, 0, false, kQualityNonAntialiased);
  struct Ink {
    std::vector<std::string> rows;  // the mask cut to its ink, "#" for ink
    int width = 0, height = 0;
  };
  auto inkOf = [&](unsigned char c) {
    const std::string text(1, static_cast<char>(c));
    CoverageMask m;
    sym->render(text, sym->place(text, 0, 0, kAlignTop), m);
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (int y = m.top; y < m.top + m.height; ++y)
      for (int x = m.left; x < m.left + m.width; ++x)
        if (m.at(x, y)) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    Ink ink;
    if (x0 > x1) return ink;
    ink.width = x1 - x0 + 1;
    ink.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; ++y) {
      std::string row;
      for (int x = x0; x <= x1; ++x) row += m.at(x, y) ? '#' : '.';
      ink.rows.push_back(row);
    }
    return ink;
  };
  // Rasterised at one size, a glyph and its mirror image may differ by a pixel in width or height,
  // so the shapes are told apart by where their ink lies.
  auto topRowInkOnTheRight = [](const Ink& k) {
    return !k.rows.empty() && k.rows.front().find('#') > static_cast<size_t>(k.width / 2);
  };
  auto bottomRowIsABar = [](const Ink& k) {
    return !k.rows.empty() && k.rows.back().find('.') == std::string::npos;
  };
  // The column with the most ink: an arrow's head.
  auto headColumn = [](const Ink& k) {
    int best = 0, most = -1;
    for (int x = 0; x < k.width; ++x) {
      int n = 0;
      for (const std::string& row : k.rows) n += row[static_cast<size_t>(x)] == '#';
      if (n > most) most = n, best = x;
    }
    return best;
  };
  const Ink lessEqual = inkOf(0xA3), greaterEqual = inkOf(0xB3), left = inkOf(0xAC), right = inkOf(0xAE);
  EXPECT_TRUE(topRowInkOnTheRight(lessEqual) && bottomRowIsABar(lessEqual)) << "0xA3 is less-or-equal";
  EXPECT_TRUE(!topRowInkOnTheRight(greaterEqual) && bottomRowIsABar(greaterEqual)) << "0xB3 is greater-or-equal";
  EXPECT_GT(left.width, left.height * 3 / 2) << "0xAC is an arrow lying down";
  EXPECT_GT(right.width, right.height * 3 / 2) << "0xAE is an arrow lying down";
  EXPECT_LT(headColumn(left), left.width / 2) << "0xAC points left";
  EXPECT_GT(headColumn(right), right.width / 2) << "0xAE points right";
  // Not equal: as wide as the equals sign, with its slash reaching above and below it.
  const Ink equal = inkOf('='), notEqual = inkOf(0xB9);
  EXPECT_NEAR(notEqual.width, equal.width, 2);
  EXPECT_GT(notEqual.height, equal.height + 4);
  // Divide: along its middle column a dot, the bar and a dot.
  const Ink divide = inkOf(0xB8);
  ASSERT_FALSE(divide.rows.empty());
  std::string column;
  for (const std::string& row : divide.rows) column += row[divide.width / 2];
  int runs = 0;
  for (size_t i = 0; i < column.size(); ++i) runs += column[i] == '#' && (i == 0 || column[i - 1] == '.');
  EXPECT_EQ(runs, 3) << column;
  EXPECT_GT(divide.width, divide.height / 2);
}

// A configuration without the fonts-wine folder: Marlett's glyphs come from built-in outlines.
TEST(Font, MarlettWithoutItsFileIsDrawnFromBuiltInShapes) {
  const std::string src = FontEngine::defaultConfigFile();
  std::ifstream in(src);
  ASSERT_TRUE(in) << src;
  std::string conf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t p; (p = conf.find("/usr/share/wine/fonts")) != std::string::npos;) conf.replace(p, 21, "/nonexistent/wine");
  const auto path = std::filesystem::temp_directory_path() / ("zrv-fonts-nowine-" + std::to_string(::getpid()) + ".conf");
  std::ofstream(path) << conf;
  {
    FontEngine engine(path.string());
    FontRequest r;
    r.height = -20;
    r.quality = kQualityNonAntialiased;
    r.faceName = "Marlett";
    auto f = engine.open(r);
    EXPECT_EQ(f->file(), "");
    EXPECT_EQ(f->faceName(), "Marlett");
    EXPECT_TRUE(f->symbol());
    EXPECT_EQ(f->metrics().height, 20);
    EXPECT_EQ(f->advance('a'), 20);
    for (char c : std::string("0123456abhinrtuop")) {
      CoverageMask m;
      f->render(std::string(1, c), f->place(std::string(1, c), 0, 0, kAlignTop), m);
      EXPECT_FALSE(m.empty()) << c;
      // Every shape lies in the glyph's cell.
      EXPECT_GE(m.left, 0) << c;
      EXPECT_GE(m.top, 0) << c;
      EXPECT_LE(m.left + m.width, 20) << c;
      EXPECT_LE(m.top + m.height, 20) << c;
    }
    CoverageMask disc;
    f->render("n", f->place("n", 0, 0, kAlignTop), disc);
    EXPECT_EQ(disc.at(10, 10), 255);
    EXPECT_EQ(disc.at(1, 1), 0);
    TextOutline o;
    f->outline("r", f->place("r", 0, 0, kAlignTop), o);
    EXPECT_FALSE(o.segments.empty());
    // Tahoma without its file falls back to the DejaVu face the configuration names.
    r.faceName = "Tahoma";
    EXPECT_EQ(baseName(engine.open(r)->file()), "DejaVuSans.ttf");
  }
  std::filesystem::remove(path);
}

TEST(Font, AnEngineWithoutConfigurationDrawsOnlyTheBuiltInShapes) {
  FontEngine engine("/nonexistent/zrv-fonts.conf");
  FontRequest r;
  r.height = -16;
  r.faceName = "Arial";
  auto arial = engine.open(r);
  EXPECT_EQ(arial->file(), "");
  EXPECT_EQ(arial->metrics().height, 16);  // an em of 16 and no leading
  EXPECT_GT(arial->extent("abc").cx, 0);
  CoverageMask m;
  arial->render("abc", arial->place("abc", 0, 0, kAlignTop), m);
  EXPECT_TRUE(m.empty());
  r.faceName = "Marlett";
  auto marlett = engine.open(r);
  marlett->render("a", marlett->place("a", 0, 0, kAlignTop), m);
  EXPECT_FALSE(m.empty());
  EXPECT_TRUE(engine.faces().empty());
}

TEST(Font, QualityPicksTheRenderMode) {
  struct Case {
    uint8_t quality;
    RenderMode mode;
  } cases[] = {{0, RenderMode::Gray}, {3, RenderMode::Mono}, {4, RenderMode::Gray}, {5, RenderMode::Gray}};
  for (const Case& c : cases) {
    auto f = openFont("Arial", -16, 0, false, c.quality);
    EXPECT_EQ(f->renderMode(), c.mode);
    CoverageMask m;
    f->render("Wave", f->place("Wave", 0, 0, kAlignTop), m);
    ASSERT_FALSE(m.empty());
    bool partial = false;
    for (uint8_t a : m.alpha) partial = partial || (a != 0 && a != 255);
    EXPECT_EQ(partial, c.mode == RenderMode::Gray) << int(c.quality);
  }
}

// The reference point sits where the text-align bits say, on the turned text as well.
TEST(Font, PlacementFollowsAlignmentAndEscapement) {
  auto f = openFont("Tahoma", -11);  // ascent 11, descent 2
  const int32_t w = f->extent("Hello").cx;
  struct Case {
    uint32_t align;
    PointD origin;
  } cases[] = {
      {kAlignLeft | kAlignTop, {100, 61}},
      {kAlignRight | kAlignTop, {100.0 - w, 61}},
      {kAlignCenter | kAlignTop, {100.0 - w / 2, 61}},
      {kAlignLeft | kAlignBaseline, {100, 50}},
      {kAlignLeft | kAlignBottom, {100, 48}},
  };
  for (const Case& c : cases) {
    const TextPlacement p = f->place("Hello", 100, 50, c.align);
    EXPECT_DOUBLE_EQ(p.origin.x, c.origin.x) << c.align;
    EXPECT_DOUBLE_EQ(p.origin.y, c.origin.y) << c.align;
    EXPECT_DOUBLE_EQ(p.end.x, c.origin.x + w) << c.align;
  }
  // Turned a quarter: the baseline runs up the screen, the cell box stands to the right.
  auto up = openFont("Tahoma", -11, 0, false, kQualityDefault, 900);
  const TextPlacement p = up->place("Hello", 100, 50, kAlignLeft | kAlignTop);
  EXPECT_DOUBLE_EQ(p.origin.x, 111);
  EXPECT_DOUBLE_EQ(p.origin.y, 50);
  EXPECT_DOUBLE_EQ(p.end.y, 50.0 - w);
  EXPECT_DOUBLE_EQ(p.box[2].x, 113);
  EXPECT_DOUBLE_EQ(p.box[2].y, 50.0 - w);
}

bool insideQuad(const PointD q[4], double x, double y, double slack) {
  for (int i = 0; i < 4; ++i) {
    const PointD a = q[i], b = q[(i + 1) % 4];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double cross = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / len;
    if (cross < -slack) return false;  // the box runs clockwise on screen
  }
  return true;
}

// Escapement turns the glyphs with the baseline: every inked pixel lies in the turned cell box.
TEST(Font, EscapementTurnsTheInkWithTheBox) {
  for (int32_t esc : {0, 300, 900, 1350, 1800, 2700, 3300, -900}) {
    auto f = openFont("Arial", -20, 0, false, kQualityNonAntialiased, esc);
    f = FontEngine::shared().open([&] {
      FontRequest r = f->request();
      r.underline = true;
      return r;
    }());
    const TextPlacement p = f->place("Tilt", 200, 200, kAlignLeft | kAlignTop);
    CoverageMask m;
    f->render("Tilt", p, m);
    ASSERT_FALSE(m.empty()) << esc;
    int inked = 0;
    for (int32_t y = m.top; y < m.top + m.height; ++y) {
      for (int32_t x = m.left; x < m.left + m.width; ++x) {
        if (!m.at(x, y)) continue;
        ++inked;
        EXPECT_TRUE(insideQuad(p.box, x + 0.5, y + 0.5, 1.5)) << esc << " at " << x << "," << y;
      }
    }
    EXPECT_GT(inked, 40) << esc;
    // The extent does not turn: it is measured along the baseline.
    EXPECT_EQ(f->extent("Tilt").cx, openFont("Arial", -20).get()->extent("Tilt").cx);
  }
}

TEST(Font, UnderlineAndStrikeOutAreBandsAlongTheBaseline) {
  FontRequest r;
  r.height = -20;
  r.quality = kQualityNonAntialiased;
  r.faceName = "Arial";
  r.underline = true;
  auto ul = FontEngine::shared().open(r);
  r.underline = false;
  r.strikeOut = true;
  auto so = FontEngine::shared().open(r);
  // Spaces draw nothing of their own: only the bands show.
  const std::string blank = "    ";
  CoverageMask u, s;
  ul->render(blank, ul->place(blank, 10, 10, kAlignLeft | kAlignBaseline), u);
  so->render(blank, so->place(blank, 10, 10, kAlignLeft | kAlignBaseline), s);
  const int32_t w = ul->extent(blank).cx;
  ASSERT_FALSE(u.empty());
  ASSERT_FALSE(s.empty());
  EXPECT_EQ(u.left, 10);
  EXPECT_EQ(u.width, w);
  EXPECT_GT(u.top, 10);                         // below the baseline
  EXPECT_LE(u.top + u.height, 10 + ul->metrics().descent);
  EXPECT_LT(s.top + s.height, 10);              // above it
  EXPECT_GT(s.top, 10 - so->metrics().ascent);
  for (uint8_t a : u.alpha) EXPECT_EQ(a, 255);
  EXPECT_EQ(ul->metrics().underlined, 255);
  EXPECT_EQ(so->metrics().struckOut, 255);
}

TEST(Font, OutlinesAreClosedFiguresInTheCell) {
  auto f = openFont("Arial", -40);
  const TextPlacement p = f->place("lo", 10, 10, kAlignLeft | kAlignTop);
  TextOutline o;
  f->outline("lo", p, o);
  int figures = 0, open = 0;
  for (const auto& seg : o.segments) {
    switch (seg.kind) {
      case TextOutline::Kind::Move:
        EXPECT_EQ(open, 0);
        ++figures;
        open = 1;
        break;
      case TextOutline::Kind::Close:
        EXPECT_EQ(open, 1);
        open = 0;
        break;
      case TextOutline::Kind::Line:
      case TextOutline::Kind::Bezier:
        EXPECT_EQ(open, 1);
        break;
    }
    const int points = seg.kind == TextOutline::Kind::Bezier ? 3 : seg.kind == TextOutline::Kind::Close ? 0 : 1;
    for (int i = 0; i < points; ++i) EXPECT_TRUE(insideQuad(p.box, seg.p[i].x, seg.p[i].y, 0.5));
  }
  EXPECT_EQ(open, 0);
  EXPECT_EQ(figures, 3);  // "l" one figure, "o" two
}

TEST(Font, FaceListOffersTheNamedFacesOnce) {
  const std::vector<FaceInfo> faces = FontEngine::shared().faces();
  std::set<std::string> names;
  for (size_t i = 0; i < faces.size(); ++i) {
    if (i > 0) EXPECT_LT(compareNoCase(faces[i - 1].name, faces[i].name), 0);
    names.insert(faces[i].name);
  }
  for (const char* n : {"Arial", "Courier New", "Marlett", "MS Sans Serif", "Symbol", "Tahoma", "Times New Roman",
                        "DejaVu Sans", "Liberation Sans"}) {
    EXPECT_TRUE(names.count(n)) << n;
  }
  for (const FaceInfo& f : faces) {
    if (f.name == "Marlett") EXPECT_EQ(f.charSet, kSymbolCharset);
    if (f.name == "Courier New") EXPECT_EQ(f.pitchAndFamily & 0xF0, kFamilyModern);
    if (f.name == "Times New Roman") EXPECT_EQ(f.pitchAndFamily & 0xF0, kFamilyRoman);
    if (f.name == "Tahoma") EXPECT_EQ(f.pitchAndFamily & 0xF0, kFamilySwiss);
  }
}

// Threads share fonts and their glyph caches: each sees the same coverage as a lone caller.
TEST(Font, ThreadsShareFontsAndGlyphs) {
  FontEngine engine(FontEngine::defaultConfigFile());
  FontRequest r;
  r.height = -15;
  r.faceName = "Verdana";
  const std::string text = "The quick brown fox \xE4\xF6\xFC";
  CoverageMask expected;
  {
    FontEngine lone(FontEngine::defaultConfigFile());
    auto f = lone.open(r);
    f->render(text, f->place(text, 3, 4, kAlignTop), expected);
  }
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        FontRequest mine = r;
        mine.escapement = (i % 2) ? 0 : 900 * t;  // other fonts in the cache meanwhile
        engine.open(mine);
        auto f = engine.open(r);
        CoverageMask m;
        f->render(text, f->place(text, 3, 4, kAlignTop), m);
        if (m.alpha != expected.alpha || m.left != expected.left || m.top != expected.top) ++mismatches;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(Font, EqualRequestsShareOneFont) {
  auto a = openFont("Tahoma", -11), b = openFont("Tahoma", -11), c = openFont("Tahoma", -12);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_NE(a.get(), c.get());
}

TEST(Font, AbsurdRequestsGiveAFontAndDrawNothingHuge) {
  for (int32_t h : {INT32_MIN, -100000, 100000, INT32_MAX}) {
    FontRequest r;
    r.height = h;
    r.width = h;
    r.escapement = h;
    r.weight = h;
    r.faceName = std::string(200, '\xFF');
    auto f = FontEngine::shared().open(r);
    EXPECT_GE(f->metrics().height, 0);
    CoverageMask m;
    f->render("W", f->place("W", 0, 0, kAlignTop), m);
    EXPECT_LE(m.alpha.size(), size_t{1} << 28);
  }
}

}  // namespace
}  // namespace zrv::draw
