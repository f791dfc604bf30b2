// The persistence companion of every data class.
//
// A data class creates one int_Data when it is created, keeps it in its public DATA, sets ACTIVEX
// to "library.class" and answers the companion's events; the companion turns the uniform members
// (STORE, READ, PACKAGE, COPY, LOAD, SAVE ...) into those events and falls back to the packed form
// when the owner leaves an event unanswered. DataOwner (DataOwner.h) connects a class's handlers.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/core/Interfaces.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class DataOwner;

enum enm_DataCompare : int32_t {
  ID_DataCompare_Smaller = -1,
  ID_DataCompare_Equal = 0,
  ID_DataCompare_Larger = 1,
};

// Raised by every change of any companion's identifier (and by a companion taking another's place):
// an index of identifiers that saw the same count has seen every identifier as it still is.
uint64_t identifierEpoch() noexcept;
void identifiersChanged() noexcept;

class int_Data : public Object {
  ZRV_OBJECT(int_Data)
 public:
  int_Data() = default;
  ~int_Data() override;
  // Identifier: get returns a copy (objects deep-copied); let stores a copy, then DataRenamed.
  Variant ID() const;
  void letID(const Variant& pValue);
  // The identifier itself, without the copy ID makes: for searches and copies that only read it.
  const Variant& identifier() const noexcept { return id_; }
  // letID with another companion's identifier, for a new entry that takes the place of an equal
  // one in a collection: no identifier anyone has seen changes, so the indexes of identifiers
  // stay in force.
  void letIDAsReplacement(const int_Data& pOther);
  // "library.class" of the owner; reading an empty name raises 4000 "DATA.ACTIVEX".
  std::string ACTIVEX() const;
  void letACTIVEX(const std::string& pValue);
  // The packed form: through DataPack/DataUnpack, or through a string package when AUTOPACK is on.
  std::string PACKAGE();
  void letPACKAGE(std::string& pValue);
  // Always through DataPack/DataUnpack, whatever AUTOPACK says.
  std::string DEFAULT();
  void letDEFAULT(std::string& pValue);
  bool AUTOPACK() const { return autoPack_; }
  void letAUTOPACK(bool pValue) { autoPack_ = pValue; }
  // The stored form: DataRead/DataStore; when the owner writes or reads nothing, one text item
  // holding PACKAGE.
  void READ(const Ref<tmp_FileIO>& pFile);
  void STORE(const Ref<tmp_FileIO>& pFile);
  void COPY(const Ref<tmp_Data>& pOther);
  void COPYCONTENT(const Ref<tmp_Data>& pOther);
  Ref<tmp_Data> SPAWN();
  int32_t COMPARE(const Ref<tmp_Data>& pOther);
  bool DATAEQUALS(const Ref<tmp_Data>& pOther);
  // PACKAGE kept in the registry as the list pKey of hive pHKey (an enm_RegKey): the values
  // pKey + ".COUNT" (number of pieces) and pKey + "." + i (i = 1 ..., texts of at most 200
  // characters). Pieces of an older, longer package are removed. False when the key cannot be
  // opened or a value cannot be written; errors of the owner's DataPack pass to the caller.
  bool STOREREG(int32_t pHKey, const std::string& pKey);
  // Joins the pieces of such a list in order, exactly as stored, and assigns the text to PACKAGE
  // (so DataUnpack runs). False and nothing changed when the list is missing, empty or damaged.
  bool READREG(int32_t pHKey, const std::string& pKey);
  bool LOAD(const std::string& pFile, const std::string& pPW = "", bool pRaiseErrors = false);
  bool SAVE(const std::string& pFile, const std::string& pPW = "", bool pRaiseErrors = false);

  // Events raised to the owning class.
  Event<> DataRenamed;
  Event<const Ref<tmp_FileIO>&> DataRead;
  Event<const Ref<tmp_FileIO>&> DataStore;
  Event<const Ref<tmp_Data>&, bool&> DataCopy;
  Event<std::string&> DataPack;
  Event<std::string&> DataUnpack;
  Event<Ref<tmp_Data>&> DataSpawn;
  Event<const Ref<tmp_Data>&, int32_t&> DataCompare;
  Event<const Ref<tmp_Data>&, bool&, bool&> DataEqualsEvent;  // "DATAEQUALS" for late binding

 private:
  friend class DataOwner;
  // The data class that made this companion answers every event first, straight through its
  // handlers; subscribers connected to the events follow in the order they connected. (A class
  // makes one companion per object and lists copy thousands of objects, so the owner does without
  // a connection per event.) Null for a companion nobody made for itself.
  DataOwner* owner_ = nullptr;
  Variant id_;
  std::string activeX_;
  bool autoPack_ = false;
};

// A copy of a value in which data objects are copied too (a new instance filled by COPY).
Variant deepCopy(const Variant& v);

}  // namespace zrv::stavik
