#include "update/UpdateWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/Variant.h"

namespace zrv::pellor {

std::string numberText(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return std::to_string(static_cast<long long>(value));
  return Variant(value).toString();
}

void UpdateWindow::loop(int times) {
  for (int i = 0; i < times && pump; ++i) pump();
}

StepRow* UpdateWindow::row(int step) {
  if (step == -1) step = current_;
  return step >= 0 && step < 4 ? &rows_[static_cast<size_t>(step)] : nullptr;
}

void UpdateWindow::show() {
  visible_ = true;
  rows_ = {};
  action_ = progress_ = "- - -";
  barMax_ = 100;
  barValue_ = 0;
  checksumVisible_ = false;
}

void UpdateWindow::hide() { visible_ = false; }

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
  loop(5);
}

void UpdateWindow::stepCurrent(int step) {
  if (!visible_) return;
  current_ = step;
  for (size_t k = 0; k < 4; ++k) {
    StepRow& r = rows_[k];
    const bool here = static_cast<int>(k) == step;
    r.arrow = here;
    r.marker = !here && r.label;
  }
}

void UpdateWindow::stepOk(int step) {
  if (!visible_) return;
  if (StepRow* r = row(step)) {
    r->marker = true;
    r->arrow = false;
    r->done = true;
    r->failed = false;
  }
}

void UpdateWindow::stepAbort(int step) {
  if (!visible_) return;
  if (StepRow* r = row(step)) {
    r->marker = true;
    r->arrow = false;
    r->done = false;
    r->failed = true;
  }
}

void UpdateWindow::action(const std::string& text, bool clearProgress) {
  if (!visible_) return;
  if (action_ != text) action_ = text;
  if (clearProgress) progress("", 0, 100);
}

void UpdateWindow::progress(const std::string& text, double cur, double max) {
  if (!visible_) return;
  cur = std::min(cur, max);
  progress_ = text.empty() ? numberText(cur) + " von " + numberText(max) : text;
  barMax_ = max;
  barValue_ = cur;
  loop(1);
}

void UpdateWindow::progressX(const std::string& text, double cur) {
  if (!visible_) return;
  const double max = std::floor(barMax_);
  cur = std::min(cur, max);
  progress_ = text.empty() ? numberText(cur) + " von " + numberText(max) : text;
  barValue_ = cur;
  loop(1);
}

void UpdateWindow::checksumStart(double length) {
  if (!visible_) return;
  checksumMax_ = length;
  checksumValue_ = 0;
  checksumVisible_ = true;
}

void UpdateWindow::checksumAt(double position) {
  if (!visible_) return;
  checksumValue_ = position;
  loop(1);
}

void UpdateWindow::checksumEnd() {
  if (!visible_) return;
  checksumVisible_ = false;
  checksumValue_ = 0;
  loop(1);
}

}  // namespace zrv::pellor
