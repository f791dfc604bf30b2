// The file list's late work after a listing: each file's size and date, and the picture and
// description of each file type seen for the first time. A listing shows names at once; the
// window's 20 ms timer then calls tick() until it answers false.
//
// Per tick the rows fill in list order, as one pass of the classic loader would: rows whose type
// is already in the shared image lists take it at once, at most one new type is looked up, and one
// file gets its size and date. The tick then goes on with the next pass while less than 10 ms
// (by the runtime's clock) have gone since it began, so a fast machine fills a folder in few
// ticks; a clock advancing 10 ms per reading gives exactly one pass per tick. The cursor keeps the
// first row still without a size and the rows waiting for a type apart, so a pass costs what it
// changes, not the length of the list. The timer stops only after a pass finds nothing left.
//
// Only file rows (a sort key beginning "B") are sized and dated; every other row gets "-" in both
// columns without a lookup. A type without any icon is still resolved: its "EXT." key takes the
// generic "FILE" picture with the description the lookup gave, so every row resolves, later
// types are not starved and the timer stops.
//
// Types are looked up in the registry's ClassesRoot (the machine hive's Software\Classes):
// ".ext" names a class, whose "DefaultIcon" gives "file,index" and whose default value the
// description ("Unbekannt" when missing); an extension without a class may have a "DefaultIcon"
// of its own. The lookup reads only: no key is made for an extension. Where no class is named,
// the desktop's shared-mime-info data gives the description and the resource library's
// "Ico\32\Computer\Files\<ext>.ico" the picture, when it holds one. Icon texts are read from icon
// and program files only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/files/FolderView.h"
#include "dialogs/files/MimeTypes.h"
#include "platform/Declare.h"

namespace zrv::gorvan {

class IconLoader {
 public:
  static constexpr int kInterval = 20;      // ms, the window's timer
  static constexpr uint64_t kBudget = 10;   // ms a tick may go on

  IconLoader();

  // What a file row needs from the file tool.
  struct FileFacts {
    bool exists = false;
    std::string size;                 // the kilobyte text ("" when it gave none)
    std::optional<std::string> date;  // "yyyy-mm-dd", none when the date could not be read
  };
  // What a type lookup found.
  struct TypeFacts {
    std::string iconText;        // "file,index" of the registry, "" for none
    std::string typeText;        // the description
    std::string libraryPicture;  // a library path to take the picture from ("" for none)
  };

  // --- Set by the window ----------------------------------------------------------------------
  bool german = false;  // the language of shared-mime-info's descriptions
  // The rows the listing made; the loader writes sub-items 1-3 and the icon keys.
  std::vector<FolderRow>* rows = nullptr;
  std::function<void(size_t index)> rowChanged;
  std::function<void(bool enabled)> setTimer;
  // The shared image lists (frm_ResourceFile::connect sets these): whether img_Icon32 holds a
  // key, that image's tag, storing a picture under a key in both lists with a tag, and storing
  // the generic "FILE" picture under a key. The adders answer whether the key is there after.
  std::function<bool(const std::string& key)> hasPicture;
  std::function<std::string(const std::string& key)> pictureTag;
  std::function<bool(const std::string& key, const ObjectRef& picture, const std::string& tag)> addPicture;
  std::function<bool(const std::string& key, const std::string& tag)> addGenericPicture;
  // Replaceable lookups; each defaults to the real one.
  std::function<FileFacts(const std::string& path)> fileFacts;
  std::function<TypeFacts(const std::string& extension)> lookupType;
  std::function<ObjectRef(const std::string& file, int32_t index)> extractIcon;
  std::function<ObjectRef(const std::string& libraryPath)> libraryPicture;

  // --- Running --------------------------------------------------------------------------------
  // The rows changed (a new listing, a search): the work is found again and the timer goes on.
  void start();
  // The OK and Abort commands and the closing of the window: the timer goes off.
  void stop();
  bool running() const { return running_; }
  // One Timer event; false once it switched the timer off.
  bool tick();
  int ticks() const { return ticks_; }
  int lookups() const { return lookups_; }

  // --- The pieces, for tests and the fuzz target ---------------------------------------------------
  // "file,index": the file before the first ",", the index read as a number after it (leading
  // blanks and a sign allowed, rounded); no "," gives index 0 and the whole text.
  static std::pair<std::string, int32_t> splitIconText(const std::string& pText);
  // The extension of a row's key (upper case, without the dot; "" for none).
  static std::string extensionOf(const std::string& pKey);
  // ClassesRoot, then the type data (descriptions German or English).
  static TypeFacts hLookupType(const std::string& pExtension, MimeTypes& pMime, bool pGerman);
  static FileFacts hFileFacts(const std::string& pPath);

 private:
  // One pass of the classic loader; true when it ended on a size (more may follow).
  bool pass(bool& pMore);
  void resolveType(size_t pIndex, bool& pLookedUp, bool& pMore, bool& pDone);
  bool resolveNewType(const std::string& pKey, const std::string& pExtension, std::string& rTypeText);

  bool running_ = false;
  size_t sizeCursor_ = 0;
  std::vector<size_t> waiting_;  // rows with a size, waiting for their type, in list order
  int ticks_ = 0;
  int lookups_ = 0;
  MimeTypes mime_;
};

}  // namespace zrv::gorvan
