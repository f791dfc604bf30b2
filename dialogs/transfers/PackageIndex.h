// The component package index: the XML document that lists the packages a component folder can
// have (docs/FORMATS.md, "Component package index"), read into entries with what the download
// window derives from each: the local file, its companion description, the transfer source and
// whether the package fits the installed program.
//
// Entries are the root's children named FILE or UPDATETAG (any letter case), addressed by their
// position among all the root's children from 1. An entry is skipped unless the extension of its
// FILENAME or NAME is the package extension, and unless its names cannot lead elsewhere: the local
// name (FILENAME, or NAME in its place) is a plain file name (no "\", "/", ":" or ".."), and NAME
// holds no ":" or "..". UPDATETAG entries carry the builds they need and a checksum.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Variant.h"

namespace zrv::gorvan::packageindex {

struct Settings {
  std::string baseDownload;  // address or folder, ending with its separator
  std::string baseLocal;     // the component folder, ending with its separator
  std::string baseExt;       // the package extension, without the point
  int32_t coreBuild = 0;     // the installed core's build (what an absent NEEDCORE means)
};

struct Entry {
  int32_t position = 0;  // among the root's children, from 1
  bool updateTag = false;
  std::string name, fileName, title, version, date, author, description, icon, text, timeInfo;
  int32_t size = 0;
  int32_t needCore = 0;
  int32_t needInterface = 0;
  int32_t crc = 0;
  // Derived.
  std::string localFile;      // baseLocal + FILENAME (or NAME), with the extension added when it has none
  std::string companionFile;  // the local file with ".Inf" for its extension
  std::string source;         // baseDownload + NAME
  std::string shownName() const { return title.empty() ? name : title; }
  std::string shownFile() const { return fileName.empty() ? name : fileName; }
};

struct Index {
  bool valid = false;          // false: the document could not be parsed
  int32_t children = 0;        // the root's children, entries or not
  std::vector<Entry> entries;  // the accepted ones, in document order
};

// Reads a document; never raises.
Index read(std::string_view pDocument, const Settings& pSettings);

// A version text split as the fit test splits it: the major number before the first point, the
// minor before the next, the build from the whole remainder (rounded); missing parts are 0.
struct Version {
  double major = 0, minor = 0, build = 0;
};
Version split(std::string_view pVersion);
// Whether a package of pVersion fits a program of pBase: equal or lower, part by part.
bool fits(std::string_view pVersion, std::string_view pBase);

// Whether a text holds an address (the letters "HTTP" in any case).
bool isAddress(std::string_view pText);

}  // namespace zrv::gorvan::packageindex
