// The dialog parameter block: parts made on first read, the icon it hands out and the position it
// applies to a form.
#include <gtest/gtest.h>

#include <string>

#include "classlib/Library.h"
#include "classlib/data/cls_Collection.h"
#include "classlib/ui/cls_CmdBarButton.h"
#include "classlib/ui/cls_Connect.h"
#include "platform/Dispatch.h"
#include "platform/forms/Form.h"

namespace zrv::stavik {
namespace {

class frmBlockTarget : public forms::Form {
  ZRV_OBJECT(frmBlockTarget)
 public:
  frmBlockTarget() : Form(std::string_view("ZRVFORM 1\nBegin Form frmBlockTarget\n  Width = 3000\n  Height = 2000\nEnd\n")) {}
};
ZRV_CLASS(frmBlockTarget, kLibrary, ClassKind::NotCreatable, "") { forms::declareFormMembers(c); }

class DialogBlock : public ::testing::Test {
 protected:
  void SetUp() override { forms::resetFormsForTests(); }
  void TearDown() override { forms::resetFormsForTests(); }
};

TEST_F(DialogBlock, PartsAreMadeOnFirstReadAndReplaceable) {
  auto block = make<cls_Connect>();
  // Late-bound, as the forms read it: nothing created beforehand.
  const ObjectRef file = dispatch::get(block, "FILE").toObject();
  EXPECT_EQ(dispatch::get(dispatch::get(file, "ITEMS").toObject(), "count").toLong(), 0);
  EXPECT_EQ(block->POSITION()->MODE, ID_ConPos_Center);
  EXPECT_TRUE(same(block->FILE(), file)) << "made once, then kept";
  EXPECT_TRUE(block->DIALOG()->FILTER());
  EXPECT_TRUE(block->FILE()->FOLDERS());
  EXPECT_TRUE(block->CALLBACK() && block->TEXT() && block->LOGON() && block->SELECTION() && block->MORE());

  auto own = make<cls_Collection>();
  own->add("x");
  dispatch::set(file, "ITEMS", own);
  EXPECT_TRUE(same(block->FILE()->ITEMS(), own));

  // A filter text of three entries holds one complete pair.
  block->DIALOG()->FILTER()->IMPORT("All|*.*|Text", "|");
  EXPECT_EQ(block->DIALOG()->FILTER()->count(), 3);
}

TEST_F(DialogBlock, IconGetHandsOutTheObjectOrTheLookedUpPicture) {
  auto dialog = make<cls_ConnectDialog>();
  const Variant unset = dialog->ICONGET();
  dialog->ICON = Variant(std::string());
  const Variant emptyText = dialog->ICONGET();
  EXPECT_EQ(unset.type(), emptyText.type()) << "an empty text counts as no icon";
  EXPECT_EQ(unset.isObject(), emptyText.isObject());

  const ObjectRef picture = make<cls_Collection>();
  dialog->ICON = Variant(picture);
  EXPECT_TRUE(same(dialog->ICONGET("Ico\\16\\Computer\\Signs\\Load.ico").toObject(), picture));
}

TEST_F(DialogBlock, ApplyCentresMovesOrLeavesAForm) {
  auto form = make<frmBlockTarget>();
  form->loadForm();
  const auto screen = forms::screenObject();
  auto position = make<cls_ConnectPosition>();

  // Centred at its own size, though Width and Height are 0.
  position->APPLY(form);
  const double width = form->Width(), height = form->Height();
  EXPECT_NEAR(form->Left(), (screen->Width() - width) / 2, 15);
  EXPECT_NEAR(form->Top(), (screen->Height() - height) / 2, 15);
  EXPECT_NEAR(width, 3000, 15);

  // MODE 10 moves nothing.
  position->MODE = ID_ConPos_Default;
  form->Move(150, Variant(300.0F), Variant::missing(), Variant::missing());
  position->APPLY(form, true);
  EXPECT_NEAR(form->Left(), 150, 15);
  EXPECT_NEAR(form->Top(), 300, 15);

  // Manual, with the size.
  position->MODE = ID_ConPos_Manual;
  position->LEFT = 600;
  position->TOP = 450;
  position->Width = 4500;
  position->Height = 3000;
  position->APPLY(form, true);
  EXPECT_NEAR(form->Left(), 600, 15);
  EXPECT_NEAR(form->Top(), 450, 15);
  EXPECT_NEAR(form->Width(), 4500, 15);
  EXPECT_NEAR(form->Height(), 3000, 15);

  // Objects without the members are skipped without an error.
  EXPECT_NO_THROW(position->APPLY(make<cls_Collection>(), true));
}

}  // namespace
}  // namespace zrv::stavik
