// The hidden transfer form; see frm_ResourceInternet.h.
#include "classlib/internet/frm_ResourceInternet.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>

#include "classlib/Library.h"
#include "classlib/app/cls_Process.h"
#include "platform/EventLoop.h"

namespace zrv::stavik {

ZRV_CLASS(frm_ResourceInternet, kLibrary, ClassKind::NotCreatable, "") {
  c.field("PROCESS", &frm_ResourceInternet::PROCESS);
  c.field("LIMITSIZE", &frm_ResourceInternet::LIMITSIZE);
  c.field("LIMITTIME", &frm_ResourceInternet::LIMITTIME);
  c.field("HEADER", &frm_ResourceInternet::HEADER);
  c.field("CONTENT", &frm_ResourceInternet::CONTENT);
  c.method("DOWNLOAD", &frm_ResourceInternet::DOWNLOAD,
           {"pURL", "pUserName", "pPassword", "pWait", "pSize", "pText", "pBufferSize"});
}

namespace {

using Clock = EventLoop::Clock;

// The schemes a transfer may use, for the first address and for every redirect.
constexpr const char* kProtocols = "http,https,ftp";
// Exceeding this ends in a libcurl error that worthRestart does not list, so a redirect loop costs
// one attempt and not four.
constexpr long kMaxRedirects = 10;
// libcurl's receive buffer. The form's chunk size is a lower bound: a larger buffer costs nothing
// but memory and saves a wake-up per chunk on fast links.
constexpr long kMinReceiveBuffer = 64 * 1024;
constexpr long kMaxReceiveBuffer = 512 * 1024;
// The most CONTENT is sized in advance from an announced length (a lying server cannot make us
// allocate more than this before its bytes arrive).
constexpr curl_off_t kMaxReserve = curl_off_t{256} * 1024 * 1024;

// Several threads may start their first transfer at once, and libcurl's global set-up must be
// finished before any handle is made. call_once makes the late ones wait for it.
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The address without "user:password@", for texts shown to anyone.
std::string withoutUserInfo(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t start = scheme + 3;
  size_t end = url.find_first_of("/?#", start);
  if (end == std::string::npos) end = url.size();
  const size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + url.substr(at + 1);
}

// Errors after which the address is worth asking again: the link broke, not the request.
bool worthRestart(CURLcode code) {
  // Everything not listed ends the download at once, among it a host name that cannot be resolved,
  // an HTTP error status and a write error caused by onData answering 0.
  switch (code) {
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
      return true;
    default:
      return false;
  }
}

// One DOWNLOAD: a multi handle with one easy handle, driven from the thread's loop.
class Transfer {
 public:
  // The form must outlive the transfer, which writes to its CONTENT or sink. process may be null,
  // and then no progress is shown and nothing can abort. Call ready() before configure, configure
  // once, then openLevel and attempt for each try.
  Transfer(frm_ResourceInternet& form, Ref<cls_Process> process) : form_(form), process_(std::move(process)) {
    globalInit();
    multi_ = curl_multi_init();
    easy_ = curl_easy_init();
  }
  // libcurl and the socket watches hold this object's address, so it must not be copied or moved.
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  // The order matters: detaching can still call onSocket, which needs watches_; clearing the
  // watches then keeps the loop from calling in; the easy handle goes before the multi handle it
  // belonged to.
  ~Transfer() {
    detach();
    watches_.clear();
    if (easy_) curl_easy_cleanup(easy_);
    if (multi_) curl_multi_cleanup(multi_);
  }

  bool ready() const { return multi_ && easy_; }

  void configure(const std::string& url, const std::string& user, const std::string& password, long buffer,
                 long connectSeconds) {
    // libcurl does not wait by itself here: it reports which sockets to watch and when it wants to
    // be called next, and attempt's loop does the waiting. The data pointers bring the static
    // callbacks back to this object.
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &Transfer::onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &Transfer::onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);

    // libcurl copies text options, so the caller's strings need not live as long as the transfer.
    curl_easy_setopt(easy_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy_, CURLOPT_UNRESTRICTED_AUTH, 0L);  // credentials stay with the first host
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    // Makes an HTTP status of 400 or above an error, so that a server's error page is not
    // delivered as content.
    curl_easy_setopt(easy_, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(easy_, CURLOPT_NOBODY, form_.HEADER ? 1L : 0L);
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, buffer);
    curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, connectSeconds);
    curl_easy_setopt(easy_, CURLOPT_USERAGENT, "ZRV_Stavik");
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    if (!user.empty()) curl_easy_setopt(easy_, CURLOPT_USERNAME, user.c_str());
    if (!password.empty()) curl_easy_setopt(easy_, CURLOPT_PASSWORD, password.c_str());
  }

