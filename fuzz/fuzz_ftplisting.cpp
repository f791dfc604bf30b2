// FTP listing lines and their dates on arbitrary text: no crash, and what a line gives keeps its
// promises (sizes within a Long, modes made of permission digits, folder names ending with "\").
// Input: the first byte picks the style, the rest is the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "classlib/internet/FtpListing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ftp = zrv::stavik::ftp;
  if (size == 0) return 0;
  const int32_t style = (data[0] & 1) != 0 ? ftp::kDirSortUnix : ftp::kDirSortUnknown;
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  const zrv::Date now{45000.5};

  const int32_t sort = ftp::dirSort(line);
  if (sort != ftp::kDirSortUnix && sort != ftp::kDirSortUnknown) std::abort();
  if (auto e = ftp::parseListingLine(line, style, now)) {
    if (e->size < 0 || e->mode < 0 || e->mode > 777) std::abort();
    if ((e->attributes & ftp::kAttDirectory) != 0 && (e->name.empty() || e->name.back() != '\\')) std::abort();
  }
  (void)ftp::readListingDate(line, now);
  (void)ftp::normaliseMonths(line);
  (void)ftp::makeRemoteRootPath(ftp::makeLocalPath(line));
  return 0;
}
