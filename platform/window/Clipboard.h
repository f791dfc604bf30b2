// The clipboard: one per process, shared by every thread, under the platform's handle functions
// (User.h: OpenClipboard ... IsClipboardFormatAvailable) and under the forms layer's Clipboard
// object.
//
// What it holds is host data: texts in UTF-8 with the host's line ends (LF), by format (plain text,
// rich text, a link), and at most one picture (a bitmap of the drawing layer). Framework text
// crosses the edge here: storing turns 1252 into UTF-8 and CR LF into LF, reading turns UTF-8
// into 1252 ("?" for characters 1252 lacks) and every LF not preceded by CR into CR LF. The
// headless back end keeps the data in the process; the SDL back end also offers it to other
// programs as the X clipboard selection and reads theirs from it when another program owns it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/draw/Picture.h"

namespace zrv::user::clipboard {

// Text formats by the platform's numbers: plain text (CF_TEXT), and the two registered formats
// the forms layer names: rich text and a dynamic-data link.
inline constexpr int32_t kText = 1;
inline constexpr int32_t kRichText = -16639;
inline constexpr int32_t kLink = -16640;

struct Data {
  std::map<int32_t, std::string> texts;  // UTF-8, LF line ends
  std::optional<draw::Picture> picture;  // a bitmap
  bool empty() const { return texts.empty() && !picture; }
};

// Empties the clipboard.
void clear();
// Puts a framework (1252) text under a text format, keeping the other formats.
void setText(const std::string& text, int32_t format = kText);
// The text of a format in framework form, or nothing when the clipboard has none.
std::optional<std::string> text(int32_t format = kText);
// Puts a picture on the clipboard as a bitmap (an icon's shown size, with its transparency),
// keeping the texts; an empty picture removes the picture.
void setPicture(const draw::Picture& picture);
std::optional<draw::Picture> picture();
// Everything the clipboard holds now: the host's clipboard where another program owns it, else
// this process's. Without withPicture a host's picture is not fetched (picture stays unset).
Data contents(bool withPicture = true);

// The framework/host text conversions the clipboard applies.
std::string hostText(const std::string& frameworkText);
std::string frameworkText(const std::string& hostText);

// True while a thread other than the caller's holds the clipboard open (OpenClipboard); the forms
// layer's members then fail as the platform's do.
bool openElsewhere();

}  // namespace zrv::user::clipboard
