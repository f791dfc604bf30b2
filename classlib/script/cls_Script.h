// A script of the framework's command language QTX: its statements (CODE), the variable spaces
// its variables live in, the control block through which statements steer the run and report
// errors, and the command libraries that supply its commands.
//
// A script is filled from source text (PARSE) or a file (LOAD: compiled when the first line is the
// text type code "8", else source), runs its statements (EXECUTE, the statement runner and the
// term solver SOLVE) and saves itself compiled (SAVE). Bodies of procedures, classes and control
// structures are sub-scripts that hang below the script whose source held them; during a run a
// sub-script shares its parent's GLOBALS, CONTROL and LIBRARY, so flags, results and errors set
// inside a body reach every enclosing script.
//
// PARSE and EXECUTE never raise: errors are recorded in CONTROL (ERRORLEVEL, ERRORID ...). A
// level-1000 (run-time) error lets the run go on; any other level ends the run after its
// statement.
//
// Stored: "1.0", DEPTH, the GLOBALS record when DEPTH is 0, then LOCALS, PARAMETERS and CODE.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "classlib/script/ScriptDepth.h"
#include "classlib/script/ScriptEnums.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_ScriptControl;
class cls_ScriptVar;
class cls_ScriptVarspace;
class cls_ScriptLibManager;
struct ScriptSolvePlan;
struct ScriptStepCache;
struct ScriptBracketValue;
struct ScriptProcPlan;
class ScriptProcRunner;

class cls_Script;
class cls_ScriptCurrent;

namespace scriptcurrent {
// The holder of the thread's current script and that script's address, in plain thread storage
// that needs no construction or destruction: making the same script current again is only a
// compare, inline at every statement.
struct State {
  cls_ScriptCurrent* holder;
  const cls_Script* address;
};
extern ZRV_SCRIPT_THREAD_STATE thread_local State tState;
}  // namespace scriptcurrent

// What a call site of the runner keeps of the name it calls: the default library's number for it
// (-2: not looked up yet) and whether it is a plain name, without ".", "[" and "]" (-1: not looked
// at yet).
struct ScriptCallSite {
  int libCode = -2;
  int plain = -1;
};

class cls_Script : public Object, public DataOwner {
  ZRV_OBJECT(cls_Script)
 public:
  cls_Script();
  ~cls_Script() override;

  // The script whose source held this one (held weakly: the parent owns its sub-scripts).
  Ref<cls_Script> PARENT() const { return parent_.get(); }
  void setPARENT(const Ref<cls_Script>& pValue) { parent_ = pValue; }
  int32_t DEPTH() const { return depth_; }
  void letDEPTH(int32_t pValue) { depth_ = pValue; }
  // Each space, the control block and the library manager are made when first used.
  Ref<cls_ScriptVarspace> LOCALS();
  void setLOCALS(const Ref<cls_ScriptVarspace>& pValue) { locals_ = pValue; }
  Ref<cls_ScriptVarspace> PARAMETERS();
  void setPARAMETERS(const Ref<cls_ScriptVarspace>& pValue) { parameters_ = pValue; }
  Ref<cls_ScriptVarspace> CODE() { return code_ ? code_ : makeCODE(); }
  void setCODE(const Ref<cls_ScriptVarspace>& pValue) { code_ = pValue; }
  Ref<cls_ScriptControl> CONTROL() { return control_ ? control_ : makeCONTROL(); }
  void setCONTROL(const Ref<cls_ScriptControl>& pValue) { control_ = pValue; }
  Ref<cls_ScriptVarspace> GLOBALS();
  // A sub-script's own space is used only while it has no living parent.
  void setGLOBALS(const Ref<cls_ScriptVarspace>& pValue) { globals_ = pValue; }
  Ref<cls_ScriptLibManager> LIBRARY() { return library_ ? library_ : makeLIBRARY(); }
  void setLIBRARY(const Ref<cls_ScriptLibManager>& pValue) { library_ = pValue; }

