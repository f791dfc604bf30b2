// The late-bound member table shared by the file classes (record, universal text and compact
// file): the same members in the same slot order, so callers use them interchangeably. The
// members themselves are FileBase's.
#pragma once

#include "platform/Declare.h"

namespace zrv::stavik {

template <class C>
void describeFileMembers(ClassBuilder<C>& c) {
  c.implements("tmp_FileIO");
  c.method("OPENURL", &C::OPENURL,
           {"pFilename", opt("pOpenMode", int32_t{1}), opt("pPassword", ""), opt("pRaiseError", true),
            opt("pAllowInternet", true), opt("pProcess")});
  c.method("CLOSEURL", &C::CLOSEURL);
  c.method("PASSWORD", &C::PASSWORD, {opt("pNewPassword", ""), opt("pMorphing", true)});
  c.prop("POSITION", &C::POSITION, static_cast<void (C::*)(int32_t)>(&C::letPOSITION));
  c.get("SIZE", &C::SIZE);
  c.method("ENDOFFILE", &C::ENDOFFILE);
  c.method("STOREDIRECT", &C::STOREDIRECT, {"rData"});
  c.method("STORELINE", &C::STORELINE, {"rData"});
  c.method("READDIRECT", &C::READDIRECT, {"pLen"});
  c.method("READLINE", &C::READLINE, {"rData"});
  c.method("READALL", &C::READALL);
  c.method("STORE", &C::STORE, {"rData"});
  c.method("READ", &C::READ, {"rData"});
  c.method("READFNC", &C::READFNC);
  c.method("STOREPROPERTY", &C::STOREPROPERTY, {"pName", "pValue", opt("pIndent", int32_t{4})});
  c.method("READPROPERTY", &C::READPROPERTY, {"rName", "rValue", opt("pRaiseError", true)});
}

}  // namespace zrv::stavik
