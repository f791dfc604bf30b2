/*
 * Publishes the control block's members by name and implements the two calls that change its error
 * record as a whole. ERRORRAISE fills the error fields together and ERRORCLEAR empties them
 * together, while the flags and the result are plain fields that their users set directly.
 */
#include "classlib/script/cls_ScriptControl.h"

#include "classlib/Library.h"
#include "classlib/script/cls_Script.h"
#include "classlib/script/cls_ScriptVar.h"

namespace zrv::stavik {

ZRV_CLASS(cls_ScriptControl, kLibrary, ClassKind::Creatable, "") {
  c.field("BREAKS", &cls_ScriptControl::BREAKS);
  c.field("JUMPTO", &cls_ScriptControl::JUMPTO);
  c.field("RESULT", &cls_ScriptControl::RESULT);
  c.field("RERUN", &cls_ScriptControl::RERUN);
  c.field("QUIT", &cls_ScriptControl::QUIT);
  c.field("ERRORLEVEL", &cls_ScriptControl::ERRORLEVEL);
  c.field("ERRORID", &cls_ScriptControl::ERRORID);
  c.field("ERRORMESSAGE", &cls_ScriptControl::ERRORMESSAGE);
  c.field("ERRORCONTEXT", &cls_ScriptControl::ERRORCONTEXT);
  c.propSet("ERRORSCRIPT", &cls_ScriptControl::ERRORSCRIPT, &cls_ScriptControl::setERRORSCRIPT);
  c.propSet("ERRORVAR", &cls_ScriptControl::ERRORVAR, &cls_ScriptControl::setERRORVAR);
  c.field("ERRORLINE", &cls_ScriptControl::ERRORLINE);
  c.field("ERRORFILE", &cls_ScriptControl::ERRORFILE);
  c.method("ERRORCLEAR", &cls_ScriptControl::ERRORCLEAR);
  c.method("ERRORRAISE", &cls_ScriptControl::ERRORRAISE,
           {"pLevel", "pID", opt("pMsg", ""), opt("pContext", ""), opt("pLine", int32_t{0}), opt("pFile", ""),
            opt("pScript"), opt("pVar")});
}

// Touches the error record only: BREAKS, JUMPTO, RESULT, RERUN and QUIT keep their values, so
// clearing an error never cancels a pending jump or loses a result.
void cls_ScriptControl::ERRORCLEAR() {
  ERRORLEVEL = 0;
  ERRORID = 0;
  ERRORMESSAGE.clear();
  ERRORCONTEXT.clear();
  ERRORFILE.clear();
  ERRORLINE = 0;
  errorScript_.reset();
  errorVar_.reset();
}

// Each error field is written, so an argument left out wipes what an earlier error stored there: a
// call with level, id and message alone sets ERRORLINE to 0 and ERRORSCRIPT to nothing.
void cls_ScriptControl::ERRORRAISE(int32_t pLevel, int32_t pID, const std::string& pMsg, const std::string& pContext,
                                   int32_t pLine, const std::string& pFile, const Ref<cls_Script>& pScript,
                                   const Ref<cls_ScriptVar>& pVar) {
  ERRORLEVEL = pLevel;
  ERRORID = pID;
  ERRORMESSAGE = pMsg;
  ERRORCONTEXT = pContext;
  ERRORLINE = pLine;
  ERRORFILE = pFile;
  errorScript_ = pScript;
  errorVar_ = pVar;
}

}  // namespace zrv::stavik
