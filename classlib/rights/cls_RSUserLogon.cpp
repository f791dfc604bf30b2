/*
 * Keeps two limits on when an account may log on, a grid of 7 days by 24 hours and a list of
 * validity periods, and publishes them together with a plain set of counters. Changes to single
 * grid cells, days, hours and rectangles go through setRange, and the stored and packed forms of
 * the grid share the text that packed writes and unpack reads. The periods live in two parallel
 * lists whose lengths tell whether the last period is open, so code that pushes, pops or erases
 * must not let the end list outgrow the start list. Both classes override the same five hooks to
 * store, read, copy, pack and unpack.
 */
#include "classlib/rights/cls_RSUserLogon.h"

#include <algorithm>

#include "classlib/Library.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSUserTimes, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUserTimes;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("EDIT", &C::EDIT);
  c.method("CHECK", &C::CHECK, {"pDay", "pHour"});
  c.method("ALLOW", &C::ALLOW, {"pDay", "pHour"});
  c.method("PERMIT", &C::PERMIT, {"pDay", "pHour"});
  c.method("PERMITDAY", &C::PERMITDAY, {"pDay"});
  c.method("ALLOWDAY", &C::ALLOWDAY, {"pDay"});
  c.method("PERMITHOUR", &C::PERMITHOUR, {"pHour"});
  c.method("ALLOWHOUR", &C::ALLOWHOUR, {"pHour"});
  c.method("ALLOWRANGE", &C::ALLOWRANGE, {"pStartDay", "pStartHour", "pEndDay", "pEndHour"});
  c.method("PERMITRANGE", &C::PERMITRANGE, {"pStartDay", "pStartHour", "pEndDay", "pEndHour"});
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_RSUserValid, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUserValid;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("add", &C::add, {"pFrom", "pTo"});
  c.method("REACTIVATE", &C::REACTIVATE);
  // The published default is the same zero date as in the C++ declaration, so a call without a
  // date means now on either route.
  c.method("DEACTIVATE", &C::DEACTIVATE, {opt("pDate", Date())});
  c.method("ACTIVATE", &C::ACTIVATE, {opt("pDate", Date())});
  c.method("CLEAR", &C::CLEAR);
  c.method("count", &C::count);
  c.prop("ITEMFROM", &C::ITEMFROM, &C::letITEMFROM, {"pIndex"});
  c.prop("ITEMTO", &C::ITEMTO, &C::letITEMTO, {"pIndex"});
  c.method("ACTIVATED", &C::ACTIVATED);
  c.method("EDIT", &C::EDIT);
  c.method("VALID", &C::VALID, {opt("pCompare", Date())});
  c.method("REMOVE", &C::REMOVE, {"pIndex"});
  c.implements("tmp_Data");
}

