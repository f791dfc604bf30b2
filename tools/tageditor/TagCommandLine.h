// The update-tag editor's command line: the arguments cut at blanks outside double quotes and
// parentheses, the switches ("/" or "-", any case) in the order given, the file argument and the
// folder argument (the last of each wins), and the help text the editor shows for it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zrv::prelton {

struct CommandLine {
  // Upper case, without the leading "/" or "-", in the order given.
  std::vector<std::string> switches;
  // Outer blanks and enclosing quotes removed; "" when none was given.
  std::string file;
  // An existing folder, normalised to end with "\"; "" when none was given.
  std::string folder;

  bool has(const std::string& name) const;
};

// Reads the command line; isFolder answers whether an argument (a Windows path) names an existing
// folder. A host path ("/tmp/a.zrv-udt": a "/" first and another one later, which no switch name
// holds) is taken over as the Windows path that names the same file.
// Arguments that are empty after trimming count for nothing.
CommandLine readCommandLine(const std::string& command, const std::function<bool(const std::string&)>& isFolder);

// The eleven lines of the help window, each switch part padded to 21 characters and each line
// ended by a carriage return alone.
std::string helpText();

}  // namespace zrv::prelton
