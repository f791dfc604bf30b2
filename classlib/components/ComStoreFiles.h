// File steps of the component store that the file toolbox does not carry as members.
#pragma once

#include <string>

namespace zrv::stavik::comstore {

// Copies a file (Windows paths) over the target with the file tools' copy (a new file renamed
// into place, so a library a program has loaded is never overwritten), raising the platform's file
// errors as its file copy does: 53 for a missing source, 76 for a missing target folder, 75 when
// the copy failed (the target is then unchanged).
void copyFile(const std::string& source, const std::string& target);

// Renames a file (Windows paths); raises 58 when the target exists, 53 for a missing source, 75
// otherwise.
void renameFile(const std::string& from, const std::string& to);

}  // namespace zrv::stavik::comstore
