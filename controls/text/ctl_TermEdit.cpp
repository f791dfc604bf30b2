/*
 * Edits a formula as plain text and draws it typeset, with raised exponents, brackets sized by
 * nesting, symbols for operator pairs and coloured function names. TermText holds the text and
 * selection; a changed text goes through textChanged, which copies it to drawn_, runs hDraw and
 * then raises CHANGED. hDraw lays that copy out run by run, filling glyphs_ for hit tests and
 * caret steps and prints_ for painting, then scrolls and paints. Arrow keys and mouse presses move
 * the selection and call hDraw again, so they depend on the glyphs, caret and scroll offset that
 * the latest pass left behind.
 */
#include "controls/text/ctl_TermEdit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include "controls/Library.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/Text.h"
#include "platform/draw/Gdi.h"

namespace zrv::kavrin {

namespace {

constexpr int16_t kTermNotXor = 10;
constexpr int16_t kTermCopyPen = 13;
// Bracket sizes run from near this value for the outermost pair down to the run's base size for
// the deepest one.
constexpr double kTermBracketTop = 25;
constexpr double kTermBaseSize = 10;
constexpr const char* kTermFont = "Arial";
constexpr const char* kTermSymbol = "Symbol";
// Symbol font codes of the glyphs the editor draws.
constexpr const char* kGreaterEqual = "\xB3";
constexpr const char* kNotEqual = "\xB9";
constexpr const char* kLessEqual = "\xA3";
constexpr const char* kArrowLeft = "\xAC";
constexpr const char* kArrowRight = "\xAE";
constexpr const char* kDivide = "\xB8";
constexpr const char* kMiddleDot = "\xB7";  // in the run's own font

// Shared by all controls of this class and read only in setTimer, so a timer already running keeps
// going until setTimer is next called for it.
bool gManualTimers = false;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int32_t termRound(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The characters that can start a word. Digits are left out, so "2" stands alone, while in "x2"
// the digit joins the word already open.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }

}  // namespace

ZRV_CLASS(ctl_TermEdit, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.propSet("FUNCTIONS", &ctl_TermEdit::FUNCTIONS, &ctl_TermEdit::setFUNCTIONS);
  c.prop("TERM", &ctl_TermEdit::TERM, &ctl_TermEdit::letTERM);
  c.propSet("ELEMENTS", &ctl_TermEdit::ELEMENTS, &ctl_TermEdit::setELEMENTS);
  c.prop("BORDERSIMPLE", &ctl_TermEdit::BORDERSIMPLE, &ctl_TermEdit::letBORDERSIMPLE);
  c.prop("BackColor", &ctl_TermEdit::BackColorValue, &ctl_TermEdit::letBackColor);
  c.prop("COLORCURSOR", &ctl_TermEdit::COLORCURSOR, &ctl_TermEdit::letCOLORCURSOR);
  c.prop("COLOROPERATOR", &ctl_TermEdit::COLOROPERATOR, &ctl_TermEdit::letCOLOROPERATOR);
  c.prop("COLORERROR", &ctl_TermEdit::COLORERROR, &ctl_TermEdit::letCOLORERROR);
  c.prop("COLORBRACKET", &ctl_TermEdit::COLORBRACKET, &ctl_TermEdit::letCOLORBRACKET);
  c.prop("COLORNUMBER", &ctl_TermEdit::COLORNUMBER, &ctl_TermEdit::letCOLORNUMBER);
  c.prop("COLORTEXT", &ctl_TermEdit::COLORTEXT, &ctl_TermEdit::letCOLORTEXT);
  c.prop("COLORFUNCTION", &ctl_TermEdit::COLORFUNCTION, &ctl_TermEdit::letCOLORFUNCTION);
  c.method("HITTEST", &ctl_TermEdit::HITTEST, {"pX", "pY"});
  c.prop("SELTEXT", &ctl_TermEdit::SELTEXT, &ctl_TermEdit::letSELTEXT);
  c.prop("SELSTART", &ctl_TermEdit::SELSTART, &ctl_TermEdit::letSELSTART);
  c.prop("SELLENGTH", &ctl_TermEdit::SELLENGTH, &ctl_TermEdit::letSELLENGTH);
  c.event("CHANGED", &ctl_TermEdit::CHANGED);
  c.event("MOUSEDOWN", &ctl_TermEdit::MOUSEDOWN, {"pButtons", "pShift", "pX", "pY", "pCharPos"});
  c.event("MOUSEUP", &ctl_TermEdit::MOUSEUP, {"pButtons", "pShift", "pX", "pY", "pCharPos"});
  c.event("MOUSEMOVE", &ctl_TermEdit::MOUSEMOVE, {"pButtons", "pShift", "pX", "pY", "pCharPos"});
}

// ---- the text box ------------------------------------------------------------------------------

void ctl_TermEdit::TermText::setText(const std::string& value) {
  // Compared before the assignment. An equal text still drops the selection and puts the caret at
  // 0, but reports no change.
  const bool differs = value != text_;
  text_ = value;
  selStart_ = 0;
  selLength_ = 0;
  if (differs) changed();
}

void ctl_TermEdit::TermText::setSelStart(int32_t value) {
  if (value < 0) raise(err::InvalidPropertyValue);
  // Clamped to the text's end, which is a valid caret place. Moving the start also drops the
  // selection, so callers set the start first and the length second.
  selStart_ = std::min(value, static_cast<int32_t>(text_.size()));
  selLength_ = 0;
}

void ctl_TermEdit::TermText::setSelLength(int32_t value) {
  if (value < 0) raise(err::InvalidPropertyValue);
  // Clamped to what is left after selStart_, which keeps the range inside the text for SelText and
  // setSelText: with 5 characters and a start of 3, a length of 9 becomes 2.
  selLength_ = std::min(value, static_cast<int32_t>(text_.size()) - selStart_);
}

std::string ctl_TermEdit::TermText::SelText() const {
  return text_.substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
}

// Replaces the selection, or inserts at the caret when it is empty. The caret moves behind the new
// text before changed() runs, so the pass started by the change already draws it in the right
// place.
void ctl_TermEdit::TermText::setSelText(const std::string& value) {
  const std::string before = text_;
  text_.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), value);
  selStart_ += static_cast<int32_t>(value.size());
  selLength_ = 0;
  if (text_ != before) changed();
}

