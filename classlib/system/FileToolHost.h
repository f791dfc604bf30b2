// The host side of the file tool: folder enumeration, masks, attributes and locks, each in the
// form the Windows file functions answer, so cls_FileTool's members read like their algorithms.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace zrv::stavik::filetool {

// Whether the mask holds a wildcard.
bool hasWildcards(std::string_view mask) noexcept;

// One folder entry: its name as the host spells it, converted to 1252, and what it is. A link is
// reported as what it points to, with `link` set; a dangling link is a file.
struct Entry {
  std::string name;
  std::string host;
  bool folder = false;
  bool link = false;
};
// A host folder (empty: the current one) and a host name in it.
std::string join(const std::string& hostFolder, std::string_view hostName);
// Calls `each` for every entry of the host folder except "." and ".."; stops early when `each`
// answers false. Answers false when the folder cannot be read.
bool forEachEntry(const std::string& hostFolder, const std::function<bool(const Entry&)>& each);

// Attribute bits (1 read-only, 2 hidden, 4 system, 16 folder, 32 archive) of a host name; -1
// when it does not exist. Links are followed.
int32_t attributes(const std::string& host);
// Sets read-only, hidden, system and archive; answers false when the name cannot be changed.
bool setAttributes(const std::string& host, int32_t bits);
bool isReadOnly(const std::string& host);

// Whether an open of another file description holds an advisory lock on the file (ours or another
// process's), so that it may not be changed now.
bool isHeld(const std::string& host);

// Copies a host file over a host target: the copy is written as a new file beside the target and
// renamed over it, so a failed copy leaves the target as it was and a program that has the old
// file open or mapped (a loaded library) keeps reading the old content. Permission bits and the
// last-write time come from the source; a link at the target is replaced, never written through.
bool copyOver(const std::string& hostFrom, const std::string& hostTo);

// The last access and last write times that a TIMEINFO text of the file tool holds, as host
// times; false for a text that holds none.
bool timesOfInfo(const std::string& info, struct timespec (&times)[2]);

// The name of the extended attribute that keeps hidden, system, archive and read-only.
inline constexpr const char* kAttribName = "user.zrv.attrib";

}  // namespace zrv::stavik::filetool
