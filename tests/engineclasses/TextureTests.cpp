// Texture frames and their rebuild (picture, alpha map, the magenta square), the frame list's time
// selection, textures choosing a frame, texture sets and the manager: records, packages, copies,
// text keys, CREATE from a picture file and IMPORT.
#include <gtest/gtest.h>

#include <functional>

#include "classlib/data/cls_File.h"
#include "engineclasses/cls_GE.h"
#include "engineclasses/cls_GETexture.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/draw/Picture.h"
#include "platform/draw/PictureObject.h"
#include "tests/engineclasses/EngineTesting.h"
#include "tests/support/MemoryStream.h"

namespace zrv::lomast {
namespace {

using etest::errorOf;

// A bitmap picture whose pixel (x, y) is colour(x, y) (0x00RRGGBB).
Ref<draw::StdPicture> picture(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& colour) {
  draw::Image img;
  img.width = w;
  img.height = h;
  // Pixels lie row after row: in a picture 6 wide, (5, 2) is entry 2 * 6 + 5 = 17. The top byte is
  // set to 0xFF to make them opaque.
  img.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) img.pixels[static_cast<size_t>(y * w + x)] = 0xFF000000u | colour(x, y);
  return make<draw::StdPicture>(draw::Picture::fromBitmap(std::move(img)));
}

Ref<draw::StdPicture> plain(int32_t w, int32_t h, uint32_t rgb) {
  return picture(w, h, [rgb](int32_t, int32_t) { return rgb; });
}

// Needs an object that is a StdPicture, since the result of the cast is used without a check.
int32_t pixelWidth(const ObjectRef& p) { return std::dynamic_pointer_cast<draw::StdPicture>(p)->picture().pixelWidth(); }

// The engine's own colour has red above green and blue, the same order as the pictures made here,
// so values compare directly. POINT would give red and blue exchanged.
uint32_t rgbAt(cls_GERes& r, int32_t x, int32_t y) { return etest::engineColour(r, x, y) & 0xFFFFFFu; }
// The alpha channel is the top byte of the engine's colour.
uint32_t alphaAt(cls_GERes& r, int32_t x, int32_t y) { return etest::engineColour(r, x, y) >> 24; }

// Frames without pictures, which is enough for the time rules; the first duration belongs to
// position 1.
Ref<cls_GETextureFrames> framesOf(std::initializer_list<int32_t> durations) {
  auto f = make<cls_GETextureFrames>();
  for (int32_t d : durations) {
    auto frame = make<cls_GETextureFrame>();
    frame->DURATION = d;
    f->ADD(frame);
  }
  return f;
}

TEST(TextureFrame, NewFrameHasNoPictureUntilTheFirstRebuild) {
  auto f = make<cls_GETextureFrame>();
  EXPECT_EQ(f->DURATION, 100);
  EXPECT_EQ(f->TAG, 0);
  EXPECT_EQ(f->TRANSCULENT, 0);
  EXPECT_EQ(f->DRAWMODE, 0);
  EXPECT_EQ(f->TRANSPARENCY, 0);
  EXPECT_EQ(f->ID(), 0);
  EXPECT_FALSE(f->BITMAP());
  EXPECT_FALSE(f->ALPHAMAP());
  // The image object comes with the first rebuild, which a written picture or alpha map, a copy or
  // a read record sets off.
  EXPECT_FALSE(f->RESOURCE);
}

TEST(TextureFrame, APictureBecomesTheFrameImage) {
  auto f = make<cls_GETextureFrame>();
  // Red grows with x and blue with y, so a flipped, shifted or colour-swapped image would show.
  // Pixel (10, 31) is 40 in red and 248 in blue, 0x2800F8; the largest values, 252 and 248, still
  // fit a byte.
  auto p = picture(64, 32, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 8); });
  f->letBITMAP(p);
  ASSERT_TRUE(f->RESOURCE);
  cls_GERes& r = *f->RESOURCE;
  EXPECT_EQ(r.x(), 64);
  EXPECT_EQ(r.y(), 32);
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {10, 31}, {40, 17}})
    EXPECT_EQ(rgbAt(r, x, y), static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 8)) << x << "," << y;
  // A decoded picture equal to the one written, not that object.
  ObjectRef back = f->BITMAP();
  ASSERT_TRUE(back);
  // BITMAP hands out a new object, so identity with the assigned picture must not be relied on.
  EXPECT_NE(back, ObjectRef(p));
  EXPECT_EQ(pixelWidth(back), 64);
  // The image object stays the same across rebuilds.
  const Ref<cls_GERes> held = f->RESOURCE;
  f->letBITMAP(plain(8, 8, 0x112233));
  // Whoever holds RESOURCE sees the new picture through the same object: its width goes from 64 to
  // 8.
  EXPECT_EQ(f->RESOURCE, held);
  EXPECT_EQ(held->x(), 8);
}