void ctl_TermEdit::TermText::changed() {
  if (owner_ != nullptr) owner_->textChanged();
}

// ---- members -----------------------------------------------------------------------------------

struct ctl_TermEdit::Measures {
  using Key = std::tuple<std::string, double, int32_t, bool>;
  // The measurements of one font; a negative height marks an entry not yet measured.
  struct Font {
    double height = -1;
    int32_t id = 0;
    std::unordered_map<std::string, double> widths;
  };
  std::map<Key, Font> fonts;
  // Goes on counting when the cache is emptied, so two different fonts cannot get the same id
  // within one pass.
  int32_t nextId = 0;
  static Key keyOf(const forms::FontDesc& f) { return Key{f.name, f.size, f.weight, f.italic}; }
};

ctl_TermEdit::ctl_TermEdit() : ChromeControl("ctl_TermEdit"), measures_(std::make_unique<Measures>()) {
  text_.owner_ = this;
}

// Cuts the link back to the control, which changed() tests before it reports.
ctl_TermEdit::~ctl_TermEdit() { text_.owner_ = nullptr; }

// The ids do not follow the registration order: MOUSEDOWN is registered before MOUSEUP but has id
// 4. Names not listed here are answered by UserControl.
int32_t ctl_TermEdit::eventDispId(std::string_view eventName) const {
  if (eventName == "CHANGED") return 1;
  if (eventName == "MOUSEMOVE") return 2;
  if (eventName == "MOUSEUP") return 3;
  if (eventName == "MOUSEDOWN") return 4;
  return UserControl::eventDispId(eventName);
}

Ref<stavik::cls_Collection> ctl_TermEdit::FUNCTIONS() {
  // Made on demand, so a caller gets a collection even after a null one was set. hDraw reads the
  // field directly and treats null as no functions.
  if (!functions_) functions_ = make<stavik::cls_Collection>();
  return functions_;
}
void ctl_TermEdit::setFUNCTIONS(const Ref<stavik::cls_Collection>& pValue) { functions_ = pValue; }

Ref<stavik::cls_TermElements> ctl_TermEdit::ELEMENTS() {
  if (!elements_) elements_ = make<stavik::cls_TermElements>();
  return elements_;
}
void ctl_TermEdit::setELEMENTS(const Ref<stavik::cls_TermElements>& pValue) { elements_ = pValue; }

void ctl_TermEdit::letTERM(const std::string& pValue) {
  text_.setText(pValue);
  // Needed even after setText: an equal text triggers no drawing of its own, yet its caret has
  // moved to 0.
  hDraw();
}

void ctl_TermEdit::letBORDERSIMPLE(bool pValue) { borderStyle_ = pValue ? 1 : 0; }

// Each setter redraws at once, because colours are stored with the prints of a pass and an old
// picture would keep the old ones.
#define ZRV_TERM_COLOUR(NAME, FIELD)              \
  void ctl_TermEdit::let##NAME(int32_t pValue) { \
    FIELD = pValue;                               \
    hDraw();                                      \
  }
ZRV_TERM_COLOUR(BackColor, backColor_)
ZRV_TERM_COLOUR(COLORCURSOR, colorCursor_)
ZRV_TERM_COLOUR(COLOROPERATOR, colorOperator_)
ZRV_TERM_COLOUR(COLORERROR, colorError_)
ZRV_TERM_COLOUR(COLORBRACKET, colorBracket_)
ZRV_TERM_COLOUR(COLORNUMBER, colorNumber_)
ZRV_TERM_COLOUR(COLORTEXT, colorText_)
ZRV_TERM_COLOUR(COLORFUNCTION, colorFunction_)
#undef ZRV_TERM_COLOUR

int32_t ctl_TermEdit::HITTEST(int32_t pX, int32_t /*pY*/) { return hCharAt(pX); }

void ctl_TermEdit::letSELTEXT(const std::string& pValue) { text_.setSelText(pValue); }
void ctl_TermEdit::letSELSTART(int32_t pValue) { text_.setSelStart(pValue); }
void ctl_TermEdit::letSELLENGTH(int32_t pValue) { text_.setSelLength(pValue); }

void ctl_TermEdit::textChanged() {
  // The layout and hCharAt work on this copy. Drawing comes before the event, so a handler that
  // calls HITTEST finds glyphs of the new text once a window exists.
  drawn_ = text_.Text();
  hDraw();
  CHANGED.raise();
}

// ---- life --------------------------------------------------------------------------------------

void ctl_TermEdit::UserControl_Initialize() {
  functions_ = make<stavik::cls_Collection>();
  for (const char* f : {"SIN", "COS", "ARCCOS", "LOG10", "LOG", "LN", "RND"}) functions_->add(f);
  elements_ = make<stavik::cls_TermElements>();
  // The code "pi" is shown as the letter p in the Symbol font, which is the Greek letter. The
  // colour -1 makes the layout use the function colour.
  elements_->CREATE("pi", "p", true, kTermSymbol, -1, 0, false, false, false);
  backColor_ = 0xFFFFFF;
  colorCursor_ = 0;
  colorOperator_ = 0x00B4B4;
  colorError_ = 0x0000FF;
  colorBracket_ = 0x00C8C8;
  colorNumber_ = 0;
  colorText_ = 0xFF0000;
  colorFunction_ = 0x808000;
  // Entry 0 is a placeholder and real glyphs start at index 1. The hit test and the caret steps
  // rely on it being there.
  glyphs_.assign(1, Glyph{});
  chromeStep([&] { setScaleMode(3); });
  chromeStep([&] { letAutoRedraw(true); });
  text_.setText(std::string());
}

