// Every class-library test program runs as on an installed system: the dialog library's factory
// is loaded before the first test, so the dialog bridge finds "ZRV_Gorvan.cls_CoreDialog"
// without a registration step. The bridge's own tests of a missing factory run in a program
// without this file (tests/dialogs).
#include <gtest/gtest.h>

#include "platform/NativeLibrary.h"

namespace {
class DialogFactoryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { zrv::NativeLibrary::open("ZRV_Gorvan"); }
};
[[maybe_unused]] ::testing::Environment* const dialogFactoryEnvironment =
    ::testing::AddGlobalTestEnvironment(new DialogFactoryEnvironment);
}  // namespace
