/*
 * Implements a log-on station, whose online state is nothing but a time to live above 0, and the
 * list of an account's stations. CREATE fills in a station, takes an identifier from FREEID when
 * none is given, and adds it under that identifier; First, ONLINE and CLEANUP then go by the
 * online state of the entries. Positions count from 1 and are separate from identifiers, and the
 * force-index argument tells a look-up or removal which of the two is meant.
 */
#include "classlib/rights/cls_RSUserStations.h"

#include <algorithm>
#include <unordered_set>

#include "classlib/Library.h"

namespace zrv::stavik {

ZRV_CLASS(cls_RSUserStation, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUserStation;
  c.prop("ONLINE", &C::ONLINE, &C::letONLINE);
  c.field("TIMETOLIVE", &C::TIMETOLIVE);
  c.field("PORT", &C::PORT);
  c.field("IP", &C::IP);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.prop("ID", &C::ID, &C::letID);
  c.method("INFO", &C::INFO);
  c.implements("tmp_Data");
}

ZRV_CLASS(cls_RSUserStations, kLibrary, ClassKind::Creatable, "") {
  using C = cls_RSUserStations;
  c.field("CURRENT", &C::CURRENT);
  c.propSet("DATA", &C::DATA, ownedBy<C>(&C::setDATA));
  c.propSet("DATABASE", &C::DATABASE, ownedBy<C>(&C::setDATABASE));
  c.method("ITEM", &C::ITEM, {"pID", opt("pForceIndex", false)});
  c.defaultMember("ITEM");
  c.method("EXISTS", ownedBy<C>(&C::EXISTS), {"pID"});
  c.method("count", ownedBy<C>(&C::count));
  c.method("REMOVE", ownedBy<C>(&C::REMOVE), {"pID", opt("pForceIndex", false)});
  c.method("add", ownedBy<C>(&C::add), {"pEntry", opt("pID")});
  c.method("CREATE", &C::CREATE,
           {"pIP", "pPort", opt("pOnline", true), opt("pTimeToLive", int32_t{256}), opt("pID", int32_t{-1})});
  c.method("LOAD", ownedBy<C>(&C::LOAD), {"pFile", opt("pPW", "")});
  c.method("SAVE", ownedBy<C>(&C::SAVE), {"pFile", opt("pPW", "")});
  c.method("FREEID", &C::FREEID);
  c.method("ONLINE", &C::ONLINE);
  c.method("LOGOFF", &C::LOGOFF);
  c.method("First", &C::First);
  c.method("CLEANUP", &C::CLEANUP);
  c.implements("tmp_Data");
  c.implements("tmp_Database");
}

void cls_RSUserStation::letONLINE(bool pValue) {
  if (!pValue) TIMETOLIVE = 0;
  else if (TIMETOLIVE < 256) TIMETOLIVE = 256;
}

int32_t cls_RSUserStation::ID() {
  Variant id = key();
  if (id.isEmpty()) return 0;
  return id.toLong();
}

std::string cls_RSUserStation::INFO() const { return std::to_string(PORT) + "@" + IP; }

int32_t cls_RSUserStations::FREEID() {
  // Every identifier is read (a text that is no number raises before anything changes); the
  // smallest number from 1 up that none has is the answer.
  std::unordered_set<int32_t> taken;
  for (const ObjectRef& entry : entries()) taken.insert(std::static_pointer_cast<cls_RSUserStation>(entry)->ID());
  // Gaps are filled: identifiers 1, 2 and 4 give 3, so the number of a removed station can be used
  // again.
  int32_t candidate = 1;
  while (taken.count(candidate)) ++candidate;
  return candidate;
}

Ref<cls_RSUserStation> cls_RSUserStations::CREATE(const std::string& pIP, int32_t pPort, bool pOnline,
                                                  int32_t pTimeToLive, int32_t pID) {
  if (pID == -1) pID = FREEID();
  auto station = make<cls_RSUserStation>();
  station->IP = pIP;
  station->PORT = pPort;
  station->TIMETOLIVE = pTimeToLive;
  // Must follow the assignment of TIMETOLIVE, which it corrects: offline turns any life into 0,
  // and online with a life of 100 gives 256.
  station->letONLINE(pOnline);
  station->letID(pID);
  return add(station, Variant(pID));
}

bool cls_RSUserStations::ONLINE() { return First() != nullptr; }

void cls_RSUserStations::LOGOFF() {
  DATABASE()->CLEAR();
  // CURRENT is a key, so it is reset along with the stations it could refer to.
  CURRENT = 0;
}

Ref<cls_RSUserStation> cls_RSUserStations::First() {
  for (const ObjectRef& entry : entries()) {
    auto station = std::static_pointer_cast<cls_RSUserStation>(entry);
    if (station->ONLINE()) return station;
  }
  return nullptr;
}

void cls_RSUserStations::CLEANUP() {
  // Runs from the end down because a removal moves the later entries one position lower; counting
  // up would skip the entry after each removed one.
  for (int32_t pos = count(); pos >= 1; --pos) {
    auto station = std::static_pointer_cast<cls_RSUserStation>(at(pos));
    // The true makes pos count as a position; without it the number would be looked up as an
    // identifier.
    if (!station->ONLINE()) DATABASE()->REMOVE(Variant(pos), true);
  }
}

Ref<cls_RSUserStation> cls_RSUserStations::current() {
  if (count() == 0) return nullptr;
  Ref<cls_RSUserStation> station = ITEM(Variant(CURRENT), false);
  if (!station) raise(err::InvalidCall);
  return station;
}

}  // namespace zrv::stavik
