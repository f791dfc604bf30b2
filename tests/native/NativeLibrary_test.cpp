/*
 * Checks how a Windows-style library name is turned into a loaded host library and a callable
 * entry point. Name mapping and aliases are tested as plain string functions; the other tests load
 * real libraries from the program folder, a temporary core root or the system path, and compare
 * pointers, results and raised errors. The core root is shared by the whole process, so tests that
 * redirect it do so through CoreRoot, which puts the old one back.
 */
#include "platform/NativeLibrary.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/AppInfo.h"
#include "platform/Error.h"
#include "tests/support/TempFolder.h"

namespace zrv {
namespace {

namespace fs = std::filesystem;

// The error a call raises, or number 0 when it raises none.
template <class F>
Error caught(F&& f) {
  // Only Error is caught here; an exception of another type passes through and fails the calling
  // test.
  try {
    f();
  } catch (const Error& e) {
    return e;
  }
  return Error(0, "", "");
}

// Points the core root at a folder for one test and restores the previous root afterwards.
class CoreRoot {
 public:
  // The old root is read in the initializer list, before the body replaces it.
  explicit CoreRoot(const fs::path& folder) : saved_(native::coreRoot()) { native::setCoreRoot(folder.string()); }
  ~CoreRoot() { native::setCoreRoot(saved_); }

