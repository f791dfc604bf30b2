// One member of a class design (cls_Member) and the ordered member list of a design (cls_Members).
//
// Both are data classes of the persistence contract, so a design file nests the list record, and
// the list nests one record per member, in the same stream. The list sits on the library's
// DataCollection (entries 1 to n, identifiers searched trimmed and without regard to case, a
// removed entry replaced by the last one); what differs from the library's usual lists is that the
// list record carries no version text of its own, copies and packages carry NAME, AUTHOR and
// DESCRIPTION, and neither a copy nor a stored member keeps its identifier: identifiers are the
// designer's working handles, never part of a design.
#pragma once

#include <cstdint>
#include <string>

#include "classlib/data/DataOwner.h"
#include "platform/Declare.h"

namespace zrv::oskaby {

// The program's name: the first part of the stored class names of the designer's data classes.
inline constexpr const char* kProgram = "ZRV_Oskaby";

class cls_Member : public Object, public stavik::DataOwner {
  ZRV_OBJECT(cls_Member)
 public:
  cls_Member();

  std::string MNAME;
  std::string MTYPE = "String";  // written into the generated source as it stands
  bool MPUBLIC = true;
  bool MARRAY = false;
  bool MDATAID = false;    // the member is the object's identifier
  bool MNOTBOUND = false;  // left out of the stored data
  bool MCHILD = false;     // a child object that is given its parent

 protected:
  void dataStore(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataRead(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<stavik::tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<stavik::tmp_Data>& pcNewInstance) override;
};

class cls_Members : public Object, public stavik::DataCollection {
  ZRV_OBJECT(cls_Members)
 public:
  cls_Members();

  std::string NAME;
  std::string AUTHOR;
  std::string DESCRIPTION;

  // The list alone as a record file. SAVE replaces the file only once it is wholly written; LOAD
  // changes the list only when the file was wholly read. Both answer False on any error, and LOAD
  // also for a file that does not exist.
  bool SAVE(const std::string& pFile, const std::string& pPW = "");
  bool LOAD(const std::string& pFile, const std::string& pPW = "");
  int32_t COUNT();
  // The stored member itself, not a copy; nothing for a position outside 1 to COUNT.
  Ref<cls_Member> ITEM(const Variant& pID, bool pForceIndex = false);

 protected:
  ObjectRef newEntry() override;
  stavik::tmp_Data* dataOf(Object& entry) const override;

  void dataStore(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataRead(const Ref<stavik::tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<stavik::tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;
  void dataSpawn(Ref<stavik::tmp_Data>& pcNewInstance) override;
  void databaseImport(const Ref<stavik::tmp_Data>& pEntry, const Variant& pID) override;

 private:
  bool takeOverLoaded(const Ref<stavik::tmp_Data>& pFresh);
};

}  // namespace zrv::oskaby
