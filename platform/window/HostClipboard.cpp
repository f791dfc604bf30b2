// The X CLIPBOARD selection (see HostClipboard.h). Our headers come first: Xlib's macros (None,
// True, Status ...) must not reach them; the file is kept out of unity batches for the same reason.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <vector>

#include "platform/EventLoop.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/Image.h"
#include "platform/draw/PngWriter.h"
#include "platform/window/HostClipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace zrv::user {
namespace {

using Clock = std::chrono::steady_clock;

// Shares the clipboard with other X clients through the CLIPBOARD selection. offer keeps a copy of
// the data and takes ownership; from then on the event loop calls pump, which answers requests
// from that copy and sends long data piece by piece. read goes the other way: it asks the owner
// for its list of targets, then converts the ones it can use, waiting up to this time for an
// answer and again for each piece. offer, read and pump share one recursive lock, because read
// calls pump while holding it. start must have succeeded before any of them is used.
constexpr auto kConversionTime = std::chrono::seconds(2);
// Limits the sum of the pieces of an incremental transfer; convert gives up on one that would
// exceed it.
constexpr size_t kMaxIncoming = size_t{64} << 20;

// UTF-8 to Latin-1 for STRING: code points above 0xFF become "?".
std::string latin1Of(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    uint32_t cp = b;
    size_t n = 1;
    // The lead byte gives the length and the first bits. "é" is C3 A9: cp starts as 3 with n = 2,
    // and the next byte makes it (3 << 6) | 0x29 = 0xE9, which fits Latin-1.
    if (b >= 0xF0) { cp = b & 0x07u; n = 4; }
    else if (b >= 0xE0) { cp = b & 0x0Fu; n = 3; }
    else if (b >= 0xC0) { cp = b & 0x1Fu; n = 2; }
    // The size check keeps a sequence cut off at the end of the text from being read past it.
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    out.push_back(cp <= 0xFF ? static_cast<char>(cp) : '?');
    i += n;
  }
  return out;
}

