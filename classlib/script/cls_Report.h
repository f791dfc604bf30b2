// The definition of one report that an application keeps for its own data: name, description,
// three free texts (LOCKED, BASE, Target), the filters and views, and up to five sort keys with a
// direction each. The library stores, copies and packs it (the record template, stored form in
// docs/FORMATS.md "Report definitions"), moves its values to and from an editing dialog the
// application supplies, and hands it to the application's editing form; it never evaluates it.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/collections/cls_CollectionBool.h"
#include "classlib/data/DataRecord.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/script/cls_ReportFilter.h"
#include "classlib/script/cls_ReportView.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_Report : public DataRecord<cls_Report> {
  ZRV_OBJECT(cls_Report)
  // Declared ahead of the field lists that name them.
  Ref<cls_ReportFilters> vFilters;
  Ref<cls_ReportViews> vViews;
  Ref<cls_Collection> vSort;
  Ref<cls_CollectionBool> vSortAscending;

 public:
  std::string LOCKED;
  std::string NAME;
  std::string DESCRIPTION;
  std::string BASE;
  std::string Target;

  // The lists are made empty on first use; one set to Nothing is made anew at the next use.
  Ref<cls_ReportFilters> FILTERS() { return data_record::present(vFilters); }
  void setFILTERS(const Ref<cls_ReportFilters>& pValue) { vFilters = pValue; }
  Ref<cls_ReportViews> VIEWS() { return data_record::present(vViews); }
  void setVIEWS(const Ref<cls_ReportViews>& pValue) { vViews = pValue; }
  // Sort keys, position 1 first; position i of SORTASCENDING (True: ascending) belongs to
  // position i of SORT, and nothing keeps the two lengths equal.
  Ref<cls_Collection> SORT() { return data_record::present(vSort); }
  void setSORT(const Ref<cls_Collection>& pValue) { vSort = pValue; }
  Ref<cls_CollectionBool> SORTASCENDING() { return data_record::present(vSortAscending); }
  void setSORTASCENDING(const Ref<cls_CollectionBool>& pValue) { vSortAscending = pValue; }

  // The companion's identifier as a number: 13 when it holds a text that is none.
  int32_t ID() { return key().toLong(); }
  void letID(int32_t pValue) { letKey(Variant(pValue)); }

  // Moves the values into (DLGLOAD) or out of (DLGSAVE) the dialog's controls "txt_Locked",
  // "txt_Name", "txt_Description", "txt_Base", "txt_Sort1".."txt_Sort5", "opt_Sortasc1".."5",
  // "txt_Target", by each control's type name. Every step that fails is skipped; both answer
  // False always. DLGSAVE writes only sort positions that exist.
  bool DLGLOAD(const Variant& pDialog);
  bool DLGSAVE(const Variant& pDialog, bool pShowErrors = true);
  // Sets the form's "Entry" to this report and calls its "SHOW"; a form without them fails (438).
  void EDIT(const ObjectRef& pForm);

  static constexpr auto kFields =
      std::make_tuple(&cls_Report::LOCKED, &cls_Report::NAME, &cls_Report::DESCRIPTION, &cls_Report::BASE,
                      &cls_Report::Target, &cls_Report::vFilters, &cls_Report::vViews, &cls_Report::vSort,
                      &cls_Report::vSortAscending);
  static constexpr auto kPackedFields =
      std::make_tuple(&cls_Report::LOCKED, &cls_Report::NAME, &cls_Report::DESCRIPTION, &cls_Report::BASE,
                      &cls_Report::vFilters, &cls_Report::vViews, &cls_Report::Target, &cls_Report::vSort,
                      &cls_Report::vSortAscending);

 private:
  void exchange(const Variant& pDialog, bool toDialog);
};

}  // namespace zrv::stavik
