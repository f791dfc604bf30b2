/*
 * Brings the description files of a folder's components up to date and keeps their contents in
 * memory for lookup. CHECK lists the components, has the inspector write stale descriptions in
 * repeated passes, and then fills items_, from which count and ITEM answer. PARENT must be set
 * before CHECK, and ITEM finds nothing until a CHECK has run. A description that is missing or
 * unreadable at loading costs a warning, while an unset parent or an unreadable component time
 * ends CHECK with an error and an empty list.
 */
#include "classlib/components/cls_COMCache.h"

#include <sys/stat.h>

#include <cmath>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "classlib/app/cls_ProcessBatch.h"
#include "classlib/app/cls_ProcessErrors.h"
#include "classlib/app/cls_Time.h"
#include "classlib/components/cls_COMCenter.h"
#include "classlib/components/cls_COMInfo.h"
#include "classlib/components/cls_COMObjectTool.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/system/cls_FileTool.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Error.h"
#include "platform/EventLoop.h"
#include "platform/PathMap.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_COMCache, kLibrary, ClassKind::Creatable, "") {
  using C = cls_COMCache;
  c.propSet("PARENT", &C::PARENT, &C::setPARENT);
  c.method("CHECK", &C::CHECK, {"pProcess"});
  c.get("count", &C::count);
  c.get("ITEM", &C::ITEM, {"pIndexOrClass"});
}

namespace {

struct CachedComponent {
  std::string file;
  std::string name;
  std::string description;
};

// Whether the description file is missing or older than its component. A component whose time
// cannot be read is an error of the check.
bool descriptionStale(const CachedComponent& c) {
  struct stat component {};
  const std::string host = path::toHost(c.file);
  // An empty host path means the name could not be mapped, and it counts like a missing file.
  if (host.empty() || ::stat(host.c_str(), &component) != 0) raise(53, "", "File not found: " + c.file);
  struct stat description {};
  const std::string descriptionHost = path::toHost(c.description);
  if (descriptionHost.empty() || ::stat(descriptionHost.c_str(), &description) != 0) return true;
  // Nanoseconds count only within the same second: a component at 100 s 500 ns and a description
  // at 100 s 400 ns make the description stale.
  if (description.st_mtim.tv_sec != component.st_mtim.tv_sec)
    return description.st_mtim.tv_sec < component.st_mtim.tv_sec;
  return description.st_mtim.tv_nsec < component.st_mtim.tv_nsec;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

void cls_COMCache::CHECK(const Ref<cls_Process>& pProcess) {
  // Emptied before the conditions below are tested, so an error there does not leave the previous
  // descriptions behind.
  items_.clear();
  const Ref<cls_Process> process = pProcess ? pProcess : make<cls_Process>();
  const Ref<cls_ProcessBatch> batch = process->BATCH();
  const Ref<cls_ProcessErrors> errors = process->ERRORS();
  // The parent is held by a weak link; this reference keeps it alive for the whole check.
  const Ref<cls_COMCenter> centre = parent_.get();
  if (!centre || !centre->FOLDERS()) raise(err::ObjectNotSet);
  const Ref<cls_COMObjectTool> tool = centre->OBJECTTOOL();
  if (!tool) raise(err::ObjectNotSet);
  const Ref<cls_FileTool> files = mdl_Global::hFile();
  // Joined directly with the file pattern and the description names, so CURRENT has to end with a
  // path separator.
  const std::string folder = centre->FOLDERS()->CURRENT;
  EventLoop& loop = EventLoop::current();

  batch->INIT("Cache wird gepr\xFC" "ft");
  std::vector<CachedComponent> components;
  if (const Ref<cls_Collection> found = files->CONTENT(folder + "*." + centre->EXTENSION, false, false, true)) {
    for (const std::string& file : found->items()) {
      const std::string name = cls_StringURL::prefix(file);
      components.push_back({file, name, folder + name + "." + centre->INFOEXT});
    }
  }
  // The steps are announced before any work begins, and the later CHECK calls must use the same
  // "cache:" and "load:" keys.
  for (const CachedComponent& c : components)
    if (descriptionStale(c)) batch->add("Cache von " + c.name, Variant("cache:" + c.name));
  for (const CachedComponent& c : components) batch->add("Laden von " + c.name, Variant("load:" + c.name));

  batch->INIT("COM-Cache wird erstellt");
  for (int pass = 0; pass < kMaxPasses;) {
    int starts = 0;
    for (const CachedComponent& c : components) {
      // Tested afresh in every pass, so a component whose description is still not current after
      // the wait gets its inspector started again, at most three times in all.
      if (descriptionStale(c)) {
        batch->CHECK(Variant("cache:" + c.name));
        // The quotes keep a path with blanks together as one argument.
        tool->TOOL("ZRV_Fennick", c.name, "", "\"" + c.description + "\"");
        ++starts;
      }
      loop.yield();
      loop.yield();
    }
    if (starts == 0) break;
    ++pass;
    // Also runs after the last pass, which gives the inspectors started there time to write before
    // loading begins.
    mdl_Global::hTime()->WAIT(kPassWaitSeconds, true);
  }

  batch->INIT("Cache wird geladen");
  for (const CachedComponent& c : components) {
    // Only existence counts here, so a description still stale after the last pass is loaded all
    // the same.
    if (files->EXISTS(c.description)) {
      auto info = make<cls_COMInfo>();
      items_.push_back(info);
      bool loaded = false;
      try {
        // An error and an answer of False end alike, in the warning and the removal below.
        loaded = info->LOAD(c.description);
      } catch (const Error&) {
      }
      if (loaded) {
        batch->CHECK(Variant("load:" + c.name));
      } else {
        errors->add(c.description, "Cache konnte nicht gelesen werden!", "Cachedatei wurde entfernt",
                    ID_ErrorCat_Warning);
        // With the file gone, the next CHECK finds the description missing and has it written
        // anew.
        files->DELETE(c.description, false);
      }
    } else {
      errors->add(c.description, "Cache-Datei wurde nicht gefunden.", "Datei \xFC" "bersprungen", ID_ErrorCat_Warning);
    }
    loop.yield();
  }
  batch->DONE();
  errors->SHOW();
}

Ref<cls_COMInfo> cls_COMCache::ITEM(const Variant& pIndexOrClass) const {
  if (pIndexOrClass.isString()) {
    // Only the searched text is cut to its component name; ACTIVEX is just trimmed and put in
    // upper case. The first match wins, and no match gives null.
    const std::string key = cls_StringURL::prefix(upper(trimmed(pIndexOrClass.toString())));
    for (const Ref<cls_COMInfo>& info : items_)
      if (upper(trimmed(info->ACTIVEX)) == key) return info;
    return nullptr;
  }
  double position = 0;
  try {
    position = pIndexOrClass.toDouble();
  } catch (const Error&) {
    return nullptr;
  }
  // Halves go to the even neighbour in the default rounding mode: 1.5 and 2.5 both give position
  // 2, and 0.5 gives 0, which is refused.
  const double rounded = std::nearbyint(position);
  // Positions start at 1. The negated test also refuses NaN, and both limits are checked before
  // the cast to an index.
  if (!(rounded >= 1) || rounded > static_cast<double>(items_.size())) return nullptr;
  return items_[static_cast<size_t>(rounded) - 1];
}

}  // namespace zrv::stavik
