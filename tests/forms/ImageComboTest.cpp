/*
 * Tests a combo box whose entries carry pictures from an image list, on a form whose description
 * links the two by name. A helper first fills the image list and then the entries, since entries
 * name their pictures by key or position. The tests go mostly through late-bound calls, as form
 * code would, and look into the combo's engine to see that its list follows the collection.
 * Choices made by code must leave the event log empty, while keys sent by the test driver must
 * fill it. The last test checks one pixel and writes pictures for a person to look at.
 */
#include "platform/forms/ImageCombo.h"

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/TempFile.h"
#include "platform/draw/PictureObject.h"
#include "platform/forms/ComboEngine.h"
#include "platform/forms/SendKeys.h"
#include "platform/forms/TestDriver.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

namespace {

// The combo names imgFolders before that list is described, so the name can be resolved only once
// both controls exist. MaskColor is the magenta that the folder pictures use as background.
constexpr const char* kComboDesign = R"(ZRVFORM 1
Begin Form frmFolders
  Caption = "Folders"
  Width = 5400
  Height = 3600
  Begin MSComctlLib.ImageCombo lstFolder
    Left = 120
    Top = 120
    Width = 3600
    Height = 330
    ImageList = "imgFolders"
  End
  Begin MSComctlLib.ImageList imgFolders
    ImageWidth = 16
    ImageHeight = 16
    MaskColor = &H00FF00FF&
  End
  Begin TextBox txtOther
    Left = 120
    Top = 2400
    Width = 1500
    Height = 300
  End
End
)";

}  // namespace

class frmFolders : public Form {
  ZRV_OBJECT(frmFolders)
 public:
  frmFolders() : Form(kComboDesign) {}
  std::vector<std::string> log;
  void connectControl(Control& c) override {
    // The other controls stay silent, so the log holds nothing but the combo's events.
    if (c.Name() != "lstFolder") return;
    handle(c.Click, [this] { log.push_back("Click"); });
    handle(c.Change, [this] { log.push_back("Change"); });
    handle(c.KeyPress, [this](int16_t& key) {
      // Logged before the key is cleared, so a swallowed x still shows as KeyPress 120.
      log.push_back("KeyPress " + std::to_string(key));
      if (key == 'x') key = 0;  // swallowed: never reaches the text
    });
  }
};

