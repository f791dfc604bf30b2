// The controls' independent steps: a paint, a bag read or a page's apply is a row of steps each of
// which may fail on its own (a member the control lacks, a picture that does not load, a surface
// without a window); a failing step is passed over and the rest still run.
#pragma once

#include <exception>
#include <utility>

namespace zrv::kavrin {

// Runs step and ignores the error it raises.
template <class F>
void guardedStep(F&& step) {
  try {
    std::forward<F>(step)();
  } catch (const std::exception&) {
  }
}

}  // namespace zrv::kavrin
