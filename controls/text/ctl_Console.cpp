/*
 * Keeps a store of output lines and paints it bottom-up, with the line being typed behind the last
 * row. The methods that write text all end in PRINTLINE, which extends the store and redraws. For
 * input, INPUTTEXT sets waiting_ and blocks in a nested event loop while key presses fill input_,
 * until Enter or Escape clears the flag. With automatic input the first key starts that wait
 * itself, and the finished line goes to the attached script and then to ConInput. The flag gone_
 * ends a wait when the control leaves its form, so code that follows a wait tests it first.
 */
#include "controls/text/ctl_Console.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "classlib/app/cls_Time.h"
#include "classlib/script/cls_ScriptControl.h"
#include "classlib/script/cls_ScriptVarspace.h"
#include "controls/Library.h"
#include "controls/foundation/ControlFonts.h"
#include "controls/foundation/mdl_Colors.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kConsoleText = 0xFFFFFF;
constexpr float kConsoleTextSize = 9;
// The frame every framed line fills, and the longest titles that still leave room for its dashes.
constexpr size_t kFrameWidth = 100;
// Both limits follow from kFrameWidth. A separator spends 3 characters on "-- " and 1 on the blank
// after the title, leaving 96; a block also spends 2 on its corner signs, leaving 94.
constexpr size_t kSepTitleMax = 96;
constexpr size_t kBlockTitleMax = 94;
// The sunken single border of a picture box: two pixels on each side.
constexpr double kBorderPixels = 2;

Ref<draw::StdFont> consoleFont() { return tahomaControlFont(true); }

}  // namespace

ZRV_CLASS(ctl_Console, kLibrary, ClassKind::Creatable, "") {
  using C = ctl_Console;
  forms::declareUserControlMembers(c);
  c.propSet("SCRIPT", &C::SCRIPT, &C::setSCRIPT);
  c.prop("Cursor", &C::Cursor, &C::letCursor);
  c.prop("Prompt", &C::Prompt, &C::letPrompt);
  c.prop("AutoInput", &C::AutoInput, &C::letAutoInput);
  c.prop("BORDER", &C::BORDER, &C::letBORDER);
  declareContractIdentity(c);
  c.propSet("TEXTFONT", &C::TEXTFONT, &C::setTEXTFONT);
  c.prop("FONT", &C::FONT, &C::letFONT);
  c.prop("TEXTCOLOR", &C::TEXTCOLOR, &C::letTEXTCOLOR);
  c.prop("BackColor", &C::BackColorValue, &C::letBackColor);
  c.method("CLEAR", &C::CLEAR);
  c.method("PRINTLINE", &C::PRINTLINE, {opt("pLine", ""), opt("pBreak", true)});
  c.method("INPUTTEXT", &C::INPUTTEXT);
  c.method("UPDATE", &C::UPDATE);
  c.method("PRINTTEXT", &C::PRINTTEXT, {opt("pText", ""), opt("pCR", true), opt("pRowPrefix", "")});
  c.method("LOG", &C::LOG, {"pSection", "pText"});
  c.method("PRINTERROR", &C::PRINTERROR, {opt("pErrorText", "")});
  c.method("PRINTSEP", &C::PRINTSEP, {opt("pText", "")});
  c.method("PRINTBLOCK", &C::PRINTBLOCK, {opt("pText", "")});
  c.event("ConInput", &C::ConInput, {"pText"});
}

ctl_Console::ctl_Console() : ChromeControl("ctl_Console") { setInitialValues(); }

// Shared by the constructor and UserControl_InitProperties. It resets the properties and detaches
// the script but leaves the stored lines and the typed input alone.
void ctl_Console::setInitialValues() {
  prompt_ = ">";
  cursor_ = "<";
  autoInput_ = true;
  border_ = true;
  font_ = consoleFont();
  textColor_ = kConsoleText;
  backColor_ = mdl_Draw::hColorDarkBlue();
  script_ = nullptr;
}

void ctl_Console::UserControl_Initialize() {
  chromeStep([&] { letAutoRedraw(true); });
  chromeStep([&] { setScaleMode(3); });
}

void ctl_Console::UserControl_InitProperties() {
  setInitialValues();
  redraw();
}

