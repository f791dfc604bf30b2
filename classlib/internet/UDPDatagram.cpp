/*
 * Builds and reads the texts of UDP requests and answers, and appends lines to a log file. A
 * request's content is cut by blocks and wrapped by packPayload; readPayload or blockContent gets
 * it back. An answer goes through answerText and chunks, and answerValue reads the joined text.
 * Damaged input leads to defaults instead of an error, and the log functions give up silently.
 * Nothing is kept between calls.
 */
#include "classlib/internet/UDPDatagram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "classlib/data/mdl_package.h"
#include "classlib/tools/cls_StringCode.h"
#include "platform/Error.h"
#include "platform/Text.h"

namespace zrv::stavik::udp_datagram {

std::string packPayload(int32_t id, const std::string& user, const std::string& host, int32_t port,
                        const std::string& topic, const Variant& content) {
  // The package is positional: readPayload must list its targets in this same order.
  const Variant values[] = {Variant(id), Variant(user), Variant(host), Variant(port), Variant(topic), content.value()};
  return mdl_package::pack(values);
}

Payload readPayload(std::string_view body) {
  Payload p;
  // The references point into p, so what unpack stores before it fails is already in the result.
  Variant refs[] = {Variant::ref(p.id),   Variant::ref(p.user),  Variant::ref(p.host),
                    Variant::ref(p.port), Variant::ref(p.topic), Variant::ref(p.content)};
  try {
    mdl_package::unpack(body, refs);
  } catch (const Error&) {
    // The values read before the damage stay; the rest keep their empty defaults.
  }
  return p;
}

std::string blockContent(std::string_view body) {
  // Pieces 1 to 10 are the type codes and values of identifier, user, host, port and topic; piece
  // 11 is the content's type code, piece 12 its value.
  constexpr size_t kContentType = 10;
  size_t from = 0;
  // Steps past ten separators, leaving from at the start of the content's type code. A body with
  // fewer takes the tolerant path through readPayload.
  for (size_t piece = 0; piece < kContentType; ++piece) {
    const size_t at = body.find(mdl_package::kSeparator, from);
    if (at == std::string_view::npos) return readPayload(body).content;
    from = at + 1;
  }
  const size_t typeEnd = body.find(mdl_package::kSeparator, from);
  if (typeEnd == std::string_view::npos) return readPayload(body).content;
  std::string_view type = body.substr(from, typeEnd - from);
  while (!type.empty() && type.front() == ' ') type.remove_prefix(1);
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  if (type != "8") return readPayload(body).content;
  // The value must be closed by a separator as well; a body that ends without one goes to
  // readPayload.
  const size_t valueEnd = body.find(mdl_package::kSeparator, typeEnd + 1);
  if (valueEnd == std::string_view::npos) return readPayload(body).content;
  // The value is demodulated straight from the body, untrimmed, which keeps blanks at its edges.
  return cls_StringCode::demodulate(body.substr(typeEnd + 1, valueEnd - typeEnd - 1));
}

std::vector<std::string> blocks(const std::string& text, int32_t blockSize) {
  if (blockSize < 1) raise(4000, "UDP.REQUEST", "Block size must be at least 1.");
  std::vector<std::string> out;
  const size_t size = static_cast<size_t>(blockSize);
  out.reserve(text.size() / size + 1);
  size_t at = 0;
  // The test comes after the first cut, so an empty text still gives one block. Ten characters in
  // blocks of 4 give 4, 4 and 2; eight give 4 and 4, with no empty block behind.
  do {
    out.push_back(text.substr(at, size));
    at += size;
  } while (at < text.size());
  return out;
}

std::string answerText(const Variant& result) {
  const Variant values[] = {result.value()};
  std::string text = mdl_package::pack(values);
  // chunks returns nothing for an empty text, so the blank makes sure that an answer has at least
  // one chunk.
  if (text.empty()) text = " ";
  return text;
}

std::vector<std::string> chunks(std::string_view answer) {
  std::vector<std::string> out;
  // substr shortens the last piece by itself: 3200 characters give 1500, 1500 and 200.
  for (size_t at = 0; at < answer.size(); at += kChunkSize) out.emplace_back(answer.substr(at, kChunkSize));
  return out;
}

int64_t doneLength(std::string_view body) {
  // Val-like: leading blanks, a sign, digits and a fraction; the rest is ignored.
  size_t i = 0;
  while (i < body.size() && (body[i] == ' ' || body[i] == '\t')) ++i;
  bool negative = false;
  if (i < body.size() && (body[i] == '-' || body[i] == '+')) negative = body[i++] == '-';
  double value = 0;
  bool any = false;
  for (; i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])); ++i) {
    value = value * 10 + (body[i] - '0');
    any = true;
    // Stopping here keeps the later cast within int64_t however many digits arrive. The positive
    // result, 2 to the power 50, lies above the 1e15 limit; a negative number gives -1.
    if (value > 1e15) return negative ? -1 : int64_t{1} << 50;  // longer than any text
  }
  if (i < body.size() && body[i] == '.') {
    double scale = 0.1;
    for (++i; i < body.size() && std::isdigit(static_cast<unsigned char>(body[i])); ++i, scale /= 10) {
      value += (body[i] - '0') * scale;
      any = true;
    }
  }
  if (!any) return 0;
  // Halves go to the even neighbour in the default rounding mode: 1500.5 gives 1500.
  const double rounded = std::nearbyint(value);
  return static_cast<int64_t>(negative ? -rounded : rounded);
}

Variant answerValue(const std::string& text) {
  if (text.empty()) return Variant();
  Variant value;
  Variant refs[] = {Variant::ref(value)};
  try {
    mdl_package::unpack(text, refs);
  } catch (const Error&) {
    // Unlike readPayload, a failure discards whatever had been read.
    return Variant();
  }
  return value;
}

std::string logPath(const std::string& localIp) {
  std::string folder;
  // Only an absolute path is accepted; a relative or empty one falls through to HOME. With neither
  // usable, the empty result makes appendLog return at once.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') {
    folder = state;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.local/state";
  } else {
    return std::string();
  }
  // The address names the file; anything but an address's characters could leave the folder.
  std::string name;
  for (char ch : localIp) {
    const bool plain = std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == ':' || ch == '-';
    name += plain ? ch : '_';
  }
  if (name.empty() || name == "." || name == "..") name = "_" + name;
  return folder + "/" + name + ".LOG";
}

namespace {
// Starting at 1 skips the root, and stopping at the last "/" leaves out the file name:
// "/a/b/c.LOG" makes "/a" and "/a/b". Results of mkdir are ignored because existing folders fail
// too; the open that follows decides.
void makeFolders(const std::string& path) {
  // Each missing parent made owner-only, as the state folder is meant to be.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    ::mkdir(path.substr(0, at).c_str(), 0700);
}
}  // namespace

void appendLog(const std::string& localIp, const std::string& line) {
  const std::string path = logPath(localIp);
  if (path.empty()) return;
  // Folders are made only after ENOENT, so the usual case costs one open. O_NOFOLLOW refuses a
  // symbolic link in place of the log file.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0 && errno == ENOENT) {
    makeFolders(path);
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  }
  if (fd < 0) return;
  const std::string text = line + "\r\n";
  size_t done = 0;
  // write may take only part of the text, so the loop continues from done. An interrupted call is
  // repeated; another failure ends the loop with the line cut short.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

}  // namespace zrv::stavik::udp_datagram
