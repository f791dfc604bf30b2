// The clipboard on the SDL back end under a private Xvfb server: what the program puts on it is
// read by another X client (text, a picture as PNG and, larger than one request, as BMP in
// increments), and what another program owns is read back (text with its line ends, a picture
// sent in increments). Skipped when Xvfb is not installed. The scenario runs in a child process,
// as the back end's own test does; the other program is a process of its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/Image.h"
#include "platform/window/Backend.h"
#include "platform/window/Clipboard.h"

#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Runs a clipboard exchange across processes on one X server. The test starts the server, then
// forks a child whose exit status is the verdict. In that child the SDL back end and a plain Xlib
// client share one thread, so whoever waits for an answer must also turn the event loop. For the
// opposite direction the child forks again, and that process becomes the selection's owner on a
// connection of its own until it is killed.
extern char** environ;

namespace zrv::user::testing {
namespace {

const char* const kXvfbProgram = "/usr/bin/Xvfb";

// Lets the server pick a free display number and write it to a pipe. The number arrives once the
// server can take clients, so reading it also serves as the wait for readiness. Returns the
// server's pid with display set to, say, ":3", or -1 with display untouched.
pid_t startServer(std::string& display) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  posix_spawn_file_actions_adddup2(&actions, devnull, 2);
  std::vector<std::string> args{kXvfbProgram, "-displayfd", std::to_string(fds[1]), "-screen", "0", "640x480x24",
                                "-noreset", "-nolisten", "tcp"};
  // argv will point into these strings, so args must not change or go away before the spawn.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(devnull);
  // Our copy of the write end has to go: with it open, a server that dies early would never give
  // end of file, and the loop below would sit out its whole timeout.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Ends on the newline after the number, on end of file, or when nothing comes for 15 seconds;
  // the limit holds for each character, not for the whole number.
  while (pid > 0 && poll(&p, 1, 15000) == 1) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    if (pid > 0) kill(pid, SIGTERM);
    return -1;
  }
  display = ":" + number;
  return pid;
}

// Returns 1 so that a scenario step can report and fail in one statement; the value becomes the
// child's exit status.
int failed(const char* what) {
  std::fprintf(stderr, "clipboard scenario: %s\n", what);
  return 1;
}

// The seed is fixed, so the same size gives the same pixels each time and a caller can rebuild the
// expected picture instead of passing it between processes. The shift leaves 24 bits of colour
// under an opaque alpha.
draw::Image noise(int32_t w, int32_t h) {
  draw::Image img;
  img.width = w;
  img.height = h;
  uint32_t s = 12345;
  for (int32_t i = 0; i < w * h; ++i) {
    s = s * 1103515245u + 12345u;
    img.pixels.push_back(0xFF000000u | (s >> 8));
  }
  return img;
}

// Reads the property and deletes it in the same request (the True argument). In an incremental
// transfer that deletion is the signal for the owner to send its next piece. A missing property
// and an empty one both come back as an empty string.
std::string bytesOfProperty(Display* d, ::Window w, Atom property, Atom* type) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, property, 0, LONG_MAX / 4, True, AnyPropertyType, type, &format, &count, &after, &data) ==
          Success &&
      data) {
    // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, so the item count has
    // to be scaled by sizeof(long) and not by 4.
    out.assign(reinterpret_cast<char*>(data), count * (format == 32 ? sizeof(long) : 1));
    XFree(data);
  }
  return out;
}

