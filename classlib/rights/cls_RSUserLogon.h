// What decides whether an account may log on, besides its password: the weekly grid of allowed
// hours (cls_RSUserTimes), the periods in which the account is valid (cls_RSUserValid), and the
// usage counters an application keeps beside them (cls_RSUserStats). All three are the record
// template (classlib/data/DataRecord.h); the grid and the periods have stored and packed forms of
// their own (docs/FORMATS.md, "Rights records").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_TimeDay : int32_t {
  ID_TimeDay_Monday = 1,
  ID_TimeDay_Tuesday = 2,
  ID_TimeDay_Wednesday = 3,
  ID_TimeDay_Thursday = 4,
  ID_TimeDay_Friday = 5,
  ID_TimeDay_Saturday = 6,
  ID_TimeDay_Sunday = 7,
};

// Seven days (Monday first) of 24 hours; a new grid allows every hour. Its package is the 168
// cells as "X" (allowed) and "_" (forbidden), day by day; the grid's own DATA.ID is neither
// stored, packed nor copied.
class cls_RSUserTimes : public DataRecord<cls_RSUserTimes> {
  ZRV_OBJECT(cls_RSUserTimes)
 public:
  static constexpr int kCells = 7 * 24;

  cls_RSUserTimes() { grid_.fill(true); }

  // The editing window changes the grid itself and puts the cells back when the user cancels.
  bool EDIT();
  bool CHECK(int32_t pDay, int32_t pHour);
  void ALLOW(int32_t pDay, int32_t pHour);
  void PERMIT(int32_t pDay, int32_t pHour);
  void PERMITDAY(int32_t pDay);
  void ALLOWDAY(int32_t pDay);
  void PERMITHOUR(int32_t pHour);
  void ALLOWHOUR(int32_t pHour);
  // A rectangle: the days between the two days and, on each, the hours between the two hours,
  // both ends included (not a run through the week).
  void ALLOWRANGE(int32_t pStartDay, int32_t pStartHour, int32_t pEndDay, int32_t pEndHour);
  void PERMITRANGE(int32_t pStartDay, int32_t pStartHour, int32_t pEndDay, int32_t pEndHour);

  std::string packed() const;
  // Only an upper-case "X" allows; missing cells (a short text) forbid; extra characters are ignored.
  void unpack(std::string_view pText);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

 private:
  void setRange(int32_t pStartDay, int32_t pStartHour, int32_t pEndDay, int32_t pEndHour, bool pAllowed);
  std::array<bool, kCells> grid_{};
};

// Periods of validity: starts at positions 1..n, ends at 1..m (position 0 of each a placeholder
// 0), the last period open while m < n. A date of 0 stands for now (the runtime's clock). A new
// object has one open period that starts when it is made.
class cls_RSUserValid : public DataRecord<cls_RSUserValid> {
  ZRV_OBJECT(cls_RSUserValid)
 public:
  cls_RSUserValid();

  // Appends a closed period; an open one is first closed at its own start.
  void add(Date pFrom, Date pTo);
  // Opens the last period again when every period is closed.
  void REACTIVATE();
  // Closes the open period at pDate (not compared with its start).
  void DEACTIVATE(Date pDate = Date());
  // Opens a new period at pDate when none is open.
  void ACTIVATE(Date pDate = Date());
  void CLEAR();
  int32_t count() const { return static_cast<int32_t>(from_.size()) - 1; }
  // Index 0 reads the placeholder; an index outside the list raises 9.
  Date ITEMFROM(int32_t pIndex) const;
  Date ITEMTO(int32_t pIndex) const;
  // Grows the list to pIndex (new positions hold 0) and sets it; a negative index raises 9. An
  // end beyond count raises 9 too, so there is never an end without a start.
  void letITEMFROM(int32_t pIndex, Date pValue);
  void letITEMTO(int32_t pIndex, Date pValue);
  bool ACTIVATED() const { return to_.size() < from_.size(); }
  // The window changes the periods itself and keeps no copy, so a cancel undoes nothing.
  bool EDIT();
  // The open period counts from strictly after its start, a closed one includes both ends. Only
  // periods with both a start and an end are tried as closed ones.
  bool VALID(Date pCompare = Date()) const;
  // Removes period pIndex and gives True; an index outside 1..count changes nothing and gives False.
  bool REMOVE(int32_t pIndex);

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

 private:
  std::vector<Date> from_{Date{}};
  std::vector<Date> to_{Date{}};
};

class cls_RSUserStats : public DataRecord<cls_RSUserStats> {
  ZRV_OBJECT(cls_RSUserStats)
 public:
  int32_t MAILS = 0;
  int32_t MESSAGES = 0;
  int32_t CHATS = 0;
  int32_t BYTES = 0;

  static constexpr auto kFields = std::make_tuple(&cls_RSUserStats::MAILS, &cls_RSUserStats::MESSAGES,
                                                  &cls_RSUserStats::CHATS, &cls_RSUserStats::BYTES);
};

}  // namespace zrv::stavik
