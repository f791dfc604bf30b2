/*
 * Publishes the appointment, contact, mail, reminder and task records to clients by name. Plain
 * values are bound straight to the data members, so a client's write meets no check here, while
 * nested records go through a getter that creates one when none is held. The order of these lines
 * does not set the stored or packed form, which follows the header's field tuples.
 */
#include "classlib/pim/cls_PIMRecords.h"

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS_IID(cls_PIMAppointment, kLibrary, ClassKind::Creatable, "{B6254F89-3A47-408B-8A21-84B6DF4B59CF}",
              "{3A58E03F-B3DD-472E-A60B-397C05914331}") {
  using C = cls_PIMAppointment;
  c.field("NAME", &C::NAME);
  c.field("DESCRIPTION", &C::DESCRIPTION);
  c.field("LOCATION", &C::LOCATION);
  c.field("STARTTIME", &C::STARTTIME);
  c.field("ENDTIME", &C::ENDTIME);
  // Reading REMINDER on a new appointment creates and keeps a reminder, so the property cannot
  // show whether one was ever set.
  c.propSet("REMINDER", &C::REMINDER, &C::setREMINDER);
  c.field("COLOR", &C::COLOR);
  c.field("CATEGORY", &C::CATEGORY);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

ZRV_CLASS_IID(cls_PIMContact, kLibrary, ClassKind::Creatable, "{4D873DE3-BE7E-4ADF-8A01-50BD4FAF9E76}",
              "{A7F5D8B8-942D-42E3-B9D4-8F6E9294B89E}") {
  using C = cls_PIMContact;
  c.field("NAME", &C::NAME);
  // The setters keep the reference they are given: one set assigned to both WORK and HOME is
  // shared, and an edit through either shows in the other.
  c.propSet("WORK", &C::WORK, &C::setWORK);
  c.propSet("HOME", &C::HOME, &C::setHOME);
  c.propSet("OTHER", &C::OTHER, &C::setOTHER);
  c.field("NOTES", &C::NOTES);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

ZRV_CLASS_IID(cls_PIMContactSet, kLibrary, ClassKind::Creatable, "{F6B9BEBE-BF7A-441E-92CE-69C807211DD1}",
              "{EBC891A4-3318-41B8-8601-A924180321FF}") {
  using C = cls_PIMContactSet;
  c.field("ADDRESS", &C::ADDRESS);
  c.field("TELEPHONE", &C::TELEPHONE);
  c.field("TELEFAX", &C::TELEFAX);
  c.field("EMAIL", &C::EMAIL);
  c.field("WEBSITE", &C::WEBSITE);
  c.field("PAGER", &C::PAGER);
  c.field("HANDY", &C::HANDY);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

ZRV_CLASS_IID(cls_PIMMail, kLibrary, ClassKind::Creatable, "{EE0E59E6-D07B-4274-A3E1-394DF0437A9E}",
              "{48CF0C8D-F666-4B74-BC27-5F2E05556DD9}") {
  using C = cls_PIMMail;
  c.field("SENDER", &C::SENDER);
  c.field("RECIPIENT", &C::RECIPIENT);
  c.field("TOPIC", &C::TOPIC);
  c.field("CONTENT", &C::CONTENT);
  c.field("SENDTIME", &C::SENDTIME);
  c.field("ATTACHMENT", &C::ATTACHMENT);
  c.field("PRIORITY", &C::PRIORITY);
  c.field("FLAGS", &C::FLAGS);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // Among these records the mail alone registers LOAD and SAVE.
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.implements("tmp_Data");
}

ZRV_CLASS_IID(cls_PIMReminder, kLibrary, ClassKind::Creatable, "{9AB75685-FEA9-4ABF-9087-5E682353CF93}",
              "{83A98FE5-6E04-47BC-957C-FDFB52B7E8FF}") {
  using C = cls_PIMReminder;
  c.field("SOUND", &C::SOUND);
  c.field("TIMEABSOLUTE", &C::TIMEABSOLUTE);
  // USEMESSAGE and USESOUND are texts, not Booleans, so code that tests them has to compare text.
  c.field("USEMESSAGE", &C::USEMESSAGE);
  c.field("USESOUND", &C::USESOUND);
  c.field("TIMEBEFORE", &C::TIMEBEFORE);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

ZRV_CLASS_IID(cls_PIMTask, kLibrary, ClassKind::Creatable, "{7A4DD6FC-2EA2-44F6-B138-6999BCEF13F1}",
              "{78B8C976-A468-4C55-A60B-ECACAE05458C}") {
  using C = cls_PIMTask;
  c.field("NAME", &C::NAME);
  c.field("DONE", &C::DONE);
  c.field("STARTTIME", &C::STARTTIME);
  c.field("DEADLINE", &C::DEADLINE);
  // Setting DEADLINE does not raise this flag, and clearing the flag leaves the date alone; a
  // client sets both. STARTTIME and HASSTARTTIME are just as separate.
  c.field("HASDEADLINE", &C::HASDEADLINE);
  c.field("HASSTARTTIME", &C::HASSTARTTIME);
  c.field("PRIORITY", &C::PRIORITY);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

}  // namespace zrv::stavik
