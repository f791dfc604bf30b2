// A POP3 mail reader (RFC 1939) over one TCP connection: log in with user name and password, send
// single-line commands and commands answered by a block of lines, list the messages, fetch a
// message whole, its first lines, its header (as text or as a property list) or its body, and show
// the log of the exchange.
//
// The connection is the socket control ctl_Socket on the client's own hidden form
// frm_ResourcePOP3. Everything runs on the caller's thread: every wait loops on the thread's
// EventLoop (timers, windows and other sockets keep running) until the reply is complete, the
// server refuses, the connection ends, or the time-out passes without newly received data.
//
// The wire, as RFC 1939 has it: every command ends in CR LF, and a command (or a user name or
// password) holding CR or LF is refused without sending anything. Blocks are read to their closing
// "." line, found on the received bytes before the server's dot-stuffing is undone; the fetched
// text keeps that closing line, lines the server began with an extra "." lose it.
//
// The command log keeps its latest entries (kLogEntries, at most kLogBytes in all): "< " and each
// command ("< PASS" without the password), and ">" directly followed by each run of received
// data. Received mail therefore stays in memory only as far as that bound reaches.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "classlib/collections/cls_CollectionValues.h"
#include "classlib/data/cls_Propertylist.h"
#include "platform/Declare.h"
#include "platform/Events.h"
#include "platform/forms/Form.h"
#include "platform/net/Winsock.h"

namespace zrv::stavik {

// The hidden form that holds the client's socket control.
class frm_ResourcePOP3 : public forms::Form {
  ZRV_OBJECT(frm_ResourcePOP3)
 public:
  frm_ResourcePOP3();
  Ref<net::Winsock> ctl_Socket();
};

class cls_InternetPOP3 : public Object {
  ZRV_OBJECT(cls_InternetPOP3)
 public:
  static constexpr size_t kLogEntries = 1000;
  static constexpr size_t kLogBytes = 1024 * 1024;

  cls_InternetPOP3();
  ~cls_InternetPOP3() override;

  ObjectRef Socket();
  void setSocket(const ObjectRef& pValue);
  // Connects, waits for the greeting and logs in with USER and PASS (pTimeOut seconds per wait;
  // pTries below 1 sends no command, so the login fails). False, disconnected, on any failure.
  bool CONNECT(const std::string& pHost, const std::string& pUser, const std::string& pPassword,
               int32_t pPort = 110, int32_t pTimeOut = 5, int32_t pTries = 3, const ObjectRef& pProcess = nullptr);
  // Sends QUIT when connected (without waiting for the answer) and closes the connection.
  void DISCONNECT();
  // A command answered by one line: True for "+", False for "-", the time-out or a lost connection.
  bool COMMAND(const std::string& pCommand, const ObjectRef& pProcess = nullptr);
  // Shows the command log through the dialog front's TEXT, titled "Info:".
  void DEBUGINFO();
  // A command answered by "+" and a block: rData is everything after the status line up to and
  // including the closing "." line, dot-stuffing undone.
  bool REQUEST(const std::string& pCommand, std::string& rData, const ObjectRef& pProcess = nullptr);
  // The messages by LIST: an entry per message, named by its number, with the values size (Long),
  // "Tada", 2 (Integer), True, "X". pOnlyUnread selects nothing else (POP3 knows no read mark).
  Ref<cls_CollectionValues> MESSAGES(bool pOnlyUnread = false, const ObjectRef& pProcess = nullptr);
  bool RECEIVE(const std::string& pMessageID, std::string& rData, const ObjectRef& pProcess = nullptr);
  bool TOP(const std::string& pMessageID, int32_t pLines, std::string& rData, const ObjectRef& pProcess = nullptr);
  // The text before the first empty line (by TOP with one line, else RECEIVE).
  bool HEADER(const std::string& pMessageID, std::string& rData, const ObjectRef& pProcess = nullptr);
  // The header's fields by name (folded lines joined to their field; a later field of a name
  // replaces the earlier); empty when the message cannot be fetched.
  Ref<cls_Propertylist> HEADERPROPERTIES(const std::string& pMessageID, const ObjectRef& pProcess = nullptr);
  // The text after the first empty line without the closing "." line ("" for a message without body).
  bool BODY(const std::string& pMessageID, std::string& rData, const ObjectRef& pProcess = nullptr);

  // For C++ callers and tests: the log as DEBUGINFO shows it.
  std::string logText() const;

  // The reading of replies, apart from the socket (fuzzed on its own).
  // Line replies: +1 complete and positive, -1 complete and negative, 0 not complete yet.
  static int lineVerdict(std::string_view buffer);
  // Status line of a block reply: +1 positive (statusEnd: where the block begins), -1 negative,
  // 0 not complete yet.
  static int statusVerdict(std::string_view buffer, size_t& statusEnd);
  // Whether a block (after its status line) holds its closing "." line.
  static bool blockComplete(std::string_view block);
  // A complete block with the server's dot-stuffing undone; the closing line stays.
  static std::string unstuff(std::string_view block);
  // The entries of a LIST block.
  static Ref<cls_CollectionValues> listEntries(std::string_view block);
  // The fields of a header text.
  static Ref<cls_Propertylist> headerFields(std::string_view header);

 private:
  void wire();
  void logCommand(const std::string& entry);
  void logReceived(std::string_view data);
  void trimLog();
  bool send(const std::string& command, const std::string& logged);
  // Waits until judge answers non-zero (+1 True, -1 False); the clock restarts with each chunk.
  bool wait(const std::function<int()>& judge);
  bool lineWait(bool greeting);
  void onData(int32_t bytes);
  void onClose();

  ObjectRef form_;
  Ref<net::Winsock> socket_;
  std::vector<ScopedConnection> links_;

  std::string host_;
  std::string user_;
  std::string password_;
  int32_t port_ = 0;
  int32_t timeout_ = 0;
  int32_t tries_ = 0;
  bool connected_ = false;
  bool sending_ = false;
  std::string reply_;
  bool chunk_ = false;
  std::deque<std::string> log_;
  size_t logBytes_ = 0;
};

}  // namespace zrv::stavik
