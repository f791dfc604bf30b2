// What the desktop's shared-mime-info data says about a file extension: the type ("text/plain")
// by the glob list, and the type's description in German or English by its own XML file. The file
// dialog asks it where the registry's ClassesRoot names no class for an extension.
//
// Only simple globs ("*.txt") count, the highest weight first, then the first line; extensions are
// compared without regard to case. Descriptions are read once per type and kept. Both readers take
// any text: a line or element they cannot read is passed over.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace zrv::gorvan {

class MimeTypes {
 public:
  // The data folder (normally /usr/share/mime); an empty one reads the first of
  // $XDG_DATA_HOME/mime and the $XDG_DATA_DIRS entries that holds a glob list.
  explicit MimeTypes(std::string pFolder = {});

  // The type of an extension without its dot, "" when none.
  std::string typeOf(const std::string& pExtension);
  // The type's description (UTF-8 turned into the system's code page), German when pGerman and
  // the data has one, else English; "" when none.
  std::string comment(const std::string& pType, bool pGerman);

  // The readers, for tests and the fuzz target.
  // "weight:type:glob[:flags]" lines of globs2 (or "type:glob" lines of globs) into extension ->
  // type, upper-cased extensions, the first line of the highest weight kept.
  static std::unordered_map<std::string, std::string> parseGlobs(std::string_view pText);
  // The <comment> of the language ("de") or, with an empty language, the one without xml:lang;
  // entities decoded; "" when missing.
  static std::string parseComment(std::string_view pXml, std::string_view pLanguage);

 private:
  void load();

  std::string folder_;
  bool loaded_ = false;
  std::unordered_map<std::string, std::string> globs_;
  std::unordered_map<std::string, std::string> comments_;  // type + "|de" or "|en"
};

}  // namespace zrv::gorvan