TEST(TextureFrame, NoPictureShowsTheMagentaSquare) {
  auto f = make<cls_GETextureFrame>();
  // A real picture comes first, so the square has to replace an image that is already there.
  f->letBITMAP(plain(4, 4, 0xFFFFFF));
  f->letBITMAP(nullptr);
  cls_GERes& r = *f->RESOURCE;
  ASSERT_EQ(r.x(), 16);
  ASSERT_EQ(r.y(), 16);
  // The diagonal touches each row and column once.
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(rgbAt(r, i, 15 - i), 0x800080u) << i;
  ObjectRef empty = f->BITMAP();
  ASSERT_TRUE(empty) << "an empty picture, not Nothing";
  EXPECT_EQ(std::dynamic_pointer_cast<draw::StdPicture>(empty)->Handle(), 0);
  etest::writePicture(r, "texture-frame-magenta");
  // A copy of such a frame (and of a frame never rebuilt) shows the square too.
  for (const auto& source : {f, make<cls_GETextureFrame>()}) {
    auto copy = make<cls_GETextureFrame>();
    // The copy rebuilds its own image, even from a source whose RESOURCE is still null.
    copy->DATA()->COPY(source);
    ASSERT_TRUE(copy->RESOURCE);
    EXPECT_EQ(copy->RESOURCE->x(), 16);
    EXPECT_EQ(rgbAt(*copy->RESOURCE, 7, 7), 0x800080u);
  }
}

TEST(TextureFrame, AlphaMapRedGoesIntoTheAlphaChannel) {
  auto f = make<cls_GETextureFrame>();
  // Written while there is no picture: kept, the square unchanged.
  auto alpha = picture(8, 4, [](int32_t x, int32_t) { return static_cast<uint32_t>(x * 30) << 16 | 0x0000FF; });
  // Red rises by 30 per column up to 210. Blue is 255 throughout and must play no part.
  f->letALPHAMAP(alpha);
  EXPECT_EQ(f->RESOURCE->x(), 16);
  EXPECT_EQ(rgbAt(*f->RESOURCE, 3, 3), 0x800080u);
  // The alpha map written earlier is applied now that there is a picture of its size: column 3
  // gets alpha 90, and the picture's colours stay as they were.
  f->letBITMAP(plain(8, 4, 0x204060));
  cls_GERes& r = *f->RESOURCE;
  for (int32_t x = 0; x < 8; ++x) {
    EXPECT_EQ(alphaAt(r, x, 2), static_cast<uint32_t>(x * 30)) << x;
    EXPECT_EQ(rgbAt(r, x, 2), 0x204060u) << x;
  }
  EXPECT_TRUE(f->ALPHAMAP());
  // The alpha map removed: no alpha map any more, and none in a copy.
  f->letALPHAMAP(nullptr);
  // A removed alpha map reads as no object, whereas a removed picture reads as an empty picture.
  EXPECT_FALSE(f->ALPHAMAP());
  auto copy = make<cls_GETextureFrame>();
  copy->DATA()->COPY(f);
  EXPECT_FALSE(copy->ALPHAMAP());
  EXPECT_EQ(copy->RESOURCE->x(), 8);
}

