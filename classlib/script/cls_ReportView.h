// One shown field of a report definition (cls_ReportView: field, title, kind, sort direction,
// reference issue and year) and a report's list of them (cls_ReportViews), on the
// item-collection template. Stored forms in docs/FORMATS.md ("Report definitions").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/data/ItemCollection.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_ViewSort : int32_t {
  ID_ViewSort_None = 0,
  ID_ViewSort_Ascending = 1,
  ID_ViewSort_Descending = 2,
};

class cls_ReportView : public DataRecord<cls_ReportView> {
  ZRV_OBJECT(cls_ReportView)
 public:
  std::string FIELD;
  std::string REFISSUE;
  int32_t REFYEAR = 0;
  int32_t SORT = ID_ViewSort_None;  // an enm_ViewSort, unchecked
  std::string TITLE;
  int32_t FIELDTYPE = 0;  // an enm_ReportField, unchecked

  // Stored with the year before the issue; packed with the direction right after the field.
  static constexpr auto kFields =
      std::make_tuple(&cls_ReportView::FIELD, &cls_ReportView::REFYEAR, &cls_ReportView::REFISSUE,
                      &cls_ReportView::SORT, &cls_ReportView::TITLE, &cls_ReportView::FIELDTYPE);
  static constexpr auto kPackedFields =
      std::make_tuple(&cls_ReportView::FIELD, &cls_ReportView::SORT, &cls_ReportView::REFYEAR,
                      &cls_ReportView::REFISSUE, &cls_ReportView::TITLE, &cls_ReportView::FIELDTYPE);
};

class cls_ReportViews : public ItemCollection<cls_ReportViews, cls_ReportView> {
  ZRV_OBJECT(cls_ReportViews)
 public:
  // An empty view appended under pID (any key, also one present; none leaves the key empty).
  Ref<cls_ReportView> CREATE(const Variant& pID = Variant::missing()) { return createItem(pID); }
  // ITEM under the list's default name.
  Ref<cls_ReportView> VIEW(const Variant& pID, bool pForceIndex = true) { return ITEM(pID, pForceIndex); }
};

}  // namespace zrv::stavik
