// The movie script interpreter over any bytes, on a recording stage: it ends, every step it hands on
// has its picture below the script folder, and the same text gives the same steps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/movieplayer/MovieScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::wendry;
  const std::string text(reinterpret_cast<const char*>(data), size);
  RecordingStage first(1024, 768);
  MovieState state;
  const ShowEnd end = runScript(text, "C:\\MOVIE\\", state, first);
  if (end == ShowEnd::Stopped) std::abort();
  for (const MovieStep& step : first.steps) {
    if (step.picture.rfind("C:\\MOVIE\\", 0) != 0) std::abort();
    if (!step.sound.empty() && step.sound.rfind("C:\\MOVIE\\", 0) != 0) std::abort();
  }
  RecordingStage second(1024, 768);
  MovieState again;
  if (runScript(text, "C:\\MOVIE\\", again, second) != end || second.steps != first.steps) std::abort();
  return 0;
}
