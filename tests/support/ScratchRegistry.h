// A registry of a test's own: empty hives in a fresh private folder, the registry's environment
// variables restored and the folder removed when it goes out of scope.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Registry.h"

namespace zrv::test {

class ScratchRegistry {
 public:
  ScratchRegistry() {
    for (const char* v : {"ZRV_REGISTRY_DIR", "ZRV_REGISTRY_USER", "ZRV_REGISTRY_MACHINE"}) {
      const char* value = ::getenv(v);
      saved_.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(v);
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "zrv-registry-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    ::setenv("ZRV_REGISTRY_DIR", dir_.c_str(), 1);
    reg::reset();
  }
  ~ScratchRegistry() {
    reg::reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    reg::reset();
  }
  ScratchRegistry(const ScratchRegistry&) = delete;
  ScratchRegistry& operator=(const ScratchRegistry&) = delete;

  const std::filesystem::path& folder() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace zrv::test
