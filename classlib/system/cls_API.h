// The API service (sys_Global.API, mdl_Global::hAPI inside the library): one per thread, the
// door to the shell and desktop wrappers. It has no code of its own; it hands out its workers,
// each made when first asked for and kept as long as the service: FILE (opening, running and
// waiting for programs, the trash, recent documents), FOLDER (the special folders), LINK
// (link folders and link files), SYSTEM (system information), GUI (window functions) and DRAW
// (drawing helpers).
#pragma once

#include <string_view>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_APIDraw;
class cls_APIFile;
class cls_APIGUI;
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
  Ref<cls_APIGUI> GUI();
  void setGUI(const Ref<cls_APIGUI>& pValue) { gui_ = pValue; }
  Ref<cls_APILink> LINK();
  void setLINK(const Ref<cls_APILink>& pValue) { link_ = pValue; }
  Ref<cls_APISystem> SYSTEM();
  void setSYSTEM(const Ref<cls_APISystem>& pValue) { system_ = pValue; }
  Ref<cls_APIDraw> DRAW();
  void setDRAW(const Ref<cls_APIDraw>& pValue) { draw_ = pValue; }

 private:
  static ObjectRef orMissing(const ObjectRef& held, std::string_view name);

  Ref<cls_APIFile> file_;
  Ref<cls_APIFolder> folder_;
  Ref<cls_APIGUI> gui_;
  Ref<cls_APILink> link_;
  Ref<cls_APISystem> system_;
  Ref<cls_APIDraw> draw_;
};

namespace mdl_Global {
// The calling thread's API service.
Ref<cls_API> hAPI();
}  // namespace mdl_Global

}  // namespace zrv::stavik
