/*
 * Implements an editable rich-text box over a rich::Document held in doc_, with selection, undo,
 * word wrap, clipboard and painting. Typing, paste, SelText and SelRTF meet in replaceSelection,
 * which edits the document, moves the caret and raises the events, while a whole new text goes
 * through setDocument and clears the undo history. Edits only mark the lines stale; paint and
 * hitTest call layout with the text area's width, which rebuilds lines_ before positions are read
 * from it. The selection is a start and a length in document positions, and caretFirst_ tells
 * which of its ends carries the caret.
 */
#include "platform/forms/RichTextBox.h"

#include <algorithm>
#include <cmath>

#include "platform/HandleTable.h"
#include "platform/draw/FontGdi.h"
#include "platform/draw/PngWriter.h"
#include "platform/forms/ControlClasses.h"
#include "platform/forms/StylePainter.h"
#include "platform/window/Caret.h"
#include "platform/window/Clipboard.h"

namespace zrv::forms {

using namespace user;

ZRV_CLASS(RichTextBox, "RichTextLib", ClassKind::NotCreatable, "") {
  declareControlMembers(c);
  declareFocusMembers(c);
  declareFontMembers(c);
  declarePointerMembers(c);
  c.prop("Text", &RichTextBox::Text, &RichTextBox::setText);
  c.prop("TextRTF", &RichTextBox::TextRTF, &RichTextBox::setTextRTF);
  c.prop("SelStart", &RichTextBox::SelStart, &RichTextBox::setSelStart);
  c.prop("SelLength", &RichTextBox::SelLength, &RichTextBox::setSelLength);
  c.prop("SelText", &RichTextBox::SelText, &RichTextBox::setSelText);
  c.prop("SelRTF", &RichTextBox::SelRTF, &RichTextBox::setSelRTF);
  // The attribute properties from here to SelAlignment are Variants so that a selection with mixed
  // values can read as Null. Assigning Null raises InvalidNull.
  c.prop("SelBold", &RichTextBox::SelBold, &RichTextBox::setSelBold);
  c.prop("SelItalic", &RichTextBox::SelItalic, &RichTextBox::setSelItalic);
  c.prop("SelUnderline", &RichTextBox::SelUnderline, &RichTextBox::setSelUnderline);
  c.prop("SelBullet", &RichTextBox::SelBullet, &RichTextBox::setSelBullet);
  c.prop("SelFontName", &RichTextBox::SelFontName, &RichTextBox::setSelFontName);
  c.prop("SelFontSize", &RichTextBox::SelFontSize, &RichTextBox::setSelFontSize);
  c.prop("SelColor", &RichTextBox::SelColor, &RichTextBox::setSelColor);
  c.prop("SelIndent", &RichTextBox::SelIndent, &RichTextBox::setSelIndent);
  c.prop("SelAlignment", &RichTextBox::SelAlignment, &RichTextBox::setSelAlignment);
  c.prop("Locked", &RichTextBox::Locked, &RichTextBox::setLocked);
  c.prop("MultiLine", &RichTextBox::MultiLine, &RichTextBox::setMultiLine);
  c.prop("BorderStyle", &RichTextBox::BorderStyle, &RichTextBox::setBorderStyle);
  c.defaultMember("Text");
  declareInputEvents(c);
  c.event("Change", asEvent<RichTextBox>(&Control::Change));
  c.event("SelChange", &RichTextBox::SelChange);
}

namespace {
// The lambda runs during static initialisation for its side effect, and the flag exists just to
// make that happen. Both names, with and without the library prefix, lead to the same maker.
[[maybe_unused]] const bool kRichTextBoxRegistered = [] {
  auto maker = [] { return std::static_pointer_cast<Control>(make<RichTextBox>()); };
  registerControlClass("RichTextBox", maker);
  registerControlClass("RichTextLib.RichTextBox", maker);
  return true;
}();

// System colour references: the high bit is set and the low byte is a colour index. They must go
// through style::rgbOf before they are stored in a CharFormat or given to SetTextColor.
constexpr uint32_t kRichWindowColour = 0x80000005u;
constexpr uint32_t kRichWindowTextColour = 0x80000008u;
constexpr uint32_t kRichHighlight = 0x8000000Du;
constexpr uint32_t kRichHighlightText = 0x8000000Eu;
// The cost of a step is a copy of the whole document, so the history is bounded by count.
constexpr size_t kUndoDepth = 100;
constexpr int kBulletWidth = 16;  // pixels between a bullet and its paragraph's text
constexpr int32_t kMaxIndent = 31680;  // 22 inches

// An inch is 1440 twips and 96 pixels here, so a pixel is 15 twips: an indent of 720 becomes 48
// pixels. The result is rounded to the nearest pixel, so 7 twips or fewer give 0.
int twipsToPixels(int32_t twips) { return static_cast<int>(std::lround(twips / 15.0)); }

// GetKeyState reports a held key in its high bit; the low bit is the toggle state and is masked
// out.
bool keyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }
}  // namespace

// The colours come first because baseFormat reads ForeColor for the format the empty document is
// given.
RichTextBox::RichTextBox() {
  setBackColor(static_cast<int32_t>(kRichWindowColour));
  setForeColor(static_cast<int32_t>(kRichWindowTextColour));
  const rich::CharFormat f = baseFormat(doc_);
  doc_.replace(0, 0, std::string_view(), f);
}

// metrics_ owns the fonts it caches. metrics() selects the former font back after measuring, so
// none of them is still selected in measureDC_ when it is deleted.
RichTextBox::~RichTextBox() {
  for (auto& [key, m] : metrics_) gdi::DeleteObject(m.font);
  if (measureDC_ != 0) gdi::DeleteDC(measureDC_);
}

void RichTextBox::initProperties() { setText(Name()); }