// Has no data hooks of its own, unlike the two classes above; its members are listed in kFields.
ZRV_CLASS(cls_RSUserStats, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUserStats;
  c.field("MAILS", &C::MAILS);
  c.field("MESSAGES", &C::MESSAGES);
  c.field("CHATS", &C::CHATS);
  c.field("BYTES", &C::BYTES);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

namespace {

[[noreturn]] void gridOutOfRange() {
  raise(4000, "USER.ACCOUNT.TIMES", "Hour (0-23) or day (1-7) is out of range.");
}
void checkDay(int32_t day) {
  if (day < 1 || day > 7) gridOutOfRange();
}
void checkHour(int32_t hour) {
  if (hour < 0 || hour > 23) gridOutOfRange();
}
// Days count from 1 and hours from 0: day 1 hour 0 is cell 0, day 7 hour 23 is 6 * 24 + 23 = 167,
// the last cell. Nothing is checked here, so callers run checkDay and checkHour first; day 1 hour
// 24 would otherwise land on day 2 hour 0.
size_t gridCell(int32_t day, int32_t hour) { return static_cast<size_t>((day - 1) * 24 + hour); }

// An editor window by name; the bridge has shown its own message when it has none.
ObjectRef logonEditor(const char* name) {
  ObjectRef form = mdl_Dialog::hDialog(name);
  if (!form) raise(err::ObjectNotSet);
  return form;
}

// Because serial 0 is replaced, the zero date itself cannot be passed as a real moment.
Date nowFor(Date d) { return d.serial == 0 ? clock::now() : d; }

// A list of dates as the stream and the package hold it: one dimension from 0.
Variant dateArray(const std::vector<Date>& dates) {
  Array a(VarType::Date, 0, static_cast<int32_t>(dates.size()) - 1);
  for (size_t i = 0; i < dates.size(); ++i) a.set(static_cast<int32_t>(i), Variant(dates[i]));
  return Variant(std::move(a));
}

// Refuses what is no one-dimensional list from 0 (a foreign or damaged record) with 9.
std::vector<Date> datesOf(const Variant& v) {
  // The isArray test has to come first, since the other two look into the array.
  if (!v.isArray() || v.array().dimensions() != 1 || v.array().lbound() != 0) raise(err::Subscript);
  const Array& a = v.array();
  std::vector<Date> out;
  out.reserve(a.size());
  for (size_t i = 0; i < a.size(); ++i) out.push_back(a.at(i).toDate());
  return out;
}

}  // namespace

// ---- the weekly grid

bool cls_RSUserTimes::EDIT() {
  ObjectRef form = logonEditor("frm_RSUserTimes");
  // The window gets this object and not a copy, and must have it before SHOW; vOK is read after
  // SHOW has returned.
  dispatch::set(form, "vTimes", self());
  dispatch::invoke(form, "SHOW", int32_t{1});
  return dispatch::get(form, "vOK").toBool();
}

bool cls_RSUserTimes::CHECK(int32_t pDay, int32_t pHour) {
  checkDay(pDay);
  checkHour(pHour);
  return grid_[gridCell(pDay, pHour)];
}

void cls_RSUserTimes::ALLOW(int32_t pDay, int32_t pHour) { setRange(pDay, pHour, pDay, pHour, true); }
// In spite of its name, PERMIT forbids: it writes false where ALLOW writes true. The same holds
// for PERMITDAY, PERMITHOUR and PERMITRANGE.
void cls_RSUserTimes::PERMIT(int32_t pDay, int32_t pHour) { setRange(pDay, pHour, pDay, pHour, false); }
void cls_RSUserTimes::PERMITDAY(int32_t pDay) {
  checkDay(pDay);
  setRange(pDay, 0, pDay, 23, false);
}
void cls_RSUserTimes::ALLOWDAY(int32_t pDay) {
  checkDay(pDay);
  setRange(pDay, 0, pDay, 23, true);
}
void cls_RSUserTimes::PERMITHOUR(int32_t pHour) {
  checkHour(pHour);
  setRange(1, pHour, 7, pHour, false);
}
void cls_RSUserTimes::ALLOWHOUR(int32_t pHour) {
  checkHour(pHour);
  setRange(1, pHour, 7, pHour, true);
}
void cls_RSUserTimes::ALLOWRANGE(int32_t pStartDay, int32_t pStartHour, int32_t pEndDay, int32_t pEndHour) {
  setRange(pStartDay, pStartHour, pEndDay, pEndHour, true);
}
void cls_RSUserTimes::PERMITRANGE(int32_t pStartDay, int32_t pStartHour, int32_t pEndDay, int32_t pEndHour) {
  setRange(pStartDay, pStartHour, pEndDay, pEndHour, false);
}

void cls_RSUserTimes::setRange(int32_t pStartDay, int32_t pStartHour, int32_t pEndDay, int32_t pEndHour,
                               bool pAllowed) {
  // The four bounds are checked before the first write, so a call that raises leaves the grid as
  // it was.
  checkDay(pStartDay);
  checkHour(pStartHour);
  checkDay(pEndDay);
  checkHour(pEndHour);
  // The ends may come in either order, and days and hours are sorted apart from each other. From
  // day 3 hour 20 to day 1 hour 4 gives hours 4 to 20 on days 1, 2 and 3.
  const auto [d0, d1] = std::minmax(pStartDay, pEndDay);
  const auto [h0, h1] = std::minmax(pStartHour, pEndHour);
  for (int32_t d = d0; d <= d1; ++d)
    for (int32_t h = h0; h <= h1; ++h) grid_[gridCell(d, h)] = pAllowed;
}

std::string cls_RSUserTimes::packed() const {
  // The text has a fixed length and character i stands for cell i: an X at offset 25 allows day 2,
  // hour 1.
  std::string out(kCells, '_');
  for (size_t i = 0; i < grid_.size(); ++i)
    if (grid_[i]) out[i] = 'X';
  return out;
}

void cls_RSUserTimes::unpack(std::string_view pText) {
  // The length is tested before the character is read, so a short text is not read past its end.
  // The whole grid is overwritten: a text of 24 characters leaves days 2 to 7 forbidden.
  for (size_t i = 0; i < grid_.size(); ++i) grid_[i] = i < pText.size() && pText[i] == 'X';
}

void cls_RSUserTimes::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant(kVersion), Variant(packed())};
  pFile->STORE(items);
}

