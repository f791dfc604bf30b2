// The script scrambler's three stages over any bytes: every text gives one line without line ends,
// the same for the same seed, and bytes outside the script's names, blanks and comments survive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Random.h"
#include "tools/scrambler/ScramblerStages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::tambrel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  // A negative argument restarts the generator's sequence, so both runs draw the same names.
  zrv::random::rnd(-1.0f);
  RenameTable first;
  const std::string once = scramble(text, first);
  if (once.find_first_of("\r\n") != std::string::npos) std::abort();
  zrv::random::rnd(-1.0f);
  RenameTable second;
  if (scramble(text, second) != once) std::abort();
  for (size_t i = 0; i < second.count(); ++i) {
    if (qualifies(second.name(i)) && second.replacement(i).size() != 9 && second.replacement(i) != second.name(i)) {
      std::abort();
    }
  }
  // The block stage alone never makes a text longer.
  const Script wide = protectEscapedQuotes(text);
  if (blockStage(wide).size() > wide.size()) std::abort();
  return 0;
}
