/*
 * Reports version numbers and describes the running library as an update tag. MAJOR, MINOR,
 * REVISION and BUILD come from kVersion, while INSTALLED reads a stored setting, so the two can
 * differ. UPDATETAG creates the tag by class name and hands it to fillUpdateTag, which writes one
 * member at a time so that a refused one does not stop the rest.
 */
#include "classlib/app/cls_CoreVersion.h"

#include <sys/stat.h>

#include <ctime>

#include "classlib/Library.h"
#include "classlib/app/cls_Core.h"
#include "platform/AppInfo.h"
#include "platform/ClassRegistry.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CoreVersion, kLibrary, ClassKind::NotCreatable, "") {
  c.method("BUILD", &cls_CoreVersion::BUILD);
  c.method("UPDATETAG", &cls_CoreVersion::UPDATETAG);
  c.get("MAJOR", &cls_CoreVersion::MAJOR);
  c.get("MINOR", &cls_CoreVersion::MINOR);
  c.get("REVISION", &cls_CoreVersion::REVISION);
  c.get("INSTALLED", &cls_CoreVersion::INSTALLED);
}

namespace {
constexpr const char* kTagClass = "ZRV_Stavik.cls_AppUpdateTag";
// With revision 7, BUILD gives 7 + 15 = 22. BUILD and fillUpdateTag both add this offset and must
// stay in step.
constexpr int32_t kBuildOffset = 15;

// Catches Error only; an exception of another type still reaches the caller.
void letQuietly(const ObjectRef& tag, const char* member, const Variant& value) {
  try {
    dispatch::let(tag, member, value);
  } catch (const Error&) {
    // A tag without this member keeps its own value.
  }
}
}  // namespace

int32_t cls_CoreVersion::BUILD() const { return kVersion.revision + kBuildOffset; }
int32_t cls_CoreVersion::MAJOR() const { return kVersion.major; }
int32_t cls_CoreVersion::MINOR() const { return kVersion.minor; }
int32_t cls_CoreVersion::REVISION() const { return kVersion.revision; }

std::string cls_CoreVersion::INSTALLED() const { return cls_Core::setting(reg::LocalMachine, "", "Version"); }

void cls_CoreVersion::fillUpdateTag(const ObjectRef& tag) {
  if (!tag) return;
  letQuietly(tag, "NAME", Variant("Talvor Rivi Dadudavado"));
  letQuietly(tag, "BUILD", Variant(kVersion.revision + kBuildOffset));
  letQuietly(tag, "MAJOR", Variant(int32_t{kVersion.major}));
  letQuietly(tag, "MINOR", Variant(int32_t{kVersion.minor}));
  letQuietly(tag, "REVISION", Variant(int32_t{kVersion.revision}));
  // The library file: the shared object this code is in.
  const app::Module self = app::moduleOf(reinterpret_cast<const void*>(&cls_CoreVersion::fillUpdateTag));
  struct stat st {};
  // Without a host path, or when stat fails, SIZE and DATETIME stay untouched and the members
  // below are still written.
  if (!self.hostFile.empty() && ::stat(self.hostFile.c_str(), &st) == 0) {
    // A double holds sizes beyond the 2 GB limit of a 32-bit integer.
    letQuietly(tag, "SIZE", Variant(static_cast<double>(st.st_size)));
    std::tm tm{};
    const std::time_t t = st.st_mtime;
    if (localtime_r(&t, &tm) != nullptr) {
      datetime::Parts p;
      // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
      p.year = tm.tm_year + 1900;
      p.month = tm.tm_mon + 1;
      p.day = tm.tm_mday;
      p.hour = tm.tm_hour;
      p.minute = tm.tm_min;
      // tm_sec may be 60 in a leap second, so it is held at 59.
      p.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
      if (auto d = datetime::fromParts(p)) letQuietly(tag, "DATETIME", Variant(*d));
    }
  }
  letQuietly(tag, "NEEDCORE", Variant(int32_t{-1}));
  letQuietly(tag, "NEEDINTERFACE", Variant(int32_t{0}));
  letQuietly(tag, "TAGURL", Variant(cls_Core::setting(reg::LocalMachine, "Update", "TagURL")));
  letQuietly(tag, "DOWNLOADURL", Variant(cls_Core::setting(reg::LocalMachine, "Update", "DownloadURL")));
  letQuietly(tag, "UPDATEURL", Variant(cls_Core::setting(reg::LocalMachine, "Update", "UpdateURL")));
}

ObjectRef cls_CoreVersion::UPDATETAG() const {
  ObjectRef tag;
  // Looking the class up first makes an unregistered one end in the error below; a null result
  // from create ends there too.
  if (ClassRegistry::instance().find(kTagClass) != nullptr) tag = ClassRegistry::instance().create(kTagClass);
  if (!tag)
    raise(err::Framework, "CORE.UPDATETAG", "Update tags are not available in this version of the library.");
  fillUpdateTag(tag);
  return tag;
}

}  // namespace zrv::stavik
