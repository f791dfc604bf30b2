// What the archive's classes share about the package archive format (docs/FORMATS.md, "Package
// archives"): the fixed numbers of the layout, the damage error of the readers and the form in
// which internal names are compared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zrv::stavik::archive {

// The data area begins at this 1-based position; the start items end before it.
inline constexpr int32_t kDataStart = 100;
// Stored content is coded in blocks of this many bytes counted from each chunk's start, and
// content is moved in blocks of at most this size.
inline constexpr int32_t kBlockSize = 200000;
// Bytes without meaning behind the index: the file length is the index end + kSlack.
inline constexpr int32_t kSlack = 1000;
inline constexpr const char* kMagicNew = "Talvor Archive File";
inline constexpr const char* kMagicWritten = "Talvor Package File";

// 4000 "ARCHIVE" "The archive is damaged: <what>": counts, bounds, chunk extents or positions
// that the file cannot hold.
[[noreturn]] void damaged(const std::string& what);
// 4000 "<source>" "Password incorrect.".
[[noreturn]] void wrongPassword(const char* source);

// Blanks removed at both ends.
std::string_view trimmed(std::string_view text) noexcept;
// The form in which internal names compare: trimmed and upper-cased by the 1252 table.
std::string nameKey(std::string_view name);

}  // namespace zrv::stavik::archive
