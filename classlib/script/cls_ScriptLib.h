// Command libraries of the script language and their manager.
//
// A command library implements tmp_ScriptLib and owns an int_ScriptLib companion: the companion
// carries the description (name, author, copyright, priority, security) and turns each command
// request into its EXECUTE event, which the library answers. The manager (one per thread, shared
// by every new script) offers a command to its libraries in list order until one takes it.
//
// cls_ScriptLibDefault, included by every new manager, holds flow control (RETURN, BREAK, GOTO,
// IF, DO, WHILE, END), conversions, text and date functions, dialogs and mathematics; any failure
// inside a command is recorded as error 4000 at level 1000 and the command counts as not taken.
// cls_ScriptLibFile (SHELL, INCLUDE, EXECUTE) starts programs and runs script files; no manager
// includes it by itself.
#pragma once

#include <string>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "classlib/script/ScriptEnums.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Script;

class int_ScriptLib : public Object {
  ZRV_OBJECT(int_ScriptLib)
 public:
  std::string NAME = "Unknown Scripting Library";
  std::string AUTHOR = "Unknown";
  std::string COPYRIGHT = "(c) the library's authors";
  int32_t PRIORITY = ID_LibPriority_Normal;
  int32_t SECURITY = ID_LibSecurity_NormalRisk;
  // Raises the EXECUTE event; answers what the handler left in rDone (False without a handler).
  // pPara is an array of variants, entries 1 to n.
  bool EXECUTE(const Ref<cls_Script>& pScript, int32_t pType, const std::string& pCmd, Variant& pPara,
               Variant& pContent, Variant& rResult);
  Event<const Ref<cls_Script>&, int32_t, const std::string&, Variant&, Variant&, Variant&, bool&> ExecuteEvent;
};

class cls_ScriptLibManager : public Object {
  ZRV_OBJECT(cls_ScriptLibManager)
 public:
  // A new manager includes a new default library.
  cls_ScriptLibManager();
  ~cls_ScriptLibManager() override;
  void CLEAR() { libs_.clear(); }
  int32_t count() const { return static_cast<int32_t>(libs_.size()); }
  // Appends the library; the same library may be included twice.
  void INCLUDE(const Ref<tmp_ScriptLib>& pLibObject);
  // A position (not a text, or pForceIndex) rounded half to even, or the first library of that NAME
  // (case-sensitive); Nothing when none.
  ObjectRef ITEM(const Variant& pID, bool pForceIndex = false);
  // By falling priority, or by rising name in binary order.
  void SORT(int32_t pLibSortMode = ID_LibSort_Priority);
  // Offers the command to the libraries in order; True when one took it.
  bool EXECUTE(const Ref<cls_Script>& pScript, int32_t pType, const std::string& pCmd, Variant& pPara,
               Variant& pContent, Variant& rResult);

 private:
  std::vector<Ref<tmp_ScriptLib>> libs_;
};

class cls_ScriptLibDefault : public Object, public tmp_ScriptLib {
  ZRV_OBJECT(cls_ScriptLibDefault)
 public:
  cls_ScriptLibDefault();
  Ref<int_ScriptLib> LIB() override { return lib_; }
  void setLIB(const Ref<int_ScriptLib>& pValue);

 private:
  void handle(const Ref<cls_Script>& pScript, const std::string& pCmd, Variant& pPara, Variant& pContent,
              Variant& rResult, bool& rDone);
  Ref<int_ScriptLib> lib_;
  ScopedConnection connection_;
};

class cls_ScriptLibFile : public Object, public tmp_ScriptLib {
  ZRV_OBJECT(cls_ScriptLibFile)
 public:
  cls_ScriptLibFile();
  Ref<int_ScriptLib> LIB() override { return lib_; }
  void setLIB(const Ref<int_ScriptLib>& pValue);

 private:
  void handle(const Ref<cls_Script>& pScript, const std::string& pCmd, Variant& pPara, Variant& rResult,
              bool& rDone);
  Ref<int_ScriptLib> lib_;
  ScopedConnection connection_;
};

// The texts a library's companion carries for AUTHOR and COPYRIGHT: settings with neutral defaults.
struct ScriptLibSettings {
  std::string author = "The library's authors";
  std::string copyright = "(c) the library's authors";
};
ScriptLibSettings& scriptLibSettings();

namespace mdl_Global {
// The command-library manager every new script on this thread takes.
Ref<cls_ScriptLibManager> vLibManager();
}  // namespace mdl_Global

}  // namespace zrv::stavik
