/*
 * A single-line text field that draws its own text, selection and caret and does its own editing.
 * Key and mouse handlers change the shared state of text_, caret_, selection_ and scroll_ through
 * the h methods, and hDrawAll then asks for a new picture, which drawFace paints after scrolling
 * the caret into view. The selection is a signed distance from the caret to its other end, so
 * caret_ + selection_ is the fixed end while the caret moves. Focus starts a shared timer whose
 * "BLINK" callback inverts the caret, and losing it stops the timer.
 */
#include "controls/text/ctl_Input.h"

#include <algorithm>
#include <cmath>

#include "classlib/system/cls_SharedEvents.h"
#include "controls/Library.h"
#include "controls/foundation/FaceSurface.h"
#include "controls/foundation/mdl_GlobalExtern.h"
#include "platform/draw/Gdi.h"
#include "platform/forms/Form.h"

namespace zrv::kavrin {

namespace {

constexpr int32_t kInputWhite = 0xFFFFFF;
constexpr int32_t kInputFrame = 0x808080;
constexpr int32_t kInputBlack = 0;
// Bits of the Shift argument of the key and mouse events; other code here passes them to
// hMoveCaret to imitate a held key.
constexpr int16_t kShiftBit = 1;
constexpr int16_t kCtrlBit = 2;
constexpr double kBlinkSeconds = 0.5;

}  // namespace

ZRV_CLASS(ctl_Input, kLibrary, ClassKind::Creatable, "") {
  forms::declareUserControlMembers(c);
  c.method("hDrawAll", &ctl_Input::hDrawAll);
  c.method("hBlinkCursor", &ctl_Input::hBlinkCursor);
}

ctl_Input::ctl_Input() : ChromeControl("ctl_Input") {}

void ctl_Input::UserControl_Initialize() {
  // A persistent image is needed because hBlinkCursor inverts pixels already drawn instead of
  // painting the field again.
  chromeStep([&] { letAutoRedraw(true); });
}

Variant ctl_Input::CALLBACK(const ObjectRef& pCaller, const std::string& pTopic, const Variant& pData1,
                            const Variant& pData2, const ObjectRef& pDataObjet) {
  if (pTopic == "BLINK") {
    hBlinkCursor();
    return Variant();
  }
  return ChromeControl::CALLBACK(pCaller, pTopic, pData1, pData2, pDataObjet);
}

void ctl_Input::hDrawAll() {
  // Without a form there is nothing to draw on; the changed state stays and appears with the next
  // drawing, at the latest from UserControl_Show.
  if (form() == nullptr) return;
  redraw();
}

// Measures the whole prefix, not single characters. A count of 0 or below gives 0, and one beyond
// the end measures the full text, since substr cuts it off.
double ctl_Input::widthOf(int32_t characters) {
  if (characters <= 0) return 0;
  return drawSurface().textWidth(std::string_view(text_).substr(0, static_cast<size_t>(characters)));
}

void ctl_Input::drawFace() {
  forms::DrawSurface& d = drawSurface();
  // A move that scrolls draws again at most twice: once to scroll, once to draw.
  for (int pass = 0; pass < 3; ++pass) {
    double w = 0, h = 0, th = 0;
    chromeStep([&] { setScaleMode(3); });
    chromeStep([&] {
      w = ScaleWidth();
      h = ScaleHeight();
      th = d.textHeight("A");
    });
    // Text and caret can be out of step here, and widths are measured from the caret, so it is
    // brought into range first.
    caret_ = std::clamp(caret_, 0, static_cast<int32_t>(text_.size()));
    const double a = widthOf(caret_);
    caretX_ = static_cast<int32_t>(std::lround(a)) - scroll_ + 2;
    caretTop_ = 2;
    caretHeight_ = static_cast<int32_t>(h) - 4;
    caretWidth_ = 1;
    // Caret past the right edge: with width 100, caret offset 150 and scroll 0 it lies at 152, so
    // scroll_ becomes 54 and the next pass finds it at 98. The third pass skips both tests and
    // draws, which ends the loop even in a field too narrow for both to hold.
    if (pass < 2 && caretX_ > w - 2) {
      scroll_ = static_cast<int32_t>(std::lround(a - w + 4));
      continue;
    }
    // Caret past the left edge: with scroll 54 and caret offset 30 it lies at -22, so scroll_
    // becomes 30 and the caret lands at 2.
    if (pass < 2 && caretX_ <= 1) {
      scroll_ = static_cast<int32_t>(std::lround(a));
      continue;
    }
    // The fresh picture shows the caret uninverted, so the blink phase starts over.
    blink_ = false;
    const double ty = std::nearbyint((h - th) / 2);
    chromeStep([&] { d.line(0, 0, w - 1, h - 1, kInputWhite, "BF"); });
    chromeStep([&] {
      d.setFontTransparent(true);
      setForeColor(kInputBlack);
      d.setCurrentX(2 - scroll_);
      d.setCurrentY(ty);
      d.print(text_, forms::DrawSurface::PrintEnd::Stay);
    });
    if (focus_) {
      if (selection_ != 0) {
        chromeStep([&] {
          // The other end is measured like the caret, so the selected text printed from the left
          // end falls exactly over the same characters printed before. No caret is drawn while
          // something is selected.
          const double other = widthOf(caret_ + selection_) + 2 - scroll_;
          const double left = std::min<double>(other, caretX_), right = std::max<double>(other, caretX_);
          d.line(left, 2, right, h - 3, mdl_GlobalExtern::hSystemColor(13), "BF");
          setForeColor(mdl_GlobalExtern::hSystemColor(14));
          d.setCurrentX(left);
          d.setCurrentY(ty);
          d.print(hSelectedText(), forms::DrawSurface::PrintEnd::Stay);
          setForeColor(mdl_GlobalExtern::hSystemColor(8));
        });
      } else {
        chromeStep([&] { drawCaret(); });
      }
    }
    // The frame comes last because scrolled text and the white fill reach over the border pixels;
    // fill style 1 keeps the box from being filled over the text.
    chromeStep([&] {
      d.setFillStyle(1);
      d.line(0, 0, w - 1, h - 1, kInputFrame, "B");
    });
    return;
  }
}

void ctl_Input::drawCaret() {
  forms::DrawSurface& d = drawSurface();
  if (caretWidth_ == 1)
    d.line(caretX_, caretTop_, caretX_, caretTop_ + caretHeight_, kInputBlack);
  else
    d.line(caretX_, caretTop_, caretX_ + caretWidth_ - 1, caretTop_ + caretHeight_ - 1, kInputBlack, "BF");
}

// Inverting the same pixels twice restores them, so blink_ has to flip with each call to tell
// whether the caret is currently inverted.
void ctl_Input::hBlinkCursor() {
  blink_ = !blink_;
  chromeStep([&] {
    if (window() == 0) return;
    forms::DrawSurface& d = drawSurface();
    d.setDrawMode(gdi::R2_NOT);
    chromeStep([&] { drawCaret(); });
    // If the mode stayed at R2_NOT, later drawing would invert pixels instead of laying down its
    // colours.
    d.setDrawMode(gdi::R2_COPYPEN);
  });
}

// With pRelative and no Ctrl, pPosition is a number of characters to move; with Ctrl only its sign
// counts and the caret goes by words. Callers that make several moves pass pRedraw as false and
// draw once at the end.
void ctl_Input::hMoveCaret(int32_t pPosition, int16_t pShift, bool pRelative, bool pRedraw) {
  const int32_t length = static_cast<int32_t>(text_.size());
  if (pRelative) {
    if ((pShift & kCtrlBit) == 0) {
      pPosition += caret_;
    } else if (pPosition < 0) {
      if (caret_ > 0) {
        // After the last space before the character left of the caret.
        const std::string before = text_.substr(0, static_cast<size_t>(std::max(0, caret_ - 1)));
        // In "ab cd ef" with the caret at 6, the text searched is "ab cd", so the space just left
        // of the caret is passed over and the caret goes to 3.
        const size_t space = before.rfind(' ');
        pPosition = space == std::string::npos ? 0 : static_cast<int32_t>(space) + 1;
      } else {
        pPosition = 0;
      }
    } else {
      if (caret_ < length) {
        // From 3 in "ab cd ef" the next space is at 5 and the caret goes to 6, the start of the
        // next word; without a further space it goes to the end.
        const size_t space = text_.find(' ', static_cast<size_t>(caret_));
        pPosition = space == std::string::npos ? length : static_cast<int32_t>(space) + 1;
      } else {
        pPosition = length;
      }
    }
  }
  pPosition = std::clamp(pPosition, 0, length);
  // Keeps the other end where it is: caret 5 with selection -2 ends at 3, and after a move to 8
  // the selection is -5, which again ends at 3.
  if ((pShift & kShiftBit) != 0)
    selection_ = selection_ + caret_ - pPosition;
  else
    selection_ = 0;
  caret_ = pPosition;
  if (pRedraw) hDrawAll();
}

void ctl_Input::hInsertText(const std::string& pText) {
  if (selection_ != 0) {
    // The selection goes first, without a pass of its own.
    const int32_t from = std::min(caret_, caret_ + selection_);
    text_.erase(static_cast<size_t>(from), static_cast<size_t>(std::abs(selection_)));
    caret_ = from;
    selection_ = 0;
  }
  // Limits the insertion point to the text, as string::insert throws beyond the end.
  caret_ = std::clamp(caret_, 0, static_cast<int32_t>(text_.size()));
  text_.insert(static_cast<size_t>(caret_), pText);
  caret_ += static_cast<int32_t>(pText.size());
  hDrawAll();
}

void ctl_Input::hBackspace() {
  if (selection_ != 0) {
    hDeleteSelection();
    return;
  }
  if (caret_ <= 0) return;
  text_.erase(static_cast<size_t>(caret_ - 1), 1);
  --caret_;
  hDrawAll();
}

// Also serves the Delete key without a selection, removing the character right of the caret. The
// caret moves only when the selection lies to its left, because otherwise the removed text starts
// at the caret.
void ctl_Input::hDeleteSelection() {
  const int32_t length = static_cast<int32_t>(text_.size());
  caret_ = std::clamp(caret_, 0, length);
  if (selection_ < 0) {
    const int32_t from = std::max(0, caret_ + selection_);
    text_.erase(static_cast<size_t>(from), static_cast<size_t>(caret_ - from));
    caret_ = from;
  } else if (selection_ > 0) {
    text_.erase(static_cast<size_t>(caret_), static_cast<size_t>(selection_));
  } else if (caret_ < length) {
    text_.erase(static_cast<size_t>(caret_), 1);
  }
  selection_ = 0;
  hDrawAll();
}

std::string ctl_Input::hSelectedText() const {
  if (selection_ == 0) return std::string();
  const int32_t length = static_cast<int32_t>(text_.size());
  // The selection may run either way from the caret, so the ends are ordered first and then
  // limited to the text.
  const int32_t a = std::clamp(std::min(caret_, caret_ + selection_), 0, length);
  const int32_t b = std::clamp(std::max(caret_, caret_ + selection_), 0, length);
  return text_.substr(static_cast<size_t>(a), static_cast<size_t>(b - a));
}

// The range stays the same and only the caret changes sides: caret 3 with selection 4 becomes
// caret 7 with selection -4.
void ctl_Input::hSwapSelection() {
  caret_ = caret_ + selection_;
  selection_ = -selection_;
}

void ctl_Input::UserControl_Paint() { hDrawAll(); }
// The surface keeps its image, so no Paint reaches the field: its first picture comes with Show.
void ctl_Input::UserControl_Show() { hDrawAll(); }

void ctl_Input::UserControl_GotFocus() {
  focus_ = true;
  hDrawAll();
  chromeStep([&] {
    // The pointer shares ownership with the control but points to its callback interface, the same
    // form in which LostFocus later names the entry to remove.
    Ref<stavik::tmp_Callback> me(self(), static_cast<stavik::tmp_Callback*>(this));
    mdl_GlobalExtern::hSharedEvents()->ADDTIME(me, nullptr, "BLINK", Variant(int16_t{0}), Variant(int16_t{0}), nullptr,
                                               kBlinkSeconds);
  });
}

void ctl_Input::UserControl_LostFocus() {
  // The timer entry goes before the last drawing, so that no blink inverts the caret's place in
  // the unfocused picture.
  chromeStep([&] {
    Ref<stavik::tmp_Callback> me(self(), static_cast<stavik::tmp_Callback*>(this));
    mdl_GlobalExtern::hSharedEvents()->REMOVEITEM(me, "BLINK");
  });
  focus_ = false;
  hDrawAll();
}

void ctl_Input::UserControl_Terminate() {
  chromeStep([&] {
    Ref<stavik::tmp_Callback> me(self(), static_cast<stavik::tmp_Callback*>(this));
    mdl_GlobalExtern::hSharedEvents()->REMOVEITEM(me, std::string());
  });
}

void ctl_Input::UserControl_KeyDown(int16_t& KeyCode, int16_t Shift) {
  // These are Windows virtual-key codes: End, Home, Left, Right and Delete. In
  // UserControl_KeyPress the number 46 is a character, the full stop, and is inserted.
  switch (KeyCode) {
    case 35: hMoveCaret(static_cast<int32_t>(text_.size()), Shift, false, true); break;
    case 36: hMoveCaret(0, Shift, false, true); break;
    case 37: hMoveCaret(-1, Shift, true, true); break;
    case 39: hMoveCaret(1, Shift, true, true); break;
    case 46: hDeleteSelection(); break;
    default: break;
  }
}

void ctl_Input::UserControl_KeyPress(int16_t& KeyAscii) {
  if (KeyAscii == 8) {
    hBackspace();
  } else if (KeyAscii > 31 && KeyAscii < 256) {
    // Each character is stored as one byte, which is why caret positions, string offsets and
    // character counts are interchangeable in this field.
    hInsertText(std::string(1, static_cast<char>(KeyAscii)));
  }
}

void ctl_Input::pressAt(float X, int16_t Shift) {
  const int32_t length = static_cast<int32_t>(text_.size());
  // The default for a press outside the text: its start when X lies left of it, otherwise its end.
  int32_t position = X < 2 - scroll_ ? 0 : length;
  bool hit = false;
  double left = 2 - scroll_;
  for (int32_t i = 1; i <= length; ++i) {
    const double right = widthOf(i) - scroll_ + 2;
    if (X >= left && X < right) {
      // The half of the character that was hit decides the side: if the second character spans 10
      // to 18, X = 13 gives position 1 and X = 15 gives 2.
      position = X < (left + right) / 2 ? i - 1 : i;
      hit = true;
      break;
    }
    left = right;
  }
  if (hit && blink_) hBlinkCursor();
  // After a double click, a drag beyond the word first swaps the ends so that the word stays
  // covered. With 3 to 5 selected and the caret at 5, a drag to 1 swaps the caret to 3, and the
  // move then selects 1 to 5.
  if (wordDrag_ && ((position < caret_ && selection_ < 0) || (position >= caret_ && selection_ > 0))) hSwapSelection();
  hMoveCaret(position, Shift, false, false);
  hDrawAll();
}

void ctl_Input::UserControl_MouseDown(int16_t /*Button*/, int16_t Shift, float X, float /*Y*/) { pressAt(X, Shift); }

void ctl_Input::UserControl_MouseMove(int16_t Button, int16_t Shift, float X, float Y) {
  // The frame's hover tracking ("MOUSEOVER"); the hover state changes nothing drawn.
  ControlContract::UserControl_MouseMove(Button, Shift, X, Y);
  // Adding the Shift bit makes a drag extend the selection from where the button went down.
  if (Button != 0) pressAt(X, static_cast<int16_t>(Shift | kShiftBit));
}

void ctl_Input::UserControl_MouseUp(int16_t /*Button*/, int16_t /*Shift*/, float /*X*/, float /*Y*/) {
  wordDrag_ = false;
}

void ctl_Input::UserControl_DblClick() {
  wordDrag_ = true;
  // Starts from the caret that the first press has placed. In "ab cd ef" with the caret at 4 it
  // goes to 3, then with Shift to 6; the space at 5 is taken off again, which leaves "cd".
  hMoveCaret(-1, kCtrlBit, true, false);
  hMoveCaret(1, kShiftBit | kCtrlBit, true, false);
  // The space after the word stays out of the selection.
  if (selection_ != 0) {
    const int32_t last = std::max(caret_, caret_ + selection_) - 1;
    if (last >= 0 && last < static_cast<int32_t>(text_.size()) && text_[static_cast<size_t>(last)] == ' ')
      hMoveCaret(-1, kShiftBit, true, false);
  }
  hDrawAll();
}

}  // namespace zrv::kavrin
