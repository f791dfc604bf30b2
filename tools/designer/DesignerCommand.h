// The designer's command line and its file type.
//
// Command line: the arguments are cut at blanks outside double quotes (the quotes stay in the
// pieces); the first pass takes the quotes off a piece longer than two characters that begins and
// ends with one, and the last piece naming an existing file is the design to open; the second
// pass acts on "/?" and "/COMPILE" ("-" for "/", any letter case) in order and ignores the rest.
//
// File type: the seven values of ".zrv-ctf" under the classes root of the registry substitute,
// and, since no file manager reads that, the user's own desktop entries: the MIME type
// "application/x-zrv-ctf" in a shared-mime-info package, a desktop entry with the action
// "Kompilieren", and the program as the type's default application. Every file is written only
// when its content differs; the desktop's database tools run only after a write and only when
// they are installed.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace zrv::oskaby {

struct CommandLine {
  std::vector<std::string> pieces;  // after the first pass
  std::string designFile;           // the last existing file, "" when none
};

// Both passes' input: the pieces, and the design file by the given existence test.
CommandLine readCommandLine(const std::string& pArguments, const std::function<bool(const std::string&)>& pExists);

enum class CommandSwitch { None, Help, Compile };
CommandSwitch switchOf(const std::string& pPiece);

// The program path the registry names: the folder with a trailing backslash and the program's
// name, with ".exe" when the lower-cased path holds none.
std::string programPath(const std::string& pFolder, const std::string& pExeName);

// Writes the registry values (results not checked).
void registerFileTypeValues(const std::string& pProgramPath);

// Where the desktop entries go: the user's data folder (XDG_DATA_HOME, else ~/.local/share) and
// configuration folder (XDG_CONFIG_HOME, else ~/.config). Empty when neither the variable nor a
// home folder is known; nothing is then written.
struct DesktopFolders {
  std::string data;
  std::string config;
};
DesktopFolders desktopFolders();

inline constexpr const char* kMimeType = "application/x-zrv-ctf";
inline constexpr const char* kDesktopEntry = "zrv-oskaby.desktop";

// Writes the desktop's entries for the program at this host path; the files it (re)wrote.
// Failures to write leave the start alone, as the registry's do.
std::vector<std::string> registerDesktopEntries(const std::string& pHostProgram, const DesktopFolders& pFolders);

// The desktop entry text for the program (Exec lines quoted for the desktop entry format).
std::string desktopEntryText(const std::string& pHostProgram);

}  // namespace zrv::oskaby
