/*
 * Turns the designer's argument string into pieces, a design file and switches, and ties the
 * design file type to the program in two places: the registry substitute and the user's desktop
 * folders. The command text stored in the registry and the Exec lines of the desktop entry both
 * put "/COMPILE" after the file, the word switchOf recognizes. For the desktop, desktopFolders
 * supplies the target folders and registerDesktopEntries builds each text, passing it to a helper
 * that writes only on a difference. A database tool runs after such a write, so a start that finds
 * all entries current changes nothing and starts no process.
 */
#include "tools/designer/DesignerCommand.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "classlib/data/cls_Collection.h"
#include "classlib/strings/cls_StringParse.h"
#include "classlib/system/cls_Registry.h"
#include "classlib/system/cls_RegistryStore.h"
#include "classlib/tools/cls_StringURL.h"
#include "classlib/tools/mdl_Registry.h"
#include "platform/Error.h"
#include "platform/Process.h"
#include "platform/Text.h"

namespace zrv::oskaby {

namespace fs = std::filesystem;

CommandLine readCommandLine(const std::string& pArguments, const std::function<bool(const std::string&)>& pExists) {
  CommandLine line;
  std::string text = pArguments;
  auto pieces = make<stavik::cls_StringParse>()->COMMANDS(text, " ", "\"", "\"");
  line.pieces = pieces->items();
  for (std::string& piece : line.pieces) {
    // The quotes must go before the existence test, which needs the bare path. A piece of just two
    // quotes has length 2 and stays as it is.
    if (piece.size() > 2 && piece.front() == '"' && piece.back() == '"') piece = piece.substr(1, piece.size() - 2);
    // Each hit overwrites the one before, so the last existing file wins. An empty pExists skips
    // the test and leaves designFile empty.
    if (pExists && pExists(piece)) line.designFile = piece;
  }
  return line;
}

// Compares the whole piece, so "/compile" matches but "/COMPILE:x" gives None.
CommandSwitch switchOf(const std::string& pPiece) {
  const std::string word = upper(pPiece);
  if (word == "/?" || word == "-?") return CommandSwitch::Help;
  if (word == "/COMPILE" || word == "-COMPILE") return CommandSwitch::Compile;
  return CommandSwitch::None;
}

std::string programPath(const std::string& pFolder, const std::string& pExeName) {
  std::string program = stavik::cls_StringURL::pathNorm(pFolder) + pExeName;
  // The search runs on a lower-cased copy, so a name such as "TOOL.EXE" gets no second suffix and
  // keeps its own case.
  if (lower(program).find(".exe") == std::string::npos) program += ".exe";
  return program;
}

void registerFileTypeValues(const std::string& pProgramPath) {
  using stavik::ID_RegKey_Root;
  auto store = stavik::mdl_Global::hReg()->STORE();
  // Program and file are quoted separately, so blanks in either path do not split it.
  const std::string command = "\"" + pProgramPath + "\" \"%1\"";
  store->STRINGVAL(ID_RegKey_Root, ".zrv-ctf\\", "Talvor Class Template File");
  store->LONGVAL(ID_RegKey_Root, ".zrv-ctf\\BrowserFlags", 8);
  store->LONGVAL(ID_RegKey_Root, ".zrv-ctf\\EditFlags", 65536);
  store->STRINGVAL(ID_RegKey_Root, ".zrv-ctf\\DefaultIcon\\", pProgramPath);
  // The literal is split after \xD6 because a hex escape takes every hex digit that follows, and
  // the "ff" of "ffnen" would become part of it.
  store->STRINGVAL(ID_RegKey_Root, ".zrv-ctf\\Shell\\", "\xD6" "ffnen");
  store->STRINGVAL(ID_RegKey_Root, ".zrv-ctf\\shell\\\xD6" "ffnen\\Command\\", command);
  store->STRINGVAL(ID_RegKey_Root, ".zrv-ctf\\shell\\Kompilieren\\Command\\", command + " /COMPILE");
}

namespace {

std::string environment(const char* name) {
  // getenv gives null for an unset variable, from which no std::string may be built; unset and
  // empty therefore look the same to callers.
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// An argument of an Exec line: quoted, with the quoting rule's escapes and then the string
// rule's (a backslash doubled), and "%" doubled for the field codes.
std::string execArgument(const std::string& arg) {
  // Readers undo the string rule first and the quoting rule second. A "$" is written as two
  // backslashes and "$"; the first step leaves one backslash and "$", the second "$". A backslash
  // itself needs four for the same reason.
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$') {
      out += "\\\\";
      out += c;
    } else if (c == '\\') {
      out += "\\\\\\\\";
    } else if (c == '%') {
      out += "%%";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string readWhole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the file when its content differs; true when it wrote. The new content goes to a
// temporary file first, so a failed write leaves the old file whole.
bool writeWhenDifferent(const fs::path& file, const std::string& content, std::vector<std::string>& written) {
  // False means either unchanged or failed, and in both cases the path is not added to written.
  // The error_code overloads keep file system errors from throwing; a folder that could not be
  // created shows up when the temporary file fails to open.
  std::error_code ec;
  if (fs::exists(file, ec) && readWhole(file) == content) return false;
  fs::create_directories(file.parent_path(), ec);
  // The temporary file lies beside its target, so the rename stays within one file system.
  const fs::path temp = file.string() + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << content;
    // Buffered output can fail as late as the flush, so it is checked before the old file is
    // replaced.
    if (!out.flush()) {
      out.close();
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  written.push_back(file.string());
  return true;
}

// The user's list of default applications with the designer's line set; every other line stays.
std::string withDefaultApplication(const std::string& list) {
  const std::string section = "[Default Applications]";
  const std::string entry = std::string(kMimeType) + "=" + kDesktopEntry;
  std::vector<std::string> lines;
  {
    std::istringstream in(list);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  bool inSection = false;
  bool sectionSeen = false;
  bool replaced = false;
  // Position before which a new entry goes: the header that follows the section, or the end of the
  // list when the section comes last.
  size_t insertAt = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (!l.empty() && l.front() == '[') {
      if (inSection) {
        insertAt = i;
        inSection = false;
      }
      if (l == section) {
        inSection = sectionSeen = true;
        insertAt = lines.size();
      }
      continue;
    }
    // The key counts only inside the section, since other sections of the list may hold the same
    // MIME type with another meaning.
    if (inSection && l.rfind(std::string(kMimeType) + "=", 0) == 0) {
      lines[i] = entry;
      replaced = true;
      break;
    }
  }
  if (replaced) {
    // The line stands already.
  } else if (!sectionSeen) {
    if (!lines.empty() && !lines.back().empty()) lines.push_back("");
    lines.push_back(section);
    lines.push_back(entry);
  } else {
    // After the section's last line that is not empty.
    size_t at = insertAt;
    while (at > 0 && lines[at - 1].empty()) --at;
    // With the section header at 0, one entry at 1, a blank at 2 and the next header at 3,
    // insertAt is 3 and at steps back to 2, so the blank still separates the sections. The
    // section's own header is not empty and stops the loop at the latest.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
  }
  std::string out;
  // Every line gets a line feed, the last one too, so a second run over the result yields the same
  // text and causes no write.
  for (const std::string& x : lines) out += x + "\n";
  return out;
}

// Runs one of the desktop's database tools when it is installed; its absence is no error.
void runTool(const char* tool, const std::string& folder) {
  const std::string program = Process::findProgram(tool);
  if (program.empty()) return;
  try {
    Process p = Process::startHost(program, {program, folder});
    p.waitFor(std::chrono::seconds(30));
  } catch (const Error&) {
    // A tool that cannot start leaves the entries as they are written.
  }
}

// The type is spelled out here and must stay equal to kMimeType, which the desktop entry and the
// default application use.
constexpr const char* kMimePackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-zrv-ctf\">\n"
    "    <comment>Talvor Class Template File</comment>\n"
    "    <glob pattern=\"*.zrv-ctf\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

}  // namespace

DesktopFolders desktopFolders() {
  DesktopFolders folders;
  const std::string home = environment("HOME");
  folders.data = environment("XDG_DATA_HOME");
  if (folders.data.empty() && !home.empty()) folders.data = home + "/.local/share";
  folders.config = environment("XDG_CONFIG_HOME");
  if (folders.config.empty() && !home.empty()) folders.config = home + "/.config";
  return folders;
}

std::string desktopEntryText(const std::string& pHostProgram) {
  // Only the program path goes through execArgument; "%f" is added afterwards, as its "%" would
  // otherwise be doubled and no longer stand for the file.
  const std::string program = execArgument(pHostProgram);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Talvor Toolbox - Data Class Designer\n"
         "Comment=Designs data classes and writes their class source\n"
         "Exec=" + program + " %f\n"
         "MimeType=" + kMimeType + ";\n"
         "Terminal=false\n"
         "Categories=Development;\n"
         "Actions=Kompilieren;\n"
         "\n"
         "[Desktop Action Kompilieren]\n"
         "Name=Kompilieren\n"
         "Exec=" + program + " %f /COMPILE\n";
}

std::vector<std::string> registerDesktopEntries(const std::string& pHostProgram, const DesktopFolders& pFolders) {
  std::vector<std::string> written;
  if (pFolders.data.empty() || pFolders.config.empty()) return written;
  // A desktop entry holds one line per key: a program path with a line break cannot be named.
  for (char c : pHostProgram)
    if (static_cast<unsigned char>(c) < 32) return written;
  const fs::path data = pFolders.data;
  const fs::path config = pFolders.config;
  // The package lies in "packages", but the tool is given the "mime" folder above it.
  if (writeWhenDifferent(data / "mime" / "packages" / "zrv-oskaby.xml", kMimePackage, written))
    runTool("update-mime-database", (data / "mime").string());
  if (writeWhenDifferent(data / "applications" / kDesktopEntry, desktopEntryText(pHostProgram), written))
    runTool("update-desktop-database", (data / "applications").string());
  const fs::path list = config / "mimeapps.list";
  // The user's list is read, amended and compared as a whole, so it is left untouched when the
  // entry already stands.
  writeWhenDifferent(list, withDefaultApplication(readWhole(list)), written);
  return written;
}

}  // namespace zrv::oskaby
