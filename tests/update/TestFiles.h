// Small file helpers of the update tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/Registry.h"

namespace zrv::pellor::test_files {

// Registry root and whole-file read and write shared by the update tests, byte for byte because
// both streams are binary.
inline const int32_t kMachine = static_cast<int32_t>(reg::LocalMachine);

// A file that cannot be opened reads as an empty string.
inline std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Creates the parent folders first and replaces any earlier content.
inline void put(const std::string& file, std::string_view data) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace zrv::pellor::test_files
