// What the archive tests share: a scratch folder and registry, files written and read on the host,
// and the archive's start items read back from its bytes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "classlib/data/cls_Collection.h"
#include "classlib/resources/cls_Archive.h"
#include "platform/PathMap.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik::archivetest {

namespace fs = std::filesystem;

// Bytes that differ from position to position, so a moved or mis-joined block shows.
inline std::string pattern(size_t n, unsigned seed = 1) {
  std::string s(n, '\0');
  uint32_t x = seed * 2654435761u + 12345u;
  for (auto& ch : s) {
    x = x * 1103515245u + 12345u;
    ch = static_cast<char>(x >> 16);
  }
  return s;
}

class ArchiveTest : public ::testing::Test {
 protected:
  std::string host(const std::string& name) const { return dir_.file(name); }
  // The Windows name of a file in the test's folder.
  std::string w(const std::string& name) const { return path::toWindows(dir_.file(name)); }
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(dir_.file(name), std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A source file of n pattern bytes; its Windows name.
  std::string source(const std::string& name, size_t n, unsigned seed = 1) const {
    write(name, pattern(n, seed));
    return w(name);
  }
  static std::vector<std::string> items(const Ref<cls_Collection>& list) { return list->items(); }
  // Start items: data end and index position as written at the top of the archive.
  std::pair<int32_t, int32_t> startItems(const std::string& name) const {
    auto f = make<cls_File>();
    f->OPENURL(w(name), 1);
    f->READFNC();
    const int32_t end = f->READFNC().toLong();
    const int32_t index = f->READFNC().toLong();
    f->CLOSEURL();
    return {end, index};
  }
  // Content of an entry, extracted to a scratch file.
  std::string extracted(cls_Archive& a, const std::string& entry) const {
    fs::remove(host("out.bin"));
    a.EXTRACT(entry, w("out.bin"));
    return read("out.bin");
  }

  test::ScratchRegistry registry_;
  test::TempFolder dir_;
};

}  // namespace zrv::stavik::archivetest
