// The POP3 mail reader; see cls_InternetPOP3.h.
#include "classlib/internet/cls_InternetPOP3.h"

#include <chrono>
#include <cstdlib>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "platform/Dispatch.h"
#include "platform/EventLoop.h"

namespace zrv::stavik {

ZRV_CLASS(frm_ResourcePOP3, kLibrary, ClassKind::NotCreatable, "") {
  forms::declareFormMembers(c);
  c.get("ctl_Socket", &frm_ResourcePOP3::ctl_Socket);
}

ZRV_CLASS(cls_InternetPOP3, kLibrary, ClassKind::Creatable, "") {
  c.propSet("Socket", &cls_InternetPOP3::Socket, &cls_InternetPOP3::setSocket);
  // These defaults repeat the ones in the C++ declaration of CONNECT. A change to one set without
  // the other makes callers by name and C++ callers behave differently.
  c.method("CONNECT", &cls_InternetPOP3::CONNECT,
           {"pHost", "pUser", "pPassword", opt("pPort", 110), opt("pTimeOut", 5), opt("pTries", 3), opt("pProcess")});
  c.method("DISCONNECT", &cls_InternetPOP3::DISCONNECT);
  c.method("COMMAND", &cls_InternetPOP3::COMMAND, {"pCommand", opt("pProcess")});
  c.method("DEBUGINFO", &cls_InternetPOP3::DEBUGINFO);
  c.method("REQUEST", &cls_InternetPOP3::REQUEST, {"pCommand", "rData", opt("pProcess")});
  c.method("MESSAGES", &cls_InternetPOP3::MESSAGES, {opt("pOnlyUnread", false), opt("pProcess")});
  c.method("RECEIVE", &cls_InternetPOP3::RECEIVE, {"pMessageID", "rData", opt("pProcess")});
  c.method("TOP", &cls_InternetPOP3::TOP, {"pMessageID", "pLines", "rData", opt("pProcess")});
  c.method("HEADER", &cls_InternetPOP3::HEADER, {"pMessageID", "rData", opt("pProcess")});
  c.method("HEADERPROPERTIES", &cls_InternetPOP3::HEADERPROPERTIES, {"pMessageID", opt("pProcess")});
  c.method("BODY", &cls_InternetPOP3::BODY, {"pMessageID", "rData", opt("pProcess")});
}

namespace {

// ctl_Socket() looks the control up by the name given in this text, so the name must stay the same
// in both places.
constexpr const char* kPop3Design = R"(ZRVFORM 1
Begin Form frm_ResourcePOP3
  Caption = "POP3"
  Width = 2400
  Height = 1200
  Begin MSWinsockLib.Winsock ctl_Socket
    Protocol = 0
  End
End
)";

using Pop3Clock = EventLoop::Clock;

// Only the blank character counts here, a tab stays. Text of nothing but blanks has to leave
// early, because substr with npos as its start would throw.
std::string pop3Trim(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return std::string();
  return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

// A line without its CR and LF characters, blanks trimmed.
std::string pop3CleanLine(std::string_view line) {
  // CR and LF are dropped wherever they stand, and the trimming comes last so that blanks in front
  // of the line end go too: "1 120 \r\n" gives "1 120".
  std::string out;
  out.reserve(line.size());
  for (char c : line)
    if (c != '\r' && c != '\n') out.push_back(c);
  return pop3Trim(out);
}

// The leading whole number of a text, as the platform's Val reads it (blanks skipped, 0 for none),
// kept inside a Long.
int32_t pop3LeadingNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // The sum is kept in 64 bits and checked after each digit, so it cannot overflow before the
  // limit is noticed. "120 octets" gives 120, "abc" gives 0, and "99999999999" stops at INT32_MAX.
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// Guards whatever goes out as a command line: a CR or LF inside it would make the server read one
// command as two, and the replies would no longer match the requests.
bool pop3HoldsLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// ---- the form -----------------------------------------------------------------------------------

frm_ResourcePOP3::frm_ResourcePOP3() : Form(std::string_view(kPop3Design)) {}

Ref<net::Winsock> frm_ResourcePOP3::ctl_Socket() {
  return std::dynamic_pointer_cast<net::Winsock>(control<net::Winsock>("ctl_Socket").self());
}

// ---- reply reading ------------------------------------------------------------------------------

int cls_InternetPOP3::lineVerdict(std::string_view buffer) {
  // The sign is judged only once the buffer ends in a line feed, so "+OK" gives 0 and "+OK\r\n"
  // gives 1. A finished line with any other first character also gives 0, which leaves the caller
  // waiting until its time-out.
  if (buffer.empty() || buffer.back() != '\n') return 0;
  if (buffer.front() == '+') return 1;
  if (buffer.front() == '-') return -1;
  return 0;
}

int cls_InternetPOP3::statusVerdict(std::string_view buffer, size_t& statusEnd) {
  // Unlike lineVerdict, this accepts data behind the first line, because the block often arrives
  // together with the status. A line feed was found, so the buffer is not empty and front() is
  // valid.
  const size_t lf = buffer.find('\n');
  if (lf == std::string_view::npos) return 0;
  if (buffer.front() == '-') return -1;
  if (buffer.front() != '+') return 0;
  statusEnd = lf + 1;
  return 1;
}

bool cls_InternetPOP3::blockComplete(std::string_view block) {
  // The first form is a block without lines, which has no line end in front of its dot once the
  // status line is cut off. A mail line holding just "." travels as "..", so it cannot match here.
  return block == ".\r\n" || block.ends_with("\r\n.\r\n");
}

// Works line by line on a complete block: "..\r\n" becomes ".\r\n" and "..a\r\n" becomes ".a\r\n".
// It must run after blockComplete has answered, since an unstuffed line can look just like the
// closing one.
std::string cls_InternetPOP3::unstuff(std::string_view block) {
  std::string out;
  out.reserve(block.size());
  size_t i = 0;
  while (i < block.size()) {
    size_t end = block.find('\n', i);
    end = end == std::string_view::npos ? block.size() : end + 1;
    std::string_view line = block.substr(i, end - i);
    // Only the closing line is a lone "."; every other line the server began with "." got one more.
    if (line.size() > 1 && line.front() == '.' && line != ".\r\n") line.remove_prefix(1);
    out.append(line);
    i = end;
  }
  return out;
}

Ref<cls_CollectionValues> cls_InternetPOP3::listEntries(std::string_view block) {
  auto list = make<cls_CollectionValues>();
  size_t i = 0;
  while (i <= block.size()) {
    size_t end = block.find('\n', i);
    if (end == std::string_view::npos) end = block.size();
    const std::string line = pop3CleanLine(block.substr(i, end - i));
    i = end + 1;
    if (line == ".") break;
    // A block that ends in a line feed leaves an empty rest behind it, which is no message. Empty
    // lines further up are not caught by this test.
    if (i > block.size() && line.empty()) break;
    const size_t space = line.find(' ');
    const std::string number = space == std::string::npos ? line : line.substr(0, space);
    // "2 3400" gives the entry name "2" and the size 3400; a line without a blank is all name and
    // gets size 0.
    const int32_t size = space == std::string::npos ? 0 : pop3LeadingNumber(std::string_view(line).substr(space + 1));
    Variant values[] = {Variant(size), Variant("Tada"), Variant(int16_t{2}), Variant(true), Variant("X")};
    list->CREATE(number, values);
  }
  return list;
}

Ref<cls_Propertylist> cls_InternetPOP3::headerFields(std::string_view header) {
  auto fields = make<cls_Propertylist>();
  std::vector<std::string> lines;
  size_t i = 0;
  while (i <= header.size()) {
    size_t end = header.find("\r\n", i);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view raw = header.substr(i, end - i);
    i = end + 2;
    // A line that begins with a blank or tab continues the field before it (folding).
    if (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t') && !lines.empty()) {
      // "Subject: a" followed by "\t b" becomes "Subject: a b": the leading blanks and tabs shrink
      // to one blank. For a line of nothing but blanks the search returns npos, and min turns that
      // into an empty rest instead of an exception.
      const std::string more = pop3CleanLine(raw.substr(std::min(raw.find_first_not_of(" \t"), raw.size())));
      if (!more.empty()) lines.back() += " " + more;
      continue;
    }
    lines.push_back(pop3CleanLine(raw));
  }
  for (const std::string& line : lines) {
    const size_t colon = line.find(':');
    // Empty lines and a closing "." line have no colon and drop out here, so the header text may
    // still contain them. Only the first colon divides, so "Date: 10:30" keeps "10:30" as its
    // value.
    if (colon == std::string::npos || colon == 0) continue;
    const std::string name = pop3Trim(std::string_view(line).substr(0, colon));
    if (name.empty()) continue;
    fields->add(name, Variant(pop3Trim(std::string_view(line).substr(colon + 1))));
  }
  return fields;
}

// ---- the client ---------------------------------------------------------------------------------

cls_InternetPOP3::cls_InternetPOP3() {
  // form_ keeps the form that carries the control alive for as long as the client uses socket_.
  // Events are not connected yet; CONNECT does that through wire().
  auto form = make<frm_ResourcePOP3>();
  form_ = form;
  socket_ = form->ctl_Socket();
}

cls_InternetPOP3::~cls_InternetPOP3() {
  // The event connections go first, so no handler runs while the rest is taken down. Exceptions
  // from the unloading are swallowed because one that left a destructor would end the process.
  links_.clear();
  socket_.reset();
  if (auto form = std::dynamic_pointer_cast<forms::Form>(form_)) {
    try {
      form->unloadForm();
    } catch (...) {
    }
  }
}

// Runs on every CONNECT but connects the events once. The handlers hold a weak reference, so the
// connections do not keep the client alive, and an event after its end finds nothing to call.
void cls_InternetPOP3::wire() {
  if (!links_.empty() || !socket_) return;
  std::weak_ptr<cls_InternetPOP3> weak = selfAs<cls_InternetPOP3>();
  links_.emplace_back(socket_->DataArrival.connect([weak](int32_t n) {
    if (auto me = weak.lock()) me->onData(n);
  }));
  links_.emplace_back(socket_->CloseEvent.connect([weak] {
    if (auto me = weak.lock()) me->onClose();
  }));
  links_.emplace_back(socket_->ConnectEvent.connect([weak] {
    if (auto me = weak.lock()) me->connected_ = true;
  }));
  links_.emplace_back(socket_->SendComplete.connect([weak] {
    if (auto me = weak.lock()) me->sending_ = false;
  }));
  links_.emplace_back(socket_->SendProgress.connect([weak](int32_t, int32_t) {
    if (auto me = weak.lock()) me->sending_ = true;
  }));
  // Errors end a wait by its time-out or by the Close event.
}

ObjectRef cls_InternetPOP3::Socket() { return socket_; }

void cls_InternetPOP3::setSocket(const ObjectRef&) {}

void cls_InternetPOP3::onData(int32_t bytes) {
  std::string data;
  try {
    // The data is taken out of the control even when it is then thrown away because connected_ is
    // false. What is kept goes to the log and to reply_, and chunk_ tells wait() to restart its
    // clock.
    data = socket_->takeText(bytes);
  } catch (const Error&) {
    return;
  }
  if (!connected_) return;
  logReceived(data);
  reply_ += data;
  chunk_ = true;
}

void cls_InternetPOP3::onClose() {
  // Cleared before DISCONNECT so that no QUIT is sent to a server that has already hung up. reply_
  // is left alone, so a waiting judge can still accept a reply that came just before the close.
  connected_ = false;
  DISCONNECT();
}

void cls_InternetPOP3::logCommand(const std::string& entry) {
  std::string e = pop3Trim(entry);
  logBytes_ += e.size();
  log_.push_back(std::move(e));
  trimLog();
}

void cls_InternetPOP3::logReceived(std::string_view data) {
  // Successive chunks are appended to the same ">" entry until a command is logged, so an answer
  // in many pieces uses up one entry of the limit. The test for an empty entry protects front().
  if (log_.empty() || log_.back().empty() || log_.back().front() != '>') {
    log_.emplace_back(">");
    logBytes_ += 1;
  }
  log_.back().append(data);
  logBytes_ += data.size();
  trimLog();
}

void cls_InternetPOP3::trimLog() {
  // Whole entries go from the oldest on, but the last one stays, because logReceived may still be
  // appending to it.
  while (log_.size() > 1 && (log_.size() > kLogEntries || logBytes_ > kLogBytes)) {
    logBytes_ -= log_.front().size();
    log_.pop_front();
  }
  if (logBytes_ > kLogBytes && !log_.empty()) {
    // One run of received data larger than the bound keeps its latest bytes behind its ">".
    std::string& only = log_.front();
    // With a single entry left, logBytes_ is its size. At 10 bytes over the bound, the 10 bytes
    // behind the first character are erased and the count ends exactly at kLogBytes.
    const size_t excess = logBytes_ - kLogBytes;
    only.erase(1, excess);
    logBytes_ -= excess;
  }
}

std::string cls_InternetPOP3::logText() const {
  std::string out;
  out.reserve(logBytes_ + 2 * log_.size());
  for (size_t i = 0; i < log_.size(); ++i) {
    if (i) out += "\r\n";
    out += log_[i];
  }
  return out;
}

bool cls_InternetPOP3::send(const std::string& command, const std::string& logged) {
  // Emptying the buffer before the command goes out keeps leftovers of an earlier reply from being
  // judged as the answer to this one. The logged text is separate so that PASS can hide its
  // argument.
  reply_.clear();
  chunk_ = false;
  logCommand("< " + logged);
  try {
    socket_->SendData(Variant(command + "\r\n"));
  } catch (const Error&) {
    return false;
  }
  return true;
}

// The time-out measures silence, not the whole reply: with 5 seconds and chunks after 4 and 8
// seconds, the deadline moves from 5 to 9 to 13. A negative time-out counts as 0.
bool cls_InternetPOP3::wait(const std::function<int()>& judge) {
  EventLoop& loop = EventLoop::current();
  const auto span = std::chrono::seconds(std::max(0, timeout_));
  Pop3Clock::time_point deadline = Pop3Clock::now() + span;
  int verdict = 0;
  for (;;) {
    bool restarted = false;
    // A new chunk ends this inner wait even without a verdict, so that the next round passes the
    // moved deadline. chunk_ is cleared before judging, and the judge sees all data received so
    // far.
    const bool ended = loop.waitUntilTrue(
        [&] {
          if (chunk_) {
            chunk_ = false;
            deadline = Pop3Clock::now() + span;
            restarted = true;
          }
          verdict = judge();
          return verdict != 0 || restarted;
        },
        deadline);
    if (ended && verdict != 0) return verdict > 0;
    if (!restarted) return false;  // the time-out passed without new data
  }
}

bool cls_InternetPOP3::lineWait(bool greeting) {
  return wait([this, greeting] {
    // The reply is judged before the connection, so a complete line counts even if the server
    // closed right after it. During the greeting, sending_ turning false also ends the wait as
    // failed, which is why CONNECT sets it beforehand.
    const int verdict = lineVerdict(reply_);
    if (verdict != 0) return verdict;
    if (!connected_) return -1;
    if (greeting && !sending_) return -1;
    return 0;
  });
}

bool cls_InternetPOP3::CONNECT(const std::string& pHost, const std::string& pUser, const std::string& pPassword,
                               int32_t pPort, int32_t pTimeOut, int32_t pTries, const ObjectRef&) {
  // Ends any earlier session first, so CONNECT can be called again on the same object. Each
  // failure below leaves through DISCONNECT as well, so no half-open connection remains.
  DISCONNECT();
  host_ = pHost;
  user_ = pUser;
  password_ = pPassword;
  timeout_ = pTimeOut;
  port_ = pPort;
  tries_ = pTries;
  wire();
  reply_.clear();
  chunk_ = false;
  try {
    socket_->setRemoteHost(pHost);
    socket_->setRemotePort(pPort);
    sending_ = true;
    socket_->Connect(Variant(pHost), Variant(pPort));
  } catch (const Error&) {
    DISCONNECT();
    return false;
  }
  EventLoop& loop = EventLoop::current();
  const auto deadline = Pop3Clock::now() + std::chrono::seconds(std::max(0, pTimeOut));
  const bool up = loop.waitUntilTrue(
      [this] {
        const int16_t state = socket_->State();
        // onData drops everything while connected_ is false, so the flag is also set here from the
        // state and does not depend on the Connect event alone. An error or closed state ends the
        // wait early, and the check below sorts it out.
        if (state == net::sckConnected) connected_ = true;
        return state == net::sckConnected || state == net::sckError || state == net::sckClosed;
      },
      deadline);
  if (!up || socket_->State() != net::sckConnected) {
    DISCONNECT();
    return false;
  }
  if (!lineWait(true)) {
    DISCONNECT();
    return false;
  }
  // Both texts are checked before USER is sent, so a password that cannot be sent stops the login
  // before the user name goes out.
  if (pop3HoldsLineEnd(user_) || pop3HoldsLineEnd(password_) || !COMMAND("USER " + user_)) {
    DISCONNECT();
    return false;
  }
  bool ok = false;
  // PASS uses send() directly instead of COMMAND, which would write the password into the log.
  if (tries_ >= 1 && send("PASS " + password_, "PASS")) ok = lineWait(false);
  if (!ok) {
    DISCONNECT();
    return false;
  }
  return true;
}

// Can be called repeatedly and in any state. The QUIT is skipped without a connection, but Close
// is still called, which also covers a connection attempt that has not finished. No exception
// leaves, since the failure paths and onClose rely on it.
void cls_InternetPOP3::DISCONNECT() {
  if (!socket_) return;
  try {
    if (connected_) {
      logCommand("< QUIT");
      socket_->SendData(Variant(std::string("QUIT\r\n")));
    }
  } catch (...) {
  }
  try {
    socket_->Close();
  } catch (...) {
  }
  connected_ = false;
}

bool cls_InternetPOP3::COMMAND(const std::string& pCommand, const ObjectRef&) {
  // tries_ is 0 until CONNECT sets it, so nothing is sent before the first CONNECT. The value only
  // allows or forbids sending; a command is not repeated.
  if (tries_ < 1 || pop3HoldsLineEnd(pCommand)) return false;
  if (!send(pCommand, pCommand)) return false;
  return lineWait(false);
}

void cls_InternetPOP3::DEBUGINFO() {
  const std::string text = logText();
  try {
    Variant args[] = {Variant(text), Variant("Info:")};
    dispatch::call(Services::get("DIALOG"), "TEXT", CallKind::Method, args);
  } catch (const Error&) {
  }
}

// Waits twice, first for the status line and then for the end of the block, each with its own
// time-out. rData is written only on success, so the caller's text survives a failure.
bool cls_InternetPOP3::REQUEST(const std::string& pCommand, std::string& rData, const ObjectRef&) {
  if (tries_ < 1 || pop3HoldsLineEnd(pCommand)) return false;
  if (!send(pCommand, pCommand)) return false;
  size_t statusEnd = 0;
  const bool positive = wait([this, &statusEnd] {
    const int verdict = statusVerdict(reply_, statusEnd);
    if (verdict != 0) return verdict;
    return connected_ ? 0 : -1;
  });
  if (!positive) return false;
  // For "+OK 2 messages\r\n1 120\r\n" statusEnd is 16, and reply_ then starts at "1 120". Without
  // this cut, an empty block would not equal the lone closing line that blockComplete looks for.
  reply_.erase(0, statusEnd);
  // The block's end is looked for only behind what was already looked at.
  const bool complete = wait([this] {
    if (blockComplete(reply_)) return 1;
    return connected_ ? 0 : -1;
  });
  if (!complete) return false;
  rData = unstuff(reply_);
  reply_.clear();
  return true;
}

Ref<cls_CollectionValues> cls_InternetPOP3::MESSAGES(bool /*pOnlyUnread*/, const ObjectRef& pProcess) {
  std::string block;
  // A failed request and an empty mailbox both give an empty collection, so the caller cannot tell
  // them apart from the result.
  if (!REQUEST("LIST", block, pProcess)) return make<cls_CollectionValues>();
  return listEntries(block);
}

bool cls_InternetPOP3::RECEIVE(const std::string& pMessageID, std::string& rData, const ObjectRef& pProcess) {
  return REQUEST("RETR " + pMessageID, rData, pProcess);
}

bool cls_InternetPOP3::TOP(const std::string& pMessageID, int32_t pLines, std::string& rData,
                           const ObjectRef& pProcess) {
  return REQUEST("TOP " + pMessageID + " " + std::to_string(pLines), rData, pProcess);
}

bool cls_InternetPOP3::HEADER(const std::string& pMessageID, std::string& rData, const ObjectRef& pProcess) {
  std::string text;
  // RECEIVE steps in when TOP fails, at the price of fetching the whole message. Without an empty
  // line in the text, all of it is returned as the header.
  if (!TOP(pMessageID, 1, text, pProcess) && !RECEIVE(pMessageID, text, pProcess)) return false;
  const size_t cut = text.find("\r\n\r\n");
  rData = cut == std::string::npos ? text : text.substr(0, cut);
  return true;
}

Ref<cls_Propertylist> cls_InternetPOP3::HEADERPROPERTIES(const std::string& pMessageID, const ObjectRef& pProcess) {
  std::string header;
  if (!HEADER(pMessageID, header, pProcess)) return make<cls_Propertylist>();
  return headerFields(header);
}

bool cls_InternetPOP3::BODY(const std::string& pMessageID, std::string& rData, const ObjectRef& pProcess) {
  std::string text;
  if (!RECEIVE(pMessageID, text, pProcess)) return false;
  const size_t cut = text.find("\r\n\r\n");
  const std::string_view body = cut == std::string::npos ? std::string_view() : std::string_view(text).substr(cut + 4);
  // The 5 bytes cut off are the last line end and the closing line, "\r\n.\r\n": "Hi\r\n.\r\n"
  // gives "Hi". A message without body leaves only ".\r\n", which is shorter than 5 and gives an
  // empty text.
  rData = body.size() < 5 ? std::string() : std::string(body.substr(0, body.size() - 5));
  return true;
}

}  // namespace zrv::stavik
