// Pictures a form description names: files, and names only the picture resolver knows.
#include "platform/forms/DescribedPicture.h"

#include <string>
#include <vector>

#include "platform/TempFile.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/Image.h"
#include "platform/forms/SimpleControls.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {
namespace {

using testing::FormTest;

// Each test calls installResolver() once, before anything else. TearDown puts back whatever
// previous_ holds, and a second call would overwrite it with the test's own resolver.
class DescribedPictureTest : public FormTest {
 protected:
  void TearDown() override {
    // The installed lambda captures this fixture, so it must be gone before the fixture is
    // destroyed.
    setPictureResolver(previous_);
    FormTest::TearDown();
  }
  // Answers "Ico\Test\Dot.ico" with a 3 x 2 picture; counts the names asked.
  void installResolver() {
    previous_ = setPictureResolver([this](const std::string& name) -> ObjectRef {
      asked.push_back(name);
      // An empty reference is the resolver's way to say that it does not know the name; the load
      // then reports File not found.
      if (name != "Ico\\Test\\Dot.ico") return ObjectRef();
      draw::Image dot;
      dot.width = 3;
      dot.height = 2;
      dot.pixels.assign(6, 0xFF0000FFu);
      return make<draw::StdPicture>(draw::Picture::fromBitmap(dot));
    });
  }
  std::vector<std::string> asked;

 private:
  PictureResolver previous_;
};

// Returns the number of the error raised, or 0 if the source loaded.
int32_t errorOf(const std::string& source) {
  try {
    loadDescribedPicture(source);
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

TEST_F(DescribedPictureTest, NamesThatAreNoFileGoToTheResolverAndAMissIsOneLoadProblem) {
  installResolver();
  draw::Image square;
  // Four pixels wide against the resolver's three, so the width alone tells which source a picture
  // came from.
  square.width = square.height = 4;
  square.pixels.assign(16, 0xFF00FF00u);
  const std::string file = temp::folder().windows + "zrv-described-picture.bmp";
  draw::writeFileBytes(file, draw::encodeBmp(square));
  const std::string design = "ZRVFORM 1\n"
                             "Begin Form frmPictures\n"
                             "  Begin Image imgLibrary\n"
                             "    Picture = picture(\"Ico\\Test\\Dot.ico\")\n"
                             "  End\n"
                             "  Begin Image imgFile\n"
                             "    Picture = picture(\"" + file + "\")\n"
                             "  End\n"
                             "  Begin Image imgMissing\n"
                             "    Picture = picture(\"Ico\\Test\\Nowhere.ico\")\n"
                             "  End\n"
                             "End\n";
  auto f = make<Form>(design);
  f->loadForm();
  // Gives -1 when the control holds no StdPicture, which no real width can equal.
  auto widthOf = [&](const char* name) {
    auto* p = dynamic_cast<draw::StdPicture*>(f->control<Image>(name).Picture().get());
    return p != nullptr ? p->picture().pixelWidth() : -1;
  };
  EXPECT_EQ(widthOf("imgLibrary"), 3);
  EXPECT_EQ(widthOf("imgFile"), 4);
  EXPECT_EQ(widthOf("imgMissing"), -1);
  EXPECT_EQ(asked, (std::vector<std::string>{"Ico\\Test\\Dot.ico", "Ico\\Test\\Nowhere.ico"})) << "a file is not asked for";
  // Has to stop the test on failure, since the next line reads element 0.
  ASSERT_EQ(f->loadProblems().size(), 1u);
  EXPECT_NE(f->loadProblems()[0].find("imgMissing.Picture: File not found"), std::string::npos) << f->loadProblems()[0];

  // A file that is there but no picture is its own fault, not the resolver's.
  const std::string junk = temp::folder().windows + "zrv-described-picture.txt";
  draw::writeFileBytes(junk, std::vector<uint8_t>{'n', 'o'});
  EXPECT_EQ(errorOf(junk), err::InvalidPicture);
  // Still the two names from the form load: the junk file exists, so the resolver was not asked
  // about it.
  EXPECT_EQ(asked.size(), 2u);
  // The name that loaded through the resolver above now fails. TearDown still restores the earlier
  // resolver from previous_.
  setPictureResolver(nullptr);
  EXPECT_EQ(errorOf("Ico\\Test\\Dot.ico"), err::FileNotFound) << "without a resolver only files are pictures";
}

}  // namespace
}  // namespace zrv::forms
