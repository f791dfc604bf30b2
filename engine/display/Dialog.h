// The engine's own modal dialogs, drawn with a bitmap font into SCREEN over a copy of what it
// showed and driven by the display server's keyboard: a message, a yes/no question and a one-line
// input. Each returns once Enter or Escape was pressed and leaves SCREEN as it found it.
#pragma once

#include <cstdint>

#include "engine/data/Resource.h"
#include "engine/data/String.h"

namespace zrv::nerrix {

class cls_Dialog {
 public:
  RESOURCE textFont;
  RESOURCE titleFont;
  RESOURCE inputFont;
  uint32_t boxColour = 0;
  unsigned char boxTransparency = 0;

  cls_Dialog() = default;
  cls_Dialog(const cls_Dialog& other) = default;
  cls_Dialog& operator=(const cls_Dialog& other) = default;
  ~cls_Dialog() = default;

  void INIT(RESOURCE& font);
  void MESSAGE(STRING title, STRING text);
  bool CONFIRM(STRING title, STRING text);
  STRING INPUT(STRING title, STRING text, STRING preset);

 private:
  enum class Kind { Message, Confirm, Input };
  // Runs the frame loop; returns the key that ended it (13 or 27). `edit` is the third line.
  int32_t run(Kind kind, const char* title, const char* text, std::string& edit);
};

extern cls_Dialog DIALOG;

}  // namespace zrv::nerrix