void ctl_TermEdit::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  // Read as stored, without a guard: a value of the wrong kind reaches the container.
  text_.setText(PropBag.ReadProperty("Term", std::string()).toString());
  // The current values serve as defaults, so a missing entry keeps what Initialize set. The names
  // must match those in WriteProperties. The fields are set directly, so no redraw happens per
  // colour.
  backColor_ = PropBag.ReadProperty("ColorBack", backColor_).toLong();
  colorCursor_ = PropBag.ReadProperty("ColorCursor", colorCursor_).toLong();
  colorOperator_ = PropBag.ReadProperty("ColorOperator", colorOperator_).toLong();
  colorError_ = PropBag.ReadProperty("ColorError", colorError_).toLong();
  colorBracket_ = PropBag.ReadProperty("ColorBracket", colorBracket_).toLong();
  colorNumber_ = PropBag.ReadProperty("ColorNumber", colorNumber_).toLong();
  colorText_ = PropBag.ReadProperty("ColorText", colorText_).toLong();
  colorFunction_ = PropBag.ReadProperty("ColorFunction", colorFunction_).toLong();
  borderStyle_ = static_cast<int16_t>(PropBag.ReadProperty("BorderSimple", borderStyle_).toInteger());
}

// Only the text, colours and border are stored; function names and elements have to be supplied
// again by whoever changes them.
void ctl_TermEdit::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("Term", text_.Text());
  PropBag.WriteProperty("ColorBack", backColor_);
  PropBag.WriteProperty("ColorCursor", colorCursor_);
  PropBag.WriteProperty("ColorOperator", colorOperator_);
  PropBag.WriteProperty("ColorError", colorError_);
  PropBag.WriteProperty("ColorBracket", colorBracket_);
  PropBag.WriteProperty("ColorNumber", colorNumber_);
  PropBag.WriteProperty("ColorText", colorText_);
  PropBag.WriteProperty("ColorFunction", colorFunction_);
  PropBag.WriteProperty("BorderSimple", borderStyle_);
}

void ctl_TermEdit::UserControl_Resize() { hDraw(); }
// The first picture: a text read with the design came before the window, and the surface keeps
// its image, so no Paint follows.
void ctl_TermEdit::UserControl_Show() { hDraw(); }

Variant ctl_TermEdit::CALLBACK(const ObjectRef& /*pCaller*/, const std::string& pTopic, const Variant& /*pData1*/,
                               const Variant& /*pData2*/, const ObjectRef& /*pDataObjet*/) {
  if (pTopic == "D" || pTopic == "DRAWALL") UserControl_Resize();
  return Variant();
}

// ---- timers ------------------------------------------------------------------------------------

void ctl_TermEdit::setManualTimers(bool pManual) { gManualTimers = pManual; }

// Starts or stops the key repeat timer (repeat true) or the caret blink timer. The flag records
// the request even in manual mode, where no timer runs and the ticks must be called by hand.
void ctl_TermEdit::setTimer(bool repeat, bool on) {
  (repeat ? repeatOn_ : blinkOn_) = on;
  std::unique_ptr<zrv::Timer>& t = repeat ? repeatTimer_ : blinkTimer_;
  if (gManualTimers || !on) {
    if (t) t->setEnabled(false);
    return;
  }
  if (!t) {
    // The tick uses the raw this pointer, so it first asks the weak reference whether the control
    // still exists.
    std::weak_ptr<Object> weak = self();
    auto tick = [this, weak, repeat] {
      if (weak.expired()) return;
      chromeStep([&] { repeat ? tmr_Repeat_Timer() : tmr_Blink_Timer(); });
    };
    // Created at the first start with its period, 100 ms for the repeat and 400 ms for the blink;
    // later starts only enable it again.
    t = std::make_unique<zrv::Timer>(std::chrono::milliseconds(repeat ? 100 : 400), tick, true);
  } else {
    t->setEnabled(true);
  }
}

void ctl_TermEdit::tmr_Repeat_Timer() {
  // Ticks are swallowed until the countdown set by KeyDown has run out; from then on each tick
  // repeats the key.
  if (countdown_ > 0) {
    --countdown_;
    return;
  }
  act(keyCode_);
}

void ctl_TermEdit::tmr_Blink_Timer() { blinkStep(); }

void ctl_TermEdit::UserControl_GotFocus() {
  hasFocus_ = true;
  setTimer(false, true);
  // Shows the caret at once instead of waiting for the first 400 ms tick.
  if (!caretShown_) blinkStep();
}

void ctl_TermEdit::UserControl_LostFocus() {
  hasFocus_ = false;
  // Inverts a visible caret back out before the timer stops; otherwise it would stay in the
  // picture.
  if (caretShown_) blinkStep();
  setTimer(false, false);
}

// Inverts a one-pixel step at the caret, from its top to its bottom. Drawing the same box twice
// restores the pixels, so showing and hiding are the same call. This holds only while caret_ and
// scroll_ are unchanged between the two; hDraw, which changes them, repaints the whole picture.
void ctl_TermEdit::drawCaretBox() {
  forms::DrawSurface& d = drawSurface();
  const int32_t b = border();
  const double x = caret_.x - scroll_ + b;
  d.setDrawMode(kTermNotXor);
  chromeStep([&] { d.line(x, caret_.y + b, x + 1, caret_.y + caret_.height + b, colorCursor_, "BF"); });
  d.setDrawMode(kTermCopyPen);
}

