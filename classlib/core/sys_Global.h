// The global entry object: clients reach the library's shared service objects through it without
// creating anything. One instance per thread; each getter hands out the thread's service object
// (Services.h), so sys_Global.ESTRING on a thread is always the same cls_String.
#pragma once

#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class sys_Global : public Object {
  ZRV_OBJECT(sys_Global)
 public:
  ObjectRef APPLICATION();
  ObjectRef CORE();
  ObjectRef TIME();
  ObjectRef TDC();
  ObjectRef ESTRING();
  ObjectRef EMATH();
  ObjectRef LANGUAGE();
  ObjectRef API();
  ObjectRef REG();
  ObjectRef REGISTRY();  // the same object as REG
  ObjectRef FILE();
  ObjectRef DIALOG();
  ObjectRef MENU();
  ObjectRef MOUSE();
  ObjectRef CONTROLTOOLS();
  ObjectRef RESOURCE();
  ObjectRef GRAPHICS();
  ObjectRef INTERNET();
  ObjectRef BARCODE();
  ObjectRef COLLECTIONS();
  ObjectRef POINTER();
  ObjectRef EXTERNAL();
  ObjectRef MEDIA();
  ObjectRef PORT();
  ObjectRef SCRIPT();
  ObjectRef DEVELOP();
};

// Procedures of the library's global module.
namespace mdl_Global {
// The fixed end-of-message marker of the TCP stream framing.
const std::string& hClosingSequence();
}  // namespace mdl_Global

}  // namespace zrv::stavik
