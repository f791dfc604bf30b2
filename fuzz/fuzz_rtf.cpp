// RTF from outside through the rich-text box: a TextRTF let of arbitrary bytes never fails, Text
// and TextRTF read back, and what the box writes reads back to the same text and writes again the
// same (font sizes in RTF are whole half points, so a box's own 8.25 points reads back rounded).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/forms/RichText.h"
#include "platform/forms/RichTextBox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv::forms;
  static auto box = zrv::make<RichTextBox>();
  const std::string input(reinterpret_cast<const char*>(data), size);
  box->setTextRTF(input);
  const std::string text = box->Text();
  const std::string rtf = box->TextRTF();
  if (text != box->document().text()) std::abort();
  // Positions count a paragraph end as CR LF and nothing else is a line end.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) std::abort();
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) std::abort();
  }
  rich::ReadDefaults defaults;
  defaults.fontName = box->document().fontName(0);
  const rich::Document back = rich::readRtf(rtf, defaults);
  if (back.text() != text || back.paragraphs() != box->document().paragraphs()) std::abort();
  if (rich::writeRtf(back) != rtf) std::abort();
  return 0;
}
