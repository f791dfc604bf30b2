// STAND-IN for the HTTP downloads of the internet service; see cls_InternetHTTP.h.
#include "classlib/internet/cls_InternetHTTP.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_File.h"
#include "classlib/internet/frm_ResourceInternet.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {

ZRV_CLASS(cls_InternetHTTP, kLibrary, ClassKind::NotCreatable, "") {
  c.method("DOWNLOAD", &cls_InternetHTTP::DOWNLOAD,
           {"pRemoteFile", "pLocalFile", opt("pUserName", ""), opt("pPassword", ""), opt("pRaiseErrors", false),
            opt("pProcess")});
  c.method("PACKAGEDOWNLOADER", &cls_InternetHTTP::PACKAGEDOWNLOADER,
           {"pDownloadURL", "pLocalURL", "pDownloadXMLFile", "pTitle", "pFileExtension", opt("pSubTitle", ""),
            opt("pIcon", ""), opt("pInterfaceVersion", "1.0"), opt("pFlags")});
  c.method("DOWNLOADPART", &cls_InternetHTTP::DOWNLOADPART,
           {"pRemoteFile", "pLocalFile", opt("pUserName", ""), opt("pPassword", ""), opt("pRaiseErrors", false),
            opt("pProcess"), opt("pAbortAtSize", 0), opt("pAbortAfterTime", 0.0)});
  c.method("HEADER", &cls_InternetHTTP::HEADER,
           {"pRemoteFile", opt("pUserName", ""), opt("pPassword", ""), opt("pRaiseErrors", false), opt("pProcess")});
  c.method("DOWNLOADPARTDIRECT", &cls_InternetHTTP::DOWNLOADPARTDIRECT,
           {"pRemoteFile", opt("pUserName", ""), opt("pPassword", ""), opt("pRaiseErrors", false), opt("pProcess"),
            opt("pAbortAtSize", 0), opt("pAbortAfterTime", 0.0)});
  c.method("PACKAGEDOWNLOADERINTERFACE", &cls_InternetHTTP::PACKAGEDOWNLOADERINTERFACE,
           {"pDownloadURL", "pLocalURL", "pDownloadXMLFile", "pTitle", "pFileExtension", opt("pSubTitle", ""),
            opt("pIcon", ""), opt("pInterfaceTag"), opt("pFlags")});
}
ZRV_SERVICE_STANDIN("INTERNET.HTTP", cls_InternetHTTP);

namespace {

constexpr int32_t kChunk = 10240;

struct Request {
  bool header = false;
  int32_t limitSize = 0;
  double limitTime = 0;
  int32_t buffer = kChunk;
};

// One transfer on a form of its own: on success the content in out, or (with a sink) written there.
bool fetch(const std::string& remote, const std::string& user, const std::string& password,
           const ObjectRef& process, const Request& r, std::string& out,
           const frm_ResourceInternet::Sink* sink = nullptr) {
  try {
    const std::string address = remote.find("://") == std::string::npos ? "http://" + remote : remote;
    Ref<frm_ResourceInternet> form = make<frm_ResourceInternet>();
    form->PROCESS = process;
    form->HEADER = r.header;
    form->LIMITSIZE = r.limitSize;
    form->LIMITTIME = r.limitTime;
    if (sink) form->sink = *sink;
    if (!form->DOWNLOAD(address, user, password, true, -1, "", r.buffer)) return false;
    out = std::move(form->CONTENT);
    return true;
  } catch (...) {
    return false;
  }
}

bool writeAll(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The local file receives the content as it came; failing to write it does not change the answer.
void writeLocal(const std::string& localFile, const std::string& data) {
  const std::string host = path::toHost(localFile);
  if (host.empty()) return;
  const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  writeAll(fd, data.data(), data.size());
  ::close(fd);
}

// Chunks written straight into fd, which each new attempt empties again.
frm_ResourceInternet::Sink fdSink(int fd) {
  return {[fd](const char* data, size_t size) { return writeAll(fd, data, size); },
          [fd] { return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0; }};
}

// Copies the whole of from into the local file (created, or emptied when it exists), in the kernel
// where it can.
void copyLocal(const std::string& localFile, int from) {
  const std::string host = path::toHost(localFile);
  if (host.empty()) return;
  const int to = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (to < 0) return;
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::sendfile(to, from, &offset, size_t{1} << 30);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {  // no sendfile between these two: plain reads and writes
      char buf[64 * 1024];
      ssize_t got = 0;
      while ((got = ::pread(from, buf, sizeof buf, offset)) > 0 && writeAll(to, buf, static_cast<size_t>(got)))
        offset += got;
    }
    break;
  }
  ::close(to);
}

// DOWNLOAD and DOWNLOADPART: the content is collected in an anonymous memory file (no page faults
// of our own, no copy in the heap) and copied into the local file only when the transfer succeeded,
// so a failure never touches it.
bool fetchToLocal(const std::string& remote, const std::string& localFile, const std::string& user,
                  const std::string& password, const ObjectRef& process, const Request& r) {
  std::string data;
  const int mem = ::memfd_create("zrv-download", MFD_CLOEXEC);
  if (mem < 0) {
    if (!fetch(remote, user, password, process, r, data)) return false;
    writeLocal(localFile, data);
    return true;
  }
  const frm_ResourceInternet::Sink sink = fdSink(mem);
  const bool ok = fetch(remote, user, password, process, r, data, &sink);
  if (ok) copyLocal(localFile, mem);
  ::close(mem);
  return ok;
}

// The record files' addresses: fetched into a new exclusive temporary file, deleted again when
// the transfer fails. The file's owner deletes it after use.
temp::Name fetchIntoTemp(const std::string& url, double limitTime) {
  temp::TempFile file = temp::create("zrv-temp-url-", ".zrv-tmp");
  temp::Name name{file.host(), file.windows()};
  const bool ok = cls_InternetHTTP::downloadToFd(url, file.fd(), 0, limitTime);
  file.close();
  if (!ok) {
    ::unlink(name.host.c_str());
    return temp::Name();
  }
  return name;
}

// Each file kind names its time limit: the record file fetches as DOWNLOADPART with no size limit
// and 5 s, the compact record file and the universal text file as DOWNLOAD (0: the form's default
// of 10 s).
[[maybe_unused]] const bool kRecordFileHook = [] {
  setInternetFetch([](const std::string& url, double limitTime) { return fetchIntoTemp(url, limitTime); });
  return true;
}();

}  // namespace

