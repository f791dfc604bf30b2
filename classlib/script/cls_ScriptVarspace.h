// An ordered list of script variables in which the language looks names up: a script's LOCALS,
// PARAMETERS, GLOBALS and CODE (its statements). An instance of the item-collection template
// (classlib/data/ItemCollection.h) with these differences: no ITEM and no PARENT; EXISTS and CREATE are its own;
// add answers the stored copy through VAR; identifiers match a text by their trimmed upper-case
// text form whatever their type (7 matches "7"), other values by equality.
//
// Names are not unique: lookups search from position 1 up and take the first variable that
// resolves the name (itself, or a member or element path below it), so an earlier variable hides a
// later one. Errors go to the current script's control at level 1000 and are never raised.
#pragma once

#include <string>
#include <vector>

#include "classlib/data/ItemCollection.h"
#include "classlib/script/ScriptEnums.h"
#include "classlib/script/cls_ScriptVar.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Script;
class cls_ScriptVar;

class cls_ScriptVarspace : public ItemCollection<cls_ScriptVarspace, cls_ScriptVar> {
  ZRV_OBJECT(cls_ScriptVarspace)
 public:
  cls_ScriptVarspace();

  int32_t count() const { return size(); }
  // The variables in order, for the interpreter's own reads (a variable space hands nothing over
  // when its entries are read).
  const std::vector<ObjectRef>& vars() const { return stored(); }
  Ref<cls_ScriptVar> CREATE();
  // Defines (or, with the same sort, redefines) a variable; a dotted name defines a class member.
  void DEFINE(int32_t pType, const std::string& pName, const Variant& pContent = Variant::missing());
  // Assigns a value to an existing variable, checking its kind against the sort.
  void ASSIGN(const std::string& pName, const Variant& pContent = Variant::missing());
  void CLEAR() { clearEntries(); }
  // Appends a deep copy of the variable.
  void IMPORT(const Ref<cls_ScriptVar>& pOriginal);
  // A text: whether a variable resolves it; a number: whether it is a position.
  bool EXISTS(const Variant& pID);
  // A text: the variable it names (4001 when none); a number: the entry at that position.
  Ref<cls_ScriptVar> VAR(const Variant& pID);
  // Tells every sub-script of the entries its new parent.
  void REORDER(const Ref<cls_Script>& pParent);
  void ASSIGNSUBSCRIPT(const std::string& pName, const Ref<cls_Script>& pSubScript = nullptr);

  // Direct forms: the entry at a position (rounded half to even; null outside 1 .. count), and the
  // first variable that resolves a name (null when none, without a report).
  Ref<cls_ScriptVar> at(double position) const;
  Ref<cls_ScriptVar> entry(int32_t position) const;
  Ref<cls_ScriptVar> find(const std::string& name);
  bool has(const std::string& name);
  // The first variable that resolves the lookup; the lookup keeps an element index evaluated once.
  Ref<cls_ScriptVar> find(cls_ScriptVar::Lookup& lookup);
  // The first variable of that name, for a name without ".", "[" and "]" (which only the variable
  // of that very name resolves); null when none.
  Ref<cls_ScriptVar> findPlain(std::string_view name) const;
  // ASSIGN's kind check and store on a variable already found; reports 1068 on a mismatch. The
  // caller keeps the variable alive (a value it gives up may own the variable's space).
  static void assignTo(cls_ScriptVar& target, const Variant& pContent);

 protected:
  void databaseSearch(int32_t& rRet, const Variant& pID) override;

 private:
  // The variable space has no ITEM: VAR takes its place.
  using ItemCollection::ITEM;
};

}  // namespace zrv::stavik
