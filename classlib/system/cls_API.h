// The API service (sys_Global.API, mdl_Global::hAPI inside the library): one per thread, the
// door to the shell and desktop wrappers. It has no code of its own; it hands out its workers,
// each made when first asked for and kept as long as the service: FILE (opening, running and
// waiting for programs, the trash, recent documents), FOLDER (the special folders), LINK
// (link folders and link files) and SYSTEM (system information).
//
// GUI and DRAW (window functions, drawing helpers) are not part of this version of the library:
// reading one raises 4000 "API.<NAME>" with a "not available" description until an object is set
// into it.
#pragma once

#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_APIFile;
class cls_APIFolder;
class cls_APILink;
class cls_APISystem;

class cls_API : public Object {
  ZRV_OBJECT(cls_API)
 public:
  Ref<cls_APIFile> FILE();
  void setFILE(const Ref<cls_APIFile>& pValue) { file_ = pValue; }
  Ref<cls_APIFolder> FOLDER();
  void setFOLDER(const Ref<cls_APIFolder>& pValue) { folder_ = pValue; }
  ObjectRef GUI() const { return orMissing(gui_, "GUI"); }
  void setGUI(const ObjectRef& pValue) { gui_ = pValue; }
  Ref<cls_APILink> LINK();
  void setLINK(const Ref<cls_APILink>& pValue) { link_ = pValue; }
  Ref<cls_APISystem> SYSTEM();
  void setSYSTEM(const Ref<cls_APISystem>& pValue) { system_ = pValue; }
  ObjectRef DRAW() const { return orMissing(draw_, "DRAW"); }
  void setDRAW(const ObjectRef& pValue) { draw_ = pValue; }

 private:
  static ObjectRef orMissing(const ObjectRef& held, std::string_view name);

  Ref<cls_APIFile> file_;
  Ref<cls_APIFolder> folder_;
  ObjectRef gui_;
  Ref<cls_APILink> link_;
  Ref<cls_APISystem> system_;
  ObjectRef draw_;
};

namespace mdl_Global {
// The calling thread's API service.
Ref<cls_API> hAPI();
}  // namespace mdl_Global

}  // namespace zrv::stavik