TEST(TextureFrame, RecordsOfBothVersionsAndPackages) {
  auto f = make<cls_GETextureFrame>();
  f->letBITMAP(plain(6, 3, 0x0000FF));
  f->letALPHAMAP(plain(6, 3, 0x800000));
  f->DURATION = 250;
  f->TRANSCULENT = 0x00FF00;
  f->DRAWMODE = 2;
  f->TRANSPARENCY = 128;
  f->TAG = -5;
  f->letID(4);
  test::MemoryStream s;
  // The stream lives on the stack, so the reference gets a deleter that does nothing; the stream
  // must outlive it.
  Ref<stavik::tmp_FileIO> stream(&s, [](auto*) {});
  f->DATA()->STORE(stream);
  // The version text and the eight values set above. The image itself is not stored but built
  // again on reading.
  ASSERT_EQ(s.items.size(), 9u);
  EXPECT_EQ(s.items[0].toString(), "1.1");
  // Reading goes on from the stream's position, which is at the end after STORE.
  s.rewind();
  auto back = make<cls_GETextureFrame>();
  back->DATA()->READ(stream);
  EXPECT_EQ(back->ID(), 4);
  EXPECT_EQ(back->DURATION, 250);
  EXPECT_EQ(back->TRANSCULENT, 0x00FF00);
  EXPECT_EQ(back->DRAWMODE, 2);
  EXPECT_EQ(back->TRANSPARENCY, 128);
  EXPECT_EQ(back->TAG, -5);
  // The red 0x80 of the stored alpha map is in the image, so READ rebuilt it with both pictures.
  EXPECT_EQ(alphaAt(*back->RESOURCE, 1, 1), 0x80u);
  // A "1.0" record: identifier, picture and duration; alpha map and the four values stay.
  test::MemoryStream old;
  old.items = {Variant("1.0"), Variant(9), Variant(f->bitmapPackage()), Variant(30)};
  // Read into the frame that already holds the newer record, so values the old one lacks can be
  // seen to survive.
  back->DATA()->READ(Ref<stavik::tmp_FileIO>(&old, [](auto*) {}));
  EXPECT_EQ(back->ID(), 9);
  EXPECT_EQ(back->DURATION, 30);
  EXPECT_EQ(back->TAG, -5);
  EXPECT_EQ(back->TRANSPARENCY, 128);
  EXPECT_TRUE(back->ALPHAMAP());
  EXPECT_EQ(alphaAt(*back->RESOURCE, 1, 1), 0x80u);
  // An unknown version reads nothing more and rebuilds.
  test::MemoryStream unknown;
  unknown.items = {Variant("2.0"), Variant(1)};
  back->DATA()->READ(Ref<stavik::tmp_FileIO>(&unknown, [](auto*) {}));
  // Just the version was taken; the identifier 1 behind it is not read, and the 9 from the record
  // before stays.
  EXPECT_EQ(unknown.pos, 1u);
  EXPECT_EQ(back->ID(), 9);
  // Package: the identifier comes back as a number.
  auto unpacked = make<cls_GETextureFrame>();
  std::string package = f->DATA()->PACKAGE();
  unpacked->DATA()->letPACKAGE(package);
  EXPECT_TRUE(unpacked->DATA()->ID().isNumeric());
  EXPECT_EQ(unpacked->ID(), 4);
  EXPECT_EQ(unpacked->TAG, -5);
  // The colour is 0x00RRGGBB here, so this is blue, at the last pixel of the 6 by 3 picture.
  EXPECT_EQ(rgbAt(*unpacked->RESOURCE, 5, 2), 0x0000FFu);
  // A package whose picture text holds no picture: the size of no picture cannot be read.
  auto broken = make<cls_GETextureFrame>();
  test::MemoryStream bad;
  bad.items = {Variant("1.0"), Variant(1), Variant(std::string("not a bag")), Variant(5)};
  // Unlike a frame without a picture, which falls back to the square, an unreadable picture text
  // ends in an error that reaches the caller.
  EXPECT_EQ(errorOf([&] { broken->DATA()->READ(Ref<stavik::tmp_FileIO>(&bad, [](auto*) {})); }), err::ObjectNotSet);
}

