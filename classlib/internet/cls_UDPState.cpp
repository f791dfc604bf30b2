/*
 * Publishes the engine's state classes to the object model by member name and implements the peer
 * table and the answer store. A peer is reached through CLIENT, which takes a host text through
 * byHost, adding an entry on first contact, and takes other values as a table position. The answer
 * store copies on the way in and again on the way out.
 */
#include "classlib/internet/cls_UDPState.h"

#include <cmath>

#include "classlib/Library.h"
#include "classlib/data/cls_VAR.h"
#include "platform/Error.h"

namespace zrv::stavik {

ZRV_CLASS(cls_UDPClient, kLibrary, ClassKind::NotCreatable, "") {
  c.field("IP", &cls_UDPClient::IP);
  c.field("PORT", &cls_UDPClient::PORT);
  c.field("LASTREQUEST", &cls_UDPClient::LASTREQUEST);
  c.field("LASTANSWER", &cls_UDPClient::LASTANSWER);
  c.field("LASTID", &cls_UDPClient::LASTID);
}

ZRV_CLASS(cls_UDPClients, kLibrary, ClassKind::NotCreatable, "") {
  c.method("CLIENT", &cls_UDPClients::CLIENT, {"pID"});
  c.get("count", &cls_UDPClients::count);
}

ZRV_CLASS(cls_UDPIncome, kLibrary, ClassKind::NotCreatable, "") {
  c.field("DATA", &cls_UDPIncome::DATA);
  c.field("TICKER", &cls_UDPIncome::TICKER);
  c.field("BUFFER", &cls_UDPIncome::BUFFER);
  c.field("WAIT", &cls_UDPIncome::WAIT);
  c.field("COLL", &cls_UDPIncome::COLL);
  c.field("CONFIRM", &cls_UDPIncome::CONFIRM);
  c.method("STORE", &cls_UDPIncome::STORE, {"pcData"});
  c.method("READ", &cls_UDPIncome::READ, {"pcData"});
}

ZRV_CLASS(cls_UDPOutgoing, kLibrary, ClassKind::NotCreatable, "") {
  c.field("ID", &cls_UDPOutgoing::ID);
  c.field("count", &cls_UDPOutgoing::count);
}

ZRV_CLASS(cls_UDPRequest, kLibrary, ClassKind::NotCreatable, "") {
  c.field("REQUEST", &cls_UDPRequest::REQUEST);
  c.field("DONE", &cls_UDPRequest::DONE);
  c.field("TIME", &cls_UDPRequest::TIME);
  c.field("HOST", &cls_UDPRequest::HOST);
  c.field("USER", &cls_UDPRequest::USER);
}

cls_UDPClients::cls_UDPClients() { clients_.push_back(make<cls_UDPClient>()); }

Ref<cls_UDPClient> cls_UDPClients::byHost(const std::string& host) {
  // The search starts at 1 because entry 0 is the spare. Its IP is empty, so an empty host text
  // must not find it and gets an entry of its own.
  for (size_t i = 1; i < clients_.size(); ++i)
    if (clients_[i]->IP == host) return clients_[i];
  auto entry = make<cls_UDPClient>();
  entry->IP = host;
  clients_.push_back(entry);
  return entry;
}

Ref<cls_UDPClient> cls_UDPClients::CLIENT(const Variant& pID) {
  if (pID.isString()) return byHost(pID.toString());
  // Halves round to the even neighbour in the default rounding mode: 1.5 and 2.5 both give entry
  // 2. With no peers yet, only 0 passes the range check.
  const double index = std::nearbyint(pID.toDouble());
  if (index < 0 || index > count()) raise(err::Subscript);
  return clients_[static_cast<size_t>(index)];
}

void cls_UDPIncome::STORE(Variant& pcData) { DATA = cls_VAR::copy(pcData.value()); }

// Copying again keeps a reader's changes out of DATA, so a second READ gives the same value.
void cls_UDPIncome::READ(Variant& pcData) { pcData.let(cls_VAR::copy(DATA)); }

}  // namespace zrv::stavik
