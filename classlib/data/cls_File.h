// The record file: typed items over a disk file (tmp_FileIO).
#pragma once

#include <string>

#include "classlib/core/Interfaces.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_FileOpenMode : int32_t {
  ID_FileOpen_Input = 1,
  ID_FileOpen_Output = 2,
  ID_FileOpen_Append = 3,
  ID_FileOpen_Random = 4,
  ID_FileOpen_Binary = 5,
};

class cls_File : public Object, public tmp_FileIO {
  ZRV_OBJECT(cls_File)
 public:
  cls_File();
  ~cls_File() override;

  bool OPENURL(const std::string& pFilename, int32_t pOpenMode = 1, const std::string& pPassword = "",
               bool pRaiseError = true, bool pAllowInternet = true, const ObjectRef& pProcess = nullptr);
  void CLOSEURL();
  void PASSWORD(const std::string& pNewPassword = "", bool pMorphing = true);
  int32_t POSITION() override;
  void letPOSITION(int32_t pValue);
  int32_t SIZE();
  bool ENDOFFILE() override;
  void STOREDIRECT(std::string& rData) override;
  void STORELINE(const std::string& rData) override;
  std::string READDIRECT(int32_t pLen) override;
  void READLINE(std::string& rData) override;
  std::string READALL();
  void STORE(ParamArray rData) override;
  void READ(ParamArray rData) override;
  Variant READFNC() override;
  void STOREPROPERTY(const std::string& pName, const Variant& pValue, int32_t pIndent = 4) override;
  void READPROPERTY(std::string& rName, Variant& rValue, bool pRaiseError = true) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace zrv::stavik