// Turns the control's font and text colour into a character format. The font index is valid only
// in the document passed in, which gains the name if it is new, so the format must be applied to
// that same document. Sizes become twips, 20 to the point: 8.25 points give 165. A weight of 600
// or more counts as bold.
rich::CharFormat RichTextBox::baseFormat(rich::Document& in) {
  rich::CharFormat f;
  f.font = in.fontIndex(font().name.empty() ? std::string("MS Sans Serif") : font().name);
  f.sizeTwips = static_cast<int32_t>(std::lround(font().size * 20));
  f.bold = font().weight >= 600;
  f.italic = font().italic;
  f.underline = font().underline;
  f.colour = style::rgbOf(static_cast<uint32_t>(ForeColor())) & 0xFFFFFFu;
  return f;
}

// A format kept in typing_ wins, so an attribute set at a bare caret holds for the next character
// typed. Otherwise a caret at 5 takes the format of character 4, and a caret at 0 that of the
// first run.
rich::CharFormat RichTextBox::insertionFormat() const {
  if (typing_) return *typing_;
  // A replaced selection's first character, else the character before the caret.
  const size_t at = selLength_ != 0 ? selStart_ : selStart_ > 0 ? selStart_ - 1 : 0;
  return doc_.runs()[doc_.runAt(at)].format;
}

// ---- text and RTF -------------------------------------------------------------------------------

std::string RichTextBox::Text() const {
  touch();
  return doc_.text();
}

// The new text is built in a document of its own, with one format throughout, and then swapped in
// whole; setDocument compares it with the old one to decide on Change.
void RichTextBox::setText(const std::string& value) {
  touch();
  rich::Document d;
  const rich::CharFormat f = baseFormat(d);
  d.replace(0, 0, value, f);
  setDocument(std::move(d));
}

std::string RichTextBox::TextRTF() const {
  touch();
  return rich::writeRtf(doc_);
}

void RichTextBox::setTextRTF(const std::string& value) {
  touch();
  // Text that is not RTF (a value from a plain text box) is taken as it stands.
  if (!rich::isRtf(value)) {
    setText(value);
    return;
  }
  // The scratch document serves to resolve the control's font to a name. Only that name and the
  // colour go on to the reader, since an index into scratch would mean nothing in the document it
  // returns.
  rich::Document scratch;
  const rich::CharFormat f = baseFormat(scratch);
  rich::ReadDefaults defaults;
  defaults.fontName = scratch.fontName(f.font);
  defaults.colour = f.colour;
  setDocument(rich::readRtf(value, defaults));
}

void RichTextBox::setDocument(rich::Document doc) {
  // Compared before the move, because doc_ is overwritten on the next line and Change is raised
  // only for a real difference.
  const bool changed = !(doc == doc_);
  doc_ = std::move(doc);
  undo_.clear();
  typingRun_ = false;
  typing_.reset();
  // The decoded pictures are keyed by the address of their PictureData, and those addresses may
  // not outlive the old document.
  shown_.clear();
  layoutDirty_ = true;
  scrollY_ = 0;
  const bool moved = selStart_ != 0 || selLength_ != 0;
  selStart_ = selLength_ = 0;
  caretFirst_ = false;
  invalidate();
  // The events come last, so a handler that reads the box finds the new document with its
  // selection, scroll position and undo history already reset.
  if (changed) raiseChange();
  if (moved || changed) SelChange.raise();
}

// Must run before the edit, as it stores the state to go back to. At 100 entries the oldest is
// dropped to make room. A snapshot copies text, runs and paragraphs, but shares the picture data
// through its shared pointers.
void RichTextBox::remember() {
  if (undo_.size() >= kUndoDepth) undo_.erase(undo_.begin());
  undo_.push_back(Snapshot{doc_, selStart_, selLength_});
}

// To be called after a change to doc_: lines_ still describes the old text until the next paint or
// hit test lays it out again.
void RichTextBox::edited() {
  layoutDirty_ = true;
  invalidate();
}

// Restores the newest snapshot and discards the current state, so there is no redo. Change is
// raised only if the text differs: undoing a switch to bold brings back the runs and raises
// SelChange alone. Answers false when there is nothing to undo.
bool RichTextBox::undo() {
  typingRun_ = false;
  if (undo_.empty()) return false;
  Snapshot s = std::move(undo_.back());
  undo_.pop_back();
  const bool textChanged = s.doc.text() != doc_.text();
  doc_ = std::move(s.doc);
  typing_.reset();
  edited();
  selStart_ = std::min(s.selStart, doc_.size());
  selLength_ = std::min(s.selLength, doc_.size() - selStart_);
  caretFirst_ = false;
  if (textChanged) raiseChange();
  SelChange.raise();
  return true;
}

// ---- selection ----------------------------------------------------------------------------------

void RichTextBox::select(size_t start, size_t length, bool caretFirst) {
  // The start is clamped first and the length against what remains, which also avoids overflow in
  // start + length. In a text of 10 characters, start 8 and length 5 become 8 and 2.
  start = std::min(start, doc_.size());
  length = std::min(length, doc_.size() - start);
  // Moving the caret ends the run of typing, so the next character typed starts a new undo step.
  typingRun_ = false;
  // Selecting the same range again keeps the pending typing format and raises no event; only the
  // caret's side is taken over.
  if (start == selStart_ && length == selLength_) {
    caretFirst_ = caretFirst;
    return;
  }
  selStart_ = start;
  selLength_ = length;
  caretFirst_ = caretFirst;
  typing_.reset();
  invalidate();
  SelChange.raise();
}

int32_t RichTextBox::SelStart() const {
  touch();
  return static_cast<int32_t>(selStart_);
}

// Collapses the selection to a caret. A value past the end is not an error; select brings it back
// to the text's length.
void RichTextBox::setSelStart(int32_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  select(static_cast<size_t>(value), 0);
}

int32_t RichTextBox::SelLength() const {
  touch();
  return static_cast<int32_t>(selLength_);
}

void RichTextBox::setSelLength(int32_t value) {
  touch();
  if (value < 0) raise(err::InvalidPropertyValue);
  select(selStart_, static_cast<size_t>(value));
}

