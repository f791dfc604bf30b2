// The link files that cls_APILink writes ("<name>.LNK"): a small text format of our own that keeps
// a link's target and arguments exactly as the framework gave them (1252 Windows texts).
//
//   [ZRV Shell Link]
//   Version=1
//   Target=C:\\Programme\\Tool\\tool.exe
//   Arguments=/open "C:\\Daten\\a b.txt"
//
// Lines end in LF; values are stored as UTF-8, with "\\", "\n", "\r" and "\t" standing for a
// backslash, LF, CR and TAB, so every 1252 text survives one line (any other backslash reads as
// itself). Readers take the group line first (blank lines and lines starting with "#" are skipped
// anywhere), take values as written after the "=", ignore keys they do not know, take the last of
// repeated keys, and refuse a file without the group line, Version 1 or a Target line, or one
// larger than 64 KiB. docs/FORMATS.md holds the format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zrv::stavik::mdl_Shell {

struct LinkFile {
  std::string target;     // 1252 Windows path or address
  std::string arguments;  // 1252 command-line text
};

// The file's text.
std::string hFormatLink(const LinkFile& link);
// The link a file's text holds; nothing when the text is not a link file of this format.
std::optional<LinkFile> hParseLink(std::string_view text);

}  // namespace zrv::stavik::mdl_Shell