// Writes the fields directly instead of using the property setters, so loading reports no property
// change and redraws once, at the end.
void ctl_Console::UserControl_ReadProperties(forms::PropertyBagRef& PropBag) {
  chromeStep([&] { prompt_ = PropBag.ReadProperty("Prompt", ">").toString(); });
  chromeStep([&] { cursor_ = PropBag.ReadProperty("Cursor", ">").toString(); });
  chromeStep([&] { autoInput_ = PropBag.ReadProperty("Autoinput", true).toBool(); });
  chromeStep([&] { textColor_ = PropBag.ReadProperty("Textcolor", kConsoleText).toLong(); });
  chromeStep([&] { backColor_ = PropBag.ReadProperty("Backcolor", mdl_Draw::hColorDarkBlue()).toLong(); });
  chromeStep([&] { border_ = PropBag.ReadProperty("Border", true).toBool(); });
  // Cleared first so that a bag without a usable font object ends with the console font below, not
  // with the font held before loading.
  font_ = nullptr;
  chromeStep([&] {
    const Variant v = PropBag.ReadProperty("Font");
    if (v.isObject() && v.toObject())
      if (auto* f = dynamic_cast<draw::StdFont*>(v.toObject().get())) font_ = Ref<draw::StdFont>(v.toObject(), f);
  });
  if (!font_) font_ = consoleFont();
  redraw();
}

void ctl_Console::UserControl_WriteProperties(forms::PropertyBagRef& PropBag) {
  PropBag.WriteProperty("Prompt", prompt_);
  PropBag.WriteProperty("Cursor", cursor_);
  PropBag.WriteProperty("Autoinput", autoInput_);
  PropBag.WriteProperty("Textcolor", textColor_);
  PropBag.WriteProperty("Backcolor", backColor_);
  PropBag.WriteProperty("Border", border_);
  PropBag.WriteProperty("Font", Variant(ObjectRef(font())));
}

// Null is accepted and detaches the script. An object of another type raises before the
// assignment, so the script attached earlier stays in place.
void ctl_Console::setSCRIPT(const ObjectRef& pValue) {
  if (pValue && dynamic_cast<stavik::cls_Script*>(pValue.get()) == nullptr)
    raise(err::TypeMismatch, "ctl_Console.SCRIPT", "The console runs lines in a script object");
  script_ = pValue;
}

void ctl_Console::letBORDER(bool pValue) {
  border_ = pValue;
  PropertyChanged("Border");
  redraw();
}

// Never returns null as long as consoleFont delivers a font: a missing one is created on first use
// and then kept, so later callers share the same object.
Ref<draw::StdFont> ctl_Console::font() {
  if (!font_) font_ = consoleFont();
  return font_;
}

ObjectRef ctl_Console::TEXTFONT() { return font(); }

void ctl_Console::setTEXTFONT(const ObjectRef& pValue) {
  Ref<draw::StdFont> f = fontFromObject(pValue);
  font_ = f ? f : consoleFont();
  PropertyChanged("Font");
  redraw();
}

void ctl_Console::letFONT(const Variant& pValue) {
  // The default member of a font is its face name.
  const std::string name = pValue.isObject() && pValue.toObject() ? dispatch::defaultValue(pValue.toObject()).toString()
                                                                  : pValue.toString();
  // Changes the stored font object in place. Bold, italic and the other style settings stay, and a
  // caller still holding the object from TEXTFONT sees the new name too.
  font()->setName(name);
  PropertyChanged("Font");
  redraw();
}

Variant ctl_Console::FONT() const { raise(394, "ctl_Console.FONT", "Property is write-only"); }

void ctl_Console::letTEXTCOLOR(int32_t pValue) {
  textColor_ = pValue;
  PropertyChanged("Textcolor");
  redraw();
}

void ctl_Console::letBackColor(int32_t pValue) {
  backColor_ = pValue;
  PropertyChanged("Backcolor");
  redraw();
}

// ---- output -------------------------------------------------------------------------------------

void ctl_Console::CLEAR() {
  // The store must keep at least one element: PRINTLINE appends to lines_.back() and drawFace
  // computes size() - 1, and both would break on an empty vector.
  lines_.assign(1, std::string());
  redraw();
}

// The break comes before the text, not after it. On a cleared store, "a" with a break gives the
// hidden line plus "a"; "b" without a break then turns that row into "ab".
void ctl_Console::PRINTLINE(const std::string& pLine, bool pBreak) {
  if (pBreak) lines_.emplace_back();
  lines_.back() += pLine;
  redraw();
}

