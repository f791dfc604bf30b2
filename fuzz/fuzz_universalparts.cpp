// The universal dialog's caption lists on arbitrary bytes: never a crash or a hang; no part is
// empty, none keeps a blank at either end, none repeats another ignoring case, and a check-list
// entry's text and value give back the part they were cut from.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/files/frm_DialogUniversal.h"
#include "platform/Text.h"

using namespace zrv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> parts = gorvan::hUniversalParts(text);
  if (parts.size() > text.size()) __builtin_trap();
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    if (p.empty() || p.front() == ' ' || p.back() == ' ' || p.find('|') != std::string::npos) __builtin_trap();
    for (size_t j = 0; j < i; ++j)
      if (equalsNoCase(parts[j], p)) __builtin_trap();
    const gorvan::UniversalCheckEntry e = gorvan::hUniversalCheckEntry(p);
    const bool cut = p.find('#') != std::string::npos;
    if ((cut ? e.text + "#" + e.tag : e.text) != p || (!cut && e.tag != p)) __builtin_trap();
  }
  return 0;
}