TEST(TextureFrames, TimeSelection) {
  struct Case {
    int32_t time, position;
  };
  auto f = framesOf({100, 50, 200});
  EXPECT_EQ(f->DURATION(), 350);
  // The time is taken modulo the total of 350, and the first frame whose running end (100, 150,
  // 350) is not below it is chosen. So 100 still belongs to frame 1 and 101 to frame 2; 350
  // becomes 0 and 451 becomes 101. Negative times are not wrapped to the end: -1 lies below the
  // first end and gives frame 1.
  for (Case c : {Case{0, 1}, {100, 1}, {350, 1}, {101, 2}, {150, 2}, {151, 3}, {349, 3}, {450, 1}, {451, 2}, {-1, 1}, {-300, 1}})
    EXPECT_EQ(f->TIMEINDEX(c.time), c.position) << c.time;
  EXPECT_EQ(f->TIMESELECT(151), f->ITEM(Variant(3)));
  auto zeroFirst = framesOf({0, 100});
  // A frame of duration 0 is chosen at time 0 alone: 1 is past its end, and 100 wraps to 0 again.
  for (Case c : {Case{0, 1}, {1, 2}, {100, 1}}) EXPECT_EQ(zeroFirst->TIMEINDEX(c.time), c.position) << c.time;
  EXPECT_EQ(framesOf({5})->TIMEINDEX(12345), 1);
  // A total of 0 must not be divided by; the answer is position 1.
  EXPECT_EQ(framesOf({0, 0, 0})->TIMEINDEX(77), 1);
  auto empty = make<cls_GETextureFrames>();
  EXPECT_EQ(empty->DURATION(), 0);
  // Position 1 is returned even though the list is empty, so it is TIMESELECT that fails when it
  // fetches the frame.
  EXPECT_EQ(empty->TIMEINDEX(10), 1);
  EXPECT_EQ(errorOf([&] { empty->TIMESELECT(10); }), err::Subscript);
  // The sum, 2147483648, is one more than a Long holds.
  EXPECT_EQ(errorOf([&] { framesOf({2147483647, 1})->DURATION(); }), err::Overflow);
  // Removing a frame changes the display order.
  auto r = framesOf({1, 2, 3});
  r->REMOVE(Variant(1), true);
  // Frame 3, not 2, now stands first: the frames behind a removed one do not simply move up by
  // one.
  EXPECT_EQ(r->ITEM(Variant(1))->DURATION, 3);
}

TEST(TextureFrames, CreateStoresACopyOfANewFrame) {
  auto f = make<cls_GETextureFrames>();
  auto p = plain(5, 5, 0x00FF00);
  auto first = f->CREATE(p);
  // Without a duration CREATE writes 0, not the 100 a new frame starts with.
  EXPECT_EQ(first->DURATION, 0);
  EXPECT_EQ(f->CREATE(p, 250)->DURATION, 250);
  EXPECT_EQ(f->COUNT(), 2);
  // The object returned is the one in the list, so changes made to it reach the list.
  EXPECT_EQ(first, f->ITEM(Variant(1)));
  EXPECT_TRUE(first->DATA()->ID().isEmpty()) << "the copy keeps the new frame's empty identifier";
  EXPECT_EQ(rgbAt(*first->RESOURCE, 2, 2), 0x00FF00u);
}

// A texture of four frames, durations 2, 1, 1, 300, each a plain picture of its own width.
Ref<cls_GETexture> fourFrames() {
  auto t = make<cls_GETexture>();
  // The frames end at times 2, 3, 4 and 304.
  const int32_t durations[] = {2, 1, 1, 300};
  // A width of i + 1 equals the frame's position, so the width of a chosen picture tells which
  // frame it came from.
  for (int32_t i = 0; i < 4; ++i) t->FRAMES()->CREATE(plain(i + 1, 1, 0x101010), durations[i]);
  return t;
}

