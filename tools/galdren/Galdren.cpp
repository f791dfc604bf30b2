// ZRV_Galdren <component file>
//
// The verifier of the component store: looks at an installed component file as data (it is never
// loaded: loading runs its code) and accepts it when it is a shared library for this machine that
// exports the four self-registration entry points of a component library. It answers the way the
// store waits for: in the component file's folder it creates "<name>.VERIFIED" (accepted) or
// "<name>.REFUSED" (refused, holding the reason), <name> being the file name without extension.
// The answer is written to a new file and renamed into place, so the store never sees half an
// answer, and a stale answer of the other kind is removed first, so an old ".VERIFIED" cannot
// stand for a refusal. Exit code 0 accepted, 1 refused, 2 bad arguments (no answer then).
//
// The path may be a Windows path of the framework or a host path.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "classlib/system/ElfExports.h"
#include "platform/Error.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"
#include "platform/Text.h"

namespace {

// Verdict on the file's bytes, mapped read-only (the file is only read, never executed).
bool verify(const std::string& host, std::string& reason) {
  const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = "The component file cannot be opened.";
    return false;
  }
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    reason = "The component file is not a file with content.";
  } else {
    const size_t size = static_cast<size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      reason = "The component file cannot be read.";
    } else {
      ok = zrv::stavik::elf::isComponentLibrary(std::string_view(static_cast<const char*>(map), size), reason);
      ::munmap(map, size);
    }
  }
  ::close(fd);
  return ok;
}

bool writeAnswer(const std::string& folder, const std::string& answer, const std::string& text) {
  try {
    zrv::temp::TempFile out = zrv::temp::createIn(folder, ".zrv-answer-", ".tmp");
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
      const ssize_t n = ::write(out.fd(), text.data() + done, text.size() - done);
      ok = n > 0;
      if (ok) done += static_cast<size_t>(n);
    }
    // Readable like any file the store's tools make, not only by its writer.
    ok = ok && ::fchmod(out.fd(), 0644) == 0;
    out.close();
    if (ok && ::rename(out.host().c_str(), answer.c_str()) == 0) return true;
    ::unlink(out.host().c_str());
  } catch (const zrv::Error&) {
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: ZRV_Galdren <component file>\n");
    return 2;
  }
  const std::string given = argv[1];
  std::string host = zrv::path::toHost(zrv::fromUtf8(given));
  if (host.empty()) host = given;
  const size_t slash = host.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string("./") : host.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  if (name.empty()) {
    std::fprintf(stderr, "ZRV_Galdren: %s names no component file\n", given.c_str());
    return 2;
  }

  std::string reason;
  const bool accepted = verify(host, reason);
  const std::string verified = folder + name + ".VERIFIED";
  const std::string refused = folder + name + ".REFUSED";
  ::unlink((accepted ? refused : verified).c_str());
  if (!writeAnswer(folder, accepted ? verified : refused, accepted ? std::string() : reason + "\n")) {
    std::fprintf(stderr, "ZRV_Galdren: the answer for %s cannot be written\n", given.c_str());
  }
  if (!accepted) std::fprintf(stderr, "ZRV_Galdren: %s refused: %s\n", given.c_str(), reason.c_str());
  return accepted ? 0 : 1;
}
