// Unix long-listing lines as FTP servers send them, and the two path notations of the FTP client.
// Wire text is one character per byte (code page 1252), so the German month "M\xE4r" is one byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Variant.h"

namespace zrv::stavik::ftp {

inline constexpr int32_t kDirSortUnknown = -1;
inline constexpr int32_t kDirSortUnix = 1;
inline constexpr int32_t kAttDirectory = 2;

// 1 when the line passes the four column tests of the fixed Unix layout, -1 otherwise.
int32_t dirSort(std::string_view line);

// Month names to the German three-letter abbreviations the date reader takes.
std::string normaliseMonths(std::string_view text);

// Reads "Mon d yyyy", "Mon d yyyy hh:mm" or "Mon d hh:mm" (English or German month, single or
// double blanks), whatever the locale. A date without a year takes the year of `now`, or the
// year before when it would lie more than a day after `now`.
std::optional<Date> readListingDate(std::string_view text, Date now);

struct ListingEntry {
  std::string name;  // a folder's name ends with "\"
  std::string user;
  int32_t mode = 0;  // permission digits as a decimal number: rwxr-xr-x is 755
  int32_t attributes = 0;
  int32_t size = 0;  // sizes beyond 32 bits keep the largest Long
  std::optional<Date> date;
  bool keep = false;  // False for ".", ".." and an empty name
};

// One listing line of a known style. Lines with blanks at columns 42 and 55 whose date piece
// reads are cut at the fixed columns; any other Unix line is read by whitespace fields.
// Nothing when the style is not Unix.
std::optional<ListingEntry> parseListingLine(std::string_view line, int32_t style, Date now);

// The received bytes of a listing as lines separated by CR: every LF becomes CR, then every pair
// of CRs becomes one (one pass from the left), so CR LF, LF and CR line ends all give one CR.
// Linear in the length of the text.
std::string listingText(std::string received);

// Whether a listed name matches the name pattern of a listing. A listing job fetches the whole
// folder and the pattern is applied here, by the rule the local folder listing follows ("*" and
// "*.*" take every name, those without a dot too; letter case ignored), so the two sides of a
// synchronisation see the same names.
bool nameMatches(std::string_view name, std::string_view pattern);

// "/pub/docs/" gives "\pub\docs\"; a path without "/" comes back unchanged.
std::string makeLocalPath(std::string_view path);
// The remote folder of a local path, without leading or trailing slash.
std::string makeRemotePath(std::string_view path);
// The remote folder between slashes.
std::string makeRemoteRootPath(std::string_view path);

}  // namespace zrv::stavik::ftp