// Another client reading the selection that our process owns: our loop runs while it waits.
std::optional<std::string> fetch(Display* d, ::Window w, const char* target) {
  const Atom clip = XInternAtom(d, "CLIPBOARD", False);
  const Atom prop = XInternAtom(d, "FETCHED", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  XConvertSelection(d, clip, XInternAtom(d, target, False), prop, w, CurrentTime);
  XFlush(d);
  EventLoop& loop = EventLoop::current();
  XEvent e;
  // One deadline covers the whole fetch, with all its pieces, not each wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto next = [&](int type) {
    while (std::chrono::steady_clock::now() < deadline) {
      // The owner lives in this very thread: a blocking XNextEvent here would wait for an answer
      // that only this loop can send.
      loop.waitFor(std::chrono::milliseconds(5));
      if (XCheckTypedWindowEvent(d, w, type, &e)) {
        // Our own deletions raise PropertyNotify too, with the state PropertyDelete; only a new
        // value on our property counts as a piece.
        if (type != PropertyNotify || (e.xproperty.atom == prop && e.xproperty.state == PropertyNewValue)) return true;
      }
    }
    return false;
  };
  // A property of 0 is the refusal: nobody owns the selection or the owner does not offer this
  // target.
  if (!next(SelectionNotify) || e.xselection.property == 0) return std::nullopt;
  // Writing the first property has already queued a PropertyNotify. Left there, it would pass for
  // the first piece, and the read would find an empty property and take it for the end of the
  // transfer.
  while (XCheckTypedWindowEvent(d, w, PropertyNotify, &e)) {
  }
  Atom type = 0;
  std::string first = bytesOfProperty(d, w, prop, &type);
  if (type != incr) return first;
  std::string all;
  for (;;) {
    if (!next(PropertyNotify)) return std::nullopt;
    std::string piece = bytesOfProperty(d, w, prop, &type);
    // A piece of no bytes is how the owner marks the end.
    if (piece.empty()) return all;
    all += piece;
  }
}

// The other program: owns the selection with a text and a bitmap file larger than one piece, which
// it sends in increments of 64 KiB. Runs until it is ended.
[[noreturn]] void otherProgram(int readyFd, const std::string& bmp) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) _exit(2);
  ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom clip = XInternAtom(d, "CLIPBOARD", False);
  const Atom targets = XInternAtom(d, "TARGETS", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom bmpAtom = XInternAtom(d, "image/bmp", False);
  const Atom incr = XInternAtom(d, "INCR", False);
  XSetSelectionOwner(d, clip, w, CurrentTime);
  // The server must have recorded the ownership before the ready byte goes out, or the parent
  // could ask for the selection too early.
  XSync(d, False);
  if (write(readyFd, "r", 1) != 1) _exit(3);
  const std::string text = "von au\xc3\x9f" "en\nzwei";
  ::Window sendingTo = 0;
  Atom sendingProp = 0;
  size_t at = 0;
  bool sending = false;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == SelectionRequest) {
      const XSelectionRequestEvent& r = e.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.requestor = r.requestor;
      reply.xselection.selection = r.selection;
      reply.xselection.target = r.target;
      reply.xselection.time = r.time;
      reply.xselection.property = r.property;
      if (r.target == targets) {
        const Atom list[] = {targets, utf8, bmpAtom};
        XChangeProperty(d, r.requestor, r.property, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(list), 3);
      } else if (r.target == utf8) {
        XChangeProperty(d, r.requestor, r.property, utf8, 8, PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
      } else if (r.target == bmpAtom) {
        // The requestor's window belongs to another client, so its property deletions are reported
        // here only after asking for them. Event masks are kept per client, so the requestor's own
        // selection stays as it was.
        XSelectInput(d, r.requestor, PropertyChangeMask);
        // A format 32 property is passed to Xlib as an array of long, even for a single value.
        const long size = static_cast<long>(bmp.size());
        XChangeProperty(d, r.requestor, r.property, incr, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
        sendingTo = r.requestor;
        sendingProp = r.property;
        at = 0;
        sending = true;
      } else {
        reply.xselection.property = 0;
      }
      XSendEvent(d, r.requestor, False, 0, &reply);
      XFlush(d);
    } else if (e.type == PropertyNotify && sending && e.xproperty.window == sendingTo && e.xproperty.atom == sendingProp &&
               e.xproperty.state == PropertyDelete) {
      // With 150,000 bytes the pieces are 65,536, 65,536, 18,928 and then 0. The empty one must be
      // sent as well, since it ends the transfer, and only after it does sending stop.
      const size_t n = std::min<size_t>(65536, bmp.size() - at);
      XChangeProperty(d, sendingTo, sendingProp, bmpAtom, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(bmp.data() + at), static_cast<int>(n));
      at += n;
      if (n == 0) sending = false;
      XFlush(d);
    }
  }
}

