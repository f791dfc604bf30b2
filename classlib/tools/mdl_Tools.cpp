/*
 * Converts loosely typed values, picks German or English texts, locates the core's folders, clears
 * cached resource files and probes or marks windows. The number conversions hand text to the
 * calculator's reader, while truth values and dates try the Variant's own conversion first and
 * read the text themselves only when that fails. Folder lookups prefer the machine-wide registry
 * settings over what the running module reveals. Number and date conversions let errors reach the
 * caller; the yes/no helpers turn a caught Error into an answer. Nothing is kept here between
 * calls, so the helpers need no order.
 */
#include "classlib/tools/mdl_Tools.h"

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <vector>

#include "classlib/tools/cls_Language.h"
#include "classlib/tools/cls_MathConvert.h"
#include "platform/AppInfo.h"
#include "platform/DateTime.h"
#include "platform/Dispatch.h"
#include "platform/draw/Gdi.h"
#include "platform/Error.h"
#include "platform/NumberText.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/TempFile.h"
#include "platform/Text.h"
#include "platform/window/User.h"

namespace zrv::stavik::mdl_Tools {
namespace {

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return std::string();
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// A missing key and a missing value both come back as empty text, which callers take as "not set".
std::string coreSetting(const char* name) {
  reg::HKey k = 0;
  if (reg::openKey(reg::LocalMachine, "Software\\Talvor\\Core", k) != reg::Success) return std::string();
  reg::Value v;
  std::string out;
  if (reg::queryValue(k, name, v) == reg::Success) out = reg::textOf(v.data);
  reg::closeKey(k);
  return out;
}

bool isDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// day.month.year (or year-month-day when the first part has four digits), then h:m[:s].
std::optional<Date> ownDateReading(const std::string& text) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : text) {
    // Runs of separators collapse because empty parts are dropped, and "-" separates too, so no
    // part can be negative.
    if (c == '.' || c == '-' || c == ' ' || c == ':' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  if (parts.size() < 3 || parts.size() > 6) return std::nullopt;
  // At most four digits a part also keeps every std::stoi below in range.
  for (const auto& p : parts)
    if (!isDigits(p) || p.size() > 4) return std::nullopt;
  datetime::Parts d;
  if (parts[0].size() == 4) {
    d.year = std::stoi(parts[0]);
    d.month = std::stoi(parts[1]);
    d.day = std::stoi(parts[2]);
  } else {
    d.day = std::stoi(parts[0]);
    d.month = std::stoi(parts[1]);
    d.year = std::stoi(parts[2]);
    // One- and two-digit years pivot at 30: "5.3.29" gives 2029, "5.3.30" gives 1930. A
    // three-digit year stays as written.
    if (parts[2].size() <= 2) d.year += d.year < 30 ? 2000 : 1900;
  }
  if (parts.size() >= 4) d.hour = std::stoi(parts[3]);
  if (parts.size() >= 5) d.minute = std::stoi(parts[4]);
  if (parts.size() >= 6) d.second = std::stoi(parts[5]);
  return datetime::fromParts(d);
}

}  // namespace

int32_t hToLong(const Variant& pValue) {
  if (!pValue.isString()) return pValue.toLong();
  // Read as the calculator's VALUE reads: upper-cased, so "e" and "&h" mean what "E" and "&H" do.
  const double v = numtext::roundHalfEven(cls_MathConvert::read(upper(pValue.toString())));
  // The range is tested after rounding, so 2147483647.4 passes and 2147483647.5, rounded to
  // 2147483648, overflows. The negated form also rejects NaN, which would make the cast undefined.
  if (!(v >= -2147483648.0 && v <= 2147483647.0)) raise(err::Overflow);
  return static_cast<int32_t>(v);
}

double hToDouble(const Variant& pValue) {
  if (!pValue.isString()) return pValue.toDouble();
  return cls_MathConvert::read(upper(pValue.toString()));
}

bool hToBoolean(const Variant& pValue) {
  try {
    return pValue.toBool();
  } catch (const Error&) {
  }
  // Reached only when the Variant's own conversion failed; text other than these four words is
  // then False, not an error.
  if (pValue.isString()) {
    const std::string t = upper(trim(pValue.stringRef()));
    return t == "TRUE" || t == "OK" || t == "WAHR" || t == "YES";
  }
  try {
    return pValue.toDouble() != 0;
  } catch (const Error&) {
    return false;
  }
}

Date hParseDate(const Variant& pValue) {
  try {
    return pValue.toDate();
  } catch (const Error&) {
    // Only text gets a second reading; for other types the original error goes on to the caller.
    if (!pValue.isString()) throw;
  }
  if (auto d = ownDateReading(trim(pValue.stringRef()))) return *d;
  raise(err::TypeMismatch);
}

// Judges the first character only. Empty text answers false, and a backspace counts as white
// space.
bool hIsNotWhiteSpace(std::string_view pChar) {
  if (pChar.empty()) return false;
  const char c = pChar[0];
  return !(c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\b');
}

std::string hLocalText(std::string_view pGerman, std::string_view pEnglish,
                       std::initializer_list<std::string_view> pArgs) {
  const std::string_view text = mdl_Global::hLanguage()->PRIMARY() == 7 ? pGerman : pEnglish;
  if (pArgs.size() == 0) return std::string(text);
  // One pass, so an argument that itself holds a mark is not replaced again.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      const size_t close = text.find('}', i + 1);
      // Limits a mark to nine digits, so std::stoul cannot overflow. A mark that is empty, not
      // numeric or beyond the arguments stays in the text as written.
      if (close != std::string_view::npos && close > i + 1 && close - i <= 10) {
        const std::string num(text.substr(i + 1, close - i - 1));
        if (isDigits(num)) {
          const size_t n = static_cast<size_t>(std::stoul(num));
          if (n < pArgs.size()) {
            out.append(pArgs.begin()[n]);
            // Continues behind the closing brace: with "{0}" at the start, i becomes 2 and the
            // loop's increment moves it to 3.
            i = close;
            continue;
          }
        }
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

void hBytesToString(const Array& pBytes, std::string& rText) {
  if (pBytes.elementType() == VarType::Byte) {
    rText = pBytes.bytes();
    return;
  }
  rText.clear();
  for (size_t i = 0; i < pBytes.size(); ++i) rText.push_back(static_cast<char>(pBytes.at(i).toByte()));
}

void hStringToBytes(const std::string& pText, Array& rBytes) {
  // Raised before rBytes is touched, so the caller's array keeps its contents.
  if (pText.empty()) raise(err::Subscript);
  rBytes = Array::ofBytes(pText, 0);
}

std::string hCoreRootPath() {
  std::string root = coreSetting("Path");
  // Without a setting, this function's own address identifies the module whose host folder serves
  // as root.
  if (root.empty()) root = path::toWindows(app::moduleOf(reinterpret_cast<const void*>(&hCoreRootPath)).hostFolder);
  if (!root.empty() && root.back() != '\\') root.push_back('\\');
  return root;
}

std::string hCoreResourcePath() {
  const std::string root = hCoreRootPath();
  const std::string version = coreSetting("Version");
  // A missing version setting also ends here, since empty text sorts before "2.5".
  if (version <= "2.5") return root + "Resource\\";
  if (version > "3.0") return root;
  return root + "data\\resource\\";
}

void hClearResourceCache() { hDeleteResourceCacheFiles(hResourceThreadNumber(), {"*"}); }

// Widening before std::abs gives even -2147483648 a positive counterpart. The result has no sign,
// which the digit check in hDeleteResourceCacheFiles would refuse.
std::string hResourceThreadNumber() { return std::to_string(std::abs(static_cast<int64_t>(app::threadId()))); }

void hDeleteResourceCacheFiles(std::string_view pThreadNumber, std::initializer_list<std::string_view> pMasks) {
  // Digits only, so the number cannot bring wildcards or path parts into the pattern.
  if (pThreadNumber.empty() || pThreadNumber.find_first_not_of("0123456789") != std::string_view::npos) return;
  try {
    const std::string folder = temp::folder().host;
    // The closing "-" keeps thread 12 from matching the files of thread 123.
    const std::string prefix = "zrv-resource-cache-" + std::string(pThreadNumber) + "-";
    for (std::string_view mask : pMasks) {
      const std::string pattern = prefix + std::string(mask);
      DIR* d = opendir(folder.c_str());
      if (d == nullptr) return;
      std::vector<std::string> victims;
      while (dirent* e = readdir(d)) {
        const std::string_view name(e->d_name);
        if (name.substr(0, prefix.size()) == prefix && path::matchMask(fromUtf8(name), pattern))
          victims.emplace_back(name);
      }
      closedir(d);
      // Deletes only after the listing is closed, because removing entries during readdir can
      // disturb the enumeration.
      for (const auto& v : victims) unlink((folder + v).c_str());
    }
  } catch (...) {
    // Clearing a cache never fails its caller.
  }
}

// The answer lies in whether CONTAINER can be read, not in its value; an Error raised on the way
// counts as top level.
bool hIsTopLevel(const Variant& pObject) {
  try {
    (void)dispatch::get(pObject.toObject(), "CONTAINER");
    return false;
  } catch (const Error&) {
    return true;
  }
}

bool hHasWindow(const Variant& pValue) {
  // A value that is no object counts as having a window; only objects are asked for hwnd.
  if (!pValue.isObject()) return true;
  try {
    return dispatch::get(pValue.toObject(), "hwnd").toLong() != 0;
  } catch (const Error&) {
    return false;
  }
}

void hDrawInvertedFrame(int32_t /*pWindow*/, int32_t pLeft, int32_t pTop, int32_t pRight, int32_t pBottom) {
  const gdi::HDC screen = user::GetDC(0);
  if (screen == 0) return;
  // R2_NOT inverts the pixels already on screen, so a second call with the same rectangle removes
  // the frame. The device context covers the whole screen, which makes the coordinates screen
  // coordinates.
  const int oldMix = gdi::SetROP2(screen, gdi::R2_NOT);
  const gdi::HRGN region = gdi::CreateRectRgn(pLeft, pTop, pRight, pBottom);
  const gdi::HBRUSH brush = gdi::CreateSolidBrush(0);
  gdi::FrameRgn(screen, region, brush, 3, 3);
  gdi::DeleteObject(region);
  gdi::DeleteObject(brush);
  gdi::SetROP2(screen, oldMix);
  user::ReleaseDC(0, screen);
}

}  // namespace zrv::stavik::mdl_Tools