void ctl_TermEdit::blinkStep() {
  // hDraw clears this while a selection is highlighted, so no caret blinks inside the highlight.
  if (!caretAllowed_) return;
  caretShown_ = !caretShown_;
  chromeStep([&] {
    if (window() == 0) return;
    drawCaretBox();
  });
}

// ---- keyboard and mouse ------------------------------------------------------------------------

void ctl_TermEdit::act(int16_t keyCode) {
  // The codes handled are Backspace 8, Delete 46, End 35, Home 36, Left 37 and Right 39; other
  // keys do nothing here.
  const int32_t length = static_cast<int32_t>(text_.Text().size());
  const int32_t at = text_.SelStart();
  switch (keyCode) {
    case 8:
      if (text_.SelLength() > 0) {
        text_.setSelText(std::string());
        hDraw();
      } else if (at > 0) {
        const std::string t = text_.Text();
        // setText sends the caret to 0 and draws in that state, so the caret has to be put back
        // afterwards and drawn again. Deleting with a selection needs no such repair, since
        // setSelText places the caret itself.
        text_.setText(t.substr(0, static_cast<size_t>(at - 1)) + t.substr(static_cast<size_t>(at)));
        text_.setSelStart(at - 1);
        hDraw();
      }
      break;
    case 46:
      if (text_.SelLength() > 0) {
        text_.setSelText(std::string());
        hDraw();
      } else if (at < length) {
        const std::string t = text_.Text();
        text_.setText(t.substr(0, static_cast<size_t>(at)) + t.substr(static_cast<size_t>(at) + 1));
        text_.setSelStart(at);
        hDraw();
      }
      break;
    case 35:
      text_.setSelStart(length);
      hDraw();
      break;
    case 36:
      text_.setSelStart(0);
      hDraw();
      break;
    case 37:
      if (at > 0) {
        // Steps back until the unit changes, so a symbol or name drawn as one glyph is crossed in
        // one go. In "SIN(" the name is a single glyph at position 3: from 4 the caret goes to 3,
        // and from 3 to 0, where the test for 0 ends the loop. Moving SelStart does not redraw, so
        // the glyphs stay fixed meanwhile.
        const int32_t d = hUnitBefore(text_.SelStart());
        while (hUnitBefore(text_.SelStart()) == d && text_.SelStart() != 0) text_.setSelStart(text_.SelStart() - 1);
      }
      hDraw();
      break;
    case 39:
      if (at < length) {
        // The mirror of the left step: in "SIN(" the unit stays 0 for positions 0 to 2 and becomes
        // 2 at 3, so one press from 0 lands on 3.
        const int32_t d = hUnitAfter(text_.SelStart());
        while (hUnitAfter(text_.SelStart()) == d && text_.SelStart() != length) text_.setSelStart(text_.SelStart() + 1);
      }
      hDraw();
      break;
    default: break;
  }
}

// Acts once at once and then starts the repeat. The countdown of 2 drops to 1 by the direct call
// below and to 0 at the first tick, so the second tick, about 200 ms after the press, is the first
// to repeat; later ones follow every 100 ms.
void ctl_TermEdit::UserControl_KeyDown(int16_t& KeyCode, int16_t /*Shift*/) {
  keyCode_ = KeyCode;
  countdown_ = 0;
  act(keyCode_);
  countdown_ = 2;
  setTimer(true, true);
  tmr_Repeat_Timer();
}

void ctl_TermEdit::UserControl_KeyPress(int16_t& KeyAscii) {
  // Control characters are dropped: Backspace also arrives here as 8 and has already been handled
  // by act.
  if (KeyAscii < 32 || KeyAscii > 255) return;
  text_.setSelText(std::string(1, static_cast<char>(KeyAscii)));
}

void ctl_TermEdit::UserControl_KeyUp(int16_t& /*KeyCode*/, int16_t /*Shift*/) { setTimer(true, false); }

// Turns a control x into a term x, undoing the shift hDraw applies when it prints. With a border
// of 1 and a scroll of 30, X = 12 becomes 41.
int32_t ctl_TermEdit::termX(float X) const { return termRound(X) - border() + scroll_; }

void ctl_TermEdit::UserControl_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  const int32_t x = termX(X), y = termRound(Y) - border();
  const int32_t p = hCharAt(x);
  anchor_ = p;
  // Raised before the selection moves, so a handler still sees the old one.
  MOUSEDOWN.raise(Button, Shift, x, y, p);
  text_.setSelStart(p);
  text_.setSelLength(0);
  hDraw();
}

void ctl_TermEdit::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  const int32_t x = termX(X), y = termRound(Y) - border();
  const int32_t p = hCharAt(x);
  pointer_ = p;
  MOUSEMOVE.raise(Button, Shift, x, y, p);
  if (Button != 0) {
    // The selection spans from the press to the pointer in either direction: anchor 5 and pointer
    // 2 give start 2 and length 3. The start must be set first, because setting it clears the
    // length.
    text_.setSelStart(std::min(anchor_, p));
    text_.setSelLength(std::abs(anchor_ - p));
    hDraw();
  }
}

void ctl_TermEdit::UserControl_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  const int32_t x = termX(X), y = termRound(Y) - border();
  const int32_t p = hCharAt(x);
  pointer_ = p;
  MOUSEUP.raise(Button, Shift, x, y, p);
}

// ---- hit test and units ------------------------------------------------------------------------