// Line feeds are removed first and the rest is split at carriage returns, so "a\r\nb" gives two
// rows while "a\nb" gives the single row "ab". Empty text still prints once, and a trailing
// carriage return adds one more piece holding just the prefix. With pCR false the pieces all join
// the current row.
void ctl_Console::PRINTTEXT(const std::string& pText, bool pCR, const std::string& pRowPrefix) {
  std::string t;
  t.reserve(pText.size());
  for (char ch : pText)
    if (ch != '\n') t.push_back(ch);
  size_t start = 0;
  for (;;) {
    const size_t cr = t.find('\r', start);
    PRINTLINE(pRowPrefix + t.substr(start, cr == std::string::npos ? std::string::npos : cr - start), pCR);
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
}

void ctl_Console::LOG(const std::string& pSection, const std::string& pText) {
  std::string stamp;
  chromeStep([&] { stamp = stavik::mdl_Global::hTime()->CURTIME(); });
  PRINTLINE(stamp + " : " + pSection + ": " + pText, true);
}

void ctl_Console::PRINTSEP(const std::string& pText) {
  // The check has to come before the subtraction below, which is unsigned: a title of 97
  // characters would wrap to a huge dash count. For "ABC" the row is 3 + 3 + 1 + 93 = 100
  // characters.
  if (pText.size() > kSepTitleMax)
    raise(err::InvalidCall, "ctl_Console.PRINTSEP", "The title leaves no room for the separator");
  if (pText.empty())
    PRINTTEXT(std::string(kFrameWidth, '-'), true, "");
  else
    PRINTTEXT("-- " + pText + " " + std::string(kSepTitleMax - pText.size(), '-'), true, "");
}

void ctl_Console::PRINTBLOCK(const std::string& pText) {
  if (pText.size() > kBlockTitleMax)
    raise(err::InvalidCall, "ctl_Console.PRINTBLOCK", "The title leaves no room for the frame");
  // The middle part is 98 characters in both cases, and the two corner signs make it 100. For
  // "ERROR" that is 3 + 5 + 1 + 89 = 98.
  const std::string middle =
      pText.empty() ? std::string(kFrameWidth - 2, '-') : "-- " + pText + " " + std::string(kBlockTitleMax - pText.size(), '-');
  PRINTTEXT("+" + middle + "+", true, "");
}

void ctl_Console::PRINTERROR(const std::string& pErrorText) {
  PRINTLINE("", true);
  PRINTBLOCK("ERROR");
  // The prefix goes in front of each row that PRINTTEXT splits off, so a message of several lines
  // keeps its left edge throughout.
  PRINTTEXT(pErrorText, true, "| ");
  PRINTBLOCK("");
  PRINTLINE("", true);
}

// ---- drawing ------------------------------------------------------------------------------------

ctl_Console::Inner ctl_Console::inner() {
  Inner in;
  chromeStep([&] {
    // Relies on pixel scale mode. A bordered control of 200 by 100 pixels gives an area of 196 by
    // 96 starting at 2, 2; the lower bound of 0 covers controls smaller than the two borders
    // together.
    const double b = border_ ? kBorderPixels : 0;
    in.left = b;
    in.top = b;
    in.width = std::max(0.0, ScaleWidth() - 2 * b);
    in.height = std::max(0.0, ScaleHeight() - 2 * b);
  });
  return in;
}

void ctl_Console::applyFont() {
  Ref<draw::StdFont> f = font();
  // Only the face and the style come from the stored font; the size stays the console's own.
  forms::FontDesc d = Control::font();
  d.name = f->Name();
  d.size = kConsoleTextSize;
  d.weight = f->Bold() ? 700 : 400;
  d.italic = f->Italic();
  d.underline = f->Underline();
  d.strikethrough = f->Strikethrough();
  // Runs on each redraw, so the surface's font is set just when the description really differs.
  if (!(Control::font() == d)) setFont(d);
}

void ctl_Console::UPDATE() { redraw(); }

// The order matters: the font has to be applied before the row height is measured, and the border
// comes last so that it covers a top row that is cut off by the edge.
void ctl_Console::drawFace() {
  forms::DrawSurface& d = drawSurface();
  rowsDrawn_ = 0;
  chromeStep([&] { setScaleMode(3); });
  chromeStep([&] { clearForOwnPaint(backColor_); });
  chromeStep([&] { applyFont(); });
  chromeStep([&] { setForeColor(textColor_); });
  const Inner in = inner();
  chromeStep([&] {
    const double r = d.textHeight("!");
    // A row height of 0 would put the rows on top of each other. The return leaves just this step,
    // so the border is still drawn.
    if (r <= 0) return;
    d.setFontTransparent(true);
    const size_t last = lines_.size() - 1;
    // Rows wholly above the top edge would fall outside the picture: they are not printed.
    for (size_t k = 1; k <= last; ++k) {
      // Row k counts from the bottom, 1 being the last line. With top 2, height 96 and rows of 14,
      // row 1 starts at 84 and row 7 at 0, still partly visible; row 8 would end at 0, above the
      // top edge, and stops the loop.
      const double y = in.top + in.height - static_cast<double>(k) * r;
      if (y + r <= in.top) break;
      d.setCurrentX(in.left);
      d.setCurrentY(y);
      d.print(lines_[last - k + 1], forms::DrawSurface::PrintEnd::Stay);
      // The typed text and the cursor sign continue on the last row, directly behind the prompt,
      // and show just while a wait is running.
      if (k == 1 && waiting_) {
        d.print(input_, forms::DrawSurface::PrintEnd::Stay);
        d.print(cursor_, forms::DrawSurface::PrintEnd::Stay);
      }
      ++rowsDrawn_;
    }
  });
  if (border_) {
    chromeStep([&] {
      const double w = ScaleWidth() - 1, h = ScaleHeight() - 1;
      d.setFillStyle(1);
      d.line(0, 0, w, 0, 0x808080);
      d.line(0, 0, 0, h, 0x808080);
      d.line(0, h, w + 1, h, 0xFFFFFF);
      d.line(w, 0, w, h, 0xFFFFFF);
      d.line(1, 1, w - 1, 1, 0x404040);
      d.line(1, 1, 1, h - 1, 0x404040);
      d.line(1, h - 1, w, h - 1, 0xC0C0C0);
      d.line(w - 1, 1, w - 1, h - 1, 0xC0C0C0);
    });
  }
}

Variant ctl_Console::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                              const Variant& pData2, const ObjectRef& pDataObjet) {
  return ChromeControl::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
}