std::string RichTextBox::SelText() const {
  touch();
  return doc_.text().substr(selStart_, selLength_);
}

// Locked is not consulted here: it holds back the keyboard and the clipboard, while code can still
// change the text.
void RichTextBox::setSelText(const std::string& value) {
  touch();
  replaceSelection(nullptr, value, false);
}

std::string RichTextBox::SelRTF() const {
  touch();
  return rich::writeRtf(doc_.slice(selStart_, selStart_ + selLength_));
}

void RichTextBox::setSelRTF(const std::string& value) {
  touch();
  if (!rich::isRtf(value)) {
    replaceSelection(nullptr, value, false);
    return;
  }
  const rich::Document d = rich::readRtf(value);
  replaceSelection(&d, std::string_view(), false);
}

void RichTextBox::replaceSelection(const rich::Document* with, std::string_view text, bool typed) {
  // Consecutive typed characters share one snapshot: typing "abc" stores the state before "a", and
  // a single undo removes all three. Any untyped edit takes a snapshot of its own.
  if (!typed || !typingRun_) remember();
  const bool changes = selLength_ != 0 || !text.empty() || (with != nullptr && with->size() != 0);
  // Taken before the replace, since it reads the format of the selection's first character, which
  // the replace removes. It applies to plain text only; a document passed in with brings its own
  // formats.
  const rich::CharFormat f = insertionFormat();
  const size_t end = with != nullptr ? doc_.replace(selStart_, selLength_, *with)
                                     : doc_.replace(selStart_, selLength_, text, f);
  typingRun_ = typed;
  if (!typed) typing_.reset();
  // Worked out while selStart_ and selLength_ still hold the old selection, and used for the event
  // further down. Replacing two characters at 3 by one gives an end of 4.
  const bool moved = end != selStart_ || selLength_ != 0;
  selStart_ = end;
  selLength_ = 0;
  caretFirst_ = false;
  edited();
  if (changes) raiseChange();
  if (moved) SelChange.raise();
  // Typing keeps its format for the next character; an edit by code or paste does not.
  if (typed && !typing_) typing_ = f;
}

// The picture is stored as PNG and its shown size in twips, 15 to the pixel, so 100 pixels become
// 1500 and pictureSize turns them back into 100. Wrapping it in a one-character document lets it
// take the same path as pasted rich text, as one undo step.
void RichTextBox::insertPicture(const draw::Picture& picture) {
  if (picture.empty()) return;
  rich::PictureData data;
  data.kind = rich::PictureKind::Png;
  data.bytes = draw::encodePng(picture.image());
  data.pixelWidth = picture.pixelWidth();
  data.pixelHeight = picture.pixelHeight();
  data.goalWidth = picture.pixelWidth() * 15;
  data.goalHeight = picture.pixelHeight() * 15;
  rich::Document d;
  d.appendPicture(std::move(data), insertionFormat());
  replaceSelection(&d, std::string_view(), false);
}

// ---- attributes ---------------------------------------------------------------------------------

template <class G>
Variant RichTextBox::charAttribute(G get) const {
  // With no selection this answers for the character that would be typed next. Otherwise the value
  // of the first selected run is compared with each later run that starts before the selection's
  // end, and the first difference makes the answer Null.
  touch();
  if (selLength_ == 0) return Variant(get(insertionFormat()));
  const auto& runs = doc_.runs();
  const size_t end = selStart_ + selLength_;
  size_t i = doc_.runAt(selStart_);
  const auto first = get(runs[i].format);
  for (++i; i < runs.size() && runs[i].start < end; ++i)
    if (!(get(runs[i].format) == first)) return Variant::null();
  return Variant(first);
}

// The last paragraph is found from the last selected character, not the position after it. In
// "ab", CR LF, "cd" a selection of the first 4 characters ends on the LF, which belongs to the
// first paragraph, so the second one is left out.
template <class G>
Variant RichTextBox::paraAttribute(G get) const {
  touch();
  const size_t first = doc_.paragraphAt(selStart_);
  const size_t last = selLength_ == 0 ? first : doc_.paragraphAt(selStart_ + selLength_ - 1);
  const auto& paras = doc_.paragraphs();
  const auto v = get(paras[first]);
  for (size_t p = first + 1; p <= last && p < paras.size(); ++p)
    if (!(get(paras[p]) == v)) return Variant::null();
  return Variant(v);
}

// At a bare caret the change goes into typing_ alone: the document, the undo history and the
// display stay as they are. With a selection it is one undo step, and no Change is raised because
// the text is the same.
template <class F>
void RichTextBox::changeCharacters(const Variant& value, F change) {
  touch();
  if (value.isNull()) raise(err::InvalidNull);
  if (selLength_ == 0) {
    rich::CharFormat f = insertionFormat();
    change(f);
    typing_ = f;
    return;
  }
  remember();
  typingRun_ = false;
  doc_.formatCharacters(selStart_, selStart_ + selLength_, change);
  edited();
}

// Paragraph attributes apply to whole paragraphs, so a bare caret is enough to change the one it
// stands in. Setters check their value before calling this, so a refused value leaves no undo step
// behind. The range is found as in paraAttribute.
template <class F>
void RichTextBox::changeParagraphs(F change) {
  remember();
  typingRun_ = false;
  const size_t first = doc_.paragraphAt(selStart_);
  const size_t last = selLength_ == 0 ? first : doc_.paragraphAt(selStart_ + selLength_ - 1);
  doc_.formatParagraphs(first, last, change);
  edited();
}

namespace {
// Called ahead of the conversions, so that Null is reported as InvalidNull before any other error
// or change can occur.
void refuseNull(const Variant& v) {
  if (v.isNull()) raise(err::InvalidNull);
}
}  // namespace

