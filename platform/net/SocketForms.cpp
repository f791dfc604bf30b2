/*
 * Defines two forms that each carry one Winsock control, built from a form description in the text
 * below: Protocol is 1 on the UDP form and 0 on the TCP form. Each accessor finds its control by
 * name, so that name must match the one in the description.
 */
#include "platform/net/SocketForms.h"

namespace zrv::net {

namespace {

constexpr const char* kUdpDesign = R"(ZRVFORM 1
Begin Form frm_UDPSocket
  Caption = "UDP"
  Width = 2400
  Height = 1200
  Begin MSWinsockLib.Winsock Socket
    Protocol = 1
  End
End
)";

constexpr const char* kTcpDesign = R"(ZRVFORM 1
Begin Form frm_TCPSocket
  Caption = "TCP"
  Width = 2400
  Height = 1200
  Begin MSWinsockLib.Winsock sck_Socket
    Protocol = 0
  End
End
)";

// The cast turns the control's own shared reference into a Winsock one, so the caller shares
// ownership.
Ref<Winsock> socketOn(forms::Form& form, const char* name) {
  return std::dynamic_pointer_cast<Winsock>(form.control<Winsock>(name).self());
}

}  // namespace

ZRV_CLASS(frm_UDPSocket, "ZRV_Net", ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.get("Socket", &frm_UDPSocket::Socket);
}

ZRV_CLASS(frm_TCPSocket, "ZRV_Net", ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.get("sck_Socket", &frm_TCPSocket::sck_Socket);
}

frm_UDPSocket::frm_UDPSocket() : Form(kUdpDesign) {}

Ref<Winsock> frm_UDPSocket::Socket() { return socketOn(*this, "Socket"); }

frm_TCPSocket::frm_TCPSocket() : Form(kTcpDesign) {}

Ref<Winsock> frm_TCPSocket::sck_Socket() { return socketOn(*this, "sck_Socket"); }

}  // namespace zrv::net