void cls_RSUserTimes::dataRead(const Ref<tmp_FileIO>& pFile) {
  // When readVersion gives false, the cells are not read and the grid keeps its present state.
  if (!data_record::readVersion(*pFile, kVersion)) return;
  unpack(pFile->READFNC().toString());
}

void cls_RSUserTimes::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  // An object of another class raises before the grid is touched.
  auto* other = dynamic_cast<cls_RSUserTimes*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  grid_ = other->grid_;
  pcDone = true;
}

// The package is the bare cell text, without the version number that dataStore writes in front.
void cls_RSUserTimes::dataPack(std::string& pcPackage) { pcPackage = packed(); }
void cls_RSUserTimes::dataUnpack(std::string& prPackage) { unpack(prPackage); }

// ---- the periods

cls_RSUserValid::cls_RSUserValid() { from_.push_back(clock::now()); }

void cls_RSUserValid::add(Date pFrom, Date pTo) {
  // Closing the open period first keeps starts and ends paired. With starts {0, a} and ends {0},
  // the end list becomes {0, a}, and the new pair then takes position 2 in both; without this step
  // pTo would become the end of the older period.
  if (ACTIVATED()) to_.push_back(from_.back());
  from_.push_back(pFrom);
  to_.push_back(pTo);
}

void cls_RSUserValid::REACTIVATE() {
  // Dropping the last end makes the end list shorter, which is what open means; the old end is
  // lost. The count test keeps the placeholder at position 0 from being popped.
  if (!ACTIVATED() && count() >= 1 && to_.size() == from_.size()) to_.pop_back();
}

void cls_RSUserValid::DEACTIVATE(Date pDate) {
  // With no open period nothing happens, so a second call cannot move an end that is already set.
  if (ACTIVATED()) to_.push_back(nowFor(pDate));
}

void cls_RSUserValid::ACTIVATE(Date pDate) {
  if (!ACTIVATED()) from_.push_back(nowFor(pDate));
}

void cls_RSUserValid::CLEAR() {
  // One placeholder stays in each list, so count() gives 0 and no period is open. Unlike a new
  // object, a cleared one is valid at no moment until a period is added.
  from_.assign(1, Date{});
  to_.assign(1, Date{});
}

Date cls_RSUserValid::ITEMFROM(int32_t pIndex) const {
  if (pIndex < 0 || static_cast<size_t>(pIndex) >= from_.size()) raise(err::Subscript);
  return from_[static_cast<size_t>(pIndex)];
}

Date cls_RSUserValid::ITEMTO(int32_t pIndex) const {
  // An open period has no end yet, so its index works in ITEMFROM but raises here.
  if (pIndex < 0 || static_cast<size_t>(pIndex) >= to_.size()) raise(err::Subscript);
  return to_[static_cast<size_t>(pIndex)];
}