Variant RichTextBox::SelBold() const {
  return charAttribute([](const rich::CharFormat& f) { return f.bold; });
}
void RichTextBox::setSelBold(const Variant& value) {
  refuseNull(value);
  const bool on = value.toBool();
  changeCharacters(value, [on](rich::CharFormat& f) { f.bold = on; });
}
Variant RichTextBox::SelItalic() const {
  return charAttribute([](const rich::CharFormat& f) { return f.italic; });
}
void RichTextBox::setSelItalic(const Variant& value) {
  refuseNull(value);
  const bool on = value.toBool();
  changeCharacters(value, [on](rich::CharFormat& f) { f.italic = on; });
}
Variant RichTextBox::SelUnderline() const {
  return charAttribute([](const rich::CharFormat& f) { return f.underline; });
}
void RichTextBox::setSelUnderline(const Variant& value) {
  refuseNull(value);
  const bool on = value.toBool();
  changeCharacters(value, [on](rich::CharFormat& f) { f.underline = on; });
}
Variant RichTextBox::SelFontName() const {
  return charAttribute([this](const rich::CharFormat& f) { return doc_.fontName(f.font); });
}
void RichTextBox::setSelFontName(const Variant& value) {
  refuseNull(value);
  const std::string name = value.toString();
  if (name.empty()) raise(err::InvalidPropertyValue);
  // The lambda stores an index, so the name has to be in doc_'s font table first. This also
  // precedes the snapshot taken in changeCharacters, which therefore knows the font too.
  const uint16_t index = doc_.fontIndex(name);
  changeCharacters(value, [index](rich::CharFormat& f) { f.font = index; });
}
Variant RichTextBox::SelFontSize() const {
  return charAttribute([](const rich::CharFormat& f) { return static_cast<float>(f.sizeTwips / 20.0); });
}
void RichTextBox::setSelFontSize(const Variant& value) {
  refuseNull(value);
  const double points = value.toDouble();
  // Written as a negated comparison so that NaN is refused as well.
  if (!(points > 0) || points > 1638) raise(err::InvalidPropertyValue);
  const auto twips = static_cast<int32_t>(std::lround(points * 20));
  // A tiny size would round to nothing: 0.01 points is 0.2 twips and becomes 0, which is raised to
  // 1.
  changeCharacters(value, [twips](rich::CharFormat& f) { f.sizeTwips = std::max(1, twips); });
}
Variant RichTextBox::SelColor() const {
  return charAttribute([](const rich::CharFormat& f) { return static_cast<int32_t>(f.colour); });
}
void RichTextBox::setSelColor(const Variant& value) {
  refuseNull(value);
  // A system colour is resolved at this moment, so the run keeps a fixed RGB value even if the
  // system colours change later.
  const uint32_t colour = style::rgbOf(static_cast<uint32_t>(value.toLong())) & 0xFFFFFFu;
  changeCharacters(value, [colour](rich::CharFormat& f) { f.colour = colour; });
}
Variant RichTextBox::SelBullet() const {
  return paraAttribute([](const rich::ParaFormat& p) { return p.bullet; });
}
void RichTextBox::setSelBullet(const Variant& value) {
  touch();
  refuseNull(value);
  const bool on = value.toBool();
  changeParagraphs([on](rich::ParaFormat& p) { p.bullet = on; });
}
Variant RichTextBox::SelIndent() const {
  return paraAttribute([](const rich::ParaFormat& p) { return p.indent; });
}
void RichTextBox::setSelIndent(const Variant& value) {
  touch();
  refuseNull(value);
  const int32_t twips = value.toLong();
  if (twips < 0 || twips > kMaxIndent) raise(err::InvalidPropertyValue);
  changeParagraphs([twips](rich::ParaFormat& p) { p.indent = twips; });
}
Variant RichTextBox::SelAlignment() const {
  return paraAttribute([](const rich::ParaFormat& p) { return p.alignment; });
}
void RichTextBox::setSelAlignment(const Variant& value) {
  touch();
  refuseNull(value);
  const int32_t a = value.toLong();
  // Checked at full width before the cast to 16 bits; 65536 would otherwise wrap to 0 and pass as
  // left alignment.
  if (a < 0 || a > 2) raise(err::InvalidPropertyValue);
  changeParagraphs([a](rich::ParaFormat& p) { p.alignment = static_cast<int16_t>(a); });
}

// True is the one value accepted, as the layout breaks text into lines in any case.
void RichTextBox::setMultiLine(bool value) {
  designOnly();
  if (!value) raise(err::InvalidPropertyValue);
}

void RichTextBox::setBorderStyle(int16_t value) {
  designOnly();
  if (value < 0 || value > 1) raise(err::InvalidPropertyValue);
  borderStyle_ = value;
}

// ---- keyboard and mouse -------------------------------------------------------------------------

