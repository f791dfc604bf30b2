// The resource lookup (sys_Global.RESOURCE, mdl_Global::hResource): icons, pictures and texts of
// the framework's resource library by logical name, such as "Ico\20\Computer\Signs\OK.ico".
//
// The library lies in package archives (".zrv-arc") in the core resource folder and in the
// current folder; the thread's package cache (ResourceCache.h) keeps them open. Each item asked
// for is extracted once into a cache file of the temporary folder, named
//   "zrv-resource-cache-" + thread number + "-" + item name with every "\" turned into "-",
// and loaded from there; with AUTOCACHE icons move into the in-memory list of their size instead
// and their cache file goes. Names:
//   - "/" counts as "\"; a ".." part is never looked up (a miss), nor is a name holding a zero
//     byte;
//   - "package@item" loads the package file first (a missing one is passed over);
//   - "a#b#c" draws b and c over a at its top-left corner, on magenta, which the icon conversion
//     turns transparent again;
//   - a name no package holds is tried again as "_COMPAT\" + name.
//
// Cache files are safe to keep in the temporary folder: they are written under a fresh exclusive
// name and moved into place only where nothing stands (a link found there is removed, never
// followed), and read without following links.
//
// A miss gives, for pictures (ICO, BMP, JPG, GIF), the picture of
// "Ico\32\Computer\Signs\Critical.ico" when pReturnDefaultIcon is True, else error 4000
// "HRESOURCE.ITEM" "Resource not found: <name as last tried>" when pRaiseError is True and the
// flag ID_ResourceFlag_NoError is not given, else Empty; other types give "" without an error.
//
// Creating an object registers the thread with the cache cleaner in the user hive (the Run value
// only when the cleaner program is installed), clears cache files an earlier thread of the same
// number left behind (the first object of a thread only) and, while the thread's cache is empty,
// loads every package of the core resource folder and then of the current folder. Releasing an
// object deletes the thread's cache files.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/app/cls_Process.h"
#include "classlib/data/cls_Collection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_ResourceFlags : int32_t {
  ID_ResourceFlag_Normal = 0,
  ID_ResourceFlag_ForceBitmap = 2,  // icons as stored, past the in-memory lists
  ID_ResourceFlag_NoError = 4,      // a miss raises nothing
};

enum enm_ResourceAutoComplete : int32_t {
  ID_ResourceAutoComplete_Ico16 = 16,
  ID_ResourceAutoComplete_Ico20 = 20,
  ID_ResourceAutoComplete_Ico32 = 32,
};

class cls_Resource : public Object {
  ZRV_OBJECT(cls_Resource)
 public:
  cls_Resource();
  ~cls_Resource() override;
  cls_Resource(const cls_Resource&) = delete;
  cls_Resource& operator=(const cls_Resource&) = delete;

  // Puts an icon into the in-memory list of its size (and removes its cache file); a name that no
  // package holds, or that is no icon, leaves the lists alone.
  void CACHE(const std::string& pFilename);
  // A picture object, a text, or Empty (see above).
  Variant ITEM(const std::string& pFilename, int32_t pFlags = 0, bool pRaiseError = true, bool pReturnDefaultIcon = true);
  // The merged listing of the thread's packages; pProcess is not used.
  Ref<cls_Collection> CONTENT(const std::string& pPath = "", bool pDirectories = false, bool pCascade = false,
                              bool pIncludeFullPathes = true, const Ref<cls_Process>& pProcess = nullptr);
  // Loads one more package file. False when no file stands there (nothing is created or recorded)
  // or opening it failed; True when it is open, also when it was loaded before.
  bool INCLUDE(const std::string& pFile);
  // A short icon name made a library path: "OK" with 20 gives "Ico\20\Computer\Signs\OK.ico".
  // Empty for an empty name; other sizes give the name unchanged.
  Variant COMPLETE(const std::string& pResource, int32_t pAutoCompleteType = 20);
  // Deletes the ".ico" and then the ".tmp" cache files of a thread (this one when pThreadID is
  // empty); a number that is not plain digits deletes nothing.
  void CLEAN(const std::string& pThreadID = "");

  // The cache file's host path for an item name (after any package prefix), in the calling
  // thread's temporary folder.
  static std::string cacheFileOf(const std::string& item);

 private:
  Variant miss(const std::string& name, const std::string& tried, int32_t flags, bool raiseError, bool defaultIcon);
  bool hExists(const std::string& name);
  void hExtract(const std::string& name, const std::string& cacheFile);
  void composeOverlay(const std::string& name, const std::string& cacheFile);
};

namespace mdl_Global {
// The calling thread's shared resource lookup (sys_Global.RESOURCE).
Ref<cls_Resource> hResource();
}  // namespace mdl_Global

}  // namespace zrv::stavik
