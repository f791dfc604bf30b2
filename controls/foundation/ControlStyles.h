// Style files: one control's complete persisted design, so that a look made once can be given to
// other controls of its class. The file holds the bytes of a property bag the control's own
// writer filled, nothing before or after; loading hands a bag of those bytes to the control's own
// reader, so keys the file lacks take the reader's defaults, as at a form load.
//
// Saving goes through the file tool, which writes a temporary file beside the target and renames
// it over the target once it is complete: a failed save leaves the old style whole (4000).
// Loading checks the whole bag before the reader runs: a missing or unreadable file (4000), an
// empty one (9) or bytes that are no bag (4000) change nothing. A reader that ignores bad keys one
// by one loads the rest; a reader that stops at a bad value is undone: the helper reads back the
// design its writer saved before the load and raises 13.
//
// The file name is the style folder (with its trailing separator), the style name, ".", the
// control's type name and ".zrv-csy"; the folder is a per-user setting.
#pragma once

#include <functional>
#include <string>

#include "platform/forms/UserControl.h"

namespace zrv::kavrin {

inline constexpr const char* kStyleExtension = ".zrv-csy";
inline constexpr const char* kStyleFolderKey = "Software\\Talvor\\Core\\Control Styles";
inline constexpr const char* kStyleFolderValue = "Path";

using StyleWriter = std::function<void(forms::PropertyBagRef&)>;
using StyleReader = std::function<void(forms::PropertyBagRef&)>;

// Writes the bag pWrite fills into pFile, replacing it whole.
void saveControlStyle(const std::string& pFile, const StyleWriter& pWrite);
// Reads pFile and hands its bag to pRead (see above for the errors).
void loadControlStyle(const std::string& pFile, const StyleWriter& pWrite, const StyleReader& pRead);

// The user's style folder ("" when none is set), with a trailing separator when set.
std::string styleFolder();
void setStyleFolder(const std::string& pFolder);

}  // namespace zrv::kavrin
