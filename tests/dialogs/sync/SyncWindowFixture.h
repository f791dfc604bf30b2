// What the tests of the synchronisation windows share: the dialog tests' fixture with the test
// user reset around each test and a progress-window watch, the messages the user was shown, and
// two temporary folders with helpers to fill them.
#pragma once

#include <gtest/gtest.h>

#include <utime.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "classlib/ui/cls_Connect.h"
#include "platform/PathMap.h"
#include "tests/dialogs/common/DialogFixture.h"
#include "tests/support/DialogUser.h"
#include "tests/support/SyncWindowWatch.h"
#include "tests/support/TempFolder.h"

namespace zrv::gorvan::test {

namespace fs = std::filesystem;

class SyncWindowTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    zrv::test::DialogUser::reset();
    watch_ = std::make_unique<zrv::test::SyncWindowWatch>();
    fs::create_directories(left());
    fs::create_directories(right());
  }
  void TearDown() override {
    watch_.reset();
    zrv::test::DialogUser::reset();
    DialogTest::TearDown();
  }

  zrv::test::SyncWindowWatch& watch() { return *watch_; }

  fs::path left() const { return dir_.path() / "left"; }
  fs::path right() const { return dir_.path() / "right"; }
  std::string leftW() const { return path::folderForm(path::toWindows(left().string())); }
  std::string rightW() const { return path::folderForm(path::toWindows(right().string())); }

  // A file with its content and last-write time (seconds after a fixed moment).
  static void put(const fs::path& file, const std::string& content, int64_t age = 0) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    const time_t t = 1700000000 + static_cast<time_t>(age);
    const utimbuf times{t, t};
    ::utime(file.c_str(), &times);
  }

  // The message boxes the user was shown, as "title: text", in order.
  static std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& s : zrv::test::DialogUser::shown())
      if (s.name == "frm_DialogMessage") out.push_back(s.block->DIALOG()->TITLE + ": " + s.block->TEXT()->TEXT);
    return out;
  }
  // How many forms of that name the user was shown modally.
  static int shownCount(const std::string& pName) {
    int n = 0;
    for (const auto& s : zrv::test::DialogUser::shown()) n += s.name == pName ? 1 : 0;
    return n;
  }

  zrv::test::TempFolder dir_;

 private:
  std::unique_ptr<zrv::test::SyncWindowWatch> watch_;
};

}  // namespace zrv::gorvan::test