int32_t ctl_TermEdit::hCharAt(int32_t x) const {
  // Only the placeholder is left, so there is nothing to hit.
  if (glyphs_.size() <= 1) return 0;
  if (x < glyphs_[0].x) return 0;
  const Glyph& last = glyphs_.back();
  // Right of the last glyph means behind the whole text, including trailing characters that
  // produced no glyph.
  if (x >= last.x + last.width) return static_cast<int32_t>(drawn_.size());
  for (size_t i = 1; i < glyphs_.size(); ++i) {
    const Glyph& g = glyphs_[i];
    if (g.x <= x && x <= g.x + g.width) {
      // The left half of a glyph puts the caret before it, the right half behind it. For x 20 and
      // width 10, a hit at 24 returns the previous glyph's position and one at 25 its own. A glyph
      // covering several characters thus offers only its two ends.
      if (x < g.x + g.width / 2.0) return i == 1 ? 0 : glyphs_[i - 1].position;
      return g.position;
    }
  }
  return 0;
}

// Numbers the unit that ends at or after a position; positions inside one glyph share a number.
// Behind the last glyph the result is one more than the number of real glyphs. Callers only
// compare the results with each other.
int32_t ctl_TermEdit::hUnitBefore(int32_t position) const {
  if (glyphs_.size() <= 1) return 1;
  for (size_t i = 1; i < glyphs_.size(); ++i)
    if (glyphs_[i].position >= position) return static_cast<int32_t>(i) - 1;
  return static_cast<int32_t>(glyphs_.size() - 1) + 1;
}

// Numbers units by the last glyph that ends at or before the position, or returns 0 when there is
// none. The placeholder must be present: size() - 1 is unsigned and would wrap on an empty list.
int32_t ctl_TermEdit::hUnitAfter(int32_t position) const {
  for (size_t i = glyphs_.size() - 1; i >= 1; --i)
    if (glyphs_[i].position <= position) return static_cast<int32_t>(i) + 1;
  return 0;
}

// ---- the drawing pass --------------------------------------------------------------------------

// One run of the term: the characters after offset, count real ones and then terminators.
struct ctl_TermEdit::Run {
  double x = 0;
  // Vertical centre line of the run; tokens are centred on it and shifted by their level.
  int32_t middle = 0;
  double bracketTop = kTermBracketTop;
  double baseSize = kTermBaseSize;
  // Counts the brackets open around the current character. A nested run starts with a copy, so
  // both brackets of a pair are sized from the same depth.
  int32_t depth = 0;
  int32_t deepest = 0;
  int32_t offset = 0;  // text position just before the run's first character
  int32_t count = 0;   // real characters
  // At least one step past the last real character, because a word is drawn only when something
  // ends it; without it a trailing name would not appear.
  int32_t terminators = 1;
  int32_t baseColor = 0;
  int32_t length() const { return count + terminators; }
};

// A run being drawn: its record and the state of its loop.
struct ctl_TermEdit::Frame {
  Run run;
  int32_t i = 1;
  // Vertical shift in half heights: negative is up, so an exponent has -1 and an exponent of an
  // exponent -2.
  int32_t level = 0;
  std::string word;
  bool wordOn = false;
  // The level at which the word began. The word is drawn when the next character is read, and by
  // then level may have changed: in "x^a+b" the "+" has already reset it when "a" is drawn.
  int32_t wordLevel = 0;
  char next = 0;
};

// What the layout of one pass works with: the surface's measures, the font it has, the function
// names and elements as the pass found them, and the lists it fills.
struct ctl_TermEdit::Layout {
  ctl_TermEdit& c;
  forms::DrawSurface& d;
  forms::FontDesc font;
  double cx = 0, cy = 0;  // CurrentX, CurrentY
  // Text position of the character being laid out, counted from 1. It equals the caret position
  // just behind that character.
  int32_t current = 0;    // current position
  int32_t selStart = 0, selLength = 0;
  struct Element {
    std::string code, display, font;
    int32_t color = 0, pos = 0;
    bool bold = false, italic = false, function = false;
  };
  std::vector<Element> elements;
  std::vector<std::string> functions;

  void setFont(const std::string& name, double size, bool bold, bool italic) {
    font.name = name;
    font.size = size;
    font.weight = bold ? 700 : 400;
    font.italic = italic;
  }
  void setSize(double size) { setFont(font.name, size, font.weight >= 600, font.italic); }
  // The font's sizes, measured once; the surface measures in its owner's font.
  Measures::Font& measured() {
    Measures& m = *c.measures_;
    // Bounds the cache. Emptying it costs new measurements only, as the prints hold their own copy
    // of the font and its id.
    if (m.fonts.size() > 512) m.fonts.clear();
    Measures::Font& f = m.fonts[Measures::keyOf(font)];
    if (f.height < 0) {
      apply();
      f.height = d.textHeight("X");
      f.id = ++m.nextId;
    }
    return f;
  }
  // Gives the control the layout's font, but only when it differs, since this is needed just for
  // measuring and cached texts skip it.
  void apply() {
    if (c.font() == font) return;
    chromeStep([&] { c.setFont(font); });
  }
  double height(std::string_view /*t*/) { return measured().height; }
  double width(std::string_view t) {
    Measures::Font& f = measured();
    auto it = f.widths.find(std::string(t));
    if (it != f.widths.end()) return it->second;
    // The font must be applied again here: a font found in the cache was not set on the control,
    // and the surface would measure in another one.
    apply();
    const double w = d.textWidth(t);
    f.widths.emplace(std::string(t), w);
    return w;
  }

  const Element* element(const std::string& word) const {
    for (const Element& e : elements)
      if (equalsNoCase(e.code, word)) return &e;
    return nullptr;
  }
  bool isFunction(const std::string& word) const {
    for (const std::string& f : functions)
      if (equalsNoCase(f, word)) return true;
    return false;
  }

