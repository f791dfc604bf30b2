/*
 * Holds an account's log-on values and the fallback for a user's display name, and moves the
 * account through file, package and copy. The current log-on values have no storage in the
 * account: the properties pass through to the current station, while storing and packing read them
 * by a path that tolerates a missing one. Every method here that writes the account name raises a
 * process-wide counter first, which lets an index of names notice that it is out of date. The
 * personal data and contact classes only register their members here, apart from NAME.
 */
#include "classlib/rights/cls_RSUserAccount.h"

#include <atomic>

#include "classlib/Library.h"
#include "classlib/data/mdl_package.h"
#include "platform/Dispatch.h"
#include "platform/Text.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSUserAccount, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUserAccount;
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.field("PASSWORD", &C::PASSWORD);
  c.field("BLOCK", &C::BLOCK);
  c.propSet("VALID", &C::VALID, &C::setVALID);
  c.propSet("TIMES", &C::TIMES, &C::setTIMES);
  c.field("COMMENT", &C::COMMENT);
  c.prop("ONLINE", &C::ONLINE, &C::letONLINE);
  c.prop("IP", &C::IP, &C::letIP);
  c.prop("PORT", &C::PORT, &C::letPORT);
  c.prop("TIMETOLIVE", &C::TIMETOLIVE, &C::letTIMETOLIVE);
  c.field("SYMBOL", &C::SYMBOL);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // Read-only, because it is derived from NAME at each call.
  c.get("SCREENNAME", &C::SCREENNAME);
  c.prop("NAME", &C::NAME, &C::letNAME);
  c.propSet("STATIONS", &C::STATIONS, &C::setSTATIONS);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_RSUserInfo, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUserInfo;
  c.field("LASTNAME", &C::LASTNAME);
  c.field("FIRSTNAME", &C::FIRSTNAME);
  c.field("QUOTE", &C::QUOTE);
  c.field("POSITION", &C::POSITION);
  c.field("ADDRESS", &C::ADDRESS);
  c.field("TITLE", &C::TITLE);
  c.field("BIRTHDAY", &C::BIRTHDAY);
  c.field("INITIALS", &C::INITIALS);
  c.propSet("PRIVATECONTACT", &C::PRIVATECONTACT, &C::setPRIVATECONTACT);
  c.propSet("BUSINESSCONTACT", &C::BUSINESSCONTACT, &C::setBUSINESSCONTACT);
  c.field("SIGN", &C::SIGN);
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // Read-only, because it is put together from other fields; to change it, set FIRSTNAME and
  // LASTNAME.
  c.get("NAME", &C::NAME);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_RSUserInfoContact, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUserInfoContact;
  c.field("MOBILE", &C::MOBILE);
  c.field("PHONE", &C::PHONE);
  c.field("FAX", &C::FAX);
  c.field("EMAIL", &C::EMAIL);
  c.field("HOMEPAGE", &C::HOMEPAGE);
  c.field("STREET", &C::STREET);
  c.field("COUNTRY", &C::COUNTRY);
  c.field("ZIPCODE", &C::ZIPCODE);
  c.field("CITY", &C::CITY);
  c.propSet("hParent", &C::hParent, &C::sethParent);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