TEST(Texture, ChoosesAFrameByTimeOrPosition) {
  auto t = fourFrames();
  struct Case {
    double selection;
    bool byTime;
    int32_t width;  // of the chosen frame's picture: its position
  };
  // A selection of -1 means the first frame, whatever the flag says. Fractions are rounded, halves
  // to the even number: 2.5 becomes time 2, still in frame 1, and 3.5 becomes time 4, the end of
  // frame 3. Cutting off the fraction would give 3 and frame 2. As a position, 3.4 is 3.
  for (Case c : {Case{-1, true, 1}, {-1, false, 1}, {250, true, 4}, {2.5, true, 1}, {3.5, true, 3}, {2, false, 2},
                 {3.4, false, 3}}) {
    ObjectRef p = t->BITMAP(c.selection, c.byTime);
    ASSERT_TRUE(p) << c.selection;
    EXPECT_EQ(pixelWidth(p), c.width) << c.selection << " " << c.byTime;
    EXPECT_EQ(t->RESOURCE(c.selection, c.byTime)->x(), c.width);
  }
  // Positions that name no frame give no object; the empty list gives none for -1 and fails by time.
  EXPECT_FALSE(t->BITMAP(0, false));
  EXPECT_FALSE(t->RESOURCE(9, false));
  auto bare = make<cls_GETexture>();
  // The selection left out is -1, which gives no object on an empty list; a time goes through the
  // time selection and fails there.
  EXPECT_FALSE(bare->BITMAP());
  EXPECT_FALSE(bare->RESOURCE());
  EXPECT_EQ(errorOf([&] { bare->BITMAP(10); }), err::Subscript);
  // Late bound with the arguments left out.
  EXPECT_EQ(pixelWidth(dispatch::get(t, "BITMAP").toObject()), 1);
}

TEST(Texture, CollectionsAreMadeOnFirstReadAndCopiesAreIndependent) {
  auto t = fourFrames();
  t->NAME = "stone";
  t->SOURCEFILE = "c:\\stone.bmp";
  t->ANIMATED = true;
  t->POINTS()->CREATE(Variant(1), 0.5, 0.25);
  t->letID(3);
  auto copy = make<cls_GETexture>();
  copy->DATA()->COPY(t);
  EXPECT_EQ(copy->NAME, "stone");
  EXPECT_EQ(copy->ID(), 3);
  EXPECT_TRUE(copy->ANIMATED);
  ASSERT_EQ(copy->FRAMES()->COUNT(), 4);
  EXPECT_NE(copy->FRAMES()->ITEM(Variant(1)), t->FRAMES()->ITEM(Variant(1)));
  // Frames and points are changed in the copy, and the original has to keep its 2 and 0.5.
  copy->FRAMES()->ITEM(Variant(1))->DURATION = 77;
  copy->POINTS()->ITEM(Variant(1))->x = 9;
  EXPECT_EQ(t->FRAMES()->ITEM(Variant(1))->DURATION, 2);
  EXPECT_EQ(t->POINTS()->ITEM(Variant(1))->x, 0.5);
  // An assigned collection is kept itself.
  auto shared = make<cls_GETextureFrames>();
  t->setFRAMES(shared);
  // Since the list is not copied, a later change through either holder is seen by both.
  EXPECT_EQ(t->FRAMES(), shared);
  // A package: identifier a number, the nested collections unpacked.
  std::string package = copy->DATA()->PACKAGE();
  auto unpacked = make<cls_GETexture>();
  unpacked->DATA()->letPACKAGE(package);
  EXPECT_TRUE(unpacked->DATA()->ID().isNumeric());
  EXPECT_EQ(unpacked->FRAMES()->ITEM(Variant(1))->DURATION, 77);
  EXPECT_EQ(unpacked->POINTS()->ITEM(Variant(1))->x, 9);
  // The images are not merely named in the package: after unpacking, the first frame has its image
  // again.
  EXPECT_EQ(unpacked->RESOURCE(-1)->x(), 1);
  // ID over a text that is no number.
  unpacked->DATA()->letID(Variant("abc"));
  // The stored identifier may be any text; it is converted when ID() reads it, so the error comes
  // here and not at letID.
  EXPECT_EQ(errorOf([&] { unpacked->ID(); }), err::TypeMismatch);
}

