/*
 * Fills in the size, date, type text and icon of file rows a little at a time, driven by a timer.
 * start() queues the rows that have a size but no type yet, and tick() repeats pass() until its
 * time budget is used or nothing is left. A pass first settles queued types, then measures the
 * next row without a size and queues that row if its icon is still the waiting one. Type pictures
 * are stored under "EXT." and the extension, so one lookup serves later rows of that extension.
 * Work is kept as indexes into the shared row list, so a rebuilt list needs start() again.
 */
#include "dialogs/files/IconLoader.h"

#include <sys/stat.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "classlib/resources/cls_Graphics.h"
#include "classlib/resources/cls_GraphicsFiles.h"
#include "classlib/resources/cls_Resource.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/mdl_Registry.h"
#include "classlib/tools/mdl_Tools.h"
#include "dialogs/common/mdl_CoreDevWrapper.h"
#include "platform/Clock.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::gorvan {

namespace {

constexpr const char* kWaitKey = "WAITLOAD";

// Only std::exception is caught. Whatever the step assigned before throwing stays, so callers set
// their fallback values first.
template <class F>
void ilQuietly(F&& step) {
  try {
    step();
  } catch (const std::exception&) {  // a failing step is skipped; the tick goes on
  }
}

// The default value of a ClassesRoot key, read without making the key.
std::optional<std::string> ilClassesDefault(const std::string& pKey) {
  const stavik::mdl_Registry::OpenKey key(stavik::mdl_Registry::hOpenKeyRead(stavik::ID_RegKey_Root, pKey));
  if (!key) return std::nullopt;
  return stavik::mdl_Registry::hQueryText(key.get(), "", 1000);
}

// The path of a file row in its own letter case (the key is upper case).
std::string ilRowPath(const FolderRow& pRow) {
  // A sort key "B:C:\Data\Read.txt" yields "C:\Data\Read.txt"; without the "B:" prefix the row's
  // key is used as it is.
  return pRow.sub[3].rfind("B:", 0) == 0 ? pRow.sub[3].substr(2) : pRow.key;
}

bool ilIsFileRow(const FolderRow& pRow) { return pRow.sub[3].rfind("B", 0) == 0; }

bool ilIconFile(const std::string& pFile) {
  const std::string ext = IconLoader::extensionOf(pFile);
  return ext == "ICO" || ext == "EXE" || ext == "DLL" || ext == "OCX" || ext == "CPL" || ext == "SCR";
}

}  // namespace

IconLoader::IconLoader() : german(stavik::mdl_Tools::hLocalText("1", "0") == "1") {
  fileFacts = [](const std::string& path) { return hFileFacts(path); };
  // Captures this, so german and mime_ are read at each lookup, not once here.
  lookupType = [this](const std::string& ext) { return hLookupType(ext, mime_, german); };
  extractIcon = [](const std::string& file, int32_t index) -> ObjectRef {
    // Only icon and program files hold icons; any other file named by the registry gives none.
    if (!ilIconFile(file)) return nullptr;
    const auto files = std::dynamic_pointer_cast<stavik::cls_GraphicsFiles>(mdl_CoreDevWrapper::hGraphics()->FILES());
    return files ? files->ICONEXTRACTCOLOR(file, index, false, 0xFFFFFF - 1).toObject() : nullptr;
  };
  libraryPicture = [](const std::string& path) -> ObjectRef {
    return mdl_CoreDevWrapper::hResource()->ITEM(path, 0, true, false).toObject();
  };
}

// Splits at the first comma: "C:\a.dll,-3" gives the file and -3. Without a comma, or with no
// number behind it, the index is 0; text after the number is ignored.
std::pair<std::string, int32_t> IconLoader::splitIconText(const std::string& pText) {
  const size_t comma = pText.find(',');
  if (comma == std::string::npos) return {pText, 0};
  const std::string number = pText.substr(comma + 1);
  const char* begin = number.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  int32_t index = 0;
  // Casting a double outside the int32_t range is undefined, so such values, infinities and NaN
  // leave the index at 0.
  if (end != begin && std::isfinite(value) && value > -2147483648.0 && value < 2147483647.0)
    index = static_cast<int32_t>(std::nearbyint(value));
  return {pText.substr(0, comma), index};
}

