// Files for the engine's tests: host files read and written whole, and the Windows paths through
// which the engine opens them.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/data/String.h"
#include "platform/PathMap.h"

namespace zrv::enginetest {

inline std::string readHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeHost(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The Windows path of a host path, as the engine takes file names.
inline std::string win(const std::string& host) { return path::toWindows(host); }
inline nerrix::STRING winString(const std::string& host) { return nerrix::STRING(win(host).c_str()); }

// Whether a program is on the path (the tests that run other programs skip without them).
inline bool haveProgram(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace zrv::enginetest