TEST(Textures, CreateFromPictureFilesUnderFreeIdentifiers) {
  etest::Scratch scratch;
  const std::string file = scratch.path("stone.bmp");
  draw::SavePicture(plain(12, 6, 0x336699), file);
  auto set = make<cls_GETextures>();
  EXPECT_FALSE(set->CHANGED);
  auto a = set->CREATE(file, "Stone");
  EXPECT_TRUE(set->CHANGED);
  auto b = set->CREATE(file, "Sand");
  // Identifiers are given out from 1 upwards, the next free one each time.
  EXPECT_EQ(a->ID(), 1);
  EXPECT_EQ(b->ID(), 2);
  EXPECT_EQ(a->SOURCEFILE, file);
  ASSERT_EQ(b->FRAMES()->COUNT(), 1);
  // A texture made from a file gets a frame of duration 100, while CREATE on the frame list
  // defaults to 0.
  EXPECT_EQ(b->FRAMES()->ITEM(Variant(1))->DURATION, 100);
  EXPECT_EQ(rgbAt(*b->RESOURCE(), 11, 5), 0x336699u);
  EXPECT_TRUE(set->SAVE(scratch.path("set.dat")));
  EXPECT_TRUE(set->CHANGED) << "SAVE leaves the flag";
  EXPECT_NE(errorOf([&] { set->CREATE(scratch.path("missing.bmp"), "x"); }), 0);
  // The failed CREATE raised its error before anything was added.
  EXPECT_EQ(set->COUNT(), 2);
  // Numbers are found by number or position, not by name.
  EXPECT_FALSE(set->ITEM(Variant("Stone"), false));
}

TEST(Textures, TextKeysCompareNames) {
  auto set = make<cls_GETextures>();
  auto t = make<cls_GETexture>();
  t->NAME = "sTONe";
  set->ADD(t, Variant("stone"));
  auto other = make<cls_GETexture>();
  other->NAME = "gravel";
  // Both textures get the identifier "stone" but differ in name, which shows which of the two a
  // text key looks at.
  set->ADD(other, Variant("stone"));
  // Case and outer spaces are ignored in the comparison.
  EXPECT_EQ(set->ITEM(Variant("  Stone "), false)->NAME, "sTONe");
  EXPECT_EQ(set->ITEM(Variant("GRAVEL"), false)->NAME, "gravel") << "the name, not the identifier";
  set->ITEM(Variant(1))->NAME = "rock";
  // Renaming is enough to lose the key, although both identifiers are still "stone".
  EXPECT_FALSE(set->EXISTS(Variant("stone")));
  // The change flag after removal and after reading a record.
  set->CHANGED = false;
  EXPECT_TRUE(set->REMOVE(Variant(1), true));
  EXPECT_TRUE(set->CHANGED);
  auto man = make<cls_GETextureMan>();
  auto s = man->CREATE(Variant("a"));
  s->NAME = "Outdoor";
  // The same rule holds one level up: the set is found by its name although its identifier is the
  // text "a".
  EXPECT_EQ(man->ITEM(Variant("outdoor"), false), s);
}

TEST(Textures, NestedRoundTripThroughTheManager) {
  etest::Scratch scratch;
  auto man = make<cls_GETextureMan>();
  auto set = man->CREATE(Variant(5));
  set->NAME = "Set";
  set->AUTHOR = "someone";
  set->COPYRIGHT = "(c)";
  set->DESCRIPTION = "d";
  set->FILE = "f";
  auto t = fourFrames();
  t->NAME = "tex";
  t->POINTS()->CREATE(Variant(2), 1, 2);
  set->ADD(t, Variant(8));
  // The flag is part of the stored record, and loading must not raise it.
  set->CHANGED = false;
  // Runs once without and once with a password, which also goes into the file name so that the two
  // files stay apart.
  for (const char* pw : {"", "pw"}) {
    SCOPED_TRACE(pw);
    const std::string file = scratch.path(std::string("man") + pw + ".dat");
    ASSERT_TRUE(man->SAVE(file, pw));
    auto back = make<cls_GETextureMan>();
    ASSERT_TRUE(back->LOAD(file, pw));
    auto bs = back->ITEM(Variant(5), false);
    ASSERT_TRUE(bs);
    EXPECT_EQ(bs->NAME, "Set");
    EXPECT_EQ(bs->AUTHOR, "someone");
    EXPECT_EQ(bs->COPYRIGHT, "(c)");
    EXPECT_FALSE(bs->CHANGED) << "the stored value";
    auto bt = bs->ITEM(Variant(8), false);
    ASSERT_TRUE(bt);
    EXPECT_EQ(bt->NAME, "tex");
    EXPECT_EQ(bt->FRAMES()->COUNT(), 4);
    EXPECT_EQ(bt->FRAMES()->ITEM(Variant(4))->DURATION, 300);
    // Time 250 lies between the ends 4 and 304, so the fourth frame answers with its image, 4
    // wide. This needs order, durations and pictures to have survived together.
    EXPECT_EQ(bt->RESOURCE(250)->x(), 4);
    EXPECT_EQ(bt->POINTS()->ITEM(Variant(2), false)->y, 2);
  }
  // Packages: the set takes a number back, the manager a text.
  std::string setPackage = set->DATA()->PACKAGE();
  auto setBack = make<cls_GETextures>();
  setBack->DATA()->letPACKAGE(setPackage);
  EXPECT_TRUE(setBack->DATA()->ID().isNumeric());
  EXPECT_EQ(setBack->ID(), 5);
  EXPECT_EQ(setBack->AUTHOR, "someone");
  EXPECT_EQ(setBack->ITEM(Variant(1))->FRAMES()->COUNT(), 4);
  // Set as a number on purpose: the manager's identifier comes back from the package as a text.
  man->DATA()->letID(Variant(3));
  std::string manPackage = man->DATA()->PACKAGE();
  auto manBack = make<cls_GETextureMan>();
  manBack->DATA()->letPACKAGE(manPackage);
  EXPECT_TRUE(manBack->DATA()->ID().isString());
  EXPECT_EQ(manBack->ITEM(Variant(1))->ITEM(Variant(1))->NAME, "tex");
  // A copy of the manager copies the whole tree.
  auto manCopy = make<cls_GETextureMan>();
  manCopy->DATA()->COPY(man);
  manCopy->ITEM(Variant(1))->ITEM(Variant(1))->NAME = "changed";
  // The rename two levels down in the copy must not reach the original's texture.
  EXPECT_EQ(man->ITEM(Variant(1))->ITEM(Variant(1))->NAME, "tex");
}

