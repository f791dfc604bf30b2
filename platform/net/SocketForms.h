// The hidden forms that hold a socket control: frm_UDPSocket (control "Socket", UDP) for each UDP
// engine and frm_TCPSocket (control "sck_Socket", TCP) for each TCP connection or side. Loading
// one makes its control by name, as any form's description does; the protocol is set by the
// description and never changed.
#pragma once

#include "platform/forms/Form.h"
#include "platform/net/Winsock.h"

namespace zrv::net {

class frm_UDPSocket : public forms::Form {
  ZRV_OBJECT(frm_UDPSocket)
 public:
  frm_UDPSocket();
  // The form's control (loads the form).
  Ref<Winsock> Socket();
};

class frm_TCPSocket : public forms::Form {
  ZRV_OBJECT(frm_TCPSocket)
 public:
  frm_TCPSocket();
  Ref<Winsock> sck_Socket();
};

}  // namespace zrv::net
