// The hidden transfer form: downloads one resource over HTTP, HTTPS or FTP into CONTENT.
//
// Every downloading caller makes its own instance, sets the limits, calls DOWNLOAD and drops the
// form, so transfers never share state. The transfer runs on libcurl's multi interface driven by
// the calling thread's message loop (its sockets are watched by EventLoop, its timers become the
// wait deadlines), so the caller's timers, windows and other transfers keep running while DOWNLOAD
// waits, and nothing spins.
//
// Safety, whatever the caller asks: only http, https and ftp addresses are fetched, redirects
// included (a redirect to file:, gopher: ... fails the transfer); https peers must present a
// certificate the system trusts for the host; user names and passwords go only to libcurl, never
// into a progress text or a message, and are not resent to another host after a redirect.
//
// A transfer counts as complete only when libcurl reports it so and an HTTP answer's status is
// below 400. A transfer that broke off (connection dropped, answer shorter than announced,
// connection refused) is started again after 0.1 s, four attempts in all; each new attempt starts
// CONTENT afresh, so a restart never doubles what an earlier attempt delivered.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class frm_ResourceInternet : public Object {
  ZRV_OBJECT(frm_ResourceInternet)
 public:
  // Attempts per DOWNLOAD and the pause before a restart.
  static constexpr int kAttempts = 4;
  static constexpr int kRestartPauseMs = 100;

  // Progress object (cls_Process) or Nothing: a level is opened per attempt, its VALUE follows the
  // bytes received (MAX the announced length when the server gives one), its DETAILS follow the
  // connection: "Host gefunden", "Verbindung aufbauen...", "Verbunden", "Sende Anforderung...",
  // "Anforderung gesendet", then "Daten empfangen (<bytes>)"; its ABORT stops the transfer.
  ObjectRef PROCESS;
  // Stop and fail when more than this many bytes arrived (0: no limit).
  int32_t LIMITSIZE = 0;
  // Seconds an attempt may go without receiving data (connecting included) before it is stopped
  // and fails (0: 10); a slow transfer that keeps delivering runs on. Rounded to whole seconds (at
  // least 1) it is also the connection time-out.
  double LIMITTIME = 0;
  // False sends "GET", True "HEAD" (CONTENT then stays empty: header lines are not content).
  bool HEADER = false;
  // The bytes of the last transfer, one character per byte.
  std::string CONTENT;

  // Fetches pURL (with pUserName/pPassword when not empty) into CONTENT, waiting inside the
  // message loop. pWait False starts nothing and answers False (the caller could never see the
  // result). pSize -1 asks the server for the length for the progress range; any other value is
  // taken as that range. pText is the progress text ("Download von " + the address's last part
  // when empty). pBufferSize is the receive chunk (at least 1024). True only for a complete
  // answer that no limit or abort stopped. Raises nothing.
  bool DOWNLOAD(const std::string& pURL, const std::string& pUserName, const std::string& pPassword, bool pWait,
                int32_t pSize, const std::string& pText, int32_t pBufferSize);

  // For C++ callers that keep the bytes elsewhere (a file): while write is set, each chunk goes to
  // it instead of CONTENT (answering false stops the transfer as failed), and restart runs before
  // every attempt after the first, to discard what the broken attempt delivered (false: give up).
  // Large downloads then never sit in memory.
  struct Sink {
    std::function<bool(const char* data, size_t size)> write;
    std::function<bool()> restart;
  };
  Sink sink;
};

}  // namespace zrv::stavik
