// The HTTP downloads of the internet service (cls_Internet.HTTP, mdl_Global::hInternetHTTP).
//
// Fetches a resource by its address through its own hidden transfer form (frm_ResourceInternet):
// the whole resource into a local file (DOWNLOAD), a part bounded by size and time into a local
// file (DOWNLOADPART) or into a text (DOWNLOADPARTDIRECT), or the content of a "HEAD" answer
// (HEADER). No member raises: failures answer False or "". An address without "://" is taken as
// "http://" + address. DOWNLOAD and DOWNLOADPART write the local file only when the whole transfer
// succeeded, through a temporary file beside it that is renamed over it, and answer False when it
// cannot be written (the old file then stays). PACKAGEDOWNLOADER and PACKAGEDOWNLOADERINTERFACE
// open the dialog library's package window "frm_COMDownload" through the dialog bridge, modally,
// and answer its vOK (False when it cannot be opened).
//
// Loading the library also connects the record file's "HTTP://" and "FTP://" names to
// DOWNLOADPART (no size limit, 5 s), and the compact record file's to DOWNLOAD.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Declare.h"

namespace zrv::stavik {

class cls_InternetHTTP : public Object {
  ZRV_OBJECT(cls_InternetHTTP)
 public:
  bool DOWNLOAD(const std::string& pRemoteFile, const std::string& pLocalFile, const std::string& pUserName = "",
                const std::string& pPassword = "", bool pRaiseErrors = false, const ObjectRef& pProcess = nullptr);
  bool PACKAGEDOWNLOADER(const std::string& pDownloadURL, const std::string& pLocalURL,
                         const std::string& pDownloadXMLFile, const std::string& pTitle,
                         const std::string& pFileExtension, const std::string& pSubTitle = "",
                         const std::string& pIcon = "", const std::string& pInterfaceVersion = "1.0",
                         const ObjectRef& pFlags = nullptr);
  bool DOWNLOADPART(const std::string& pRemoteFile, const std::string& pLocalFile, const std::string& pUserName = "",
                    const std::string& pPassword = "", bool pRaiseErrors = false, const ObjectRef& pProcess = nullptr,
                    int32_t pAbortAtSize = 0, double pAbortAfterTime = 0);
  std::string HEADER(const std::string& pRemoteFile, const std::string& pUserName = "",
                     const std::string& pPassword = "", bool pRaiseErrors = false,
                     const ObjectRef& pProcess = nullptr);
  std::string DOWNLOADPARTDIRECT(const std::string& pRemoteFile, const std::string& pUserName = "",
                                 const std::string& pPassword = "", bool pRaiseErrors = false,
                                 const ObjectRef& pProcess = nullptr, int32_t pAbortAtSize = 0,
                                 double pAbortAfterTime = 0);
  bool PACKAGEDOWNLOADERINTERFACE(const std::string& pDownloadURL, const std::string& pLocalURL,
                                  const std::string& pDownloadXMLFile, const std::string& pTitle,
                                  const std::string& pFileExtension, const std::string& pSubTitle = "",
                                  const std::string& pIcon = "", const ObjectRef& pInterfaceTag = nullptr,
                                  const ObjectRef& pFlags = nullptr);

  // For C++ callers that hold a host file (an exclusive temporary file): downloads into the open
  // descriptor fd, which is emptied first and again before every restart. Answers whether the
  // transfer completed AND every byte was written.
  static bool downloadToFd(const std::string& pRemoteFile, int fd, int32_t pAbortAtSize, double pAbortAfterTime,
                           const std::string& pUserName = "", const std::string& pPassword = "");
};

namespace mdl_Global {
// The calling thread's HTTP download object (what cls_Internet.HTTP hands out).
Ref<cls_InternetHTTP> hInternetHTTP();
}  // namespace mdl_Global

}  // namespace zrv::stavik
