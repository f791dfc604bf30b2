// The console's stored design with hostile values read into a live console, then the rest of the
// input printed, framed and typed: nothing crashes, the hidden line stays, and a redraw ends.
// Byte 0 picks the form of the design: the raw bytes as the bag's contents, or a bag whose keys
// hold the input as text where the console expects a colour, a switch or a font.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TextControlsFuzz.h"
#include "classlib/data/PropertyBag.h"
#include "platform/forms/FormDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zrv;
  auto& c = fuzzing::textControlsForm().control<kavrin::ctl_Console>("conFuzz");
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, std::min<size_t>(size - 1, 4096));
  std::string contents;
  if (data[0] & 1) {
    contents = text;
  } else {
    stavik::PropertyBag b;
    b.WriteProperty("Prompt", Variant(text));
    b.WriteProperty("Cursor", Variant(text.substr(0, text.size() / 2)));
    b.WriteProperty("Autoinput", (data[0] & 2) ? Variant(text) : Variant(false));
    b.WriteProperty("Textcolor", (data[0] & 4) ? Variant(text) : Variant(static_cast<int32_t>(size * 7919)));
    b.WriteProperty("Backcolor", Variant(static_cast<double>(size) * -1e12));
    b.WriteProperty("Border", Variant(text));
    b.WriteProperty("Font", Variant(text));
    contents = b.contents();
  }
  forms::FormNode node;
  node.className = "ZRV_Kavrin.ctl_Console";
  node.name = "conFuzz";
  node.properties = {{"PropertyBag", forms::Bytes{std::vector<uint8_t>(contents.begin(), contents.end())}}};
  try {
    c.readProperties(node);
  } catch (const Error&) {
    // A design that is no bag is refused as a whole.
  }
  c.letAutoInput(false);
  c.PRINTTEXT(text, (data[0] & 8) != 0, c.Prompt().substr(0, 8));
  try {
    c.PRINTBLOCK(text.substr(0, 120));
  } catch (const Error&) {
    // Titles too long for the frame fail with 5.
  }
  for (char ch : text.substr(0, 16)) {
    int16_t k = static_cast<int16_t>(static_cast<unsigned char>(ch));
    if (k != 13 && k != 27) c.UserControl_KeyPress(k);
  }
  c.UPDATE();
  if (c.lines().empty()) std::abort();
  if (c.lines().size() > 2000) c.CLEAR();
  return 0;
}
