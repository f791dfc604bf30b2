// Writing a file replaces the old one only when everything was written: output goes to an
// exclusive temporary file beside the target, which CLOSEURL renames over it. A save that fails
// half-way leaves the old file as it was, a link at the target is replaced rather than followed,
// and no temporary file is left behind either way.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "classlib/data/cls_Collection.h"
#include "classlib/data/cls_File.h"
#include "classlib/data/cls_FileCompact.h"
#include "classlib/data/cls_FileTUF.h"
#include "classlib/data/cls_Propertylist.h"
#include "classlib/data/cls_XMLTag.h"
#include "classlib/data/cls_XMLTags.h"
#include "platform/PathMap.h"
#include "platform/TempFile.h"

namespace zrv::stavik {
namespace {

namespace fs = std::filesystem;

Variant unstorable() {
  return Variant(Array(VarType::Variant, std::vector<Array::Bound>{{0, 2}, {0, 2}}));
}

struct Writer {
  const char* name;
  // Opens the file for output, stores the values and closes it; raises what the file raises.
  std::function<void(const std::string& file, std::span<Variant> values, bool close)> write;
};

template <class F>
Writer writerOf(const char* name) {
  return Writer{name, [](const std::string& file, std::span<Variant> values, bool close) {
                  auto f = make<F>();
                  f->OPENURL(file, 2);
                  for (Variant& v : values) {
                    Variant one[] = {v};
                    f->STORE(one);
                  }
                  if (close) f->CLOSEURL();
                }};
}

const std::vector<Writer>& writers() {
  static const std::vector<Writer> all = {writerOf<cls_File>("record"), writerOf<cls_FileTUF>("universal text"),
                                          writerOf<cls_FileCompact>("compact")};
  return all;
}

class FileSave : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = temp::folder().host + "filesave-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string host(const std::string& file) const { return dir_ + file; }
  std::string name(const std::string& file) const { return path::toWindows(dir_ + file); }

  static std::string content(const std::string& hostName) {
    std::ifstream in(hostName, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  static void put(const std::string& hostName, const std::string& bytes) {
    std::ofstream(hostName, std::ios::binary) << bytes;
  }
  // Every entry of the folder: a save leaves nothing but its target.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static unsigned modeOf(const std::string& hostName) {
    struct stat st{};
    EXPECT_EQ(::lstat(hostName.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  std::string dir_;
};

TEST_F(FileSave, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    put(host("data.dat"), "old content");
    Variant values[] = {Variant("new"), unstorable()};
    EXPECT_THROW(w.write(name("data.dat"), values, true), Error);
    EXPECT_EQ(content(host("data.dat")), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"data.dat"});

    // A file released without CLOSEURL after good writes is written out, as a closed one is.
    Variant good[] = {Variant("new")};
    w.write(name("data.dat"), good, false);
    EXPECT_NE(content(host("data.dat")), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"data.dat"});
    put(host("data.dat"), "old content");
    w.write(name("data.dat"), good, true);
    EXPECT_NE(content(host("data.dat")), "old content");
    EXPECT_EQ(entries(), std::vector<std::string>{"data.dat"});
  }
}

TEST_F(FileSave, AFailedSaveOfADataClassOrAnXmlListKeepsTheOldFile) {
  put(host("props.rec"), "old props");
  auto props = make<cls_Propertylist>();
  props->set("Fine", Variant(int32_t{1}));
  props->set("Grid", unstorable());
  EXPECT_FALSE(props->DATA()->SAVE(name("props.rec")));
  EXPECT_THROW(props->DATA()->SAVE(name("props.rec"), "", true), Error);
  EXPECT_EQ(content(host("props.rec")), "old props");

  put(host("tags.rec"), "old tags");
  auto tags = make<cls_XMLTags>();
  tags->CREATE(nullptr, "root")->PROPERTIES()->set("Grid", unstorable());
  EXPECT_FALSE(tags->SAVE(name("tags.rec")));
  EXPECT_EQ(content(host("tags.rec")), "old tags");
  EXPECT_EQ(entries(), (std::vector<std::string>{"props.rec", "tags.rec"}));

  // Saved without the bad value, both replace their files and read back.
  props->set("Grid", Variant(int32_t{2}));
  ASSERT_TRUE(props->DATA()->SAVE(name("props.rec")));
  auto back = make<cls_Propertylist>();
  ASSERT_TRUE(back->DATA()->LOAD(name("props.rec")));
  EXPECT_EQ(back->VALUE("Grid").toLong(), 2);
  tags->ITEM(Variant(int32_t{1}))->PROPERTIES()->set("Grid", Variant("g"));
  ASSERT_TRUE(tags->SAVE(name("tags.rec")));
  auto tagsBack = make<cls_XMLTags>();
  ASSERT_TRUE(tagsBack->LOAD(name("tags.rec")));
  EXPECT_EQ(tagsBack->ITEM(Variant(int32_t{1}))->NAME(), "root");
  EXPECT_EQ(entries(), (std::vector<std::string>{"props.rec", "tags.rec"}));
}

TEST_F(FileSave, ALinkAtTheTargetIsReplacedNotFollowed) {
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    put(host("elsewhere"), "not ours to change");
    fs::remove(host("link.dat"));
    fs::create_symlink(host("elsewhere"), host("link.dat"));
    Variant good[] = {Variant("new")};
    w.write(name("link.dat"), good, true);
    EXPECT_FALSE(fs::is_symlink(host("link.dat")));
    EXPECT_TRUE(fs::is_regular_file(host("link.dat")));
    EXPECT_EQ(content(host("elsewhere")), "not ours to change");
    // A dangling link is replaced the same way and creates nothing where it pointed.
    fs::remove(host("link.dat"));
    fs::create_symlink(host("nowhere"), host("link.dat"));
    w.write(name("link.dat"), good, true);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(host("link.dat"))));
    EXPECT_FALSE(fs::exists(host("nowhere")));
  }
}

TEST_F(FileSave, TheReplacementKeepsTheTargetsPermissions) {
  Variant good[] = {Variant("x")};
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    put(host("kept.dat"), "old");
    ::chmod(host("kept.dat").c_str(), 0640);
    w.write(name("kept.dat"), good, true);
    EXPECT_EQ(modeOf(host("kept.dat")), 0640u);

    // A new file gets what creating it directly would give: 0666 less the umask.
    fs::remove(host("new.dat"));
    const mode_t mask = ::umask(022);
    w.write(name("new.dat"), good, true);
    ::umask(mask);
    EXPECT_EQ(modeOf(host("new.dat")), 0644u);
  }
}

TEST_F(FileSave, TargetsThatCannotBeReplacedRaiseTheOpenErrors) {
  Variant good[] = {Variant("x")};
  fs::create_directory(host("folder.dat"));
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    try {
      w.write(name("folder.dat"), good, true);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::PathFileAccess);
    }
    try {
      w.write(name("missing\\x.dat"), good, true);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::PathNotFound);
      EXPECT_EQ(e.description(), "Path not found: " + name("missing\\x.dat"));
    }
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"folder.dat"});
}

}  // namespace
}  // namespace zrv::stavik