  enum class Outcome { Complete, Stopped, Broken, Failed };

  // One attempt: runs until libcurl finishes or a limit stops it.
  Outcome attempt(double limitSeconds, int64_t limitSize, int32_t knownSize) {
    limitSize_ = limitSize;
    // The same object serves all attempts, so the count starts again here; otherwise a restart
    // would run into LIMITSIZE with bytes of the broken attempt.
    received_ = 0;
    sizeExceeded_ = false;
    // A knownSize of 0 neither asks for the length nor sets a range.
    askLength_ = knownSize == -1;
    if (knownSize > 0) startLevel(knownSize);
    const auto limit = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limitSeconds));
    lastData_ = Clock::now();
    // Must be reset before the handle is added, because adding it can already call onTimer and set
    // a new deadline.
    curlDue_ = Clock::time_point::max();
    done_ = false;
    result_ = CURLE_OK;
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return Outcome::Failed;
    attached_ = true;
    act(CURL_SOCKET_TIMEOUT, 0);  // kick off resolving and connecting

    EventLoop& loop = EventLoop::current();
    Outcome stop = Outcome::Complete;
    while (!done_) {
      reportProgress();
      const Clock::time_point now = Clock::now();
      // The limit counts from the last data and not from the start: with 10 seconds and a chunk at
      // second 8, the attempt is stopped at second 18 if nothing more arrives.
      if (sizeExceeded_ || aborted() || now >= lastData_ + limit) {
        stop = Outcome::Stopped;
        break;
      }
      if (curlDue_ <= now) {
        // Cleared before the call, since libcurl may set its next deadline through onTimer during
        // it; clearing afterwards would lose that one and leave the wait to the data limit.
        curlDue_ = Clock::time_point::max();
        act(CURL_SOCKET_TIMEOUT, 0);
        continue;
      }
      // Sleeps until the nearer of the two deadlines. Socket events are handled during the wait,
      // and the loop then checks everything afresh.
      loop.waitUntil(std::min(curlDue_, lastData_ + limit));
    }
    reportProgress();
    detach();
    // sizeExceeded_ is asked again because onData's refusal makes libcurl finish with a write
    // error within the same call. The loop then ends through done_, with stop still at Complete.
    if (stop == Outcome::Stopped || sizeExceeded_) return Outcome::Stopped;
    if (result_ == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
      char* scheme = nullptr;
      curl_easy_getinfo(easy_, CURLINFO_SCHEME, &scheme);
      const bool http = scheme && (std::string_view(scheme) == "HTTP" || std::string_view(scheme) == "HTTPS" ||
                                   std::string_view(scheme) == "http" || std::string_view(scheme) == "https");
      // FAILONERROR can let some answers through, notably 401 and 407 around authentication, so
      // the status is checked here too. FTP reply codes follow their own scheme and are left to
      // libcurl's result.
      if (http && status >= 400) return Outcome::Failed;
      return Outcome::Complete;
    }
    return worthRestart(result_) ? Outcome::Broken : Outcome::Failed;
  }

  void startLevel(double max) {
    if (!process_) return;
    Ref<cls_ProcessLevel> level = process_->LEVEL();
    level->MIN = 0;
    level->MAX = max;
    level->VALUE = 0;
    level->UPDATE();
  }

  // The marks go back to zero with the new level, so a restarted attempt shows its connection
  // steps and byte counts again.
  void openLevel(const std::string& text) {
    if (!process_) return;
    process_->LEVEL()->START(text, "", -1, -1);
    reported_ = 0;
    phase_ = 0;
    detailed_ = 0;
  }
  void closeLevel() {
    if (process_) process_->LEVEL()->DONE();
  }

 private:
  bool aborted() const { return process_ && process_->ABORT(); }

  // The steps of the connection as detail texts, each once per attempt and in this order, however
  // many of them one pass of the loop saw pass.
  void reportPhases() {
    if (!process_) return;
    curl_off_t lookup = 0, connect = 0, pretransfer = 0, start = 0;
    curl_easy_getinfo(easy_, CURLINFO_NAMELOOKUP_TIME_T, &lookup);
    curl_easy_getinfo(easy_, CURLINFO_CONNECT_TIME_T, &connect);
    curl_easy_getinfo(easy_, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
    curl_easy_getinfo(easy_, CURLINFO_STARTTRANSFER_TIME_T, &start);
    // The furthest step decides, and the loop below catches up. If lookup and connect both
    // finished since the last pass, reached is 3 and three texts appear in order; when data
    // starts, reached is 5 and the other two follow.
    int reached = 0;
    if (start > 0 || received_ > 0) reached = 5;
    else if (pretransfer > 0) reached = 4;
    else if (connect > 0) reached = 3;
    else if (lookup > 0) reached = 2;
    static constexpr const char* kPhases[] = {"Host gefunden", "Verbindung aufbauen...", "Verbunden",
                                              "Sende Anforderung...", "Anforderung gesendet"};
    // Host found and connecting are one step for libcurl: both are shown when the lookup ends.
    const int shown = reached >= 2 ? reached : 0;
    while (phase_ < shown) detail(kPhases[phase_++]);
    // Byte counts wait until all five connection texts are out, and an unchanged count is not
    // shown twice.
    if (phase_ == 5 && received_ != detailed_) {
      detailed_ = received_;
      detail("Daten empfangen (" + std::to_string(received_) + ")");
    }
  }

  // Uses process_ unchecked: its only caller, reportPhases, has already returned when there is
  // none.
  void detail(const std::string& text) {
    Ref<cls_ProcessLevel> level = process_->LEVEL();
    level->DETAILS = text;
    level->UPDATE();
  }

  // Progress is reported from the wait loop, never from inside libcurl, so a host that yields in
  // its handler cannot re-enter the multi handle.
  void reportProgress() {
    reportPhases();
    // The announced length is known only once the headers are in, so the question waits for the
    // first data and is asked once. An unknown length comes back as -1 and leaves the range as it
    // was.
    if (askLength_ && received_ > 0) {
      askLength_ = false;
      curl_off_t length = -1;
      curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (length > 0) startLevel(static_cast<double>(length));
    }
    if (!process_ || received_ == reported_) return;
    reported_ = received_;
    Ref<cls_ProcessLevel> level = process_->LEVEL();
    level->VALUE = static_cast<double>(reported_);
    level->UPDATE();
  }

  // Socket events and expired timers both enter libcurl here, and its end message is turned into
  // done_ and result_, which attempt's loop reads.
  void act(curl_socket_t fd, int flags) {
    if (inCurl_) return;  // a nested wait inside our own call; the watch reports again later
    inCurl_ = true;
    int running = 0;
    curl_multi_socket_action(multi_, fd, flags, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
      if (m->msg == CURLMSG_DONE && m->easy_handle == easy_) {
        done_ = true;
        result_ = m->data.result;
      }
    }
    inCurl_ = false;
  }

  // May be called repeatedly: attempt uses it so the handle can be added again for the next try,
  // and the destructor covers an attempt left by an exception.
  void detach() {
    if (!attached_) return;
    attached_ = false;
    curl_multi_remove_handle(multi_, easy_);  // closes or parks the sockets (socket callbacks run)
  }

  static int onSocket(CURL*, curl_socket_t fd, int what, void* self, void*) {
    auto* t = static_cast<Transfer*>(self);
    if (what == CURL_POLL_REMOVE) {
      t->watches_.erase(fd);
      return 0;
    }
    short events = 0;
    if (what & CURL_POLL_IN) events |= POLLIN;
    if (what & CURL_POLL_OUT) events |= POLLOUT;
    // Called again when libcurl's interest in a socket changes; the new watch then replaces the
    // old one under the same key.
    t->watches_[fd] = FdWatch(fd, events, [t, fd](short revents) {
      int flags = 0;
      // A hang-up counts as readable so that libcurl reads what is left and notices the end
      // itself.
      if (revents & (POLLIN | POLLHUP)) flags |= CURL_CSELECT_IN;
      if (revents & POLLOUT) flags |= CURL_CSELECT_OUT;
      if (revents & (POLLERR | POLLNVAL)) flags |= CURL_CSELECT_ERR;
      t->act(fd, flags);
    });
    return 0;
  }

  static int onTimer(CURLM*, long timeoutMs, void* self) {
    auto* t = static_cast<Transfer*>(self);
    // A negative time means that libcurl wants no timer; 0 means due at once. Only the deadline is
    // noted, since libcurl must not be called from its own callback.
    t->curlDue_ = timeoutMs < 0 ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
  }

  static size_t onData(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t n = size * count;
    t->received_ += n;
    t->lastData_ = Clock::now();
    // With a limit of 1000, exactly 1000 bytes pass and byte 1001 stops the transfer. The chunk
    // that crosses the limit is not delivered at all.
    if (t->limitSize_ > 0 && t->received_ > static_cast<uint64_t>(t->limitSize_)) {
      t->sizeExceeded_ = true;
      return 0;  // stops the transfer
    }
    // A refusal by the sink reaches libcurl as a write error, which counts as Failed and is not
    // restarted.
    if (t->form_.sink.write) return t->form_.sink.write(data, n) ? n : 0;
    std::string& content = t->form_.CONTENT;
    if (content.empty() && content.capacity() == 0) {
      curl_off_t length = -1;
      curl_easy_getinfo(t->easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (t->limitSize_ > 0) length = std::min<curl_off_t>(length, t->limitSize_ + 1);
      if (length > 0) content.reserve(static_cast<size_t>(std::min(length, kMaxReserve)));
    }
    content.append(data, n);
    return n;
  }

  frm_ResourceInternet& form_;
  Ref<cls_Process> process_;
  CURLM* multi_ = nullptr;
  CURL* easy_ = nullptr;
  std::map<curl_socket_t, FdWatch> watches_;
  Clock::time_point curlDue_ = Clock::time_point::max();
  Clock::time_point lastData_;
  int64_t limitSize_ = 0;
  uint64_t received_ = 0;
  uint64_t reported_ = 0;
  uint64_t detailed_ = 0;
  // How many of the five connection texts this attempt has shown, and so also the index of the
  // next.
  int phase_ = 0;
  CURLcode result_ = CURLE_OK;
  bool done_ = false;
  bool attached_ = false;
  bool inCurl_ = false;
  bool sizeExceeded_ = false;
  bool askLength_ = false;
};

}  // namespace

