// The lists of personal-information records: appointments, contacts, the mails of one mailbox
// and tasks, on the collection template (classlib/data/DataRecord.h). ITEM takes a position
// unless told to look for an identifier first; CREATE makes up no identifier. The appointment
// list and the mailbox carry a few plain fields of their own, stored between the identifier and
// the entries. Stored forms in docs/FORMATS.md ("PIM records").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/pim/cls_PIMRecords.h"

namespace zrv::stavik {

// What the four lists share beyond the template: CREATE.
template <class D, class Item>
class PIMList : public RecordCollection<D, Item> {
 public:
  // A copy of a new record at the last position, under pID when given.
  Ref<Item> CREATE(const Variant& pID = Variant::missing()) {
    this->DATABASE()->add(make<Item>(), pID);
    return this->last();
  }

 protected:
  PIMList() = default;
};

class cls_PIMAppointments : public PIMList<cls_PIMAppointments, cls_PIMAppointment> {
  ZRV_OBJECT(cls_PIMAppointments)
 public:
  Date NEXTREMINDER;
  Date LASTCHECK;
  static constexpr auto kFields =
      std::make_tuple(&cls_PIMAppointments::NEXTREMINDER, &cls_PIMAppointments::LASTCHECK);
};

class cls_PIMContacts : public PIMList<cls_PIMContacts, cls_PIMContact> {
  ZRV_OBJECT(cls_PIMContacts)
};

class cls_PIMMailbox : public PIMList<cls_PIMMailbox, cls_PIMMail> {
  ZRV_OBJECT(cls_PIMMailbox)
 public:
  std::string NAME;
  int32_t SORTMODE = 0;
  int32_t VIEWSTYLE = 0;
  std::string FLAGS;
  static constexpr auto kFields = std::make_tuple(&cls_PIMMailbox::NAME, &cls_PIMMailbox::SORTMODE,
                                                  &cls_PIMMailbox::VIEWSTYLE, &cls_PIMMailbox::FLAGS);
};

class cls_PIMTasks : public PIMList<cls_PIMTasks, cls_PIMTask> {
  ZRV_OBJECT(cls_PIMTasks)
};

// The root of an organizer: the seven lists, each made when read while empty, stored, packed and
// copied always in one order (appointments, contacts, the four mailboxes, tasks).
class cls_PIMOrganizer : public DataRecord<cls_PIMOrganizer> {
  ZRV_OBJECT(cls_PIMOrganizer)
 private:
  Ref<cls_PIMAppointments> vAppointments;
  Ref<cls_PIMContacts> vContacts;
  Ref<cls_PIMTasks> vTasks;
  Ref<cls_PIMMailbox> vInbox;
  Ref<cls_PIMMailbox> vOutbox;
  Ref<cls_PIMMailbox> vSend;
  Ref<cls_PIMMailbox> vTrash;

 public:
  Ref<cls_PIMAppointments> APPOINTMENTS() { return data_record::present(vAppointments); }
  void setAPPOINTMENTS(const Ref<cls_PIMAppointments>& pValue) { vAppointments = pValue; }
  Ref<cls_PIMContacts> CONTACTS() { return data_record::present(vContacts); }
  void setCONTACTS(const Ref<cls_PIMContacts>& pValue) { vContacts = pValue; }
  Ref<cls_PIMTasks> TASKS() { return data_record::present(vTasks); }
  void setTASKS(const Ref<cls_PIMTasks>& pValue) { vTasks = pValue; }
  Ref<cls_PIMMailbox> INBOX() { return data_record::present(vInbox); }
  void setINBOX(const Ref<cls_PIMMailbox>& pValue) { vInbox = pValue; }
  Ref<cls_PIMMailbox> OUTBOX() { return data_record::present(vOutbox); }
  void setOUTBOX(const Ref<cls_PIMMailbox>& pValue) { vOutbox = pValue; }
  Ref<cls_PIMMailbox> SEND() { return data_record::present(vSend); }
  void setSEND(const Ref<cls_PIMMailbox>& pValue) { vSend = pValue; }
  Ref<cls_PIMMailbox> TRASH() { return data_record::present(vTrash); }
  void setTRASH(const Ref<cls_PIMMailbox>& pValue) { vTrash = pValue; }

  static constexpr auto kFields =
      std::make_tuple(&cls_PIMOrganizer::vAppointments, &cls_PIMOrganizer::vContacts, &cls_PIMOrganizer::vInbox,
                      &cls_PIMOrganizer::vOutbox, &cls_PIMOrganizer::vSend, &cls_PIMOrganizer::vTrash,
                      &cls_PIMOrganizer::vTasks);

 protected:
  // Each list reads into the object the organizer holds (a client's own list stays its list).
  void dataRead(const Ref<tmp_FileIO>& pFile) override;
};

}  // namespace zrv::stavik
