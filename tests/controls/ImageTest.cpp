// The picture control on real forms: its size at each factor in the parent's units, the factor
// rules of a stored form, the path and picture rules, low memory, identities, the queue's topics,
// a paint that waits for the window, the key colour's see-through shape, the cache, designs
// through form descriptions and style files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "classlib/data/PropertyBag.h"
#include "classlib/system/cls_APISystem.h"
#include "classlib/system/cls_SharedEvents.h"
#include "controls/pictures/ctl_Image.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/forms/Form.h"
#include "tests/controls/PictureFixture.h"

namespace zrv::kavrin::test {
namespace {

constexpr const char* kImageId = "ZRV_Kavrin.ctl_Image";
// This is also the path a control has when none is stored, so a test that must prove a path was
// really read uses kHelp instead. Both icons are 32 pixels wide, which gives 480 twips at factor 1
// (15 twips to the pixel).
constexpr const char* kOk = "Ico\\32\\Computer\\Signs\\Ok.ico";
constexpr const char* kHelp = "Ico\\32\\Computer\\Signs\\Help.ico";

class Image : public PictureTest {
 protected:
  // Opens a form holding a single picture control and returns that control once its waiting paint
  // has run. The reference points into `form`, which the next call replaces, so a test that calls
  // this twice must be finished with the first control by then.
  ctl_Image& place(std::vector<std::pair<std::string, Variant>> settings, bool pixels = false) {
    form = open({{kImageId, "imgA", std::move(settings), {}}}, pixels, true, false);
    tick();  // the paint that waited for the window, as the queue's timer runs it
    return form->control<ctl_Image>("imgA");
  }
  Ref<forms::Form> form;
};

TEST_F(Image, ALibraryIconSizesTheControlByItsFactorInTheParentsUnits) {
  // The icon is 32 pixels. Factor 0.5 draws it at 16, which a twips form reports as 16 * 15 = 240,
  // while a pixel form reports plain 16. The drawn size in pixels depends on the factor alone, the
  // reported size on the parent's unit too.
  const struct {
    double factor;
    bool pixels;
    int32_t size;  // PictureWidth and PictureHeight
    int px;        // the drawn image
  } cases[] = {{1, false, 480, 32}, {0.5, false, 240, 16}, {2, false, 960, 64}, {1, true, 32, 32}, {0.5, true, 16, 16}};
  for (const auto& c : cases) {
    auto& img = place({{"PictureIcon", kOk}, {"PictureFactor", c.factor}}, c.pixels);
    const std::string what = "factor " + std::to_string(c.factor) + (c.pixels ? " on pixels" : " on twips");
    EXPECT_EQ(img.PictureWidth(), c.size) << what;
    EXPECT_EQ(img.PictureHeight(), c.size) << what;
    EXPECT_FLOAT_EQ(img.ExtenderObject()->Width(), static_cast<float>(c.size)) << what;
    EXPECT_FLOAT_EQ(img.ExtenderObject()->Height(), static_cast<float>(c.size)) << what;
    EXPECT_EQ(imageSize(img), std::make_pair(c.px, c.px)) << what;
    // The same number must also come out when the property is read by name.
    EXPECT_EQ(dispatch::get(img.self(), "PictureWidth").toLong(), c.size);
    // Clears the forms so that the next case starts without this one's; `img` must not be used
    // after this.
    forms::resetFormsForTests();
  }
}

// Covers the route through stored settings: no key, zero and a negative number all end at 1.0, so
// the icon keeps its plain 32 * 15 = 480 twips.
TEST_F(Image, AStoredFactorThatIsMissingOrNotAboveZeroIsOne) {
  const std::vector<std::vector<std::pair<std::string, Variant>>> designs = {
      {{"PictureIcon", kOk}}, {{"PictureIcon", kOk}, {"PictureFactor", 0.0}}, {{"PictureIcon", kOk}, {"PictureFactor", -2.5}}};
  for (const auto& d : designs) {
    auto& img = place(d);
    EXPECT_DOUBLE_EQ(img.PictureFactor(), 1.0);
    EXPECT_EQ(img.PictureWidth(), 480);
    forms::resetFormsForTests();
  }
}

// Each value differs from what a control has without settings (see the next test), so a key missed
// because of its case would show up as the default.
TEST_F(Image, AllLowerCaseKeysAreReadCompletely) {
  auto& img = place({{"picturetransparent", int32_t(0x00FF00)},
                     {"pictureicon", kHelp},
                     {"picturecache", true},
                     {"picturefactor", 0.5},
                     {"ramsensitive", true}});
  EXPECT_EQ(img.PictureTransparent(), 0x00FF00);
  EXPECT_EQ(img.PICTUREICON(), kHelp);
  EXPECT_TRUE(img.PictureCache());
  EXPECT_DOUBLE_EQ(img.PictureFactor(), 0.5);
  EXPECT_TRUE(img.RamSensitive());
}

// Two ways to start are compared: `loaded` reads a stored design that has no keys, `fresh` is
// added to the running form by code. Both must arrive at the same icon.
TEST_F(Image, NewAndLoadedControlsStartFromTheirTables) {
  auto& loaded = place({});
  EXPECT_EQ(loaded.PICTUREICON(), kOk) << "a missing key";
  EXPECT_EQ(loaded.PictureTransparent(), 0xFF00FF);
  EXPECT_FALSE(loaded.RamSensitive());
  auto& fresh = dynamic_cast<ctl_Image&>(form->addControl(kImageId, "imgNew"));
  EXPECT_EQ(fresh.PICTUREICON(), kOk);
  EXPECT_DOUBLE_EQ(fresh.PictureFactor(), 1.0);
  EXPECT_FALSE(fresh.PictureCache());
  EXPECT_FALSE(fresh.RamSensitive());
  EXPECT_EQ(static_cast<int32_t>(fresh.forms::Control::BackColor()), 0) << "black";
  EXPECT_EQ(dispatch::get(fresh.self(), "ctrlType").toString(), "ctl_Image");
}

TEST_F(Image, APathAndAPictureExcludeEachOtherOnlyWhenSet) {
  auto& img = place({{"PictureIcon", kOk}});
  // The baseline is taken after the first draw; from here the count rises only if the control
  // looks its picture up again.
  const int32_t asked = img.lookups();
  img.hRedraw();
  EXPECT_EQ(img.lookups(), asked) << "the resolved picture is kept between redraws";
  img.letPictureFactor(2);
  img.letPictureTransparent(0x00FF00);
  EXPECT_EQ(img.lookups(), asked) << "also over a new factor or key colour";

  auto pic = solidPicture(10, 20, 0xFF2040A0u);
  img.setPICTUREICONPIC(pic);
  EXPECT_EQ(img.PICTUREICON(), "");
  // 10 * 2 * 15 = 300 wide and 20 * 2 * 15 = 600 high; the factor is still the 2 set above.
  EXPECT_EQ(img.PictureWidth(), 300) << "10 pixels at factor 2";
  EXPECT_EQ(img.PictureHeight(), 600);
  img.letPICTUREICON("");
  EXPECT_EQ(img.PICTUREICONPIC().get(), pic.get()) << "an empty path keeps the picture";
  img.letPICTUREICON(kHelp);
  EXPECT_FALSE(img.PICTUREICONPIC());
  // Setting a picture empties the path, and taking the picture away does not bring the old path
  // back. After a real path has been set, Nothing leaves that path alone, so the icon returns at
  // 32 * 2 * 15 = 960.
  img.setPICTUREICONPIC(pic);
  img.setPICTUREICONPIC(nullptr);
  EXPECT_EQ(img.PICTUREICON(), "") << "Nothing keeps the (empty) path";
  img.letPICTUREICON(kOk);
  img.setPICTUREICONPIC(nullptr);
  EXPECT_EQ(img.PICTUREICON(), kOk);
  EXPECT_EQ(img.PictureWidth(), 960) << "the next redraw uses the path again";
  // Only the presence of each name counts here, not how often or in which order it was reported.
  const auto& changed = img.changedProperties();
  for (const char* key : {"PictureIcon", "PictureIconPic", "PictureFactor", "PictureTransparent"})
    EXPECT_NE(std::find(changed.begin(), changed.end(), key), changed.end()) << key;
}

TEST_F(Image, TheKeyColourIsLeftOutOfTheShape) {
  // A green square with a magenta frame: the frame and nothing else is see-through.
  auto& img = place({}, true);
  // At factor 1 on a pixel form, drawn points match picture pixels: (4, 4) lies in the green
  // square, (0, 0) in the frame. Green and magenta read the same with red and blue swapped, so the
  // comparisons do not depend on the byte order of a colour.
  img.setPICTUREICONPIC(solidPicture(8, 8, 0xFF00FF00u, 0xFFFF00FFu));
  EXPECT_EQ(at(img, 4, 4), 0x00FF00u);
  EXPECT_EQ(at(img, 0, 0), 0xFF00FFu);
  EXPECT_EQ(img.MaskColor(), 0xFF00FF);
  EXPECT_TRUE(img.MaskPicture()) << "the drawn image is the shape";
  EXPECT_EQ(img.BackStyle(), forms::vbTransparent);
  img.letPictureTransparent(0x00FF00);
  EXPECT_EQ(img.MaskColor(), 0x00FF00) << "another key colour leaves the square out instead";
}

TEST_F(Image, LowMemoryDrawsNoPictureUntilTheSwitchIsOff) {
  setLong(stavik::cls_APISystem::kRamKey, 16);
  // Settings are cached, so the value written above might not be seen without this call. It has to
  // come before the control is made, because the control decides about its picture while loading.
  mdl_Tools::forgetCachedSettings();
  auto& img = place({{"PictureIcon", kOk}, {"RamSensitive", true}});
  EXPECT_EQ(img.lookups(), 0) << "no picture looked up";
  EXPECT_EQ(img.PictureWidth(), 0);
  EXPECT_FLOAT_EQ(img.ExtenderObject()->Width(), 1500) << "the design size stays";
  EXPECT_FLOAT_EQ(img.ExtenderObject()->Height(), 600);
  // The design size of 1500 by 600 twips is 100 by 40 pixels, so these are the first pixel, the
  // middle and the last pixel.
  for (auto [x, y] : {std::pair{0, 0}, {50, 20}, {99, 39}}) EXPECT_EQ(at(img, x, y), 0xFF00FFu) << "all key colour";
  img.letRamSensitive(false);
  EXPECT_EQ(img.lookups(), 1) << "switched off: the picture at once";
  EXPECT_EQ(img.PictureWidth(), 480);
  EXPECT_FLOAT_EQ(img.ExtenderObject()->Width(), 480);

  // The same machine with the switch off from the start draws normally.
  auto& plain = place({{"PictureIcon", kOk}, {"RamSensitive", false}});
  EXPECT_EQ(plain.PictureWidth(), 480);
}

TEST_F(Image, IdentitiesAreKeptPerInstanceAndNotStored) {
  form = open({{kImageId, "imgA", {}, {}}, {kImageId, "imgB", {}, {}}}, false, true, false);
  auto& a = form->control<ctl_Image>("imgA");
  auto& b = form->control<ctl_Image>("imgB");
  const std::string id = dispatch::get(a.self(), "CTRLID").toString();
  // Reading the identity twice must give the same text, so it may not be made anew at each read.
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(dispatch::get(a.self(), "CTRLID").toString(), id);
  EXPECT_NE(dispatch::get(b.self(), "CTRLID").toString(), id);
  forms::PropertyBagRef bag = forms::PropertyBagRef::create();
  a.writeBag(bag);
  EXPECT_TRUE(bag.ReadProperty("CTRLID").isEmpty());
}

TEST_F(Image, OnlyTheRedrawTopicsRedraw) {
  auto& img = place({{"PictureIcon", kOk}});
  for (const char* topic : {"D", "DRAWALL"}) {
    const int32_t before = img.paints();
    // A wrong width makes the redraw visible: only a real one brings it back to 480. The
    // callback's answer is empty for every topic and proves nothing about drawing.
    img.ExtenderObject()->setWidth(3000);  // the redraw sizes it back
    EXPECT_TRUE(callback(img, topic).isEmpty());
    EXPECT_GT(img.paints(), before) << topic;
    EXPECT_FLOAT_EQ(img.ExtenderObject()->Width(), 480) << topic;
  }
  const int32_t before = img.paints();
  // The lower-case "d" is here because topics are compared with their case; it must not act like
  // "D".
  for (const char* topic : {"MOUSEOVER", "d", "BLINK"}) {
    EXPECT_TRUE(callback(img, topic).isEmpty()) << topic;
    EXPECT_EQ(img.paints(), before) << topic;
  }
}

TEST_F(Image, APaintBeforeTheWindowExistsWaitsForTheQueue) {
  // Read from the form description before any window: sized at once, painted on the queue's tick.
  form = open({{kImageId, "imgA", {{"PictureIcon", kOk}}, {}}}, false, false, false);
  auto& img = form->control<ctl_Image>("imgA");
  EXPECT_EQ(img.PictureWidth(), 480);
  // The platform may already have given the control a window, and then nothing has to wait; the
  // two checks apply only while there is none.
  if (img.window() == 0) {
    EXPECT_EQ(img.paints(), 0);
    EXPECT_GE(mdl_GlobalExtern::hSharedEvents()->count(), 1);
  }
  form->show();
  tick();
  pump();
  EXPECT_GE(img.paints(), 1);
  EXPECT_EQ(imageSize(img), std::make_pair(32, 32));

  // A control on no form keeps its size and queues nothing (another control keeps it for that).
  auto loose = make<ctl_Image>();
  // Counted after the control is made, so only what setting the path adds to the queue could
  // change it.
  const int32_t queued = mdl_GlobalExtern::hSharedEvents()->count();
  loose->letPICTUREICON(kOk);
  EXPECT_EQ(loose->PictureWidth(), 480);
  EXPECT_EQ(mdl_GlobalExtern::hSharedEvents()->count(), queued);
}

TEST_F(Image, TheCacheIsAskedOncePerPath) {
  auto& img = place({{"PictureIcon", kOk}, {"PictureCache", true}});
  EXPECT_EQ(img.cacheCalls(), 1);
  img.hRedraw();
  EXPECT_EQ(img.cacheCalls(), 1);
  img.letPICTUREICON(kHelp);
  EXPECT_EQ(img.cacheCalls(), 2);
  // Switched off before the path changes, otherwise the new path would be a third call.
  img.letPictureCache(false);
  img.letPICTUREICON(kOk);
  EXPECT_EQ(img.cacheCalls(), 2);
}

TEST_F(Image, ClicksRaiseClick) {
  auto& img = place({});
  int clicks = 0;
  auto c = dispatch::connect(img.self(), "Click", [&](std::span<Variant>) { ++clicks; });
  // The handler is called directly, so no mouse input or hit test takes part.
  img.UserControl_Click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(Image, TheDesignRoundTripsThroughAFormDescription) {
  auto pic = solidPicture(6, 4, 0xFF102030u);
  form = open({{kImageId, "imgA", {{"PictureTransparent", int32_t(0x123456)}, {"PictureFactor", 0.5}, {"PictureCache", true},
                                   {"RamSensitive", true}}, {}},
               {kImageId, "imgB", {{"PictureIcon", kHelp}}, {}}},
              false, true, false);
  // Replaces the icon path by a picture, so imgB is saved with an empty path and the picture
  // itself.
  form->control<ctl_Image>("imgB").setPICTUREICONPIC(pic);
  forms::FormDescription d;
  d.root.className = "Form";
  d.root.name = "frmTest";
  for (const char* name : {"imgA", "imgB"}) d.root.children.push_back(form->control<forms::UserControl>(name).describe());
  const std::string saved = forms::writeFormDescription(d);
  // The old forms go before the text is read, so the new form has only the saved description to
  // build from.
  forms::resetFormsForTests();
  auto g = make<forms::Form>(saved);
  g->loadForm();
  auto& a = g->control<ctl_Image>("imgA");
  auto& b = g->control<ctl_Image>("imgB");
  EXPECT_EQ(a.PictureTransparent(), 0x123456);
  EXPECT_DOUBLE_EQ(a.PictureFactor(), 0.5);
  EXPECT_TRUE(a.PictureCache());
  EXPECT_TRUE(a.RamSensitive());
  EXPECT_EQ(a.PICTUREICON(), kOk);
  // The empty path has to be stored as such: a missing key would load as the default icon.
  EXPECT_EQ(b.PICTUREICON(), "");
  ASSERT_TRUE(b.PICTUREICONPIC());
  // 6 * 15 = 90 at factor 1.
  EXPECT_EQ(b.PictureWidth(), 90) << "the stored picture, 6 pixels";
}

TEST_F(Image, AStyleFileGivesAnotherImageTheSameDesignAndItsOwnPicture) {
  const std::string file = styleFile("Gross.ctl_Image.zrv-csy");
  form = open({{kImageId, "imgA", {{"PictureIcon", kHelp}, {"PictureFactor", 2.0}, {"PictureTransparent", int32_t(0x00FF00)},
                                   {"PictureCache", true}, {"RamSensitive", true}}, {}},
               {kImageId, "imgB", {{"PictureIcon", kOk}}, {}}},
              false, true, false);
  auto& from = form->control<ctl_Image>("imgA");
  auto& to = form->control<ctl_Image>("imgB");
  from.ctrlSaveStyle(file);
  // Holding the old picture keeps its address in use, so the later comparison of pointers cannot
  // match by a new picture landing in the same place.
  const ObjectRef before = to.resolvedPicture();
  ASSERT_TRUE(before);
  to.ctrlLoadStyle(file);
  forms::PropertyBagRef a = forms::PropertyBagRef::create();
  forms::PropertyBagRef b = forms::PropertyBagRef::create();
  from.writeBag(a);
  to.writeBag(b);
  // Comparing the whole bag text also catches a property that the style file leaves out, since the
  // two controls started with different designs.
  EXPECT_EQ(a.contents(), b.contents()) << "the six stored properties";
  EXPECT_NE(to.resolvedPicture().get(), before.get()) << "the style's own icon, not the one resolved before";
  EXPECT_EQ(to.PictureWidth(), 960) << "redrawn at the new factor";
  const auto& changed = to.changedProperties();
  EXPECT_NE(std::find(changed.begin(), changed.end(), "BorderStyle"), changed.end());

  // A missing file is the file service's error and changes nothing.
  EXPECT_THROW(to.ctrlLoadStyle(styleFile("fehlt.zrv-csy")), Error);
  EXPECT_EQ(to.PICTUREICON(), kHelp);
  // A bad value is skipped on its own; the rest loads.
  {
    // The inner block closes the stream, so the file is completely written before it is loaded.
    // "gross" cannot be turned into a number.
    stavik::PropertyBag bad;
    bad.WriteProperty("PictureFactor", "gross");
    bad.WriteProperty("PictureIcon", kOk);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bad.contents();
  }
  to.ctrlLoadStyle(file);
  EXPECT_EQ(to.PICTUREICON(), kOk);
  // 2.0 comes from the first style load; falling back to the default would give 1.0.
  EXPECT_DOUBLE_EQ(to.PictureFactor(), 2.0) << "the unusable value keeps the field";
}

}  // namespace
}  // namespace zrv::kavrin::test