bool frm_ResourceInternet::DOWNLOAD(const std::string& pURL, const std::string& pUserName,
                                    const std::string& pPassword, bool pWait, int32_t pSize,
                                    const std::string& pText, int32_t pBufferSize) {
  CONTENT.clear();
  // The default is written back to the member, so the caller finds 10 there afterwards. NaN passes
  // the first comparison and is caught by the second.
  if (LIMITTIME <= 0 || !std::isfinite(LIMITTIME)) LIMITTIME = 10;
  if (!pWait || pURL.empty()) return false;
  try {
    // Nothing, or an object of another class, gives a null process, and the download runs without
    // progress.
    Transfer t(*this, std::dynamic_pointer_cast<cls_Process>(PROCESS));
    if (!t.ready()) return false;
    // The result lies between 65536 and 524288: a request for 1024 gives 65536, one for 100000
    // stays as it is.
    const long buffer = std::clamp<long>(std::max<long>(pBufferSize, 1024), kMinReceiveBuffer, kMaxReceiveBuffer);
    // A limit of 0.3 rounds to 0, which libcurl would take as its own default of 300 seconds;
    // hence the minimum of 1. The upper bound of one day keeps the rounding in range.
    const long connectSeconds = std::max(1L, std::lround(std::min(LIMITTIME, 86400.0)));
    t.configure(pURL, pUserName, pPassword, buffer, connectSeconds);

    std::string text = pText;
    if (text.empty()) {
      const std::string shown = withoutUserInfo(pURL);
      text = "Download von " + shown.substr(shown.rfind('/') == std::string::npos ? 0 : shown.rfind('/') + 1);
    }
    bool ok = false;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
      CONTENT.clear();  // a restart never keeps what a broken attempt delivered
      if (attempt > 1 && sink.restart && !sink.restart()) break;
      t.openLevel(text);
      const auto outcome = t.attempt(LIMITTIME, LIMITSIZE, pSize);
      if (outcome == Transfer::Outcome::Complete) {
        ok = true;
        break;
      }
      // Only a broken link is tried again; limits, aborts and refusals are final. Four attempts
      // mean at most three pauses.
      if (outcome != Transfer::Outcome::Broken || attempt == kAttempts) break;
      EventLoop& loop = EventLoop::current();
      const auto resume = Clock::now() + std::chrono::milliseconds(kRestartPauseMs);
      while (Clock::now() < resume) loop.waitUntil(resume);
    }
    t.closeLevel();
    // Clears only CONTENT. Bytes already given to sink.write remain with the caller, since restart
    // is not called after the last attempt.
    if (!ok) CONTENT.clear();
    return ok;
  } catch (...) {
    // The transfer has been destroyed by the time this runs, so nothing more can arrive in
    // CONTENT.
    CONTENT.clear();
    return false;
  }
}

}  // namespace zrv::stavik