// Cannot fail: Latin-1 codes are the first 256 code points, so two bytes are enough. E9 becomes C3
// A9.
std::string utf8OfLatin1(const std::string& latin1) {
  std::string out;
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out.push_back(ch);
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Has its own connection to the server and a window that is never mapped. The window stands for us
// as selection owner and receives, in its properties, the data we ask others for.
class X11Clipboard final : public HostClipboard {
 public:
  ~X11Clipboard() override {
    // The input source goes first: its callbacks use the display, which is closed below.
    if (source_) EventLoop::current().unwatch(source_);
    if (display_) {
      if (window_) XDestroyWindow(display_, window_);
      XCloseDisplay(display_);
    }
  }

  bool start() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return false;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, 0);
    // serverTime and convert wait for PropertyNotify events on this window; without this mask they
    // would run into their time limit.
    XSelectInput(display_, window_, PropertyChangeMask);
    auto atom = [this](const char* name) { return XInternAtom(display_, name, False); };
    clipboard_ = atom("CLIPBOARD");
    targets_ = atom("TARGETS");
    timestamp_ = atom("TIMESTAMP");
    incr_ = atom("INCR");
    utf8_ = atom("UTF8_STRING");
    textAtom_ = atom("TEXT");
    plainUtf8_ = atom("text/plain;charset=utf-8");
    plain_ = atom("text/plain");
    rtf_ = atom("text/rtf");
    png_ = atom("image/png");
    bmp_ = atom("image/bmp");
    xbmp_ = atom("image/x-bmp");
    // Two separate properties of our own: one where owners put converted data, one changed only to
    // learn the server's time, so that their events cannot be confused.
    incoming_ = atom("ZRV_CLIPBOARD");
    clock_ = atom("ZRV_CLIPBOARD_TIME");
    // One request carries at most the server's request size, less room for the request itself.
    const long units = XExtendedMaxRequestSize(display_) > 0 ? XExtendedMaxRequestSize(display_) : XMaxRequestSize(display_);
    // The limit counts 4-byte units, and the extended one is 0 when the server lacks big requests.
    // With 65535 units the chunk is 65535 * 4 - 1024 = 261116 bytes; larger limits are capped at
    // 256 KiB.
    chunk_ = std::min<size_t>(static_cast<size_t>(units) * 4 - 1024, size_t{1} << 18);
    // Watching the socket is not enough: Xlib may already have read events into its queue, as
    // waitFor does when it leaves those that do not match. The first callback therefore asks
    // XPending.
    source_ = EventLoop::current().addInputSource(
        ConnectionNumber(display_),
        [this] {
          std::lock_guard<std::recursive_mutex> g(lock_);
          return XPending(display_) > 0;
        },
        [this] { pump(); });
    return true;
  }

  void offer(const clipboard::Data& data) override {
    std::lock_guard<std::recursive_mutex> g(lock_);
    offered_ = data;
    // The encoded pictures belong to the previous data and are made again on demand.
    pngBytes_.clear();
    bmpBytes_.clear();
    since_ = serverTime();
    XSetSelectionOwner(display_, clipboard_, window_, since_);
    // The server ignores a claim with an outdated time without reporting an error, so the owner is
    // asked for to learn whether the claim took hold.
    owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
    XFlush(display_);
  }

  // Nothing means that we own the selection ourselves; empty data means that nobody does, or that
  // the owner gave nothing we can use.
  std::optional<clipboard::Data> read(bool withPicture) override {
    std::lock_guard<std::recursive_mutex> g(lock_);
    pump();  // a SelectionClear waiting in the queue tells us we lost the selection
    const ::Window owner = XGetSelectionOwner(display_, clipboard_);
    if (owner == window_) return std::nullopt;
    clipboard::Data d;
    if (owner == 0) return d;
    std::vector<Atom> offered;
    if (std::optional<std::string> list = convert(targets_)) {
      // Xlib delivers 32-bit items as longs and Atom is an unsigned long, so the bytes can be
      // copied straight into the vector.
      const size_t n = list->size() / sizeof(Atom);
      offered.resize(n);
      std::memcpy(offered.data(), list->data(), n * sizeof(Atom));
    }
    // When the owner gave no list, has answers true for any target. Text is then tried blindly,
    // while rich text and pictures also require a list, since each unanswered request can cost the
    // full waiting time.
    auto has = [&](Atom a) { return offered.empty() || std::find(offered.begin(), offered.end(), a) != offered.end(); };
    for (Atom a : {utf8_, plainUtf8_}) {
      if (!has(a)) continue;
      if (std::optional<std::string> t = convert(a)) {
        d.texts[clipboard::kText] = std::move(*t);
        break;
      }
    }
    // Latin-1 is the fallback when no UTF-8 target gave a result; it is converted because the
    // stored text is UTF-8.
    if (!d.texts.count(clipboard::kText) && has(XA_STRING)) {
      if (std::optional<std::string> t = convert(XA_STRING)) d.texts[clipboard::kText] = utf8OfLatin1(*t);
    }
    if (!offered.empty() && has(rtf_)) {
      if (std::optional<std::string> t = convert(rtf_)) d.texts[clipboard::kRichText] = std::move(*t);
    }
    if (withPicture && !offered.empty()) {
      for (Atom a : {png_, bmp_, xbmp_}) {
        if (!has(a)) continue;
        std::optional<std::string> file = convert(a);
        if (!file) continue;
        const draw::Bytes bytes(reinterpret_cast<const uint8_t*>(file->data()), file->size());
        draw::DecodeResult r = a == png_ ? draw::decodePng(bytes) : draw::decodeBmp(bytes);
        // A file that cannot be decoded does not end the search; the next format is tried.
        if (!r.ok()) continue;
        d.picture = draw::Picture::fromBitmap(std::move(r.images.front()));
        break;
      }
    }
    return d;
  }

 private:
  // One outgoing incremental transfer, identified by requestor and property. It has its own copy
  // of the data, so a later offer does not change what is being sent; at counts the bytes already
  // written.
  struct Transfer {
    ::Window requestor;
    Atom property;
    Atom type;
    std::string data;
    size_t at = 0;
  };

  // The server's time now, from a change of our own property: selection ownership is stamped.
  Time serverTime() {
    // Appending zero bytes leaves the property's content as it is, yet the server still reports
    // the change with its current time.
    XChangeProperty(display_, window_, clock_, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XFlush(display_);
    XEvent e;
    const auto deadline = Clock::now() + kConversionTime;
    // On a timeout the answer is CurrentTime, which is 0; answer then finds no request too old.
    if (!waitFor(e, deadline, [this](const XEvent& ev) {
          return ev.type == PropertyNotify && ev.xproperty.window == window_ && ev.xproperty.atom == clock_;
        }))
      return CurrentTime;
    return e.xproperty.time;
  }

  // Waits for the first event matching pred (others stay queued for pump), or the deadline.
  template <class Pred>
  bool waitFor(XEvent& out, Clock::time_point deadline, Pred pred) {
    // Xlib takes a plain function pointer and one argument, so the predicate travels by address in
    // this struct. It runs inside Xlib and must not call Xlib functions itself.
    struct Ctx {
      Pred* pred;
    } ctx{&pred};
    auto check = [](Display*, XEvent* ev, XPointer arg) -> Bool {
      return (*reinterpret_cast<Ctx*>(arg)->pred)(*ev) ? True : False;
    };
    for (;;) {
      // The queue is checked before the clock, so a deadline of now still fetches an event that
      // has already arrived. Only the matching event is removed.
      if (XCheckIfEvent(display_, &out, check, reinterpret_cast<XPointer>(&ctx))) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{ConnectionNumber(display_), POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
  }

  // Reads and deletes our incoming property; nothing when it cannot be read.
  std::optional<std::pair<Atom, std::string>> takeProperty() {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is so large that the value comes in one read, and True deletes the property
    // afterwards. In an incremental transfer that deletion is the signal for the owner to write
    // the next piece.
    if (XGetWindowProperty(display_, window_, incoming_, 0, LONG_MAX / 4, True, AnyPropertyType, &type, &format, &count,
                           &after, &data) != Success)
      return std::nullopt;
    // Xlib hands 32-bit items as longs.
    const size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    std::string bytes;
    if (data) {
      // count is in items, not bytes: three atoms, with longs of 8 bytes, make 24.
      bytes.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(count) * unit);
      XFree(data);
    }
    return std::make_pair(type, std::move(bytes));
  }

  // Asks the owner for the selection as target; the bytes, or nothing when it refuses or does not
  // answer in time.
  std::optional<std::string> convert(Atom target) {
    // Removes any value left by an earlier conversion, so that it cannot pass for this one's
    // answer.
    XDeleteProperty(display_, window_, incoming_);
    XConvertSelection(display_, clipboard_, target, incoming_, window_, CurrentTime);
    XFlush(display_);
    XEvent e;
    auto deadline = Clock::now() + kConversionTime;
    if (!waitFor(e, deadline, [this](const XEvent& ev) {
          return ev.type == SelectionNotify && ev.xselection.requestor == window_ && ev.xselection.selection == clipboard_;
        }))
      return std::nullopt;
    // Property 0 is the owner's refusal of this target.
    if (e.xselection.property == 0) return std::nullopt;
    // Changes of the property before the answer (the owner writing it) are queued by now; drop
    // them, so that waiting for pieces below sees only new ones.
    auto ofIncoming = [this](const XEvent& ev) {
      return ev.type == PropertyNotify && ev.xproperty.window == window_ && ev.xproperty.atom == incoming_;
    };
    // With the deadline at now, this takes what is queued and does not wait.
    while (waitFor(e, Clock::now(), ofIncoming)) {
    }
    std::optional<std::pair<Atom, std::string>> first = takeProperty();
    if (!first) return std::nullopt;
    // Any type other than INCR means that the value is the complete data.
    if (first->first != incr_) return std::move(first->second);
    // Incremental: every new value of the property is the next piece, an empty one the end.
    std::string all;
    for (;;) {
      // The time starts anew for each piece, so a long transfer may go on as long as pieces keep
      // coming.
      deadline = Clock::now() + kConversionTime;
      if (!waitFor(e, deadline, [this](const XEvent& ev) {
            // Only new values count: takeProperty's own deletions raise events on the same
            // property.
            return ev.type == PropertyNotify && ev.xproperty.window == window_ && ev.xproperty.atom == incoming_ &&
                   ev.xproperty.state == PropertyNewValue;
          }))
        return std::nullopt;
      std::optional<std::pair<Atom, std::string>> piece = takeProperty();
      if (!piece) return std::nullopt;
      if (piece->second.empty()) return all;
      // Checked before appending, so the collected data never exceeds the limit.
      if (all.size() + piece->second.size() > kMaxIncoming) {
        XDeleteProperty(display_, window_, incoming_);
        return std::nullopt;
      }
      all += piece->second;
    }
  }

  void pump() {
    std::lock_guard<std::recursive_mutex> g(lock_);
    while (XPending(display_) > 0) {
      XEvent e;
      XNextEvent(display_, &e);
      handle(e);
    }
  }

  void handle(XEvent& e) {
    switch (e.type) {
      case SelectionClear:
        // Another client has taken the selection. The offered data stays, but answer now refuses
        // requests, while transfers already begun run on to their end.
        if (e.xselectionclear.selection == clipboard_ && e.xselectionclear.window == window_) owned_ = false;
        break;
      case SelectionRequest: answer(e.xselectionrequest); break;
      case PropertyNotify:
        // A deletion means that the requestor has read the last piece. One that matches no
        // transfer, such as that of our incoming property, has no effect.
        if (e.xproperty.state == PropertyDelete) continueTransfer(e.xproperty.window, e.xproperty.atom);
        break;
      default: break;
    }
  }

  // The pointer leads into offered_ and is valid only until the next offer.
  const std::string* textOf(int32_t format) const {
    auto it = offered_.texts.find(format);
    return it == offered_.texts.end() ? nullptr : &it->second;
  }

  // Must agree with dataFor: a target listed here needs a branch there, or requests for it are
  // refused.
  std::vector<Atom> offeredTargets() const {
    std::vector<Atom> t{targets_, timestamp_};
    if (textOf(clipboard::kText)) t.insert(t.end(), {utf8_, plainUtf8_, textAtom_, XA_STRING, plain_});
    if (textOf(clipboard::kRichText)) t.push_back(rtf_);
    if (offered_.picture) t.insert(t.end(), {png_, bmp_, xbmp_});
    return t;
  }

  // The bytes and type of a target we offer; nothing for one we do not.
  std::optional<std::pair<Atom, std::string>> dataFor(Atom target) {
    if (target == utf8_ || target == plainUtf8_ || target == textAtom_) {
      // TEXT leaves the encoding to the owner, so the reply names the type really sent,
      // UTF8_STRING; the other two are answered under their own name.
      if (const std::string* t = textOf(clipboard::kText)) return std::make_pair(target == textAtom_ ? utf8_ : target, *t);
    } else if (target == XA_STRING || target == plain_) {
      if (const std::string* t = textOf(clipboard::kText)) return std::make_pair(target, latin1Of(*t));
    } else if (target == rtf_) {
      if (const std::string* t = textOf(clipboard::kRichText)) return std::make_pair(target, *t);
    } else if (offered_.picture && target == png_) {
      // Encoded at the first request and kept until the next offer, so merely copying a picture
      // costs no encoding.
      if (pngBytes_.empty()) {
        const std::vector<uint8_t> file = draw::encodePng(offered_.picture->image());
        pngBytes_.assign(file.begin(), file.end());
      }
      if (!pngBytes_.empty()) return std::make_pair(target, pngBytes_);
    } else if (offered_.picture && (target == bmp_ || target == xbmp_)) {
      if (bmpBytes_.empty()) {
        const std::vector<uint8_t> file = draw::encodeBmp(offered_.picture->image());
        bmpBytes_.assign(file.begin(), file.end());
      }
      return std::make_pair(target, bmpBytes_);
    }
    return std::nullopt;
  }

  // A reply goes out in every case. Its property stays 0 unless data was written, which tells the
  // requestor at once that it was refused.
  void answer(const XSelectionRequestEvent& req) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = display_;
    reply.requestor = req.requestor;
    reply.selection = req.selection;
    reply.target = req.target;
    reply.time = req.time;
    reply.property = 0;
    // Requestors of the oldest protocol leave the property out: the target names it then.
    const Atom property = req.property != 0 ? req.property : req.target;
    // A request stamped before we became owner was meant for the previous one: with since_ at
    // 5000, time 4990 is refused and 5000 is answered. CurrentTime is accepted as well.
    const bool ours = owned_ && req.selection == clipboard_ && (req.time == CurrentTime || req.time >= since_);
    if (ours && req.target == targets_) {
      const std::vector<Atom> t = offeredTargets();
      XChangeProperty(display_, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(t.data()), static_cast<int>(t.size()));
      reply.property = property;
    } else if (ours && req.target == timestamp_) {
      // Format 32 is passed to Xlib as longs, whatever the size of a long.
      const long t = static_cast<long>(since_);
      XChangeProperty(display_, req.requestor, property, XA_INTEGER, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&t), 1);
      reply.property = property;
    } else if (ours) {
      if (std::optional<std::pair<Atom, std::string>> d = dataFor(req.target)) {
        // The property is written before the reply is sent, because the requestor reads it as soon
        // as the reply arrives.
        send(req.requestor, property, d->first, std::move(d->second));
        reply.property = property;
      }
    }
    XEvent out{};
    out.xselection = reply;
    XSendEvent(display_, req.requestor, False, 0, &out);
    XFlush(display_);
  }

  void send(::Window requestor, Atom property, Atom type, std::string data) {
    if (data.size() <= chunk_) {
      XChangeProperty(display_, requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
      return;
    }
    // Too large for one request: announce the size, then one piece per deletion of the property.
    XSelectInput(display_, requestor, PropertyChangeMask);
    const long size = static_cast<long>(data.size());
    // Deletions are selected before this write; the other way round, a quick requestor's first
    // deletion could be missed and the transfer would stall.
    XChangeProperty(display_, requestor, property, incr_, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
    transfers_.push_back(Transfer{requestor, property, type, std::move(data), 0});
  }

  void continueTransfer(::Window requestor, Atom property) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
      if (it->requestor != requestor || it->property != property) continue;
      // With chunks of 261116 bytes, 600000 bytes go out as 261116, 261116, 77768 and then 0; the
      // empty piece marks the end for the requestor.
      const size_t n = std::min(chunk_, it->data.size() - it->at);
      XChangeProperty(display_, requestor, property, it->type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(it->data.data() + it->at), static_cast<int>(n));
      it->at += n;
      if (n == 0) {  // the empty piece that ends it has gone out
        XSelectInput(display_, requestor, NoEventMask);
        // Erasing invalidates the iterator, so the loop must not go on afterwards; the return
        // below sees to that.
        transfers_.erase(it);
      }
      XFlush(display_);
      return;
    }
  }

  std::recursive_mutex lock_;
  Display* display_ = nullptr;
  ::Window window_ = 0;
  WatchId source_ = 0;
  size_t chunk_ = 0;
  Atom clipboard_ = 0, targets_ = 0, timestamp_ = 0, incr_ = 0, utf8_ = 0, textAtom_ = 0, plainUtf8_ = 0, plain_ = 0,
       rtf_ = 0, png_ = 0, bmp_ = 0, xbmp_ = 0, incoming_ = 0, clock_ = 0;
  clipboard::Data offered_;
  // What the server confirmed in offer, until a SelectionClear takes it back.
  bool owned_ = false;
  // The start of our ownership in server time; it is compared with request times and given out as
  // TIMESTAMP.
  Time since_ = CurrentTime;
  std::string pngBytes_, bmpBytes_;
  std::list<Transfer> transfers_;
};

}  // namespace

// Null when no X display can be opened; an object handed out is therefore always connected and
// watched by the event loop.
std::unique_ptr<HostClipboard> openX11Clipboard() {
  auto c = std::make_unique<X11Clipboard>();
  if (!c->start()) return nullptr;
  return c;
}

}  // namespace zrv::user
