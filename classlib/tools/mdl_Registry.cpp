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

bool hMayDeleteKey(int32_t pHKey, std::string_view pKey) {
  std::string key(pKey);
  if (!key.empty() && key.back() != '\\') key += '\\';
  // Only blanks are trimmed, after the closing "\" was added.
  const size_t first = key.find_first_not_of(' ');
  key = first == std::string::npos ? std::string() : key.substr(first, key.find_last_not_of(' ') - first + 1);
  key = upper(key);

  switch (hHive(pHKey)) {
    case reg::ClassesRoot:
      return key.size() > 1;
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
