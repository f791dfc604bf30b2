/*
 * Raises the archive's two shared errors and brings internal names into the form in which they are
 * compared.
 */
#include "classlib/resources/ArchiveFormat.h"

#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::stavik::archive {

void damaged(const std::string& what) { raise(4000, "ARCHIVE", "The archive is damaged: " + what); }

void wrongPassword(const char* source) { raise(4000, source, "Password incorrect."); }

std::string_view trimmed(std::string_view text) noexcept {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  // A view into the caller's text, valid only as long as that text is. Only spaces are cut off;
  // tabs stay.
  return text.substr(first, last - first + 1);
}

std::string nameKey(std::string_view name) { return upper(trimmed(name)); }

}  // namespace zrv::stavik::archive
