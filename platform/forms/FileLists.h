// What the file, folder and drive list boxes show, read from the host through platform/PathMap:
// Windows paths (1252) in and out, host paths only inside.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PathMap.h"

namespace zrv::forms::files {

// Which files a file list box shows by their attributes: a file with read-only, hidden, system or
// archive set is shown when each of those it has is allowed; a file with none of them needs
// `normal`. (Read-only is the missing write bits; the others are the extended attribute the file
// tool keeps.)
struct AttributeFilter {
  bool archive = true;
  bool hidden = false;
  bool normal = true;
  bool readOnly = true;
  bool system = false;
};

// Whether a name matches one of the masks of a pattern ("*.txt;*.doc"), each as path::matchMask
// matches; blanks around a mask do not count, an empty pattern matches nothing.
bool matchPattern(std::string_view name, std::string_view pattern) noexcept;

// A folder in the form the boxes hand out: the drive letter in upper case, "." and ".." resolved,
// names as the host spells them, "\" only after the drive ("C:\", "C:\Data\Old"). A relative path
// is taken relative to `base`. Raises 68 (device unavailable) for a drive that is not mapped and 76
// (path not found) for a folder that does not exist.
std::string resolveFolder(std::string_view path, std::string_view base);

// The files (names only) of a folder that match the pattern and the filter, and its sub-folders
// (names only), each sorted without regard to case. An unreadable folder lists as empty.
std::vector<std::string> listFiles(std::string_view folder, std::string_view pattern, const AttributeFilter& filter);
std::vector<std::string> listFolders(std::string_view folder);

// The levels of a resolved folder from its root: "C:\Data\Old" -> "C:\", "C:\Data", "C:\Data\Old".
std::vector<std::string> folderLevels(std::string_view folder);
// A folder joined with a name below it ("C:\" + "a" -> "C:\a", "C:\a" + "b" -> "C:\a\b").
std::string joinFolder(std::string_view folder, std::string_view name);

// The text a drive list box shows for a drive: the letter in lower case and ":", then the label in
// brackets when the drive has one ("c: [SYSTEM]", "d:").
std::string driveText(const path::Drive& drive);

}  // namespace zrv::forms::files