namespace {

// Blanks only come back as an empty string, which is how cls_RSUserInfo::NAME recognises that both
// names are missing. Tabs are not cut.
std::string trimBlanks(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::string();
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The versions an account record is read in; "1.1" added the station list.
constexpr const char* kAccountOldest = "1.0";
// Also the newest version dataRead accepts. dataStore writes kVersion, so raising that constant
// alone would make this class refuse its own records.
constexpr const char* kAccountWithStations = "1.1";

}  // namespace

// ---- the current station

namespace {
// The current station's values as the stored and packed forms hold them. Reading drops them (the
// station list brings them back), so with no station answering to CURRENT the empty values are
// written: one account with a stale CURRENT must not stop the whole file from being saved.
struct StationValues {
  // The same empty values the properties answer for an account without stations.
  bool online = false;
  std::string ip;
  int32_t port = 0;
  int32_t timeToLive = 0;
};
StationValues storedStationValues(cls_RSUserStations& stations) {
  StationValues v;
  if (stations.count() == 0) return v;
  // A station that is not found comes back as null here and yields the empty values, where the
  // properties below raise.
  auto s = stations.ITEM(Variant(stations.CURRENT), false);
  if (!s) return v;
  v.online = s->ONLINE();
  v.ip = s->IP;
  v.port = s->PORT;
  v.timeToLive = s->TIMETOLIVE;
  return v;
}
}  // namespace

bool cls_RSUserAccount::ONLINE() {
  // Null stands for an empty station list only; a CURRENT that matches no station raises instead
  // of coming back as null.
  auto s = STATIONS()->current();
  return s ? s->ONLINE() : false;
}
void cls_RSUserAccount::letONLINE(bool pValue) {
  // Without any station the value is dropped silently, so a caller cannot tell from this call
  // whether it was kept. The other three setters do the same.
  if (auto s = STATIONS()->current()) s->letONLINE(pValue);
}
std::string cls_RSUserAccount::IP() {
  auto s = STATIONS()->current();
  return s ? s->IP : std::string();
}
void cls_RSUserAccount::letIP(const std::string& pValue) {
  if (auto s = STATIONS()->current()) s->IP = pValue;
}
int32_t cls_RSUserAccount::PORT() {
  auto s = STATIONS()->current();
  return s ? s->PORT : 0;
}
void cls_RSUserAccount::letPORT(int32_t pValue) {
  if (auto s = STATIONS()->current()) s->PORT = pValue;
}
int32_t cls_RSUserAccount::TIMETOLIVE() {
  auto s = STATIONS()->current();
  return s ? s->TIMETOLIVE : 0;
}
void cls_RSUserAccount::letTIMETOLIVE(int32_t pValue) {
  if (auto s = STATIONS()->current()) s->TIMETOLIVE = pValue;
}

// ---- the name

namespace {
// One count for all accounts of the process: it tells that some name may have changed, not whose.
std::atomic<uint64_t> tNameChanges{0};
}  // namespace

// Relaxed order keeps the count itself exact across threads but orders no other data. Seeing a new
// count does not guarantee that another thread sees the new name, so sharing names between threads
// needs its own synchronisation.
uint64_t cls_RSUserAccount::nameChanges() noexcept { return tNameChanges.load(std::memory_order_relaxed); }
void cls_RSUserAccount::namesChanged() noexcept { tNameChanges.fetch_add(1, std::memory_order_relaxed); }

void cls_RSUserAccount::letNAME(const std::string& pValue) {
  // Raised even when the same name is set again: that can cost an index a needless rebuild but
  // never leaves it stale.
  namesChanged();
  // " Anna " becomes "ANNA". Blanks inside the name stay, and an empty name is accepted.
  name_ = upper(trimBlanks(pValue));
}

std::string cls_RSUserAccount::SCREENNAME() const {
  // Needed for more than speed: substr(1) on an empty view would throw.
  if (name_.empty()) return std::string();
  // Only the very first character keeps its case, so "ANNA LEE" becomes "Anna lee".
  return name_.substr(0, 1) + lower(std::string_view(name_).substr(1));
}

// ---- stored form, package and copy

void cls_RSUserAccount::dataStore(const Ref<tmp_FileIO>& pFile) {
  const StationValues station = storedStationValues(*STATIONS());
  // Eleven plain values in the order dataRead expects. The four station values keep their places
  // even when there is no station.
  Variant head[] = {Variant(kVersion), DATA()->ID(), Variant(PASSWORD), Variant(BLOCK), Variant(COMMENT),
                    Variant(station.online), Variant(station.ip), Variant(station.port), Variant(station.timeToLive),
                    Variant(SYMBOL), Variant(name_)};
  pFile->STORE(head);
  VALID()->DATA()->STORE(pFile);
  TIMES()->DATA()->STORE(pFile);
  // Last on purpose: records of version "1.0" end before the station list, so everything ahead of
  // it lies the same in both versions.
  STATIONS()->DATA()->STORE(pFile);
}

void cls_RSUserAccount::dataRead(const Ref<tmp_FileIO>& pFile) {
  const std::string version = upper(pFile->READFNC().toString());
  // Compared as text, character by character: "1.0" and "1.1" pass, "0.9" and "1.2" are refused,
  // and so is "1.10", being longer than "1.1".
  if (version < kAccountOldest || version > kAccountWithStations) {
    // Leaves a mark for the reading code before returning, as the method has no result of its own;
    // the account is still unchanged at this point.
    readstop::mark();
    return;
  }
  DATA()->letID(pFile->READFNC());
  data_record::readField(pFile, PASSWORD);
  data_record::readField(pFile, BLOCK);
  data_record::readField(pFile, COMMENT);
  // The current station's values as they were when stored: the station list brings them back.
  for (int i = 0; i < 4; ++i) pFile->READFNC();
  data_record::readField(pFile, SYMBOL);
  namesChanged();
  // Taken as stored, without the trimming and upper case of letNAME, which is why the counter is
  // raised separately above.
  data_record::readField(pFile, name_);
  data_record::readField(pFile, valid_);
  data_record::readField(pFile, times_);
  // For a "1.0" record nothing more may be read, since the next value already belongs to whatever
  // follows the account, such as the user's INFO. The station list then stays as it was.
  if (version >= kAccountWithStations) data_record::readField(pFile, stations_);
}

void cls_RSUserAccount::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_RSUserAccount*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  if (other == this) return;
  DATA()->letID(other->DATA()->ID());
  PASSWORD = other->PASSWORD;
  BLOCK = other->BLOCK;
  COMMENT = other->COMMENT;
  SYMBOL = other->SYMBOL;
  // The name is written past letNAME, so the counter has to be raised here.
  namesChanged();
  name_ = other->name_;
  VALID()->DATA()->COPY(other->VALID());
  TIMES()->DATA()->COPY(other->TIMES());
  // This also brings over ONLINE, IP, PORT and TIMETOLIVE, which live in the stations and so need
  // no lines of their own.
  STATIONS()->DATA()->COPY(other->STATIONS());
}

