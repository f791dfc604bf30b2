/*
 * Keeps a value inside a 16-bit range whose ends may lie in either order. The setters check their
 * input and raise before storing, while step and moveToShare clamp instead. Both work with the
 * signed direction from Min to Max, so a reversed range needs no path of its own.
 */
#include "platform/forms/ScrollRange.h"

#include <algorithm>
#include <cmath>

#include "platform/Error.h"

namespace zrv::forms {
namespace {

int16_t checkedShort(int32_t v) {
  if (v < INT16_MIN || v > INT16_MAX) raise(err::InvalidPropertyValue);
  return static_cast<int16_t>(v);
}

}  // namespace

bool ScrollRange::clampValue() {
  const int16_t lo = std::min(min_, max_);
  const int16_t hi = std::max(min_, max_);
  const int16_t v = std::clamp(value_, lo, hi);
  if (v == value_) return false;
  value_ = v;
  return true;
}

bool ScrollRange::setMin(int32_t v) {
  min_ = checkedShort(v);
  return clampValue();
}

bool ScrollRange::setMax(int32_t v) {
  max_ = checkedShort(v);
  return clampValue();
}

bool ScrollRange::setValue(int32_t v) {
  if (v < std::min(min_, max_) || v > std::max(min_, max_)) raise(err::InvalidPropertyValue);
  if (v == value_) return false;
  value_ = static_cast<int16_t>(v);
  return true;
}

void ScrollRange::setSmallChange(int32_t v) {
  if (v < 1) raise(err::InvalidPropertyValue);
  small_ = checkedShort(v);
}

void ScrollRange::setLargeChange(int32_t v) {
  if (v < 1) raise(err::InvalidPropertyValue);
  large_ = checkedShort(v);
}

bool ScrollRange::step(int32_t steps, bool large) {
  // The product of two factors this size fits 64 bits. With Min 100 and Max 0 the sign is -1, so a
  // step of 1 from 100 gives 99.
  const int64_t delta = static_cast<int64_t>(steps) * (large ? large_ : small_) * (max_ >= min_ ? 1 : -1);
  const int64_t v = std::clamp<int64_t>(value_ + delta, std::min(min_, max_), std::max(min_, max_));
  if (v == value_) return false;
  value_ = static_cast<int16_t>(v);
  return true;
}

bool ScrollRange::moveToShare(double share) {
  share = std::clamp(share, 0.0, 1.0);
  // Min 100, Max 0 and a share of 0.25 give 100 - 25 = 75.
  const int32_t v = min_ + static_cast<int32_t>(std::lround(share * (max_ - min_)));
  if (v == value_) return false;
  value_ = static_cast<int16_t>(v);
  return true;
}

double ScrollRange::share() const {
  if (min_ == max_) return 0;
  return static_cast<double>(value_ - min_) / (max_ - min_);
}

}  // namespace zrv::forms
