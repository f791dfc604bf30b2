// The hidden resource form: its three scratch boxes and their settings, one form per thread made
// on first use and never shown, a box taking the size of its picture, and a form that outlives a
// reset of the window layer.
#include <gtest/gtest.h>

#include <thread>

#include "classlib/core/frm_ResourceControls.h"
#include "classlib/core/frm_ResourceGlobal.h"
#include "platform/draw/PictureObject.h"
#include "platform/window/User.h"

namespace zrv::stavik {
namespace {

class ResourceGlobal : public ::testing::Test {
 protected:
  void SetUp() override { forms::resetFormsForTests(); }
  void TearDown() override { forms::resetFormsForTests(); }
};

Ref<draw::StdPicture> solidPicture(int w, int h, uint32_t argb) {
  draw::Image image;
  image.width = w;
  image.height = h;
  image.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), argb);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(image)));
}

TEST_F(ResourceGlobal, ThreeScratchBoxesInPixelsKeepingTheirDrawingWithoutBorder) {
  const Ref<frm_ResourceGlobal> form = frm_ResourceGlobal::instance();
  EXPECT_TRUE(form->loaded());
  EXPECT_TRUE(form->loadProblems().empty()) << form->loadProblems().front();
  EXPECT_FALSE(form->Visible()) << "never shown";
  EXPECT_EQ(user::IsWindowVisible(form->hWnd()), 0);

  const struct {
    forms::PictureBox* box;
    const char* name;
  } boxes[] = {{&form->pic_Clip(), "pic_Clip"}, {&form->pic_Menu(0), "pic_Menu(0)"}, {&form->pic_Buffer(), "pic_Buffer"}};
  for (const auto& b : boxes) {
    EXPECT_EQ(b.box->ScaleMode(), 3) << b.name;
    EXPECT_TRUE(b.box->AutoRedraw()) << b.name;
    EXPECT_TRUE(b.box->AutoSize()) << b.name;
    EXPECT_EQ(b.box->BorderStyle(), 0) << b.name;
  }
  EXPECT_EQ(static_cast<uint32_t>(form->pic_Clip().BackColor()), 0x80000005u) << "the system window colour";
  EXPECT_EQ(static_cast<uint32_t>(form->pic_Clip().ForeColor()), 0x80000008u) << "the system window-text colour";
  EXPECT_EQ(form->menuPictureCount(), 1);

  // A picture assigned to a box gives it the picture's size, read in pixels.
  form->pic_Clip().setPicture(solidPicture(40, 30, 0xFF00FF00u));
  EXPECT_FLOAT_EQ(form->pic_Clip().ScaleWidth(), 40);
  EXPECT_FLOAT_EQ(form->pic_Clip().ScaleHeight(), 30);
}

TEST_F(ResourceGlobal, OnePerThreadMadeOnFirstUseAndLoadedAgainAfterAReset) {
  const Ref<frm_ResourceGlobal> first = frm_ResourceGlobal::instance();
  EXPECT_EQ(frm_ResourceGlobal::instance(), first);
  forms::PictureBox& added = first->loadMenuPicture();
  EXPECT_EQ(added.Index(), 1);
  EXPECT_EQ(added.ScaleMode(), 3) << "elements are in pixels like element 0";
  EXPECT_TRUE(added.AutoRedraw());
  EXPECT_TRUE(added.AutoSize());
  EXPECT_EQ(added.BorderStyle(), 0);
  EXPECT_EQ(first->loadMenuPicture().Index(), 2) << "one above the highest";
  EXPECT_EQ(first->menuPictureCount(), 3);

  frm_ResourceGlobal* other = nullptr;
  bool otherLoaded = false;
  std::thread([&] {
    const Ref<frm_ResourceGlobal> mine = frm_ResourceGlobal::instance();
    other = mine.get();
    otherLoaded = mine->loaded() && mine->menuPictureCount() == 1;
    forms::resetFormsForTests();
  }).join();
  EXPECT_NE(other, first.get()) << "each thread has its own form";
  EXPECT_TRUE(otherLoaded);

  // Unloading every form (as a test reset does) leaves the object; the next use loads it afresh.
  forms::resetFormsForTests();
  const Ref<frm_ResourceGlobal> again = frm_ResourceGlobal::instance();
  EXPECT_TRUE(again->loaded());
  EXPECT_EQ(again->menuPictureCount(), 1);
  EXPECT_NE(user::IsWindow(again->hWnd()), 0);

  // A reset of the window layer alone takes the window away: a new form takes its place.
  user::resetForTests();
  const Ref<frm_ResourceGlobal> fresh = frm_ResourceGlobal::instance();
  EXPECT_NE(user::IsWindow(fresh->hWnd()), 0);
  EXPECT_EQ(fresh->pic_Clip().ScaleMode(), 3);
}

TEST_F(ResourceGlobal, ControlResourceFormMeasuresPicturesInPixelsAndConvertsAPixel) {
  const Ref<frm_ResourceControls> form = frm_ResourceControls::instance();
  EXPECT_EQ(frm_ResourceControls::instance(), form) << "one per thread";
  EXPECT_TRUE(form->loadProblems().empty()) << form->loadProblems().front();
  EXPECT_EQ(user::IsWindowVisible(form->hWnd()), 0);
  forms::PictureBox& fetch = form->pic_BufferFetch();
  EXPECT_FALSE(fetch.Visible());
  EXPECT_EQ(fetch.ScaleMode(), 3);
  fetch.setPicture(solidPicture(21, 13, 0xFF0000FFu));
  EXPECT_FLOAT_EQ(fetch.ScaleWidth(), 21);
  EXPECT_FLOAT_EQ(fetch.ScaleHeight(), 13);
  EXPECT_FLOAT_EQ(form->ScaleX(1, 3, 1), 15) << "one pixel in twips";
  EXPECT_FLOAT_EQ(form->ScaleY(1, 3, 3), 1);
}

}  // namespace
}  // namespace zrv::stavik
