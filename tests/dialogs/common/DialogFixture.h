// What the tests of the common dialogs share: the control tests' fixture (a registry of their own,
// memory and effects fixed, forms reset), the language switched per test, a form shown modally
// with the user's steps run through the test driver, and pictures written beside the program.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "classlib/ui/cls_Connect.h"
#include "platform/Locale.h"
#include "platform/forms/TestDriver.h"
#include "tests/controls/ControlFixture.h"

namespace zrv::gorvan::test {

class DialogTest : public kavrin::test::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    german();
  }
  void TearDown() override {
    locale::reload();
    ControlTest::TearDown();
  }
  static void german() { locale::set(locale::forTag("de-DE")); }
  static void english() { locale::set(locale::forTag("en-US")); }

  // Shows the form modally; the user's steps run once it is up and has painted. A last step waits
  // for the form to close, so that the form waits for the user while the steps run. Answers
  // whether they all ran.
  template <class F>
  static bool showModal(F& form, const std::function<void(F&)>& user) {
    forms::TestDriver d;
    d.whenModal(form.Name(), [&](forms::Form&) {
      pump();
      tick();
      pump();
      user(form);
    });
    // A form may close from a timer of its own (the file window unloads 100 ms after OK), and
    // turns of the loop can pass far faster than that: the wait is bounded by the clock instead.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool closed = false;
    d.when(
        [&form, &closed, giveUp] {
          closed = !form.loaded();
          return closed || std::chrono::steady_clock::now() > giveUp;
        },
        [] {}, std::numeric_limits<int>::max());
    form.SHOW(Variant(int16_t{1}), Variant::missing());
    d.run(50);
    EXPECT_TRUE(d.finished()) << d.failures();
    EXPECT_TRUE(closed) << "the form was still open after the user's steps";
    return d.finished() && closed;
  }

  // Writes the form's window as a PNG beside the test program.
  static void picture(forms::Form& form, const std::string& file) {
    const auto dir = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "pictures";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / file).string();
    ASSERT_TRUE(forms::TestDriver::snapshot(form.Name(), path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
  }
};

}  // namespace zrv::gorvan::test
