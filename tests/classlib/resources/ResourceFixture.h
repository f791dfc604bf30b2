// What the resource lookup tests share: a scratch registry whose core settings point the core
// resource folder at a folder of the test, a private temporary folder for the cache files, an
// empty current folder, package archives built from items in memory, small icons drawn here, and
// a way to run a test's body on a thread of its own (each thread has its own package cache).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "classlib/resources/cls_Archive.h"
#include "platform/PathMap.h"
#include "platform/Registry.h"
#include "platform/draw/Icon.h"
#include "platform/draw/Image.h"
#include "platform/draw/PngWriter.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv::stavik::restest {

namespace fs = std::filesystem;

// A size x size icon: one colour, with a transparent pixel at the bottom-right corner (so the
// mask shows) unless whole is set.
inline std::string iconBytes(int size, uint32_t argb, bool whole = false) {
  draw::Image image;
  image.width = image.height = size;
  image.pixels.assign(static_cast<size_t>(size * size), argb | 0xFF000000u);
  image.mask.assign(image.pixels.size(), 0);
  if (!whole) {
    image.pixels.back() = 0;
    image.mask.back() = 1;
  }
  image.transparency = draw::Transparency::Mask;
  const std::vector<uint8_t> bytes = draw::encodeIco(std::span<const draw::Image>(&image, 1));
  return std::string(bytes.begin(), bytes.end());
}

// An overlay mark: a size x size icon, transparent but for a mark x mark square at the top left.
inline std::string markBytes(int size, int mark, uint32_t argb) {
  draw::Image image;
  image.width = image.height = size;
  image.pixels.assign(static_cast<size_t>(size * size), 0);
  image.mask.assign(image.pixels.size(), 1);
  for (int y = 0; y < mark; ++y)
    for (int x = 0; x < mark; ++x) {
      image.pixel(x, y) = argb | 0xFF000000u;
      image.mask[static_cast<size_t>(y * size + x)] = 0;
    }
  image.transparency = draw::Transparency::Mask;
  const std::vector<uint8_t> bytes = draw::encodeIco(std::span<const draw::Image>(&image, 1));
  return std::string(bytes.begin(), bytes.end());
}

// Pictures a person looks at land beside the test programs, in the build tree.
inline std::string pictureFolder() {
  const auto dir = fs::read_symlink("/proc/self/exe").parent_path() / "pictures";
  fs::create_directories(dir);
  return dir.string() + "/";
}

inline void writeImagePng(const draw::Image& image, const std::string& name) {
  const std::vector<uint8_t> png = draw::encodePng(image);
  ASSERT_FALSE(png.empty());
  const std::string path = pictureFolder() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  std::printf("picture: %s\n", path.c_str());
}

class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = ::getenv("TMPDIR");
    savedTmp_ = tmp ? std::optional<std::string>(tmp) : std::nullopt;
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
    savedCwd_ = fs::current_path();
    fs::current_path(current_.path());
    setCore(core_.path().string());
  }
  void TearDown() override {
    fs::current_path(savedCwd_);
    if (savedTmp_)
      ::setenv("TMPDIR", savedTmp_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

  // Points the core root (and, by a version above 3.0, the core resource folder) at a host folder.
  static void setCore(const std::string& hostFolder) {
    reg::HKey k = 0;
    ASSERT_EQ(reg::createKey(reg::LocalMachine, "Software\\Talvor\\Core", k), reg::Success);
    reg::setString(k, "Path", path::toWindows(hostFolder) + "\\");
    reg::setString(k, "Version", "3.1");
    reg::closeKey(k);
  }

  // A package archive at a host path holding the items (internal name, bytes).
  void package(const std::string& hostPath, const std::vector<std::pair<std::string, std::string>>& items) const {
    auto a = make<cls_Archive>();
    a->OPENURL(path::toWindows(hostPath));
    int n = 0;
    for (const auto& [name, bytes] : items) {
      const std::string source = scratch_.file("item" + std::to_string(n++));
      std::ofstream(source, std::ios::binary) << bytes;
      a->ADDDIRECT(path::toWindows(source), name);
    }
    a->CLOSEURL();
  }
  std::string corePackage(const std::string& name) const { return core_.file(name); }

  // The cache folder's file names, sorted.
  std::vector<std::string> cacheFiles() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string tempFile(const std::string& name) const { return temp_.file(name); }
  static std::string readHost(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Runs the body on a new thread, which starts with an empty package cache and services of its
  // own.
  static void onThread(const std::function<void()>& body) {
    std::thread t([&] {
      try {
        body();
      } catch (const std::exception& e) {
        ADD_FAILURE() << "unexpected exception: " << e.what();
      }
    });
    t.join();
  }

  test::ScratchRegistry registry_;
  test::TempFolder core_;     // the core root and resource folder
  test::TempFolder current_;  // the current folder
  test::TempFolder temp_;     // the temporary folder of the cache files
  test::TempFolder scratch_;  // sources of the packages

 private:
  std::optional<std::string> savedTmp_;
  fs::path savedCwd_;
};

}  // namespace zrv::stavik::restest
