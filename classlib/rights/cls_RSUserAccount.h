// One account's log-on data (cls_RSUserAccount) and its personal data (cls_RSUserInfo with two
// cls_RSUserInfoContact blocks). The account keeps no values of the current log-on: ONLINE, IP,
// PORT and TIMETOLIVE are those of the current station of its station list. Object members are
// never empty when read: an unset one is made anew, empty, and kept. hParent links own nothing and
// are never copied. Stored and packed forms in docs/FORMATS.md ("Rights records").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "classlib/rights/cls_RSUserLogon.h"
#include "classlib/rights/cls_RSUserStations.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_RSUserAccount : public DataRecord<cls_RSUserAccount> {
  ZRV_OBJECT(cls_RSUserAccount)
 public:
  static constexpr const char* kVersion = "1.1";
  static constexpr bool kOwnerOnly = true;

  ObjectRef hParent() const { return parent_.get(); }
  void sethParent(const ObjectRef& pValue) { parent_ = pValue; }

  // Kept as set, blanks and letter case included; never logged or shown.
  std::string PASSWORD;
  bool BLOCK = false;
  std::string COMMENT;
  std::string SYMBOL;

  Ref<cls_RSUserValid> VALID() { return data_record::present(valid_); }
  void setVALID(const Ref<cls_RSUserValid>& pValue) { valid_ = pValue; }
  Ref<cls_RSUserTimes> TIMES() { return data_record::present(times_); }
  void setTIMES(const Ref<cls_RSUserTimes>& pValue) { times_ = pValue; }
  Ref<cls_RSUserStations> STATIONS() { return data_record::present(stations_); }
  void setSTATIONS(const Ref<cls_RSUserStations>& pValue) { stations_ = pValue; }

  // The current station's values: False, "", 0 and 0 without stations (setting then does
  // nothing); raises 5 when stations exist but none answers to the list's CURRENT.
  bool ONLINE();
  void letONLINE(bool pValue);
  std::string IP();
  void letIP(const std::string& pValue);
  int32_t PORT();
  void letPORT(int32_t pValue);
  int32_t TIMETOLIVE();
  void letTIMETOLIVE(int32_t pValue);

  // The log-on name, kept trimmed and in upper case.
  const std::string& NAME() const { return name_; }
  void letNAME(const std::string& pValue);
  // Raised (process-wide) whenever any account's name may have changed, or a user took another
  // account: an index of account names that saw the same count has seen every name as it is.
  static uint64_t nameChanges() noexcept;
  static void namesChanged() noexcept;
  // The first character as it is, the rest in lower case.
  std::string SCREENNAME() const;

 protected:
  void dataStore(const Ref<tmp_FileIO>& pFile) override;
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
  void dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) override;
  void dataPack(std::string& pcPackage) override;
  void dataUnpack(std::string& prPackage) override;

 private:
  WeakLink<Object> parent_;
  std::string name_;
  Ref<cls_RSUserValid> valid_;
  Ref<cls_RSUserTimes> times_;
  Ref<cls_RSUserStations> stations_;
};

class cls_RSUserInfoContact : public DataRecord<cls_RSUserInfoContact> {
  ZRV_OBJECT(cls_RSUserInfoContact)
 public:
  std::string MOBILE;
  std::string PHONE;
  std::string FAX;
  std::string EMAIL;
  std::string HOMEPAGE;
  std::string STREET;
  std::string COUNTRY;
  std::string ZIPCODE;
  std::string CITY;

  // For applications; the rights system never sets it.
  ObjectRef hParent() const { return parent_.get(); }
  void sethParent(const ObjectRef& pValue) { parent_ = pValue; }

  using C = cls_RSUserInfoContact;
  static constexpr auto kFields = std::make_tuple(&C::MOBILE, &C::PHONE, &C::FAX, &C::EMAIL, &C::HOMEPAGE,
                                                  &C::STREET, &C::COUNTRY, &C::ZIPCODE, &C::CITY);

 private:
  WeakLink<Object> parent_;
};

class cls_RSUserInfo : public DataRecord<cls_RSUserInfo> {
  ZRV_OBJECT(cls_RSUserInfo)

 private:
  // Declared first: the field lists below name them.
  WeakLink<Object> parent_;
  Ref<cls_RSUserInfoContact> private_;
  Ref<cls_RSUserInfoContact> business_;

 public:
  std::string LASTNAME;
  std::string FIRSTNAME;
  std::string QUOTE;
  std::string POSITION;
  std::string ADDRESS;
  std::string TITLE;
  Date BIRTHDAY;
  std::string INITIALS;
  std::string SIGN;

  Ref<cls_RSUserInfoContact> PRIVATECONTACT() { return data_record::present(private_); }
  void setPRIVATECONTACT(const Ref<cls_RSUserInfoContact>& pValue) { private_ = pValue; }
  Ref<cls_RSUserInfoContact> BUSINESSCONTACT() { return data_record::present(business_); }
  void setBUSINESSCONTACT(const Ref<cls_RSUserInfoContact>& pValue) { business_ = pValue; }

  // The owning user; its ACCOUNT's NAME stands in for an empty display name.
  ObjectRef hParent() const { return parent_.get(); }
  void sethParent(const ObjectRef& pValue) { parent_ = pValue; }

  // FIRSTNAME, a blank, LASTNAME (not trimmed); when that is blank, the owning user's account
  // name, read late-bound (raises without an owner or when the owner has no ACCOUNT).
  std::string NAME();

  using C = cls_RSUserInfo;
  static constexpr auto kFields =
      std::make_tuple(&C::LASTNAME, &C::FIRSTNAME, &C::QUOTE, &C::POSITION, &C::ADDRESS, &C::TITLE, &C::BIRTHDAY,
                      &C::INITIALS, &C::SIGN, &C::private_, &C::business_);
  // The sign follows the contact blocks in the package.
  static constexpr auto kPackedFields =
      std::make_tuple(&C::LASTNAME, &C::FIRSTNAME, &C::QUOTE, &C::POSITION, &C::ADDRESS, &C::TITLE, &C::BIRTHDAY,
                      &C::INITIALS, &C::private_, &C::business_, &C::SIGN);
};

}  // namespace zrv::stavik