void ctl_Console::UserControl_Paint() { redraw(); }

void ctl_Console::UserControl_Resize() { redraw(); }

// ---- input --------------------------------------------------------------------------------------

void ctl_Console::UserControl_KeyPress(int16_t& KeyAscii) {
  switch (KeyAscii) {
    case 8:
      if (!input_.empty()) input_.pop_back();
      redraw();
      return;
    // Enter merely ends the wait. The text stays in input_, where INPUTTEXT picks it up once its
    // loop returns; Escape empties it first, so the same path yields an empty line.
    case 13:
      waiting_ = false;
      return;
    case 27:
      input_.clear();
      waiting_ = false;
      return;
    default:
      break;
  }
  if (KeyAscii <= 0 || KeyAscii > 255) return;
  input_.push_back(static_cast<char>(static_cast<unsigned char>(KeyAscii)));
  redraw();
  // The key is already in input_ and so becomes the first character of the new line. This call
  // returns after the whole line is finished; the keys in between arrive through the nested loop,
  // where waiting_ keeps them from starting a second one.
  if (!waiting_ && autoInput_) runAutoInput();
}

std::string ctl_Console::INPUTTEXT() {
  // The wait runs the thread's loop, where the form may unload this very control.
  ObjectRef keep = self();
  waiting_ = true;
  redraw();
  EventLoop::current().waitUntilTrue([&] { return !waiting_ || gone_; }, EventLoop::Clock::time_point::max());
  if (gone_) {
    waiting_ = false;
    input_.clear();
    return std::string();
  }
  std::string taken = std::move(input_);
  input_.clear();
  // Printed without a break, so the line lands behind the prompt: ">" and "run" become ">run". By
  // now waiting_ is false and input_ empty, so the text isn't drawn twice.
  PRINTTEXT(taken, false, "");
  redraw();
  return taken;
}

void ctl_Console::runAutoInput() {
  // INPUTTEXT gives up its own reference when it returns, but gone_ and the members behind it are
  // still read afterwards.
  ObjectRef keep = self();
  PRINTLINE(prompt_, true);
  const std::string line = INPUTTEXT();
  if (gone_) return;
  runScript(line);
  std::string raised = line;
  ConInput.raise(raised);
}

void ctl_Console::runScript(const std::string& line) {
  auto* s = dynamic_cast<stavik::cls_Script*>(script_.get());
  if (s == nullptr) return;
  // Holds the script for the whole run, even if the executed line leads to SCRIPT being set to
  // something else.
  Ref<stavik::cls_Script> script(script_, s);
  Ref<stavik::cls_ScriptControl> control;
  chromeStep([&] {
    control = script->CONTROL();
    control->ERRORCLEAR();
    control->QUIT = false;
    control->BREAKS = 0;
    control->JUMPTO.clear();
    control->RERUN = false;
  });
  chromeStep([&] { script->setCODE(make<stavik::cls_ScriptVarspace>()); });
  chromeStep([&] { script->PARSE(line); });
  chromeStep([&] {
    Variant result;
    script->EXECUTE(false, result);
  });
  // Still null when the first step did not get as far as fetching the control block; there is then
  // no error state to read.
  if (!control) return;
  if (!control->ERRORMESSAGE.empty())
    PRINTERROR(control->ERRORMESSAGE);
  else if (control->ERRORID != 0)
    PRINTERROR("Error " + std::to_string(control->ERRORID) + " (level " + std::to_string(control->ERRORLEVEL) + ")");
}

void ctl_Console::leavingForm() {
  // Set before the base class runs, so the condition of a pending INPUTTEXT already holds from
  // here on.
  gone_ = true;
  ChromeControl::leavingForm();
}

void ctl_Console::UserControl_Terminate() { gone_ = true; }

}  // namespace zrv::kavrin
