// Containers and their windowless children (labels, shapes inside frames, picture boxes, tab
// pages), and control-array elements that copy their model's object-valued properties.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/draw/Image.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"
#include "platform/forms/PictureBox.h"
#include "platform/forms/SimpleControls.h"
#include "platform/forms/StdControls.h"
#include "platform/forms/TestDriver.h"
#include "tests/forms/FormFixture.h"

namespace zrv::forms {

namespace {

// Two frames, one inside the other, and in the inner one two overlapping labels and a label that
// reaches past the frame's edge; a picture box with a shape; all in plain colours to test pixels.
constexpr const char* kNestedDesign = R"(ZRVFORM 1
Begin Form frmNested
  Caption = "Nested"
  Width = 7200
  Height = 5400
  BackColor = &H00FFFFFF&
  Begin Frame fraOuter
    Caption = ""
    BorderStyle = 0
    BackColor = &H00C0C0C0&
    Left = 120
    Top = 120
    Width = 4200
    Height = 3600
    Begin Frame fraInner
      Caption = ""
      BorderStyle = 0
      BackColor = &H0000FFFF&
      Left = 300
      Top = 300
      Width = 3000
      Height = 2400
      Begin Label lblBack
        BackStyle = 1
        BackColor = &H00FF0000&
        Caption = ""
        Left = 300
        Top = 300
        Width = 900
        Height = 600
      End
      Begin Label lblFront
        BackStyle = 1
        BackColor = &H0000FF00&
        Caption = ""
        Left = 900
        Top = 600
        Width = 900
        Height = 600
      End
      Begin Label lblEdge
        BackStyle = 1
        BackColor = &H000000FF&
        Caption = ""
        Left = 2700
        Top = 1800
        Width = 900
        Height = 900
      End
    End
  End
  Begin PictureBox picBox
    BorderStyle = 0
    BackColor = &H00FFFFFF&
    Left = 4500
    Top = 120
    Width = 1500
    Height = 1500
    Begin Shape shpDot
      FillStyle = 0
      FillColor = &H00FF00FF&
      BorderStyle = 0
      Left = 300
      Top = 300
      Width = 600
      Height = 600
    End
  End
  Begin Label lblItem(0)
    Caption = "Item"
    Left = 4500
    Top = 2000
    Width = 1500
    Height = 300
  End
  Begin Image imgItem(0)
    Left = 4500
    Top = 2500
    Width = 300
    Height = 300
  End
End
)";

}  // namespace

// Builds itself from kNestedDesign and logs the name of a clicked control in clicks, in the order
// the clicks arrive. The handlers are attached in connectControl, so the tests need no setup of
// their own to read the log.
class frmNested : public Form {
  ZRV_OBJECT(frmNested)
 public:
  frmNested() : Form(kNestedDesign) {}
  std::vector<std::string> clicks;
  void connectControl(Control& c) override {
    // The name is copied when the handler is connected, but the form is held by pointer, so the
    // form must still exist when a click arrives.
    handle(c.Click, [this, name = c.Name()] { clicks.push_back(name); });
  }
};

ZRV_CLASS(frmNested, "FormsTests", ClassKind::NotCreatable, "") { declareFormMembers(c); }