  // Runs the statements; answers a copy of CONTROL.RESULT (empty after a jump to an unknown
  // name). rResult receives the value of the last definition statement that ran.
  Variant EXECUTE(bool pOwnProcedure, Variant& rResult);
  // Reads a compiled or source file (pExecute: a local file only, then runs it); False when the
  // file is missing or empty or cannot be read, or the run fails.
  bool LOAD(const std::string& pFile, bool pExecute, Variant& rResult);
  // Appends the statements of the text to CODE.
  void PARSE(const std::string& pSource);
  // The value of a term into rResult; unchanged when the term is empty or cannot be solved.
  void SOLVE(const std::string& pTerm, Variant& rResult);
  bool EXISTS(const Variant& pID);
  void DEFINE(int32_t pType, const std::string& pName, const Variant& pContent);
  void ASSIGN(const std::string& pName, const Variant& pContent);
  void ASSIGNSUBSCRIPT(const std::string& pName, const Variant& pContent);
  Ref<cls_ScriptVar> VAR(const Variant& pID);
  // Becomes a sub-script of pParent: shares its GLOBALS, CONTROL and LIBRARY, one level deeper.
  void REORDER(const Ref<cls_Script>& pParent);
  // Writes the compiled form; False on any failure.
  bool SAVE(const std::string& pFile);

  // Direct forms.
  Variant execute(bool ownProcedure = true);
  // execute for a caller that holds the script: self refers to this very script, and the run keeps
  // itself alive through it instead of taking a new reference.
  Variant execute(const Ref<cls_Script>& self, bool ownProcedure);
  bool load(const std::string& file, bool run = false);
  // The password compiled files are coded with: a setting of the library. It only obscures the
  // file; it protects nothing.
  static const std::string& compiledPassword();
  static void setCompiledPassword(const std::string& password);
  // The variable a name resolves to through LOCALS, the parents and GLOBALS; null when none,
  // without a report.
  Ref<cls_ScriptVar> find(const std::string& name);
  // find for a name without ".", "[" and "]", without taking a reference: the variable stays only
  // while nothing changes the spaces.
  cls_ScriptVar* findPlainVariable(std::string_view name);
  // find without a reference for a plain name; other names' variable is held in hold.
  cls_ScriptVar* findVariable(const std::string& name, Ref<cls_ScriptVar>& hold);
  // findVariable with the name's plainness known (-1: not yet; set here).
  cls_ScriptVar* findVariable(const std::string& name, Ref<cls_ScriptVar>& hold, int& plain);
  // cls_ScriptVarspace::assignTo on a variable found without a reference.
  static void assignVariable(cls_ScriptVar& v, const Variant& content);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  friend class ScriptParser;
  friend class ScriptSolver;
  friend class ScriptProcRunner;
  // A reference to this script: a copy of one already held (the current script's holder, a run's
  // own) when there is one, since a copy costs less than making a reference from the weak self-link.
  Ref<cls_Script> me();
  // CODE, CONTROL and LIBRARY when they are not made yet (read at every statement, so inline).
  Ref<cls_ScriptVarspace> makeCODE();
  Ref<cls_ScriptControl> makeCONTROL();
  Ref<cls_ScriptLibManager> makeLIBRARY();
  Variant executeHeld(const Ref<cls_Script>& self, bool pOwnProcedure, Variant& rResult);
  void makeCurrent() {
    // The holder keeps the current script alive, so a script at its address is this script.
    const scriptcurrent::State& t = scriptcurrent::tState;
    if (t.address != this || !t.holder) makeOtherCurrent();
  }
  void makeOtherCurrent();
  void runStatement(int32_t i, Variant& rResult);
  void runStatementAt(int32_t i, Variant& rResult);
  // The statement once its parameters and content are solved: the body is bound and the command,
  // the definition or the assignment runs.
  void runStatementTail(cls_ScriptVar& e, ScriptStepCache& step, std::span<Variant> args, Variant& content,
                        bool contentLeft, Variant& rResult);
  // The call step: a variable is assigned, read or called; anything else goes to the libraries.
  // args[0] carries nothing; site keeps what the call site learnt of the name.
  Variant callCommand(int32_t sort, const std::string& name, std::span<Variant> args, Variant& content,
                      ScriptCallSite& site);
  // Binds a block to this script for a run: this script is its parent, and it gets a fresh space
  // of locals.
  void bindBlock(cls_Script& block);
  // All calls of a procedure share its blocks, so a block may still be running for one call (a
  // loop whose body calls the procedure again, directly or through another procedure) when
  // another call's statement runs it: that statement binds it to its own script and puts the
  // running call's binding back when it ends, before the outer run goes on.
  void runBlockOfOuterRun(Ref<cls_Script> block, int32_t sort, const std::string& name, std::span<Variant> args,
                          ScriptCallSite& site);
  Variant callProcedure(const Ref<cls_Script>& body, std::span<Variant> args);
  Variant runFrame(const Ref<cls_Script>& frame, const Ref<cls_Script>& body, std::span<Variant> args);
  Ref<cls_Script> takeFrame();
  void giveBackFrame(Ref<cls_Script>&& frame);
  bool keepParameterVariables();
  bool refillParameterVariables(std::span<Variant> args);
  void addStatement(const std::string& type, const std::string& name, const std::string& params,
                    const std::string& content);
  void parseAt(const std::string& source, int nesting);
  // SOLVE with the term's scan at hand.
  void solveTerm(const std::string& term, const ScriptSolvePlan& plan, Variant& rResult);
  void solveAt(std::string_view term, Variant& rResult, int nesting, const ScriptSolvePlan* plan = nullptr);
  // The rest of solveAt once the brackets have their values: the term reduced to its value.
  void solveReduce(const ScriptSolvePlan& plan, ScriptBracketValue* bv, bool allNumbers, Variant& rResult,
                   int nesting);
  // A term of variable reads and numbers solved directly; False when it needs the general way.
  // current: this script is the current one already.
  bool solveReads(const ScriptSolvePlan& plan, Variant& rResult, bool current = false);

