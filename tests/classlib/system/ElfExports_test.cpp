// Reading what a component library exports from its bytes, without loading it.
#include "classlib/system/ElfExports.h"

#include <elf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "platform/AppInfo.h"

namespace zrv::stavik {
namespace {

// Opening at the end makes tellg the file size. A failed open gives -1, which is raised to 0, so a
// missing file comes back as an empty string that the tests can check for.
std::string elfBytesOf(const std::string& host) {
  std::ifstream in(host, std::ios::binary | std::ios::ate);
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// Read once, on the first call, and shared by the tests of this file, so a test that alters bytes
// works on its own copy.
const std::string& testComponent() {
  static const std::string bytes = elfBytesOf(app::hostFolder() + "/libZRV_TestComponent.so");
  return bytes;
}

TEST(ElfExports, TheTestComponentIsAComponentLibrary) {
  ASSERT_FALSE(testComponent().empty());
  const auto facts = elf::readFacts(testComponent());
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->type, ET_DYN);
  EXPECT_TRUE(facts->wide);
  for (const char* entry : elf::kComponentEntries) {
    EXPECT_NE(std::find(facts->exportedFunctions.begin(), facts->exportedFunctions.end(), entry),
              facts->exportedFunctions.end())
        << entry;
  }
  // Functions it only uses from other libraries are not its exports.
  EXPECT_EQ(std::find(facts->exportedFunctions.begin(), facts->exportedFunctions.end(), "registerLibrary"),
            facts->exportedFunctions.end());
  // On success the reason stays empty. The refusal cases further down check its text.
  std::string reason;
  EXPECT_TRUE(elf::isComponentLibrary(testComponent(), reason)) << reason;
  EXPECT_TRUE(reason.empty());
}

TEST(ElfExports, EveryOtherFileIsRefusedWithItsReason) {
  // Changes of one real library, each the fault it shows.
  auto changed = [](const std::function<void(std::string&)>& change) {
    std::string b = testComponent();
    change(b);
    return b;
  };
  // The search includes the terminating NUL, so a longer name that merely starts with this one is
  // not hit. As many bytes are overwritten as the new name has: "DllCanUnloadNow" and
  // "DllCanUnloadNoX" both have 15, so the file's offsets and length hold.
  auto renamed = [&](const std::string& from, const std::string& to) {
    return changed([&](std::string& b) {
      const size_t at = b.find(std::string(from) + '\0');
      ASSERT_NE(at, std::string::npos);
      b.replace(at, to.size(), to);
    });
  };
  // Forty bytes are fewer than the 64 of an Elf64_Ehdr. The header fields are two bytes wide and
  // little-endian, so writing the first byte changes the value: e_type goes from 3 (ET_DYN) to 2
  // (ET_EXEC).
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "not a readable ELF file"},
      {"just some text, no library at all", "not a readable ELF file"},
      {testComponent().substr(0, 40), "not a readable ELF file"},
      {testComponent().substr(0, testComponent().size() / 2), "not a readable ELF file"},
      {changed([](std::string& b) { b[EI_DATA] = ELFDATA2MSB; }), "not a readable ELF file"},
      {changed([](std::string& b) { b[offsetof(Elf64_Ehdr, e_type)] = ET_EXEC; }), "not a shared library"},
      {changed([](std::string& b) { b[offsetof(Elf64_Ehdr, e_machine)] = static_cast<char>(EM_AARCH64); }),
       "another machine"},
      {renamed("DllCanUnloadNow", "DllCanUnloadNoX"), "entry point DllCanUnloadNow"},
      {renamed("DllRegisterServer", "DllRegisterServeX"), "entry point DllRegisterServer"},
      {elfBytesOf(app::hostFolder() + "/libzrv_platform.so"), "entry point DllRegisterServer"},
      // A program built to be loaded anywhere is a shared object by its type, yet no library.
      {elfBytesOf(app::hostFolder() + "/regsvr32"), "not a shared library"},
  };
  for (const auto& [bytes, why] : cases) {
    SCOPED_TRACE(why);
    std::string reason;
    EXPECT_FALSE(elf::isComponentLibrary(bytes, reason));
    // The expected text may be part of a longer reason.
    EXPECT_NE(reason.find(why), std::string::npos) << reason;
  }
}

TEST(ElfExports, SectionTablesPointingOutsideTheFileAreRefused) {
  // Shows that the unaltered bytes can be read, so the refusals below come from the changed header
  // fields.
  const auto facts = elf::readFacts(testComponent());
  ASSERT_TRUE(facts.has_value());
  std::string b = testComponent();
  // Section table offset far beyond the end.
  for (size_t i = 0; i < 8; ++i) b[offsetof(Elf64_Ehdr, e_shoff) + i] = '\x7f';
  EXPECT_FALSE(elf::readFacts(b).has_value());
  // Section entries too small to be section headers.
  b = testComponent();
  // Low byte 8 and high byte 0 make an entry size of 8, where an Elf64_Shdr takes 64.
  b[offsetof(Elf64_Ehdr, e_shentsize)] = 8;
  b[offsetof(Elf64_Ehdr, e_shentsize) + 1] = 0;
  EXPECT_FALSE(elf::readFacts(b).has_value());
}

}  // namespace
}  // namespace zrv::stavik
