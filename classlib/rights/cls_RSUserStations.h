// The stations an account is logged on at: cls_RSUserStation is one (address, port, time to live),
// cls_RSUserStations the account's list with the mark of its current station. A station is online
// while its time to live is above 0. Both are the record template (classlib/data/DataRecord.h);
// stored forms in docs/FORMATS.md ("Rights records").
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "classlib/data/DataRecord.h"
#include "platform/Declare.h"

namespace zrv::stavik {

class cls_RSUserStation : public DataRecord<cls_RSUserStation> {
  ZRV_OBJECT(cls_RSUserStation)
 public:
  // Setting False ends the log-on (time to live 0); True raises a shorter life to 256.
  bool ONLINE() const { return TIMETOLIVE > 0; }
  void letONLINE(bool pValue);
  int32_t TIMETOLIVE = 0;
  int32_t PORT = 0;
  std::string IP;
  // The identifier as a whole number (0 while empty); a text that is no number raises 13.
  int32_t ID();
  void letID(int32_t pValue) { letKey(Variant(pValue)); }
  // PORT, "@", IP.
  std::string INFO() const;

  static constexpr auto kFields =
      std::make_tuple(&cls_RSUserStation::TIMETOLIVE, &cls_RSUserStation::PORT, &cls_RSUserStation::IP);
};

class cls_RSUserStations : public RecordCollection<cls_RSUserStations, cls_RSUserStation> {
  ZRV_OBJECT(cls_RSUserStations)
 public:
  static constexpr bool kOwnerOnly = true;
  // The key of the current station, looked up as ITEM with pForceIndex False looks it up.
  int32_t CURRENT = 0;

  Ref<cls_RSUserStation> ITEM(const Variant& pID, bool pForceIndex = false) {
    return RecordCollection::ITEM(pID, pForceIndex);
  }
  // A station online with the given life (at least 256 when online), under pID or the smallest
  // free identifier when pID is -1.
  Ref<cls_RSUserStation> CREATE(const std::string& pIP, int32_t pPort, bool pOnline = true,
                                int32_t pTimeToLive = 256, int32_t pID = -1);
  // The smallest identifier from 1 up that no station has.
  int32_t FREEID();
  bool ONLINE();
  // Removes every station; CURRENT becomes 0.
  void LOGOFF();
  // The online station with the lowest position, or nothing.
  Ref<cls_RSUserStation> First();
  // Removes every station that is not online (a kept one may move to a lower position).
  void CLEANUP();

  // The current station, or null when the list is empty; raises 5 when stations exist but none
  // answers to CURRENT.
  Ref<cls_RSUserStation> current();

  static constexpr auto kFields = std::make_tuple(&cls_RSUserStations::CURRENT);
};

}  // namespace zrv::stavik
