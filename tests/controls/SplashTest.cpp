// The splash screen on real forms: its forced size, the header picture's box and alignment, the
// logo, the icon's place, factor and source, the cache, the tab-stop rule, added controls and the
// error they name, events with arguments written back, identities, the paint that waits for the
// window, designs through form descriptions and style files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/foundation/frm_ResourceControls.h"
#include "controls/pictures/ctl_Splash.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "tests/controls/PictureFixture.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kSplashId = "ZRV_Kavrin.ctl_Splash";
constexpr const char* kSplashOk = "Ico\\32\\Computer\\Signs\\Ok.ico";
// Pictures are filled with red in the upper byte, while at() gives it in the lowest: kSplashRed is
// read back as 0x0000FF. Green is 0x00FF00 both ways.
constexpr uint32_t kSplashGreen = 0xFF00FF00u, kSplashRed = 0xFFFF0000u;

class Splash : public PictureTest {
 protected:
  // Puts a splash with the given design on a new form and paints it once. AutoRedraw is switched
  // on before the paint, so that what is drawn stays in the image and at() and imageSize() can
  // read it. The member "form" holds the form of the latest call.
  ctl_Splash& place(std::vector<std::pair<std::string, Variant>> settings) {
    form = open({{kSplashId, "splA", std::move(settings), {}}}, false, true, false);
    auto& s = form->control<ctl_Splash>("splA");
    s.letAutoRedraw(true);
    s.UserControl_Paint();
    return s;
  }
  Ref<forms::Form> form;
};

TEST_F(Splash, TakesTheBackgroundsSizeWhateverTheContainerGives) {
  auto& s = place({});
  EXPECT_FLOAT_EQ(s.ExtenderObject()->Width(), 400 * 15);
  EXPECT_FLOAT_EQ(s.ExtenderObject()->Height(), 247 * 15);
  // Neither 1000 nor 9000 survives the next paint, which puts the size back to 400 x 247 pixels:
  // 400 * 15 = 6000 and 247 * 15 = 3705 twips.
  s.ExtenderObject()->Move(0, Variant(0.0f), Variant(1000.0f), Variant(9000.0f));
  s.UserControl_Paint();
  EXPECT_FLOAT_EQ(s.ExtenderObject()->Width(), 6000);
  EXPECT_FLOAT_EQ(s.ExtenderObject()->Height(), 3705);
  EXPECT_EQ(imageSize(s), std::make_pair(400, 247));
}

TEST_F(Splash, TheHeaderSitsInItsBoxByAlignmentAndOffsets) {
  // Without the logo, which could cover part of the header.
  auto& s = place({{"ShowTalvor", false}, {"PictureOffX", 10}, {"PictureOffY", 5}, {"PictureAlign", 4}});
  // The setters redraw by themselves; no paint is called in this test.
  s.setPictureHeader(solidPicture(20, 10, kSplashGreen));
  // Less the offsets of 10 and 5, the box begins at (90, 2). The 20 x 10 picture then covers
  // 100-119 and 7-16, and the points next to its corner have to be free.
  EXPECT_EQ(at(s, 100, 7), 0x00FF00u) << "top left corner";
  EXPECT_NE(at(s, 99, 7), 0x00FF00u);
  EXPECT_NE(at(s, 100, 6), 0x00FF00u);
  EXPECT_EQ(at(s, 119, 16), 0x00FF00u);
  s.letPictureAlign(10);
  // The bottom right corner at (405, 120), beyond the 400 pixels of the splash: 385-404, 110-119.
  EXPECT_EQ(at(s, 399, 119), 0x00FF00u);
  EXPECT_EQ(at(s, 385, 110), 0x00FF00u);
  EXPECT_NE(at(s, 384, 110), 0x00FF00u);
  EXPECT_NE(at(s, 385, 109), 0x00FF00u);
  EXPECT_NE(at(s, 399, 120), 0x00FF00u);
  EXPECT_NE(at(s, 100, 7), 0x00FF00u) << "gone from the first place";
  // A picture larger than the box is not cut to it.
  s.letPictureAlign(4);
  // From row 7 the picture reaches down to row 136, past the row 120 where the shifted box ends.
  s.setPictureHeader(solidPicture(330, 130, kSplashGreen));
  EXPECT_EQ(at(s, 200, 130), 0x00FF00u) << "below the box";
}