LRESULT RichTextBox::classMessage(UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_GETDLGCODE:
      return 0;
    case WM_GETTEXTLENGTH:
      // Counted in bytes of framework text, so a paragraph end adds two.
      return static_cast<LRESULT>(doc_.size());
    case WM_SETTEXT:
      setText(HandleTable::instance().readNarrow(l));
      return 1;
    case WM_GETTEXT: {
      // The buffer size in w includes the terminating zero, so w of 5 copies four characters and
      // answers 4. Zero is handled first, because w - 1 would wrap to a huge count.
      if (w == 0) return 0;
      const size_t n = std::min(doc_.size(), static_cast<size_t>(w - 1));
      std::string out = doc_.text().substr(0, n);
      out.push_back('\0');
      if (!HandleTable::instance().write(l, out.data(), out.size())) return 0;
      return static_cast<LRESULT>(n);
    }
    case WM_LBUTTONDOWN: {
      if (GetFocus() != window()) user::SetFocus(window());
      const size_t at = hitTest(GET_X_LPARAM(l), GET_Y_LPARAM(l));
      // Shift keeps the end opposite the caret in place: if the caret is at the selection's front,
      // the anchor is its end. Without Shift the click itself becomes the anchor for the drag.
      if (keyHeld(VK_SHIFT)) {
        const size_t a = caretFirst_ ? selStart_ + selLength_ : selStart_;
        anchor_ = a;
      } else {
        anchor_ = at;
      }
      select(std::min(anchor_, at), std::max(anchor_, at) - std::min(anchor_, at), at < anchor_);
      tracking_ = true;
      // With the mouse captured, a drag that leaves the window still delivers its moves and the
      // button release that ends it.
      SetCapture(window());
      return 0;
    }
    case WM_MOUSEMOVE:
      if (tracking_) {
        const size_t at = hitTest(GET_X_LPARAM(l), GET_Y_LPARAM(l));
        select(std::min(anchor_, at), std::max(anchor_, at) - std::min(anchor_, at), at < anchor_);
      }
      break;
    case WM_LBUTTONUP:
      if (tracking_) {
        tracking_ = false;
        ReleaseCapture();
      }
      break;
    case WM_CHAR: {
      const auto ch = static_cast<unsigned char>(w & 0xFF);
      if (locked_) return 0;
      if (ch == 8) {
        // Backspace widens an empty selection over the character before the caret and then deletes
        // the selection. A CR LF goes as a pair, since half of one would not be a paragraph end.
        // The fields are set directly, not through select, so no SelChange is raised for the
        // intermediate state, and undo brings the character back selected.
        if (selLength_ == 0 && selStart_ > 0) {
          const size_t n = selStart_ >= 2 && doc_.text().compare(selStart_ - 2, 2, "\r\n") == 0 ? 2 : 1;
          selStart_ -= n;
          selLength_ = n;
        }
        typingRun_ = false;
        replaceSelection(nullptr, "", false);
      } else if (ch == 13) {
        // Typed like any other character, so a paragraph end joins the undo step of the text
        // around it.
        replaceSelection(nullptr, "\r\n", true);
      } else if (ch >= 32 || ch == 9) {
        replaceSelection(nullptr, std::string(1, static_cast<char>(ch)), true);
      }
      return 0;
    }
    case WM_KEYDOWN:
      switch (w) {
        case VK_DELETE:
          if (locked_) return 0;
          if (selLength_ == 0 && selStart_ < doc_.size())
            selLength_ = doc_.text().compare(selStart_, 2, "\r\n") == 0 ? 2 : 1;
          typingRun_ = false;
          replaceSelection(nullptr, "", false);
          return 0;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_UP:
        case VK_DOWN:
          moveCaret(static_cast<UINT>(w), keyHeld(VK_SHIFT), keyHeld(VK_CONTROL));
          return 0;
        case 'A':
        case 'C':
        case 'V':
        case 'X':
        case 'Z':
          // Alt must be up, because AltGr is reported as Ctrl with Alt and has to remain free for
          // typing characters.
          if (!keyHeld(VK_CONTROL) || keyHeld(VK_MENU)) break;
          clipboardKey(static_cast<char>(w));
          return 0;
        default:
          break;
      }
      break;
    case WM_KILLFOCUS:
      // Another window may have made its own caret by now, so only a caret this window owns is
      // destroyed. The fall-through then repaints, because the selection is highlighted only while
      // the box has the focus.
      if (caret::owner() == window()) DestroyCaret();
      [[fallthrough]];
    case WM_SETFOCUS:
    case WM_SIZE:
      layoutDirty_ = true;
      invalidate();
      break;
    default:
      break;
  }
  return Control::classMessage(msg, w, l);
}

// A line here is a whole paragraph, not a wrapped line. The search starts at at - 2, the last
// place a CR LF ending exactly at the position can begin: in "ab", CR LF, "cd" position 4 finds
// the pair at 2 and answers 4. Below 2 no pair fits in front.
size_t RichTextBox::lineStart(size_t at) const {
  if (at < 2) return 0;
  const size_t br = doc_.text().rfind("\r\n", at - 2);
  return br == std::string::npos ? 0 : br + 2;
}

// Answers the position of the CR, or the text's length in the last paragraph. layout uses it too,
// to find where a paragraph stops.
size_t RichTextBox::lineEnd(size_t at) const {
  const size_t br = doc_.text().find("\r\n", at);
  return br == std::string::npos ? doc_.size() : br;
}

void RichTextBox::moveCaret(UINT key, bool extend, bool ctrl) {
  const std::string& text = doc_.text();
  const size_t end = selStart_ + selLength_;
  const size_t caret = caretFirst_ ? selStart_ : end;
  size_t to = caret;
  switch (key) {
    case VK_HOME:
      to = ctrl ? 0 : lineStart(caret);
      break;
    case VK_END:
      to = ctrl ? text.size() : lineEnd(caret);
      break;
    case VK_LEFT:
      // Without Shift, Left and Right on a selection only collapse it to its start or end; they do
      // not step further.
      if (!extend && selLength_ != 0) {
        to = selStart_;
      } else if (caret > 0) {
        to = caret - (caret >= 2 && text.compare(caret - 2, 2, "\r\n") == 0 ? 2 : 1);
      }
      break;
    case VK_RIGHT:
      if (!extend && selLength_ != 0) {
        to = end;
      } else if (caret < text.size()) {
        to = caret + (text.compare(caret, 2, "\r\n") == 0 ? 2 : 1);
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      // Up and Down move between paragraphs and keep the character column, not the pixel position.
      // From column 7 to a paragraph of 3 characters the caret lands at that paragraph's end. In
      // the first or last paragraph the key does nothing.
      const size_t start = lineStart(caret);
      const size_t column = caret - start;
      if (key == VK_UP) {
        if (start == 0) return;
        // start - 2 is the CR that ends the paragraph above, so lineStart answers where that
        // paragraph begins.
        const size_t above = lineStart(start - 2);
        to = std::min(above + column, lineEnd(above));
      } else {
        const size_t stop = lineEnd(caret);
        if (stop == text.size()) return;
        const size_t below = stop + 2;
        to = std::min(below + column, lineEnd(below));
      }
      break;
    }
    default:
      return;
  }
  // When extending, the end opposite the caret stays fixed. Otherwise the anchor equals the target
  // and the selection is empty.
  const size_t anchor = extend ? (caretFirst_ ? end : selStart_) : to;
  select(std::min(anchor, to), std::max(anchor, to) - std::min(anchor, to), to < anchor);
}

