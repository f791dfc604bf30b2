/*
 * Cuts the command line into pieces and sorts them into switches, a folder and a file; the
 * editor's batch start then asks for the switches by name through has(). File and folder names
 * pass through blank trimming, unquoting and the path conversion before they are stored. The help
 * text comes from a table of switch parts and German descriptions.
 */
#include "tools/tageditor/TagCommandLine.h"

#include <algorithm>

#include "classlib/data/cls_Collection.h"
#include "classlib/strings/cls_StringParse.h"
#include "classlib/tools/cls_StringCode.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::prelton {

namespace {

std::string trimmedBlanks(std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && text[first] == ' ') ++first;
  while (last > first && text[last - 1] == ' ') --last;
  return std::string(text.substr(first, last - first));
}

// A name given on a Linux command line is a host path; the framework works on Windows paths.
std::string windowsPath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return path::toWindows(toUtf8(name));
  return name;
}

}  // namespace

bool CommandLine::has(const std::string& name) const {
  return std::find(switches.begin(), switches.end(), name) != switches.end();
}

CommandLine readCommandLine(const std::string& command, const std::function<bool(const std::string&)>& isFolder) {
  CommandLine line;
  const auto pieces = stavik::cls_StringParse::complex(command, " ", "(", ")", "\"");
  for (const std::string& piece : pieces->items()) {
    if (piece.empty()) continue;
    // A switch name holds no "/": an argument with a second one is a host path (/tmp/a.zrv-udt).
    if (piece[0] == '-' || (piece[0] == '/' && piece.find('/', 1) == std::string::npos)) {
      // "/load" and "-Load" are both stored as LOAD. has() compares exactly, so its callers must
      // ask in upper case and without the leading sign.
      line.switches.push_back(upper(piece.substr(1)));
      continue;
    }
    // The blanks go first so that the quotes are outermost when unquote looks at the text. The
    // quotes go before windowsPath, which tests the first character for "/".
    const std::string name = windowsPath(stavik::cls_StringCode::unquote(trimmedBlanks(piece)));
    if (name.empty()) continue;
    // With an empty isFolder function the name is taken as a file.
    if (isFolder && isFolder(name)) {
      line.folder = stavik::cls_StringURL::pathNorm(name);
    } else {
      line.file = name;
    }
  }
  return line;
}

std::string helpText() {
  static const struct {
    const char* switchPart;
    const char* description;
  } kLines[] = {
      {"/LOAD <Datei>", "L\xE4" "dt die angegebene ZRV-UDT-Datei"},
      {"/CORE", "Importiert die aktuelle Core-Version"},
      {"/EXE oder /DLL", "Import die Versionsnummer der zugeh\xF6rigen EXE oder DLL"},
      {"/NEEDCORE", "Aktualisiert die Versionsnummer der ben\xF6tigten Rivi Dadudavado"},
      {"/NEEDINTERFACE", "Aktualisiert die Versionsnummer des ben\xF6tigten Interfaces"},
      {"/BUILD", "Aktualisiert die Build-Nummer"},
      {"/COPYVERSION", "Kopiert die komplette Versionsnummer in die Zwischenablage"},
      {"/EXPORTXML", "Erstellt die XML-Datei neu"},
      {"/XMLFOLDER <Ordner>", "Erzeugt zu allen EXE-Dateien in dem Ordner XML-Dateien"},
      {"/QUIT", "Beendet das Programm nach dem Abarbeiten der Befehle"},
      {"/? oder /HELP", "Dieser Bildschirm"},
  };
  std::string text;
  for (const auto& l : kLines) {
    std::string part = l.switchPart;
    // "/CORE" (5 characters) gets 16 blanks; the max keeps a part longer than 21 from being cut.
    part.resize(std::max<size_t>(part.size(), 21), ' ');
    text += part + l.description + "\r";
  }
  return text;
}

}  // namespace zrv::prelton
