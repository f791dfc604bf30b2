// The archive assembler's command line over any bytes: a usage error or two to four words, and the
// shortcut a run writes reads back as the same folder, archive and delete choice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/assembler/AssemblerForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::rastel;
  const std::string command(reinterpret_cast<const char*>(data), size);
  const RunSettings s = readCommand(command);
  if (s.usageError || !s.batch) return 0;
  if (s.source.find('"') != std::string::npos || s.archive.find('"') != std::string::npos) std::abort();
  // Folder and archive without blanks outside brackets and without "-DELETE" in them come back
  // from the shortcut unchanged.
  for (const std::string* word : {&s.source, &s.archive}) {
    if (word->empty() || word->find_first_of(" []") != std::string::npos || word->front() == '/') return 0;
    std::string u;
    for (char c : *word) u += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (u.find("DELETE") != std::string::npos) return 0;
  }
  RunSettings shortcut = s;
  const RunSettings back = readCommand(shortcutArguments(shortcut));
  if (back.usageError || back.source != s.source || back.archive != s.archive || back.deleteFirst != s.deleteFirst)
    std::abort();
  if (!s.password.empty() && !back.askPassword) std::abort();
  return 0;
}