void RichTextBox::clipboardKey(char key) {
  switch (key) {
    case 'A':
      select(0, doc_.size());
      return;
    case 'C':
    case 'X':
      if (selLength_ == 0) return;
      if (key == 'X' && locked_) return;
      // Emptied once, before the two formats are set, so that plain and rich text stand side by
      // side and nothing older remains among them.
      clipboard::clear();
      clipboard::setText(SelText());
      clipboard::setText(SelRTF(), clipboard::kRichText);
      if (key == 'X') replaceSelection(nullptr, "", false);
      return;
    case 'V': {
      if (locked_) return;
      // Rich text first, then a picture, then plain text.
      if (auto rtf = clipboard::text(clipboard::kRichText); rtf && rich::isRtf(*rtf)) {
        const rich::Document d = rich::readRtf(*rtf);
        replaceSelection(&d, std::string_view(), false);
      } else if (auto picture = clipboard::picture(); picture && !picture->empty()) {
        insertPicture(*picture);
      } else if (auto text = clipboard::text(); text && !text->empty()) {
        replaceSelection(nullptr, *text, false);
      }
      return;
    }
    case 'Z':
      if (!locked_) undo();
      return;
    default:
      return;
  }
}

// ---- layout and painting ------------------------------------------------------------------------

const RichTextBox::Metrics& RichTextBox::metrics(const rich::CharFormat& f) {
  // The key uses the font's name, not its index, because the cache outlives documents and an index
  // belongs to one of them. Colour is left out since it does not affect size.
  auto key = std::make_tuple(doc_.fontName(f.font), f.sizeTwips, f.bold, f.italic, f.underline);
  auto it = metrics_.find(key);
  if (it != metrics_.end()) return it->second;
  if (measureDC_ == 0) measureDC_ = gdi::CreateCompatibleDC(0);
  FontDesc d;
  d.name = doc_.fontName(f.font);
  d.size = f.sizeTwips / 20.0;
  d.weight = f.bold ? 700 : 400;
  d.italic = f.italic;
  d.underline = f.underline;
  Metrics m;
  m.font = style::createFont(d);
  gdi::HGDIOBJ old = gdi::SelectObject(measureDC_, m.font);
  gdi::TEXTMETRICA tm{};
  gdi::GetTextMetricsA(measureDC_, &tm);
  m.height = std::max(1, static_cast<int>(tm.tmHeight));
  m.ascent = static_cast<int>(tm.tmAscent);
  // One width for each of the 256 byte values, so charWidth is a table lookup and layout makes no
  // GDI call per character.
  gdi::GetCharWidth32A(measureDC_, 0, 255, m.widths);
  gdi::SelectObject(measureDC_, old);
  return metrics_.emplace(std::move(key), m).first->second;
}

// Decodes a picture once and caches the result. A failed decode is cached as an empty picture, so
// it is not tried again at each paint. A packed bitmap first needs its file header from dibAsFile.
const draw::Picture& RichTextBox::pictureOf(int32_t index) {
  const rich::PictureData* p = doc_.pictures()[static_cast<size_t>(index)].get();
  auto it = shown_.find(p);
  if (it != shown_.end()) return it->second;
  draw::DecodeResult r;
  switch (p->kind) {
    case rich::PictureKind::Png:
      r = draw::decodePng(p->bytes);
      break;
    case rich::PictureKind::Jpeg:
      r = draw::decodeJpeg(p->bytes);
      break;
    case rich::PictureKind::Dib:
      r = draw::decodeBmp(rich::dibAsFile(p->bytes));
      break;
  }
  draw::Picture pic = r.ok() ? draw::Picture::fromDecoded(std::move(r)) : draw::Picture();
  return shown_.emplace(p, std::move(pic)).first->second;
}

// The stored goal size is preferred, then the stored pixel size; the picture is decoded only if
// these leave a side without a size, and 32 by 32 stands for one that cannot be decoded. The clamp
// bounds sizes that come from RTF and keeps a picture at least one pixel wide and high.
void RichTextBox::pictureSize(int32_t index, int& w, int& h) {
  const rich::PictureData& p = *doc_.pictures()[static_cast<size_t>(index)];
  w = p.goalWidth > 0 ? twipsToPixels(p.goalWidth) : p.pixelWidth;
  h = p.goalHeight > 0 ? twipsToPixels(p.goalHeight) : p.pixelHeight;
  if (w <= 0 || h <= 0) {
    const draw::Picture& pic = pictureOf(index);
    w = pic.empty() ? 32 : pic.pixelWidth();
    h = pic.empty() ? 32 : pic.pixelHeight();
  }
  w = std::clamp(w, 1, 4096);
  h = std::clamp(h, 1, 4096);
}

// The run must be the one holding pos. Layout, hit testing and painting all measure through this
// method, which keeps their positions in agreement.
int RichTextBox::charWidth(size_t pos, const rich::Run& run) {
  if (run.picture >= 0) {
    int w = 0;
    int h = 0;
    pictureSize(run.picture, w, h);
    return w;
  }
  return metrics(run.format).widths[static_cast<unsigned char>(doc_.text()[pos])];
}

// Shared by paint and hitTest so that both lay out to the same width. With a border, a client of
// 100 by 50 leaves an area of 92 by 44.
RECT RichTextBox::textArea(const RECT& client) const {
  RECT r = client;
  if (borderStyle_ != 0) gdi::InflateRect(&r, -2, -2);
  gdi::InflateRect(&r, -2, -1);
  return r;
}