void cls_RSUserValid::letITEMFROM(int32_t pIndex, Date pValue) {
  if (pIndex < 0) raise(err::Subscript);
  const auto at = static_cast<size_t>(pIndex);
  // Growing the starts alone opens a period: with one closed period, setting start 2 gives list
  // sizes 3 and 2, and period 2 stays open until letITEMTO sets its end.
  if (at >= from_.size()) from_.resize(at + 1, Date{});
  from_[at] = pValue;
}

void cls_RSUserValid::letITEMTO(int32_t pIndex, Date pValue) {
  // The limit is the number of starts, not of ends, so the end of an open period can be set, which
  // closes it. For a new period the start must therefore be set first.
  if (pIndex < 0 || pIndex > count()) raise(err::Subscript);
  const auto at = static_cast<size_t>(pIndex);
  if (at >= to_.size()) to_.resize(at + 1, Date{});
  to_[at] = pValue;
}

bool cls_RSUserValid::EDIT() {
  ObjectRef form = logonEditor("frm_RSValid");
  dispatch::set(form, "vValid", self());
  dispatch::invoke(form, "SHOW", int32_t{1});
  return dispatch::get(form, "vOK").toBool();
}

bool cls_RSUserValid::VALID(Date pCompare) const {
  const double at = nowFor(pCompare).serial;
  const size_t n = from_.size() - 1;
  if (n == 0) return false;
  if (ACTIVATED() && at > from_[n].serial) return true;
  // Leaves out a start that has no end. With list sizes 4 and 3, n is 3 and closed is 2, so the
  // loop does not read an end for period 3. It begins at 1 to pass over the placeholders.
  const size_t closed = std::min(n, to_.size() - 1);
  for (size_t i = 1; i <= closed; ++i)
    if (from_[i].serial <= at && at <= to_[i].serial) return true;
  return false;
}

bool cls_RSUserValid::REMOVE(int32_t pIndex) {
  if (pIndex < 1 || pIndex > count()) return false;
  const auto at = static_cast<size_t>(pIndex);
  from_.erase(from_.begin() + static_cast<std::ptrdiff_t>(at));
  // An open period has no end to erase. With list sizes 3 and 2, removing period 2 shortens the
  // starts only, and the lists are equal again with nothing open.
  if (at < to_.size()) to_.erase(to_.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

void cls_RSUserValid::dataStore(const Ref<tmp_FileIO>& pFile) {
  Variant items[] = {Variant(kVersion), DATA()->ID(), dateArray(from_), dateArray(to_)};
  pFile->STORE(items);
}

void cls_RSUserValid::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (!data_record::readVersion(*pFile, kVersion)) return;
  // Identifier and dates are first read into locals, so a list that datesOf refuses raises before
  // this object changes. The reading order must match dataStore.
  Variant id = pFile->READFNC();
  std::vector<Date> from = datesOf(pFile->READFNC());
  std::vector<Date> to = datesOf(pFile->READFNC());
  DATA()->letID(id);
  from_ = std::move(from);
  to_ = std::move(to);
}

void cls_RSUserValid::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_RSUserValid*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  if (other == this) return;
  // The identifier as held (not as the package would give it back), so that a LOAD, which copies
  // what it read over its target, writes the file back as it was.
  DATA()->letID(other->DATA()->ID());
  from_ = other->from_;
  to_ = other->to_;
}

void cls_RSUserValid::dataPack(std::string& pcPackage) {
  Variant values[] = {DATA()->ID(), dateArray(from_), dateArray(to_)};
  pcPackage = mdl_package::pack(values);
}

void cls_RSUserValid::dataUnpack(std::string& prPackage) {
  // The identifier comes back as text, whatever type it had when it was packed.
  std::string key;
  Variant from, to;
  Variant targets[] = {Variant::ref(key), Variant::ref(from), Variant::ref(to)};
  mdl_package::unpack(prPackage, targets);
  // Both lists are converted before the first assignment, so a bad package leaves the identifier
  // and the periods unchanged.
  std::vector<Date> fromDates = datesOf(from);
  std::vector<Date> toDates = datesOf(to);
  DATA()->letID(Variant(std::move(key)));
  from_ = std::move(fromDates);
  to_ = std::move(toDates);
}

}  // namespace zrv::stavik
