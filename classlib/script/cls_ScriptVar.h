// A variable of the script language, and a statement of a parsed script (the same record).
//
// As a variable: a name, a sort and a value; members, elements and a procedure's body live in a
// sub-script that the variable owns. As a statement: the target or command name, the declared
// sort, the parameter list (index 1 up; index 0 stays empty) and the right-hand value or body.
// The value moves into a TrackedVariant when the variable first hands it out by reference
// (addressable), so a pointer that takes its address (REFER) reaches the variable itself and reads
// 0 once the variable is gone. Statements and variables nobody points at skip the registration.
//
// Stored: "1.1", SORT, NAME, CONTENT, the parameter list (array 0..n), whether a sub-script
// follows, and the sub-script's own record. "1.0" records end after the parameter list.
// Package: PACK(SORT, NAME, CONTENT, parameter list, SUBSCRIPT).
#pragma once

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/data/DataOwner.h"
#include "classlib/script/ScriptEnums.h"
#include "platform/Declare.h"
#include "platform/HandleTable.h"

namespace zrv::stavik {

class cls_Script;
class ScriptProcRunner;
struct ScriptStepCache;

class cls_ScriptVar : public Object, public DataOwner {
  ZRV_OBJECT(cls_ScriptVar)
 public:
  cls_ScriptVar();
  ~cls_ScriptVar() override;

  int32_t SORT() const { return sort_; }
  void letSORT(int32_t pValue) {
    sort_ = pValue;
    ++revision_;
  }
  std::string NAME() const { return name_; }
  void letNAME(const std::string& pValue) {
    name_ = pValue;
    ++revision_;
  }
  Variant CONTENT() const { return value(); }
  void letCONTENT(const Variant& pValue) { content() = pValue.value(); }
  void setCONTENT(const Variant& pValue) { content() = pValue.value(); }

  // The variable the identifier names within this one (itself, a member or an element), or Nothing.
  Ref<cls_ScriptVar> FETCH(const std::string& pIdentifier);
  bool EXISTS(const std::string& pIdentifier);
  // The sort of a type word; 0 (and error 2003 while a script runs) for any other word.
  int32_t GETSORT(const std::string& pTypeDef);
  void COPY(const Ref<cls_ScriptVar>& pOther);
  // Entry pIndex of the parameter list; the Integer -666 outside 0 .. PARAMETERS.
  Variant PARAMETER(int32_t pIndex) const;
  void letPARAMETER(int32_t pIndex, const Variant& pValue);
  int32_t PARAMETERS() const { return static_cast<int32_t>(params_.size()) - 1; }
  // CONTENT becomes a deep copy of the value; the sub-script is dropped.
  void ASSIGN(const Variant& pContent);
  Ref<cls_Script> SUBSCRIPT() const { return sub_; }
  void setSUBSCRIPT(const Ref<cls_Script>& pValue) { sub_ = pValue; }
  // The script itself becomes the sub-script; CONTENT becomes the Integer 0.
  void ASSIGNSUBSCRIPT(const Ref<cls_Script>& pSubScript);
  bool ISVALUE() const { return !sub_; }
  bool ISOBJECT() const { return static_cast<bool>(sub_); }

  // Direct forms for the interpreter.
  const std::string& name() const { return name_; }
  Variant& content() {
    ++revision_;
    return tracked_ ? **tracked_ : plain_;
  }
  const Variant& value() const { return tracked_ ? **tracked_ : plain_; }
  // The value as a variable that handles reach: what a library hands to REFER or by reference.
  Variant& addressable();
  const std::vector<Variant>& params() const { return params_; }
  std::vector<Variant>& params() {
    ++revision_;
    return params_;
  }
  // Moves with every change of the sort, the name, the value or the parameter list made through
  // this class (a writable value or list handed out counts as changed). A value handed out by
  // reference (addressable) can change without it.
  uint64_t revision() const { return revision_; }
  bool handedOut() const { return static_cast<bool>(tracked_); }
  // The number of elements: entries of the sub-script's LOCALS (0 without a sub-script).
  int32_t elementCount() const;

  // One resolution of an identifier: the index of an element path is evaluated at most once.
  struct Lookup {
    explicit Lookup(std::string_view identifier);
    std::string_view ident, base, rest;
    bool element = false;
    bool plain = true;
    bool indexDone = false;
    double index = 0;
  };
  // Whether this variable resolves the lookup, and the variable it names (null when none).
  Ref<cls_ScriptVar> resolve(Lookup& l, bool wantVariable, bool& found);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<tmp_Data>& pcNewInstance) override;

 private:
  friend class cls_Script;
  friend class ScriptProcRunner;
  // What the runner made of this entry as a statement, kept while the entry's fields stay as they
  // were when it was made (the runner compares them each time).
  std::shared_ptr<ScriptStepCache> step_;
  uint64_t revision_ = 0;
  int32_t sort_ = 0;
  std::string name_;
  Variant plain_;
  std::unique_ptr<TrackedVariant> tracked_;
  std::vector<Variant> params_;
  Ref<cls_Script> sub_;
};

// The numeric reading of a text: the number it begins with, 0 when none.
double scriptNumber(std::string_view text);

// dst = src for the interpreter's hot paths: when neither is a reference, dst holds no array or
// object (whose release could reach src) and src owns nothing that copying could fail on, dst is
// made anew in place, without the general assignment's out-of-line copy and move.
inline void scriptSetValue(Variant& dst, const Variant& src) {
  // Neither is a reference, so each test below reads the value's own fields.
  if (&dst != &src && !dst.isByRef() && !src.isByRef() && !dst.isArray() && !dst.isObject() && !src.isArray() &&
      !src.isObject() && !src.isString()) {
    dst.~Variant();
    new (&dst) Variant(src);
    return;
  }
  dst = src;
}

}  // namespace zrv::stavik
