// The HTTP downloads of the internet service; see cls_InternetHTTP.h.
#include "classlib/internet/cls_InternetHTTP.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "classlib/Library.h"
#include "classlib/core/Services.h"
#include "classlib/data/cls_File.h"
#include "classlib/internet/frm_ResourceInternet.h"
#include "classlib/tools/mdl_Dialog.h"
#include "platform/Dispatch.h"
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
ZRV_SERVICE("INTERNET.HTTP", cls_InternetHTTP);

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

// Chunks written straight into fd, which each new attempt empties again.
frm_ResourceInternet::Sink fdSink(int fd) {
  return {[fd](const char* data, size_t size) { return writeAll(fd, data, size); },
          [fd] { return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0; }};
}

// DOWNLOAD and DOWNLOADPART: the content goes into an exclusive temporary file beside the local
// file, which is renamed over it only when the transfer succeeded and every byte was written; a
// failure of either kind removes the temporary file and leaves the old local file as it was. A
// local file whose folder cannot take the temporary file fails before anything is fetched.
bool fetchToLocal(const std::string& remote, const std::string& localFile, const std::string& user,
                  const std::string& password, const ObjectRef& process, const Request& r) {
  const std::string host = path::toHost(localFile);
  if (host.empty() || host.back() == '/') return false;
  const size_t slash = host.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : host.substr(0, slash + 1);
  temp::TempFile file;
  try {
    file = temp::createIn(folder, ".zrv-download-", ".part");
  } catch (...) {
    return false;
  }
  const std::string part = file.host();
  struct stat old {};
  mode_t mode = 0;
  if (::stat(host.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool written = true;
  frm_ResourceInternet::Sink sink = fdSink(file.fd());
  sink.write = [fd = file.fd(), &written](const char* data, size_t size) {
    written = writeAll(fd, data, size);
    return written;
  };
  std::string unused;
  bool ok = fetch(remote, user, password, process, r, unused, &sink) && written;
  ok = ok && ::fchmod(file.fd(), mode) == 0 && ::fsync(file.fd()) == 0;
  file.close();
  if (ok) ok = std::rename(part.c_str(), host.c_str()) == 0;
  if (!ok) ::unlink(part.c_str());
  return ok;
}

// Opens the dialog library's package window, sets its members in the window's order and shows it
// modally; its vOK is the answer. Every step's failure is skipped: a window that cannot be opened
// answers False.
bool packageWindow(const std::string& downloadUrl, const std::string& localUrl, const std::string& xmlFile,
                   const std::string& title, const std::string& extension, const std::string& subTitle,
                   const std::string& icon, const std::string& version, const ObjectRef* tag,
                   const char* versionMember) {
  ObjectRef form;
  try {
    form = mdl_Dialog::hCreateDialog("frm_COMDownload");
  } catch (...) {
  }
  if (!form) return false;
  const auto let = [&form](const char* member, const Variant& value) {
    try {
      dispatch::let(form, member, value);
    } catch (...) {
    }
  };
  let("vBaseDownload", Variant(downloadUrl));
  let("vXMLFile", Variant(xmlFile));
  let("vBaseExt", Variant(extension));
  let("vBaseIcon", Variant(icon.empty() ? std::string("Ico\\20\\Computer\\Install\\Package Open.ico") : icon));
  let("vBaseLocal", Variant(localUrl));
  if (tag) {
    try {
      dispatch::set(form, versionMember, *tag);
    } catch (...) {
    }
  } else {
    let(versionMember, Variant(version));
  }
  let("vSubTitle", Variant(subTitle.empty() ? std::string("Liste der Pakete") : subTitle));
  let("vTitle", Variant(title));
  bool ok = false;
  try {
    Variant modal[] = {Variant(int32_t{1})};
    dispatch::call(form, "SHOW", CallKind::Method, modal);
  } catch (...) {
  }
  try {
    ok = dispatch::get(form, "vOK").toBool();
  } catch (...) {
  }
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

bool cls_InternetHTTP::PACKAGEDOWNLOADER(const std::string& pDownloadURL, const std::string& pLocalURL,
                                         const std::string& pDownloadXMLFile, const std::string& pTitle,
                                         const std::string& pFileExtension, const std::string& pSubTitle,
                                         const std::string& pIcon, const std::string& pInterfaceVersion,
                                         const ObjectRef& /*pFlags*/) {
  return packageWindow(pDownloadURL, pLocalURL, pDownloadXMLFile, pTitle, pFileExtension, pSubTitle, pIcon,
                       pInterfaceVersion, nullptr, "vBaseVersion");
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

bool cls_InternetHTTP::PACKAGEDOWNLOADERINTERFACE(const std::string& pDownloadURL, const std::string& pLocalURL,
                                                  const std::string& pDownloadXMLFile, const std::string& pTitle,
                                                  const std::string& pFileExtension, const std::string& pSubTitle,
                                                  const std::string& pIcon, const ObjectRef& pInterfaceTag,
                                                  const ObjectRef& /*pFlags*/) {
  return packageWindow(pDownloadURL, pLocalURL, pDownloadXMLFile, pTitle, pFileExtension, pSubTitle, pIcon,
                       "", &pInterfaceTag, "vBaseInterfaceTag");
}

Ref<cls_InternetHTTP> mdl_Global::hInternetHTTP() { return Services::get<cls_InternetHTTP>("INTERNET.HTTP"); }

}  // namespace zrv::stavik
