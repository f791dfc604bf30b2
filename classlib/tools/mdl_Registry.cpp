// The registry module; see mdl_Registry.h.
#include "classlib/tools/mdl_Registry.h"

#include <array>

#include "classlib/core/Interfaces.h"
#include "classlib/tools/cls_StringURL.h"
#include "platform/Error.h"
#include "platform/Object.h"
#include "platform/Text.h"

namespace zrv::stavik::mdl_Registry {

reg::HKey hCreateKey(int32_t pHKey, std::string_view pKey) {
  reg::HKey key = 0;
  return reg::createKey(hHive(pHKey), pKey, key) == reg::Success ? key : 0;
}

reg::HKey hOpenKeyRead(int32_t pHKey, std::string_view pKey) {
  reg::HKey key = 0;
  return reg::openKey(hHive(pHKey), pKey, key) == reg::Success ? key : 0;
}

namespace {

// The key a key text names, as the registry resolves it: the names between "\" with empty ones
// (doubled, leading and trailing "\") left out, each upper-cased by the table the registry compares
// names with, and each followed by "\". As the guard always did, a closing "\" is added first and
// the text is then trimmed of blanks: that can only make a harmless text look protected.
std::string resolvedKey(std::string_view pKey) {
  std::string text(pKey);
  if (!text.empty() && text.back() != '\\') text += '\\';
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const std::string_view trimmed = std::string_view(text).substr(first, text.find_last_not_of(' ') - first + 1);
  std::string key;
  size_t start = 0;
  while (start <= trimmed.size()) {
    size_t end = trimmed.find('\\', start);
    if (end == std::string_view::npos) end = trimmed.size();
    if (end > start) {
      key += upper(trimmed.substr(start, end - start));
      key += '\\';
    }
    start = end + 1;
  }
  return key;
}

}  // namespace

bool hMayDeleteKey(int32_t pHKey, std::string_view pKey) {
  const std::string key = resolvedKey(pKey);
  switch (hHive(pHKey)) {
    case reg::ClassesRoot:
      return !key.empty();
    case reg::CurrentUser:
    case reg::LocalMachine: {
      static constexpr std::array<std::string_view, 6> kSystemKeys = {
          "SOFTWARE\\",
          "SOFTWARE\\MICROSOFT\\",
          "SOFTWARE\\MICROSOFT\\WINDOWS\\",
          "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\",
          "SOFTWARE\\MICROSOFT\\WINDOWS NT\\",
          "SOFTWARE\\MICROSOFT\\WINDOWS NT\\CURRENTVERSION\\",
      };
      if (key.rfind("SOFTWARE\\", 0) != 0) return false;
      for (std::string_view system : kSystemKeys)
        if (key == system) return false;
      return true;
    }
    default:
      return false;
  }
}

KeyText hSplitKey(std::string_view pKey) {
  return KeyText{cls_StringURL::pathPure(cls_StringURL::path(pKey)), cls_StringURL::file(pKey)};
}

std::optional<std::string> hQueryText(reg::HKey key, std::string_view name, int32_t bufferSize) {
  reg::Value value;
  if (reg::queryValue(key, name, value) != reg::Success) return std::nullopt;
  // Data that would not fit a buffer of bufferSize bytes is a failed read.
  if (bufferSize < 0 || value.data.size() > static_cast<size_t>(bufferSize)) return std::nullopt;
  // The data without its last byte (the closing NUL); the value's type is not consulted.
  if (!value.data.empty()) value.data.pop_back();
  return std::move(value.data);
}

std::optional<int32_t> hQueryLong(reg::HKey key, std::string_view name) {
  reg::Value value;
  if (reg::queryValue(key, name, value) != reg::Success || value.data.size() > 4) return std::nullopt;
  return static_cast<int32_t>(reg::dwordOf(value.data));
}

bool hValueExists(reg::HKey key, std::string_view name) {
  uint32_t size = 0;
  return reg::queryValue(key, name, nullptr, nullptr, &size) == reg::Success;
}

bool hSetText(reg::HKey key, std::string_view name, std::string_view text) {
  return reg::setString(key, name, text) == reg::Success;
}

bool hSetLong(reg::HKey key, std::string_view name, int32_t value) {
  return reg::setDword(key, name, static_cast<uint32_t>(value)) == reg::Success;
}

}  // namespace zrv::stavik::mdl_Registry
