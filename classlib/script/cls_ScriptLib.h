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

#include <span>
#include <string>
#include <vector>

#include "classlib/core/Interfaces.h"
#include "classlib/script/ScriptEnums.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Script;
class cls_ScriptLibDefault;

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

 private:
  friend class cls_ScriptLibDefault;
  // The default library that made this companion its own while nobody listened to it: it answers
  // each request first, where its connection, the first one made, would have, and the interpreter
  // can tell that no subscriber misses a request it hands the library directly.
  cls_ScriptLibDefault* owner_ = nullptr;
};

class cls_ScriptLibManager : public Object {
  ZRV_OBJECT(cls_ScriptLibManager)
 public:
  // A new manager includes a new default library.
  cls_ScriptLibManager();
  ~cls_ScriptLibManager() override;
  void CLEAR() {
    libs_.clear();
    listChanged();
  }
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

  // The default library when it stands first and answers its companion alone, else null: the
  // commands of its table may then be handed to it directly (it takes every one it can run).
  cls_ScriptLibDefault* directDefault() const;
  const std::vector<Ref<tmp_ScriptLib>>& libraries() const { return libs_; }

 private:
  void listChanged();
  std::vector<Ref<tmp_ScriptLib>> libs_;
  cls_ScriptLibDefault* first_ = nullptr;
};

class cls_ScriptLibDefault : public Object, public tmp_ScriptLib {
  ZRV_OBJECT(cls_ScriptLibDefault)
 public:
  cls_ScriptLibDefault();
  ~cls_ScriptLibDefault() override;
  Ref<int_ScriptLib> LIB() override { return lib_; }
  void setLIB(const Ref<int_ScriptLib>& pValue);

  // Whether a request handed here directly is one nobody else would have seen: the library answers
  // its companion alone.
  bool answersAlone() const { return lib_ && lib_->owner_ == this && !lib_->ExecuteEvent.hasSubscribers(); }
  // The number of a command of the table (the name in any case), or -1.
  static int commandCode(const std::string& name);
  // A request as the companion's EXECUTE brings it, with the arguments as args[1 ..] and the
  // command already looked up; answers rDone.
  bool runDirect(const Ref<cls_Script>& pScript, int code, std::span<const Variant> args, Variant& pContent,
                 Variant& rResult);
  // runDirect for the flow commands RETURN, IF, DO and WHILE when their argument is a plain value
  // (no array or object, and a number, a truth value or Empty where its truth is asked) and their
  // block a script: the same run without the general request's copies. False when the request is
  // not such a one; nothing has run then. rDone as runDirect answers it.
  bool runFlow(cls_Script& pScript, int code, std::span<const Variant> args, Variant& pContent, Variant& rResult,
               bool& rDone);

 private:
  friend class int_ScriptLib;
  struct Args;
  void handle(const Ref<cls_Script>& pScript, const std::string& pCmd, Variant& pPara, Variant& pContent,
              Variant& rResult, bool& rDone);
  void run(const Ref<cls_Script>& pScript, int code, const Args& args, Variant& pContent, Variant& rResult,
           bool& rDone);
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
