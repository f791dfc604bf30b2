// The thread's resource package cache: the package archives of the resource library that this
// thread has opened, asked in load order, and the in-memory icon lists of the lookup.
//
// One cache exists per thread and nothing of it is shared: a second thread starts with no
// packages and no icons, and opens the package files again itself. Packages stay open while the
// thread lives. A path is loaded once: paths are compared trimmed and in upper case.
//
// Loading never creates a file. A path where no regular file stands is passed over and not
// recorded, so a later load, once the file is there, opens it. A file that is there but cannot be
// opened as a package (damaged, foreign, a wrong password) raises the archive's error and stays
// listed as loaded, without contents: asking it again does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "classlib/app/cls_Process.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/resources/ResourceIcons.h"
#include "classlib/resources/cls_Archive.h"

namespace zrv::stavik {

class ResourceCache {
 public:
  // The calling thread's cache, made on first use.
  static ResourceCache& forThread();

  // How many package paths are listed (loaded, or failed to open).
  int32_t packageAmount() const { return static_cast<int32_t>(packages_.size()); }
  // Opens the package file at the Windows path pFile unless the path is listed already. False
  // when no file stands there (nothing is listed then); True when it was listed already or is now
  // open. Raises what opening the archive raises, the path then staying listed.
  bool packageLoad(const std::string& pFile);
  bool packageExists(const std::string& pFile) const;
  // Whether a package holds the item; the first in load order that does.
  bool itemExists(const std::string& pItem);
  // Writes the item from the first package that holds it to the Windows path pTo; nothing when
  // none holds it.
  void itemExtract(const std::string& pItem, const std::string& pTo);
  // The listings of every package in load order, each entry once (letter case ignored; the first
  // occurrence stays, with its letter case).
  Ref<cls_Collection> itemContent(const std::string& pPath, bool pDirectories, bool pCascade, bool pIncludeFullPathes);

  // The icon list of a size folder (16, 20 or 32), null for any other size.
  ResourceIconList* icons(int32_t size);

  // Whether this thread made a resource object already (its first one clears stale cache files).
  bool seenFirstObject = false;

 private:
  struct Package {
    std::string key;  // the path trimmed and in upper case
    Ref<cls_Archive> archive;
    bool open = false;
  };
  std::vector<Package> packages_;
  ResourceIconList icons16_;
  ResourceIconList icons20_;
  ResourceIconList icons32_;
};

}  // namespace zrv::stavik
