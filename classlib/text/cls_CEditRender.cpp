/*
 * Draws the editor's rows on a screen surface or a printer, colouring tokens by the style set's
 * codes. ALL paints the visible rows, ROW a single one, and PRINTOUT lends the editor a printer
 * and sends all rows through the same ROW. A row starts in the style its predecessor ended in and
 * stores its own end style, so a change carries on into the rows below. While drawing, the pieces
 * are measured to give the caret, mark and pointer their places. ROW expects the code cache to be
 * filled, which ALL and PRINTOUT see to.
 */
#include <algorithm>
#include <cmath>

#include "classlib/Library.h"
#include "classlib/text/cls_CEdit.h"
#include "platform/ClassInfo.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS_IID(cls_CEditRender, kLibrary, ClassKind::Creatable, "{9EBD10BA-E47F-43C0-9A1B-05CA1CA02DF8}",
              "{977DC0D2-F257-444C-944D-E8F58B7CAC6A}") {
  using C = cls_CEditRender;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.propSet("CHAR", &C::CHAR, &C::setCHAR);
  c.field("LINEHEIGHT", &C::LINEHEIGHT);
  c.field("CHARWIDTH", &C::CHARWIDTH);
  c.prop("SCROLLX", &C::SCROLLX, &C::letSCROLLX);
  c.prop("TOPROW", &C::TOPROW, &C::letTOPROW);
  c.get("ROWSVISIBLE", &C::ROWSVISIBLE);
  c.prop("LASTROW", &C::LASTROW, &C::letLASTROW);
  c.method("ALL", &C::ALL, {opt("pForceScroll", false)});
  c.method("ROW", &C::ROW, {"pLine", opt("pAll", false), opt("pForceScroll", false)});
  c.method("ROWS", &C::ROWS, {"pFrom", "pTo"});
  c.method("CACHECLEAR", &C::CACHECLEAR);
  c.method("CACHE", &C::CACHE);
  c.method("RESET", &C::RESET);
  c.field("RENDERMODE", &C::RENDERMODE);
  c.method("PRINTOUT", &C::PRINTOUT,
           {"pPrinter", opt("pCaption", ""), opt("pFoot", ""), opt("pPrintPages", true), opt("pPrintColor", true),
            opt("pPrintStyles", true), opt("pPrintRowNumbers", false), opt("pPrintRowWrap", true),
            opt("pSkipEmptyRows", false), opt("pCutIndentation", false), opt("pSizeCaption", 10.0),
            opt("pSizeFoot", 10.0), opt("pSizeBase", 8.0), opt("pSizeFactor", 1.0), opt("pMarginLeft", 10.0),
            opt("pMarginRight", 10.0), opt("pMarginTop", 10.0), opt("pMarginBottom", 10.0), opt("pProcess"),
            opt("pFlags")});
}

