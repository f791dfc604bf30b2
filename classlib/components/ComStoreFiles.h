// File steps of the component store that the file toolbox does not carry as members.
#pragma once

#include <string>

namespace zrv::stavik::comstore {

// Copies a file (Windows paths) over the target the way the platform's file copy does: contents,
// permission bits and last-write time. The copy is written beside the target under a temporary
// name and renamed into place, so a library that a program has mapped is never overwritten in
// place: the program keeps the old file, the name shows the new one. Raises the platform's file
// errors: 53 for a missing source, 76 for a missing target folder, 75 otherwise.
void copyFile(const std::string& source, const std::string& target);

// Renames a file (Windows paths); raises 58 when the target exists, 53 for a missing source, 75
// otherwise.
void renameFile(const std::string& from, const std::string& to);

}  // namespace zrv::stavik::comstore