bool cls_InternetHTTP::downloadToFd(const std::string& pRemoteFile, int fd, int32_t pAbortAtSize,
                                    double pAbortAfterTime, const std::string& pUserName,
                                    const std::string& pPassword) {
  std::string unused;
  Request r;
  r.limitSize = pAbortAtSize;
  r.limitTime = pAbortAfterTime;
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
  const frm_ResourceInternet::Sink sink = fdSink(fd);
  return fetch(pRemoteFile, pUserName, pPassword, nullptr, r, unused, &sink);
}

bool cls_InternetHTTP::DOWNLOAD(const std::string& pRemoteFile, const std::string& pLocalFile,
                                const std::string& pUserName, const std::string& pPassword, bool /*pRaiseErrors*/,
                                const ObjectRef& pProcess) {
  return fetchToLocal(pRemoteFile, pLocalFile, pUserName, pPassword, pProcess, Request{});
}

bool cls_InternetHTTP::PACKAGEDOWNLOADER(const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const std::string&,
                                         const std::string&, const std::string&, const ObjectRef&) {
  return false;  // the dialog library's package window cannot be opened yet
}

bool cls_InternetHTTP::DOWNLOADPART(const std::string& pRemoteFile, const std::string& pLocalFile,
                                    const std::string& pUserName, const std::string& pPassword,
                                    bool /*pRaiseErrors*/, const ObjectRef& pProcess, int32_t pAbortAtSize,
                                    double pAbortAfterTime) {
  Request r;
  r.limitSize = pAbortAtSize;
  r.limitTime = pAbortAfterTime;
  return fetchToLocal(pRemoteFile, pLocalFile, pUserName, pPassword, pProcess, r);
}

std::string cls_InternetHTTP::HEADER(const std::string& pRemoteFile, const std::string& pUserName,
                                     const std::string& pPassword, bool /*pRaiseErrors*/,
                                     const ObjectRef& pProcess) {
  Request r;
  r.header = true;
  r.limitSize = kChunk;
  r.limitTime = 10.0;
  std::string data;
  return fetch(pRemoteFile, pUserName, pPassword, pProcess, r, data) ? data : std::string();
}

std::string cls_InternetHTTP::DOWNLOADPARTDIRECT(const std::string& pRemoteFile, const std::string& pUserName,
                                                 const std::string& pPassword, bool /*pRaiseErrors*/,
                                                 const ObjectRef& pProcess, int32_t pAbortAtSize,
                                                 double pAbortAfterTime) {
  Request r;
  r.limitSize = pAbortAtSize;
  r.limitTime = pAbortAfterTime;
  r.buffer = pAbortAtSize;  // the form raises it to at least 1024
  std::string data;
  return fetch(pRemoteFile, pUserName, pPassword, pProcess, r, data) ? data : std::string();
}

bool cls_InternetHTTP::PACKAGEDOWNLOADERINTERFACE(const std::string&, const std::string&, const std::string&,
                                                  const std::string&, const std::string&, const std::string&,
                                                  const std::string&, const ObjectRef&, const ObjectRef&) {
  return false;  // the dialog library's package window cannot be opened yet
}

Ref<cls_InternetHTTP> mdl_Global::hInternetHTTP() { return Services::get<cls_InternetHTTP>("INTERNET.HTTP"); }

}  // namespace zrv::stavik