TEST(Textures, FailingLoadsChangeNothing) {
  etest::Scratch scratch;
  auto set = make<cls_GETextures>();
  set->ADD(fourFrames(), Variant(1));
  const std::string file = scratch.path("set.dat");
  ASSERT_TRUE(set->SAVE(file, "pw"));
  auto target = make<cls_GETextures>();
  // A name of its own shows whether a failed load has overwritten anything.
  target->NAME = "mine";
  // A wrong password and a missing file are both answered with False, not with an error.
  EXPECT_FALSE(target->LOAD(file, "other"));
  EXPECT_FALSE(target->LOAD(scratch.path("none.dat")));
  EXPECT_EQ(target->NAME, "mine");
  EXPECT_EQ(target->COUNT(), 0);
}

TEST(TextureMan, ImportAddsASetOnceOrUnderAFreeIdentifier) {
  etest::Scratch scratch;
  auto seven = make<cls_GETextures>();
  seven->letID(7);
  seven->NAME = "seven";
  const std::string file7 = scratch.path("seven.dat");
  ASSERT_TRUE(seven->SAVE(file7));
  auto man = make<cls_GETextureMan>();
  auto first = man->IMPORT(file7);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->NAME, "seven");
  EXPECT_EQ(man->ITEM(Variant(1)), first) << "the set itself, not a copy";
  // Identifier 7 is already in the manager, so the second import adds nothing and returns no
  // object.
  EXPECT_FALSE(man->IMPORT(file7));
  EXPECT_EQ(man->COUNT(), 1);
  EXPECT_FALSE(man->IMPORT(scratch.path("absent.dat")));
  // Identifier 0 into a manager that holds a set without identifier: FREEID.
  auto zero = make<cls_GETextures>();
  const std::string file0 = scratch.path("zero.dat");
  ASSERT_TRUE(zero->SAVE(file0));
  // This set takes the place of identifier 0, so the imported one would collide with it.
  man->CREATE();
  auto added = man->IMPORT(file0);
  ASSERT_TRUE(added);
  // Unlike the repeated 7, a colliding 0 is not refused: the set gets the first free number, and 1
  // is free beside 0 and 7.
  EXPECT_EQ(added->ID(), 1);
  EXPECT_EQ(man->COUNT(), 3);
  // The engine object's manager is one of these.
  EXPECT_TRUE(mdl_Global::hEngine()->TEXTUREMAN());
}

}  // namespace
}  // namespace zrv::lomast
