/*
 * Makes the message records and their collections reachable by name at run time and gives them
 * their stored, packed and copied forms. Each form is a flat list whose meaning lies in the
 * position alone, so writer and reader have to change together. A stored list opens with a version
 * that the reader checks before it assigns anything; a packed one carries no version. The
 * collections double as queues: new entries go to the end, and takeFirst removes position 1. A
 * request's number is no field of its own but is worked out from the record's identifier at every
 * call.
 */
#include "classlib/internet/cls_TCPMessage.h"

#include <vector>

#include "classlib/Library.h"
#include "classlib/internet/TCPWire.h"

namespace zrv::stavik {

ZRV_CLASS(cls_TCPMessage, kLibrary, ClassKind::Creatable, "") {
  using C = cls_TCPMessage;
  c.field("SOURCEIP", &C::SOURCEIP);
  c.field("SOURCEPORT", &C::SOURCEPORT);
  c.field("DESTIP", &C::DESTIP);
  c.field("DESTPORT", &C::DESTPORT);
  c.field("CONTENT", &C::CONTENT);
  c.field("DONE", &C::DONE);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("CLEAR", &C::CLEAR);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_TCPMessages, kLibrary, ClassKind::Creatable, "") {
  using C = cls_TCPMessages;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  // The defaults differ: ITEM forces the index unless told otherwise, REMOVE does not. A caller
  // that passes one pID to both should give the flag explicitly.
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("CLEAR", &C::CLEAR);
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

ZRV_CLASS(cls_TCPServerMsg, kLibrary, ClassKind::Creatable, "") {
  using C = cls_TCPServerMsg;
  c.field("IP", &C::IP);
  c.field("PORT", &C::PORT);
  c.field("USER", &C::USER);
  c.field("MODULE", &C::MODULE);
  c.field("TOPIC", &C::TOPIC);
  c.field("CONTENT", &C::CONTENT);
  c.field("REQUEST", &C::REQUEST);
  c.field("PACKED", &C::PACKED);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  // ID and HEADER are computed properties, so writing either one by name changes the record's
  // identifier as well.
  c.prop("ID", &C::ID, &C::letID);
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.prop("HEADER", &C::HEADER, &C::letHEADER);
  c.implements("tmp_Data");
}

// push, takeFirst and drop are not registered, so a caller by name cannot use them; they are for
// C++ callers.
ZRV_CLASS(cls_TCPServerMsgs, kLibrary, ClassKind::Creatable, "") {
  using C = cls_TCPServerMsgs;
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", ownedBy<C>(&C::ITEM), {"pID", opt("pForceIndex", true)});
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("RECEIVED", &C::RECEIVED, {"pMessageID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE, {opt("pID")});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

namespace {

// Taking the vector by value lets each dataStore write its record as one braced list and still
// hands STORE a named object.
void storeTcpItems(const Ref<tmp_FileIO>& pFile, std::vector<Variant> items) { pFile->STORE(items); }

}  // namespace

// ---- cls_TCPMessage ---------------------------------------------------------------------------

void cls_TCPMessage::CLEAR() {
  SOURCEIP.clear();
  DESTIP.clear();
  SOURCEPORT = 0;
  DESTPORT = 0;
  // A text of length zero, not the default Variant a new message starts with.
  CONTENT = Variant(std::string());
  DONE = false;
}

void cls_TCPMessage::dataStore(const Ref<tmp_FileIO>& pFile) {
  // Written out by hand instead of through kFields, because that tuple includes CONTENT. The order
  // must match dataRead.
  storeTcpItems(pFile, {Variant(kVersion), DATA()->ID(), Variant(SOURCEIP), Variant(SOURCEPORT), Variant(DESTIP),
                        Variant(DESTPORT), Variant(DONE)});
}

void cls_TCPMessage::dataRead(const Ref<tmp_FileIO>& pFile) {
  // On a refused version no field is assigned. CONTENT is not touched on success either: a message
  // that is loaded over keeps the text it had.
  if (!data_record::readVersion(*pFile, kVersion)) return;
  DATA()->letID(pFile->READFNC());
  data_record::readField(pFile, SOURCEIP);
  data_record::readField(pFile, SOURCEPORT);
  data_record::readField(pFile, DESTIP);
  data_record::readField(pFile, DESTPORT);
  data_record::readField(pFile, DONE);
}

Ref<cls_TCPMessage> cls_TCPMessages::CREATE(const Variant& pID) {
  // The temporary is only a template for the stored copy, so callers must fill in the returned
  // entry.
  DATABASE()->add(make<cls_TCPMessage>(), pID);
  return last();
}

Ref<cls_TCPMessage> cls_TCPMessages::takeFirst() {
  if (size() == 0) return nullptr;
  // Positions count from 1. The reference is taken before the erase, which keeps the message alive
  // once the queue lets go of it.
  auto first = std::dynamic_pointer_cast<cls_TCPMessage>(at(1));
  eraseEntry(1);
  return first;
}

// ---- cls_TCPServerMsg -------------------------------------------------------------------------

int32_t cls_TCPServerMsg::ID() {
  const Variant id = key();
  // These have no number to convert. The resulting 0 cannot be told from a real number 0.
  if (id.isEmpty() || id.isNull() || id.isObject()) return 0;
  if (id.isString()) return tcp_wire::leadingNumber(id.toString());
  // A value that will not convert to a long counts as 0 too, so looking through a store never
  // fails on one odd identifier.
  try {
    return id.toLong();
  } catch (const Error&) {
    return 0;
  }
}

std::string cls_TCPServerMsg::HEADER() {
  return tcp_wire::writeHeader({ID(), IP, PORT, USER, MODULE, TOPIC, REQUEST, PACKED});
}

void cls_TCPServerMsg::letHEADER(const std::string& pValue) {
  // The whole text is parsed before the first assignment, so a bad header cannot leave the record
  // half changed. CONTENT stays as it is, since a header carries none.
  const auto h = tcp_wire::readHeader(pValue);
  if (!h) return;
  letID(h->id);
  IP = h->ip;
  PORT = h->port;
  USER = h->user;
  MODULE = h->module;
  TOPIC = h->topic;
  REQUEST = h->request;
  PACKED = h->packed;
}

void cls_TCPServerMsg::dataStore(const Ref<tmp_FileIO>& pFile) {
  // The six fields are listed by hand here, while dataRead takes them in kFields order. A change
  // to kFields therefore needs the same change in this list.
  storeTcpItems(pFile, {Variant(kVersion), DATA()->ID(), Variant(IP), Variant(PORT), Variant(USER), Variant(MODULE),
                        Variant(TOPIC), CONTENT, Variant(ID()), Variant(REQUEST), Variant(PACKED)});
}

void cls_TCPServerMsg::dataRead(const Ref<tmp_FileIO>& pFile) {
  if (!data_record::readVersion(*pFile, kVersion)) return;
  DATA()->letID(pFile->READFNC());
  data_record::readFields(*this, pFile);
  int32_t second = 0;
  // Read only to move past the repeated number; without it REQUEST would receive that number and
  // PACKED the request flag.
  data_record::readField(pFile, second);
  data_record::readField(pFile, REQUEST);
  data_record::readField(pFile, PACKED);
}

void cls_TCPServerMsg::dataPack(std::string& pcPackage) {
  // Ten values in all: the identifier, the six of kFields, the number and two flags. dataUnpack
  // needs exactly this order.
  std::vector<Variant> values{DATA()->ID()};
  data_record::appendPacked(*this, values);
  values.emplace_back(ID());
  values.emplace_back(REQUEST);
  values.emplace_back(PACKED);
  pcPackage = mdl_package::pack(values);
}

void cls_TCPServerMsg::dataUnpack(std::string& prPackage) {
  std::string key;
  int32_t second = 0;
  // Unlike dataPack, this list does not follow kFields by itself, so a new field must be added
  // here at the same position.
  Variant targets[] = {Variant::ref(key),     Variant::ref(IP),     Variant::ref(PORT),    Variant::ref(USER),
                       Variant::ref(MODULE),  Variant::ref(TOPIC),  Variant::ref(CONTENT), Variant::ref(second),
                       Variant::ref(REQUEST), Variant::ref(PACKED)};
  mdl_package::unpack(prPackage, targets);
  // The identifier comes back as text whatever type it had when packed, so ID() then goes through
  // its string branch.
  letKey(Variant(std::move(key)));
}

void cls_TCPServerMsg::dataCopy(const Ref<tmp_Data>& pOther, bool& pcDone) {
  auto* other = dynamic_cast<cls_TCPServerMsg*>(objectOf(pOther).get());
  if (!other) raise(err::TypeMismatch);
  pcDone = true;
  // Going on would let letID below turn the record's own identifier into a long, so a copy onto
  // itself stops here, already reported as done.
  if (other == this) return;
  letKey(other->key());
  IP = other->IP;
  PORT = other->PORT;
  USER = other->USER;
  MODULE = other->MODULE;
  TOPIC = other->TOPIC;
  CONTENT = other->CONTENT;  // an object is shared, a value copied
  // Replaces the identifier set above by its long view: a source with an Empty identifier gives a
  // copy numbered 0.
  letID(other->ID());
  REQUEST = other->REQUEST;
  PACKED = other->PACKED;
}

bool cls_TCPServerMsgs::RECEIVED(int32_t pMessageID) {
  bool found = false;
  // Compares the computed number, so asking for 0 also finds entries whose identifier holds no
  // number.
  for (const ObjectRef& e : entries())
    if (std::static_pointer_cast<cls_TCPServerMsg>(e)->ID() == pMessageID) found = true;
  return found;
}

Ref<cls_TCPServerMsg> cls_TCPServerMsgs::CREATE(const Variant& pID) {
  DATABASE()->add(make<cls_TCPServerMsg>(), pID);
  return last();
}

Ref<cls_TCPServerMsg> cls_TCPServerMsgs::takeFirst() {
  if (size() == 0) return nullptr;
  auto first = std::dynamic_pointer_cast<cls_TCPServerMsg>(at(1));
  eraseEntry(1);
  return first;
}

bool cls_TCPServerMsgs::drop(int32_t pMessageID) {
  // Returns right after the erase, because the later entries have moved up and i no longer fits
  // them. With numbers 5, 7, 7, drop(7) erases position 2 and leaves 5, 7.
  for (int32_t i = 1; i <= size(); ++i)
    if (std::static_pointer_cast<cls_TCPServerMsg>(at(i))->ID() == pMessageID) {
      eraseEntry(i);
      return true;
    }
  return false;
}

}  // namespace zrv::stavik
