// What the update window shows, kept apart from the form that draws it: four step rows with their
// markers, the action and progress texts, the progress bar and the checksum bar. Every change but
// show is ignored while the window is hidden, so a run without a window calls the same methods.
// The form binds to this state; `pump` runs the message loop once (after each progress update,
// five times after steps) so the window repaints during long steps.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zrv::pellor {

struct StepRow {
  std::string caption;
  bool label = false;   // the caption is shown
  bool marker = false;  // the small square
  bool arrow = false;   // current step
  bool done = false;
  bool failed = false;
};

class UpdateWindow {
 public:
  std::function<void()> pump;
  // Told when the window is shown (true) or hidden (false), only on a change: the program loads
  // and unloads its form there.
  std::function<void(bool)> onVisible;
  // Told after every change while the window is shown, before any message loop run: the form
  // takes the new state there.
  std::function<void()> onChange;

  void show();
  void hide();
  bool visible() const { return visible_; }

  void steps(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4);
  void stepCurrent(int step);
  // -1 names the current step.
  void stepOk(int step = -1);
  void stepAbort(int step = -1);
  void action(const std::string& text, bool clearProgress);
  // An empty text becomes "<cur> von <max>" with cur first limited to max.
  void progress(const std::string& text, double cur, double max);
  // The same against the bar's current maximum.
  void progressX(const std::string& text, double cur);
  // The checksum bar: shown with its maximum, moved, hidden again.
  void checksumStart(double length);
  void checksumAt(double position);
  void checksumEnd();

  const std::array<StepRow, 4>& rows() const { return rows_; }
  int current() const { return current_; }
  const std::string& actionText() const { return action_; }
  const std::string& progressText() const { return progress_; }
  double barMax() const { return barMax_; }
  double barValue() const { return barValue_; }
  bool checksumVisible() const { return checksumVisible_; }
  double checksumMax() const { return checksumMax_; }
  double checksumValue() const { return checksumValue_; }

 private:
  void loop(int times);
  void changed();
  StepRow* row(int step);

  bool visible_ = false;
  int current_ = 0;
  std::array<StepRow, 4> rows_{};
  std::string action_ = "- - -", progress_ = "- - -";
  double barMax_ = 100, barValue_ = 0;
  bool checksumVisible_ = false;
  double checksumMax_ = 100, checksumValue_ = 0;
};

// The CRC-16 of data as `crc` computes it; while the window is shown the checksum bar follows it,
// every 1,000 bytes, and is hidden again at the end.
uint16_t checksum(std::string_view data, UpdateWindow* window);

// A number as the window prints it: whole numbers as plain decimal digits, others in the
// platform's default text.
std::string numberText(double value);

}  // namespace zrv::pellor