  // hPrintToken: the text at (cx, cy), with digit subscripts or not, per character or one unit.
  void printToken(Run& run, const std::string& text, bool subscripts, bool perChar, int32_t color) {
    if (text.empty()) return;
    // A single character is a unit either way; both forms record it at the position current.
    if (text.size() == 1) perChar = false;
    const double b = termRound(height("Ay!_"));
    const double s = font.size;
    const int32_t y0 = termRound(cy), x0 = termRound(cx);
    for (size_t k = 0; k < text.size(); ++k) {
      const std::string ch(1, text[k]);
      // Characters of an identifier have positions of their own, while those of a unit all share
      // current, the position of its end.
      const int32_t p = perChar ? current + static_cast<int32_t>(k) : current;
      const int32_t x = termRound(cx);
      int32_t y = termRound(cy);
      if (subscripts) {
        // Digits drop by half the line height and shrink to 80 percent, so size 10 becomes 8; the
        // next other character goes back to the starting height and size.
        if (isDigit(text[k])) {
          y = termRound(y0 + b / 2);
          setSize(0.8 * s);
        } else {
          y = y0;
          setSize(s);
        }
        cy = y;
      }
      const double exact = width(ch);
      const int32_t w = termRound(exact);
      const int32_t th = termRound(height(ch));
      if (p == 1 && selStart == 0) c.caret_ = CaretRect{x, y, th};
      // The caret stands at the right edge of the character just before it. In a unit all
      // characters match, and the last one leaves the caret at the unit's end.
      if (p == selStart) c.caret_ = CaretRect{x + w, y, th};
      // Positions count from 1 and selStart counts the characters before the selection, so start 2
      // and length 3 cover positions 3 to 5.
      if (selStart < p && p <= selStart + selLength) {
        c.selLeft_ = std::min(c.selLeft_, x);
        c.selRight_ = std::max(c.selRight_, x + w);
      }
      c.prints_.push_back(PrintOp{cx, cy, font, color, ch, measured().id});
      // The exact width is summed within a token, so rounding errors do not add up; only the glyph
      // boxes and the token's end are rounded.
      cx += exact;
      if (perChar)
        c.glyphs_.push_back(Glyph{x, y, w, th, font.size, font.name, ch, font.weight >= 600, font.italic, color, p});
    }
    if (!perChar)
      c.glyphs_.push_back(Glyph{x0, y0, termRound(cx) - x0 + 1, termRound(height(text)), font.size, font.name, text,
                                font.weight >= 600, font.italic, color, current});
    run.x = termRound(cx);
  }

  // Word drawing: a function name, a function element or an identifier at its level.
  void drawWord(Frame& f) {
    Run& run = f.run;
    std::string shown = f.word;
    std::string name = font.name;
    bool bold = true, italic = false, unit = true;
    int32_t color = run.baseColor;
    // Function names are tested first, then function elements. Both are drawn as one unit, while
    // other words are identifiers with a caret place after each character.
    if (isFunction(f.word)) {
      color = c.colorFunction_;
    } else if (const Element* e = element(f.word); e != nullptr && e->function) {
      shown = e->display;
      color = e->color == -1 ? c.colorFunction_ : e->color;
      if (!e->font.empty()) name = e->font;
      bold = e->bold;
      italic = e->italic;
    } else {
      color = c.colorText_;
      unit = false;
    }
    setFont(name, run.baseSize, bold, italic);
    const int32_t saved = current;
    if (unit)
      current = saved - 1;
    else
      current = saved - static_cast<int32_t>(f.word.size());
    const double h = termRound(height(shown));
    cx = run.x;
    cy = run.middle - h / 2 + f.wordLevel * h / 2;
    printToken(run, shown, true, !unit, color);
    current = saved;
  }
};