void cls_RSUserAccount::dataPack(std::string& pcPackage) {
  const StationValues station = storedStationValues(*STATIONS());
  // Thirteen values in an order of their own: here the name precedes SYMBOL and the validity and
  // times sit in the middle, unlike the file. Only dataUnpack has to match it.
  Variant values[] = {DATA()->ID(),
                      mdl_package::secretValue(PASSWORD),
                      Variant(BLOCK),
                      Variant(VALID()->DATA()->PACKAGE()),
                      Variant(TIMES()->DATA()->PACKAGE()),
                      Variant(COMMENT),
                      Variant(station.online),
                      Variant(station.ip),
                      Variant(station.port),
                      Variant(station.timeToLive),
                      Variant(name_),
                      Variant(SYMBOL),
                      Variant(STATIONS()->DATA()->PACKAGE())};
  pcPackage = mdl_package::pack(values);
}

void cls_RSUserAccount::dataUnpack(std::string& prPackage) {
  std::string key, comment, name, symbol, valid, times, stations;
  // Kept as a Variant because secretFrom turns the packed value back into the password below.
  Variant password(std::string{});
  bool block = false;
  // Takes up the four station values so that the targets after them stay at the right positions;
  // the values are then discarded, as the station list restores them.
  Variant skipped[4];
  Variant targets[] = {Variant::ref(key),     Variant::ref(password), Variant::ref(block),  Variant::ref(valid),
                       Variant::ref(times),   Variant::ref(comment),  Variant::ref(skipped[0]),
                       Variant::ref(skipped[1]), Variant::ref(skipped[2]), Variant::ref(skipped[3]),
                       Variant::ref(name),    Variant::ref(symbol),   Variant::ref(stations)};
  // The account is changed only after the whole package has been taken apart, so an error raised
  // here leaves it as it was.
  mdl_package::unpack(prPackage, targets);
  VALID()->DATA()->letPACKAGE(valid);
  TIMES()->DATA()->letPACKAGE(times);
  STATIONS()->DATA()->letPACKAGE(stations);
  DATA()->letID(Variant(std::move(key)));
  PASSWORD = mdl_package::secretFrom(password);
  BLOCK = block;
  COMMENT = std::move(comment);
  namesChanged();
  name_ = std::move(name);
  SYMBOL = std::move(symbol);
}

// ---- personal data

std::string cls_RSUserInfo::NAME() {
  std::string joined = FIRSTNAME + " " + LASTNAME;
  // With both names empty the joined text is a single blank and the account name is used. With
  // only LASTNAME "Lee" the result is " Lee", leading blank included.
  if (!trimBlanks(joined).empty()) return joined;
  ObjectRef user = hParent();
  if (!user) raise(err::ObjectNotSet);
  // Asked by name because the parent link holds a plain object, so any owner with an ACCOUNT will
  // do. A cls_RSUser creates its account on this read, and a new one has an empty name.
  Variant account = dispatch::get(user, "ACCOUNT");
  if (!account.isObject() || account.isNothing()) raise(err::ObjectNotSet);
  return dispatch::get(account.objectRef(), "NAME").toString();
}

}  // namespace zrv::stavik
