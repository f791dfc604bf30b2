// The string package: tmp_FileIO over one package text in memory.
#pragma once

#include <string>

#include "classlib/core/Interfaces.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_StringPackage : public Object, public tmp_FileIO {
  ZRV_OBJECT(cls_StringPackage)
 public:
  cls_StringPackage();
  ~cls_StringPackage() override;

  // The text is copied into the package, so later changes to rBuffer don't reach it. An empty
  // buffer opens for output only, and reading items from it then raises. pOpenMode, pRaiseError,
  // pAllowInternet and pProcess are ignored.
  bool OPENBUFFER(std::string& rBuffer, int32_t pOpenMode = 1, const std::string& pPassword = "",
                  bool pRaiseError = true, bool pAllowInternet = true, const ObjectRef& pProcess = nullptr);
  // Returns what was stored since the last OPENBUFFER. The output survives closing, so a second
  // call returns it again.
  std::string CLOSEBUFFER();
  void PASSWORD(const std::string& pNewPassword = "", bool pMorphing = true);
  bool OPENED() const;
  // Counts output bytes once something is stored, input pieces before that; 0 while closed.
  int32_t SIZE();
  bool ENDOFFILE() override;
  int32_t POSITION() override;
  void letPOSITION(int32_t pValue);
  void STOREDIRECT(std::string& rData) override;
  void STORELINE(const std::string& rData) override;
  void READLINE(std::string& rData) override;
  std::string READDIRECT(int32_t pLen) override;
  std::string READALL();
  void READ(ParamArray rData) override;
  Variant READFNC() override;
  void STORE(ParamArray rData) override;
  void STOREPROPERTY(const std::string& pName, const Variant& pValue, int32_t pIndent = 4) override;
  void READPROPERTY(std::string& rName, Variant& rValue, bool pRaiseError = true) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace zrv::stavik