void ctl_TermEdit::hDraw() {
  // Keeps a pass from starting inside another one, which would refill the glyph and print lists
  // while they are in use.
  if (drawing_) return;
  if (window() == 0) return;
  drawing_ = true;
  // Lowers the flag on every way out, including an exception; otherwise no later pass would run.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{drawing_};
  ++passes_;
  forms::DrawSurface& d = drawSurface();
  const int32_t b = border();
  double holderWidth = 0, termHeight = 0;
  chromeStep([&] {
    setScaleMode(3);
    holderWidth = ScaleWidth() - 2 * b;
    termHeight = ScaleHeight() - 2 * b;
  });
  // Deepest nesting and the bracket partners, once for the whole term.
  int32_t deepest = 0;
  // Indexed by text position from 1, with 0 for an opening bracket that is not closed. In "a(b)c"
  // entry 2 holds 4. The two kinds of bracket are not told apart, so "(" can pair with "]".
  std::vector<int32_t> partner(drawn_.size() + 2, 0);
  {
    int32_t counter = 0;
    std::vector<int32_t> open;
    for (size_t k = 0; k < drawn_.size(); ++k) {
      const char ch = drawn_[k];
      if (ch == '(' || ch == '[') {
        deepest = std::max(deepest, ++counter);
        open.push_back(static_cast<int32_t>(k) + 1);
      } else if (ch == ')' || ch == ']') {
        --counter;
        if (!open.empty()) {
          partner[static_cast<size_t>(open.back())] = static_cast<int32_t>(k) + 1;
          open.pop_back();
        }
      }
    }
  }
  // Two rounds at most: the second only when the first found the surface too narrow.
  for (int round = 0; round < 2; ++round) {
    glyphs_.assign(1, Glyph{});
    prints_.clear();
    // The left edge starts at the term's width and the right edge at 0, so each selected character
    // can only widen the range. A width left from a shorter term could cut the left edge short,
    // which is why a wider result calls for a second round.
    selLeft_ = termRound(termWidth_);
    selRight_ = 0;
    caret_ = CaretRect{};
    Layout lay{*this, d, forms::FontDesc{}, 0, 0, 0, text_.SelStart(), text_.SelLength(), {}, {}};
    lay.font.name = kTermFont;
    lay.font.size = 9.75;
    chromeStep([&] {
      if (functions_)
        for (int32_t k = 1; k <= functions_->count(); ++k) lay.functions.push_back(functions_->ITEM(k));
    });
    chromeStep([&] {
      if (!elements_) return;
      for (int32_t k = 1; k <= elements_->count(); ++k) {
        const Ref<stavik::cls_TermElement> e = elements_->ITEM(Variant(k));
        if (!e) continue;
        lay.elements.push_back(Layout::Element{e->CODE(), e->DISPLAY, e->FONT, e->COLOR, e->POS, e->BOLD, e->ITALIC,
                                               e->ISFUNCTION});
      }
    });
    // The caret where no glyph places it: x 5, centred, as tall as "X".
    {
      const int32_t h = termRound(lay.height("X"));
      caret_ = CaretRect{5, termRound((termHeight - h) / 2), h};
    }
    Run top;
    top.middle = termRound(termHeight / 2);
    top.deepest = deepest;
    top.count = static_cast<int32_t>(drawn_.size());
    // An explicit stack of runs in place of recursion, so deep nesting does not consume call
    // stack.
    std::vector<Frame> stack;
    stack.emplace_back();
    stack.back().run = top;
    auto charAt = [&](const Run& r, int32_t i) -> char {
      if (i < 1 || i > r.count) return '\0';
      return drawn_[static_cast<size_t>(r.offset + i - 1)];
    };
    while (!stack.empty()) {
      Frame& f = stack.back();
      Run& run = f.run;
      // The run is finished. Its end x is handed to the enclosing run, which goes on drawing from
      // there; it is copied out first because pop_back destroys the frame.
      if (f.i > run.length()) {
        const double x = run.x;
        stack.pop_back();
        if (stack.empty()) break;
        stack.back().run.x = x;
        continue;
      }
      const int32_t i = f.i;
      lay.current = run.offset + i;
      const char c = charAt(run, i);
      // The first character of a run gets a neighbour that matches no operator, so pairs such as
      // "<=" are not recognised across an opening bracket.
      const char prev = i > 1 ? charAt(run, i - 1) : '\x01';
      if (i < run.length()) f.next = charAt(run, i + 1);
      const char next = f.next;
      int32_t color = run.baseColor;
      double size = run.baseSize;
      std::string fontName = kTermFont;
      bool bold = false, italic = false;
      std::string ct(1, c);
      // What plain operators share: bold in the operator colour, ending an open word and returning
      // from any exponent to the base line.
      auto op = [&] {
        color = colorOperator_;
        bold = true;
        f.wordOn = false;
        f.level = 0;
      };
      switch (c) {
        case '(':
        case '[':
          color = colorBracket_;
          ++run.depth;
          f.wordOn = false;
          bold = true;
          // Moves evenly from 25 towards the base size. With base 10 and three levels, the pairs
          // get 20, 15 and 10 from outside in. The test above avoids a division by zero for a text
          // such as ")(", whose count does not rise above 0.
          if (run.deepest > 0) size = run.bracketTop + (run.baseSize - run.bracketTop) * run.depth / run.deepest;
          break;
        case ')':
        case ']':
          color = colorBracket_;
          f.wordOn = false;
          bold = true;
          if (run.deepest > 0) size = run.bracketTop + (run.baseSize - run.bracketTop) * run.depth / run.deepest;
          --run.depth;
          // More closing than opening brackets so far: this one has no partner and is shown in the
          // error colour at normal size.
          if (run.depth < 0) {
            size = run.baseSize;
            color = colorError_;
          }
          break;
        case '>':
        case '<':
          op();
          // Two-character operators are drawn as one symbol by one of the characters, while the
          // other clears ct and prints nothing. For "<>" the "<" draws the sign; for "=>" it is
          // the ">".
          if (prev == '=') {
            ct = kGreaterEqual;
            fontName = kTermSymbol;
          } else if (c == '<' && next == '>') {
            ct = kNotEqual;
            fontName = kTermSymbol;
          } else if (c == '>' && prev == '<') {
            ct.clear();
          } else if (prev == '-') {
            ct.clear();
          } else if (next == '-') {
            ct = kArrowLeft;
            fontName = kTermSymbol;
          } else if (next == '=') {
            ct = c == '>' ? kGreaterEqual : kLessEqual;
            fontName = kTermSymbol;
          }
          break;
        case '=':
          color = colorOperator_;
          if (next == '>' || prev == '<' || prev == '>') {
            ct.clear();
          } else {
            op();
          }
          break;
        case '^':
          color = colorOperator_;
          bold = true;
          f.wordOn = false;
          // The caret sign prints nothing and only raises what follows: the first gives -1, and a
          // second one, as in "x^2^3", gives -2 for the 3.
          f.level = f.level >= 0 ? -1 : f.level - 1;
          ct.clear();
          break;
        case '+':
        case '!':
        case '?':
        case '&':
        case '|':
        case '#': op(); break;
        case '-':
          color = colorOperator_;
          if (prev == '<') {
            ct.clear();
          } else if (next == '>') {
            ct = kArrowRight;
            fontName = kTermSymbol;
            bold = true;
            f.wordOn = false;
          } else {
            f.wordOn = false;
            // A minus directly after "^" is the exponent's sign, so in "x^-2" both the minus and
            // the 2 stay raised.
            if (prev != '^') f.level = 0;
          }
          break;
        case '*':
          op();
          ct = kMiddleDot;
          break;
        case '/':
          op();
          ct = kDivide;
          fontName = kTermSymbol;
          break;
        case '\\': op(); break;
        case '%':
          op();
          ct = "mod";
          break;
        case '\0':
          ct.clear();
          f.wordOn = false;
          f.level = 0;
          break;
        default:
          if (isLetter(c) && !f.wordOn) {
            f.wordOn = true;
            f.wordLevel = f.level;
          }
          break;
      }
      // Inside a word characters are collected, not printed, because the colour and the font
      // depend on the whole word.
      if (f.wordOn) {
        f.word += ct;
        ct.clear();
      }
      if (!f.word.empty()) {
        // A symbol element replaces its code as soon as the collected letters spell it, without
        // waiting for the word to end. Function elements wait and go through drawWord.
        if (const Layout::Element* e = lay.element(f.word); e != nullptr && !e->function) {
          ct = e->display;
          if (!e->font.empty()) fontName = e->font;
          color = e->color == -1 ? colorFunction_ : e->color;
          bold = e->bold;
          italic = e->italic;
          f.level = e->pos;
          f.word.clear();
        }
      }
      // Draws the finished word before the character that ended it, which keeps the order from
      // left to right. After "^" the level is kept, since it belongs to what follows.
      if (!f.word.empty() && !f.wordOn) {
        lay.drawWord(f);
        f.word.clear();
        if (c != '^') f.level = 0;
      }
      lay.setFont(fontName, f.level != 0 ? size * 0.8 : size, bold, italic);
      double h = 0;
      if (!ct.empty()) {
        h = termRound(lay.height(ct));
        lay.cx = run.x;
        // Centres the token on the run's line, then shifts it by half its height per level: with
        // middle 50 and h 16, level 0 gives y 42 and level -1 gives 34.
        lay.cy = run.middle - h / 2 + f.level * h / 2;
        lay.printToken(run, ct, false, false, color);
      }
      if (c == '(' || c == '[') {
        const int32_t abs = run.offset + i;
        const int32_t p = partner[static_cast<size_t>(abs)];
        // Where this run resumes: at the closing bracket, or past its end when there is none. In
        // "a(b)c" i is 2 and k is 4, so the inner run has offset 2 and one character.
        const int32_t k = p > 0 && p - run.offset <= run.count ? p - run.offset : run.length() + 1;
        Run sub = run;
        // A bracket in an exponent lifts its whole content: the inner run gets a shifted centre
        // line and 80 percent of the base size, and its own level starts at 0.
        sub.middle = termRound(run.middle + f.level * h / 2);
        if (f.level != 0) sub.baseSize = run.baseSize * 0.8;
        sub.offset = run.offset + i;
        if (k <= run.count) {
          sub.count = k - i - 1;
          sub.terminators = 1;
        } else {
          sub.count = run.count - i;
          sub.terminators = run.terminators + 1;
        }
        // Must be set before the new frame is added, because emplace_back may move the stack's
        // storage and leave f and run dangling.
        f.i = k;
        stack.emplace_back();
        stack.back().run = sub;
        continue;
      }
      ++f.i;
    }
    // The surface as wide as the term and 10 pixels more.
    const Glyph& last = glyphs_.back();
    const int32_t w = glyphs_.size() > 1 ? last.x + last.width + 10 : 10;
    const bool widened = termWidth_ < w;
    termWidth_ = w;
    if (widened && round == 0) continue;
    break;
  }
  // Scrolling: the caret keeps 5 pixels from either edge of the holder.
  const int32_t cx = caret_.x;
  int32_t o = scroll_;
  // With the caret at 300, a holder 200 wide and no scroll, the third line gives 105, which puts
  // the caret at 195. Scrolled too far right, caret 100 and scroll 120 give 95.
  if (cx - o - 5 < 0) o = cx - 5;
  if (holderWidth < cx - o + 5) o = termRound(cx - holderWidth + 5);
  if (o < 0) o = 0;
  if (termWidth_ < o) o = termWidth_;
  // Stored before painting, because drawCaretBox and termX read it from the field.
  scroll_ = o;
  // The picture: back colour, the prints shifted by the scroll, the holder's border.
  chromeStep([&] { letAutoRedraw(true); });
  // Wipes the old picture with any caret or highlight in it, so nothing has to be inverted back
  // first.
  chromeStep([&] { d.line(0, 0, ScaleWidth(), ScaleHeight(), backColor_, "BF"); });
  chromeStep([&] {
    d.setFontTransparent(true);
    // By font and colour, so that the surface makes each font once; the prints do not overlap.
    std::vector<size_t> order(prints_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t z) {
      const PrintOp& pa = prints_[a];
      const PrintOp& pz = prints_[z];
      return pa.fontId < pz.fontId || (pa.fontId == pz.fontId && pa.color < pz.color);
    });
    for (size_t i : order) {
      const PrintOp& p = prints_[i];
      // Thanks to the sorted order the font and colour change only between groups of prints.
      if (!(font() == p.font)) setFont(p.font);
      if (ForeColor() != p.color) setForeColor(p.color);
      d.setCurrentX(p.x - o + b);
      d.setCurrentY(p.y + b);
      d.print(p.text, forms::DrawSurface::PrintEnd::Stay);
    }
  });
  // Drawn after the text, so that characters scrolled under the edge do not cover the border.
  if (b > 0) chromeStep([&] {
      d.setFillStyle(1);
      d.line(0, 0, ScaleWidth() - 1, ScaleHeight() - 1, 0x808080, "B");
    });
  if (hasFocus_) {
    if (selLeft_ < selRight_) {
      chromeStep([&] {
        d.setDrawMode(kTermNotXor);
        d.line(selLeft_ - o + b, b, selRight_ - o + b, termHeight + b, mdl_GlobalExtern::hSystemColor(13), "BF");
        d.setDrawMode(kTermCopyPen);
      });
      // A highlight replaces the caret, and clearing both flags makes blinkStep do nothing until a
      // pass without a selection.
      caretShown_ = caretAllowed_ = false;
    } else {
      chromeStep([&] { drawCaretBox(); });
      // Must match the box just drawn, so that the next blink takes it away again.
      caretShown_ = caretAllowed_ = true;
    }
  }
  chromeStep([&] { d.setDrawMode(kTermCopyPen); });
}

}  // namespace zrv::kavrin