TEST_F(Splash, TheLogoShowsOnlyWhenWanted) {
  auto& with = place({});
  // A point well inside the logo, 36 pixels right and down of its corner at (317, 10).
  const uint32_t disc = at(with, 317 + 36, 10 + 36);
  auto& without = place({{"ShowTalvor", false}});
  const uint32_t plain = at(without, 317 + 36, 10 + 36);
  EXPECT_NE(disc, plain);
  // The background there, as the resource form's picture has it.
  const auto* back = frm_ResourceControls::current()->pic_Splash().drawSurface().imagePixels();
  (void)back;
  EXPECT_EQ(at(without, 300, 60), at(with, 300, 60)) << "nothing else changes";
  EXPECT_EQ(at(with, 316, 12), at(without, 316, 12)) << "the logo's magenta lets the background show";
}

TEST_F(Splash, TheIconIsCentredOnItsPlaceAtItsFactorAndThePathWins) {
  auto& s = place({{"ShowTalvor", false}});
  s.setPICTUREICONPIC(solidPicture(10, 10, kSplashRed));
  // The centre is (54, 62). At 10 x 10 the icon starts at 54 - 5 = 49 and 62 - 5 = 57; at factor 2
  // it starts at 44 and 52 and ends at 63 and 71.
  EXPECT_EQ(at(s, 54, 62), 0x0000FFu);
  EXPECT_EQ(at(s, 49, 57), 0x0000FFu);
  EXPECT_NE(at(s, 48, 57), 0x0000FFu);
  s.letPictureFactor(2);
  EXPECT_EQ(at(s, 44, 52), 0x0000FFu) << "twice as large, still centred";
  EXPECT_EQ(at(s, 63, 71), 0x0000FFu);
  EXPECT_NE(at(s, 43, 52), 0x0000FFu);
  EXPECT_NE(at(s, 64, 71), 0x0000FFu);
  s.letPICTUREICON("");
  EXPECT_TRUE(s.PICTUREICONPIC()) << "an empty path keeps the picture";

  // A design holding both: only the path is drawn.
  stavik::PropertyBag both;
  both.WriteProperty("PictureIcon", kSplashOk);
  both.WriteProperty("PictureIconPic", Variant(ObjectRef(solidPicture(10, 10, kSplashRed))));
  forms::PropertyBagRef bag = forms::PropertyBagRef::create();
  const std::string bytes = both.contents();
  // The class library's bag and the form's bag are different types but share the format, so the
  // bytes are handed over as they are.
  bag.setContents(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  s.readBag(bag);
  s.UserControl_Paint();
  // The picture is still held after the read; the path only goes before it when drawing.
  EXPECT_TRUE(s.PICTUREICONPIC());
  EXPECT_NE(at(s, 54, 62), 0x0000FFu);
  s.setPICTUREICONPIC(solidPicture(4, 4, kSplashRed));
  EXPECT_EQ(s.PICTUREICON(), "") << "a picture empties the path";
}

TEST_F(Splash, TheCacheIsAskedOncePerPath) {
  auto& s = place({{"PictureIcon", kSplashOk}, {"PictureCache", true}});
  // place() has painted by now, and the one call belongs to that. Further paints reuse the result
  // until the path changes.
  EXPECT_EQ(s.cacheCalls(), 1);
  s.UserControl_Paint();
  EXPECT_EQ(s.cacheCalls(), 1);
  s.letPICTUREICON("Ico\\32\\Computer\\Signs\\Help.ico");
  EXPECT_EQ(s.cacheCalls(), 2);
}

TEST_F(Splash, IsATabStopWhileItHoldsControlsButNotAfterTheFocus) {
  auto& s = place({});
  EXPECT_FALSE(s.ExtenderObject()->TabStop()) << "nothing inside";
  ASSERT_TRUE(s.ControlsAdd("VB.Label", "lblVersion"));
  EXPECT_FALSE(s.ExtenderObject()->TabStop()) << "not before the next paint";
  // The tab stop is worked out during the paint, so a control added since then counts only from
  // here on.
  s.UserControl_Paint();
  EXPECT_TRUE(s.ExtenderObject()->TabStop());
  // Once the splash has the focus it gives up the tab stop; the next paint grants it again.
  s.UserControl_GotFocus();
  EXPECT_FALSE(s.ExtenderObject()->TabStop());
  s.UserControl_Paint();
  EXPECT_TRUE(s.ExtenderObject()->TabStop());
  EXPECT_EQ(dispatch::get(dispatch::call(s.self(), "Controls", CallKind::Method).toObject(), "Count").toLong(), 1);
}

TEST_F(Splash, AddingWhatIsNoControlNamesTheSplashsOwnSource) {
  auto& s = place({});
  // One name belongs to no library, the other to a class that is not a control. Both have to fail
  // with the same source.
  for (const char* id : {"ZRV_Nirgends.ctl_Nichts", "ZRV_Stavik.cls_Collection"}) {
    try {
      s.ControlsAdd(id, "ctlX");
      ADD_FAILURE() << id << ": no error";
    } catch (const Error& e) {
      // Compared letter by letter, with the spelling the control uses; callers that look at the
      // source depend on it.
      EXPECT_EQ(e.source(), "ctl_Splash.ControlssAdd") << id;
      EXPECT_NE(e.number(), 0);
    }
  }
}

TEST_F(Splash, EventsGoOnWithTheirArgumentsWrittenBack) {
  auto& s = place({});
  std::vector<std::string> seen;
  // The connections have to be kept, or the handlers might be gone before the events are raised.
  std::vector<Connection> keep;
  keep.push_back(dispatch::connect(s.self(), "KeyPress", [&](std::span<Variant> a) {
    seen.push_back("KeyPress " + a[0].toString());
    // The arguments refer to the caller's variables: 0 written here arrives in "ascii" after the
    // call.
    a[0].let(Variant(int16_t{0}));
  }));
  keep.push_back(dispatch::connect(s.self(), "KeyDown", [&](std::span<Variant> a) {
    seen.push_back("KeyDown " + a[0].toString() + " " + a[1].toString());
    a[0].let(Variant(int16_t{0}));
  }));
  keep.push_back(dispatch::connect(s.self(), "MOUSEDOWN", [&](std::span<Variant> a) {
    seen.push_back("MOUSEDOWN " + a[0].toString() + " " + a[1].toString() + " " + a[2].toString() + " " + a[3].toString());
  }));
  for (const char* e : {"Click", "DBLCLICK", "MOUSEMOVE", "MOUSEUP", "KeyUp"})
    keep.push_back(dispatch::connect(s.self(), e, [&, e](std::span<Variant>) { seen.push_back(e); }));
  int16_t ascii = 65;
  s.UserControl_KeyPress(ascii);
  EXPECT_EQ(ascii, 0) << "the handler swallowed the key";
  int16_t code = 13;
  s.UserControl_KeyDown(code, 2);
  EXPECT_EQ(code, 0);
  // "code" is 0 by now, since the KeyDown handler above has written it.
  s.UserControl_KeyUp(code, 0);
  s.UserControl_MouseDown(1, 0, 12.5f, 7);
  s.UserControl_MouseMove(0, 0, 1, 1);
  s.UserControl_MouseUp(1, 0, 1, 1);
  s.UserControl_Click();
  s.UserControl_DblClick();
  const std::vector<std::string> expected = {"KeyPress 65", "KeyDown 13 2", "KeyUp", "MOUSEDOWN 1 0 12.5 7",
                                             "MOUSEMOVE", "MOUSEUP", "Click", "DBLCLICK"};
  EXPECT_EQ(seen, expected);
}

TEST_F(Splash, IdentitiesAreNewAtEveryRead) {
  auto& s = place({});
  const std::string a = dispatch::get(s.self(), "CTRLID").toString();
  EXPECT_FALSE(a.empty());
  EXPECT_NE(dispatch::get(s.self(), "CTRLID").toString(), a);
  EXPECT_EQ(dispatch::get(s.self(), "ctrlType").toString(), "ctl_Splash");
  // Only the redraw topics draw; the answer is Empty.
  for (const char* topic : {"D", "DRAWALL", "MOUSEOVER"})
    EXPECT_TRUE(callback(s, topic).isEmpty()) << topic;
}

TEST_F(Splash, APaintWithoutAWindowWaitsOnTheQueueOnce) {
  // Made without a form, so there is no window to paint on.
  auto s = make<ctl_Splash>();
  auto events = mdl_GlobalExtern::hSharedEvents();
  // Only the difference counts, as the shared queue may already hold other entries.
  const int32_t before = events->count();
  for (int i = 0; i < 5; ++i) s->UserControl_Paint();
  EXPECT_EQ(events->count(), before + 1);
  // Lets the queue run while the splash still exists, so that the waiting paint is not left to a
  // later test.
  tick();
}

TEST_F(Splash, TheDesignUsesTheWritersSpellingsAndLeavesOutEmpties) {
  // Added at run time, it starts with alignment 0, whereas a design without the key reads as 1
  // further down.
  auto& fresh = dynamic_cast<ctl_Splash&>(place({}).form()->addControl(kSplashId, "splNew"));
  EXPECT_EQ(fresh.PictureAlign(), 0) << "a new splash";
  EXPECT_TRUE(fresh.ShowTalvor());
  forms::PropertyBagRef empty = forms::PropertyBagRef::create();
  fresh.writeBag(empty);
  EXPECT_TRUE(empty.ReadProperty("PictureIcon").isEmpty());
  EXPECT_TRUE(empty.ReadProperty("PictureHeader").isEmpty());
  EXPECT_FALSE(empty.ReadProperty("PictureoffX").isEmpty());

  // Property names are found whatever their case, so designs with either spelling load.
  auto& lower = place({{"pictureoffx", 12}, {"pictureoffy", -3}});
  EXPECT_EQ(lower.PictureOffX(), 12);
  EXPECT_EQ(lower.PictureOffY(), -3);
  EXPECT_EQ(lower.PictureAlign(), 1) << "a missing alignment";
  EXPECT_DOUBLE_EQ(lower.PictureFactor(), 1.0) << "a missing factor";

  // Through a form description and back.
  auto& s = place({{"PictureIcon", kSplashOk}, {"PictureFactor", 0.5}, {"PictureCache", true}, {"ShowTalvor", false},
                   {"PictureAlign", 9}, {"PictureOffX", 3}, {"PictureOffY", 4}});
  s.setPictureHeader(solidPicture(5, 5, kSplashGreen));
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmTest";
  d.root.children.push_back(s.describe());
  const std::string saved = forms::writeFormDescription(d);
  // The earlier forms go away here, so the text has to be written first, and "s" is not used any
  // more.
  forms::resetFormsForTests();
  auto g = make<forms::Form>(saved);
  g->loadForm();
  auto& t = g->control<ctl_Splash>("splA");
  EXPECT_EQ(t.PICTUREICON(), kSplashOk);
  EXPECT_DOUBLE_EQ(t.PictureFactor(), 0.5);
  EXPECT_TRUE(t.PictureCache());
  EXPECT_FALSE(t.ShowTalvor());
  EXPECT_EQ(t.PictureAlign(), 9);
  EXPECT_EQ(t.PictureOffX(), 3);
  EXPECT_EQ(t.PictureOffY(), 4);
  EXPECT_TRUE(t.PictureHeader());

  // A stored value of the wrong type fails the read.
  forms::PropertyBagRef bad = forms::PropertyBagRef::create();
  bad.WriteProperty("PictureHeader", "kein Bild");
  // An error here is wanted: text in the place of a picture must not pass silently as "no
  // picture".
  EXPECT_THROW(t.readBag(bad), Error);
}

TEST_F(Splash, AStyleFileGivesAnotherSplashTheSameDesign) {
  const std::string file = styleFile("Blau.ctl_Splash.zrv-csy");
  auto& from = place({{"PictureIcon", kSplashOk}, {"PictureFactor", 2.0}, {"ShowTalvor", false}, {"PictureAlign", 6},
                      {"PictureOffX", 7}, {"PictureOffY", 8}, {"PictureCache", true}});
  from.setPictureHeader(solidPicture(5, 5, kSplashGreen));
  from.ctrlSaveStyle(file);
  // Still on the same form as "from", but with none of its settings.
  auto& to = dynamic_cast<ctl_Splash&>(form->addControl(kSplashId, "splB"));
  to.ctrlLoadStyle(file);
  forms::PropertyBagRef a = forms::PropertyBagRef::create();
  forms::PropertyBagRef b = forms::PropertyBagRef::create();
  from.writeBag(a);
  to.writeBag(b);
  // The raw contents are compared, so names, order and values all have to agree, the header
  // picture included.
  EXPECT_EQ(a.contents(), b.contents());
  const auto& changed = to.changedProperties();
  // Loading a style marks properties as changed, even one that was not set in this test, so the
  // form knows that there is something to store.
  EXPECT_NE(std::find(changed.begin(), changed.end(), "ShowIconBorder"), changed.end());
  // A style file that was never written raises an error instead of leaving the splash quietly as
  // it is.
  EXPECT_THROW(to.ctrlLoadStyle(styleFile("fehlt.zrv-csy")), Error);
}

}  // namespace
}  // namespace zrv::kavrin::test
