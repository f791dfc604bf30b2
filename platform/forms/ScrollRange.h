// The numbers of a scroll bar control: Min, Max, Value, SmallChange and LargeChange, each a 16-bit
// value. Max may lie below Min: the bar then runs from Max at its far end to Min at its near end,
// and a step towards the far end lowers the value.
#pragma once

#include <cstdint>

namespace zrv::forms {

class ScrollRange {
 public:
  int16_t min() const { return min_; }
  int16_t max() const { return max_; }
  int16_t value() const { return value_; }
  int16_t smallChange() const { return small_; }
  int16_t largeChange() const { return large_; }

  // Each answers whether Value changed. Min and Max pull Value into the new range; Value outside
  // the range and changes below 1 raise 380.
  bool setMin(int32_t v);
  bool setMax(int32_t v);
  bool setValue(int32_t v);
  void setSmallChange(int32_t v);
  void setLargeChange(int32_t v);

  // Moves by `steps` towards the far end (negative: the near end), clamped to the range.
  bool step(int32_t steps, bool large);
  // Moves to a share (0 near end ... 1 far end) of the range, rounded to the nearest value.
  bool moveToShare(double share);
  // Where Value lies, 0 at the near end ... 1 at the far end (0 for an empty range).
  double share() const;
  int32_t span() const { return max_ > min_ ? max_ - min_ : min_ - max_; }

 private:
  bool clampValue();
  int16_t min_ = 0;
  int16_t max_ = 32767;
  int16_t value_ = 0;
  int16_t small_ = 1;
  int16_t large_ = 1;
};

}  // namespace zrv::forms