namespace {

// A token is a run of characters of one class, so "a+=b" splits into "a", "+=" and "b".
enum class CharClass { Word, Blank, Other };

CharClass ceditClassOf(unsigned char c) {
  if (cedit_isWordChar(c)) return CharClass::Word;
  if (c == ' ' || c == '\t') return CharClass::Blank;
  return CharClass::Other;
}

// Whole numbers as the platform rounds them: halves to the even neighbour.
int32_t ceditRound(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

double ceditNumber(const ObjectRef& dev, std::string_view member) { return dispatch::get(dev, member).toDouble(); }

// Our surfaces print without a line end through PrintOn. A caller's surface that offers only Print
// prints the piece with Print and is then put where PrintOn would have left it: behind the piece
// on the same line, so the next piece of the row follows it.
void ceditPrintOn(const ObjectRef& dev, const std::string& text) {
  if (dev && dev->classInfo().member("PrintOn") != nullptr) {
    dispatch::invoke(dev, "PrintOn", text);
    return;
  }
  const double x = dispatch::get(dev, "CurrentX").toDouble();
  const double y = dispatch::get(dev, "CurrentY").toDouble();
  dispatch::invoke(dev, "Print", text);
  dispatch::let(dev, "CurrentX", Variant(x + dispatch::invoke(dev, "TextWidth", text).toDouble()));
  dispatch::let(dev, "CurrentY", Variant(y));
}

// Print without an argument ends the line; both branches leave the surface on the next line.
void ceditPrintLine(const ObjectRef& dev, const std::string& text) {
  if (text.empty())
    dispatch::invoke(dev, "Print");
  else
    dispatch::invoke(dev, "Print", text);
}

}  // namespace

// What one row drawing needs at hand, fetched once per row.
struct cls_CEditRender::RowRun {
  Ref<cls_CEdit> root;
  Ref<cls_CEditText> text;
  Ref<cls_CEditCursor> cursor;
  Ref<cls_CEditStyles> styles;
  ObjectRef dev;
  int32_t mode = ID_CEditRender_Screen;
  // The style in force. It changes as tokens are drawn, and its value at the row's end is stored
  // as the row's STYLE.
  Ref<cls_CEditStyle> S;
  Ref<cls_CEditStyle> fallback;  // the default style
  // Indexed by the style's number in the set; slot 0 stays unused.
  std::vector<Ref<cls_CEditStyle>> styleCache;
  // Counted over the whole row, not per token, and checked against kPassLimit, so a code that
  // never advances cannot hang the drawing.
  int32_t passes = 0;
  int32_t row = 0;
  int32_t tabWidth = 4;
  bool fold = false;
  bool placing = false;  // the caret's, the mark's or the pointer's row on the screen
  // The folded view of a token points into this string, so it is valid until the next token is
  // folded.
  std::string folded;    // the folded token, when folding
};

Ref<cls_CEditPosition> cls_CEditRender::CHAR() {
  if (!char_) char_ = make<cls_CEditPosition>();
  return char_;
}

ObjectRef cls_CEditRender::device() {
  auto root = PARENT();
  return root ? root->DEVICE() : nullptr;
}

// Answers null for a renderer without an editor. The cast is unchecked, so the style set must hold
// nothing but cls_CEditStyle objects.
Ref<cls_CEditStyle> cls_CEditRender::styleAt(int32_t index) {
  auto root = PARENT();
  if (!root) return nullptr;
  return std::static_pointer_cast<cls_CEditStyle>(root->STYLES()->at(index));
}

// The default is the style at position 1, whatever it is called. Reordering the set therefore
// changes the base look of all text.
Ref<cls_CEditStyle> cls_CEditRender::defaultStyle() {
  auto s = styleAt(1);
  if (!s) raise(err::ObjectNotSet, "CEDIT.RENDER", "the style set holds no default style");
  return s;
}

std::string cls_CEditRender::caseFold(std::string_view pToken) const {
  return foldCase_ ? upper(pToken) : std::string(pToken);
}

void cls_CEditRender::letSCROLLX(int32_t pValue) {
  scrollX_ = pValue < 0 ? 0 : pValue;
  // The forced form keeps ROW from checking the caret's horizontal place again, which would come
  // back here and could repeat without end.
  ALL(true);
}

// Counts whole lines: a height of 310 with lines of 16 gives 19, and the part line is dropped.
// Before the first row has been measured the answer is 1.
int32_t cls_CEditRender::ROWSVISIBLE() {
  if (LINEHEIGHT <= 0) return 1;
  ObjectRef dev = device();
  if (!dev) return 1;
  const int64_t h = ceditRound(ceditNumber(dev, "ScaleHeight"));
  return static_cast<int32_t>(h / LINEHEIGHT);
}

void cls_CEditRender::letTOPROW(int32_t pValue) {
  topRow_ = pValue;
  if (auto root = PARENT()) {
    // The caret is pulled into the new range before drawing. Otherwise ROW would find it out of
    // view and scroll back to it.
    auto pos = root->CURSOR()->POSITION();
    if (pos->ROW < TOPROW()) pos->ROW = TOPROW();
    if (pos->ROW > LASTROW()) pos->ROW = LASTROW();
  }
  ALL(false);
}

void cls_CEditRender::ALL(bool pForceScroll) {
  RENDERMODE = ID_CEditRender_Screen;
  CACHE();
  auto root = PARENT();
  if (!root) return;
  auto text = root->TEXT();
  // The limit to the row count comes first and the limit to 1 second, so an empty text ends up
  // with top row 1 and not 0.
  if (text->count() < topRow_) topRow_ = text->count();
  if (topRow_ <= 0) topRow_ = 1;
  ObjectRef dev = root->DEVICE();
  if (!dev) return;
  dispatch::invoke(dev, "Cls");
  const double bottom = ceditNumber(dev, "ScaleHeight");
  for (int32_t r = topRow_; r <= text->count(); ++r) {
    // The row's height on the surface is recorded before it is drawn: ROW starts from it, and
    // later redraws of this row alone find their place by it. ROW leaves CurrentY one line further
    // for the next round.
    text->letLINEY(r, ceditRound(ceditNumber(dev, "CurrentY")));
    if (text->LINEY(r) >= bottom) break;
    ROW(r, true, pForceScroll);
  }
  root->CURSOR()->SHOW();
  dispatch::invoke(dev, "Refresh");
}

void cls_CEditRender::ROWS(int32_t pFrom, int32_t pTo) {
  auto root = PARENT();
  if (!root) return;
  auto cursor = root->CURSOR();
  // The caret is taken off once before the first row and put back once after the last, so it is
  // never removed from a row that has already been repainted.
  cursor->HIDE();
  for (int32_t r = pFrom; r <= pTo; ++r) ROW(r, false, false);
  cursor->SHOW();
}

// Emptying codeList_ is what makes the next CACHE build again; the other containers go with it so
// that no stale index remains.
void cls_CEditRender::CACHECLEAR() {
  codeList_.clear();
  codes_.clear();
  openCodes_.clear();
  firstCode_.clear();
  openFirst_.fill(false);
}

// Collects the codes of all styles for quick lookup and returns at once when that is already done.
// After a change to the styles or their codes RESET is needed, as nothing here notices it.
void cls_CEditRender::CACHE() {
  if (!codeList_.empty()) return;
  auto root = PARENT();
  if (!root) return;
  auto styles = root->STYLES();
  // Case folding is fixed into the cached codes, while ROW reads CASESENSITIVE anew for its
  // tokens. After switching that setting the cache must be rebuilt, or the two no longer match.
  foldCase_ = !styles->CASESENSITIVE;
  codes_.clear();
  openCodes_.clear();
  firstCode_.clear();
  openFirst_.fill(false);
  const int32_t n = styles->count();
  for (int32_t j = 1; j <= n; ++j) {
    auto style = std::static_pointer_cast<cls_CEditStyle>(styles->at(j));
    if (!style) continue;
    auto list = style->CODE();
    for (int32_t c = 1; c <= list->count(); ++c) {
      CodeEntry e;
      e.CodeText = caseFold(list->ITEM(c));
      e.CodeLength = static_cast<int32_t>(e.CodeText.size());
      e.StyleIndex = j;
      e.CodeIndex = c;
      codeList_ += e.CodeText;
      codeList_ += '\t';
      // emplace keeps the first entry, so when two styles share a code the one earlier in the set
      // wins.
      firstCode_.emplace(e.CodeText, codes_.size());
      // Codes of styles that are not STANDALONE may also match inside a token. openFirst_ notes
      // their first bytes, so most tokens can skip the search through the list.
      if (!style->STANDALONE) {
        openCodes_.push_back(e);
        if (e.CodeLength > 0) openFirst_[static_cast<unsigned char>(e.CodeText[0])] = true;
      }
      codes_.push_back(std::move(e));
    }
  }
}

void cls_CEditRender::RESET() {
  CACHECLEAR();
  CACHE();
}

// Changes the surface without touching lastStyle_; the callers set that once the whole look is in
// place.
void cls_CEditRender::applyFormat(const std::string& formatID) {
  auto root = PARENT();
  auto fmt = root->FORMATS()->ITEM(Variant(formatID));
  if (!fmt) raise(err::ObjectNotSet, "CEDIT.RENDER", "no format \"" + formatID + "\"");
  fmt->APPLY(root->DEVICE());
}

// Used for row numbers and for printing without styles. It bypasses lastStyle_, so a caller must
// clear or set that afterwards, or drawPart would take the old style's font as still applied.
void cls_CEditRender::plainFont() {
  ObjectRef dev = device();
  dispatch::let(dev, "FontName", Variant(std::string("Lucida Console")));
  dispatch::let(dev, "FontSize", Variant(sizeBase_));
  dispatch::let(dev, "ForeColor", Variant(int32_t{0}));
  dispatch::let(dev, "FillColor", Variant(int32_t{0xFFFFFF}));
  dispatch::let(dev, "FontTransparent", Variant(false));
  dispatch::let(dev, "FontItalic", Variant(false));
  dispatch::let(dev, "FontBold", Variant(false));
  dispatch::let(dev, "FontUnderline", Variant(false));
}

void cls_CEditRender::applyPrinterFont(const Ref<cls_CEditStyle>& pStyle) {
  auto root = PARENT();
  ObjectRef dev = root->DEVICE();
  // Starting from the default format also stops the size factor from piling up: with a default
  // size of 8 and a factor of 1.5 the result is 12, and the next call begins at 8 again, provided
  // the default format sets a size.
  applyFormat(defaultStyle()->FORMAT);
  dispatch::let(dev, "FontName", Variant(std::string("Lucida Console")));
  if (!printStyles_) {
    plainFont();
  } else {
    auto fmt = root->FORMATS()->ITEM(Variant(pStyle->FORMAT));
    if (!fmt) raise(err::ObjectNotSet, "CEDIT.RENDER", "no format \"" + pStyle->FORMAT + "\"");
    fmt->APPLY(dev);
    if (equalsNoCase(fmt->FONT, "fixedsys")) dispatch::let(dev, "FontName", Variant(std::string("Lucida Console")));
    dispatch::let(dev, "FontSize", Variant(sizeFactor_ * ceditNumber(dev, "FontSize")));
  }
  lastStyle_ = pStyle;
}

void cls_CEditRender::applyStyleFormat(const Ref<cls_CEditStyle>& pStyle) {
  // The default goes first because a format leaves its unset values to the surface; without it,
  // colours of the style drawn before would shine through.
  applyFormat(defaultStyle()->FORMAT);
  applyFormat(pStyle->FORMAT);
  lastStyle_ = pStyle;
}

// The page frame leaves its own font on the printer, so text can go on only after the font has
// been applied again.
void cls_CEditRender::newPrinterPage() {
  dispatch::invoke(device(), "NewPage");
  printPageFrame();
}

// Prints caption and foot of a page, then moves back to where the text begins. bottomLimit_
// becomes the height to keep free below: the margin alone, or with a foot three line heights more.
// A margin of 10 and lines of 4 give 22.
void cls_CEditRender::printPageFrame() {
  ObjectRef dev = device();
  auto letN = [&](std::string_view m, double v) { dispatch::let(dev, m, Variant(v)); };
  letN("CurrentX", marginLeft_);
  letN("CurrentY", marginTop_);
  double yT = ceditNumber(dev, "CurrentY");
  bottomLimit_ = marginBottom_;
  dispatch::let(dev, "FontName", Variant(std::string("Arial")));
  letN("FontSize", sizeCaption_);
  for (const char* m : {"FontBold", "FontItalic", "FontUnderline", "FontStrikethru"})
    dispatch::let(dev, m, Variant(false));
  dispatch::let(dev, "ForeColor", Variant(int32_t{0}));
  dispatch::let(dev, "FillColor", Variant(int32_t{0xFFFFFF}));
  dispatch::let(dev, "FontTransparent", Variant(true));
  const double width = ceditNumber(dev, "ScaleWidth");
  auto rule = [&] {
    const double y = ceditNumber(dev, "CurrentY");
    dispatch::invoke(dev, "Line", double(marginLeft_), y, width - marginRight_, y, int32_t{0});
  };
  if (!caption_.empty()) {
    letN("CurrentY", marginTop_);
    letN("CurrentX", marginLeft_);
    ceditPrintLine(dev, caption_);
    ceditPrintLine(dev, "");
    rule();
    ceditPrintLine(dev, "");
    // With a caption the text begins below its rule instead of at the top margin.
    yT = ceditNumber(dev, "CurrentY");
  }
  if (!foot_.empty() || printPages_) {
    letN("FontSize", sizeFoot_);
    const double lineH = dispatch::invoke(dev, "TextHeight", std::string("A!_")).toDouble();
    letN("CurrentY", ceditNumber(dev, "ScaleHeight") - marginBottom_ - 3 * lineH);
    letN("CurrentX", marginLeft_);
    ceditPrintLine(dev, "");
    rule();
    ceditPrintLine(dev, "");
    letN("CurrentX", marginLeft_);
    ceditPrintOn(dev, foot_);
    const std::string page = "Seite " + std::to_string(dispatch::get(dev, "Page").toLong());
    // Right-aligned by its own width: on a page 210 wide with a margin of 10, a text 15 wide
    // starts at 185.
    letN("CurrentX", width - marginRight_ - dispatch::invoke(dev, "TextWidth", page).toDouble());
    ceditPrintOn(dev, page);
    bottomLimit_ = ceditRound(marginBottom_ + 3 * lineH);
  }
  letN("CurrentX", marginLeft_);
  letN("CurrentY", yT);
  // Forces the next piece to set its format, since the printer now carries the frame's font.
  lastStyle_ = nullptr;
}

// Draws one piece in one style and moves CHAR on by its characters. On the screen it also places
// the caret, mark and pointer if they lie in the piece.
void cls_CEditRender::drawPart(RowRun& run, const Ref<cls_CEditStyle>& pStyle, std::string_view pPiece) {
  if (pPiece.empty()) return;
  auto ch = CHAR();
  // Without a surface to draw on the columns are still counted, so the style scan runs as usual.
  if (run.mode >= ID_CEditRender_HTML || !run.dev) {
    ch->Col += static_cast<int32_t>(pPiece.size());
    return;
  }
  const ObjectRef& dev = run.dev;
  const bool printer = run.mode == ID_CEditRender_Printer;
  // Setting a format takes many property calls, so pieces that follow in the same style skip it.
  if (pStyle != lastStyle_) {
    if (printer)
      applyPrinterFont(pStyle);
    else
      applyStyleFormat(pStyle);
  }
  std::string shown;
  shown.reserve(pPiece.size());
  for (char c : pPiece) {
    // A tab becomes a fixed number of spaces, not a jump to the next tab stop. Columns still count
    // it as one character, because they are taken from pPiece and not from shown.
    if (c == '\t')
      shown.append(static_cast<size_t>(std::max(0, run.tabWidth)), ' ');
    else
      shown.push_back(c);
  }
  // Taken before printing, because printing moves the current point and the places below are
  // measured from the piece's start.
  const int32_t x0 = ceditRound(ceditNumber(dev, "CurrentX"));
  const int32_t y0 = ceditRound(ceditNumber(dev, "CurrentY"));
  if (printer) {
    const double right = ceditNumber(dev, "ScaleWidth") - marginRight_;
    // A piece that does not fit is moved whole to a new line, or left out when wrapping is off.
    // The page check comes after this, since the wrap may have gone past the bottom limit.
    if (ceditNumber(dev, "CurrentX") + dispatch::invoke(dev, "TextWidth", shown).toDouble() > right) {
      if (!printRowWrap_) return;
      ceditPrintLine(dev, "|>>|");
      dispatch::let(dev, "CurrentX", Variant(double(marginLeft_)));
    }
    if (ceditNumber(dev, "CurrentY") + dispatch::invoke(dev, "TextHeight", shown).toDouble() >
        ceditNumber(dev, "ScaleHeight") - bottomLimit_) {
      newPrinterPage();
      applyPrinterFont(pStyle);
    }
    ceditPrintOn(dev, shown);
  } else {
    ceditPrintOn(dev, shown);
  }
  const int32_t c0 = ch->Col;
  ch->Col = c0 + static_cast<int32_t>(pPiece.size());
  const int32_t c1 = ch->Col;
  if (printer || !run.placing) return;
  const int64_t w = ceditRound(dispatch::invoke(dev, "TextWidth", shown).toDouble());
  const int64_t n = static_cast<int64_t>(pPiece.size());
  auto cursor = run.cursor;
  auto place = [&](const Ref<cls_CEditPosition>& p, int32_t col) {
    p->y = y0;
    // Spreads the piece's width evenly over its characters: four characters 32 wide from x 100 and
    // column 10 put column 13 at 100 + 3 * 32 / 4 = 124. This is exact for fixed-width text
    // without tabs.
    p->x = x0 + ceditRound(static_cast<double>((col - c0) * w) / static_cast<double>(n));
    p->POSSET = true;
  };
  auto pos = cursor->POSITION();
  // Both ends count, so a caret between two pieces is placed by each of them and the later one
  // decides.
  if (ch->ROW == pos->ROW && c0 <= pos->Col && pos->Col <= c1) place(pos, pos->Col);
  auto mark = cursor->MARK();
  if (ch->ROW == mark->ROW && c0 <= mark->Col && mark->Col <= c1) place(mark, mark->Col);
  auto ptr = cursor->POINTER();
  if (ch->ROW == ptr->ROW) {
    const double xEnd = ceditNumber(dev, "CurrentX");
    // The reverse calculation: in the same piece, x 109 gives 9 * 4 / 32, rounded to 1, so column
    // 11. A pointer right of the piece takes its end for now, and later pieces move it on; w is
    // checked because a piece without width would divide by zero.
    if (x0 <= ptr->x && ptr->x <= xEnd) {
      if (w > 0) ptr->Col = c0 + ceditRound(static_cast<double>((ptr->x - x0) * n) / static_cast<double>(w));
    } else if (ptr->x > xEnd) {
      ptr->Col = c1;
    }
    // The blank that ROW draws after the text lies one column past the end, so the result is
    // brought back to the row's length.
    if (ptr->Col > run.text->LENGTH(ptr->ROW)) ptr->Col = run.text->LENGTH(ptr->ROW);
  }
}

// Walks the row token by token, keeping the current style in run.S. A token is drawn whole, or cut
// at a code and looked at again. False means that the pass limit was exceeded and the row is
// unfinished.
bool cls_CEditRender::drawRowText(RowRun& run, std::string_view text) {
  auto styleFor = [&](int32_t index) -> Ref<cls_CEditStyle> {
    if (index < 1) return nullptr;
    if (static_cast<size_t>(index) >= run.styleCache.size()) run.styleCache.resize(static_cast<size_t>(index) + 1);
    auto& slot = run.styleCache[static_cast<size_t>(index)];
    if (!slot) slot = std::static_pointer_cast<cls_CEditStyle>(run.styles->at(index));
    return slot;
  };
  auto fold = [&](std::string_view t) -> std::string_view {
    if (!run.fold) return t;
    run.folded.assign(t.begin(), t.end());
    for (char& c : run.folded) c = static_cast<char>(upperChar(static_cast<unsigned char>(c)));
    return run.folded;
  };
  const size_t len = text.size();
  size_t start = 0;
  size_t i = 1;
  while (start < len) {
    // The token: a run of one class from start.
    const CharClass cls = ceditClassOf(static_cast<unsigned char>(text[start]));
    i = start + 1;
    while (i < len && ceditClassOf(static_cast<unsigned char>(text[i])) == cls) ++i;
    size_t tStart = start;
    size_t tEnd = i;
    size_t next = i;  // where the walk goes on
    // Each round draws the token and leaves, or narrows tStart and tEnd and tries again. next
    // remembers where the walk resumes, which is earlier than the token's end if its tail was cut
    // off.
    for (;;) {
      if (++run.passes > kPassLimit) return false;
      std::string_view T = text.substr(tStart, tEnd - tStart);
      std::string_view F = fold(T);
      Ref<cls_CEditStyle>& S = run.S;
      // A style of this duration covers just the token that started it, so by the next look the
      // default is back.
      if (S->DURATION == ID_StyleDura_This) S = run.fallback;
      // Other codes are looked for only if the current style gives way to them or has no codes of
      // its own. Otherwise just its end code matters, further down.
      if (S->DURATION == ID_StyleDura_OtherCode || S->CODE()->count() == 0) {
        auto hit = firstCode_.find(F);
        if (hit != firstCode_.end()) {
          auto style = styleFor(codes_[hit->second].StyleIndex);
          if (!style) {
            // The cache names a style the set no longer has: build it again and look once more.
            RESET();
            run.styleCache.clear();
            --run.passes;
            continue;
          }
          S = style;
          drawPart(run, S, T);
          break;
        }
        bool cut = false;
        if (!F.empty() && openFirst_[static_cast<unsigned char>(F[0])]) {
          for (const auto& e : openCodes_) {
            if (e.CodeLength == 0 || static_cast<size_t>(e.CodeLength) > F.size()) continue;
            if (F.compare(0, static_cast<size_t>(e.CodeLength), e.CodeText) == 0) {
              tEnd = tStart + static_cast<size_t>(e.CodeLength);
              next = tEnd;
              cut = true;
              break;
            }
          }
        }
        if (cut) continue;
        size_t bestPos = std::string_view::npos;
        const CodeEntry* best = nullptr;
        bool any = false;
        // Looks for the leftmost code further inside the token. The quick test by first bytes
        // spares most tokens the full search.
        for (size_t k = 1; k < F.size() && !any; ++k) any = openFirst_[static_cast<unsigned char>(F[k])];
        if (any) {
          for (const auto& e : openCodes_) {
            if (e.CodeLength == 0 || static_cast<size_t>(e.CodeLength) >= T.size()) continue;
            const size_t at = F.find(e.CodeText);
            if (at != std::string_view::npos && at < bestPos) {
              bestPos = at;
              best = &e;
            }
          }
        }
        if (best == nullptr || best->StyleIndex == 1) {
          drawPart(run, S, T);
          break;
        }
        // The text before the code keeps the current style, and the token then starts at the code:
        // ")//" draws ")" and goes on with "//".
        drawPart(run, S, T.substr(0, bestPos));
        tStart += bestPos;
        continue;
      }
      const std::string& E = S->CODEEND;
      if (E.empty() || (S->DURATION != ID_StyleDura_EndCode && S->DURATION != ID_StyleDura_EndCodeOrLineEnd)) {
        drawPart(run, S, T);
        break;
      }
      if (F == E) {
        drawPart(run, S, T);
        // The end code itself is still drawn in the style it closes; the default applies from the
        // next token on.
        S = run.fallback;
        break;
      }
      if (F.size() > E.size() && F.compare(0, E.size(), E) == 0) {
        if (S->STANDALONE) {
          drawPart(run, S, T);
          break;
        }
        tEnd = tStart + E.size();
        next = tEnd;
        continue;
      }
      const size_t at = S->STANDALONE ? std::string_view::npos : F.find(E);
      if (at != std::string_view::npos) {
        drawPart(run, S, T.substr(0, at));
        tStart += at;
        continue;
      }
      drawPart(run, S, T);
      break;
    }
    start = next;
  }
  return true;
}

// Draws one row and keeps the view in step with the caret. pAll says that the caller draws the
// following rows itself, and pForceScroll switches off the sideways scrolling at the end.
void cls_CEditRender::ROW(int32_t pLine, bool pAll, bool pForceScroll) {
  auto root = PARENT();
  if (!root) return;
  RowRun run;
  run.root = root;
  run.text = root->TEXT();
  run.cursor = root->CURSOR();
  run.mode = RENDERMODE;
  run.row = pLine;
  const bool screen = run.mode == ID_CEditRender_Screen;
  const bool printer = run.mode == ID_CEditRender_Printer;
  if (screen || printer) {
    run.dev = root->DEVICE();
    if (!run.dev) return;  // nothing to draw on
  }
  auto& cursor = run.cursor;
  if (screen) {
    // A caret above row 1 (placed there by SETPOS) cannot come into view; following it would
    // redraw without end.
    if (cursor->ROW() < topRow_ && cursor->ROW() >= 1) {
      topRow_ = cursor->ROW();
      cursor->MARK()->y += LINEHEIGHT;
      ALL(false);
      return;
    }
    if (cursor->ROW() > LASTROW()) {
      cursor->MARK()->y -= LINEHEIGHT;
      topRow_ = cursor->ROW() - ROWSVISIBLE() + 1;
      if (!pAll) ALL(false);
      return;
    }
    if (pLine < topRow_ || pLine > LASTROW() + 1 || pLine < 1 || pLine > run.text->count()) return;
    // A selection can reach beyond this row, so its block is removed whole before the row is
    // repainted; removing it later would invert the fresh row.
    if (cursor->MARK()->VISIBLE) cursor->HIDE();
  } else if (pLine < 1 || pLine > run.text->count()) {
    return;  // a row that is not there has nothing to scan
  }
  run.styles = root->STYLES();
  if (run.styles->count() < 1) raise(err::ObjectNotSet, "CEDIT.RENDER", "the style set holds no style");
  run.fallback = defaultStyle();
  run.tabWidth = run.styles->TABWIDTH;
  run.fold = !run.styles->CASESENSITIVE;
  // The start style comes from the row above, so that row must have been drawn with its current
  // text. If it has no style yet, the default is used.
  run.S = pLine == 1 ? run.fallback : run.text->STYLE(pLine - 1);
  if (!run.S) run.S = run.fallback;
  auto ch = CHAR();
  ch->Col = 0;
  ch->ROW = pLine;
  double y = run.text->LINEY(pLine);
  const ObjectRef& dev = run.dev;
  auto letN = [&](std::string_view m, double v) { dispatch::let(dev, m, Variant(v)); };
  if (screen) {
    letN("CurrentX", -scrollX_);
    letN("CurrentY", y);
    // The background fill below wipes the caret off, so it is merely noted as gone. If it still
    // counted as visible, the next HIDE would draw it instead of removing it.
    if (pLine == cursor->ROW()) cursor->POSITION()->VISIBLE = false;
    run.placing = pLine == cursor->ROW() || pLine == cursor->MARK()->ROW || pLine == cursor->POINTER()->ROW;
  } else if (printer) {
    letN("CurrentX", marginLeft_);
    letN("CurrentY", y);
  }
  if (screen || printer) {
    // Measured on first use; zero means not yet known, and PRINTOUT sets both to zero whenever the
    // surface changes. A text height of 13 gives 15.6, so lines of 16.
    if (LINEHEIGHT == 0) LINEHEIGHT = ceditRound(1.2 * dispatch::invoke(dev, "TextHeight", std::string("^_")).toDouble());
    if (CHARWIDTH == 0) CHARWIDTH = ceditRound(dispatch::invoke(dev, "TextWidth", std::string("A")).toDouble() / 2);
  }
  if (screen) {
    const double width = ceditNumber(dev, "ScaleWidth");
    dispatch::invoke(dev, "Line", 0.0, y, width, y + LINEHEIGHT, dispatch::get(dev, "BackColor"), std::string("BF"));
    // Set again because drawing the filled box may have moved the current point.
    letN("CurrentX", -scrollX_);
    letN("CurrentY", y);
  }
  // Holds the trimmed copy that text may point into, so it has to live until the row is drawn.
  std::string printed;
  std::string_view text = run.text->rowAt(pLine)->TEXT;
  if (printer) {
    if (skipEmptyRows_) {
      const size_t solid = text.find_first_not_of(" \t");
      if (solid == std::string_view::npos) {
        ch->Col = 0;
        ch->ROW += 1;
        return;
      }
    }
    if (cutIndentation_) {
      // Spaces are cut at both ends and then tabs and spaces at the front, which handles an
      // indentation that mixes the two.
      const size_t a = text.find_first_not_of(' ');
      const size_t b = text.find_last_not_of(' ');
      printed = a == std::string_view::npos ? std::string() : std::string(text.substr(a, b - a + 1));
      const size_t c = printed.find_first_not_of(" \t");
      printed.erase(0, c == std::string::npos ? printed.size() : c);
      text = printed;
    }
    if (printRowNumbers_) {
      plainFont();
      lastStyle_ = nullptr;
      // The page is changed before the number is printed, so a number is not left at the foot of a
      // page without its text.
      if (ceditNumber(dev, "CurrentY") + dispatch::invoke(dev, "TextHeight", std::string("1")).toDouble() >
          ceditNumber(dev, "ScaleHeight") - bottomLimit_) {
        newPrinterPage();
        plainFont();
        lastStyle_ = nullptr;
      }
      std::string number = std::to_string(pLine);
      // Five digits, always: row 42 prints as 00042, and row 123456 keeps its last five, 23456.
      if (number.size() > 5) number = number.substr(number.size() - 5);
      number.insert(0, 5 - number.size(), '0');
      ceditPrintOn(dev, number + " | ");
    }
  }
  run.passes = 1;
  // The style scan did not come to an end, so cursor and code cache are set up afresh and the
  // row's stored style is left alone.
  if (!drawRowText(run, text)) {
    cursor->RESET();
    RESET();
    return;
  }
  if (run.S->DURATION == ID_StyleDura_EndCodeOrLineEnd || run.S->DURATION == ID_StyleDura_EndOfLine)
    run.S = run.fallback;
  // An empty row yields no tokens, so this blank is the piece that gives a caret or mark there its
  // pixels. It also catches a pointer to the right of the text.
  drawPart(run, run.S, " ");
  if (screen) {
    y += LINEHEIGHT;
    letN("CurrentY", y);
    // The scroll offset is added back, so the width does not depend on the view: a point at 180
    // scrolled by 40 is 220.
    run.text->letLINEWIDTH(pLine, ceditRound(ceditNumber(dev, "CurrentX") + scrollX_));
  } else if (printer) {
    ceditPrintLine(dev, "");
    letN("CurrentX", marginLeft_);
  }
  ch->Col = 0;
  ch->ROW += 1;
  // A changed end style affects the row below, so that one is drawn too, and so on until a row
  // ends as it did before. Opening a long comment this way recolours everything it now covers.
  if (run.text->STYLE(pLine) != run.S) {
    run.text->setSTYLE(pLine, run.S);
    if (!pAll) ROW(pLine + 1, false, false);
  }
  if (screen && !pForceScroll && pLine == cursor->ROW()) {
    // Scrolls just far enough to show the caret. At offset 50, x -10 leads to 40; with a width of
    // 300 and CHARWIDTH 4, x 310 adds 14.
    const int32_t x = cursor->POSITION()->x;
    if (x < 0) {
      letSCROLLX(SCROLLX() + x);
    } else {
      const double width = ceditNumber(dev, "ScaleWidth");
      if (x + CHARWIDTH > width) letSCROLLX(SCROLLX() + ceditRound((x - width) + CHARWIDTH));
    }
  }
}

// Prints all rows by putting the printer in place of the editor's surface for the duration.
// Whether it succeeds or fails, the surface, the scroll offset and screen mode are set again and
// the screen is redrawn.
void cls_CEditRender::PRINTOUT(const ObjectRef& pPrinter, const std::string& pCaption, const std::string& pFoot,
                               bool pPrintPages, bool pPrintColor, bool pPrintStyles, bool pPrintRowNumbers,
                               bool pPrintRowWrap, bool pSkipEmptyRows, bool pCutIndentation, double pSizeCaption,
                               double pSizeFoot, double pSizeBase, double pSizeFactor, double pMarginLeft,
                               double pMarginRight, double pMarginTop, double pMarginBottom, const ObjectRef& pProcess,
                               const Variant& pFlags) {
  (void)pProcess;
  (void)pFlags;  // part of the interface; no flag changes the printout
  if (!pPrinter) raise(err::ObjectNotSet);
  auto root = PARENT();
  if (!root) raise(err::ObjectNotSet, "CEDIT.PRINTOUT", "the renderer belongs to no editor");
  const int32_t keptScroll = scrollX_;
  const int32_t keptMode = ID_CEditRender_Screen;
  const ObjectRef screenDevice = root->DEVICE();
  RENDERMODE = ID_CEditRender_Printer;
  auto restore = [&] {
    scrollX_ = keptScroll;
    RENDERMODE = keptMode;
    root->setDEVICE(screenDevice);
    // The measures belong to the printer, so they are dropped and taken anew on the screen.
    LINEHEIGHT = 0;
    CHARWIDTH = 0;
  };
  try {
    caption_ = pCaption;
    foot_ = pFoot;
    printPages_ = pPrintPages;
    printStyles_ = pPrintStyles;
    printRowNumbers_ = pPrintRowNumbers;
    printRowWrap_ = pPrintRowWrap;
    skipEmptyRows_ = pSkipEmptyRows;
    cutIndentation_ = pCutIndentation;
    sizeCaption_ = pSizeCaption;
    sizeFoot_ = pSizeFoot;
    sizeBase_ = pSizeBase;
    sizeFactor_ = pSizeFactor;
    marginLeft_ = ceditRound(pMarginLeft);
    marginRight_ = ceditRound(pMarginRight);
    marginTop_ = ceditRound(pMarginTop);
    marginBottom_ = ceditRound(pMarginBottom);
    LINEHEIGHT = 0;
    CHARWIDTH = 0;
    root->setDEVICE(pPrinter);
    // Rows are drawn here without going through ALL, so the cache has to be filled explicitly.
    CACHE();
    // The scale is set before the first page frame, because margins, text sizes and page limits
    // are all compared in its unit.
    dispatch::let(pPrinter, "ScaleMode", Variant(int16_t{6}));
    dispatch::let(pPrinter, "ColorMode", Variant(int16_t{pPrintColor ? int16_t{2} : int16_t{1}}));
    printPageFrame();
    auto text = root->TEXT();
    for (int32_t r = 1; r <= text->count(); ++r) {
      // This overwrites the screen heights of the rows; the closing ALL records those of the rows
      // it draws again.
      text->letLINEY(r, ceditRound(ceditNumber(pPrinter, "CurrentY")));
      ROW(r, true, false);
    }
  } catch (...) {
    // The screen surface must be back before ALL draws. An Error from that redraw is dropped, so
    // the caller gets the one that stopped the printing.
    restore();
    try {
      ALL(false);
    } catch (const Error&) {
    }
    throw;
  }
  restore();
  ALL(false);
}

}  // namespace zrv::stavik