 private:
  std::string saved_;
};

std::string builtLibrary(const char* file) { return (fs::path(app::hostFolder()) / file).string(); }

TEST(NativeLibrary, HostFileNameRule) {
  struct Case {
    const char* windowsName;
    std::string hostFile;
  };
  // Only a .dll ending is stripped, in upper, lower or mixed case, so port.drv keeps its
  // extension. An empty name, "..", or a name with a slash or backslash gives an empty result,
  // which keeps lookups from leaving the searched folders.
  const Case cases[] = {
      {"WPUTIME.DLL", "libWPUTIME.so"},
      {"wpufile.dll", "libwpufile.so"},
      {"ZRV_Yarrik.Dll", "libZRV_Yarrik.so"},
      {"ZRV_Yarrik", "libZRV_Yarrik.so"},
      {"port.drv", "libport.drv.so"},
      {"K\xE4se.dll", "libK\xC3\xA4se.so"},  // 1252 text becomes a UTF-8 file name
      {"", ""},
      {"..", ""},
      {"sub\\ZRV_Brindel.dll", ""},
      {"/usr/lib/ZRV_Brindel", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(native::hostFileName(c.windowsName), c.hostFile) << c.windowsName;
}

TEST(NativeLibrary, AliasTable) {
  EXPECT_EQ(native::aliasOf("WPUTIME.DLL"), "ZRV_Brindel");
  EXPECT_EQ(native::aliasOf("wputime"), "ZRV_Brindel");
  EXPECT_EQ(native::aliasOf("wpufile.dll"), "ZRV_Glenwick");
  EXPECT_EQ(native::aliasOf("ZRV_Brindel"), "");
  // The whole name has to match: one extra letter after WPUTIME and there is no alias.
  EXPECT_EQ(native::aliasOf("WPUTIMEX.DLL"), "");
}

TEST(NativeLibrary, FindsLibrariesInTheProgramFolderWithoutRegardToCase) {
  NativeLibrary& lib = NativeLibrary::open("ZRV_Brindel");
  EXPECT_EQ(fs::path(lib.hostFile()), fs::path(builtLibrary("libZRV_Brindel.so")));
  // Equal addresses show that both spellings lead to one shared NativeLibrary object.
  EXPECT_EQ(&NativeLibrary::open("zrv_brindel.DLL"), &lib);
  EXPECT_NE(lib.findEntry("Port_Delay"), nullptr);
}

TEST(NativeLibrary, OlderNamesOfTheUpdateProgramResolve) {
  static NativeFunction<int16_t(int16_t)> portDelay{"WPUTIME.DLL", "Port_Delay"};
  EXPECT_EQ(portDelay(0), 0);
  EXPECT_EQ(portDelay.bind(), NativeLibrary::open("ZRV_Brindel").entryAs<int16_t(int16_t)>("Port_Delay"));

  static NativeFunction<void(const char*, int32_t)> fileCut{"wpufile.dll", "File_Cut"};
  EXPECT_EQ(fileCut.bind(), NativeLibrary::open("ZRV_Glenwick").entryAs<void(const char*, int32_t)>("File_Cut"));
  EXPECT_NE(NativeLibrary::open("WPUFILE.DLL").findEntry("W?File_Cut$n(pnal)v"), nullptr);
}

TEST(NativeLibrary, MissingLibraryRaisesFileNotFound) {
  for (const char* name : {"ZRV_NoSuchLibrary.dll", "", "..\\ZRV_Brindel", "bin/ZRV_Brindel.dll"}) {
    Error e = caught([&] { NativeLibrary::open(name); });
    EXPECT_EQ(e.number(), err::FileNotFound) << name;
    // The message repeats the name as the caller wrote it; for an empty name the colon is dropped
    // too.
    EXPECT_EQ(e.description(), *name ? std::string("File not found: ") + name : "File not found");
  }
}

TEST(NativeLibrary, MissingEntryPointRaisesEntryPointNotFound) {
  NativeLibrary& lib = NativeLibrary::open("ZRV_Brindel");
  // Entry names are case-sensitive, and symbols of the libraries it uses (libc) are no entry points.
  for (const char* entry : {"Port_Nothing", "port_delay", "nanosleep", ""}) {
    // A plain dlsym on a handle also searches the library's dependencies, so nanosleep would be
    // found if findEntry passed such hits on.
    EXPECT_EQ(lib.findEntry(entry), nullptr) << entry;
    Error e = caught([&] { lib.entry(entry); });
    EXPECT_EQ(e.number(), err::EntryPointNotFound) << entry;
    EXPECT_EQ(e.description(), std::string("Can't find DLL entry point ") + entry + " in ZRV_Brindel");
  }
}

TEST(NativeLibrary, FailedBindingRaisesAtEveryCallAndIsRetried) {
  static NativeFunction<int16_t(int16_t)> missingEntry{"ZRV_Brindel", "Port_Missing"};
  static NativeFunction<int16_t(int16_t)> missingLibrary{"ZRV_NotThere", "Port_Delay"};
  // The second round would differ if a failed first call left the object marked as bound.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(caught([] { missingEntry(1); }).number(), err::EntryPointNotFound);
    EXPECT_EQ(caught([] { missingLibrary(1); }).number(), err::FileNotFound);
  }
  // A library installed after a failed attempt is found by the next call.
  test::TempFolder folder;
  // Declared after folder, so it is destroyed first and the old root is back before the folder
  // object goes.
  CoreRoot root(folder.path());
  fs::copy_file(builtLibrary("libZRV_Brindel.so"), folder.file("libZRV_NotThere.so"));
  // Port_Delay gives its argument back, so 7 shows that the same object which failed above now
  // reaches the copied library.
  EXPECT_EQ(missingLibrary(7), 7);
}

TEST(NativeLibrary, CoreRootIsSearchedWithoutRegardToCase) {
  test::TempFolder folder;
  CoreRoot root(folder.path());
  fs::copy_file(builtLibrary("libZRV_Brindel.so"), folder.file("libZrvCoreOnly.so"));
  NativeLibrary& lib = NativeLibrary::open("ZRVCOREONLY.DLL");
  EXPECT_EQ(fs::path(lib.hostFile()), folder.path() / "libZrvCoreOnly.so");
  EXPECT_EQ(lib.entryAs<int16_t(int16_t)>("Port_Delay")(3), 3);
}

TEST(NativeLibrary, LibraryThatFailsToLoadRaisesDllLoad) {
  test::TempFolder folder;
  CoreRoot root(folder.path());
  std::ofstream(folder.file("libZrvBroken.so")) << "not a shared object";
  Error e = caught([] { NativeLibrary::open("ZrvBroken.dll"); });
  EXPECT_EQ(e.number(), err::DllLoad);
  // rfind with position 0 is a prefix test; the detail after the bracket is left open and printed
  // on a mismatch.
  EXPECT_EQ(e.description().rfind("Error in loading DLL: ZrvBroken.dll (", 0), 0u) << e.description();
}

TEST(NativeLibrary, SystemLibraryPathIsSearchedLast) {
  // SQLite's development link is on the system path (a build dependency) and in no project folder.
  NativeLibrary& lib = NativeLibrary::open("SQLITE3.DLL");
  // Here hostFile() is a bare file name, whereas libraries found in the program folder or core
  // root report a full path.
  EXPECT_EQ(lib.hostFile(), "libsqlite3.so");  // found through the lower-case spelling
  EXPECT_NE(lib.findEntry("sqlite3_libversion"), nullptr);
}

TEST(NativeLibrary, ConcurrentFirstCallsBindOnce) {
  static NativeFunction<int16_t(int16_t)> portDelay{"ZRV_Brindel", "Port_Delay"};
  std::vector<std::thread> threads;
  // Starting from -1 exposes a thread that stored nothing; with zeros, slot 0 would pass
  // unnoticed. Each thread writes only its own element, so no lock is needed.
  std::vector<int16_t> results(8, -1);
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&results, i] { results[i] = portDelay(static_cast<int16_t>(i)); });
  }
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], static_cast<int16_t>(i));
  EXPECT_EQ(portDelay.bind(), NativeLibrary::open("ZRV_Brindel").entryAs<int16_t(int16_t)>("Port_Delay"));
}

}  // namespace
}  // namespace zrv