// Breaks the text into LineBoxes, paragraph by paragraph, filling each line as far as it goes. It
// does nothing while the text and the width are unchanged. The y values start at 0 for the top of
// the text and do not include scrolling.
void RichTextBox::layout(int width) {
  if (!layoutDirty_ && width == layoutWidth_) return;
  layoutDirty_ = false;
  layoutWidth_ = width;
  lines_.clear();
  const std::string& text = doc_.text();
  const auto& runs = doc_.runs();
  int y = 0;
  size_t paraIndex = 0;
  size_t p = 0;
  while (true) {
    const size_t pe = lineEnd(p);
    const rich::ParaFormat& pf = doc_.paragraphs()[std::min(paraIndex, doc_.paragraphs().size() - 1)];
    const int bullet = pf.bullet ? kBulletWidth : 0;
    size_t at = p;
    bool first = true;
    // The body runs at least once, so an empty paragraph still gets a line for the caret to stand
    // on.
    do {
      LineBox line;
      line.start = at;
      line.para = paraIndex;
      line.firstOfPara = first;
      // The hanging amount is added on later lines: an indent of 720 and a hanging of 360 start
      // the first line at 48 pixels and the others at 72. A bullet moves them all right by its
      // width.
      line.x = twipsToPixels(first ? pf.indent : pf.indent + pf.hanging) + bullet;
      const int avail = std::max(8, width - line.x);
      int x = 0;
      size_t lastBreak = std::string::npos;
      size_t i = at;
      size_t run = doc_.runAt(at);
      int height = 0;
      int ascent = 0;
      int breakHeight = 0;
      int breakAscent = 0;
      for (; i < pe; ++i) {
        while (run + 1 < runs.size() && runs[run + 1].start <= i) ++run;
        const int w = charWidth(i, runs[run]);
        // The test i > at lets the first character stand however wide it is. Without it a
        // character wider than the line would never be placed and the loop would not advance.
        if (x + w > avail && i > at) {
          // The line goes back to just after its last space or tab, and its height and ascent go
          // back with it, as the tall part may have moved on. With room for four characters, "aa
          // bb" breaks at 3 and "bb" starts the next line. If the character that does not fit is a
          // space, the word before it is complete and stays.
          if (lastBreak != std::string::npos && text[i] != ' ') {
            i = lastBreak;
            height = breakHeight;
            ascent = breakAscent;
          }
          break;
        }
        x += w;
        int h = 0;
        int a = 0;
        if (runs[run].picture >= 0) {
          int pw = 0;
          pictureSize(runs[run].picture, pw, h);
          a = h;
        } else {
          const Metrics& m = metrics(runs[run].format);
          h = m.height;
          a = m.ascent;
        }
        ascent = std::max(ascent, a);
        height = std::max(height, h);
        if (text[i] == ' ' || text[i] == '\t') {
          lastBreak = i + 1;
          breakHeight = height;
          breakAscent = ascent;
        }
      }
      // No character was placed, so the height comes from the format of the character before,
      // usually the preceding paragraph's end.
      if (height == 0) {
        const Metrics& m = metrics(runs[doc_.runAt(i > 0 ? i - 1 : 0)].format);
        height = m.height;
        ascent = m.ascent;
      }
      // Descent room below the tallest ascent.
      line.end = i;
      line.ascent = ascent;
      // A picture's ascent is its whole height, so a line holding only a 40-pixel picture becomes
      // 42 high.
      line.height = std::max(height, ascent + 2);
      line.y = y;
      y += line.height;
      // The line's width for alignment.
      int used = 0;
      // Measured afresh, because x may still include a word that went back to the next line.
      size_t r = doc_.runAt(line.start);
      for (size_t k = line.start; k < line.end; ++k) {
        while (r + 1 < runs.size() && runs[r + 1].start <= k) ++r;
        used += charWidth(k, runs[r]);
      }
      if (pf.alignment == 1) line.x = std::max(line.x, width - used);
      // With 200 pixels available, 80 used and a start of 16, the line begins at 76. The maximum
      // keeps a line that is too wide from moving left of its indent.
      if (pf.alignment == 2) line.x = std::max(line.x, line.x + (avail - used) / 2);
      lines_.push_back(line);
      at = i;
      first = false;
    } while (at < pe);
    // A text that ends in CR LF does not stop here: its last paragraph end lies before the end of
    // the text, so one more pass adds the empty line after it.
    if (pe >= text.size()) break;
    p = pe + 2;
    ++paraIndex;
  }
}

int RichTextBox::lineX(const LineBox& line, size_t pos) {
  const auto& runs = doc_.runs();
  int x = line.x;
  size_t r = doc_.runAt(line.start);
  for (size_t k = line.start; k < pos && k < line.end; ++k) {
    while (r + 1 < runs.size() && runs[r + 1].start <= k) ++r;
    x += charWidth(k, runs[r]);
  }
  return x;
}

// Brings the layout up to date first, since a click can come between an edit and the next paint.
// Points above or below the text fall to the first or last line.
size_t RichTextBox::hitTest(int x, int y) {
  if (window() == 0) return 0;
  RECT client{};
  GetClientRect(window(), &client);
  const RECT area = textArea(client);
  layout(area.right - area.left);
  if (lines_.empty()) return 0;
  const int ty = y - area.top + scrollY_;
  size_t li = 0;
  while (li + 1 < lines_.size() && ty >= lines_[li].y + lines_[li].height) ++li;
  const LineBox& line = lines_[li];
  const auto& runs = doc_.runs();
  int cx = area.left + line.x;
  size_t r = doc_.runAt(line.start);
  for (size_t k = line.start; k < line.end; ++k) {
    while (r + 1 < runs.size() && runs[r + 1].start <= k) ++r;
    const int w = charWidth(k, runs[r]);
    // The middle of a character divides before from after: for one 10 pixels wide at 20, x of 24
    // answers its own position and 25 moves on.
    if (x < cx + w / 2) return k;
    cx += w;
  }
  return line.end;
}

