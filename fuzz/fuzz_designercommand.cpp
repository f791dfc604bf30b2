// The designer's command line over any bytes: the pieces, the design file chosen (the last piece
// the existence test accepts) and the switches; and the desktop entry made from any program path
// without control characters keeps one key a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/designer/DesignerCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::oskaby;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto exists = [](const std::string& piece) { return piece.size() > 8 && piece.ends_with(".zrv-ctf"); };
  const CommandLine line = readCommandLine(text, exists);
  std::string last;
  for (const std::string& piece : line.pieces) {
    if (exists(piece)) last = piece;
    if (piece.empty() && line.pieces.size() > 1 && &piece != &line.pieces.back()) std::abort();  // no empty piece between
    (void)switchOf(piece);
  }
  if (line.designFile != last) std::abort();

  bool control = false;
  for (char c : text) control = control || static_cast<unsigned char>(c) < 32;
  if (!control) {
    const std::string entry = desktopEntryText(text);
    size_t lines = 0;
    for (char c : entry) lines += c == '\n';
    if (lines != 13) std::abort();
  }
  return 0;
}