  // The weak link to the parent with its address beside it, so that name lookups walk the chain
  // of parents without taking a reference at each step (two atomic operations per parent, paid for
  // every variable read).
  class ParentLink {
   public:
    ParentLink& operator=(const Ref<cls_Script>& parent) {
      link_ = parent;
      raw_ = parent.get();
      return *this;
    }
    Ref<cls_Script> get() const { return link_.get(); }
    bool isNothing() const { return link_.isNothing(); }
    // The parent while it lives, without a reference: only for walks that run no code (nothing
    // can end the parent's life before the walk has left it).
    cls_Script* peek() const { return raw_ && !link_.isNothing() ? raw_ : nullptr; }
    void reset() {
      link_.reset();
      raw_ = nullptr;
    }

   private:
    WeakLink<cls_Script> link_;
    cls_Script* raw_ = nullptr;
  };
  ParentLink parent_;
  int32_t depth_ = 0;
  Ref<cls_ScriptVarspace> locals_, parameters_, code_, globals_;
  Ref<cls_ScriptControl> control_;
  Ref<cls_ScriptLibManager> library_;
  int parseNesting_ = 0;
  // Frames of finished calls of this procedure body that nobody else holds, kept for the next
  // calls; each is emptied of its locals when its call ends.
  std::vector<Ref<cls_Script>> frames_;
  // The reference the innermost run of this script holds it by, while one runs.
  const Ref<cls_Script>* running_ = nullptr;
  // As a procedure body: its compiled form (ScriptProcRunner), whether one could be made (0: not
  // tried yet, 1: made, 2: the body needs the general runner), and how many calls run it now (it
  // is replaced only while none does).
  std::shared_ptr<ScriptProcPlan> proc_;
  int procState_ = 0;
  int procActive_ = 0;
};

// A value as the solver writes it back into a term: numbers with "." and without exponent (15
// significant digits), texts as they are, Empty as "". Raises 13 for values that have no such form.
std::string scriptValueText(const Variant& v);

// Records an error on the current script's control; nothing when no script is current.
void scriptReport(int32_t level, int32_t id, const std::string& message = std::string());

namespace scriptproc {
// Whether procedure bodies run compiled on this thread (the default); off, every call takes the
// general runner, so that both ways can be compared.
bool enabled();
void setEnabled(bool on);
}  // namespace scriptproc

namespace mdl_Global {
// The script that runs now on this thread (the last one that made itself current while it lives).
Ref<cls_Script> vCurrentScript();
void setCurrentScript(const Ref<cls_Script>& script);
}  // namespace mdl_Global

}  // namespace zrv::stavik
