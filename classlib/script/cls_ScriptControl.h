// The control block of a script and of every sub-script it runs: the flags through which commands
// steer the run loop, the result of a run and the last error. Nothing here raises; errors are
// recorded, and the last one wins.
#pragma once

#include <string>

#include "classlib/script/ScriptEnums.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Script;
class cls_ScriptVar;

class cls_ScriptControl : public Object {
  ZRV_OBJECT(cls_ScriptControl)
 public:
  int32_t BREAKS = 0;
  std::string JUMPTO;
  Variant RESULT;
  bool RERUN = false;
  bool QUIT = false;
  int32_t ERRORLEVEL = 0;
  int32_t ERRORID = 0;
  std::string ERRORMESSAGE;
  std::string ERRORCONTEXT;
  // Held weakly: the block belongs to the scripts it names, and a strong link would keep them alive.
  Ref<cls_Script> ERRORSCRIPT() const { return errorScript_.get(); }
  void setERRORSCRIPT(const Ref<cls_Script>& pValue) { errorScript_ = pValue; }
  Ref<cls_ScriptVar> ERRORVAR() const { return errorVar_.get(); }
  void setERRORVAR(const Ref<cls_ScriptVar>& pValue) { errorVar_ = pValue; }
  int32_t ERRORLINE = 0;
  std::string ERRORFILE;

  void ERRORCLEAR();
  void ERRORRAISE(int32_t pLevel, int32_t pID, const std::string& pMsg = "", const std::string& pContext = "",
                  int32_t pLine = 0, const std::string& pFile = "", const Ref<cls_Script>& pScript = nullptr,
                  const Ref<cls_ScriptVar>& pVar = nullptr);

 private:
  WeakLink<cls_Script> errorScript_;
  WeakLink<cls_ScriptVar> errorVar_;
};

}  // namespace zrv::stavik