// Needs a current layout, and answers coordinates within the text area before scrolling. The end
// of a wrapped line is also the start of the next one and is shown there; the end of a paragraph's
// last line stays on that line. A position between CR and LF is on no line and answers false.
bool RichTextBox::caretPoint(size_t pos, int& x, int& y, int& h) {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const LineBox& line = lines_[i];
    const bool last = i + 1 == lines_.size() || lines_[i + 1].start != line.end || lines_[i + 1].para != line.para;
    if (pos >= line.start && (pos < line.end || (pos == line.end && last))) {
      x = lineX(line, pos);
      y = line.y;
      h = line.height;
      return true;
    }
  }
  return false;
}

// Lays out, scrolls to the caret, draws the visible lines piece by piece, and places the caret
// last. Scrolling happens here, so code that moves the caret has only to invalidate the box.
void RichTextBox::paint(HDC dc, const RECT& client) {
  style::fill(dc, client, static_cast<uint32_t>(BackColor()));
  if (borderStyle_ != 0) style::sunkenFrame(dc, client);
  const RECT area = textArea(client);
  const int width = area.right - area.left;
  layout(width);
  const bool focused = window() != 0 && GetFocus() == window();
  // Keep the caret in view.
  int cx = 0;
  int cy = 0;
  int ch = 0;
  const size_t caret = caretFirst_ ? selStart_ : selStart_ + selLength_;
  const bool hasCaret = caretPoint(caret, cx, cy, ch);
  const int viewHeight = area.bottom - area.top;
  if (hasCaret) {
    // A caret line at 300, 16 high, in a view of 200 scrolls the text to 116, just enough to show
    // the line.
    if (cy < scrollY_) scrollY_ = cy;
    if (cy + ch > scrollY_ + viewHeight) scrollY_ = cy + ch - viewHeight;
  }
  const int saved = gdi::SaveDC(dc);
  gdi::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  const std::string& text = doc_.text();
  const auto& runs = doc_.runs();
  const size_t selEnd = selStart_ + selLength_;
  for (const LineBox& line : lines_) {
    const int top = area.top + line.y - scrollY_;
    // Lines are stored from top to bottom, so those above the view are skipped and the first one
    // below it ends the loop.
    if (top + line.height < area.top) continue;
    if (top > area.bottom) break;
    // Pieces of different sizes share this baseline: each is drawn from its own ascent above it,
    // and pictures stand on it.
    const int base = top + line.ascent;
    const rich::ParaFormat& pf = doc_.paragraphs()[std::min(line.para, doc_.paragraphs().size() - 1)];
    size_t r = doc_.runAt(line.start);
    if (pf.bullet && line.firstOfPara) {
      // The bullet takes the format of the line's first character and is drawn left of line.x, so
      // it follows a centred or right-aligned line. Code 0x95 is the bullet in 1252.
      const rich::CharFormat& f = runs[r].format;
      const Metrics& m = metrics(f);
      gdi::HGDIOBJ old = gdi::SelectObject(dc, m.font);
      gdi::SetTextColor(dc, f.colour);
      gdi::TextOutA(dc, area.left + line.x - kBulletWidth, base - m.ascent, "\x95", 1);
      gdi::SelectObject(dc, old);
    }
    int x = area.left + line.x;
    size_t k = line.start;
    while (k < line.end) {
      while (r + 1 < runs.size() && runs[r + 1].start <= k) ++r;
      const rich::Run& run = runs[r];
      const bool selected = focused && k >= selStart_ && k < selEnd;
      // A piece: same run, same selection state, up to the line's end.
      size_t stop = std::min(doc_.runEnd(r), line.end);
      // Cuts a run at the selection's edges so that a piece has one colour: a run from 0 to 10
      // with 3 to 6 selected is drawn as 0 to 3, 3 to 6 and 6 to 10.
      if (focused && selLength_ != 0) {
        if (k < selStart_) stop = std::min(stop, selStart_);
        else if (k < selEnd) stop = std::min(stop, selEnd);
      }
      if (run.picture >= 0) stop = k + 1;
      int w = 0;
      for (size_t j = k; j < stop; ++j) w += charWidth(j, run);
      if (selected) {
        RECT hl{x, top, x + w, top + line.height};
        style::fill(dc, hl, kRichHighlight);
      }
      if (run.picture >= 0) {
        int pw = 0;
        int ph = 0;
        pictureSize(run.picture, pw, ph);
        const draw::Picture& pic = pictureOf(run.picture);
        // A picture that could not be decoded still takes its place, as a grey box of the size
        // layout allowed for.
        if (pic.empty()) {
          RECT box{x, base - ph, x + pw, base};
          style::fill(dc, box, 0x808080u);
        } else {
          pic.render(dc, x, base - ph, pw, ph, 0, 0, pic.pixelWidth(), pic.pixelHeight());
        }
      } else {
        const Metrics& m = metrics(run.format);
        gdi::HGDIOBJ old = gdi::SelectObject(dc, m.font);
        gdi::SetTextColor(dc, selected ? style::rgbOf(kRichHighlightText) : run.format.colour);
        std::string piece = text.substr(k, stop - k);
        std::replace(piece.begin(), piece.end(), '\t', ' ');
        gdi::TextOutA(dc, x, base - m.ascent, piece.c_str(), static_cast<int>(piece.size()));
        gdi::SelectObject(dc, old);
      }
      x += w;
      k = stop;
    }
  }
  gdi::RestoreDC(dc, saved);
  // The window layer's caret, as tall as the caret's line; off the view when scrolled away.
  if (focused) {
    const int height = hasCaret ? std::max(1, ch) : caretHeight_;
    // The caret is created again only when another window owns it or its height changes, not at
    // each paint. A new caret starts hidden, hence ShowCaret.
    if (caret::owner() != window() || height != caretHeight_) {
      caretHeight_ = height;
      CreateCaret(window(), 0, 1, height);
      ShowCaret(window());
    }
    const int y = area.top + cy - scrollY_;
    if (hasCaret && y + ch > area.top && y < area.bottom)
      SetCaretPos(area.left + cx, y);
    else
      SetCaretPos(-100, -100);
  }
}

}  // namespace zrv::forms
