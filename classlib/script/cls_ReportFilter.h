// One condition of a report definition (cls_ReportFilter: field, operator, up to two values of any
// type, reference issue and year) and a report's list of them (cls_ReportFilters), on the
// item-collection template. The library keeps, copies and stores filters; the application
// evaluates them. Stored forms in docs/FORMATS.md ("Report definitions").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ItemCollection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

// The comparisons; OPERATOR takes any number, these are the ones applications know.
enum enm_ReportFilter : int32_t {
  ID_ReportFilter_Equal = 1,
  ID_ReportFilter_Different = 2,
  ID_ReportFilter_Greater = 3,
  ID_ReportFilter_Smaller = 4,
  ID_ReportFilter_BetweenInclude = 6,
  ID_ReportFilter_Contains = 7,
  ID_ReportFilter_NotContains = 8,
  ID_ReportFilter_EqualOrGreater = 13,
  ID_ReportFilter_EqualOrSmaller = 14,
};

class cls_ReportFilter : public DataRecord<cls_ReportFilter> {
  ZRV_OBJECT(cls_ReportFilter)
 public:
  std::string FIELD;
  int32_t OPERATOR = 0;  // an enm_ReportFilter
  // Values of their own types; an object is shared by copies, not duplicated.
  Variant VALUE1;
  Variant VALUE2;
  // Set of either value: an object.
  const Variant& value1() const noexcept { return VALUE1; }
  void setVALUE1(const ObjectRef& pValue) { VALUE1 = Variant(pValue); }
  const Variant& value2() const noexcept { return VALUE2; }
  void setVALUE2(const ObjectRef& pValue) { VALUE2 = Variant(pValue); }
  std::string REFISSUE;
  int32_t REFYEAR = 0;

  // The year is stored before the issue.
  static constexpr auto kFields =
      std::make_tuple(&cls_ReportFilter::FIELD, &cls_ReportFilter::OPERATOR, &cls_ReportFilter::VALUE1,
                      &cls_ReportFilter::VALUE2, &cls_ReportFilter::REFYEAR, &cls_ReportFilter::REFISSUE);
};

class cls_ReportFilters : public ItemCollection<cls_ReportFilters, cls_ReportFilter> {
  ZRV_OBJECT(cls_ReportFilters)
 public:
  // An empty filter appended under pID (any key, also one present; none leaves the key empty).
  Ref<cls_ReportFilter> CREATE(const Variant& pID = Variant::missing()) { return createItem(pID); }
  // ITEM under the list's default name.
  Ref<cls_ReportFilter> FILTER(const Variant& pID, bool pForceIndex = true) { return ITEM(pID, pForceIndex); }
};

}  // namespace zrv::stavik
