// The fields an application offers for its reports (cls_ReportField: name, kind, what may be done
// with it, description, help and choice texts) and their list (cls_ReportFields), on the
// item-collection template. The library only keeps them; nothing of it checks a report against
// them. Stored forms in docs/FORMATS.md ("Report definitions").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ItemCollection.h"
#include "classlib/data/cls_Collection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

// Field kinds; a new field has none (0) until one is set.
enum enm_ReportField : int32_t {
  ID_ReportField_Long = 100,
  ID_ReportField_String = 101,
  ID_ReportField_Double = 102,
  ID_ReportField_Date = 103,
  ID_ReportField_Enum = 104,
  ID_ReportField_Boolean = 105,
  ID_ReportField_Euro = 200,
  ID_ReportField_Amount = 201,
};

class cls_ReportField : public DataRecord<cls_ReportField> {
  ZRV_OBJECT(cls_ReportField)
 public:
  cls_ReportField();

  std::string NAME;
  int32_t SORT = 0;  // the field's kind, an enm_ReportField
  bool CANFILTER = false;
  bool CANSORT = false;
  bool CANSHOW = false;
  bool CANREFER = false;
  // Accepts the same text twice (but no empty one).
  Ref<cls_Collection> CHOICES;
  std::string DESCRIPTION;
  std::string HELP;

  static constexpr auto kFields =
      std::make_tuple(&cls_ReportField::NAME, &cls_ReportField::SORT, &cls_ReportField::CANFILTER,
                      &cls_ReportField::CANSORT, &cls_ReportField::CANSHOW, &cls_ReportField::DESCRIPTION,
                      &cls_ReportField::CANREFER, &cls_ReportField::HELP, &cls_ReportField::CHOICES);
  static constexpr auto kPackedFields =
      std::make_tuple(&cls_ReportField::NAME, &cls_ReportField::SORT, &cls_ReportField::CANFILTER,
                      &cls_ReportField::CANSORT, &cls_ReportField::CANSHOW, &cls_ReportField::CHOICES,
                      &cls_ReportField::DESCRIPTION, &cls_ReportField::CANREFER, &cls_ReportField::HELP);
};

class cls_ReportFields : public ItemCollection<cls_ReportFields, cls_ReportField> {
  ZRV_OBJECT(cls_ReportFields)
 public:
  // Keyed by pName, appended even when that name is there already; pChoices is split as the
  // general collection's IMPORT splits a text without a separator. Returns the stored field.
  Ref<cls_ReportField> CREATE(const std::string& pName, const std::string& pDescription, int32_t pSort,
                              bool pCanFilter = true, bool pCanSort = true, bool pCanShow = true,
                              const std::string& pChoices = "");
  Ref<cls_ReportField> CREATEALL(const std::string& pName, const std::string& pDescription,
                                 const std::string& pHelp, int32_t pSort, bool pCanFilter = true,
                                 bool pCanSort = true, bool pCanShow = true, bool pCanRefer = false,
                                 const std::string& pChoices = "");
  // ITEM under the list's default name: with pForceIndex True a number is a position.
  Ref<cls_ReportField> FIELD(const Variant& pID, bool pForceIndex = true) { return ITEM(pID, pForceIndex); }
};

}  // namespace zrv::stavik
