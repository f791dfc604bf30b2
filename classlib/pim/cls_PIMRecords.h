// The personal-information records: appointments with their reminders, contacts with their three
// sets of contact data, mails and tasks. Plain fields on the record template
// (classlib/data/DataRecord.h); nothing here checks or interprets a value. Nested records are
// made when read while empty, so a record never lacks one when it stores, packs or copies itself.
// Stored forms in docs/FORMATS.md ("PIM records").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

enum enm_MailPriority : int32_t {
  ID_MailPrior_Low = 0,
  ID_MailPrior_Normal = 1,
  ID_MailPrior_Higher = 2,
  ID_MailPrior_Highest = 3,
};

class cls_PIMReminder : public DataRecord<cls_PIMReminder> {
  ZRV_OBJECT(cls_PIMReminder)
 public:
  std::string SOUND;
  Date TIMEABSOLUTE;
  std::string USEMESSAGE;  // a text, as clients have always stored it
  std::string USESOUND;
  int32_t TIMEBEFORE = 0;

  static constexpr auto kFields =
      std::make_tuple(&cls_PIMReminder::SOUND, &cls_PIMReminder::TIMEABSOLUTE, &cls_PIMReminder::USEMESSAGE,
                      &cls_PIMReminder::USESOUND, &cls_PIMReminder::TIMEBEFORE);
};

class cls_PIMAppointment : public DataRecord<cls_PIMAppointment> {
  ZRV_OBJECT(cls_PIMAppointment)
 private:
  Ref<cls_PIMReminder> vReminder;

 public:
  std::string NAME;
  std::string DESCRIPTION;
  std::string LOCATION;
  Date STARTTIME;
  Date ENDTIME;
  int32_t COLOR = 0;  // a 32-bit colour value, red in the low byte
  std::string CATEGORY;

  Ref<cls_PIMReminder> REMINDER() { return data_record::present(vReminder); }
  void setREMINDER(const Ref<cls_PIMReminder>& pValue) { vReminder = pValue; }

  // The reminder is stored after the value fields but packed between ENDTIME and COLOR.
  static constexpr auto kFields = std::make_tuple(
      &cls_PIMAppointment::NAME, &cls_PIMAppointment::DESCRIPTION, &cls_PIMAppointment::LOCATION,
      &cls_PIMAppointment::STARTTIME, &cls_PIMAppointment::ENDTIME, &cls_PIMAppointment::COLOR,
      &cls_PIMAppointment::CATEGORY, &cls_PIMAppointment::vReminder);
  static constexpr auto kPackedFields = std::make_tuple(
      &cls_PIMAppointment::NAME, &cls_PIMAppointment::DESCRIPTION, &cls_PIMAppointment::LOCATION,
      &cls_PIMAppointment::STARTTIME, &cls_PIMAppointment::ENDTIME, &cls_PIMAppointment::vReminder,
      &cls_PIMAppointment::COLOR, &cls_PIMAppointment::CATEGORY);
};

class cls_PIMContactSet : public DataRecord<cls_PIMContactSet> {
  ZRV_OBJECT(cls_PIMContactSet)
 public:
  std::string ADDRESS;
  std::string TELEPHONE;
  std::string TELEFAX;
  std::string EMAIL;
  std::string WEBSITE;
  std::string PAGER;
  std::string HANDY;

  static constexpr auto kFields =
      std::make_tuple(&cls_PIMContactSet::ADDRESS, &cls_PIMContactSet::TELEPHONE, &cls_PIMContactSet::TELEFAX,
                      &cls_PIMContactSet::EMAIL, &cls_PIMContactSet::WEBSITE, &cls_PIMContactSet::PAGER,
                      &cls_PIMContactSet::HANDY);
};

class cls_PIMContact : public DataRecord<cls_PIMContact> {
  ZRV_OBJECT(cls_PIMContact)
 private:
  Ref<cls_PIMContactSet> vWork;
  Ref<cls_PIMContactSet> vHome;
  Ref<cls_PIMContactSet> vOther;

 public:
  std::string NAME;
  std::string NOTES;

  Ref<cls_PIMContactSet> WORK() { return data_record::present(vWork); }
  void setWORK(const Ref<cls_PIMContactSet>& pValue) { vWork = pValue; }
  Ref<cls_PIMContactSet> HOME() { return data_record::present(vHome); }
  void setHOME(const Ref<cls_PIMContactSet>& pValue) { vHome = pValue; }
  Ref<cls_PIMContactSet> OTHER() { return data_record::present(vOther); }
  void setOTHER(const Ref<cls_PIMContactSet>& pValue) { vOther = pValue; }

  // NOTES is stored before the three sets but packed after them.
  static constexpr auto kFields = std::make_tuple(&cls_PIMContact::NAME, &cls_PIMContact::NOTES, &cls_PIMContact::vWork,
                                                  &cls_PIMContact::vHome, &cls_PIMContact::vOther);
  static constexpr auto kPackedFields = std::make_tuple(
      &cls_PIMContact::NAME, &cls_PIMContact::vWork, &cls_PIMContact::vHome, &cls_PIMContact::vOther,
      &cls_PIMContact::NOTES);
};

// A mail also loads and saves itself as a file of its own (the template's LOAD and SAVE).
class cls_PIMMail : public DataRecord<cls_PIMMail> {
  ZRV_OBJECT(cls_PIMMail)
 public:
  std::string SENDER;
  std::string RECIPIENT;
  std::string TOPIC;
  std::string CONTENT;
  Date SENDTIME;
  std::string ATTACHMENT;
  int32_t PRIORITY = ID_MailPrior_Low;  // any 32-bit value is kept
  std::string FLAGS;

  static constexpr auto kFields =
      std::make_tuple(&cls_PIMMail::SENDER, &cls_PIMMail::RECIPIENT, &cls_PIMMail::TOPIC, &cls_PIMMail::CONTENT,
                      &cls_PIMMail::SENDTIME, &cls_PIMMail::ATTACHMENT, &cls_PIMMail::PRIORITY, &cls_PIMMail::FLAGS);
};

class cls_PIMTask : public DataRecord<cls_PIMTask> {
  ZRV_OBJECT(cls_PIMTask)
 public:
  std::string NAME;
  bool DONE = false;
  Date STARTTIME;
  Date DEADLINE;
  bool HASDEADLINE = false;  // independent of DEADLINE
  bool HASSTARTTIME = false;
  bool PRIORITY = false;

  static constexpr auto kFields =
      std::make_tuple(&cls_PIMTask::NAME, &cls_PIMTask::DONE, &cls_PIMTask::STARTTIME, &cls_PIMTask::DEADLINE,
                      &cls_PIMTask::HASDEADLINE, &cls_PIMTask::HASSTARTTIME, &cls_PIMTask::PRIORITY);
};

}  // namespace zrv::stavik
