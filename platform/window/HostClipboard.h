// The host's clipboard for the SDL back end: the X CLIPBOARD selection, on a connection of its own
// (so SDL's event handling never sees its selection traffic), served from the calling thread's
// event loop.
//
// Offering: the program's clipboard becomes the selection's contents, texts as UTF8_STRING,
// "text/plain;charset=utf-8", TEXT and STRING (Latin-1, "?" for what it lacks), rich text as
// "text/rtf", a picture as "image/png" and "image/bmp"; data larger than one request goes in
// increments (INCR). An empty clipboard is offered too, so a cleared clipboard is empty for other
// programs as well.
// Reading, while another program owns the selection: its text (UTF8_STRING, else the UTF-8 plain
// text, else STRING), its rich text and, when asked for, its picture (PNG, else BMP), each
// conversion waiting at most two seconds and taking at most 64 MiB.
#pragma once

#include <memory>
#include <optional>

#include "platform/window/Clipboard.h"

namespace zrv::user {

class HostClipboard {
 public:
  virtual ~HostClipboard() = default;
  // Takes the selection for what the program's clipboard now holds.
  virtual void offer(const clipboard::Data& data) = 0;
  // Another program's clipboard (empty when nobody owns the selection); nothing while this
  // program owns it. The picture only when withPicture.
  virtual std::optional<clipboard::Data> read(bool withPicture) = 0;
};

// The X selection on the display DISPLAY names; null when there is none.
std::unique_ptr<HostClipboard> openX11Clipboard();

}  // namespace zrv::user