// A dot before the last separator belongs to a folder, so "C:\A.B\FILE" has no extension. "NAME."
// gives the empty text too.
std::string IconLoader::extensionOf(const std::string& pKey) {
  const size_t slash = pKey.find_last_of("\\/");
  const size_t dot = pKey.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return upper(pKey.substr(dot + 1));
}

IconLoader::FileFacts IconLoader::hFileFacts(const std::string& pPath) {
  // The file tool's EXISTS, SIZE and DATETIME in one look at the file: a name without wildcards
  // exists when it is no folder; the size is held to 32 bits; the date is the local day of the
  // last write.
  FileFacts facts;
  if (pPath.empty() || FolderView::hHasWildcard(pPath)) return facts;
  const std::string host = path::toHost(pPath);
  // stat follows symbolic links: a link shows its target's size and date, and a dangling one
  // counts as not existing.
  struct stat st {};
  if (host.empty() || ::stat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return facts;
  facts.exists = true;
  facts.size = mdl_CoreDevWrapper::hFile()->SIZEFORMAT(static_cast<double>(st.st_size > INT32_MAX ? INT32_MAX : st.st_size));
  std::tm local{};
  const time_t written = st.st_mtim.tv_sec;
  if (localtime_r(&written, &local)) {
    char text[16];
    // tm_year counts from 1900 and tm_mon from 0, so 124, 2 and 5 become "2024-03-05".
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    facts.date = text;
  }
  return facts;
}

IconLoader::TypeFacts IconLoader::hLookupType(const std::string& pExtension, MimeTypes& pMime, bool pGerman) {
  TypeFacts facts;
  // The extension's default value names its class, and the class key then holds the description
  // and the icon. An extension key that cannot be opened is treated like one without a class.
  const std::string className = ilClassesDefault("." + pExtension).value_or("");
  if (!className.empty()) {
    facts.iconText = ilClassesDefault(className + "\\DefaultIcon").value_or("");
    facts.typeText = ilClassesDefault(className).value_or("Unbekannt");
    return facts;
  }
  facts.iconText = ilClassesDefault("." + pExtension + "\\DefaultIcon").value_or("");
  // No class: the desktop's type data describes it, the library may have its picture.
  ilQuietly([&] {
    const std::string type = pMime.typeOf(pExtension);
    if (!type.empty()) facts.typeText = pMime.comment(type, pGerman);
  });
  // The library is consulted only when the registry named no icon; an empty extension would give a
  // path without a file name.
  if (facts.iconText.empty() && !pExtension.empty())
    facts.libraryPicture = "Ico\\32\\Computer\\Files\\" + pExtension + ".ico";
  return facts;
}

void IconLoader::start() {
  sizeCursor_ = 0;
  waiting_.clear();
  if (rows)
    for (size_t i = 0; i < rows->size(); ++i) {
      // Rows still without a size are left out because pass() queues them once measured; taking
      // them here would queue them twice.
      const FolderRow& r = (*rows)[i];
      if (!r.sub[0].empty() && r.icon == kWaitKey) waiting_.push_back(i);
    }
  running_ = true;
  if (setTimer) setTimer(true);
}

void IconLoader::stop() {
  running_ = false;
  if (setTimer) setTimer(false);
}

// Returns true while work remains, with the timer left running. The budget is checked after each
// pass, so every running tick makes at least one pass and a slow one can overrun it.
bool IconLoader::tick() {
  if (!running_) return false;
  ++ticks_;
  const uint64_t began = clock::tickCount64();
  for (;;) {
    bool more = false;
    const bool endedOnSize = pass(more);
    // Finished only when no row was measured and no lookup was put off. A pass that measured the
    // last row may just have queued it, so another pass must follow.
    if (!endedOnSize && !more) {
      stop();
      return false;
    }
    if (clock::tickCount64() - began >= kBudget) return true;
  }
}

bool IconLoader::pass(bool& pMore) {
  if (!rows) return false;
  std::vector<FolderRow>& list = *rows;
  // Types first: every waiting row lies before the size cursor, in list order.
  bool lookedUp = false;
  // Compacts the queue in place: unresolved indexes move to the front in their old order, and
  // those beyond the end of the list are dropped.
  size_t kept = 0;
  for (size_t w = 0; w < waiting_.size(); ++w) {
    const size_t i = waiting_[w];
    if (i >= list.size()) continue;
    bool done = false;
    resolveType(i, lookedUp, pMore, done);
    if (!done) waiting_[kept++] = i;
  }
  waiting_.resize(kept);
  // Then the first row without a size.
  while (sizeCursor_ < list.size() && !list[sizeCursor_].sub[0].empty()) ++sizeCursor_;
  if (sizeCursor_ >= list.size()) return false;
  const size_t i = sizeCursor_++;
  FolderRow& row = list[i];
  if (ilIsFileRow(row)) {
    ilQuietly([&] {
      const FileFacts facts = fileFacts(ilRowPath(row));
      if (facts.exists) {
        row.sub[0] = facts.size;
        if (facts.date) row.sub[2] = *facts.date;
      }
    });
  }
  // The dash marks folders and unreadable files as handled; an empty size would make a later
  // start() measure them again.
  if (row.sub[0].empty()) row.sub[0] = row.sub[2] = "-";
  if (row.icon == kWaitKey) waiting_.push_back(i);
  if (rowChanged) rowChanged(i);
  return true;
}

// Allows one new lookup per pass. With two TXT rows and a PDF row queued, the first TXT row is
// looked up, the second finds the stored picture, and the PDF row sets pMore and waits for the
// next pass.
void IconLoader::resolveType(size_t pIndex, bool& pLookedUp, bool& pMore, bool& pDone) {
  FolderRow& row = (*rows)[pIndex];
  const std::string ext = extensionOf(row.key);
  const std::string key = "EXT." + ext;
  if (hasPicture && hasPicture(key)) {
    row.icon = row.smallIcon = key;
    row.sub[1] = pictureTag ? pictureTag(key) : std::string();
    pDone = true;
    if (rowChanged) rowChanged(pIndex);
    return;
  }
  if (pLookedUp) {
    pMore = true;
    return;
  }
  pLookedUp = true;
  std::string typeText;
  resolveNewType(key, ext, typeText);
  row.sub[1] = typeText;
  // Resolved in any case: the generic picture stands in when the type has none.
  if (!hasPicture || hasPicture(key)) row.icon = row.smallIcon = key;
  // Set even if no picture could be stored, so a failing type is not looked up again for this row
  // during the run.
  pDone = true;
  if (rowChanged) rowChanged(pIndex);
}

bool IconLoader::resolveNewType(const std::string& pKey, const std::string& pExtension, std::string& rTypeText) {
  ++lookups_;
  TypeFacts facts;
  // A lookup that throws leaves the facts empty, which leads to the generic picture below.
  ilQuietly([&] { facts = lookupType(pExtension); });
  rTypeText = facts.typeText;
  bool stored = false;
  if (!facts.iconText.empty()) {
    ilQuietly([&] {
      const auto [file, index] = splitIconText(facts.iconText);
      const ObjectRef picture = extractIcon ? extractIcon(file, index) : nullptr;
      if (picture && addPicture) stored = addPicture(pKey, picture, rTypeText);
    });
  } else if (!facts.libraryPicture.empty()) {
    ilQuietly([&] {
      const ObjectRef picture = libraryPicture ? libraryPicture(facts.libraryPicture) : nullptr;
      if (picture && addPicture) stored = addPicture(pKey, picture, rTypeText);
    });
  }
  // Reached when the type named no picture and also when extracting or storing it failed.
  if (!stored && addGenericPicture) ilQuietly([&] { stored = addGenericPicture(pKey, rTypeText); });
  return stored;
}

}  // namespace zrv::gorvan
