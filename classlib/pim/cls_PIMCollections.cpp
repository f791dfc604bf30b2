/*
 * Registers the four record lists and the organizer that holds them, so that clients can create
 * them and reach their members by name. The lists offer one common set of members taken from the
 * collection template; two of them add plain fields. The organizer keeps no entries itself: it
 * hands out its lists, and its read routine fills them one after another from a single stream.
 * That routine relies on the stored order, so a change to the header's field tuple has to be
 * matched here.
 */
#include "classlib/pim/cls_PIMCollections.h"

#include "classlib/Library.h"

namespace zrv::stavik {

// In C++ &C::ITEM has the type of the template base that declares it, not of C. Inherited methods
// and setters are therefore passed through ownedBy<C>, while fields declared in the class itself
// go in bare.
ZRV_CLASS_IID(cls_PIMAppointments, kLibrary, ClassKind::Creatable, "{DA06F13C-7444-4375-97EF-7BF2A97F54E0}",
              "{CC069DD2-AD5A-4B8C-89FE-3C0211E68CEB}") {
  using C = cls_PIMAppointments;
  c.field("NEXTREMINDER", &C::NEXTREMINDER);
  c.field("LASTCHECK", &C::LASTCHECK);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  // pForceIndex defaults to false here but to true in ITEM, so the same bare argument asks for
  // different lookups: ITEM(3) passes true, REMOVE(3) passes false.
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  // CREATE adds a fresh record and then returns the list's last entry, so a client fills in the
  // object it gets back.
  c.method("CREATE", ownedBy<C>(&C::CREATE), {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

ZRV_CLASS_IID(cls_PIMContacts, kLibrary, ClassKind::Creatable, "{E7E0832B-E8C8-4B51-8F9C-F5C207A48CEC}",
              "{F40EFD69-1CA9-4A11-A438-0A02A747E18A}") {
  using C = cls_PIMContacts;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", ownedBy<C>(&C::CREATE), {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

ZRV_CLASS_IID(cls_PIMMailbox, kLibrary, ClassKind::Creatable, "{C7660089-3F4C-42F3-BC45-314EC46F8E51}",
              "{E2A9B042-B89B-494D-AD70-2A0109B2E81C}") {
  using C = cls_PIMMailbox;
  // These four also stand in the mailbox's kFields. That tuple, not the order of these lines, sets
  // their place in the stored form, so a new stored field needs an entry in both.
  c.field("NAME", &C::NAME);
  c.field("SORTMODE", &C::SORTMODE);
  c.field("VIEWSTYLE", &C::VIEWSTYLE);
  c.field("FLAGS", &C::FLAGS);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", ownedBy<C>(&C::CREATE), {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

ZRV_CLASS_IID(cls_PIMTasks, kLibrary, ClassKind::Creatable, "{2A38FF38-0E74-4DAD-9B69-46E80D688BD9}",
              "{9FE3181F-7444-42BB-83EB-C8F31B565313}") {
  using C = cls_PIMTasks;
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", ownedBy<C>(&C::CREATE), {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.defaultMember("ITEM");
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

ZRV_CLASS_IID(cls_PIMOrganizer, kLibrary, ClassKind::Creatable, "{0E164A06-C09A-42B9-A997-4131FEA86D5E}",
              "{B148A45B-1F44-4774-9170-908DD200F102}") {
  using C = cls_PIMOrganizer;
  // Assigning a list replaces the reference the organizer holds; after an empty one is assigned,
  // the next read of the property makes a new list.
  c.propSet("APPOINTMENTS", &C::APPOINTMENTS, &C::setAPPOINTMENTS);
  c.propSet("CONTACTS", &C::CONTACTS, &C::setCONTACTS);
  c.propSet("TASKS", &C::TASKS, &C::setTASKS);
  c.propSet("INBOX", &C::INBOX, &C::setINBOX);
  c.propSet("OUTBOX", &C::OUTBOX, &C::setOUTBOX);
  c.propSet("SEND", &C::SEND, &C::setSEND);
  c.propSet("TRASH", &C::TRASH, &C::setTRASH);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.implements("tmp_Data");
}

void cls_PIMOrganizer::dataRead(const Ref<tmp_FileIO>& pFile) {
  // A version that is not accepted ends the read before the identifier or any list is changed.
  if (!data_record::readVersion(*pFile, kVersion)) return;
  DATA()->letID(pFile->READFNC());
  APPOINTMENTS()->DATA()->READ(pFile);
  CONTACTS()->DATA()->READ(pFile);
  INBOX()->DATA()->READ(pFile);
  OUTBOX()->DATA()->READ(pFile);
  SEND()->DATA()->READ(pFile);
  TRASH()->DATA()->READ(pFile);
  // Tasks come last in the stream although TASKS is the third property above. Read in third place,
  // the task list would be given the inbox's bytes.
  TASKS()->DATA()->READ(pFile);
}

}  // namespace zrv::stavik
