/*
 * Holds the state of the update window and tells a form about it through callbacks. A mutator
 * first checks visibility, then changes the fields, calls changed() so the form copies them, and
 * in the slower steps runs the message loop so that the form can repaint. The checksum function
 * computes the listings' CRC and drives the window's checksum bar in the same way.
 */
#include "update/UpdateWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/Variant.h"

namespace zrv::pellor {

namespace {

// The listings' CRC-16 (polynomial 0x8005, no reflection), a byte at a time from a running register.
struct CrcTable {
  uint16_t entry[256];
  CrcTable() {
    for (uint32_t b = 0; b < 256; ++b) {
      // The byte starts in the register's high half and is shifted out bit by bit. For b = 1,
      // seven shifts turn 0x0100 into 0x8000, and the eighth finds the top bit set and leaves
      // 0x8005 after the cast. Bits that pass above bit 15 do no harm: the test ignores them and
      // the cast drops them.
      uint32_t reg = b << 8;
      for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x8000u) ? ((reg << 1) ^ 0x8005u) : (reg << 1);
      entry[b] = static_cast<uint16_t>(reg);
    }
  }
};

// Taking the register as a parameter lets a caller feed data in pieces: the last result goes in as
// the next start, and the outcome equals one pass over the whole.
uint16_t crcContinue(uint16_t reg, std::string_view data) {
  static const CrcTable table;
  for (const char c : data)
    reg = static_cast<uint16_t>((reg << 8) ^ table.entry[((reg >> 8) ^ static_cast<uint8_t>(c)) & 0xFFu]);
  return reg;
}

}  // namespace

uint16_t checksum(std::string_view data, UpdateWindow* window) {
  if (window == nullptr || !window->visible()) return crcContinue(0, data);
  constexpr size_t kStep = 1000;
  window->checksumStart(static_cast<double>(data.size()));
  uint16_t reg = 0;
  // The last piece may be shorter, so the position is capped at the size: 2,500 bytes report 1000,
  // 2000 and 2500. Empty data skips the loop and gives 0.
  for (size_t at = 0; at < data.size(); at += kStep) {
    reg = crcContinue(reg, data.substr(at, kStep));
    window->checksumAt(static_cast<double>(std::min(at + kStep, data.size())));
  }
  window->checksumEnd();
  return reg;
}

std::string numberText(double value) {
  // The finite test and the limit come before the cast because converting a double outside the
  // range of long long is undefined.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  return Variant(value).toString();
}

void UpdateWindow::loop(int times) {
  for (int i = 0; i < times && pump; ++i) pump();
}

void UpdateWindow::changed() {
  if (onChange) onChange();
}

// Gives null for a step outside 0 to 3, including a current step out of that range, so callers
// must test the pointer.
StepRow* UpdateWindow::row(int step) {
  if (step == -1) step = current_;
  return step >= 0 && step < 4 ? &rows_[static_cast<size_t>(step)] : nullptr;
}

void UpdateWindow::show() {
  const bool was = visible_;
  visible_ = true;
  rows_ = {};
  action_ = progress_ = "- - -";
  barMax_ = 100;
  barValue_ = 0;
  checksumVisible_ = false;
  // Called last, so a form loaded in the callback finds the reset state. A repeated show resets
  // the state but does not load the form again.
  if (!was && onVisible) onVisible(true);
}

void UpdateWindow::hide() {
  if (!visible_) return;
  visible_ = false;
  if (onVisible) onVisible(false);
}

void UpdateWindow::steps(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4) {
  if (!visible_) return;
  const std::string* texts[4] = {&s1, &s2, &s3, &s4};
  for (size_t k = 0; k < 4; ++k) {
    StepRow& r = rows_[k];
    r.caption = *texts[k];
    r.label = !r.caption.empty();
    r.arrow = r.done = r.failed = false;
    r.marker = r.label;
  }
  changed();
  loop(5);
}

void UpdateWindow::stepCurrent(int step) {
  if (!visible_) return;
  current_ = step;
  for (size_t k = 0; k < 4; ++k) {
    StepRow& r = rows_[k];
    const bool here = static_cast<int>(k) == step;
    r.arrow = here;
    // The arrow takes the marker's place. With four captions and step 1, row 1 has the arrow and
    // rows 0, 2 and 3 keep markers; done and failed flags stay as they were.
    r.marker = !here && r.label;
  }
  changed();
}

void UpdateWindow::stepOk(int step) {
  if (!visible_) return;
  if (StepRow* r = row(step)) {
    r->marker = true;
    r->arrow = false;
    r->done = true;
    r->failed = false;
  }
  changed();
}

void UpdateWindow::stepAbort(int step) {
  if (!visible_) return;
  if (StepRow* r = row(step)) {
    r->marker = true;
    r->arrow = false;
    r->done = false;
    r->failed = true;
  }
  changed();
}

void UpdateWindow::action(const std::string& text, bool clearProgress) {
  if (!visible_) return;
  if (action_ != text) {
    action_ = text;
    changed();
  }
  if (clearProgress) progress("", 0, 100);
}

void UpdateWindow::progress(const std::string& text, double cur, double max) {
  if (!visible_) return;
  cur = std::min(cur, max);
  progress_ = text.empty() ? numberText(cur) + " von " + numberText(max) : text;
  barMax_ = max;
  barValue_ = cur;
  changed();
  loop(1);
}

void UpdateWindow::progressX(const std::string& text, double cur) {
  if (!visible_) return;
  // Rounds down for the limit and the text only; barMax_ itself is kept. With a maximum of 99.5
  // and cur 120 the text is "99 von 99".
  const double max = std::floor(barMax_);
  cur = std::min(cur, max);
  progress_ = text.empty() ? numberText(cur) + " von " + numberText(max) : text;
  barValue_ = cur;
  changed();
  loop(1);
}

void UpdateWindow::checksumStart(double length) {
  if (!visible_) return;
  checksumMax_ = length;
  checksumValue_ = 0;
  checksumVisible_ = true;
  changed();
}

void UpdateWindow::checksumAt(double position) {
  if (!visible_) return;
  checksumValue_ = position;
  changed();
  loop(1);
}

void UpdateWindow::checksumEnd() {
  if (!visible_) return;
  checksumVisible_ = false;
  checksumValue_ = 0;
  changed();
  loop(1);
}

}  // namespace zrv::pellor