namespace {

using testing::FormTest;
using namespace user;

class ContainersTest : public FormTest {};

// The pixels of a PNG file and a lookup by a control's client point.
struct Snapshot {
  draw::Image image;
  RECT frame{};  // the snapshotted window's screen rectangle
  // Goes from the control's client point through screen coordinates to an offset in the image,
  // whose first pixel is the corner of the whole window and not of its client area. With an image
  // 480 wide, a point 3 right and 2 down is pixel 963. The mask drops the top byte and leaves
  // 0xRRGGBB, while the design text writes &H00BBGGRR&, so &H00FF0000& is read here as 0x0000FF.
  // The point must lie inside the window, as the index is not checked.
  uint32_t at(const Control& c, int x, int y) const {
    POINT p{x, y};
    ClientToScreen(c.window(), &p);
    return image.pixels[static_cast<size_t>((p.y - frame.top) * image.width + (p.x - frame.left))] & 0xFFFFFFu;
  }
};

// Writes the form's window to a PNG file and decodes that file again, so the tests look at the
// saved picture itself. If nothing can be decoded the image keeps its default state, which is why
// a caller checks the width before it reads pixels.
Snapshot snapshotOf(Form& f, const std::string& name) {
  std::filesystem::create_directories(ZRV_FORMS_SCREENSHOTS);
  const std::string path = (std::filesystem::path(ZRV_FORMS_SCREENSHOTS) / name).string();
  EXPECT_TRUE(TestDriver::snapshot(f.Name(), path));
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Snapshot s;
  draw::DecodeResult r = draw::decodePng(bytes);
  if (!r.images.empty()) s.image = r.images.front();
  // The rectangle is read after the picture is taken, so the window must not move in between or
  // the lookups would be shifted.
  GetWindowRect(f.window(), &s.frame);
  return s;
}

TEST_F(ContainersTest, WindowlessChildrenOfNestedContainersPaintInZOrderClippedToTheirContainer) {
  auto f = make<frmNested>();
  f->show();
  f->Refresh();
  pump();
  Frame& inner = f->control<Frame>("fraInner");
  Frame& outer = f->control<Frame>("fraOuter");
  Snapshot s = snapshotOf(*f, "zrv-forms-nested-frames.png");
  ASSERT_GT(s.image.width, 0);
  // Twips of the description are 15 a pixel: lblBack at (20, 20) 60 x 40, lblFront at (60, 40).
  EXPECT_EQ(s.at(inner, 30, 30), 0x0000FFu) << "the label behind (blue), where the front one is not";
  // The labels share x 60 to 80 and y 40 to 60, and (70, 50) is the middle of that overlap.
  EXPECT_EQ(s.at(inner, 70, 50), 0x00FF00u) << "where both lie, the one described later (green) is in front";
  EXPECT_EQ(s.at(inner, 150, 100), 0xFFFF00u) << "the inner frame's own colour (yellow)";
  // lblEdge starts at (180, 120) and would reach (240, 180); the inner frame ends at 200 x 160.
  EXPECT_EQ(s.at(inner, 190, 150), 0xFF0000u) << "the label's part inside the frame shows (red)";
  // The inner frame sits at (20, 20) in the outer one, so this is its point (205, 150): inside
  // lblEdge's rectangle but 5 pixels past the frame's width of 200. Without clipping it would be
  // red.
  EXPECT_EQ(s.at(outer, 20 + 205, 20 + 150), 0xC0C0C0u) << "past the inner frame's edge the label is clipped";
  EXPECT_EQ(s.at(f->control<PictureBox>("picBox"), 30, 30), 0xFF00FFu) << "a shape in a picture box";

  // Changing the z-order brings the other label to the front.
  f->control<Label>("lblBack").ZOrder(Variant::missing());
  // The picture on the screen still shows the old order, so the frame is repainted and the
  // messages are pumped before the second snapshot.
  inner.Refresh();
  pump();
  s = snapshotOf(*f, "zrv-forms-nested-frames-reordered.png");
  EXPECT_EQ(s.at(inner, 70, 50), 0x0000FFu);
}

// The labels have no window of their own, so the frame has to find the child under the mouse. The
// three points are in the overlap, on lblBack alone and on no label, where the click belongs to
// the frame itself.
TEST_F(ContainersTest, ClicksReachTheFrontmostWindowlessChildOfANestedContainer) {
  auto f = make<frmNested>();
  f->show();
  TestDriver::clickAt("frmNested.fraInner", 70, 50);
  TestDriver::clickAt("frmNested.fraInner", 30, 30);
  TestDriver::clickAt("frmNested.fraInner", 150, 100);
  EXPECT_EQ(f->clicks, (std::vector<std::string>{"lblFront", "lblBack", "fraInner"}));
}

TEST_F(ContainersTest, ControlArrayElementsCopyTheirModelsObjectValuedProperties) {
  auto f = make<frmNested>();
  Label& model = f->control<Label>("lblItem", 0);
  model.setFontName("Arial");
  model.setFontSize(14);
  model.setFontBold(true);
  draw::Image dot;
  dot.width = 2;
  dot.height = 2;
  dot.pixels.assign(4, 0xFF112233u);
  // One picture object serves as both icons of the label and as the image's picture, so a copy
  // that merely shared the reference would be caught by the pointer comparison below.
  const auto pointer = make<draw::StdPicture>(draw::Picture::fromBitmap(dot));
  model.setMouseIcon(pointer);
  model.setDragIcon(pointer);
  Image& image = f->control<Image>("imgItem", 0);
  image.setPicture(pointer);

  Label& copy = dynamic_cast<Label&>(f->loadElement("lblItem", 1));
  EXPECT_EQ(copy.FontName(), "Arial");
  EXPECT_FLOAT_EQ(copy.FontSize(), 14);
  EXPECT_TRUE(copy.FontBold());
  auto* copyFont = dynamic_cast<draw::StdFont*>(copy.Font().get());
  ASSERT_NE(copyFont, nullptr);
  EXPECT_NE(copy.Font().get(), model.Font().get()) << "a font of its own";
  // The change is made through the font object and read back through the control, which shows that
  // copyFont is the font the copy really uses and not a detached duplicate.
  copyFont->setItalic(true);
  EXPECT_TRUE(copy.FontItalic());
  EXPECT_FALSE(model.FontItalic()) << "changing the copy's font leaves the model's";
  for (const ObjectRef& icon : {copy.MouseIcon(), copy.DragIcon()}) {
    auto* p = dynamic_cast<draw::StdPicture*>(icon.get());
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, pointer.get()) << "a picture object of its own";
    EXPECT_EQ(p->Width(), pointer->Width());
  }
  Image& imageCopy = dynamic_cast<Image&>(f->loadElement("imgItem", 1));
  auto* picture = dynamic_cast<draw::StdPicture*>(imageCopy.Picture().get());
  ASSERT_NE(picture, nullptr);
  // Comparing the pixels shows that the content was copied too, which the width check on the icons
  // would not prove.
  EXPECT_EQ(picture->picture().image().pixels, dot.pixels);
  // The form is a valid object but no picture, so the setter has to check the kind of object it is
  // given.
  EXPECT_THROW(model.setDragIcon(f->self()), Error) << "a drag icon is a picture";
}

}  // namespace
}  // namespace zrv::forms
