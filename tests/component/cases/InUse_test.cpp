// The in-use mark: every library our loaders map carries a shared advisory lock for as long as it
// is loaded, in the loading process and seen from any other.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/AppInfo.h"
#include "platform/InUseLock.h"
#include "platform/NativeLibrary.h"
#include "platform/Process.h"
#include "tests/support/HeldComponent.h"
#include "tests/support/Helpers.h"
#include "tests/support/ScratchRegistry.h"
#include "tests/support/TempFolder.h"

namespace zrv {
namespace {

// Whether a writer asking for the file exclusively is refused now, as the file tool's in-use
// test asks.
bool refusesWriters(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return refused;
}

// A copy of the test component under a name of its own, so the loader finds this file and not
// the build's.
std::string componentCopy(const test::TempFolder& dir, const std::string& name,
                          const std::string& original = "libZRV_TestComponent.so") {
  const std::string file = dir.file("lib" + name + ".so");
  std::filesystem::copy_file(app::hostFolder() + "/" + original, file);
  return file;
}

TEST(InUse, LibraryBoundByNameIsInUseWhileItsProgramHoldsIt) {
  test::TempFolder dir;
  const std::string file = componentCopy(dir, "ZRV_HeldByName");
  test::EnvScope core("ZRV_CORE_ROOT", dir.path().c_str());
  EXPECT_FALSE(refusesWriters(file));
  {
    test::HeldComponent held("name", "ZRV_HeldByName.dll");
    ASSERT_TRUE(held.held()) << held.output();
    EXPECT_TRUE(refusesWriters(file));
    EXPECT_EQ(held.release(), "still 1");
  }
  EXPECT_FALSE(refusesWriters(file));
}

TEST(InUse, LibraryLoadedForItsRegisteredClassIsInUse) {
  test::ScratchRegistry registry;
  test::TempFolder dir;
  const std::string file = componentCopy(dir, "ZRV_HeldByClass");
  Process reg = Process::start({app::hostFolder() + "/regsvr32", "/s", file});
  ASSERT_EQ(reg.wait(), 0);
  for (const char* id : {"{0C0FFEE0-1234-4ABC-8DEF-00000000C0DE}", "ZRV_TestComponent.cls_Registered"}) {
    SCOPED_TRACE(id);
    test::HeldComponent held("class", id);
    ASSERT_TRUE(held.held()) << held.output();
    EXPECT_EQ(held.output(), "held Hello holder");
    EXPECT_TRUE(refusesWriters(file));
    EXPECT_EQ(held.release(), "still Hello holder");
    EXPECT_FALSE(refusesWriters(file));
  }
}

TEST(InUse, TheMarkIsTakenOncePerFileAndNeverWaits) {
  test::TempFolder dir;
  // A library without classes: the test component's classes must stay unknown to this program.
  const std::string file = componentCopy(dir, "ZRV_HeldHere", "libZRV_TestPlain.so");
  const std::string savedRoot = native::coreRoot();
  native::setCoreRoot(dir.path().string());
  auto openDescriptors = [] {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  const auto answer = NativeLibrary::open("ZRV_HeldHere").entryAs<int32_t()>("Plain_Answer");
  native::setCoreRoot(savedRoot);
  EXPECT_EQ(answer(), 42);
  EXPECT_TRUE(refusesWriters(file));
  const size_t before = openDescriptors();
  EXPECT_TRUE(inuse::markMapped(file));
  EXPECT_EQ(openDescriptors(), before);

  // A file a writer holds exclusively is loaded without the mark rather than waited for.
  const std::string busy = dir.file("busy.so");
  std::filesystem::copy_file(file, busy);
  const int writer = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
  EXPECT_FALSE(inuse::markMapped(busy));
  ::close(writer);
  EXPECT_FALSE(inuse::markMapped(dir.file("missing.so")));
  EXPECT_FALSE(inuse::markMapped(dir.path().string()));
}

}  // namespace
}  // namespace zrv