int clipboardScenario() {
  if (!useBackend("sdl")) return failed("the SDL back end did not start");
  Display* d = XOpenDisplay(nullptr);
  if (!d) return failed("no display for the other client");
  ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(d, w, PropertyChangeMask);

  // Ours, read by another client.
  clipboard::setText("Zeile 1\r\n\xe4\x80");
  // CR LF goes out as LF. In code page 1252 the byte E4 is a-umlaut and 80 the euro sign, which
  // become C3 A4 and E2 82 AC.
  if (fetch(d, w, "UTF8_STRING") != std::optional<std::string>("Zeile 1\n\xc3\xa4\xe2\x82\xac")) return failed("UTF-8 text");
  // Latin-1 has a-umlaut at E4 but no euro sign, hence the question mark.
  if (fetch(d, w, "STRING") != std::optional<std::string>("Zeile 1\n\xe4?")) return failed("Latin-1 text");
  if (fetch(d, w, "image/png")) return failed("a picture offered without one");
  if (clipboard::text() != std::optional<std::string>("Zeile 1\r\n\xe4\x80")) return failed("own text read back");

  const draw::Image small = noise(5, 3);
  clipboard::setPicture(draw::Picture::fromBitmap(small));
  std::optional<std::string> png = fetch(d, w, "image/png");
  if (!png) return failed("no PNG");
  draw::DecodeResult r = draw::decodePng(draw::Bytes(reinterpret_cast<const uint8_t*>(png->data()), png->size()));
  if (!r.ok() || r.images[0].pixels != small.pixels) return failed("the PNG's pixels");
  // Setting a picture leaves the text set earlier in place, so both are on offer together.
  if (!fetch(d, w, "UTF8_STRING")) return failed("the text went with the picture");

  const draw::Image large = noise(400, 300);  // 360,000 bytes of BMP: more than one request
  clipboard::setPicture(draw::Picture::fromBitmap(large));
  std::optional<std::string> bmp = fetch(d, w, "image/bmp");
  if (!bmp) return failed("no BMP");
  r = draw::decodeBmp(draw::Bytes(reinterpret_cast<const uint8_t*>(bmp->data()), bmp->size()));
  if (!r.ok() || r.images[0].pixels != large.pixels) return failed("the BMP sent in increments");
  clipboard::clear();
  if (fetch(d, w, "UTF8_STRING")) return failed("text after clearing");

  // The other program's, read by ours.
  int fds[2];
  if (pipe(fds) != 0) return failed("pipe");
  const std::vector<uint8_t> theirsFile = draw::encodeBmp(noise(320, 280));
  // The child never returns from otherProgram and leaves only by _exit or a signal, so it does not
  // run on into the scenario or use the connection d it inherited.
  pid_t other = fork();
  if (other == 0) {
    close(fds[0]);
    otherProgram(fds[1], std::string(theirsFile.begin(), theirsFile.end()));
  }
  // Without this, the read below could not see end of file if the other program ended before
  // reporting ready.
  close(fds[1]);
  char c = 0;
  if (read(fds[0], &c, 1) != 1) return failed("the other program did not start");
  close(fds[0]);
  // From here a failure is noted instead of returned, so that the other program is still killed
  // and reaped.
  int result = 0;
  // The reverse conversion: UTF-8 C3 9F becomes the single byte DF, and LF becomes CR LF.
  if (clipboard::text() != std::optional<std::string>("von au\xdf" "en\r\nzwei")) result = failed("their text");
  std::optional<draw::Picture> theirs = clipboard::picture();
  if (!theirs || theirs->image().pixels != noise(320, 280).pixels) result = failed("their picture in increments");
  if (clipboard::text(clipboard::kRichText)) result = failed("rich text they do not offer");
  kill(other, SIGKILL);  // it inherited SDL's handler, which turns SIGTERM into a quit event
  waitpid(other, nullptr, 0);
  // The owner's connection closed with its process, which leaves the selection without an owner;
  // this round trip gives the server a turn before the clipboard is asked again.
  XSync(d, False);
  if (clipboard::text()) result = failed("text after the owner went");
  XCloseDisplay(d);
  useBackend("headless");
  return result;
}

TEST(ClipboardX, SelectionSharedWithOtherProgramsUnderXvfb) {
  if (access(kXvfbProgram, X_OK) != 0) GTEST_SKIP() << "Xvfb missing";
  std::string display;
  pid_t server = startServer(display);
  ASSERT_GT(server, 0) << "Xvfb did not start";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    // _exit keeps the child from returning into the test runner, where it would carry on as a
    // second copy of it.
    _exit(clipboardScenario());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The server is stopped and reaped before the status is judged, so a failed scenario does not
  // leave it running.
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "the scenario crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "see the scenario's message above";
}

}  // namespace
}  // namespace zrv::user::testing