// Stands outside the unnamed namespaces because the class itself belongs to zrv::forms.
ZRV_CLASS(frmFolders, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;

// Returns the number of the Error thrown by f, or 0 if it returns normally. Exceptions of other
// types pass through and fail the test.
int32_t comboErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

// A 16 x 16 picture: a coloured folder shape on magenta.
ObjectRef folderPicture(uint32_t argb) {
  draw::Image img;
  img.width = img.height = 16;
  // 256 is 16 x 16, so the whole picture starts as opaque magenta, which the list's mask colour
  // later removes.
  img.pixels.assign(256, 0xFFFF00FFu);
  // The body covers columns 1 to 14 and rows 4 to 13, with a black edge around the given colour;
  // the line in row 3 forms the folder's tab.
  for (int y = 4; y < 14; ++y)
    for (int x = 1; x < 15; ++x) img.pixel(x, y) = (y == 4 || y == 13 || x == 1 || x == 14) ? 0xFF000000u : argb;
  for (int x = 1; x < 7; ++x) img.pixel(x, 3) = 0xFF000000u;
  return make<draw::StdPicture>(draw::Picture::fromBitmap(img));
}

// The folder path of a drive and two folders, as a folder view shows it. The combo's image list is
// the one its description names.
void fillFolders(frmFolders& f) {
  ImageList& list = f.control<ImageList>("imgFolders");
  ObjectRef images = list.ListImagesObject();
  const Variant none = Variant::missing();
  // The order matters: drive, closed and open become images 1, 2 and 3, and the last entry below
  // refers to them by number. The missing first argument leaves out the position, so an image goes
  // to the end.
  dispatch::invoke(images, "Add", none, "drive", folderPicture(0xFFC0C0C0u));
  dispatch::invoke(images, "Add", none, "closed", folderPicture(0xFFFFD700u));
  dispatch::invoke(images, "Add", none, "open", folderPicture(0xFF40A0FFu));
  ObjectRef combo = f.Controls()->Item(Variant("lstFolder"));
  ObjectRef items = dispatch::get(combo, "ComboItems").toObject();
  // After the position come key, text, picture, picture when selected, and indentation. SYSTEM
  // uses 2 and 3 where WINDOWS says closed and open, so both ways of naming a picture are used.
  dispatch::invoke(items, "Add", none, "C:\\", "C:\\", "drive", "drive", 0);
  dispatch::invoke(items, "Add", none, "C:\\WINDOWS\\", "WINDOWS", "closed", "open", 1);
  dispatch::invoke(items, "Add", none, "C:\\WINDOWS\\SYSTEM\\", "SYSTEM", 2, 3, 2);
}

class ImageComboTest : public FormTest {};

// Keys are unique and case matters, positions run from 1 to the count, and a refused call leaves
// the collection as it was.
TEST_F(ImageComboTest, ItemsFollowTheKeyedCollectionRules) {
  auto f = make<frmFolders>();
  fillFolders(*f);
  ObjectRef combo = f->Controls()->Item(Variant("lstFolder"));
  EXPECT_EQ(combo->typeName(), "ImageCombo");
  EXPECT_TRUE(same(dispatch::get(combo, "ImageList").toObject(), f->Controls()->Item(Variant("imgFolders"))));
  ObjectRef items = dispatch::get(combo, "ComboItems").toObject();
  const Variant none = Variant::missing();
  const std::vector<std::pair<std::function<void()>, int32_t>> failures = {
      {[&] { dispatch::invoke(items, "Add", none, "C:\\", "again"); }, err::KeyNotUnique},
      {[&] { dispatch::invoke(items, "Item", "c:\\"); }, err::ElementNotFound},
      {[&] { dispatch::invoke(items, "Item", 4); }, err::ElementNotFound},
      {[&] { dispatch::invoke(items, "Item", 0); }, err::ElementNotFound},
      {[&] { dispatch::invoke(items, "Add", 5, "k", "t"); }, err::ElementNotFound},
      {[&] { dispatch::invoke(items, "Add", none, "neg", "t", none, none, -1); }, err::InvalidPropertyValue},
      {[&] { dispatch::let(dispatch::invoke(items, "Item", 2).toObject(), "Key", Variant("C:\\")); },
       err::KeyNotUnique},
      {[&] { dispatch::invoke(items, "Remove", "nothing"); }, err::ElementNotFound},
      {[&] { dispatch::set(combo, "SelectedItem", make<ComboItem>()); }, err::ElementNotFound},
      {[&] { dispatch::set(combo, "ImageList", combo); }, err::TypeMismatch},
  };
  for (size_t i = 0; i < failures.size(); ++i) EXPECT_EQ(comboErrorOf(failures[i].first), failures[i].second) << i;
  // Still the three entries from the setup: none of the failed Adds left anything behind.
  EXPECT_EQ(dispatch::get(items, "Count").toLong(), 3);

  // Empty texts and no keys are entries too; insertion by position moves the others.
  dispatch::invoke(items, "Add", 1, none, "");
  dispatch::invoke(items, "Add", none, none, none);
  EXPECT_EQ(dispatch::get(items, "Count").toLong(), 5);
  ObjectRef windows = dispatch::invoke(items, "Item", "C:\\WINDOWS\\").toObject();
  // WINDOWS was second, and the entry inserted at 1 moved it to 3. The reference follows the entry
  // and not the position: removing the first one brings it back to 2, and after Clear it reads 0,
  // in no list.
  EXPECT_EQ(dispatch::get(windows, "Index").toLong(), 3);
  EXPECT_EQ(dispatch::get(windows, "Indentation").toLong(), 1);
  EXPECT_EQ(dispatch::get(windows, "SelImage").toString(), "open");
  EXPECT_EQ(dispatch::get(dispatch::invoke(items, "Item", 1).toObject(), "Text").toString(), "");
  auto& c = f->control<ImageCombo>("lstFolder");
  // The engine keeps a list of its own for display, which must grow and shrink along with
  // ComboItems.
  EXPECT_EQ(c.comboEngine().list().items.count(), 5);
  dispatch::invoke(items, "Remove", 1);
  EXPECT_EQ(dispatch::get(windows, "Index").toLong(), 2);
  dispatch::invoke(items, "Clear");
  EXPECT_EQ(dispatch::get(items, "Count").toLong(), 0);
  EXPECT_EQ(dispatch::get(windows, "Index").toLong(), 0);
  EXPECT_EQ(c.comboEngine().list().items.count(), 0);
  EXPECT_TRUE(dispatch::get(combo, "SelectedItem").isNothing());
}

TEST_F(ImageComboTest, CodeChoosesQuietlyAndTheUserRaisesClickAndKeys) {
  auto f = make<frmFolders>();
  fillFolders(*f);
  f->show();
  ObjectRef combo = f->Controls()->Item(Variant("lstFolder"));
  ObjectRef items = dispatch::get(combo, "ComboItems").toObject();
  ObjectRef windows = dispatch::invoke(items, "Item", "C:\\WINDOWS\\").toObject();
  dispatch::set(combo, "SelectedItem", windows);
  EXPECT_TRUE(same(dispatch::get(combo, "SelectedItem").toObject(), windows));
  EXPECT_EQ(dispatch::get(combo, "Text").toString(), "WINDOWS");
  EXPECT_TRUE(dispatch::get(windows, "Selected").toBool());
  // Setting Selected on an entry is the second way for code to choose it, and the combo's text
  // follows as it does with SelectedItem.
  dispatch::let(dispatch::invoke(items, "Item", 1).toObject(), "Selected", Variant(true));
  EXPECT_EQ(dispatch::get(combo, "Text").toString(), "C:\\");
  EXPECT_TRUE(f->log.empty());  // no Click from code

  // The user opens the list, moves down and takes the entry: Click, and the new SelectedItem.
  TestDriver::get("frmFolders.lstFolder").SetFocus();
  // The keys go to the control with the focus, so SetFocus comes first; F4 opens the list.
  TestDriver::keys("{F4}");
  auto& c = f->control<ImageCombo>("lstFolder");
  EXPECT_TRUE(c.comboEngine().dropped());
  // The choice stands on entry 1, so two moves down reach entry 3, SYSTEM. The two moves and the
  // Enter give the three Clicks expected below, and the Enter also arrives as KeyPress 13.
  TestDriver::keys("{DOWN}{DOWN}{ENTER}");
  EXPECT_FALSE(c.comboEngine().dropped());
  EXPECT_EQ(dispatch::get(dispatch::get(combo, "SelectedItem").toObject(), "Key").toString(), "C:\\WINDOWS\\SYSTEM\\");
  // Each move in the open list is a choice of the user's, as in the platform's combo boxes.
  EXPECT_EQ(f->log, (std::vector<std::string>{"Click", "Click", "Click", "KeyPress 13"}));

  // Typing: KeyPress for each character (a swallowed one never arrives), Change for the text.
  f->log.clear();
  TestDriver::type("frmFolders.lstFolder", "ax");
  // The a (97) is accepted and changes the text; the x (120) is set to 0 by the form's handler, so
  // no second Change follows.
  EXPECT_EQ(f->log, (std::vector<std::string>{"KeyPress 97", "Change", "KeyPress 120"}));
}

TEST_F(ImageComboTest, PlainLookWithPictures) {
  auto f = make<frmFolders>();
  fillFolders(*f);
  f->show();
  ObjectRef combo = f->Controls()->Item(Variant("lstFolder"));
  // Entry 2 has different pictures for its plain and its selected state, so the pixel read below
  // tells which of them was drawn.
  dispatch::set(combo, "SelectedItem", dispatch::invoke(dispatch::get(combo, "ComboItems").toObject(), "Item", 2).toObject());
  auto& c = f->control<ImageCombo>("lstFolder");
  // Lets waiting messages, painting among them, run before pixels are read.
  pump();
  const std::string fieldPath = temp::folder().host + "zrv-imagecombo-field.png";
  ASSERT_TRUE(TestDriver::snapshot("frmFolders", fieldPath));
  // The field shows the chosen entry's selected picture (the open folder's blue) before its text.
  gdi::HDC dc = user::GetDC(c.window());
  // The colour of the open picture, 0xFF40A0FF, taken apart: 0x40 is 64, 0xA0 is 160 and 0xFF is
  // 255. The closed folder would give yellow here.
  EXPECT_EQ(gdi::GetPixel(dc, 12, 10), gdi::RGB(64, 160, 255));
  user::ReleaseDC(c.window(), dc);
  TestDriver::get("frmFolders.lstFolder").SetFocus();
  TestDriver::keys("{F4}");
  pump();
  const std::string listPath = temp::folder().host + "zrv-imagecombo-list.png";
  // The whole screen is saved instead of the form, so that the open list is in the picture too.
  ASSERT_TRUE(user::saveScreenPng(listPath));
  std::cout << "image combo: " << fieldPath << " " << listPath << "\n";
  // Closes the list again, so the test does not end with it open.
  TestDriver::keys("{ESC}");
}

}  // namespace
}  // namespace zrv::forms
