// The core's version (cls_Core.VERSION): the running library's own version, the build number
// update tags compare against, and the version the installation records.
//
// BUILD is the running library's revision + 15 (the numbering the framework's update tags have
// always used); it equals the installed core's build whenever the running library is the installed
// one. UPDATETAG describes the library as an update tag (cls_AppUpdateTag of the component
// manager), made by name because that class lives in a folder above this one; in a build without
// it the call raises 4000 "CORE.UPDATETAG".
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_CoreVersion : public Object {
  ZRV_OBJECT(cls_CoreVersion)
 public:
  int32_t BUILD() const;
  // A new update tag of the running library: NAME "Talvor Rivi Dadudavado", BUILD, MAJOR, MINOR,
  // REVISION, SIZE and DATETIME of the library file (when it exists), NEEDCORE -1, NEEDINTERFACE
  // 0, and the addresses TAGURL, DOWNLOADURL and UPDATEURL, which are installation settings
  // (machine hive Software\Talvor\Core\Update, values "TagURL", "DownloadURL", "UpdateURL";
  // empty when not set).
  ObjectRef UPDATETAG() const;
  // The running library's version (classlib/Library.h).
  int32_t MAJOR() const;
  int32_t MINOR() const;
  int32_t REVISION() const;
  // The installed core's version as the installation records it (machine value "Version"), or "".
  std::string INSTALLED() const;

  // Fills a tag object (anything with the tag's members, late-bound) as UPDATETAG does. A member
  // the tag lacks or refuses is left alone: making a tag has no failure path.
  static void fillUpdateTag(const ObjectRef& tag);
};

}  // namespace zrv::stavik
