// What a UDP engine keeps between datagrams: the table of peer hosts, the store of the answer being
// received with the confirmation state, the outgoing counters and one request slot. None of them is
// stored or packed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Declare.h"

namespace zrv::stavik {

// One peer host, under the host text its datagrams carry.
class cls_UDPClient : public Object {
  ZRV_OBJECT(cls_UDPClient)
 public:
  std::string IP;
  int32_t PORT = 0;
  std::string LASTREQUEST;
  Variant LASTANSWER;
  int32_t LASTID = 0;
};

// The peer table: entry 0 is a spare made with the table, entries 1 to count the peers in the order
// of their first contact; entries are never removed.
class cls_UDPClients : public Object {
  ZRV_OBJECT(cls_UDPClients)
 public:
  cls_UDPClients();
  // A text finds (or adds) the entry with exactly that IP; anything else is an index 0 to count.
  Ref<cls_UDPClient> CLIENT(const Variant& pID);
  int32_t count() const { return static_cast<int32_t>(clients_.size()) - 1; }
  // The entry for a host text, made when missing (the C++ form of CLIENT with a text).
  Ref<cls_UDPClient> byHost(const std::string& host);

 private:
  std::vector<Ref<cls_UDPClient>> clients_;
};

class cls_UDPIncome : public Object {
  ZRV_OBJECT(cls_UDPIncome)
 public:
  Variant DATA;
  int32_t TICKER = 0;
  std::string BUFFER;
  bool WAIT = false;
  int32_t COLL = 0;
  bool CONFIRM = false;
  // DATA becomes a deep copy of the value.
  void STORE(Variant& pcData);
  // The value becomes a deep copy of DATA.
  void READ(Variant& pcData);
};

class cls_UDPOutgoing : public Object {
  ZRV_OBJECT(cls_UDPOutgoing)
 public:
  int32_t ID = 0;
  int32_t count = 0;
};

class cls_UDPRequest : public Object {
  ZRV_OBJECT(cls_UDPRequest)
 public:
  std::string REQUEST;
  bool DONE = false;
  double TIME = 0;
  std::string HOST;
  std::string USER;
};

}  // namespace zrv::stavik
