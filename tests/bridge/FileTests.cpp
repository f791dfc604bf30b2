// The file functions forward to the engine's readers and writers by Windows path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/PathMap.h"
#include "tests/bridge/BridgeTesting.h"

using bridgetest::Node;
using bridgetest::paint;
using bridgetest::snapshot;

namespace {

// Sends a small tree and an image through files and back, using a temporary directory that lives
// as long as the Scratch object. Scratch creates the directory, turns names inside it into Windows
// paths for the bridge, and removes it with its contents when the test ends, also after a failed
// assertion.
struct Scratch {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("bridge_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  Scratch() { std::filesystem::create_directories(dir); }
  ~Scratch() { std::filesystem::remove_all(dir); }
  std::string win(const char* name) const { return zrv::path::toWindows((dir / name).string()); }
};

}  // namespace

TEST(BridgeFiles, ResourceBmpAndJpegFilesRoundTrip) {
  Scratch scratch;
  Node tree(2, "tree", 0, 0), image(3, "img", 6, 4), back(2, "other", 0, 0);
  paint(image.node(), 11);
  for (int i = 0; i < 6 * 4; ++i) image.node().longData[i] &= 0xFFFFFF;  // BMP and JPEG keep no alpha
  GE_Resource_Add(tree.h(), image.h());
  GE_Resource_SaveFile(tree.h(), scratch.win("tree.res").c_str());
  // back starts with another name and no children, so equal snapshots mean that both came from the
  // file.
  GE_Resource_LoadFile(back.h(), scratch.win("tree.res").c_str());
  EXPECT_EQ(snapshot(back.node()), snapshot(tree.node()));

  EXPECT_EQ(GE_Resource_Export(image.h(), scratch.win("pic.bmp").c_str()), 1);
  Node imported(3, "i", 1, 1);
  EXPECT_EQ(GE_Resource_Import(imported.h(), scratch.win("pic.bmp").c_str()), 1);
  // Stops the test on a wrong width, because the loop below indexes pixels by the expected size.
  ASSERT_EQ(GE_Resource_GetX(imported.h()), 6);
  for (int i = 0; i < 6 * 4; ++i) EXPECT_EQ(imported.node().longData[i], image.node().longData[i]) << i;
  EXPECT_EQ(GE_Resource_Import(imported.h(), scratch.win("missing.bmp").c_str()), 0);
  EXPECT_EQ(GE_Resource_ImportAlpha(imported.h(), scratch.win("pic.bmp").c_str(), scratch.win("pic.bmp").c_str()),
            imported.node().IMPORT(scratch.win("pic.bmp").c_str(), scratch.win("pic.bmp").c_str()));

  GE_Resource_SaveJPEG(image.h(), scratch.win("pic.jpg").c_str(), 90);
  // JPEG is lossy, so only the size is checked, not the pixels.
  Node jpeg(3, "j", 1, 1);
  GE_Resource_LoadJPEG(jpeg.h(), scratch.win("pic.jpg").c_str());
  EXPECT_EQ(GE_Resource_GetX(jpeg.h()), 6);
  EXPECT_EQ(GE_Resource_GetY(jpeg.h()), 4);
}
